//===- framework/text/DisplayText.cpp - Names and values as they are shown ===//
#include "framework/text/DisplayText.h"

namespace Tarvo {

namespace {

// Every control is E2 80 AA-AE or E2 81 A6-A9 in UTF-8.
bool ControlAt(std::string_view s, std::size_t i) {
  // All three bytes must be present. Adding to i rather than subtracting from size() avoids
  // wrapping below zero on texts shorter than two bytes.
  if (i + 2 >= s.size() || static_cast<unsigned char>(s[i]) != 0xE2)
    return false;
  const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
  return (b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

} // namespace

std::string VisibleBidiControls(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!ControlAt(utf8, i)) {
      out += utf8[i];
      continue;
    }
    // The lead byte E2 contributes 0x2000 and the other two give six bits each: E2 80 AE is 0x2000
    // | 0 | 0x2E = 0x202E, and E2 81 A6 is 0x2000 | 0x40 | 0x26 = 0x2066.
    const unsigned long c = ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                            (static_cast<unsigned char>(utf8[i + 2]) & 0x3F) | 0x2000;
    out += "<U+";
    for (int shift = 12; shift >= 0; shift -= 4)
      out += kHex[(c >> shift) & 0xF];
    out += '>';
    // The loop's own increment passes the third byte.
    i += 2;
  }
  return out;
}

// Scanning first means that text without a control is returned without a rebuild from bytes.
CString VisibleBidiControls(const CString& text) {
  const std::string bytes = text.UTF8String();
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (ControlAt(bytes, i))
      return CString::FromUTF8(VisibleBidiControls(bytes));
  return text;
}

} // namespace Tarvo
