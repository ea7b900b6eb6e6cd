//===- application/content/XmlText.cpp - Escaping texts for small XML files ===//
#include "application/content/XmlText.h"

#include <cstring>
#include <string>
#include <string_view>

namespace KelvraUI {

namespace {

// Escapes and restores text for small XML files by passing a UTF-8 copy of the argument through
// one of two schemes. The entity pair makes five whole-text passes, so the order of the passes
// decides the result. The percent pair works byte by byte: the encoder asks a 256-bit set which
// bytes to escape, and the decoder turns back whatever has the right shape without consulting a
// set.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  // The search runs over the source text, so inserted text is not scanned again and "&" to "&amp;"
  // ends. An empty search text would never advance.
  for (size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(text, at, hit - at);
    out.append(to);
  }
  out.append(text, at, std::string::npos);
  text.swap(out);
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace

Tarvo::CString XmlEscape(const Tarvo::CString& text) {
  std::string s = text.UTF8String();
  // Run later, this pass would turn the "&lt;" made from "<" into "&amp;lt;".
  ReplaceAll(s, "&", "&amp;");
  ReplaceAll(s, "<", "&lt;");
  ReplaceAll(s, ">", "&gt;");
  ReplaceAll(s, "'", "&apos;");
  ReplaceAll(s, "\"", "&quot;");
  return Tarvo::CString::FromUTF8(s);
}

Tarvo::CString XmlUnescape(const Tarvo::CString& text) {
  std::string s = text.UTF8String();
  ReplaceAll(s, "&lt;", "<");
  ReplaceAll(s, "&gt;", ">");
  ReplaceAll(s, "&apos;", "'");
  ReplaceAll(s, "&quot;", "\"");
  ReplaceAll(s, "&amp;", "&");
  return Tarvo::CString::FromUTF8(s);
}

PercentEscapeSet GetPercentEscapeSet() {
  static const PercentEscapeSet set = [] {
    PercentEscapeSet escapes;
    // Starting from all set keeps control bytes, "%" and every byte from 0x80 up escaped.
    escapes.set();
    for (int c = '0'; c <= '9'; ++c)
      escapes.reset(static_cast<size_t>(c));
    for (int c = 'A'; c <= 'Z'; ++c)
      escapes.reset(static_cast<size_t>(c));
    for (int c = 'a'; c <= 'z'; ++c)
      escapes.reset(static_cast<size_t>(c));
    for (const char* c = "$-_.,+!*'()"; *c != '\0'; ++c)
      escapes.reset(static_cast<unsigned char>(*c));
    return escapes;
  }();
  return set;
}

Tarvo::CString PercentEncode(const Tarvo::CString& text, const PercentEscapeSet& escapes) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::string s = text.UTF8String();
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto byte = static_cast<unsigned char>(ch);
    if (escapes.test(byte)) {
      out.push_back('%');
      // The unsigned byte keeps the index within 0 to 15: 0xC3 gives "%C3".
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
  return Tarvo::CString::FromUTF8(out);
}

Tarvo::CString PercentDecode(const Tarvo::CString& text) {
  const std::string s = text.UTF8String();
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist: a text ending in "%4" is copied unchanged.
    if (s[i] == '%' && i + 2 < s.size()) {
      const int high = HexValue(static_cast<unsigned char>(s[i + 1]));
      const int low = HexValue(static_cast<unsigned char>(s[i + 2]));
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return Tarvo::CString::FromUTF8(out);
}

} // namespace KelvraUI
