//===- application/content/ToolbarButtonGraphic.h - Flat tool-bar faces ---===//
//
// The face of the browser's flat tool-bar buttons, the button style
// "ToolbarButtonGraphic": transparent in every state except on, pressed
// and rolled over while on, where it fills its bounds with a grey a little
// darker than a light interface or lighter than a dark one.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_TOOLBARBUTTONGRAPHIC_H
#define APPLICATION_CONTENT_TOOLBARBUTTONGRAPHIC_H

#include <cstdint>

#include "framework/drawing/CButtonGraphic.h"

namespace Tarvo {

class ToolbarButtonGraphic : public CToolButtonGraphic {
public:
  using CToolButtonGraphic::CToolButtonGraphic;
  static CButtonGraphic* Make() { return new ToolbarButtonGraphic(kButtonNormal, kOff); }

  /// Registers and unregisters the style's name.
  static void Register();
  static void Unregister();

  /// The face's grey for an interface brightness 0..1: brightness - 0.16
  /// from 0.47 up (and for a brightness that does not compare), else
  /// + 0.16; the low byte of that x 255.
  static uint8_t OnGrey(float brightness);

  bool TransparentButton() const override { return true; }
  void DrawNormalOff(CSystemPort&) const override {}
  void DrawNormalOn(CSystemPort& port) const override;
  void DrawNormalNeutral(CSystemPort&) const override {}
  void DrawPressOff(CSystemPort& port) const override { DrawNormalOn(port); }
  void DrawPressOn(CSystemPort& port) const override { DrawNormalOn(port); }
  void DrawPressNeutral(CSystemPort& port) const override { DrawNormalOn(port); }
  void DrawRolloverOff(CSystemPort&) const override {}
  void DrawRolloverOn(CSystemPort& port) const override { DrawNormalOn(port); }
  void DrawRolloverNeutral(CSystemPort&) const override {}
  void DrawInactiveOff(CSystemPort&) const override {}
  void DrawInactiveOn(CSystemPort&) const override {}
  void DrawInactiveNeutral(CSystemPort&) const override {}
};

} // namespace Tarvo

#endif
