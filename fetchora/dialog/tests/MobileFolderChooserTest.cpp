// MobileFolderChooserTest.cpp - checks through the folder tree, Cancel's restore, OK's rule and the
// stored choice.
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"
#include "fetchora/dialog/tests/DialogTestSupport.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the folder chooser as a user would, on small trees built from hand-made records, and
// reads the outcome back from the items, the dialog or the stored text. The fixture's list view
// owns the items, so the tests hold plain pointers that stay valid until the view is cleared. When
// a test needs the dialog open, it passes a body to RunChooser, which queues it before the modal
// loop starts; that body has to end the dialog, or exec() does not return. The last test needs no
// dialog and works on setting strings alone.
CPropMediaItem Folder(const char* name, IMediaItem* item = nullptr) {
  CPropMediaItem r{};
  QuixSetHeader(r);
  // Copies up to, but not including, the terminator; the zero after the name comes from the
  // value-initialised record. Each char is widened on its own, so names here must be plain ASCII
  // and shorter than the array.
  for (int i = 0; name[i]; ++i)
    r.itemName[i] = static_cast<uint16_t>(name[i]);
  // Stored as a bare pointer without AddRef(): the caller's reference travels in the record until
  // a tree item takes it over.
  r.mediaItem = item;
  return r;
}

// The cast is unchecked and child() answers null for an index out of range, so callers must ask
// for a child that they have already added.
PtMobileFolderListItem* Child(PtMobileFolderListItem* folder, int i) {
  return static_cast<PtMobileFolderListItem*>(folder->child(i));
}

// Runs the chooser modally; body runs from the event loop while it is open.
int RunChooser(PtSelectMobileFolderDialog& chooser, const std::function<void()>& body) {
  // A zero timer fires once an event loop runs, which is inside exec(), so the body finds the
  // dialog already open.
  QTimer::singleShot(0, &chooser, body);
  return chooser.exec();
}

class ChooserTest : public ::testing::Test {
protected:
  // The comma operator runs DialogTestApp() before the chooser's constructor, because Qt cannot
  // create a widget before the application object exists.
  ChooserTest() : mChooser((DialogTestApp(), nullptr)) {}

  // Phone (top) with DCIM and Music; DCIM fetched with Shots.
  void buildTree() {
    mTop = new PtMobileFolderListItem(mChooser.getListView(), "Phone", Folder("Phone"));
    // A named vector rather than a temporary, because addChildrenFolders changes the records it is
    // given. Children keep the vector's order, so DCIM is child 0 and Music child 1.
    std::vector<CPropMediaItem> subs{Folder("DCIM"), Folder("Music")};
    mChooser.addChildrenFolders(mTop, subs);
    mTop->setFetched(true);
    std::vector<CPropMediaItem> shots{Folder("Shots")};
    mChooser.addChildrenFolders(Child(mTop, 0), shots);
    Child(mTop, 0)->setFetched(true);
  }

  PtSelectMobileFolderDialog mChooser;
  PtMobileFolderListItem* mTop = nullptr;
};

} // namespace

TEST_F(ChooserTest, ChecksReachEveryFolderBelowAndNewFoldersTakeTheParentsState) {
  buildTree();
  EXPECT_EQ(mChooser.objectName(), "select_folder_dialog");
  EXPECT_EQ(mChooser.windowTitle(), "Select Folders");
  EXPECT_EQ(mChooser.getListView()->objectName(), "selectfolders.listview");
  PtMobileFolderListItem* dcim = Child(mTop, 0);
  PtMobileFolderListItem* shots = Child(dcim, 0);
  EXPECT_FALSE(shots->isOn());
  // One check at the top has to arrive two levels down, at Shots, not just at the direct children.
  mTop->setOn(true);
  EXPECT_TRUE(dcim->isOn());
  EXPECT_TRUE(shots->isOn());
  EXPECT_TRUE(Child(mTop, 1)->isOn());
  // A change by the user through the model's check-state role is copied too.
  dcim->setData(0, Qt::CheckStateRole, Qt::Unchecked);
  EXPECT_FALSE(shots->isOn());
  // Copying goes downwards only: unchecking DCIM leaves its parent Phone checked.
  EXPECT_TRUE(mTop->isOn());
  std::vector<CPropMediaItem> more{Folder("Raw")};
  mChooser.addChildrenFolders(shots, more);
  // Raw takes the state of Shots, its direct parent, which is now off, although Phone further up
  // is on.
  EXPECT_FALSE(Child(shots, 0)->isOn());
  EXPECT_TRUE(shots->isExpanded());
  // A folder with no sub-folders loses its expander.
  std::vector<CPropMediaItem> none;
  mChooser.addChildrenFolders(Child(mTop, 1), none);
  EXPECT_EQ(Child(mTop, 1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
  EXPECT_TRUE(mTop->isSourceItem());
  EXPECT_FALSE(dcim->isSourceItem());
}

TEST_F(ChooserTest, CancelRestoresTheStatesAtOpeningIncludingFoldersFetchedMeanwhile) {
  buildTree();
  PtMobileFolderListItem* dcim = Child(mTop, 0);
  PtMobileFolderListItem* shots = Child(dcim, 0);
  PtMobileFolderListItem* music = Child(mTop, 1);
  // At opening: Phone unchecked, DCIM checked, Shots unchecked, Music unchecked.
  dcim->setOn(true);
  // Has to follow the check of DCIM, which is copied down to Shots; in the other order Shots would
  // be checked at opening.
  shots->setOn(false);
  QSignalSpy expanded(&mChooser, &PtSelectMobileFolderDialog::signalFolderExpanded);
  const int result = RunChooser(mChooser, [&] {
    mTop->setOn(true);
    music->setExpanded(true); // the dialog fetches Music's folders
    std::vector<CPropMediaItem> subs{Folder("Songs"), Folder("Podcasts")};
    mChooser.addChildrenFolders(music, subs);
    music->setFetched(true);
    // Phone's check reached Music before its folders arrived, so Songs starts out checked. It has
    // no state from the opening to go back to, which is the case Cancel must handle.
    EXPECT_TRUE(Child(music, 0)->isOn());
    shots->setOn(true);
    dcim->setOn(false);
    mChooser.reject();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  // A lower bound, because adding folders can expand items as well.
  EXPECT_GE(expanded.count(), 1);
  EXPECT_FALSE(mTop->isOn());
  // DCIM on with Shots off shows that the restore sets items one by one: copying DCIM's state down
  // afterwards would turn Shots on.
  EXPECT_TRUE(dcim->isOn());
  EXPECT_FALSE(shots->isOn());
  EXPECT_FALSE(music->isOn());
  EXPECT_FALSE(Child(music, 0)->isOn()); // took Music's restored state
  EXPECT_FALSE(Child(music, 1)->isOn());
  // A static member shared by all items in the process, so a value left over from the restore
  // would outlive this dialog.
  EXPECT_TRUE(PtMobileFolderListItem::mbCopyParentStateChangeToChildren);
}

TEST_F(ChooserTest, OkNeedsACheckedFolder) {
  buildTree();
  bool warned = false;
  const int result = RunChooser(mChooser, [&] {
    // Nothing checked: a warning, and the chooser stays open.
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      warned = box && box != &mChooser;
      if (warned)
        box->close();
      EXPECT_TRUE(mChooser.isVisible());
      // A deep folder is enough for OK, even with its ancestors unchecked.
      Child(Child(mTop, 0), 0)->setOn(true); // Shots alone
      mChooser.accept();
    });
    // Nothing is checked yet. The timer must already be queued here, because a modal warning can
    // hold this call until something closes it.
    mChooser.accept();
  });
  EXPECT_TRUE(warned);
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(ChooserTest, TheButtonRowAcceptsAndCancels) {
  buildTree();
  // Without a checked folder the click on OK further down would be refused.
  mTop->setOn(true);
  auto* ok = mChooser.findChild<QPushButton*>(QStringLiteral("selectfolders.okcancelpair.ok"));
  auto* cancel =
      mChooser.findChild<QPushButton*>(QStringLiteral("selectfolders.okcancelpair.cancel"));
  ASSERT_TRUE(ok && cancel);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_TRUE(ok->isDefault());
  // The same dialog runs twice. Cancel puts back the state at opening, in which Phone was checked,
  // so the second run still meets OK's rule.
  EXPECT_EQ(RunChooser(mChooser, [&] { cancel->click(); }), QDialog::Rejected);
  EXPECT_EQ(RunChooser(mChooser, [&] { ok->click(); }), QDialog::Accepted);
}

TEST_F(ChooserTest, SelectedFoldersPutDeeperOnesFirstWithTheirFetchedFlags) {
  std::atomic<int> releases{0};
  mTop = new PtMobileFolderListItem(mChooser.getListView(), "Phone", Folder("Phone"));
  std::vector<CPropMediaItem> subs{Folder("DCIM", new CountingMediaItem(&releases)),
                                   Folder("Music")};
  mChooser.addChildrenFolders(mTop, subs);
  EXPECT_EQ(subs[0].mediaItem, nullptr); // the item took the reference
  PtMobileFolderListItem* dcim = Child(mTop, 0);
  std::vector<CPropMediaItem> shots{Folder("Shots"), Folder("Video")};
  mChooser.addChildrenFolders(dcim, shots);
  dcim->setFetched(true);
  mTop->setOn(true);
  // Comes after the check of Phone, which would otherwise switch Video back on.
  Child(dcim, 1)->setOn(false);
  std::vector<std::pair<CPropMediaItem, bool>> out;
  bool topOn = false;
  mChooser.getSelectedSubfolders(out, topOn);
  EXPECT_TRUE(topOn);
  QStringList names;
  for (const auto& [record, fetched] : out)
    names << QString::fromUtf16(reinterpret_cast<const char16_t*>(record.itemName)) +
                 (fetched ? "+" : "");
  // Shots precedes its parent DCIM, Video is left out as unchecked, and Phone is reported through
  // topOn instead of the list. The plus marks DCIM, the one subfolder set as fetched.
  EXPECT_EQ(names, (QStringList{"Shots", "DCIM+", "Music"}));
  // The copy handed out holds its own reference.
  ASSERT_NE(out[1].first.mediaItem, nullptr);
  out[1].first.mediaItem->Release();
  // Two references existed, the copy's and the tree item's; releasing the copy's leaves the item's
  // intact.
  EXPECT_EQ(releases.load(), 1);
  mChooser.getListView()->clear(); // deletes the items
  EXPECT_EQ(releases.load(), 2);
}

TEST_F(ChooserTest, TreeTextFollowsTheTreeDepthFirst) {
  mTop = new PtMobileFolderListItem(mChooser.getListView(), "Phone", Folder("Phone"));
  mTop->setFetched(true);
  std::vector<CPropMediaItem> subs{Folder("DCIM"), Folder("Music")};
  mChooser.addChildrenFolders(mTop, subs);
  PtMobileFolderListItem* dcim = Child(mTop, 0);
  std::vector<CPropMediaItem> shots{Folder("Shots")};
  mChooser.addChildrenFolders(dcim, shots);
  dcim->setFetched(true);
  dcim->setOn(true);
  PtSelectMobileFolderPersist persist(mChooser);
  const QString tree = persist.getString();
  // Each entry reads depth, checked, fetched, name. Phone is fetched but unchecked, hence 0^N^Y;
  // Shots took DCIM's check but was not fetched, hence 2^Y^N.
  EXPECT_EQ(tree, "0^N^Y^Phone|1^Y^Y^DCIM|2^Y^N^Shots|1^N^N^Music");
  // dev1 has no record yet, so its record goes behind dev2's after a question mark.
  EXPECT_EQ(PtSelectMobileFolderPersist::setEntryForThisDevice(tree, "dev1", "dev2,0^Y^N^Card"),
            "dev2,0^Y^N^Card?dev1,0^N^Y^Phone|1^Y^Y^DCIM|2^Y^N^Shots|1^N^N^Music");
  // Separator characters in a folder name cannot break the text.
  Child(mTop, 1)->setText(0, "a?b,c|d^e");
  EXPECT_TRUE(persist.getString().endsWith("|1^N^N^a_b_c_d_e"));
}

TEST(MobileFolderSettingTest, RecordsAreReplacedInPlaceOrAppended) {
  struct Case {
    const char* setting;
    const char* device;
    const char* expected;
  };
  // In the third row the empty records between and after question marks vanish. In the fourth the
  // bare "b" has no second part, so it is kept and the next record is the one replaced.
  const Case cases[] = {
      {"", "dev1", "dev1,T"},
      {"a,0^Y^N^A?b,0^N^N^B?c,0^Y^Y^C", "b", "a,0^Y^N^A?b,T?c,0^Y^Y^C"},
      {"a,0^Y^N^A??b,0^N^N^B?", "c", "a,0^Y^N^A?b,0^N^N^B?c,T"},
      {"b?b,old?b,older", "b", "b?b,T?b,older"}, // only the first record of two parts
      {"x,y,z", "x", "x,T"},
      {"d_1,old", "d?1", "d_1,T"}, // separators in an identifier read as in the text
  };
  for (const Case& c : cases)
    EXPECT_EQ(PtSelectMobileFolderPersist::setEntryForThisDevice("T", c.device, c.setting),
              c.expected)
        << c.setting << " / " << c.device;
}
