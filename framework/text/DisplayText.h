//===- framework/text/DisplayText.h - Names and values as they are shown -===//
//
// A file's name or a metadata value comes from outside and is drawn as it
// stands, save for the controls that reorder the text around them: an
// embedding, override or isolate (U+202A-U+202E, U+2066-U+2069) in a name
// would make "photo" U+202E "gpj.exe" read "photoexe.jpg". Such a control
// is shown as a visible mark naming it ("<U+202E>"), so the text reads in
// its stored order; nothing else changes. The name or value itself (on
// disk, in the metadata) is left as it is: this is only the text drawn.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TEXT_DISPLAYTEXT_H
#define FRAMEWORK_TEXT_DISPLAYTEXT_H

#include <string>
#include <string_view>

#include "framework/text/CString.h"

namespace Tarvo {

/// Whether the code point is a bidirectional embedding, override or
/// isolate control.
constexpr bool IsBidiControl(unsigned long c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

/// The UTF-8 text with each bidirectional control replaced by its mark;
/// other bytes, invalid ones included, are copied as they are.
std::string VisibleBidiControls(std::string_view utf8);
/// The same for a CString; the text itself when it holds no control.
CString VisibleBidiControls(const CString& text);

} // namespace Tarvo

#endif
