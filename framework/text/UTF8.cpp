//===- framework/text/UTF8.cpp - UTF-8 primitives -------------------------===//
#include "framework/text/UTF8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tarvo {
namespace {

// Indexed by sequence length; each mask keeps the value bits of the lead byte. Entry 0 is a
// filler, as the decoders return before assembling when the length is 0.
constexpr unsigned char kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

// Each further byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC. The caller must make
// sure that n is 1 to 6 and that n bytes can be read; continuation bytes are masked, not checked.
inline unsigned long Assemble(const unsigned char* text, unsigned long n) {
  unsigned long cp = text[0] & kLeadMask[n];
  for (unsigned long i = 1; i < n; ++i)
    cp = (cp << 6) | (text[i] & 0x3F);
  return cp;
}

// Writes one or two units, so out needs room for two. 0x1F600 less 0x10000 is 0xF600; its upper
// bits give D83D and its low ten bits DE00. The low half needs no subtraction because 0x10000 has
// no bits there. Values above 0x10FFFF become the replacement character.
template <class Unit> unsigned long ToUTF16Units(unsigned long cp, Unit* out) {
  if (cp < 0x10000) {
    out[0] = static_cast<Unit>(cp);
    return 1;
  }
  if (cp <= 0x10FFFF) {
    out[0] = static_cast<Unit>(((cp - 0x10000) >> 10) + 0xD800);
    out[1] = static_cast<Unit>((cp & 0x3FF) + 0xDC00);
    return 2;
  }
  out[0] = static_cast<Unit>(kReplacementChar);
  return 1;
}

// count is units on entry and characters on return. A unit that already holds a whole code point,
// as a 32-bit wchar_t can, goes straight to EncodeUTF8.
template <class Unit>
unsigned long UnitsToUTF8(const Unit* units, unsigned char* out, unsigned long& count) {
  unsigned long written = 0, points = 0;
  const unsigned long n = count;
  for (unsigned long i = 0; i < n; ++i) {
    unsigned long u = static_cast<unsigned long>(units[i]);
    // A high surrogate is joined only when a low one follows within the input. A lone surrogate is
    // encoded by itself in three bytes.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
      unsigned long low = static_cast<unsigned long>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The constant is (0xD800 << 10) + 0xDC00 - 0x10000, which removes both surrogate bases
        // and adds the plane offset in one step. D83D DE00 gives 0x1F600.
        u = (u << 10) + low - 0x35FDC00;
        ++i;
      }
    }
    written += EncodeUTF8(u, out + written);
    ++points;
  }
  count = points;
  return written;
}

} // namespace

// The length of a sequence, looked up by its first byte. 0 marks a byte that cannot start one, and
// code that steps by this value must handle it.
const unsigned char gUTF8Bytes[256] = {
#define R16(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
    R16(1), R16(1), R16(1), R16(1), R16(1), R16(1), R16(1), R16(1), R16(0), R16(0), R16(0),
    R16(0), R16(2), R16(2), R16(3), 4,      4,      4,      4,      4,      4,      4,
    4,      5,      5,      5,      5,      6,      6,      6,      6,
#undef R16
};

// Trusts text to start on a character and to hold count of them; nothing here limits the reading.
unsigned long SizeUTF8Range(const unsigned char* text, unsigned long count) {
  unsigned long size = 0;
  for (unsigned long i = 0; i < count; ++i)
    size += gUTF8Bytes[text[size]];
  return size;
}

// Can write to text even with repair off, so the bytes must be writable and not shared with anyone
// who expects them unchanged. For 61 62 80 64, repair with "?" gives "ab?d" and 4; without repair
// the count stops at 2.
unsigned long CountUTF8Chars(unsigned char* text, unsigned long length, bool repair,
                             unsigned char replacement) {
  unsigned long count = 0, i = 0;
  while (i < length) {
    // Eight characters of plain ASCII at a time, as most names and paths
    // are: each is one byte and needs no repair.
    while (i + 8 <= length) {
      // memcpy reads the word at any alignment. A high bit in any of the eight bytes leaves the
      // group to the single-character steps below.
      uint64_t word;
      std::memcpy(&word, text + i, sizeof word);
      if (word & 0x8080808080808080ull)
        break;
      count += 8;
      i += 8;
    }
    if (i >= length)
      break;
    unsigned long n = gUTF8Bytes[text[i]];
    if (n == 0) {
      if (text[i] == 0xA9) {
        text[i] = 'c';
      } else if (repair) {
        text[i] = replacement;
      } else {
        break;
      }
      n = 1;
    }
    ++count;
    // A last sequence cut short still counts as one character, and i then passes length, which
    // ends the loop.
    i += n;
  }
  return count;
}

// Reads as many bytes as the lead byte announces, so the whole sequence must be present. A length
// of 0 tells the caller to step over one byte itself. DecodeUTF8Bounded is the form for text that
// may be cut short.
unsigned long DecodeUTF8(const unsigned char* text, unsigned long& length) {
  length = gUTF8Bytes[text[0]];
  if (length == 0)
    return kReplacementChar;
  return Assemble(text, length);
}

unsigned long DecodeUTF8Bounded(const unsigned char* text, unsigned long available,
                                unsigned long& length) {
  if (available == 0) {
    length = 0;
    return kReplacementChar;
  }
  length = gUTF8Bytes[text[0]];
  if (length == 0)
    return kReplacementChar;
  // A truncated sequence takes all that is left, so a caller stepping by length ends exactly at
  // the end: E2 82 with 2 bytes available gives the replacement character and length 2.
  if (length > available) {
    length = available;
    return kReplacementChar;
  }
  return Assemble(text, length);
}

// out needs room for six bytes, as values beyond Unicode's range are encoded in the longer old
// forms. What fits none of the forms becomes the three-byte replacement character.
unsigned long EncodeUTF8(unsigned long cp, unsigned char* out) {
  if (cp <= 0x7F) {
    out[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  unsigned long n;
  unsigned char lead;
  if (cp <= 0x7FF) {
    n = 2, lead = 0xC0;
  } else if (cp <= 0xFFFF) {
    n = 3, lead = 0xE0;
  } else if (cp <= 0x1FFFFF) {
    n = 4, lead = 0xF0;
  } else if (cp <= 0x3FFFFFF) {
    n = 5, lead = 0xF8;
  } else if (cp <= 0x7FFFFFFE) {
    n = 6, lead = 0xFC;
  } else {
    out[0] = 0xEF, out[1] = 0xBF, out[2] = 0xBD;
    return 3;
  }
  // Filled from the end, six bits at a time, until the rest fits the lead byte. 0x20AC writes AC,
  // then 82, and the remaining 2 joins E0 to make E2.
  for (unsigned long i = n - 1; i > 0; --i) {
    out[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  out[0] = static_cast<unsigned char>(lead | cp);
  return n;
}

void RepeatUTF8Char(const unsigned char* sequence, unsigned long size, unsigned long count,
                    unsigned char* out) {
  // Working from the last copy back to the first allows sequence to be the start of out itself: it
  // is overwritten last, and then with its own bytes.
  unsigned char* p = out + size * count;
  for (unsigned long c = 0; c < count; ++c) {
    p -= size;
    for (unsigned long i = 0; i < size; ++i)
      p[i] = sequence[i];
  }
}

// count is in characters, and text must hold that many; only the bounded forms check the end.
unsigned long UTF8_Unicode(const unsigned char* text, unsigned long* out, unsigned long count) {
  unsigned long length, offset = 0;
  for (unsigned long i = 0; i < count; ++i) {
    out[i] = DecodeUTF8(text + offset, length);
    offset += length == 0 ? 1 : length;
  }
  return count;
}

// A character can give two units, so out needs room for twice count unless the caller knows
// better.
unsigned long UTF8_UTF16(const unsigned char* text, unsigned short* out, unsigned long count) {
  unsigned long length, offset = 0, units = 0;
  for (unsigned long i = 0; i < count; ++i) {
    units += ToUTF16Units(DecodeUTF8(text + offset, length), out + units);
    offset += length == 0 ? 1 : length;
  }
  return units;
}

// Stops at count characters or at the end of the bytes, whichever comes first, so a count that is
// too high cannot lead it past the text.
unsigned long UTF8_UTF16Bounded(const unsigned char* text, unsigned long bytes, unsigned short* out,
                                unsigned long count) {
  unsigned long length, offset = 0, units = 0;
  for (unsigned long i = 0; i < count && offset < bytes; ++i) {
    units += ToUTF16Units(DecodeUTF8Bounded(text + offset, bytes - offset, length), out + units);
    offset += length == 0 ? 1 : length;
  }
  return units;
}

// Writes UTF-16 units whatever the width of wchar_t, so out needs the same room as in UTF8_UTF16.
unsigned long UTF8_WChar(const unsigned char* text, wchar_t* out, unsigned long count) {
  unsigned long length, offset = 0, units = 0;
  for (unsigned long i = 0; i < count; ++i) {
    units += ToUTF16Units(DecodeUTF8(text + offset, length), out + units);
    offset += length == 0 ? 1 : length;
  }
  return units;
}

// The caller must provide six bytes for each code point, the most EncodeUTF8 writes.
unsigned long Unicode_UTF8(const unsigned long* codePoints, unsigned char* out,
                           unsigned long count) {
  unsigned long written = 0;
  for (unsigned long i = 0; i < count; ++i)
    written += EncodeUTF8(codePoints[i], out + written);
  return written;
}

unsigned long UTF16_UTF8(const unsigned short* units, unsigned char* out, unsigned long& count) {
  return UnitsToUTF8(units, out, count);
}

unsigned long WChar_UTF8(const wchar_t* units, unsigned char* out, unsigned long& count) {
  return UnitsToUTF8(units, out, count);
}

unsigned long ASCII_UTF8(const char* text, unsigned char* out, unsigned long count) {
  // Plain ASCII into a separate buffer (the common case) is one copy,
  // checked eight bytes at a time.
  const auto from = reinterpret_cast<std::uintptr_t>(text);
  const auto to = reinterpret_cast<std::uintptr_t>(out);
  // memcpy requires separate buffers. The addresses are compared as integers because ordering
  // pointers into different objects is not defined.
  if (count != 0 && (to + count <= from || from + count <= to)) {
    unsigned long i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= count; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text + i, 8);
      high |= word;
    }
    for (; i < count; ++i)
      high |= static_cast<unsigned char>(text[i]);
    // high gathers the bits of all bytes, so one test shows whether any byte is outside ASCII. The
    // text is then copied whole, or handled by the loop below.
    if ((high & 0x8080808080808080ull) == 0) {
      std::memcpy(out, text, count);
      return count;
    }
  }
  // Going backward lets out overlap text at the same or a higher address: each byte is read before
  // a write can reach it. One byte always gives one byte, so the result is count.
  for (unsigned long i = count; i > 0; --i) {
    unsigned char b = static_cast<unsigned char>(text[i - 1]);
    out[i - 1] = b & 0x80 ? '?' : b;
  }
  return count;
}

// Strict UTF-8 ------------------------------------------------------------

namespace {

/// The length of the well-formed sequence at text[0..available), or the
/// length of its maximal ill-formed prefix as a negative number (at least
/// -1), following the table of well-formed byte sequences.
long WellFormedLength(const unsigned char* text, std::size_t available) {
  const unsigned char lead = text[0];
  if (lead < 0x80)
    return 1;
  std::size_t length;
  // The narrower ranges reject what the lead byte alone cannot: after E0 and F0, values that a
  // shorter form could hold; after ED, surrogates; after F4, values above 0x10FFFF.
  unsigned char low = 0x80, high = 0xBF; // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    else if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F;
  } else {
    // Covers continuation bytes, C0 and C1, which could only start overlong forms, and everything
    // from F5 up.
    return -1;
  }
  // i is the number of good bytes so far. E2 82 41 fails at i = 2 and gives -2; E2 41 gives -1.
  // The result is never 0, which the loops below rely on to move forward.
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= available)
      return -static_cast<long>(i);
    const unsigned char c = text[i];
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
      return -static_cast<long>(i);
  }
  return static_cast<long>(length);
}

} // namespace

bool IsWellFormedUTF8(std::string_view bytes) {
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size();) {
    const long length = WellFormedLength(text + at, bytes.size() - at);
    if (length < 0)
      return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

std::string WellFormedUTF8(std::string_view bytes) {
  if (IsWellFormedUTF8(bytes))
    return std::string(bytes);
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string out;
  // Only a first guess: a mark is three bytes and may replace a single one, so out can still grow.
  out.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const long length = WellFormedLength(text + at, bytes.size() - at);
    if (length > 0) {
      out.append(bytes.data() + at, static_cast<std::size_t>(length));
      at += static_cast<std::size_t>(length);
    } else {
      // One mark stands for the whole ill-formed prefix, and reading resumes at the byte that
      // broke it: 61 E2 82 62 becomes 61 EF BF BD 62.
      out += "\xEF\xBF\xBD";
      at += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

} // namespace Tarvo
