//===- framework/layout/CButtonGraphicStyle.cpp - Faces by style ----------===//
// The button face that a view's layout description asks for (by its
// button style properties), beside the properties it reads.
#include "framework/drawing/CButtonGraphic.h"

#include <memory>

#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/text/CString.h"

namespace Tarvo {

CButtonGraphic* CButtonGraphic::MakeStyle(CExpressView& view) {
  CString name;
  if (view.Find_CString("button_style_class", name) && !name.IsEmpty())
    return MakeStyle(name.UTF8String().c_str());
  return MakeStyle(YvoButtonStyle(view, kButtonStyle_Default));
}

CRectL CButtonGraphic::StyleCushion(CExpressView& view) {
  std::unique_ptr<CButtonGraphic> face(MakeStyle(view));
  return face ? face->Cushion() : CRectL();
}

} // namespace Tarvo
