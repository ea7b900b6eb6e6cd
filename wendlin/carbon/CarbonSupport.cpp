//===- wendlin/carbon/CarbonSupport.cpp - Routines every widget shares ----===//

#include "wendlin/carbon/CarbonSupport.h"

#include <climits>
#include <string>

#include "platform/port/PlatPort.h"
#include "platform/theme/PlatTheme.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

// Edges become origin and size: left 10, top 20, right 110, bottom 70 give x 10, y 20, width 100,
// height 50.
plat::cg::CGRect rectToCGRect(const NbCore::Rect& r) {
  return {float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

NbCore::Rect cgRectToRect(const plat::cg::CGRect& r) {
  NbCore::Rect out;
  out.left = r.x;
  out.top = r.y;
  // Both terms are widened before the addition, so the sum is not rounded to float precision.
  out.right = double(r.x) + double(r.width);
  out.bottom = double(r.y) + double(r.height);
  return out;
}

plat::Rect rectToQDRect(const NbCore::Rect& r) {
  plat::Rect out;
  // The edges must fit in 16 bits, -32768 to 32767. Each is cut on its own: 10.9 becomes 10 and
  // -10.9 becomes -10.
  out.top = int16_t(r.top);
  out.left = int16_t(r.left);
  out.bottom = int16_t(r.bottom);
  out.right = int16_t(r.right);
  return out;
}

NbCore::Rect qdRectToRect(const plat::Rect& r) {
  NbCore::Rect out;
  out.left = r.left;
  out.top = r.top;
  out.right = r.right;
  out.bottom = r.bottom;
  return out;
}

plat::cg::CGRect qdRectToCGRect(const plat::Rect& r) {
  // The subtraction is done in int, so edges of -20000 and 20000 give a width of 40000 without
  // overflowing 16 bits.
  return {float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

void throwIfOSError(int32_t status, const char* where, int32_t line) {
  if (status == 0) {
    return;
  }
  // The trailing space is part of the message: status -50 without a place reads "OS error: [-50]
  // ".
  const std::string code = "[" + std::to_string(status) + "] ";
  const std::string text = where ? "OS error in " + std::string(where) + " at line " + std::to_string(line) + ": " + code
                                 : "OS error: " + code;
  throw RuntimeError(kErrGeneral, NbCore::Variant(NbCore::String(text.c_str())));
}

void throwIfFalse(bool condition, const char* where, int32_t line) {
  if (condition) {
    return;
  }
  const std::string text =
      where ? "OS function failed in " + std::string(where) + " at line " + std::to_string(line) : "OS function failed";
  throw RuntimeError(kErrGeneral, NbCore::Variant(NbCore::String(text.c_str())));
}

namespace {

// Scales 16-bit components so that 65535 becomes exactly 1; alpha is always opaque.
CGColor FromRGB(const plat::RGBColor& c) {
  return {float(c.red) / 65535.0f, float(c.green) / 65535.0f, float(c.blue) / 65535.0f, 1.0f};
}

} // namespace

bool themeBrushColor(int32_t brush, CGColor& out) {
  plat::RGBColor c;
  // The range is tested before narrowing, since 65537 cut to 16 bits would be 1 and pick another
  // brush. On failure out is left untouched.
  if (brush < INT16_MIN || brush > INT16_MAX || !plat::GetThemeBrushAsColor(int16_t(brush), &c)) {
    return false;
  }
  out = FromRGB(c);
  return true;
}

bool themeTextColor(int32_t textColor, CGColor& out) {
  plat::RGBColor c;
  if (textColor < INT16_MIN || textColor > INT16_MAX || !plat::GetThemeTextColor(int16_t(textColor), &c)) {
    return false;
  }
  out = FromRGB(c);
  return true;
}

CGColor makeCGColor(const float components[3], bool fromTheme) {
  CGColor out;
  if (fromTheme) {
    // The result is ignored on purpose of the default: an unknown brush number leaves out as
    // opaque black.
    themeBrushColor(int32_t(components[0]), out);
    return out;
  }
  out.red = components[0];
  out.green = components[1];
  out.blue = components[2];
  return out;
}

NbCore::String cfStringToString(const std::string& native) {
  std::string text;
  text.reserve(native.size());
  for (size_t i = 0; i < native.size(); ++i) {
    // A pair counts as one line end, so "a\r\nb\rc" becomes "a\nb\nc".
    if (native[i] == '\r') {
      text += '\n';
      if (i + 1 < native.size() && native[i + 1] == '\n') {
        ++i;
      }
    } else {
      text += native[i];
    }
  }
  return NbCore::String(text.c_str());
}

std::string stringToCFString(const NbCore::String& text, bool /*keepLineEnds*/) {
  return text.encode();
}

NbCore::Rect themeButtonInsets(uint16_t kind) {
  int16_t outset[4] = {0, 0, 0, 0};
  int16_t inset[4] = {0, 0, 0, 0};
  NbCore::Rect out;
  // Each inset is the sum of two margins: an outset of 2 and an inset of 6 give 8.
  if (plat::GetThemeButtonMargins(kind, 1, 0, outset, inset)) {
    out.left = outset[0] + inset[0];
    out.top = outset[1] + inset[1];
    out.right = outset[2] + inset[2];
    out.bottom = outset[3] + inset[3];
  }
  return out;
}

bool isPlainStyle(ElementBase& element) {
  const NbCore::Variant style = element.getCreationProperty(NbCore::String("style"), kCreatedWithStyle);
  // The type is tested before the string is read, so a style that is missing or not a string
  // counts as plain.
  return !(style.getType() == NbCore::Variant::kString && style.getString().cmp("TovikProfessional") == 0);
}

DrawContext drawContextOf(plat::EventHandlerCall* call, plat::EventRef event) {
  DrawContext draw;
  draw.call = call;
  draw.event = event;
  // The port is captured now, so call this while the port to draw into is current. A caller that
  // needs clipping sets clip and clipped before beginCGDrawing.
  plat::GetPort(&draw.port);
  return draw;
}

plat::cg::Context* beginCGDrawing(DrawContext& draw, bool /*flipped*/) {
  // Later calls return the same context, so a clip changed after the first call has no effect
  // until endCGDrawing. If none could be made, the next call tries again.
  if (!draw.context) {
    draw.context = plat::cg::Context::ForPort(draw.port, draw.clipped ? &draw.clip : nullptr);
    draw.madeFromPort = draw.context != nullptr;
  }
  return draw.context.get();
}

void endCGDrawing(DrawContext& draw) {
  // With the context gone and the flag cleared, the same draw context can begin drawing again.
  draw.context.reset();
  draw.madeFromPort = false;
}

} // namespace Wendlin
