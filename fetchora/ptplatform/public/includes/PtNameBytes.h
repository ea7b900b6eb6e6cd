//===- fetchora/ptplatform/public/includes/PtNameBytes.h ------------------===//
//
// File names and paths as bytes and as the UTF-16 the download program
// carries them in, without losing a byte.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTNAMEBYTES_H
#define FETCHORA_PTPLATFORM_PTNAMEBYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A name on a disk is a string of bytes; nearly every one is UTF-8. In
// UTF-16 each well-formed UTF-8 sequence becomes its character, and each
// byte that is part of none (a Latin-1 0xE9, a cut sequence, an encoded
// surrogate) becomes the lone low surrogate U+DC80 + (byte - 0x80): an
// escaped byte. Well-formed UTF-8 never gives a lone surrogate, so turning
// the escapes back gives the very bytes read. A text that holds escaped
// bytes is shown with U+FFFD for each of them, never with the surrogate.
//
// Header only and without Qt: the plug-ins share it with the engine.
namespace PtNameBytes {

// The length of the well-formed UTF-8 sequence at s[i] (i < n), or 0 for
// a byte that begins none (NUL included).
inline std::size_t SequenceAt(const unsigned char* s, std::size_t n, std::size_t i, uint32_t* value = nullptr)
{
  const unsigned char c = s[i];
  if (c != 0 && c < 0x80) {
    if (value)
      *value = c;
    return 1;
  }
  int extra;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    extra = 3;
  } else {
    return 0;
  }
  if (i + static_cast<std::size_t>(extra) >= n)
    return 0;
  for (int k = 1; k <= extra; ++k) {
    const unsigned char d = s[i + static_cast<std::size_t>(k)];
    if ((d & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  if (value)
    *value = cp;
  return static_cast<std::size_t>(extra) + 1;
}

// Whether u is the escape of a byte.
inline bool IsEscape(char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }

// The units of s at i: 2 for a surrogate pair, else 1; sets *escaped for
// an escaped byte and *lone for any other unpaired surrogate.
inline std::size_t UnitsAt(std::u16string_view s, std::size_t i, bool* escaped, bool* lone)
{
  const char16_t u = s[i];
  *escaped = *lone = false;
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
      return 2;
    *lone = true;
    return 1;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) {
    if (IsEscape(u))
      *escaped = true;
    else
      *lone = true;
  }
  return 1;
}

// Bytes to UTF-16, each stray byte escaped. False (out empty) for a NUL
// byte, which no name holds.
inline bool ToUnits(std::string_view bytes, std::u16string& out)
{
  out.clear();
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    uint32_t cp = 0;
    const std::size_t length = SequenceAt(s, n, i, &cp);
    if (length == 0) {
      if (s[i] == 0) {
        out.clear();
        return false;
      }
      out.push_back(static_cast<char16_t>(0xDC00 + s[i]));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return true;
}

inline void PutUtf8(std::string& out, uint32_t cp)
{
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline uint32_t PairValue(std::u16string_view s, std::size_t i)
{
  return 0x10000 + ((static_cast<uint32_t>(s[i]) - 0xD800) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00);
}

// UTF-16 to the bytes it stands for: characters as UTF-8, escaped bytes
// as themselves. False (out empty) for a NUL unit or an unpaired
// surrogate that escapes no byte: such a text names no file faithfully.
inline bool ToBytes(std::u16string_view units, std::string& out)
{
  out.clear();
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) {
    bool escaped, lone;
    const std::size_t n = UnitsAt(units, i, &escaped, &lone);
    if (lone || units[i] == 0) {
      out.clear();
      return false;
    }
    if (escaped)
      out.push_back(static_cast<char>(units[i] - 0xDC00));
    else
      PutUtf8(out, n == 2 ? PairValue(units, i) : units[i]);
    i += n;
  }
  return true;
}

// Whether the text holds an escaped byte.
inline bool HoldsEscapes(std::u16string_view units)
{
  for (std::size_t i = 0; i < units.size();) {
    bool escaped, lone;
    i += UnitsAt(units, i, &escaped, &lone);
    if (escaped)
      return true;
  }
  return false;
}

// The text as shown: each unpaired surrogate, escaped byte or not, is
// U+FFFD.
inline std::u16string Shown(std::u16string_view units)
{
  std::u16string out(units);
  for (std::size_t i = 0; i < out.size();) {
    bool escaped, lone;
    const std::size_t n = UnitsAt(out, i, &escaped, &lone);
    if (escaped || lone)
      out[i] = 0xFFFD;
    i += n;
  }
  return out;
}

// The text as UTF-8 with each escaped byte written "\xE9" (two upper-case
// hex digits) and each backslash doubled, so that the bytes can be read
// back from it; an unpaired surrogate that escapes no byte is U+FFFD.
inline std::string EscapedText(std::u16string_view units)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) {
    bool escaped, lone;
    const std::size_t n = UnitsAt(units, i, &escaped, &lone);
    if (escaped) {
      const unsigned byte = units[i] - 0xDC00u;
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else if (lone) {
      PutUtf8(out, 0xFFFD);
    } else if (units[i] == '\\') {
      out += "\\\\";
    } else {
      PutUtf8(out, n == 2 ? PairValue(units, i) : units[i]);
    }
    i += n;
  }
  return out;
}

} // namespace PtNameBytes

#endif
