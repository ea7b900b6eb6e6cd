// The standard fonts of views (the user-interface fonts, or what an
// enclosing view chooses for everything inside it) and the first tab stop.
#include <gtest/gtest.h>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CContext.h"
#include "framework/views/CPane.h"

using namespace Tarvo;

namespace {

/// A panel that labels everything inside it in small type.
class SmallPanel : public CPane {
public:
  using CPane::CPane;
  const CFont& LabelFont() const override { return *CDrawTools::Get(true)->GetFont(kFont_UISmall); }
};

} // namespace

TEST(ViewFonts, PanesTakeTheirEnclosuresFonts) {
  CDrawTools& tools = *CDrawTools::Get(true);
  CImage image(kRGBImage, 32, 100, 100);
  CContext context(nullptr, image, CRectL(0, 0, 100, 100), kView_NoOptions, CObjID());
  CPane plain(context, CRectL(0, 0, 50, 50), kView_NoOptions, kBind_Fixed, CObjID());
  SmallPanel panel(context, CRectL(50, 0, 100, 50), kView_NoOptions, kBind_Fixed, CObjID());
  CPane inside(panel, CRectL(0, 0, 10, 10), kView_NoOptions, kBind_Fixed, CObjID());

  EXPECT_EQ(&context.LabelFont(), tools.GetFont(kFont_UI));
  EXPECT_EQ(&context.BoldLabelFont(), tools.GetFont(kFont_UIBold));
  EXPECT_EQ(&context.ControlFont(), tools.GetFont(kFont_UI));
  EXPECT_EQ(&context.PushButtonFont(), tools.GetFont(kFont_UI));
  EXPECT_EQ(&plain.BoldLabelFont(), tools.GetFont(kFont_UIBold));
  EXPECT_EQ(&inside.LabelFont(), tools.GetFont(kFont_UISmall));
  EXPECT_EQ(&inside.ControlFont(), tools.GetFont(kFont_UI));

  // Taken out of the tree a pane falls back on the user-interface font.
  panel.RemoveChild(&inside);
  EXPECT_EQ(&inside.LabelFont(), tools.GetFont(kFont_UI));
  context.AppendChild(&inside);
}

TEST(ViewTabOrder, TheFirstTabStopStartsIt) {
  CImage image(kRGBImage, 32, 100, 100);
  CContext context(nullptr, image, CRectL(0, 0, 100, 100), kView_Target, CObjID());
  CPane group(context, CRectL(0, 0, 100, 100), kView_Target, kBind_Fixed, CObjID());
  CPane label(group, CRectL(0, 0, 10, 10), kView_NoOptions, kBind_Fixed, CObjID());
  CPane field(group, CRectL(0, 20, 10, 30), kView_TabStop, kBind_Fixed, CObjID());
  EXPECT_EQ(context.InitTabStop(), &field);
  field.Disable();
  EXPECT_EQ(context.InitTabStop(), nullptr);
}
