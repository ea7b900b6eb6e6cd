//===- wendlin/carbon/MacOSUIFont.h - Script fonts in real fonts ----------===//
//
// The platform's script font: the family found in the font engine, its
// family number, the size rounded to whole units, bold and italic as style
// bits 0 and 1, the control font record the native controls take, and the
// line height (ascent + descent + leading). It measures text for a widget
// in that font; an unknown family is refused with 510 (after one try with
// the script font's substitute).
//
// Substitutes: sizes are pixels (Qt's font engine), as everywhere in the
// platform layer; text has no shadow here, so no outset is added. Main
// thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "platform/cg/PlatCG.h"
#include "wendlin/fonts/UIFont.h"

namespace Wendlin {

/// A native control's font record.
struct ControlFontStyle {
  int16_t flags = 0; ///< 1 font, 2 face, 4 size, 8 foreground colour
  int16_t font = 0;
  int16_t size = 0;
  int16_t style = 0;
  int16_t mode = 0;
  int16_t just = 0;
  uint16_t foreColor[3] = {0, 0, 0};
  uint16_t backColor[3] = {0, 0, 0};
};

class MacOS_UIFont : public UIFont {
public:
  /// "newFont"'s arguments; throws the script error of a bad argument or
  /// an unknown family.
  explicit MacOS_UIFont(const NbCore::Array& arguments);

  /// In, width is the room there is; wrap measures again at that width
  /// when the text is wider. Empty text is 0 wide and one line high.
  void measureText(UIWidget* widget, const NbCore::String& text, double& width, double& height,
                   bool wrap) override;
  void findNativeFont() override;

  int16_t getFamilyId() const { return fFamilyId; }
  int16_t getPointSize() const { return fPointSize; }
  int16_t getQDStyle() const { return fQDStyle; }
  double getLineHeight() const { return fLineHeight; }
  const ControlFontStyle& getControlFontStyle() const { return fControlFontStyle; }
  /// The control font record with the foreground colour (components 0 to 1).
  void fillControlFontStyle(ControlFontStyle& out, const float colour[3]) const;
  /// The font the drawing context takes.
  const plat::cg::Font& getNativeFont() const { return fNative; }

protected:
  ~MacOS_UIFont() override = default;

private:
  ControlFontStyle fControlFontStyle;
  int16_t fFamilyId = 0;
  int16_t fPointSize = 0;
  int16_t fQDStyle = 0;
  double fLineHeight = 0;
  plat::cg::Font fNative;
};

} // namespace Wendlin
