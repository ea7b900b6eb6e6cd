// MouseTests.cpp - the grid's mouse: clicks by attribute, the dual check boxes, the drag
// threshold, rubber bands with and without modifiers, and the releases that end a gesture.
#include "GridTestSupport.h"

#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/widgets/PtAutoScrollHandler.h"
#include "fetchora/widgets/PtMediaMenuHandler.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/PtImage.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Events are delivered straight to the widget and handled before the call returns, so a test can
// check the grid's state on the next line.
class GridMouse : public GridTest {
protected:
  // count media (ids 1..count) in a 700 x 400 window.
  std::unique_ptr<PtVScrollGridView> Make(unsigned attributes, unsigned count, unsigned flags = 0,
                                          int size = 100) {
    // sScript is static and outlives a test, so it is cleared before this grid asks for pictures.
    PtImage::sScript = nullptr;
    // A second Make in the same test adds the same ids to the same mModel again.
    for (unsigned id = 1; id <= count; ++id)
      mModel.add(id);
    auto grid = std::make_unique<PtVScrollGridView>(nullptr, &mApp.mController, size, attributes,
                                                    flags, 0, 1);
    grid->resize(700, 400);
    grid->show();
    // EXPECT instead of ASSERT, because a fatal assertion returns without a value and this
    // function returns the grid.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    PtModelMediaIdList ids;
    for (unsigned id = 1; id <= count; ++id)
      ids.push_back(id);
    grid->load(ids, kReloadTop, 0, kReloadClearSelection, nullptr, false);
    // Lets painting and queued events finish here, so that they do not mix with what a test does
    // next.
    grid->repaint();
    QCoreApplication::processEvents();
    return grid;
  }

  // The view point at the middle of a media's picture.
  static QPoint Centre(PtVScrollGridView& grid, unsigned index) {
    return Cell(grid, index,
                [](PtMediaThumbnailRect& c, int x, int y) { return c.pixmapRect(x, y).center(); });
  }
  static QPoint CheckBox(PtVScrollGridView& grid, unsigned index) {
    return Cell(grid, index, [](PtMediaThumbnailRect& c, int x, int y) {
      return c.dualSelectionCheckBoxRect(x, y).center();
    });
  }
  // Works out the place of a cell through the grid's own calculator, then lets f pick a point in a
  // cell rectangle built with the same size and display flags. The tests therefore hold no fixed
  // cell coordinates.
  template <typename F> static QPoint Cell(PtVScrollGridView& grid, unsigned index, F f) {
    const PtVGridLayoutCalculator* calc = grid.calculator();
    std::unique_ptr<PtVGridLayoutIter> it(calc->iterator());
    it->set(index, kGridObjectThumbnail);
    // A copy, so the position does not depend on the iterator afterwards.
    const PtGridLayoutPosition pos = *it->pos();
    // Indexes count from 0 and ids from 1, so index 0 is media 1 throughout these tests.
    PtMediaThumbnailRect cell(calc->getThumbnailSize(), index + 1, QString(),
                              grid.thumbnailDisplayFlags(), 1);
    // The layout's x leaves out the left margin: a second column at x 175 with an offset of 7 is
    // drawn from 182.
    const QPoint p = f(cell, pos.x + calc->leftOffset(), pos.y);
    // Layout positions are measured from the top of the content and mouse positions from the top
    // of the view, so the scroll position is taken off.
    return p - QPoint(0, grid.currentScrollPosition());
  }

  static void Send(PtVScrollGridView& grid, QEvent::Type type, QPoint p, Qt::MouseButton button,
                   Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Qt wants both the button that caused the event and the buttons held after it. A press
    // therefore names its button twice, a release leaves none held, and a move has no causing
    // button.
    QMouseEvent event(type, QPointF(p), QPointF(grid.mapToGlobal(p)), button, buttons, mods);
    QCoreApplication::sendEvent(&grid, &event);
  }
  static void Press(PtVScrollGridView& g, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier,
                    Qt::MouseButton b = Qt::LeftButton) {
    Send(g, QEvent::MouseButtonPress, p, b, b, m);
  }
  // Claims that the left button is held. A move with no button has to go through Send.
  static void Move(PtVScrollGridView& g, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Send(g, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, m);
  }
  static void Release(PtVScrollGridView& g, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier,
                      Qt::MouseButton b = Qt::LeftButton) {
    Send(g, QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
  }
  // Asks about ids 1 to count only; a selected id above count would go unnoticed.
  static std::set<unsigned> Selected(const PtSelection* s, unsigned count) {
    std::set<unsigned> out;
    for (unsigned i = 1; i <= count; ++i)
      if (s->isSelected(i))
        out.insert(i);
    return out;
  }
};

} // namespace

TEST_F(GridMouse, DualCheckBoxClickSelectsAtReleaseOnTheSameCellOnly) {
  auto grid = Make(0x200, 12);
  Press(*grid, Centre(*grid, 0));
  EXPECT_TRUE(Selected(grid->selection(), 12).empty()) << "nothing changes at the press";
  Release(*grid, Centre(*grid, 0));
  EXPECT_EQ(Selected(grid->selection(), 12), std::set<unsigned>({1}));

  // Released on another cell (events sent straight, so no move in between).
  Press(*grid, Centre(*grid, 2));
  // The press was on index 2, so neither media 3 nor media 4 may join the selection.
  Release(*grid, Centre(*grid, 3));
  EXPECT_EQ(Selected(grid->selection(), 12), std::set<unsigned>({1}));
  EXPECT_FALSE(grid->rubberBandActive());
}

TEST_F(GridMouse, CheckBoxOfASelectedMediaSetsEverySelectedMarkToTheOpposite) {
  auto grid = Make(0x200, 12, 0x800); // the check box sits on the date line
  // The grid keeps two separate sets: the selection, here 1 to 3, and the check box marks, here 1
  // and 2.
  grid->selection()->addRange(1, 3, true, false);
  grid->setAlternateSelectionForMedia({1, 2});
  // Created after the setup so that only changes made by the clicks are counted. SIGNAL compares
  // text, so the argument types must be spelled as in the signal's declaration.
  QSignalSpy reported(grid.get(),
                      SIGNAL(signalDualCheckBoxSelectionChangedForMediaId(tDbId, bool)));

  // Media 1 was checked: the checked selected ones (1, 2) are cleared, 3 stays unchecked.
  Press(*grid, CheckBox(*grid, 0));
  Release(*grid, CheckBox(*grid, 0));
  EXPECT_TRUE(Selected(grid->alternateSelection(), 12).empty());
  // One report for a mark that really changed: media 1 and 2, but not 3, which was unchecked
  // already.
  EXPECT_EQ(reported.count(), 2);
  EXPECT_EQ(Selected(grid->selection(), 12), std::set<unsigned>({1, 2, 3}))
      << "the release on a check box changes no selection";

  // Media 3 unchecked: every selected unchecked media becomes checked.
  Press(*grid, CheckBox(*grid, 2));
  Release(*grid, CheckBox(*grid, 2));
  EXPECT_EQ(Selected(grid->alternateSelection(), 12), std::set<unsigned>({1, 2, 3}));

  // An unselected media's check box toggles only it.
  Press(*grid, CheckBox(*grid, 5));
  // Index 5 is media 6, which lies outside the selection, so the marks of 1 to 3 stay.
  Release(*grid, CheckBox(*grid, 5));
  EXPECT_EQ(Selected(grid->alternateSelection(), 12), std::set<unsigned>({1, 2, 3, 6}));
  EXPECT_EQ(Selected(grid->selection(), 12), std::set<unsigned>({1, 2, 3}));
}

TEST_F(GridMouse, MovesUnderTheThresholdStartNothing) {
  // The threshold applies to each axis by itself. A move of (5, 5) is longer than one of (6, 0)
  // and still starts no band, because neither axis reaches 6.
  struct Case {
    QPoint by;
    bool band;
  } cases[] = {{{5, 5}, false}, {{-5, 5}, false}, {{6, 0}, true}, {{0, -6}, true}};
  for (const Case& c : cases) {
    // A new grid for each case, so the selection left by the case before cannot satisfy the last
    // check.
    auto grid = Make(0x200, 12);
    const QPoint start = Centre(*grid, 0);
    Press(*grid, start);
    Move(*grid, start + c.by);
    EXPECT_EQ(grid->rubberBandActive(), c.band) << c.by.x() << "," << c.by.y();
    // When a band did start, it touches cell 0 itself, so media 1 ends up selected on that path
    // too.
    Release(*grid, start + c.by);
    EXPECT_FALSE(grid->rubberBandActive());
    // Without a band the release on the pressed cell selects it.
    EXPECT_EQ(grid->selection()->isSelected(1), true);
  }
}

TEST_F(GridMouse, RubberBandSelectsExactlyOrTogglesAgainstTheSavedSelection) {
  // The selection before the drag is {1, 2, 5} and the band covers 1 to 3. Without a modifier the
  // band replaces it; with Shift or Control 1 and 2 are switched off, 3 is switched on and 5,
  // outside the band, stays.
  struct Case {
    Qt::KeyboardModifiers mods;
    std::set<unsigned> expected;
  } cases[] = {
      {Qt::NoModifier, {1, 2, 3}}, {Qt::ShiftModifier, {3, 5}}, {Qt::ControlModifier, {3, 5}}};
  for (const Case& c : cases) {
    auto grid = Make(0x1, 12);
    grid->selection()->addRange(1, 2, true, false);
    grid->selection()->add(5, Qt::ControlModifier);
    QSignalSpy changed(grid.get(), SIGNAL(signalSelectionChanged()));
    const QPoint from = Centre(*grid, 0);
    const QPoint to = Centre(*grid, 2);
    Press(*grid, from, c.mods);
    // The halfway move matters: toggling must start from the selection saved at the press. If it
    // built on the previous move, 1 and 2 would flip twice and the result would be {1, 2, 3, 5}.
    Move(*grid, (from + to) / 2, c.mods);
    Move(*grid, to, c.mods);
    EXPECT_FALSE(grid->rubberBand().isEmpty());
    Release(*grid, to, c.mods);
    EXPECT_EQ(Selected(grid->selection(), 12), c.expected) << int(c.mods);
    EXPECT_FALSE(grid->rubberBandActive());
    EXPECT_TRUE(grid->rubberBand().isEmpty());
    EXPECT_GT(changed.count(), 0);
  }
}

TEST_F(GridMouse, ALeftReleaseEndsABandStartedBesideTheCellsInSingleSelection) {
  auto grid = Make(0x4, 3); // one row; the rest of the view is beside every cell
  const QPoint below(650, 380);
  Press(*grid, below);
  // The band runs from the lower right up to the middle of index 1, so it touches media 2 and 3
  // but not media 1 to their left.
  Move(*grid, Centre(*grid, 1));
  EXPECT_TRUE(grid->rubberBandActive());
  EXPECT_EQ(Selected(grid->selection(), 3), std::set<unsigned>({2, 3}));
  Release(*grid, Centre(*grid, 1));
  EXPECT_FALSE(grid->rubberBandActive());
  EXPECT_TRUE(grid->rubberBand().isEmpty());
  // The next move with no button starts nothing.
  Send(*grid, QEvent::MouseMove, Centre(*grid, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(grid->rubberBandActive());
}

TEST_F(GridMouse, PressesAndReleasesBesideTheCellsAndDoubleClicks) {
  auto grid = Make(0x1, 3);
  const QPoint below(650, 380);
  grid->selection()->addRange(1, 2, true, false);
  // The same click without Control, a few lines down, clears the selection.
  Press(*grid, below, Qt::ControlModifier);
  Release(*grid, below, Qt::ControlModifier);
  EXPECT_EQ(Selected(grid->selection(), 3), std::set<unsigned>({1, 2})) << "Control keeps it";
  Press(*grid, below);
  Release(*grid, below);
  EXPECT_TRUE(Selected(grid->selection(), 3).empty());

  QSignalSpy outside(grid.get(), SIGNAL(signalRightClickOutsideGridItems()));
  Press(*grid, below, Qt::NoModifier, Qt::RightButton);
  Release(*grid, below, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(outside.count(), 1);

  // Control-press on a selected media changes nothing; its release toggles it.
  grid->selection()->addRange(1, 2, true, false);
  Press(*grid, Centre(*grid, 1), Qt::ControlModifier);
  // Checked between press and release, to show that the toggle waits for the release.
  EXPECT_TRUE(grid->selection()->isSelected(2));
  Release(*grid, Centre(*grid, 1), Qt::ControlModifier);
  EXPECT_EQ(Selected(grid->selection(), 3), std::set<unsigned>({1}));

  // The release that ends a double-click is ignored.
  QSignalSpy doubled(grid.get(), SIGNAL(signalMouseDoubleClicked()));
  Press(*grid, Centre(*grid, 2));
  // Here a plain press on an unselected media selects it at once, unlike the grid made with 0x200,
  // which waits for the release.
  EXPECT_EQ(Selected(grid->selection(), 3), std::set<unsigned>({3}));
  Release(*grid, Centre(*grid, 2));
  Send(*grid, QEvent::MouseButtonDblClick, Centre(*grid, 2), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(doubled.count(), 1);
  // Emptied on purpose: if the second release were handled as a click, media 3 would come back.
  grid->selection()->clear();
  Release(*grid, Centre(*grid, 2));
  EXPECT_TRUE(Selected(grid->selection(), 3).empty());
}

TEST_F(GridMouse, AboveTheGridDuringABandItScrollsUpOneLineAtMostEvery120Ms) {
  auto grid = Make(0x1, 120);
  const int step = grid->scrollBar()->singleStep();
  ASSERT_GT(step, 0);
  // Starts a few lines down so there is room to scroll up twice.
  grid->scrollBar()->setValue(4 * step);
  grid->repaint();
  // Only x is used from this point, since after scrolling the first cell may lie above the view.
  const QPoint start = Centre(*grid, 0);
  Press(*grid, QPoint(start.x(), 60));
  Move(*grid, QPoint(start.x() + 30, 10));
  ASSERT_TRUE(grid->rubberBandActive());
  // Fetched once the band is active, as the handler is expected to be running during a band.
  PtAutoScrollHandler* handler = grid->autoScrollHandler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->objectName(), "AutoVScrollHandler");
  EXPECT_TRUE(handler->isRunning());
  qint64 t = 0;
  // Replaces the handler's time with t, captured by reference, so setting t moves its clock and
  // the steps do not depend on real time.
  handler->setClock([&t] { return t; });

  const QPoint above = grid->mapToGlobal(QPoint(100, -20));
  const QPoint inside = grid->mapToGlobal(QPoint(100, 200));
  const QPoint below = grid->mapToGlobal(QPoint(100, grid->height() + 5));
  const int v0 = grid->currentScrollPosition();
  // At 119 it is too early and at 120 one line is scrolled; 239 is 119 after that and does
  // nothing, while 240 scrolls again. A point inside the view scrolls nothing, and one below it
  // goes a line down, from -2 to -1.
  struct Step {
    qint64 at;
    QPoint where;
    int expected; // scroll position after, in lines from v0
  } steps[] = {{119, above, 0},  {120, above, -1},  {239, above, -1},
               {240, above, -2}, {400, inside, -2}, {520, below, -1}};
  for (const Step& s : steps) {
    t = s.at;
    handler->calcAutoScroll(s.where);
    EXPECT_EQ(grid->currentScrollPosition(), v0 + s.expected * step) << s.at;
  }
  Release(*grid, QPoint(start.x() + 30, 10));
  EXPECT_FALSE(handler->isRunning());
  EXPECT_FALSE(grid->rubberBandActive());
}

TEST_F(GridMouse, AutoScrollZonesPickTheFirstEdge) {
  QObject owner;
  // The edge zones are 10 wide inside a rectangle that runs from 100 to 299 on both axes.
  PtAutoScrollHandler handler(&owner, QRect(100, 100, 200, 200), 10);
  qint64 t = 0;
  handler.setClock([&t] { return t; });
  QSignalSpy up(&handler, SIGNAL(signalScrollUp()));
  QSignalSpy down(&handler, SIGNAL(signalScrollDown()));
  QSignalSpy leftSpy(&handler, SIGNAL(signalScrollLeft()));
  QSignalSpy rightSpy(&handler, SIGNAL(signalScrollRight()));
  // The first point lies in both the top and the left zone and must count as up only, which is why
  // the left spy ends at 1. The last point is in no zone.
  const QPoint points[] = {{105, 105}, {200, 295}, {105, 200}, {295, 200}, {200, 200}};
  for (const QPoint& p : points) {
    // 200 ms between points is more than the 120 ms pause, so no scroll is held back by the one
    // before.
    t += 200;
    handler.calcAutoScroll(p);
  }
  EXPECT_EQ(up.count(), 1);
  EXPECT_EQ(down.count(), 1);
  EXPECT_EQ(leftSpy.count(), 1);
  EXPECT_EQ(rightSpy.count(), 1);
  // A move only holds the next scroll back.
  t += 200;
  // The point is in the top zone and enough time has passed, yet newPosition alone must not
  // scroll.
  handler.newPosition(QPoint(105, 105));
  EXPECT_EQ(up.count(), 1);
  handler.stopAutoScroll();
  EXPECT_FALSE(handler.isRunning());
}

TEST_F(GridMouse, TagNamesAreSortedAndWrapped) {
  const QString thirty(30, QLatin1Char('a'));
  const QString thirtyB(30, QLatin1Char('b'));
  const QString seventy(70, QLatin1Char('c'));
  // Sorting ignores case. In the wrap case the two names of 30 and their separator make 62
  // characters and fit on a line; the next 10 do not, and the comma and blank stay before the
  // break. A name of 70 is too long even for an empty line, so the break comes first.
  struct Case {
    QStringList names;
    QString expected;
  } cases[] = {
      {{"beta", "Alpha", "gamma"}, "Alpha, beta, gamma"},
      {{"b", "B", "a"}, "a, b, B"}, // equal names keep their order
      {{thirtyB, thirty, "zebra12345"}, thirty + ", " + thirtyB + ", \nzebra12345"},
      {{seventy}, "\n" + seventy},
      {{}, ""},
  };
  for (const Case& c : cases) {
    QString text;
    PtVScrollGridView::formatTagToolTipText(text, c.names);
    EXPECT_EQ(text, c.expected) << c.names.join('|').toStdString();
  }

  // Japanese order: one-byte first characters come before two-byte ones.
  const int locale = LocaleSettings::mCurrentLocale;
  // The locale is a static value shared with other tests, so it is put back right after the call.
  LocaleSettings::mCurrentLocale = 2;
  QString text;
  PtVScrollGridView::formatTagToolTipText(text, {QStringLiteral("\u3042"), QStringLiteral("b"),
                                                 QStringLiteral("\uFF71"), QStringLiteral("1")});
  LocaleSettings::mCurrentLocale = locale;
  // By plain Unicode value U+3042 would sort before U+FF71. In Shift-JIS the half-width U+FF71
  // takes one byte and U+3042 two, which reverses them.
  EXPECT_EQ(text, QStringLiteral("1, b, \uFF71, \u3042"));
  EXPECT_LT(
      PtVScrollGridView::shiftJISCompareStringslocal(QStringLiteral("z"), QStringLiteral("\u3042")),
      0);
  EXPECT_EQ(
      PtVScrollGridView::shiftJISCompareStringslocal(QStringLiteral("ab"), QStringLiteral("ab")),
      0);
}

TEST_F(GridMouse, TagTipsListTagsThenCollections) {
  // Tag 13, with the negative category -4, is listed under the collections, and tags 11 and 12
  // under the attached tags.
  mApp.mTagCategories = {{11, 0}, {12, 1}, {13, -4}};
  mApp.mTagNames = {{11, "beta"}, {12, "Alpha"}, {13, "Trip"}};
  FakeMedia* both = mModel.add(50);
  // The closing 0 adds no entry to the tip.
  both->mTags = {11, 12, 13, 0};
  FakeMedia* collectionsOnly = mModel.add(51);
  // With no attached tags the first heading is left out as well, not printed above an empty list.
  collectionsOnly->mTags = {13, 0};
  struct Case {
    FakeMedia* media;
    QString expected;
  } cases[] = {{both, "Tags Attached:\nAlpha, beta\nIn Collections:\nTrip"},
               {collectionsOnly, "In Collections:\nTrip"}};
  auto grid = Make(0x1, 1);
  for (const Case& c : cases) {
    PtTagList<PtTagLayoutListItem> tags;
    tags.buildList(c.media, true);
    QString text;
    grid->getTagToolTipText(text, tags);
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(GridMouse, ToolTipsAreInstalledOnceAndShownForTheirArea) {
  auto plain = Make(0x1, 4); // no details and arrangement type 0: no tips
  plain->setToolTips(true);
  EXPECT_FALSE(plain->toolTipsShown());
  EXPECT_TRUE(plain->toolTipAreas().empty());

  auto grid = Make(0x1, 4, 0x4000, 140); // file names under the pictures
  grid->setToolTips(true);
  ASSERT_TRUE(grid->toolTipsShown());
  const size_t n = grid->toolTipAreas().size();
  ASSERT_EQ(n, 4u);
  // A second request must not add the areas again, or there would be 8.
  grid->setToolTips(true);
  EXPECT_EQ(grid->toolTipAreas().size(), n);
  // Copied, because refreshAll below empties the list it comes from.
  const PtVScrollGridView::ToolTipArea tip = grid->toolTipAreas().front();
  EXPECT_EQ(tip.text, "IMG_0001.JPG");

  QHelpEvent help(QEvent::ToolTip, tip.area.center(), grid->mapToGlobal(tip.area.center()));
  // sendEvent returns after the grid has handled the event, so the tip's text can be read straight
  // away.
  QCoreApplication::sendEvent(grid.get(), &help);
  EXPECT_EQ(QToolTip::text(), "IMG_0001.JPG");
  // The tip is shared by the whole application and would otherwise stay up after this test.
  QToolTip::hideText();

  grid->refreshAll(); // a layout change removes them
  EXPECT_FALSE(grid->toolTipsShown());
  EXPECT_TRUE(grid->toolTipAreas().empty());
}

namespace {

// Records what the menu is given and closes it at once.
class RecordingMenu : public PtMediaMenuHandler {
public:
  using PtMediaMenuHandler::PtMediaMenuHandler;
  // Copies the ids one by one, so the test can look at them after the call has ended.
  void buildEntries(const PtModelMediaIdList& ids, QMenu* menu, int& nextId, int&,
                    const PtModelMediaIdList&, unsigned int total) override {
    ++mShown;
    mIds.clear();
    for (unsigned i = 0; i < ids.size(); ++i)
      mIds.push_back(ids[i]);
    // Has to be read during the call: the handler's focus is back at 0 once the menu is done.
    mFocus = focusMediaId();
    mTotal = total;
    mFirstId = nextId;
    menu->addAction(QStringLiteral("Entry"));
    // A zero timer fires when the event loop next runs, so the close comes after this method has
    // returned and not while the menu is still being filled. With the menu as context the timer is
    // dropped if the menu goes first.
    QTimer::singleShot(0, menu, &QMenu::close);
  }
  int mShown = 0;
  std::vector<unsigned long> mIds;
  unsigned long mFocus = 0;
  unsigned mTotal = 0;
  int mFirstId = 0;
};

} // namespace

TEST_F(GridMouse, ContextMenuGetsTheSelectionOrTheClickedMedia) {
  auto grid = Make(0x1, 5);
  // The test keeps the pointer only to read what was recorded and does not delete the handler
  // itself.
  auto* menu = new RecordingMenu(nullptr, 1, "menu");
  grid->setContextMenuHandler(menu);
  grid->selection()->addRange(2, 3, true, false);

  // Control+right-click on an unselected media among selected ones: no menu.
  Press(*grid, Centre(*grid, 0), Qt::ControlModifier, Qt::RightButton);
  Release(*grid, Centre(*grid, 0), Qt::ControlModifier, Qt::RightButton);
  EXPECT_EQ(menu->mShown, 0);
  EXPECT_EQ(Selected(grid->selection(), 5), std::set<unsigned>({2, 3}));

  // Index 2 is media 3, part of the selection, so the menu gets both selected ids, with the
  // clicked one as focus and all 5 loaded media as the total.
  Press(*grid, Centre(*grid, 2), Qt::NoModifier, Qt::RightButton);
  Release(*grid, Centre(*grid, 2), Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(menu->mShown, 1);
  EXPECT_EQ(menu->mIds, std::vector<unsigned long>({2, 3}));
  EXPECT_EQ(menu->mFocus, 3u);
  EXPECT_EQ(menu->mTotal, 5u);
  EXPECT_EQ(menu->mFirstId, 100);
  EXPECT_EQ(menu->focusMediaId(), 0u);

  // Without selection attributes the clicked media alone.
  auto plain = Make(0x0, 5);
  // A handler of its own, so its count starts at 0 and the first menu's record plays no part.
  auto* other = new RecordingMenu(nullptr, 1, "menu");
  plain->setContextMenuHandler(other);
  Press(*plain, Centre(*plain, 0), Qt::NoModifier, Qt::RightButton);
  Release(*plain, Centre(*plain, 0), Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(other->mShown, 1);
  EXPECT_EQ(other->mIds, std::vector<unsigned long>({1}));
  EXPECT_EQ(other->mFocus, 1u);
}
