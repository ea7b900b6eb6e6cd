//===- fetchora/ptplatform/source/PtUcs.cpp -------------------------------===//
//
// UTF-16 string functions and the UTF-8 converters.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtUcs.h"

// Implements the zero-terminated UTF-16 string calls and the converters to and from UTF-8. The
// string calls walk unit by unit and leave the size of dst to the caller. Both converters count
// their output whether or not dst is given, so a first call with null measures exactly what a
// second call with the same input writes.
unsigned int ptucslen(const unsigned short* s) {
  if (!s)
    return 0;
  const unsigned short* p = s;
  while (*p)
    ++p;
  return static_cast<unsigned int>(p - s);
}

// The unit is stored before it is tested, so the terminator is copied too; dst needs ptucslen(src)
// + 1 units.
unsigned short* ptucscpy(unsigned short* dst, const unsigned short* src) {
  unsigned short* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

unsigned short* ptucsncpy(unsigned short* dst, const unsigned short* src, unsigned int n) {
  for (unsigned int i = 0; i < n; ++i) {
    // Stored before the test, so a source shorter than n ends up terminated: with n = 255 and 3
    // units of text, 4 units are written.
    dst[i] = src[i];
    if (src[i] == 0)
      break;
  }
  return dst;
}

unsigned short* ptucscat(unsigned short* dst, const unsigned short* src) {
  ptucscpy(dst + ptucslen(dst), src);
  return dst;
}

int ptucscmp(const unsigned short* a, const unsigned short* b) {
  if (!a || !b)
    return (a ? 1 : 0) - (b ? 1 : 0);
  for (;; ++a, ++b) {
    // Units are compared, not code points, so U+10000, stored as 0xD800 0xDC00, sorts before
    // U+FFFD.
    if (*a != *b)
      return static_cast<int>(*a) - static_cast<int>(*b);
    if (*a == 0)
      return 0;
  }
}

int ptucsicmp(const unsigned short* a, const unsigned short* b) { return ptucscmp(a, b); }

int ptucsncmp(const unsigned short* a, const unsigned short* b, unsigned int n) {
  for (unsigned int i = 0; i < n; ++i) {
    if (a[i] != b[i])
      return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    // Both strings end here, so nothing behind the terminators is read even when n is larger.
    if (a[i] == 0)
      return 0;
  }
  return 0;
}

const unsigned short* ptucsstr(const unsigned short* text, const unsigned short* pattern) {
  if (*pattern == 0)
    return text;
  for (; *text; ++text) {
    const unsigned short* t = text;
    const unsigned short* p = pattern;
    // Stops at the end of pattern, and at the end of text because 0 cannot equal a nonzero *p.
    // Searching aab in aaab fails at offset 0 and matches at 1.
    while (*p && *t == *p) {
      ++t;
      ++p;
    }
    if (*p == 0)
      return text;
  }
  return nullptr;
}

unsigned short* ptucsstr(unsigned short* text, const unsigned short* pattern) {
  // The cast to const selects the other overload; without it this function would call itself
  // without end.
  return const_cast<unsigned short*>(ptucsstr(static_cast<const unsigned short*>(text), pattern));
}

unsigned int UTF8ToUTF16HostEndian(const unsigned char* src, unsigned int length,
                                   unsigned short* dst) {
  unsigned int units = 0;
  auto put = [&](unsigned int u) {
    if (dst)
      dst[units] = static_cast<unsigned short>(u);
    ++units;
  };
  unsigned int i = 0;
  while (i < length) {
    const unsigned int lead = src[i];
    if (lead == 0)
      break;
    if (lead < 0x80) {
      put(lead);
      ++i;
      continue;
    }
    unsigned int need;
    unsigned int value;
    unsigned int minimum;
    if ((lead & 0xE0) == 0xC0) {
      need = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      need = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      need = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
      // A stray continuation byte or 11111xxx.
      ++i;
      continue;
    }
    // Bytes past the end of the input read as 0, which is no continuation.
    unsigned int got = 0;
    while (got < need) {
      const unsigned int pos = i + 1 + got;
      const unsigned int byte = pos < length ? src[pos] : 0;
      if ((byte & 0xC0) != 0x80)
        break;
      // Each continuation byte adds six bits: E2 82 AC gives 2, then 130, then 8364, which is
      // U+20AC.
      value = (value << 6) | (byte & 0x3F);
      ++got;
    }
    if (got < need) {
      // Skip the lead and the continuation bytes that did match; the
      // byte that broke the sequence starts the next step.
      i += 1 + got;
      continue;
    }
    i += 1 + need;
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, and both bytes are
    // skipped.
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
      continue;
    if (value <= 0xFFFF) {
      put(value);
    } else {
      // Split into two halves of ten bits: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
      value -= 0x10000;
      put(0xD800 + (value >> 10));
      put(0xDC00 + (value & 0x3FF));
    }
  }
  put(0);
  return units * 2;
}

unsigned int UTF16HostEndianToUTF8(const unsigned short* src, unsigned int length,
                                   unsigned char* dst) {
  unsigned int count = 0;
  auto put = [&](unsigned int b) {
    if (dst)
      dst[count] = static_cast<unsigned char>(b);
    ++count;
  };
  // An odd last byte is ignored, as it holds no whole unit.
  const unsigned int units = length / 2;
  unsigned int i = 0;
  while (i < units) {
    unsigned int u = src[i];
    if (u == 0)
      break;
    ++i;
    if (u >= 0xDC00 && u <= 0xDFFF)
      continue;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i < units && src[i] >= 0xDC00 && src[i] <= 0xDFFF) {
        // The inverse of the split above: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        u = 0x10000 + ((u - 0xD800) << 10) + (src[i] - 0xDC00);
        ++i;
      } else {
        // Only the high half is dropped; the unit after it is examined on its own in the next
        // round.
        continue;
      }
    }
    if (u < 0x80) {
      put(u);
    } else if (u < 0x800) {
      put(0xC0 | (u >> 6));
      put(0x80 | (u & 0x3F));
    } else if (u <= 0xFFFF) {
      put(0xE0 | (u >> 12));
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    } else {
      put(0xF0 | (u >> 18));
      put(0x80 | ((u >> 12) & 0x3F));
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    }
  }
  put(0);
  return count;
}

unsigned int ptucsmbstowcs(unsigned short* dst, const unsigned char* src, unsigned int length) {
  return UTF8ToUTF16HostEndian(src, length, dst);
}
