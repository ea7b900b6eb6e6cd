//===- core/services/TextScan.h - Finding ASCII marks in CString bytes ----===//
//
// The URL and node URI parsers split texts at ASCII marks (":", "/", "?",
// "@"). A CString's characters are as long as their lead bytes say, and a
// malformed lead byte may claim ASCII bytes after it; such a byte is part
// of that character, not a mark. The parsers therefore look for marks only
// where a character starts, so every part they cut out starts and ends on
// a character boundary and keeps its bytes exactly.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_TEXTSCAN_H
#define CORE_SERVICES_TEXTSCAN_H

#include <string_view>

#include "framework/text/CString.h"
#include "framework/text/UTF8.h"

namespace KelvraCore::TextScan {

inline std::string_view BytesOf(const Tarvo::CString& s) { return s.UTF8View(); }

/// Byte length of the character that starts at offset i (a stray
/// continuation byte counts as one).
inline size_t CharLength(std::string_view t, size_t i) {
  const size_t n = Tarvo::gUTF8Bytes[static_cast<unsigned char>(t[i])];
  return n == 0 ? 1 : n;
}

/// The offset of the first character at or after from (from must start a
/// character) that begins one of the marks, or npos.
inline size_t FindMark(std::string_view t, size_t from, std::string_view marks) {
  for (size_t i = from; i < t.size(); i += CharLength(t, i))
    if (marks.find(t[i]) != std::string_view::npos)
      return i;
  return std::string_view::npos;
}

/// The offset of the first character at or after from where the ASCII
/// text starts, or npos.
inline size_t FindText(std::string_view t, size_t from, std::string_view ascii) {
  for (size_t i = from; i < t.size(); i += CharLength(t, i))
    if (t.substr(i, ascii.size()) == ascii)
      return i;
  return std::string_view::npos;
}

} // namespace KelvraCore::TextScan

#endif
