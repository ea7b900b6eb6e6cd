// View trees over off-screen contexts: geometry and bindings, states,
// painting each pixel once, invalidation and scrolling by copying pixels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"

using namespace Tarvo;

namespace {

// Tests every point in the bounds, since a region need not be a rectangle: a context with panes on
// it is handed a region with holes, and the area of its bounds would count the holes too. Right
// and bottom edges lie outside, and an empty rectangle gives 0.
int64_t PixelCount(const CRegion& r) {
  CRectL b = r.GetBounds();
  int64_t n = 0;
  for (int32_t y = b.top; y < b.bottom; ++y)
    for (int32_t x = b.left; x < b.right; ++x)
      n += r.Contains(CPointL(x, y)) ? 1 : 0;
  return n;
}

// The port call takes 16-bit coordinates, so x and y must fit in int16_t; the largest image here
// is 400 by 300.
uint32_t ViewTreePx(const CSystemPort& port, int32_t x, int32_t y) {
  return plat::GetPixelColor(port.GetOSPort(), static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Every Draw is logged with its region's bounds and pixel count.
struct DrawLog {
  // One call of Draw. The view pointer serves only for comparison, and the bounds are in that
  // view's own coordinates, so they move along with its scroll position.
  struct Entry {
    const CView* view;
    CRectL bounds;
    int64_t pixels;
  };
  // In the order of drawing. Tests clear it after the first full paint, so that later counts cover
  // only the step under test.
  std::vector<Entry> entries;
  // Counts a pixel again each time it is drawn. A sum equal to the area that had to be painted
  // therefore speaks against double painting.
  int64_t Pixels() const {
    int64_t n = 0;
    for (const Entry& e : entries)
      n += e.pixels;
    return n;
  }
  int64_t PixelsOf(const CView* v) const {
    int64_t n = 0;
    for (const Entry& e : entries)
      n += e.view == v ? e.pixels : 0;
    return n;
  }
};

class TestContext : public CContext {
public:
  TestContext(CSystemPort& port, const CRectL& frame, DrawLog* log)
      : CContext(nullptr, port, frame, kView_NoOptions, CObjID()), fLog(log) {}
  // Fills with white exactly the region it is given, so a pixel wrongly handed to the context
  // would wipe out what a pane drew there.
  void Draw(const CRegion& region) override {
    if (fLog != nullptr)
      fLog->entries.push_back({this, region.GetBounds(), PixelCount(region)});
    fPort->FillRegion(region, CBrush(CColor(0xFFFFFF)));
  }

private:
  DrawLog* fLog;
};

// A pane that paints its local coordinates: each pixel's colour says where
// in the content it lies, so a copied pixel can be told from a stale one.
class TestPane : public CPane {
public:
  // The frame is the visible part in the parent's coordinates, while bw and bh give the size of
  // the content. Content larger than the frame leaves room to scroll. The log may be null.
  TestPane(CView& parent, const CRectL& frame, uint32_t binding, int32_t bw, int32_t bh,
           DrawLog* log, uint32_t options = kView_NoOptions)
      : CPane(parent, frame, options, binding, bw, bh, CObjID()), fLog(log) {}
  // Logs first, then runs the hook, then paints, so whatever the hook invalidates arrives in the
  // middle of an update. The colour is x * 7 + y * 131 + salt in 24 bits: point (1, 2) with no
  // salt gives 7 + 262 = 269. Points 131 columns right and 7 rows up share a colour, so a scroll
  // by exactly that offset would not show a stale pixel.
  void Draw(const CRegion& region) override {
    if (fLog != nullptr)
      fLog->entries.push_back({this, region.GetBounds(), PixelCount(region)});
    if (onDraw)
      onDraw();
    CRectL b = region.GetBounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (int32_t x = b.left; x < b.right; ++x)
        if (region.Contains(CPointL(x, y)))
          fPort->FillRect(CRectL(x, y, x + 1, y + 1),
                          CBrush(CColor(static_cast<uint32_t>((x * 7 + y * 131 + salt) & 0xFFFFFF))));
  }
  // Called inside Draw when set; an empty function, or one set to nullptr, is skipped.
  std::function<void()> onDraw;
  // Shifts all colours of the pane, so that a repaint without any scrolling can be seen in the
  // image.
  uint32_t salt = 0;

private:
  DrawLog* fLog;
};

// The order of the members matters: the context draws into the image and keeps a pointer to the
// log, so both are built before it and destroyed after it.
struct ViewTreeTree {
  CImage image;
  DrawLog log;
  TestContext context;
  ViewTreeTree(int32_t w, int32_t h) : image(kRGBImage, 32, w, h), context(image, CRectL(0, 0, w, h), &log) {}
  // Brings the whole image up to date. The scrolling tests need this first, because a scroll
  // copies pixels that are already there.
  void PaintAll() {
    context.InvalidateView();
    context.UpdateView();
  }
  // Row by row from the top left, so for a rectangle starting at (0, 0) the pixel (x, y) is at
  // index y * width + x.
  std::vector<uint32_t> Snapshot(const CRectL& r) const {
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x)
        out.push_back(ViewTreePx(image, x, y));
    return out;
  }
};

} // namespace

// Geometry -------------------------------------------------------------------------------------

TEST(ViewTree, LimitsFollowTheLimitBits) {
  // The content is 100 by 50 in a frame of 300 by 200, so 200 columns and 150 rows are spare.
  // Without limit bits they are split evenly, giving -100 and -75. A left or top limit puts all
  // the spare room after the content, a right or bottom one puts it before: 100 - 300 = -200. With
  // both left and right set, left wins.
  struct Case {
    uint32_t bits;
    CRectL limit, view;
  } cases[] = {
      {0, {-100, -75, 200, 125}, {-100, -75, 200, 125}},
      {kBind_LimitLeft | kBind_LimitTop, {0, 0, 300, 200}, {0, 0, 300, 200}},
      {kBind_LimitRight | kBind_LimitBottom, {-200, -150, 100, 50}, {-200, -150, 100, 50}},
      {kBind_LimitLeft | kBind_LimitRight, {0, -75, 300, 125}, {0, -75, 300, 125}},
  };
  for (const Case& c : cases) {
    ViewTreeTree t(400, 300);
    TestPane pane(t.context, {0, 0, 300, 200}, kBind_Scrollable | c.bits, 100, 50, nullptr);
    EXPECT_EQ(pane.Limit(), c.limit) << c.bits;
    EXPECT_EQ(pane.View(), c.view) << c.bits;
    EXPECT_EQ(pane.Bounds(), CRectL(0, 0, 100, 50));
  }
}

TEST(ViewTree, ChildrenFollowTheirEnclosureByBindings) {
  // The parent grows from 100 to 120 columns and keeps its height. A fixed right binding moves
  // both edges by 20, a sizing one only the right edge, and a left one neither. Sizeable leaves
  // top and bottom alone here because the height did not change.
  struct Case {
    uint32_t binding;
    CRectL frame, after;
  } cases[] = {
      {kBind_FixedRight, {10, 10, 40, 20}, {30, 10, 60, 20}},
      {kBind_SizeRight, {10, 10, 40, 20}, {10, 10, 60, 20}},
      {kBind_SizeLeft, {10, 10, 40, 20}, {10, 10, 40, 20}},
      {kBind_Sizeable, {10, 10, 40, 20}, {10, 10, 60, 20}},
      {kBind_FixedMiddle, {35, 45, 65, 55}, {35, 45, 65, 55}},
  };
  for (const Case& c : cases) {
    ViewTreeTree t(400, 300);
    TestPane parent(t.context, {0, 0, 100, 100}, kBind_Fixed, 100, 100, nullptr);
    TestPane child(parent, c.frame, c.binding, c.frame.Width(), c.frame.Height(), nullptr);
    // The centred case grows by a single column: half of 101 rounds down to 50, so the child must
    // stay where it was.
    parent.SetViewSize(c.binding == kBind_FixedMiddle ? 101 : 120, 100);
    EXPECT_EQ(child.EnclosureView(), c.after) << c.binding;
  }
  // Centred: the enclosure's bounds became (0, 0, 101, 100); 50 - 15 = 35.
}

TEST(ViewTree, CoordinatesConvertThroughTheTree) {
  ViewTreeTree t(400, 300);
  TestPane outer(t.context, {20, 30, 220, 230}, kBind_Scrollable, 400, 400, nullptr);
  TestPane inner(outer, {5, 6, 55, 56}, kBind_Fixed, 50, 50, nullptr);
  // Scrolling the outer pane shifts its children in the port, which is what takes 10 off x in the
  // sum below.
  outer.SetScrollPosition({10, 0});
  CPointL p(1, 2);
  inner.LocalToPort(p);
  // Step by step, (1, 2) is (6, 8) in the outer pane, (-4, 8) after the scroll and (16, 38) in the
  // port. The way back must undo each step exactly.
  EXPECT_EQ(p, CPointL(20 + 5 - 10 + 1, 30 + 6 + 2));
  inner.PortToLocal(p);
  EXPECT_EQ(p, CPointL(1, 2));
  EXPECT_EQ(outer.FindChildPane(CObjID(), false), &inner);
  // A view that is not among the children yields the child count, one past the last index, and no
  // view is its own child.
  EXPECT_EQ(outer.GetChildIndex(&outer), outer.ChildCount());
}

TEST(ViewTree, ShowHideEnableAndDeletionPropagate) {
  ViewTreeTree t(400, 300);
  // Allocated with new because the parent deletes its children; a child on the stack would be
  // destroyed twice when the parent is deleted below.
  auto* parent = new TestPane(t.context, {0, 0, 100, 100}, kBind_Fixed, 100, 100, nullptr);
  auto* child = new TestPane(*parent, {0, 0, 10, 10}, kBind_Fixed, 10, 10, nullptr,
                             kView_TabStop);
  EXPECT_TRUE(child->IsVisible());
  EXPECT_TRUE(child->CanBullseye());
  parent->Hide();
  // Visible depends on the enclosure as well, while shown is the view's own bit. Hiding the parent
  // changes the first for the child and must leave the second.
  EXPECT_FALSE(child->IsVisible());
  EXPECT_TRUE(child->IsShown());
  EXPECT_FALSE(child->CanBullseye());
  // Hiding a view that is not seen only clears its shown bit.
  child->Hide();
  EXPECT_FALSE(child->IsShown());
  // The child's own bit is still cleared, so showing the parent does not bring the child back; it
  // has to be shown itself.
  parent->Show();
  EXPECT_FALSE(child->IsVisible());
  child->Show();
  EXPECT_TRUE(child->IsVisible() && child->CanBullseye());
  parent->Disable();
  EXPECT_FALSE(child->IsAble());
  EXPECT_FALSE(child->CanBullseye());
  parent->Enable();
  EXPECT_TRUE(child->IsAble());
  t.context.Activate();
  EXPECT_TRUE(child->IsActive());

  // The mouse view is a static pointer that outlives any single tree, so a view being destroyed
  // has to take itself out of it.
  CView::SetMouseView(child);
  delete parent; // deletes the child, which leaves the mouse view
  EXPECT_EQ(CView::MouseView(), nullptr);
  EXPECT_EQ(t.context.ChildCount(), 0);
}

// Painting --------------------------------------------------------------------------------------

TEST(ViewPainting, OnlyWhatChangedIsPaintedAndEachPixelOnce) {
  ViewTreeTree t(400, 300);
  // Declared after the tree, so the panes are destroyed before the context that is their parent.
  std::vector<std::unique_ptr<TestPane>> panes;
  for (int32_t i = 0; i < 12; ++i) {
    // Four columns and three rows, 90 apart, so the panes of 50 by 20 never overlap and each
    // covers 1000 pixels. Pane 5 starts at (100, 100).
    int32_t x = 10 + (i % 4) * 90, y = 10 + (i / 4) * 90;
    panes.push_back(std::make_unique<TestPane>(t.context, CRectL(x, y, x + 50, y + 20),
                                               kBind_Fixed, 50, 20, &t.log));
  }
  t.PaintAll();
  EXPECT_EQ(t.log.Pixels(), 400 * 300);
  // The context gets only what the panes leave: 120000 - 12000 = 108000 pixels.
  EXPECT_EQ(t.log.PixelsOf(&t.context), 400 * 300 - 12 * 1000);
  EXPECT_TRUE(t.context.InvalidRegion().IsEmpty());

  std::vector<uint32_t> before = t.Snapshot({0, 0, 400, 300});
  t.log.entries.clear();
  TestPane& p = *panes[5];
  p.salt = 0x123456;
  // Ten invalidations of the same area must merge into one Draw of 1000 pixels, not ten.
  for (int i = 0; i < 10; ++i)
    p.InvalidateAll();
  t.context.UpdateView();
  ASSERT_EQ(t.log.entries.size(), 1u);
  EXPECT_EQ(t.log.entries[0].view, &p);
  EXPECT_EQ(t.log.entries[0].pixels, 1000);
  std::vector<uint32_t> after = t.Snapshot({0, 0, 400, 300});
  CRectL frame = p.EnclosureView();
  int changedInside = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      bool differs = before[static_cast<size_t>(y * 400 + x)] != after[static_cast<size_t>(y * 400 + x)];
      // Any change outside the pane's frame ends the test at the first such pixel, instead of
      // reporting thousands of them.
      if (!frame.Contains(CPointL(x, y)))
        ASSERT_FALSE(differs) << x << "," << y;
      else
        changedInside += differs;
    }
  // Without this the comparison would also pass if the pane had painted nothing new.
  EXPECT_GT(changedInside, 0);
}

TEST(ViewPainting, FrontChildrenClaimTheirAreaFirst) {
  ViewTreeTree t(100, 100);
  // The pane created first lies in front. The two share the square from (10, 10) to (30, 30), 400
  // pixels, which go to this one; the other paints 1200 and the context the remaining 7900.
  TestPane front(t.context, {0, 0, 30, 30}, kBind_Fixed, 30, 30, &t.log);
  TestPane back(t.context, {10, 10, 50, 50}, kBind_Fixed, 40, 40, &t.log);
  t.PaintAll();
  EXPECT_EQ(t.log.PixelsOf(&front), 900);
  EXPECT_EQ(t.log.PixelsOf(&back), 1600 - 400);
  EXPECT_EQ(t.log.Pixels(), 10000);
}

TEST(ViewPainting, InvalidationWhilePaintingWaitsForTheNextUpdate) {
  ViewTreeTree t(100, 100);
  TestPane a(t.context, {0, 0, 10, 10}, kBind_Fixed, 10, 10, &t.log);
  TestPane b(t.context, {20, 0, 30, 10}, kBind_Fixed, 10, 10, &t.log);
  t.PaintAll();
  a.onDraw = [&] { b.InvalidateAll(); };
  a.InvalidateAll();
  CRegion all(0, 0, 100, 100);
  // A single pass: the area that the hook adds for the second pane during the pass stays invalid
  // afterwards.
  t.context.UpdateContext(all);
  EXPECT_EQ(t.context.InvalidRegion().GetBounds(), CRectL(20, 0, 30, 10));
  // An update that misses the invalid area paints nothing and keeps it.
  t.log.entries.clear();
  // Cleared before the other pane gets a hook of its own below; with both set, the two panes would
  // go on invalidating each other.
  a.onDraw = nullptr;
  t.context.UpdateContext(CRegion(50, 50, 60, 60));
  EXPECT_TRUE(t.log.entries.empty());
  EXPECT_FALSE(t.context.InvalidRegion().IsEmpty());
  // UpdateView leaves nothing behind.
  b.onDraw = [&] { a.InvalidateAll(); };
  // The second pane is still waiting from the first pass. Drawing it invalidates the first pane,
  // and that has to be handled before the call returns.
  t.context.UpdateView();
  EXPECT_TRUE(t.context.InvalidRegion().IsEmpty());
  // An invisible context drops what collects.
  a.InvalidateAll();
  t.context.Hide();
  t.context.InvalidateContext(all);
  EXPECT_TRUE(t.context.InvalidRegion().IsEmpty());
}

// Scrolling -------------------------------------------------------------------------------------

namespace {

// The pane shows 200 by 100 of a content of 1000 by 1000, so positions run from 0 to 800 across
// and 0 to 900 down. Its frame begins at (20, 30), so port and local coordinates differ even
// before any scrolling.
struct ScrollTree : ViewTreeTree {
  TestPane pane;
  explicit ScrollTree(uint32_t options = kView_NoOptions)
      : ViewTreeTree(300, 200),
        pane(context, {20, 30, 220, 130}, kBind_Scrollable, 1000, 1000, &log, options) {}
};

} // namespace

TEST(ViewScrolling, ScrollCopiesAndPaintsOnlyTheExposedRows) {
  ScrollTree s;
  s.pane.SetScrollPosition({0, 100});
  s.PaintAll();
  s.log.entries.clear();
  s.pane.ScrollView(0, 10, false, false);
  // The view moves from rows 100 to 200 to rows 110 to 210. Ninety rows are copied and only rows
  // 200 to 210 are drawn.
  EXPECT_EQ(s.log.Pixels(), 200 * 10);
  EXPECT_EQ(s.pane.GetScrollPosition(), CPointL(0, 110));

  // A second tree painted from scratch at the final position is the reference. Equal images show
  // that the copied pixels, and not just the drawn ones, are right.
  ScrollTree fresh;
  fresh.pane.SetScrollPosition({0, 110});
  fresh.PaintAll();
  EXPECT_EQ(s.Snapshot({0, 0, 300, 200}), fresh.Snapshot({0, 0, 300, 200}));

  // No movement, no work.
  s.log.entries.clear();
  s.pane.ScrollView(0, 0, false, false);
  EXPECT_TRUE(s.log.entries.empty());
}

TEST(ViewScrolling, ChunkyScrollPaintsTheStripsInOrder) {
  ScrollTree s(kView_ChunkyScroll);
  s.pane.SetScrollPosition({100, 100});
  s.PaintAll();
  s.log.entries.clear();
  s.pane.ScrollView(10, -5, false, false);
  // The view goes from (100, 100, 300, 200) to (110, 95, 310, 195). The strip at the top comes
  // first over the full width; the one at the right then starts at row 100, so their shared corner
  // is painted once. Together they make 1950 pixels.
  ASSERT_EQ(s.log.entries.size(), 2u);
  EXPECT_EQ(s.log.entries[0].bounds, CRectL(110, 95, 310, 100));
  EXPECT_EQ(s.log.entries[0].pixels, 200 * 5);
  EXPECT_EQ(s.log.entries[1].bounds, CRectL(300, 100, 310, 195));
  EXPECT_EQ(s.log.entries[1].pixels, 10 * 95);

  ScrollTree fresh;
  fresh.pane.SetScrollPosition({110, 95});
  fresh.PaintAll();
  EXPECT_EQ(s.Snapshot({0, 0, 300, 200}), fresh.Snapshot({0, 0, 300, 200}));
}

TEST(ViewScrolling, AScrollByTheWholeWidthRepaintsAllAndDropsPendingRepaints) {
  ScrollTree s;
  s.PaintAll();
  s.pane.InvalidatePane(CRegion(0, 0, 50, 50));
  s.log.entries.clear();
  // A step as wide as the pane leaves nothing to copy. The total equals the pane's area once, so
  // the part invalidated before adds no painting of its own.
  s.pane.ScrollView(200, 0, false, false);
  EXPECT_EQ(s.log.Pixels(), 200 * 100);
  EXPECT_TRUE(s.context.InvalidRegion().IsEmpty());
  ScrollTree fresh;
  fresh.pane.SetScrollPosition({200, 0});
  fresh.PaintAll();
  EXPECT_EQ(s.Snapshot({0, 0, 300, 200}), fresh.Snapshot({0, 0, 300, 200}));
}

TEST(ViewScrolling, AScrollLeftForLaterPaintsNothingUntilTheUpdateDrawsTheLastPosition) {
  ScrollTree s;
  s.pane.SetScrollPosition({0, 100});
  s.PaintAll();
  s.log.entries.clear();
  s.pane.ScrollViewLater(0, 10, false);
  s.pane.ScrollViewLater(0, 10, false);
  EXPECT_TRUE(s.log.entries.empty());
  // The position moves at once with each step, 100 + 10 + 10, although no pixel has changed yet.
  EXPECT_EQ(s.pane.GetScrollPosition(), CPointL(0, 120));
  EXPECT_EQ(s.context.InvalidRegion().GetBounds(), CRectL(20, 30, 220, 130)) << "the pane, in the port";
  s.context.UpdateView();
  EXPECT_EQ(s.log.Pixels(), 200 * 100) << "one paint for both steps";
  ScrollTree fresh;
  fresh.pane.SetScrollPosition({0, 120});
  fresh.PaintAll();
  EXPECT_EQ(s.Snapshot({0, 0, 300, 200}), fresh.Snapshot({0, 0, 300, 200}));
}

// A step drawn at once after steps left for later finds nothing drawn to
// move: it paints the view once where it ends, not first where it was; a
// view still partly drawn is moved and only what it lacks painted.
TEST(ViewScrolling, AScrollOfAViewWhollyWaitingForItsUpdatePaintsItOnceWhereItEnds) {
  ScrollTree s;
  s.pane.SetScrollPosition({0, 100});
  s.PaintAll();
  s.pane.ScrollViewLater(0, 10, false);
  s.log.entries.clear();
  s.pane.ScrollView(0, 10, false, false);
  // The whole pane was already invalid, so there is nothing worth copying: one paint of 20000
  // pixels at row 120, with no extra strip for the second step.
  EXPECT_EQ(s.log.Pixels(), 200 * 100);
  EXPECT_EQ(s.pane.GetScrollPosition(), CPointL(0, 120));
  EXPECT_TRUE(s.context.InvalidRegion().IsEmpty());
  ScrollTree fresh;
  fresh.pane.SetScrollPosition({0, 120});
  fresh.PaintAll();
  EXPECT_EQ(s.Snapshot({0, 0, 300, 200}), fresh.Snapshot({0, 0, 300, 200}));

  s.pane.InvalidateView(CRegion(0, 120, 200, 150)); // its top 30 rows
  s.log.entries.clear();
  s.pane.ScrollView(0, 10, false, false);
  // The view shows rows 120 to 220 and moves on by 10. All 30 invalid rows are painted before the
  // copy, even the ten that then scroll out, and afterwards rows 220 to 230: 6000 + 2000 pixels.
  EXPECT_EQ(s.log.Pixels(), 200 * 30 + 200 * 10) << "the invalid rows, then the exposed one";
  EXPECT_TRUE(s.context.InvalidRegion().IsEmpty());
  fresh.pane.SetScrollPosition({0, 130});
  fresh.PaintAll();
  EXPECT_EQ(s.Snapshot({0, 0, 300, 200}), fresh.Snapshot({0, 0, 300, 200}));
}

TEST(ViewScrolling, ScrollPositionsPinAndBringRectanglesIntoView) {
  ScrollTree s;
  // Each axis is pinned by itself: -5 rises to 0, and 5000 falls to 1000 - 100 = 900, the last
  // position that still fills the pane.
  EXPECT_EQ(s.pane.PinScrollPosition({-5, 5000}), CPointL(0, 900));
  s.pane.ScrollToRect({250, 0, 290, 10}, false, false); // fits, sticks out right: centred
  EXPECT_EQ(s.pane.View().left, 270 - 100);
  // Back to the start, because the outcome of the next call depends on what is visible when it is
  // made.
  s.pane.ScrollTo({0, 0}, false, false);
  s.pane.ScrollToRect({300, 0, 600, 10}, false, false); // wider: left edges meet
  EXPECT_EQ(s.pane.View().left, 300);
  s.pane.ScrollTo({0, 0}, false, false);
  // Columns 190 to 200 of the rectangle are already in view. With the first flag false that is
  // enough and nothing moves; with it true the view moves just far enough to show the rest, 210 -
  // 200 = 10.
  s.pane.ScrollMinToExpose({190, 0, 210, 10}, false, false, false); // half visible
  EXPECT_EQ(s.pane.View().left, 0);
  s.pane.ScrollMinToExpose({190, 0, 210, 10}, true, false, false);
  EXPECT_EQ(s.pane.View().left, 10);
}
