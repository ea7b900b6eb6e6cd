//===- wendlin/carbon/CarbonSupport.h - Routines every widget shares ------===//
//
// Small routines the platform widgets share: rectangle conversions between
// the toolkit's rectangles (left, top, right, bottom doubles), origin and
// size rectangles of floats and the platform's 16-bit rectangles; the
// operating-system error reports thrown as RuntimeError 1; colours from
// theme brush numbers; and the drawing context of one draw event.
//
// A draw context pairs the port of a draw event with a 2D drawing context
// over it, made for the port on first use and released by endCGDrawing.
// The platform's draw events carry no port or context of their own, so the
// port is the current one (the control's window port while it draws). Main
// thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cg/PlatCG.h"
#include "platform/loop/PlatLoop.h"
#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/String.h"

namespace Wendlin {

class ElementBase;

plat::cg::CGRect rectToCGRect(const NbCore::Rect& r);
NbCore::Rect cgRectToRect(const plat::cg::CGRect& r);
/// Values truncated toward zero.
plat::Rect rectToQDRect(const NbCore::Rect& r);
NbCore::Rect qdRectToRect(const plat::Rect& r);
plat::cg::CGRect qdRectToCGRect(const plat::Rect& r);

/// Nothing for 0; else RuntimeError 1 with "OS error in <where> at line
/// <line>: [<status>] " (or "OS error: [<status>] " without where).
void throwIfOSError(int32_t status, const char* where = nullptr, int32_t line = 0);
/// RuntimeError 1 "OS function failed[ in <where> at line <line>]" when
/// condition is false.
void throwIfFalse(bool condition, const char* where = nullptr, int32_t line = 0);

/// Red, green, blue and alpha (0 to 1).
struct CGColor {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
};
/// From a theme brush number (fromTheme: components[0] is the number), or
/// from three components in device RGB with alpha 1.
CGColor makeCGColor(const float components[3], bool fromTheme);
/// The colour of a theme brush; false for a number the theme does not have.
bool themeBrushColor(int32_t brush, CGColor& out);
/// The colour of a theme text colour number; false when unknown.
bool themeTextColor(int32_t textColor, CGColor& out);

/// UTF-8 text of the platform to a script string: line ends ("\r\n", "\r")
/// become "\n".
NbCore::String cfStringToString(const std::string& native);
/// A script string as the platform's UTF-8 text. The platform's line end is
/// "\n", the script's own, so keepLineEnds changes nothing here.
std::string stringToCFString(const NbCore::String& text, bool keepLineEnds = false);

/// The insets between a theme button's content and the background it
/// paints (left, top, right, bottom), measured on (100, 100, 180, 120);
/// zero for kinds the theme does not draw.
NbCore::Rect themeButtonInsets(uint16_t kind);

/// True unless the element's class defaults hold "style" = "TovikProfessional".
bool isPlainStyle(ElementBase& element);

/// The port and 2D context of one draw event.
struct DrawContext {
  plat::CGrafPtr port = nullptr;
  /// The draw event; null when drawing outside one.
  plat::EventRef event = nullptr;
  plat::EventHandlerCall* call = nullptr;
  /// The context in use, made by beginCGDrawing.
  std::unique_ptr<plat::cg::Context> context;
  /// Set when the context was made here from the window port (its origin
  /// is then the port's, not the view's).
  bool madeFromPort = false;
  /// In a window without compositing, what of the port the view may draw
  /// on (port coordinates): a context made from the port is clipped to it.
  bool clipped = false;
  plat::Rect clip{};
};

/// The draw context of a draw event: the current port; the context itself
/// is made on first use (beginCGDrawing).
DrawContext drawContextOf(plat::EventHandlerCall* call, plat::EventRef event);
/// The context for the draw context's port, made when there is none yet;
/// flipped makes the origin the top-left corner (our contexts already have
/// it there, so nothing changes). Null for a vacant port.
plat::cg::Context* beginCGDrawing(DrawContext& draw, bool flipped);
/// Releases a context beginCGDrawing made (its drawing reaches the port).
void endCGDrawing(DrawContext& draw);

} // namespace Wendlin
