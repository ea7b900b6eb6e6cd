// Focus rings: a pane with a target ring wears a ring border while it is
// active and the target, and the area the ring covers is repainted at once.
#include <gtest/gtest.h>

#include "framework/controls/CListSheet.h"
#include "framework/controls/CScrollPane.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"
#include "platform/port/PlatPort.h"

using namespace Tarvo;

namespace {

/// Collects what its frame is asked to paint.
class RingedPane : public CPane {
public:
  RingedPane(CView& parent, const CRectL& frame, uint32_t options)
      : CPane(parent, frame, options, kBind_Fixed, CObjID()) {}
  void DrawFrame(const CRegion& region) override {
    RgnUnion(framePainted, region);
    CPane::DrawFrame(region);
  }
  CRegion framePainted;
};

/// Collects what it paints itself.
class PaintedContext : public CContext {
public:
  using CContext::CContext;
  void Draw(const CRegion& region) override {
    RgnUnion(painted, region);
    CContext::Draw(region);
  }
  CRegion painted;
};

bool Covers(const CRegion& outer, const CRegion& inner) {
  return CRegion(inner, outer, CRegion::DifferenceF).IsEmpty();
}

} // namespace

TEST(ViewFocusRing, TheRingComesWithTheFocusAndGoesWithItOrTheActivation) {
  CImage image(kRGBImage, 32, 200, 200);
  PaintedContext context(nullptr, image, CRectL(0, 0, 200, 200), kView_Target, CObjID());
  context.Activate();
  RingedPane ringed(context, CRectL(20, 20, 80, 40), kView_TabStop | kView_TargetRing);
  RingedPane plain(context, CRectL(20, 60, 80, 80), kView_TabStop);
  const CRectL rect(0, 0, 60, 20);
  context.UpdateView();
  ASSERT_TRUE(context.InvalidRegion().IsEmpty());

  ASSERT_TRUE(ringed.BecomeBullseye(false));
  ASSERT_NE(ringed.Border(), nullptr);
  // The ring lies outside the pane's rectangle and was painted at once.
  const CRectL ring = ringed.PaneRegion().GetBounds();
  EXPECT_TRUE(ring.left < rect.left && ring.top < rect.top && ring.right > rect.right &&
              ring.bottom > rect.bottom);
  CRegion frame;
  ringed.GetFrameRegion(frame);
  EXPECT_FALSE(frame.IsEmpty());
  EXPECT_FALSE(frame.Contains(CPointL(30, 10)));
  EXPECT_TRUE(Covers(ringed.framePainted, frame));
  EXPECT_TRUE(context.InvalidRegion().IsEmpty());
  CRegion view;
  ringed.GetViewRegion(view);
  EXPECT_EQ(view.GetBounds(), rect);

  // Another pane taking the focus takes the ring off; what lay under it
  // is painted again.
  ringed.LocalToEnclosure(frame);
  context.painted.SetEmpty();
  ASSERT_TRUE(plain.BecomeBullseye(false));
  EXPECT_EQ(ringed.Border(), nullptr);
  EXPECT_EQ(plain.Border(), nullptr); // it has no ring
  EXPECT_EQ(ringed.PaneRegion().GetBounds(), rect);
  EXPECT_TRUE(Covers(context.painted, frame));
  EXPECT_TRUE(context.InvalidRegion().IsEmpty());

  // Deactivating the tree takes it off too, and activating brings it back.
  ASSERT_TRUE(ringed.BecomeBullseye(false));
  ASSERT_NE(ringed.Border(), nullptr);
  context.Deactivate();
  EXPECT_EQ(ringed.Border(), nullptr);
  context.Activate();
  EXPECT_NE(ringed.Border(), nullptr);
}

// A list that fills its scroller cannot show a ring around itself (the
// scroller clips it): the scroller wears the ring around its frame while
// the list holds the focus and the tree is active, and loses it with the
// focus or the activation.
TEST(ViewFocusRing, AListInAScrollerRingsTheScroller) {
  CImage image(kRGBImage, 32, 300, 200);
  PaintedContext context(nullptr, image, CRectL(0, 0, 300, 200), kView_Target, CObjID());
  context.Activate();
  const CRectL box(40, 40, 240, 140);
  auto* scroller = new CScroller(context, box, kView_NoOptions, kBind_Fixed, CObjID(1), CRectL(),
                                 kScroller_YBar, kFrameEmpty, kScrollbarStyle_Kelvra);
  auto* list = new CListSheet(*scroller, scroller->Interior(0), kView_TabStop | kView_TargetRing,
                              kBind_Scrollable | kBind_LimitTopLeft, CObjID(2));
  RingedPane field(context, CRectL(40, 160, 240, 180), kView_TabStop | kView_TargetRing);
  context.UpdateView();
  // The ring's colour at the middle of each side just outside the box.
  const auto ringed = [&] {
    const int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    const int32_t points[4][2] = {{box.left - 2, y}, {box.right + 1, y}, {x, box.top - 2}, {x, box.bottom + 1}};
    int n = 0;
    for (const auto& p : points)
      n += (plat::GetPixelColor(image.GetOSPort(), static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1])) &
            0xFFFFFF) == 0x7DA3D0u;
    return n;
  };
  EXPECT_EQ(ringed(), 0);

  ASSERT_TRUE(list->BecomeBullseye(false));
  EXPECT_EQ(list->Border(), nullptr);
  ASSERT_NE(scroller->Border(), nullptr);
  const CRectL ring = scroller->PaneRegion().GetBounds(), local(0, 0, box.Width(), box.Height());
  EXPECT_TRUE(ring.left < local.left && ring.top < local.top && ring.right > local.right &&
              ring.bottom > local.bottom)
      << "the ring lies outside the scroller's frame";
  EXPECT_EQ(ringed(), 4);
  EXPECT_TRUE(context.InvalidRegion().IsEmpty()) << "the ring is painted at once";

  ASSERT_TRUE(field.BecomeBullseye(false));
  EXPECT_EQ(scroller->Border(), nullptr) << "the list that lost the focus keeps its ring";
  EXPECT_EQ(ringed(), 0);

  ASSERT_TRUE(list->BecomeBullseye(false));
  ASSERT_NE(scroller->Border(), nullptr);
  context.Deactivate();
  EXPECT_EQ(scroller->Border(), nullptr) << "an inactive tree shows no ring";
  EXPECT_EQ(ringed(), 0);
  context.Activate();
  EXPECT_NE(scroller->Border(), nullptr);
  EXPECT_EQ(ringed(), 4);
}
