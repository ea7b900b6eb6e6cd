// Focus rings: a pane with a target ring wears a ring border while it is
// active and the target, and the area the ring covers is repainted at once.
#include <gtest/gtest.h>

#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"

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
