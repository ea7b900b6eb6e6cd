// AlbumPickerTest.cpp - the album tree, its tool bar, the picker and the worker's album support,
// over a small catalogue that counts every reference it hands out.
#include "fetchora/dialog/albums/PtAlbumListView.h"
#include "fetchora/dialog/albums/PtAlbumListViewDialog.h"
#include "fetchora/dialog/albums/PtTagInfo.h"
#include "fetchora/dialog/albums/PtTagToolBar.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Drives the album tree, tool bar and picker with Qt events and direct calls over a fake
// catalogue, checking both what is shown and that references balance. Picker builds a FakeNode
// tree and give() hands out its root; nodes and iterators report to one Ledger, which TearDown
// checks. NewAlbum extends Picker with an open dialog and a new album whose name is still being
// edited. The last tests go through PtAlbumTagSupport, where a timer or a second thread plays its
// part while the call blocks. App() must have run before a widget is made, and Picker::SetUp sees
// to that.
QApplication* App() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
  // static and not locals.
  static int argc = 1;
  static char name[] = "fetchora_albums_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Both variables have to be set before the QApplication is built, because its constructor
    // loads the platform plugin that reads them. A platform already chosen in the environment is
    // kept.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

// Counts of live references; a release below zero is a fault of the reader.
struct Ledger {
  // Raised by nodes and iterators alike when a release takes their count below zero; stays 0 when
  // the tree releases no more than it was given.
  int overReleased = 0;
  // Goes up in FakeIterator's constructor and down just before it deletes itself, so a value above
  // 0 at the end of a test means an iterator was leaked.
  int liveIterators = 0;
};

class FakeIterator;

// One node of the fake catalogue. The test owns the nodes; the count only
// records the references the tree holds.
class FakeNode : public ICollection {
public:
  FakeNode(Ledger& ledger, int id, const QString& name, bool group)
      : mLedger(ledger), mId(id), mName(name), mGroup(group) {}

  // The child shares its parent's ledger. Children sit behind unique_ptr, so the returned pointer
  // stays valid when later calls make the vector grow.
  FakeNode* add(int id, const QString& name, bool group) {
    mChildren.push_back(std::make_unique<FakeNode>(mLedger, id, name, group));
    return mChildren.back().get();
  }

  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return ++mRefs; }
  // Reaching zero frees nothing, as the parent's vector or the fixture owns the node. A count
  // below zero goes to the ledger, so the fault still shows if a later AddRef brings the count
  // back up.
  int32_t Release() override {
    if (--mRefs < 0)
      ++mLedger.overReleased;
    return mRefs;
  }
  void hasChildren(bool& out) override { out = !mChildren.empty(); }
  int32_t getChildIterator(ICollectionIterator** out) override;
  int32_t getName(uint16_t* buffer, int32_t bytes) override {
    // A failed read leaves the buffer untouched, so the caller has to look at the result before
    // using the text.
    if (mFailName)
      return kQuixErrFail;
    // The size is in bytes and a character unit takes two, with one unit kept for the closing
    // zero: 128 bytes hold at most 63 units of name. The caller must give at least 2 bytes.
    const int units = std::min<int>(int(mName.size()), bytes / 2 - 1);
    std::copy_n(mName.utf16(), units, buffer);
    buffer[units] = 0;
    return kQuixOk;
  }
  int32_t getId(int32_t& out) override {
    out = mId;
    return kQuixOk;
  }
  void isGroup(bool& out) override { out = mGroup; }
  void getSortByName(bool& out) override { out = mSortByName; }

  // Every node's count back at zero, recursively.
  bool allReleased() const {
    // Tests for anything but zero, so a node released too often fails here just as one still held
    // does.
    if (mRefs != 0)
      return false;
    for (const auto& c : mChildren)
      if (!c->allReleased())
        return false;
    return true;
  }

  Ledger& mLedger;
  int mId;
  QString mName;
  bool mGroup;
  // The three switches below are set by single tests after the tree is built: a name that fails to
  // read, an iterator that is refused, and catalogue order in place of order by name.
  bool mFailName = false;
  bool mFailIterator = false;
  bool mSortByName = true;
  // Starts at 0, because the owning unique_ptr is not counted; only references given out through
  // the interface are.
  int mRefs = 0;
  std::vector<std::unique_ptr<FakeNode>> mChildren;
};

// Walks the children of one node. Unlike a node it must be made with new: it starts with the
// caller's reference already counted and deletes itself when the last one is released.
class FakeIterator final : public ICollectionIterator {
public:
  explicit FakeIterator(FakeNode& node) : mNode(node) { ++mNode.mLedger.liveIterators; }
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return ++mRefs; }
  int32_t Release() override {
    // The count is copied first because the object, mRefs included, is gone after delete this, yet
    // the value is still returned.
    const int left = --mRefs;
    if (left < 0)
      ++mNode.mLedger.overReleased;
    if (left == 0) {
      --mNode.mLedger.liveIterators;
      delete this;
    }
    return left;
  }
  void reset() override { mNext = 0; }
  int32_t next(ICollection** out) override {
    if (mNext >= mNode.mChildren.size()) {
      *out = nullptr;
      return kQuixEnumEnd;
    }
    FakeNode* child = mNode.mChildren[mNext++].get();
    // The reference counted here belongs to the caller, who must release the child; one that is
    // forgotten makes allReleased() false.
    child->AddRef();
    *out = child;
    return kQuixOk;
  }

private:
  FakeNode& mNode;
  size_t mNext = 0;
  int mRefs = 1;
};

// Defined down here because it creates a FakeIterator, which has to be a complete type by then. On
// failure the caller gets null and no iterator is counted as live.
int32_t FakeNode::getChildIterator(ICollectionIterator** out) {
  if (mFailIterator) {
    *out = nullptr;
    return kQuixErrFail;
  }
  *out = new FakeIterator(*this);
  return kQuixOk;
}

// Catalogue (group 1): album Zzz 10; group Trips 20 {Summer 21, Beach 22};
// an album without a name 30; group Broken 40 whose name cannot be read,
// with a child; empty group Aaa 50.
class Picker : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    // These three containers are static and outlive a picker. Without clearing them, an album
    // created or a position remembered in one test would turn up in the next.
    PtAlbumListView::getUserCreations().clear();
    PtAlbumListViewItem::msAlbumViewPosMap.clear();
    PtAlbumListViewDialog::msTagSortStr.clear();
    // Saved so that TearDown can put it back after a test that switches to Japanese.
    mLocale = LocaleSettings::mCurrentLocale;
    root = std::make_unique<FakeNode>(ledger, 1, QStringLiteral("Catalogue"), true);
    root->add(10, QStringLiteral("Zzz"), false);
    trips = root->add(20, QStringLiteral("Trips"), true);
    trips->add(21, QStringLiteral("Summer"), false);
    trips->add(22, QStringLiteral("Beach"), false);
    root->add(30, QString(), false);
    FakeNode* broken = root->add(40, QStringLiteral("Broken"), true);
    broken->mFailName = true;
    broken->add(41, QStringLiteral("Lost"), false);
    root->add(50, QStringLiteral("Aaa"), true);
  }
  void TearDown() override {
    LocaleSettings::mCurrentLocale = mLocale;
    // Views and dialogs must be gone by now. Those local to a test body are; a fixture that holds
    // one has to destroy it before calling this.
    EXPECT_EQ(ledger.overReleased, 0);
    EXPECT_EQ(ledger.liveIterators, 0);
  }

  // The root with the one reference the picker takes over.
  ICollection* give() {
    root->AddRef();
    return root.get();
  }

  // Hidden rows are skipped, because a cancelled or deleted new album is hidden and not taken out
  // of the tree.
  static QStringList texts(QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
      if (!item->child(i)->isHidden())
        out << item->child(i)->text(0);
    return out;
  }
  // Searches at all depths and finds hidden rows too. Without a match value(0) gives a null
  // pointer, so tests that doubt the row is there check before using it.
  static QTreeWidgetItem* find(PtAlbumListView* view, const QString& text) {
    const auto found = view->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }
  // Several rounds are run because deferred work, such as the picker's initial selection, can post
  // further events while it is being handled.
  static void settle() {
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  Ledger ledger;
  std::unique_ptr<FakeNode> root;
  // Points into the tree that root owns, and is valid as long as root is.
  FakeNode* trips = nullptr;
  int mLocale = 1;
};

// The lists below also show what is left out: album 30, which has no name, and group 40, whose
// name cannot be read, together with its child Lost.
TEST_F(Picker, BuildsTheSortedTreeAndGivesBackEveryReference) {
  PtAlbumListView view(PtTagInfo::empty(), give(), nullptr, "Album_list_view", 0);
  // Checked while the view is still alive: once built, the tree holds no reference to the
  // catalogue, and the one from give() has been returned as well.
  EXPECT_TRUE(root->allReleased());
  ASSERT_NE(view.rootItem(), nullptr);
  EXPECT_EQ(view.topLevelItemCount(), 1);
  // Albums first, then groups; a group named Aaa after an album named Zzz.
  EXPECT_EQ(texts(view.rootItem()), (QStringList{"Zzz", "Aaa", "Trips"}));
  EXPECT_EQ(texts(find(&view, "Trips")), (QStringList{"Beach", "Summer"}));
  EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("Album Name"));
  EXPECT_EQ(view.size(), QSize(300, 250));
}

TEST_F(Picker, CatalogueOrderKeepsPositionsAcrossOpenings) {
  root->mSortByName = false;
  {
    PtAlbumListView view(PtTagInfo::empty(), give(), nullptr, "v", 0);
    // In catalogue order Trips (20) comes before Aaa (50); sorting by name would turn them round.
    EXPECT_EQ(texts(view.rootItem()), (QStringList{"Zzz", "Trips", "Aaa"}));
    EXPECT_EQ(texts(find(&view, "Trips")), (QStringList{"Summer", "Beach"}));
  }
  // The catalogue now lists Beach first; the memo keeps the places of the run.
  std::swap(trips->mChildren[0], trips->mChildren[1]);
  PtAlbumListView again(PtTagInfo::empty(), give(), nullptr, "v", 0);
  EXPECT_EQ(texts(find(&again, "Trips")), (QStringList{"Summer", "Beach"}));
  // The key is the group's id, a bar and the album's name. Summer came first in the first view and
  // got 1; a missing key would read as 0, so the check also proves that the entry exists.
  EXPECT_EQ(PtAlbumListViewItem::msAlbumViewPosMap.value("20|Summer"), 1);
}

// The row for Trips is made before its children are asked for, so it is present but empty, and the
// references taken up to the failure are still given back.
TEST_F(Picker, AFailedIteratorStopsBuildingAndReleasesAll) {
  trips->mFailIterator = true;
  PtAlbumListView view(PtTagInfo::empty(), give(), nullptr, "v", 0);
  EXPECT_TRUE(root->allReleased());
  ASSERT_NE(find(&view, "Trips"), nullptr);
  EXPECT_EQ(find(&view, "Trips")->childCount(), 0);
}

TEST_F(Picker, AnUnreadableRootGivesAnEmptyTreeWithOkEnabled) {
  root->mFailName = true;
  PtAlbumListViewDialog dialog(PtTagInfo::empty(), give(), nullptr);
  settle();
  EXPECT_TRUE(root->allReleased());
  EXPECT_EQ(dialog.albumListView()->topLevelItemCount(), 0);
  // With no row to select, nothing has switched OK off, and the tool bar has had no selection
  // either, which is why rename is still enabled below.
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  dialog.albumListView()->newAlbumButtonClicked();
  settle();
  EXPECT_EQ(dialog.albumListView()->topLevelItemCount(), 0);
  EXPECT_TRUE(dialog.toolBar()->renameButton()->isEnabled());
  // QDialog declares accept public and virtual, so calling it through the base still runs the
  // picker's own version if it has one.
  static_cast<QDialog&>(dialog).accept();
  EXPECT_EQ(dialog.selectedAlbumInfo().value1, -1);
  EXPECT_EQ(PtTagInfo::name(dialog.selectedAlbumInfo()), QString());
}

// The initial selection from the remembered record.
TEST_F(Picker, InitialSelection) {
  struct Case {
    CPropTagInfo remembered;
    QString selected;
    bool ok;
    int changes;
    _t_CurrentSelection state;
  };
  // Each record is id, name, parent id. Id 21 is found and selected. Id 999 is not, so the root is
  // selected and OK is off. Id -1 stands for an album not in the catalogue: Trip is added under
  // group 20, but with parent 777 there is no place for it and the root is selected again.
  const Case cases[] = {
      {PtTagInfo::make(21, "Summer", 20), "Summer", true, 1, eSelectionAlbum},
      {PtTagInfo::make(999, "Gone", 20), "Catalogue", false, 0, eSelectionNone},
      {PtTagInfo::make(-1, "Trip", 20), "Trip", true, 1, eSelectionNewAlbum},
      {PtTagInfo::make(-1, "Trip", 777), "Catalogue", false, 0, eSelectionNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected.toStdString());
    PtAlbumListViewDialog dialog(c.remembered, give(), nullptr);
    int changes = 0;
    selectionNameGroupPair state{"unset", _t_CurrentSelection(-1)};
    // Connecting after the constructor is early enough, because the initial selection waits for
    // the event loop and runs inside settle().
    QObject::connect(dialog.albumListView(), &PtAlbumListView::currentSelectionChanged,
            [&](const CPropTagInfo&) { ++changes; });
    QObject::connect(dialog.albumListView(), &PtAlbumListView::currentToolBarState,
            [&](const selectionNameGroupPair& s) { state = s; });
    settle();
    ASSERT_NE(dialog.albumListView()->currentItem(), nullptr);
    EXPECT_EQ(dialog.albumListView()->currentItem()->text(0), c.selected);
    EXPECT_EQ(dialog.okButton()->isEnabled(), c.ok);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(state.second, c.state);
    if (c.ok) {
      EXPECT_EQ(PtTagInfo::name(dialog.selectedAlbumInfo()), c.selected);
    }
  }
}

TEST_F(Picker, ToolBarFollowsTheSelection) {
  PtTagToolBar bar(nullptr, "bar", Qt::WindowFlags());
  EXPECT_TRUE(bar.createButton()->isEnabled());
  EXPECT_TRUE(bar.renameButton()->isEnabled());
  EXPECT_TRUE(bar.deleteButton()->isEnabled());
  EXPECT_EQ(bar.createButton()->objectName(), "AlbumView.toolBar.newAlbumButton");
  struct Case {
    selectionNameGroupPair state;
    bool create, rename, erase;
    QString createTip, renameTip, deleteTip;
  };
  // The rows run in order on one bar. The last depends on the one before: state 7 matches no case,
  // so the values set for Trips must still be there. Moving rows changes what it has to expect.
  const Case cases[] = {
      {{"", eSelectionNone}, true, false, false, "Create new Album", "", ""},
      {{"Kyoto", eSelectionNewAlbum}, false, true, true, "", "Rename Kyoto Album", "Delete Kyoto Album"},
      {{"Summer", eSelectionAlbum}, false, false, false, "", "", ""},
      {{"Trips", eSelectionGroup}, true, false, false, "Create new Album under Trips Album Group", "", ""},
      // An unknown state changes nothing.
      {{"x", _t_CurrentSelection(7)}, true, false, false, "Create new Album under Trips Album Group", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state.first.toStdString());
    bar.slotCurrentSelection(c.state);
    EXPECT_EQ(bar.createButton()->isEnabled(), c.create);
    EXPECT_EQ(bar.renameButton()->isEnabled(), c.rename);
    EXPECT_EQ(bar.deleteButton()->isEnabled(), c.erase);
    EXPECT_EQ(bar.createButton()->toolTip(), c.createTip);
    EXPECT_EQ(bar.renameButton()->toolTip(), c.renameTip);
    EXPECT_EQ(bar.deleteButton()->toolTip(), c.deleteTip);
  }
}

TEST_F(Picker, ArrowsSelectWithoutOpeningAndAnEmptyGroupIgnoresDoubleClicks) {
  PtAlbumListViewDialog dialog(PtTagInfo::make(10, "Zzz", 1), give(), nullptr);
  dialog.show();
  PtAlbumListView* view = dialog.albumListView();
  settle();
  ASSERT_EQ(view->currentItem()->text(0), "Zzz");
  // The sorted rows are Zzz, Aaa, Trips, so two steps down from Zzz end on Trips.
  QTest::keyClick(view, Qt::Key_Down); // Aaa
  settle();
  QTest::keyClick(view, Qt::Key_Down); // Trips
  settle();
  EXPECT_EQ(view->currentItem()->text(0), "Trips");
  EXPECT_FALSE(view->currentItem()->isExpanded());
  // A group can be selected but not chosen as the album, so OK goes off.
  EXPECT_FALSE(dialog.okButton()->isEnabled());

  QTreeWidgetItem* aaa = find(view, "Aaa");
  const QPoint at = view->visualItemRect(aaa).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  settle();
  EXPECT_EQ(view->currentItem(), aaa);
  // Closed by hand first, so that the check after the double click shows whether the click itself
  // opened the group.
  aaa->setExpanded(false);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  settle();
  EXPECT_FALSE(aaa->isExpanded());
  EXPECT_FALSE(view->isEditing());

  // A click opens a group; the empty click after a collapse is swallowed.
  QTreeWidgetItem* tripsItem = find(view, "Trips");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(tripsItem).center());
  settle();
  EXPECT_TRUE(tripsItem->isExpanded());
  int neither = 0;
  QObject::connect(view, &PtAlbumListView::neitherClicked, [&] { ++neither; });
  // Clearing the selection must report once. That proves the connection works, so the unchanged
  // count after the collapse can only mean that the last click was not reported.
  view->clearSelection();
  settle();
  EXPECT_EQ(neither, 1);
  tripsItem->setExpanded(false);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(50, 240));
  settle();
  EXPECT_EQ(neither, 1);
}

// Selects Trips, creates an album and leaves its editor open.
class NewAlbum : public Picker {
protected:
  void SetUp() override {
    Picker::SetUp();
    dialog = std::make_unique<PtAlbumListViewDialog>(PtTagInfo::make(20, "", -1), give(), nullptr);
    dialog->show();
    view = dialog->albumListView();
    settle();
    // Trips is made current by hand, since the create button places the new album under the
    // selected group.
    view->setCurrentItem(find(view, "Trips"));
    settle();
    EXPECT_EQ(dialog->toolBar()->createButton()->toolTip(),
              "Create new Album under Trips Album Group");
    QTest::mouseClick(dialog->toolBar()->createButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->isEditing());
    ASSERT_NE(view->inPlaceEditor(), nullptr);
    // The default name is fully selected, so the first key typed replaces it; type() and the empty
    // name test rely on this.
    EXPECT_EQ(view->inPlaceEditor()->selectedText(), "New Album");
  }
  void TearDown() override {
    // The dialog has to go before the base checks the ledger. As a mere member it would be
    // destroyed only after TearDown, too late for those checks.
    dialog.reset();
    Picker::TearDown();
  }
  // Types over the selected text and finishes with Return, which commits, or with Escape, which
  // gives up. The editor pointer is not used after the end key, since that key may close the
  // editor.
  void type(const QString& text, Qt::Key end = Qt::Key_Return) {
    QLineEdit* editor = view->inPlaceEditor();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end);
    settle();
  }

  std::unique_ptr<PtAlbumListViewDialog> dialog;
  PtAlbumListView* view = nullptr;
};

TEST_F(NewAlbum, NamedAlbumIsChosenWhileTheGroupStaysSelected) {
  type("Kyoto");
  EXPECT_FALSE(view->isEditing());
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  EXPECT_EQ(view->currentItem()->text(0), "Trips");
  EXPECT_EQ(PtTagInfo::name(dialog->selectedAlbumInfo()), "Kyoto");
  // Id -1 because the catalogue does not know the album yet; value2 carries the group it belongs
  // to, here Trips with 20.
  EXPECT_EQ(dialog->selectedAlbumInfo().value1, -1);
  EXPECT_EQ(dialog->selectedAlbumInfo().value2, 20);
  EXPECT_TRUE(dialog->toolBar()->renameButton()->isEnabled());
  EXPECT_EQ(dialog->toolBar()->deleteButton()->toolTip(), "Delete Kyoto Album");
  // Rename does nothing until the album itself is selected.
  view->renameNewCreation();
  EXPECT_FALSE(view->isEditing());
}

TEST_F(NewAlbum, TheSixtyFourthCharacterIsRefused) {
  // 64 letters are typed and 63 arrive; the surplus one is dropped while typing and Return still
  // commits the rest.
  type(QString(64, QLatin1Char('k')));
  EXPECT_EQ(PtTagInfo::name(dialog->selectedAlbumInfo()), QString(63, QLatin1Char('k')));
}

TEST_F(NewAlbum, AnEmptyNameReopensTheEditor) {
  // One Backspace empties the field because the whole default name is selected.
  QTest::keyClick(view->inPlaceEditor(), Qt::Key_Backspace);
  QTest::keyClick(view->inPlaceEditor(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(view->isEditing());
  ASSERT_NE(view->inPlaceEditor(), nullptr);
  EXPECT_EQ(view->inPlaceEditor()->text(), "New Album");
}

TEST_F(NewAlbum, EscapeHidesTheAlbumAndDisablesOk) {
  type("Kyoto", Qt::Key_Escape);
  EXPECT_FALSE(view->isEditing());
  // The row is still found but hidden: giving up does not remove it from the tree.
  EXPECT_TRUE(find(view, "New Album")->isHidden());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  EXPECT_EQ(view->currentItem()->text(0), "Trips");
}

TEST_F(NewAlbum, CancelKeepsTheAlbumForTheNextOpening) {
  type("Kyoto");
  static_cast<QDialog*>(dialog.get())->reject();
  // Rejecting the dialog puts the album in the static list, which the next view reads. The size is
  // asserted because the next line indexes the list.
  ASSERT_EQ(PtAlbumListView::getUserCreations().size(), 1u);
  EXPECT_EQ(PtAlbumListView::getUserCreations()[0].value2, 20);
  dialog.reset();
  PtAlbumListView again(PtTagInfo::empty(), give(), nullptr, "v", 0);
  // Kyoto is merged into the group with id 20 and sorted by name between the two catalogue albums.
  EXPECT_EQ(texts(find(&again, "Trips")), (QStringList{"Beach", "Kyoto", "Summer"}));

  CPropTagInfo out[3] = {PtTagInfo::empty(), PtTagInfo::empty(), PtTagInfo::empty()};
  EXPECT_EQ(PtAlbumTagSupport::getUserCreations(out, 3), kQuixOk);
  EXPECT_EQ(PtTagInfo::name(out[0]), "Kyoto");
  // With one album and three slots, the slots after it read as empty records.
  EXPECT_EQ(PtTagInfo::name(out[1]), "");
  // A count of zero and a null array are both refused as invalid arguments.
  EXPECT_EQ(PtAlbumTagSupport::getUserCreations(out, 0), kQuixErrInvalidArg);
  EXPECT_EQ(PtAlbumTagSupport::getUserCreations(nullptr, 2), kQuixErrInvalidArg);
}

TEST_F(NewAlbum, RenameAndDeleteOfASelectedNewAlbum) {
  type("Kyoto");
  int renamed = 0;
  // The signal carries the old name and comes before the new one is typed: the count is already 1
  // while the editor is open.
  QObject::connect(view, &PtAlbumListView::signalRenamed, [&](const CPropTagInfo& r) {
    EXPECT_EQ(PtTagInfo::name(r), "Kyoto");
    ++renamed;
  });
  // The album itself has to be current, for after creation the selection stays on Trips and
  // renaming would do nothing.
  view->setCurrentItem(find(view, "Kyoto"));
  settle();
  QTest::mouseClick(dialog->toolBar()->renameButton(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(view->isEditing());
  EXPECT_EQ(renamed, 1);
  type("Nara");
  EXPECT_EQ(PtTagInfo::name(dialog->selectedAlbumInfo()), "Nara");
  EXPECT_TRUE(PtAlbumListView::getUserCreations().empty());

  view->setCurrentItem(find(view, "Nara"));
  settle();
  QTest::mouseClick(dialog->toolBar()->deleteButton(), Qt::LeftButton);
  settle();
  // Deleting hides the row, moves the selection to the parent group, empties the chosen record and
  // so turns OK off.
  EXPECT_TRUE(find(view, "Nara")->isHidden());
  EXPECT_EQ(view->currentItem()->text(0), "Trips");
  EXPECT_EQ(PtTagInfo::name(dialog->selectedAlbumInfo()), "");
  EXPECT_FALSE(dialog->okButton()->isEnabled());
}

// Runs the worker's album support with a person's actions.
int32_t RunTagSupport(ICollection* root, CPropTagInfo* record,
                      const std::function<void(PtAlbumListViewDialog*)>& act) {
  // Late enough for the picker's deferred initial selection to have run.
  QTimer::singleShot(50, [act] {
    auto* dialog = qobject_cast<PtAlbumListViewDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
  // Blocks until the picker is closed. The timer above has to be started first, as it fires from
  // the picker's own event loop.
  return PtAlbumTagSupport::getNewOrExistingTag(nullptr, root, record);
}

TEST_F(Picker, JapaneseOkAppendsTheReading) {
  LocaleSettings::mCurrentLocale = 2;
  CPropTagInfo record = PtTagInfo::make(-1, "Kyoto", 20);
  EXPECT_EQ(RunTagSupport(give(), &record,
                          [](PtAlbumListViewDialog* d) {
                            EXPECT_FALSE(d->readingRow()->isHidden());
                            EXPECT_TRUE(d->readingField()->isEnabled());
                            EXPECT_EQ(d->readingField()->maxLength(), 62);
                            d->readingField()->setText("kyouto");
                            d->okButton()->click();
                          }),
            kQuixOk);
  // Name and reading travel in one string with a percent sign between them.
  EXPECT_EQ(PtTagInfo::name(record), "Kyoto%kyouto");
  EXPECT_EQ(record.value1, -1);
  EXPECT_EQ(record.value2, 20);
  EXPECT_EQ(record.hdr.version, 3);
  EXPECT_EQ(record.hdr.size, 2064);
  // Opened again with that record, the tree shows the name alone.
  PtAlbumListView view(record, give(), nullptr, "v", 0);
  EXPECT_EQ(texts(find(&view, "Trips")), (QStringList{"Beach", "Kyoto", "Summer"}));
}

TEST_F(Picker, OkWithACatalogueAlbumOutsideJapanese) {
  CPropTagInfo record = PtTagInfo::make(21, "Summer", 20);
  EXPECT_EQ(RunTagSupport(give(), &record,
                          [](PtAlbumListViewDialog* d) {
                            // Without the Japanese locale the reading row is hidden, and the name
                            // comes back with nothing appended.
                            EXPECT_TRUE(d->readingRow()->isHidden());
                            d->okButton()->click();
                          }),
            kQuixOk);
  EXPECT_EQ(PtTagInfo::name(record), "Summer");
  EXPECT_EQ(record.value1, 21);
  EXPECT_EQ(record.value2, 20);
}

TEST_F(Picker, CancelAfterDeletingTheRememberedAlbumGivesTheEmptyRecord) {
  CPropTagInfo record = PtTagInfo::make(-1, "Trip", 20);
  EXPECT_EQ(RunTagSupport(give(), &record,
                          [](PtAlbumListViewDialog* d) {
                            d->albumListView()->deleteNewCreation();
                            d->cancelButton()->click();
                          }),
            kQuixOk);
  // Cancelling normally hands the record back as it was, but this one names an album that has just
  // been deleted, so it is emptied: no name, and -1 for both ids. The result is still kQuixOk.
  EXPECT_EQ(PtTagInfo::name(record), "");
  EXPECT_EQ(record.value1, -1);
  EXPECT_EQ(record.value2, -1);
}

TEST_F(Picker, CancelGivesBackTheRecordAndAWorkerWaitsForTheMainThread) {
  CPropTagInfo record = PtTagInfo::make(22, "Beach", 20);
  // Here -1 means that the worker has not finished; the wait loop below ends when it changes.
  std::atomic<int32_t> result{-1};
  bool sameThread = false;
  // The picker runs modally on this thread; the timer answers it there.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<PtAlbumListViewDialog*>(QApplication::activeModalWidget())) {
      sameThread = dialog->thread() == QApplication::instance()->thread();
      static_cast<QDialog*>(dialog)->reject();
    }
  });
  // The timer repeats every 10 ms, so it does not matter when the picker opens: ticks without a
  // modal picker do nothing.
  answer.start(10);
  std::thread worker([&] { result = PtAlbumTagSupport::getNewOrExistingTag(nullptr, give(), &record); });
  // The picker needs this thread's event loop, so the loop must run while the worker waits;
  // joining at once would leave both threads stuck. The limit is 1000 waits of 10 ms, about ten
  // seconds.
  for (int i = 0; i < 1000 && result == -1; ++i)
    QTest::qWait(10);
  worker.join();
  EXPECT_TRUE(sameThread);
  EXPECT_EQ(result, kQuixOk);
  EXPECT_EQ(PtTagInfo::name(record), "Beach");
  EXPECT_EQ(record.value1, 22);
  // No album was created in this run, so cancelling has nothing to store.
  EXPECT_TRUE(PtAlbumListView::getUserCreations().empty());
}

TEST_F(Picker, AWorkerWhoseDialogGoesAwayLeavesWithoutThePicker) {
  // The main thread is busy waiting for the worker (as a closing dialog
  // joins it): the worker must not wait for the picker for ever.
  CPropTagInfo record = PtTagInfo::make(22, "Beach", 20);
  // Written by this thread and read by the worker through the callback, hence atomic.
  std::atomic<bool> closed{false};
  std::atomic<int32_t> result{-1};
  std::thread worker([&] {
    result = PtAlbumTagSupport::getNewOrExistingTag(nullptr, give(), &record,
                                                    [&] { return closed.load(); });
  });
  closed = true;
  // No events are processed during join, so the picker cannot open; the worker gets out only
  // because its callback now returns true.
  worker.join();
  EXPECT_EQ(result, kQuixErrFail);
  // The worker was given a root reference and no picker ever took it over, yet it must be returned
  // on this path too.
  EXPECT_TRUE(root->allReleased());
  // The queued call is dropped: no picker comes up afterwards.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(PtTagInfo::name(record), "Beach");
}

} // namespace
