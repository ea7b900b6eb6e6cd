//===- wendlin/carbon/MacOSUIFont.cpp - Script fonts in real fonts --------===//

#include "wendlin/carbon/MacOSUIFont.h"

#include <algorithm>
#include <cmath>

#include "platform/text/PlatFont.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

// Turns a script's font arguments into a platform font and measures text in it. Once construct has
// taken the arguments, findNativeFont looks up the family and stores the size, style, control
// record and metrics that the other methods read. A refused family or style gets one more try if
// useSubstitute succeeds; other errors, and a second failure, reach the caller.
MacOS_UIFont::MacOS_UIFont(const NbCore::Array& arguments) {
  construct(arguments);
  try {
    findNativeFont();
  } catch (const RuntimeError& e) {
    const int32_t code = e.getCode();
    if ((code != kErrInvalidFontName && code != kErrInvalidFontStyle) || !useSubstitute()) {
      throw;
    }
    findNativeFont();
  }
}

void MacOS_UIFont::findNativeFont() {
  const int32_t style = getStyle();
  fQDStyle = int16_t(((style & kFontBold) ? 1 : 0) | ((style & kFontItalic) ? 2 : 0));
  const std::string family = getFamily().encode();
  // Tested before the family number is fetched; the error thrown here is one the constructor
  // answers with the substitute.
  if (!plat::cg::HasFontFamily(family)) {
    throw RuntimeError(kErrInvalidFontName, NbCore::Variant(getFamily()));
  }
  fFamilyId = plat::FMGetFontFamilyFromName(family);
  const double rounded = std::trunc(getSize() + 0.5);
  // Clamped to fit 16 bits and never be zero: 12.5 becomes 13, 0.3 becomes 1 and 40000 becomes
  // 32767.
  fPointSize = int16_t(rounded < 1 ? 1 : rounded > 32767 ? 32767 : rounded);
  fControlFontStyle = ControlFontStyle();
  // Font, face and size (1 + 2 + 4) are valid; fillControlFontStyle adds 8 for the colour on a
  // copy.
  fControlFontStyle.flags = 7;
  fControlFontStyle.font = fFamilyId;
  fControlFontStyle.size = fPointSize;
  fControlFontStyle.style = fQDStyle;
  fNative = plat::cg::Font{family, fPointSize, fQDStyle};
  float ascent = 0;
  float descent = 0;
  float leading = 0;
  plat::cg::FontMetrics(fNative, &ascent, &descent, &leading);
  fLineHeight = double(ascent) + double(descent) + double(leading);
  // Leading counts above the text: ascent 12, descent 3 and leading 1 give a line height of 16 and
  // a baseline at 13.
  setBaseline(double(ascent) + double(leading));
}

void MacOS_UIFont::fillControlFontStyle(ControlFontStyle& out, const float colour[3]) const {
  out = fControlFontStyle;
  out.flags = int16_t(out.flags | 8);
  for (int i = 0; i < 3; ++i) {
    out.foreColor[i] = uint16_t(colour[i] * 65535.0f);
  }
}

void MacOS_UIFont::measureText(UIWidget* widget, const NbCore::String& text, double& width, double& height,
                              bool wrap) {
  // The text itself unless its mnemonics are taken out.
  NbCore::String stripped;
  ElementBase* element = widget ? widget->getElement() : nullptr;
  const bool strip = element && ((element->getKindFlags() & 8) || element->getAs(kStaticTextElementID));
  if (strip) {
    stripped = stripMnemonics(text);
  }
  const NbCore::String& shown = strip ? stripped : text;
  // Kept now because width is also the result and is overwritten below.
  const double room = width;
  int32_t w = 0;
  int32_t h = 0;
  if (!shown.empty()) {
    // Each line end starts a line: the widest line, the lines' heights.
    const std::string utf8 = shown.encode();
    size_t start = 0;
    // Equality is allowed so that a closing line end counts an empty last line: "a\n" is two lines
    // high.
    while (start <= utf8.size()) {
      size_t end = utf8.find_first_of("\r\n", start);
      if (end == std::string::npos) {
        end = utf8.size();
      }
      // The whole text when it is one line, without a copy.
      std::string part;
      if (start != 0 || end != utf8.size()) {
        part = utf8.substr(start, end - start);
      }
      const std::string& line = start == 0 && end == utf8.size() ? utf8 : part;
      int32_t lw = 0;
      int32_t lh = 0;
      // An empty line is measured as a space to get its height, and its width is then set to zero.
      plat::cg::TextDimensions(fNative, line.empty() ? std::string(" ") : line, -1, &lw, &lh);
      if (line.empty()) {
        lw = 0;
      } else if (wrap && room > 0 && room < lw) {
        plat::cg::TextDimensions(fNative, line, int32_t(room), &lw, &lh);
      }
      w = std::max(w, lw);
      h += lh;
      if (end == utf8.size()) {
        break;
      }
      // A "\r\n" pair is one line end; skipping only one character would add an empty line.
      start = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
  }
  width = w;
  height = h;
  if (w == 0 && h == 0) {
    height = fLineHeight;
  } else if (fQDStyle & 2) {
    // Leaves one extra unit for italic text, so 40 becomes 41; empty text gets none.
    width += 1;
  }
}

} // namespace Wendlin
