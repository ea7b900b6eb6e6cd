//===- application/content/ContentStandIns.cpp - Shell styles not built yet -===//
#include "application/content/ContentStandIns.h"

#include "framework/drawing/CDrawTools.h"

namespace KelvraUI {

// The font lookup may give null; the style then keeps the font a new TextStyle starts with.
TextStyle GetMessageTextStyle() {
  TextStyle style;
  if (const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UI))
    style.font = *font;
  style.hAlign = 2;
  style.vAlign = 1;
  style.truncation = 0;
  style.color = 0xFFDDDDDD;
  style.shadow = 0;
  return style;
}

// FillGradientRoundRect shades between the two colours only when flags is non-zero; with 0 it
// would fill with topColor alone.
BoxStyle GetMessageBoxFill() {
  BoxStyle box;
  box.topColor = 0xA0202020;
  box.bottomColor = 0xFF000000;
  box.flags = 1;
  box.borderWidth = 1;
  box.borderColor = 0xCCA0A0A0;
  box.radius = 8;
  box.extra = 8;
  return box;
}

} // namespace KelvraUI
