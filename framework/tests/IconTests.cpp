// Icons, icon sets and the draw tools' named images and regions, over the
// program's own artwork resources.
#include <gtest/gtest.h>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CIcon.h"
#include "framework/pixmaps/CBlendTable.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/runtime/SystemProbes.h"

using namespace Tarvo;

namespace {

uint8_t Sample(const CIcon& icon, int plane, int x, int y) {
  const CMemoryPixmap& p = *icon.Pixmap();
  return p.Base()[static_cast<size_t>(plane) * p.GetRowBytes() * p.GetHeight() +
                  static_cast<size_t>(y) * p.GetRowBytes() + x];
}

/// Whether every alpha sample of dimmed is the blend table's (level, s) of
/// original's, and the colour planes are equal.
bool IsDimmed(const CIcon& original, const CIcon& dimmed, unsigned level) {
  const CBlendTable* table = CBlendTable::Get(true);
  for (long y = 0; y < original.Height(); ++y)
    for (long x = 0; x < original.Width(); ++x) {
      for (int c = 0; c < 3; ++c)
        if (Sample(original, c, x, y) != Sample(dimmed, c, x, y))
          return false;
      if (table->At(level, Sample(original, 3, x, y)) != Sample(dimmed, 3, x, y))
        return false;
    }
  return true;
}

bool HasTranslucency(const CIcon& icon) {
  for (long y = 0; y < icon.Height(); ++y)
    for (long x = 0; x < icon.Width(); ++x)
      if (Sample(icon, 3, x, y) > 102)
        return true;
  return false;
}

} // namespace

TEST(Icon, LoadsSharesAndReportsMissingResources) {
  CIcon groove("SliderGrooveLeft.png");
  ASSERT_FALSE(groove.IsEmpty());
  EXPECT_GT(groove.Width(), 0);
  EXPECT_EQ(groove.Pixmap()->GetPlanes(), 4);

  CIcon missing("NoSuchImage.png");
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(missing.Width(), 0);
  EXPECT_EQ(missing.Height(), 0);
  EXPECT_FALSE(missing.SetName(kIconResourceType, "NoSuchImage.png"));
  // A set's state image is not a single image.
  EXPECT_FALSE(CIcon(kIconResourceType, "Plus.png").Pixmap());
  EXPECT_TRUE(CIcon(kIconSetNormalType, "Plus.png").Pixmap());

  CIcon copy = groove;
  EXPECT_TRUE(copy.SharesDataWith(groove));
  copy.Clear(); // shared: detaches, the other keeps its pixels
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(groove.IsEmpty());
  copy = copy; // self-assignment changes nothing
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(Icon, DimmingASharedIconLeavesTheOtherAlone) {
  CIcon a(kIconSetNormalType, "Trash.png");
  CIcon b = a;
  b.Dim(0.4);
  EXPECT_FALSE(b.SharesDataWith(a));
  EXPECT_TRUE(IsDimmed(a, b, 102));
  EXPECT_TRUE(HasTranslucency(a));
  CIcon c = a;
  c.Dim(2.0); // levels above 255 count as 255: unchanged values
  EXPECT_TRUE(IsDimmed(a, c, 255));
}

TEST(IconSet, OnlyANormalImageFillsEveryState) {
  // "Plus.png" is supplied as 'PICn' alone.
  CIconSet set("Plus.png");
  const CIcon normal = set.Normal();
  ASSERT_FALSE(normal.IsEmpty());
  EXPECT_TRUE(set.ButtonState(kButtonPressed).SharesDataWith(normal));
  EXPECT_TRUE(set.ButtonState(kButtonRollover).SharesDataWith(normal));
  for (EButtonState s : {kButtonInactive, kButtonDisabled, kButtonDisabledInactive}) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(set.ButtonState(s).SharesDataWith(normal));
    EXPECT_TRUE(IsDimmed(normal, set.ButtonState(s), 102));
  }
  // The normal image itself is not dimmed.
  EXPECT_TRUE(IsDimmed(normal, CIcon(kIconSetNormalType, "Plus.png"), 255));
  EXPECT_TRUE(set.ButtonState(static_cast<EButtonState>(7)).SharesDataWith(normal));
  EXPECT_TRUE(set.ButtonState(static_cast<EButtonState>(-1)).SharesDataWith(normal));
  EXPECT_EQ(set.Width(), normal.Width());
}

TEST(IconSet, AnInactiveImageServesTheDisabledStatesUndimmed) {
  // "Eye.png" is supplied as 'PICn' and 'PICi' only.
  CIconSet set("Eye.png");
  const CIcon inactive = set.ButtonState(kButtonInactive);
  EXPECT_TRUE(IsDimmed(CIcon(kIconSetInactiveType, "Eye.png"), inactive, 255));
  EXPECT_TRUE(set.Disabled().SharesDataWith(inactive));
  EXPECT_TRUE(set.ButtonState(kButtonDisabledInactive).SharesDataWith(inactive));
  EXPECT_FALSE(inactive.SharesDataWith(set.Normal()));
  // State() picks by enabled, active, pressed, rollover in that order.
  EXPECT_TRUE(set.State(false, true, true, true).SharesDataWith(set.Disabled()));
  EXPECT_TRUE(set.State(true, false, true, true).SharesDataWith(inactive));

  CIconSet empty("NoSuchSet.png");
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_TRUE(empty.ButtonState(kButtonDisabled).IsEmpty());
}

TEST(DrawTools, EveryNamedImageExistsInTheArtwork) {
  CDrawTools::Reset();
  CDrawTools* tools = CDrawTools::Get(true);
  for (int i = 0; i < kIconToolCount; ++i) {
    SCOPED_TRACE(CDrawTools::IconFileName(static_cast<EIconTool>(i)));
    const CIcon* icon = tools->GetIcon(static_cast<EIconTool>(i));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->IsEmpty());
    EXPECT_EQ(icon, tools->GetIcon(static_cast<EIconTool>(i))); // cached
  }
  for (bool aqua : {false, true})
    for (int i = 0; i < kIconSetToolCount; ++i) {
      const char* name = CDrawTools::IconSetFileName(static_cast<EIconSetTool>(i), aqua);
      if (name == nullptr)
        continue;
      SCOPED_TRACE(name);
      EXPECT_GT(CIconSet(name).Width(), 0);
    }
  EXPECT_STREQ(CDrawTools::IconSetFileName(IconSet_TabFrontLeftNoGrip, true), "Tb2FrontLeftNoGrip.png");
  EXPECT_STREQ(CDrawTools::IconSetFileName(IconSet_VyqTabFlyoutL, false), "VyqTabFlyoutL.png");
  EXPECT_EQ(CDrawTools::IconSetFileName(IconSet_PopoutRightAqua, false), nullptr);
  CDrawTools::Reset();
}

TEST(DrawTools, LookDependentSetsAreSeparateCachedSets) {
  ASSERT_TRUE(GAquaAppearance());
  CDrawTools::Reset();
  CDrawTools* tools = CDrawTools::Get(true);
  const CIconSet* flyout = tools->GetIconSet(IconSet_Flyout);
  const CIconSet* flyoutX = tools->GetIconSet(IconSet_FlyoutX);
  EXPECT_NE(flyout, flyoutX);
  EXPECT_FALSE(flyout->Normal().SharesDataWith(flyoutX->Normal()));
  EXPECT_TRUE(IsDimmed(flyout->Normal(), flyoutX->Normal(), 255)); // the same file
  EXPECT_GT(tools->GetIconSet(IconSet_PopoutRightGraphite)->Width(), 0);
  EXPECT_EQ(tools->GetIconSet(IconSet_Flyout), flyout);
  CDrawTools::Reset();
}

TEST(DrawTools, TriangleRegions) {
  CDrawTools::Reset();
  // Arrows have their tip at the origin and reach size pixels back from it.
  struct Case {
    ERegionTool tool;
    int32_t CRectL::*back; // the side the arrow reaches towards
    int32_t reach;
  } cases[] = {
      {Region_ArrowUpLarge, &CRectL::bottom, 5},     {Region_ArrowDownLarge, &CRectL::top, -4},
      {Region_ArrowLeftSmall, &CRectL::right, 3},    {Region_ArrowRightMedium, &CRectL::left, -3},
      {Region_TovikSliderIndOut, &CRectL::bottom, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const CRegion& arrow = CDrawTools::Region(c.tool);
    EXPECT_TRUE(arrow.Contains(CPointL(0, 0)));
    EXPECT_EQ(arrow.GetBounds().*c.back, c.reach);
  }
  EXPECT_EQ(CDrawTools::Region(Region_TovikSliderIndIn).GetBounds().top, 1);
  // The slope covers the lower-left half of its 18 x 18 square.
  const CRegion& slope = CDrawTools::Region(Region_TabSlope);
  EXPECT_EQ(slope.GetBounds(), CRectL(0, 0, 18, 18));
  EXPECT_TRUE(slope.Contains(CPointL(1, 16)));
  EXPECT_FALSE(slope.Contains(CPointL(16, 1)));
  EXPECT_EQ(&CDrawTools::Region(Region_TabSlope), &slope);
  CDrawTools::Reset();
}
