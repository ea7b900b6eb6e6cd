//===- framework/tests/StaticImageTests.cpp - A framed icon ---------------===//
#include <gtest/gtest.h>

#include "framework/controls/CStaticImage.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFrameGraphic.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"

namespace Tarvo {
namespace {

// The image must be declared before the context, because members are initialized in declaration
// order and the context is constructed on the image. It also outlives the context on destruction.
struct StaticImageRoot {
  CImage image{kRGBImage, 32, 200, 200};
  CContext context{nullptr, image, CRectL(0, 0, 200, 200), kView_NoOptions, CObjID()};
};

// Looks the builder up by class name. The result is null if the lookup finds nothing or the
// builder is of another type, so the first test asserts it before use.
CPaneBuilderBase* Builder() {
  return dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CStaticImage"));
}

// With no properties the pane measures 32 by 32. A frame adds its thickness on each side, and a
// side given in the layout counts only where it exceeds the style's own thickness.
TEST(StaticImage, MeasuresItsInteriorPlusTheFrame) {
  StaticImageRoot root;
  ASSERT_NE(Builder(), nullptr);
  CExpressView bare;
  Builder()->Measure(root.context, bare);
  EXPECT_EQ(bare.MeasuredWidth(), 32);
  EXPECT_EQ(bare.MeasuredHeight(), 32);

  CExpressView framed;
  framed.SetLong("frame_style", kFrameSolidDark);
  framed.SetLong("frame_size_left", 5);
  framed.SetLong("interior_height", 20);
  Builder()->Measure(root.context, framed);
  const CRectL t = CFrameGraphic::FrameSize(kFrameSolidDark);
  EXPECT_EQ(framed.MeasuredWidth(), 32 + std::max(5, t.left) + t.right);
  EXPECT_EQ(framed.MeasuredHeight(), 20 + t.top + t.bottom);
  // Measure also writes the thickness it used back into the view as margins. The fallback of -1
  // can never equal a value of at least 5, so a missing margin fails here.
  EXPECT_EQ(framed.Get_num32("margin_left", -1), std::max(5, t.left));
  EXPECT_EQ(framed.Get_num32("margin_top", -1), t.top);
}

TEST(StaticImage, SizesFollowTheIconAndItDrawsCentredInTheStateLook) {
  StaticImageRoot root;
  // A set whose normal and disabled images differ.
  const CIconSet& set = CDrawTools::IconSet(IconSet_KSB1V_BtnUp);
  // An empty set would give the pixel loops below nothing to compare, and each drawing check would
  // pass with zero differences.
  ASSERT_GT(set.Width(), 0);
  CExpressView layout;
  layout.SetLong("frame_style", kFrameSolidDark);
  layout.SetLong("frame_size", 3);
  layout.MeasuredWidth() = 60;
  layout.MeasuredHeight() = 50;
  auto* image = dynamic_cast<CStaticImage*>(Builder()->Build(root.context, layout));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Icon().Width(), 0) << "no icon property, no icon";
  image->SetIcon(set, false);
  const CRectL d = image->GetInteriorDelta();
  EXPECT_EQ(image->GetMinSize(), CPointL(static_cast<int32_t>(set.Width()) + d.left + d.right,
                                         static_cast<int32_t>(set.Height()) + d.top + d.bottom));
  EXPECT_EQ(image->GetDefaultSize(), image->GetMinSize());

  // Drawn alone into a blank image, the icon's pixels sit centred in the
  // interior, in the look of the pane's state.
  const auto draw = [&](CIcon icon) {
    CImage reference(kRGBImage, 32, 200, 200);
    CRectL in;
    image->GetInterior(in, 0);
    const CPointL o = image->LocalToPortOffset();
    const int32_t w = static_cast<int32_t>(icon.Width()), h = static_cast<int32_t>(icon.Height());
    // The pane's offset turns local coordinates into those of the image. Halving rounds down, so a
    // spare width of 7 leaves 3 pixels on the left and 4 on the right.
    const int32_t left = in.left + (in.Width() - w) / 2 + o.x,
                  top = in.top + (in.Height() - h) / 2 + o.y;
    reference.FillRect(CRectL(0, 0, 200, 200), CBrush(CColor(0xFFFFFF)));
    reference.Plot(icon, CRectL(left, top, left + w, top + h));
    // Everything is invalidated first, so that the update repaints the pane in its present state.
    root.context.InvalidateAll();
    root.context.UpdateAll();
    int differences = 0;
    for (int32_t y = top; y < top + h; ++y)
      for (int32_t x = left; x < left + w; ++x)
        differences += plat::GetPixelColor(reference.GetOSPort(), static_cast<int16_t>(x),
                                           static_cast<int16_t>(y)) !=
                       plat::GetPixelColor(root.image.GetOSPort(), static_cast<int16_t>(x),
                                           static_cast<int16_t>(y));
    return differences;
  };
  // The order of the three checks matters: the context starts inactive, and the pane is disabled
  // only after activation, so the disabled look is tested in an active context.
  EXPECT_EQ(draw(set.State(true, false, false, false)), 0) << "an inactive context";
  root.context.Activate();
  EXPECT_EQ(draw(set.Normal()), 0);
  image->Disable();
  EXPECT_EQ(draw(set.Disabled()), 0);
}

} // namespace
} // namespace Tarvo
