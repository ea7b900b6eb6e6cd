// BannerTests.cpp - the download grid's banners: the layout with collapsed groups, the banner
// parts' geometry, the banner texts, duplicate subfolder names, clicks, the name editor, reloads,
// the keyboard helper over collapsed groups, and the look-ups from another thread.
#include "GridTestSupport.h"

#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/widgets/IPtQXFGridDialog.h"
#include "fetchora/widgets/PtQXFGridBannerLayout.h"
#include "fetchora/widgets/PtQXFVGridSelectionHelper.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"
#include "fetchora/widgets/PtImage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

// A dialog whose group descriptions and checked media the test sets.
class TestDialog : public IPtQXFGridDialog {
public:
  std::map<unsigned long, QString> mDescriptions; // by media id; none: empty
  bool mNeedsCustomName = true;
  std::set<unsigned long> mChecked;
  // Counts the recomputations a saved name asks for, so a test can tell a stored name from a
  // refused one.
  int mPresetCalls = 0;

  QString getCustomGroupFolderDescription(unsigned long id, bool& needsCustomName,
                                          QString& dateTimeText) override {
    needsCustomName = mNeedsCustomName;
    // Looks the id up before indexing, since operator[] on a map would insert an empty entry for
    // an unknown media.
    const QString d = mDescriptions.count(id) ? mDescriptions[id] : QString();
    dateTimeText = d.isEmpty() ? QString() : d + QStringLiteral(" 10-00");
    return d;
  }
  void slotSubFolderPresetSelected(int) override { ++mPresetCalls; }
  bool isCheckedForImport(unsigned long id) override { return mChecked.count(id) != 0; }
};

// Builds the stamp in local time because the expected banner texts are local clock readings; the
// default hour is noon.
long long At(int y, int mo, int d, int h = 12, int mi = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toSecsSinceEpoch();
}

class Banners : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    PtImage::sScript = nullptr;
    // Turns on custom-groups mode before any grid exists; a test of the plain grid sets it back to
    // 0 ahead of Make.
    mDialog.mAutoGroupState = 1;
  }

  // Media 1..n in groups of the given sizes, in a window of the given width.
  std::unique_ptr<PtVScrollQXFGridView> Make(std::vector<unsigned> sizes, int width = 700,
                                             int height = 500) {
    // Turns sizes into running ends, one past each group's last index: sizes {5, 3} give ends {5,
    // 8} and n = 8.
    std::vector<unsigned> ends;
    unsigned n = 0;
    for (unsigned s : sizes)
      ends.push_back(n += s);
    // Media already in the model are left alone, so a test can add some with its own dates first
    // and have Make fill in only the rest.
    for (unsigned id = 1; id <= n; ++id)
      if (!mModel.mMedia.count(id))
        mModel.add(id)->mDateTime = At(2008, 3, 15);
    auto grid = std::make_unique<PtVScrollQXFGridView>(&mDialog, nullptr, &mApp.mController, 160,
                                                       0x200, 0x34880, 0, 1);
    grid->resize(width, height);
    grid->show();
    // A repaint does nothing on a hidden widget, so the window must be up before Reload paints the
    // banners.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    Reload(*grid, ends);
    return grid;
  }
  // Takes running ends, not sizes. The dialog gets them before clearBanners, which goes by the
  // dialog's group count to decide whether names and collapsed states survive.
  void Reload(PtVScrollQXFGridView& grid, const std::vector<unsigned>& ends) {
    mDialog.mGroupSizes = ends;
    PtModelMediaIdList ids;
    // back() on an empty vector is undefined, so no ends means no media. The ids run from 1,
    // making an id equal to the media's one-based position in the grid.
    for (unsigned id = 1; id <= (ends.empty() ? 0 : ends.back()); ++id)
      ids.push_back(id);
    grid.clearBanners();
    grid.reloadGrid(ids, ends, false);
    grid.repaint();
    QCoreApplication::processEvents();
  }

  // Returns the position by value, because the iterator it is read from is freed on return.
  // Coordinates are those of the whole content, before scrolling.
  static PtGridLayoutPosition Banner(PtVScrollQXFGridView& grid, unsigned group) {
    std::unique_ptr<PtVGridLayoutIter> it(grid.calculator()->iterator());
    it->set(group, kGridObjectBanner);
    return *it->pos();
  }
  // The index counts from 0 while media ids count from 1, so index 4 is media 5.
  static PtGridLayoutPosition Thumb(const PtVGridLayoutCalculator* calc, unsigned index) {
    std::unique_ptr<PtVGridLayoutIter> it(calc->iterator());
    it->set(index, kGridObjectThumbnail);
    return *it->pos();
  }
  // A point of a banner's part, in view coordinates.
  template <typename F> static QPoint Part(PtVScrollQXFGridView& grid, unsigned group, F f) {
    const PtGridLayoutPosition pos = Banner(grid, group);
    const PtQXFGridBannerDescriptionRect rec = grid.banner(group);
    const QPoint p = f(rec, pos.x, pos.y);
    // f answers in content coordinates; taking off the scroll offset gives the point a mouse event
    // needs.
    return p - QPoint(0, grid.currentScrollPosition());
  }
  static QPoint Triangle(PtVScrollQXFGridView& grid, unsigned group) {
    return Part(grid, group, [](const PtQXFGridBannerDescriptionRect& r, int x, int y) {
      return r.bannerIconPosition(x, y) + QPoint(3, 3);
    });
  }
  QPoint NameField(PtVScrollQXFGridView& grid, unsigned group) {
    const QFontMetrics fm(PtGlobalPalette::getGlobalPalette()->mPrimaryFont);
    return Part(grid, group, [&](const PtQXFGridBannerDescriptionRect& r, int x, int y) {
      return r.customNameTextPosition(fm, x, y).center();
    });
  }
  static QPoint Middle(PtVScrollQXFGridView& grid, unsigned group) {
    return Part(grid, group, [](const PtQXFGridBannerDescriptionRect&, int x, int y) {
      // Half the 22-pixel banner height down and 300 across, a spot clear of the triangle and the
      // name field, so a click there selects the group.
      return QPoint(x + 300, y + 11);
    });
  }
  // sendEvent delivers each event before it returns, so the effect of a click can be checked on
  // the next line. Both halves carry the modifiers; the release reports no button still down.
  static void Click(PtVScrollQXFGridView& g, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(g.mapToGlobal(p)),
                      Qt::LeftButton, Qt::LeftButton, m);
    QCoreApplication::sendEvent(&g, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(g.mapToGlobal(p)),
                        Qt::LeftButton, Qt::NoButton, m);
    QCoreApplication::sendEvent(&g, &release);
  }
  // Opens the editor by a click, replaces its text in one go and commits with Return. The
  // assertion ends only this helper, so the calling test goes on if the editor fails to open.
  void Rename(PtVScrollQXFGridView& grid, unsigned group, const QString& text) {
    Click(grid, NameField(grid, group));
    ASSERT_TRUE(grid.nameEditor()->isVisible());
    grid.nameEditor()->setText(text);
    QTest::keyClick(grid.nameEditor(), Qt::Key_Return);
  }
  static std::set<unsigned> Selected(const PtVScrollQXFGridView& g) {
    std::set<unsigned> out;
    for (unsigned i = 1; i <= g.getGridMediaCount(); ++i)
      if (g.selection()->isSelected(i))
        out.insert(i);
    return out;
  }

  // Drops the model's reference to each media before forgetting the pointers. Tests call it so
  // that Make, which keeps media it finds, starts with fresh dates.
  void ClearModel() {
    for (auto& [id, media] : mModel.mMedia)
      media->DecrRefCount();
    mModel.mMedia.clear();
  }

  TestDialog mDialog;
};

} // namespace

//===-- Layout -------------------------------------------------------------===//

TEST_F(Banners, GroupsOfFiveAndThreeInFourColumnsWithAndWithoutACollapsedGroup) {
  // A width that gives four columns.
  auto grid = Make({5, 3}, 700);
  // Widens the window until the layout has four columns; the limit of 1400 ends the loop if that
  // does not happen, and the assertion below then reports it.
  for (int w = 500; grid->calculator()->columns() != 4 && w < 1400; w += 20) {
    grid->resize(w, 500);
    QCoreApplication::processEvents();
  }
  const PtVGridLayoutCalculator* calc = grid->calculator();
  ASSERT_EQ(calc->columns(), 4u);
  const int R = calc->rowHeight();

  // Group 0's five media fill one row and start a second, so banner 1 lies under one banner and
  // two rows, at 22 + 2R. Row numbers count thumbnail rows only, which makes its row 2.
  EXPECT_EQ(Banner(*grid, 0).y, 0);
  EXPECT_EQ(Thumb(calc, 3).y, 22);
  EXPECT_EQ(Thumb(calc, 4).y, 22 + R);
  EXPECT_EQ(Banner(*grid, 1).y, 22 + 2 * R);
  EXPECT_EQ(Banner(*grid, 1).row, 2);
  for (unsigned i = 5; i < 8; ++i)
    EXPECT_EQ(Thumb(calc, i).y, 44 + 2 * R);
  EXPECT_EQ(calc->totalRows(), 3);
  EXPECT_EQ(calc->logicalHeight(), 3 * R + 44);

  Click(*grid, Triangle(*grid, 0));
  EXPECT_FALSE(grid->isBannerDisclosed(0));
  EXPECT_EQ(grid->getCollapsedBannerCount(), 1);
  calc = grid->calculator();
  // Collapsing takes away group 0's two rows but not its banner: banner 1 rises to 22 and its
  // media to 44.
  EXPECT_EQ(Banner(*grid, 1).y, 22);
  for (unsigned i = 5; i < 8; ++i)
    EXPECT_EQ(Thumb(calc, i).y, 44);
  std::unique_ptr<PtVGridLayoutIter> it(calc->iterator());
  // Index 2 is in collapsed group 0 (0 to 4), index 6 in open group 1 (5 to 7).
  EXPECT_FALSE(it->visible(2, kGridObjectThumbnail));
  EXPECT_TRUE(it->visible(6, kGridObjectThumbnail));

  // Control on a triangle: every group takes the opposite of the clicked one's state.
  Click(*grid, Triangle(*grid, 1), Qt::ControlModifier);
  EXPECT_EQ(grid->getCollapsedBannerCount(), 2);
  calc = grid->calculator();
  // One row's height remains even with no thumbnail showing, so the height is R + 44 and not 44.
  EXPECT_EQ(calc->totalRows(), 1);
  EXPECT_EQ(calc->logicalHeight(), R + 44);
  std::vector<int> walk;
  it.reset(calc->iterator());
  for (it->start(); !it->atEnd(); it->advanceToNextObject()) {
    EXPECT_EQ(it->pos()->type, kGridObjectBanner);
    walk.push_back(it->pos()->y);
  }
  EXPECT_EQ(walk, std::vector<int>({0, 22}));
  Click(*grid, Triangle(*grid, 0), Qt::ControlModifier);
  EXPECT_EQ(grid->getCollapsedBannerCount(), 0);
}

TEST_F(Banners, PartsOfABannerAndItsSubfolderName) {
  const QFontMetrics fm(PtGlobalPalette::getGlobalPalette()->mPrimaryFont);
  PtQXFGridBannerDescriptionRect b(&mDialog, QSize(600, 22), 0);
  b.prepareCustomFolderInfo(fm, QStringLiteral("2008 03 15"), QStringLiteral("Trip"), true);
  // The folder name joins its parts with a space; the " + " is a separate text drawn between them.
  EXPECT_EQ(b.subFolderName(), QStringLiteral("2008 03 15 Trip"));
  EXPECT_EQ(b.groupNameSeparator(), QStringLiteral(" + "));
  const QRect inset = b.boundingInsetFrameRect(0, 100);
  const QRect icon = b.subFolderIconRect(0, 100);
  const QRect name = b.customNameTextPosition(fm, 0, 100);
  // The parts are placed from the right: icon, a gap of 10, the name, a gap of 2, the separator.
  // The name's width is that of the placeholder, though "Trip" is shorter.
  EXPECT_EQ(name.right(), icon.left() - 10);
  EXPECT_EQ(name.width(), fm.horizontalAdvance(QStringLiteral("Custom Name")) + 3);
  EXPECT_EQ(b.separatorTextPosition(fm, 0, 100).right(), name.left() - 2);
  EXPECT_EQ(b.textPosition(fm, 0, 100).right(), inset.right() / 2);
  EXPECT_EQ(name.top(), inset.top());

  b.prepareCustomFolderInfo(fm, QString(), QStringLiteral("Trip"), true);
  EXPECT_EQ(b.subFolderName(), QStringLiteral("Trip"));
  EXPECT_TRUE(b.groupNameSeparator().isEmpty());
  // QRect counts both edges, so equal left and right give a width of 1.
  EXPECT_EQ(b.separatorTextPosition(fm, 0, 100).width(), 1) << "left = right";
  b.prepareCustomFolderInfo(fm, QStringLiteral("2008 03 15"), QStringLiteral("Trip"), false);
  EXPECT_EQ(b.subFolderName(), QStringLiteral("2008 03 15"));

  // An id of -1 means no icon: its rectangle is empty and the name moves right, to end 10 short of
  // the inset frame.
  b.setFolderPixmapId(-1);
  EXPECT_TRUE(b.subFolderIconRect(0, 0).isEmpty());
  EXPECT_EQ(b.subFolderIconPosition(0, 0), QPoint(0, 0));
  EXPECT_EQ(b.customNameTextPosition(fm, 0, 0).right(),
            b.boundingInsetFrameRect(0, 0).right() - 10);
}

//===-- Texts and names ----------------------------------------------------===//

TEST_F(Banners, BannerTextsForDateRangesSingleMediaAndUnknownDates) {
  // Groups spanning several days show dates alone; one day or one media adds the time. A date of 0
  // is unknown, and mixing it with a known one gives a third wording.
  struct Case {
    std::vector<long long> dates; // one group
    QString text;
  } cases[] = {
      {{At(2008, 3, 15), At(2008, 3, 15), At(2008, 3, 16), At(2008, 3, 16), At(2008, 3, 16),
        At(2008, 3, 16), At(2008, 3, 16), At(2008, 3, 16), At(2008, 3, 16), At(2008, 3, 17),
        At(2008, 3, 17), At(2008, 3, 17)},
       QStringLiteral("Mar 15, 08 - Mar 17, 08 (12 Item(s))")},
      {{At(2008, 3, 15, 9, 5)}, QStringLiteral("Mar 15, 08 09:05 AM (1 Item(s))")},
      {{At(2008, 3, 15, 9, 5), At(2008, 3, 15, 14, 30)},
       QStringLiteral("Mar 15, 08 09:05 AM - Mar 15, 08 02:30 PM (2 Item(s))")},
      {{0}, QStringLiteral("Unknown Date (1 Item(s))")},
      {{0, 0}, QStringLiteral("Unknown Date Range (2 Item(s))")},
      {{At(2008, 3, 15), 0}, QStringLiteral("Unknown Range (2 Item(s))")},
  };
  for (const Case& c : cases) {
    ClearModel();
    for (unsigned i = 0; i < c.dates.size(); ++i)
      mModel.add(i + 1)->mDateTime = c.dates[i];
    auto grid = Make({unsigned(c.dates.size())});
    EXPECT_EQ(grid->bannerText(0), c.text);
  }
  // A process-wide static, so the end of the test puts 0 back for the tests after it.
  LocaleSettings::mCurrentLocale = 2;
  ClearModel();
  mModel.add(1)->mDateTime = At(2008, 3, 15);
  mModel.add(2)->mDateTime = At(2008, 3, 17);
  auto grid = Make({2});
  EXPECT_EQ(grid->bannerText(0), QStringLiteral("08 03 15 - 08 03 17 (2 Item(s))"));
  LocaleSettings::mCurrentLocale = 0;
}

TEST_F(Banners, ALaterGroupWithTheSameNameInAnotherCaseIsMarkedDuplicate) {
  // Keys are the first media of each group; the others have no description of their own.
  mDialog.mDescriptions = {{1, QStringLiteral("2008 03 15")},
                           {4, QStringLiteral("2008 03 15")},
                           {7, QStringLiteral("2008 03 16")}};
  auto grid = Make({3, 3, 3});
  Rename(*grid, 0, QStringLiteral("Trip"));
  Rename(*grid, 1, QStringLiteral("TRIP"));
  Rename(*grid, 2, QStringLiteral("Trip"));
  // Names compare whole and without case: groups 0 and 1 both amount to "2008 03 15 trip", and
  // only the later gets the warning icon, 500.
  EXPECT_EQ(grid->banner(0).subFolderIcon(), 501);
  EXPECT_EQ(grid->banner(1).subFolderIcon(), 500);
  EXPECT_EQ(grid->banner(2).subFolderIcon(), 501) << "another date";
  bool firstChecked = false;
  // Media 5 has no description, so its date part comes from the group.
  EXPECT_EQ(grid->getCustomFolderNameFromMediaId(5, firstChecked),
            QStringLiteral("2008 03 15 TRIP"));

  // The tool tip of the warning icon.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(grid->mapToGlobal(QPoint(5, 5))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid.get(), &move);
  ASSERT_TRUE(grid->toolTipsShown());
  const QRect warning = grid->banner(1).subFolderIconRect(
      Banner(*grid, 1).x, Banner(*grid, 1).y - grid->currentScrollPosition());
  QString tip;
  for (const auto& area : grid->toolTipAreas())
    if (area.area == warning)
      tip = area.text;
  EXPECT_EQ(tip, QStringLiteral("A Group with this name already exists."));
  int nameTips = 0;
  for (const auto& area : grid->toolTipAreas())
    nameTips += area.text == QStringLiteral("TRIP");
  EXPECT_EQ(nameTips, 1);
}

TEST_F(Banners, TheNameEditorKeepsEscapeSavesStrippedNamesAndRefusesUnsafeOnes) {
  QPushButton getPhotos(QStringLiteral("Get Photos"));
  getPhotos.show();
  mDialog.mGetPhotoButton = &getPhotos;
  auto grid = Make({2, 2});
  Click(*grid, NameField(*grid, 1));
  PtEnterKeyEaterLineEdit* editor = grid->nameEditor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(grid->editedBannerIndex(), 1u);
  EXPECT_EQ(editor->objectName(), QStringLiteral("banner.customfolder.text"));
  EXPECT_EQ(editor->text(), QStringLiteral("Custom Name"));
  EXPECT_EQ(editor->selectedText(), QStringLiteral("Custom Name"));

  // Typing: none of the nine characters, at most 50 characters.
  editor->clear();
  QTest::keyClicks(editor, QStringLiteral("a?b/c|d\\e\"f<g>h*i:j"));
  EXPECT_EQ(editor->text(), QStringLiteral("abcdefghij"));
  // Ten letters are in already, so only 40 of the 60 fit.
  QTest::keyClicks(editor, QString(60, QLatin1Char('x')));
  EXPECT_EQ(editor->text().size(), 50);

  editor->setText(QStringLiteral("  Beach day  "));
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(editor->isVisible()) << "Escape does not end the edit";
  EXPECT_EQ(editor->text(), QStringLiteral("  Beach day  "));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(grid->banner(1).groupNameText(), QStringLiteral("Beach day"));
  EXPECT_EQ(mDialog.mPresetCalls, 1);
  // Media 3 is in group 1 (3 and 4); group 0 was not renamed and answers with the placeholder
  // instead of an empty name.
  EXPECT_EQ(grid->getCustomGroupNameFromMediaId(3), QStringLiteral("Beach day"));
  EXPECT_EQ(grid->getCustomGroupNameFromMediaId(1), QStringLiteral("Custom Name"));

  // Names that change nothing: blanks only, "." and "..", control characters.
  for (const QString& bad : {QStringLiteral("   "), QStringLiteral("."), QStringLiteral(" .. "),
                             QStringLiteral("a\tb"), QStringLiteral("x\ny")}) {
    Rename(*grid, 1, bad);
    EXPECT_EQ(grid->banner(1).groupNameText(), QStringLiteral("Beach day")) << bad.toStdString();
  }
  EXPECT_EQ(mDialog.mPresetCalls, 1);

  // deleteActiveCustomName ends an edit without saving it.
  Click(*grid, NameField(*grid, 0));
  editor->setText(QStringLiteral("Dinner"));
  grid->deleteActiveCustomName();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(grid->banner(0).groupNameText(), QStringLiteral("Custom Name"));
}

TEST_F(Banners, AReloadWithTheSameGroupCountKeepsNamesAndCollapsedState) {
  auto grid = Make({2, 2, 2});
  Rename(*grid, 2, QStringLiteral("Zoo"));
  Click(*grid, Triangle(*grid, 0));
  // Ends {1, 4, 6} move the borders but still make three groups, so records stay with their index.
  // Ends {3, 6} make two, and the records are dropped.
  Reload(*grid, {1, 4, 6});
  EXPECT_EQ(grid->banner(2).groupNameText(), QStringLiteral("Zoo"));
  EXPECT_FALSE(grid->isBannerDisclosed(0));
  Reload(*grid, {3, 6});
  EXPECT_EQ(grid->banner(1).groupNameText(), QStringLiteral("Custom Name"));
  EXPECT_TRUE(grid->isBannerDisclosed(0));
  EXPECT_TRUE(grid->isBannerDisclosed(7)) << "a group without a record";
}

TEST_F(Banners, ClicksOnABannerSelectTheGroup) {
  auto grid = Make({3, 3, 2});
  // A plain click replaces the selection, Shift adds the clicked group here, and Control removes a
  // group that is already selected. Banner 1 covers media 4 to 6, banner 2 media 7 and 8.
  Click(*grid, Middle(*grid, 1));
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({4, 5, 6}));
  EXPECT_TRUE(grid->banner(1).isSelected());
  EXPECT_FALSE(grid->banner(0).isSelected());
  Click(*grid, Middle(*grid, 2), Qt::ShiftModifier);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({4, 5, 6, 7, 8}));
  Click(*grid, Middle(*grid, 1), Qt::ControlModifier);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({7, 8}));
  EXPECT_FALSE(grid->banner(1).isSelected());
  Click(*grid, Middle(*grid, 0));
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({1, 2, 3}));
}

TEST_F(Banners, OutsideCustomGroupsTheGridIsPlain) {
  mDialog.mAutoGroupState = 0;
  auto grid = Make({3, 3});
  EXPECT_EQ(grid->calculator()->bannerHeight(), 0);
  EXPECT_EQ(grid->getGridMediaCount(), 6u);
  Reload(*grid, {3, 6});
  EXPECT_EQ(grid->getGridMediaCount(), 6u) << "a reload replaces the list";
  bool first = false;
  mDialog.mChecked = {2, 3};
  // Ends {3, 6} would put media 5 in group 1, but outside custom-groups mode the answer is 0.
  EXPECT_EQ(grid->getBannerIndexForMediaId(5, first), 0);
}

TEST_F(Banners, GroupLookUpsReportTheFirstCheckedMediaOfItsGroup) {
  mDialog.mChecked = {2, 3, 5};
  auto grid = Make({3, 3});
  // Starts true so that the first call has to write false.
  bool first = true;
  EXPECT_EQ(grid->getBannerIndexForMediaId(1, first), 0);
  EXPECT_FALSE(first);
  EXPECT_EQ(grid->getBannerIndexForMediaId(2, first), 0);
  EXPECT_TRUE(first);
  // Media 3 is checked too, but 2 comes before it in the group.
  EXPECT_EQ(grid->getBannerIndexForMediaId(3, first), 0);
  EXPECT_FALSE(first);
  EXPECT_EQ(grid->getBannerIndexForMediaId(5, first), 1);
  EXPECT_TRUE(first);
  EXPECT_EQ(grid->getBannerIndexForMediaId(99, first), 1) << "absent: the last group";
}

TEST_F(Banners, TheWorkerAsksForGroupNamesWhileTheGridPaints) {
  // The window is only 300 high so that four groups overflow it and the loop below can scroll.
  auto grid = Make({5, 5, 5, 5}, 700, 300);
  Rename(*grid, 0, QStringLiteral("Hike"));
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread worker([&] {
    while (!stop)
      for (unsigned long id = 1; id <= 20; ++id) {
        const QString name = grid->getCustomGroupNameFromMediaId(id);
        const bool hike = id <= 5;
        if (name != (hike ? QStringLiteral("Hike") : QStringLiteral("Custom Name")))
          ++wrong;
      }
  });
  for (int i = 0; i < 20; ++i) {
    grid->refreshAll();
    grid->repaint();
    grid->scrollBar()->setValue(i % 2 ? 0 : grid->scrollBar()->maximum());
    QCoreApplication::processEvents();
  }
  // The thread must be joined before the grid it reads is destroyed; the loop above holds no fatal
  // assertion that could return early with it still running.
  stop = true;
  worker.join();
  EXPECT_EQ(wrong, 0);
}

//===-- Keyboard -----------------------------------------------------------===//

TEST_F(Banners, KeyboardMovesSkipCollapsedGroups) {
  // Media 1 to 5, 6 to 8 and 9 to 12. The helper answers with zero-based indexes while ranges and
  // Selected count from 1, so 4u below means media 5.
  auto grid = Make({5, 3, 4}, 700);
  for (int w = 500; grid->calculator()->columns() != 4 && w < 1400; w += 20) {
    grid->resize(w, 800);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(grid->calculator()->columns(), 4u);
  Click(*grid, Triangle(*grid, 1)); // media 6..8 hidden
  PtSelection* s = grid->selection();
  // Built anew for each move, because the clicks in between change the layout it reads.
  auto helper = [&] { return PtQXFVGridSelectionHelper(s, grid->calculator()); };
  const GridIndexDescription none;

  // Left from the first media of group 2 goes to the last of group 0.
  s->addRange(9, 9, true, false);
  EXPECT_EQ(helper().left(none, false), 4u);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({5}));
  // Right from media 5 skips the hidden ones.
  EXPECT_EQ(helper().right(none, false), 8u);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({9}));
  // Up from the fourth column of group 2's first row: the previous shown
  // group's last row holds one media (5).
  s->addRange(12, 12, true, false);
  EXPECT_EQ(helper().moveSelectionUp(none, false, grid->calculator()->rowHeight()), 4u);
  // Extending: the anchor at the right end grows leftwards, at the left end shrinks.
  s->addRange(2, 3, true, true);
  EXPECT_EQ(helper().left(none, true), 0u);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({1, 2, 3}));
  s->addRange(2, 4, true, false);
  EXPECT_EQ(helper().left(none, true), 1u);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({2, 3}));

  // Right from the last media when every later group is collapsed: medium N.
  Click(*grid, Triangle(*grid, 1)); // group 1 open again
  Click(*grid, Triangle(*grid, 2));
  s->addRange(8, 8, true, false);
  // Media 12 is chosen though its own group is collapsed.
  EXPECT_EQ(helper().right(none, false), 11u);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({12}));

  // Up from the first row of the first shown group, every earlier one collapsed: stays.
  Click(*grid, Triangle(*grid, 2));
  Click(*grid, Triangle(*grid, 0));
  s->addRange(7, 7, true, false);
  EXPECT_EQ(helper().moveSelectionUp(none, false, grid->calculator()->rowHeight()), 6u);
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({7}));
}

TEST_F(Banners, WithoutAnAnchorABannerStandsForTheMediaBesideIt) {
  auto grid = Make({3, 3, 3});
  PtSelection* s = grid->selection();
  s->clear();
  PtQXFVGridSelectionHelper helper(s, grid->calculator());
  // Banner 1 lies between media 3 and 4: right takes index 3, media 4, and down takes index 2,
  // media 3.
  const PtGridLayoutPosition banner1 = Banner(*grid, 1);
  const GridIndexDescription at(banner1);
  EXPECT_EQ(helper.right(at, false), 3u) << "the first media after banner 1";
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({4}));
  s->clear();
  EXPECT_EQ(helper.moveSelectionDown(at, false, 10), 2u) << "the last media before it";
  EXPECT_EQ(Selected(*grid), std::set<unsigned>({3}));
}
