// FileKernels.cpp - run-length codes, differencing, float sample forms and small-sample moves.
#include "formats/kernels/file/BNFile.h"

#include "formats/kernels/memory/BNMemory.h"

#include <string.h>

namespace {

using BlockMoveProc = decltype(&RefBNBlockMove);

// Bytes from p up to and including last (0 when p is past it).
inline int64_t BytesLeft(const uint8_t* p, const uint8_t* last) {
  // last is inclusive, hence the + 1: p equal to last gives 1, and p one past it gives 0.
  // Subtracting as integers lets p lie beyond last without a negative count reaching the callers.
  const intptr_t d = reinterpret_cast<intptr_t>(last) - reinterpret_cast<intptr_t>(p);
  return d < 0 ? 0 : int64_t(d) + 1;
}

// Codes one 128-byte piece (or shorter) as byte runs; with out null only counts.
int32_t CodePiece(const uint8_t* s, int32_t n, uint8_t* out) {
  // A packet is a signed header byte plus data: header h >= 0 means h + 1 literal bytes follow, a
  // negative h means the next byte repeats 1 - h times. With n at most 128, headers stay within
  // -127..127. Example: 5 5 7 8 8 9 9 9 becomes FF 05, 02 07 08 08, FE 09.
  int32_t written = 0;
  int32_t i = 0;
  while (i < n) {
    // A pair is enough for a run when a packet starts here. Inside a literal it takes three equal
    // bytes to stop, because breaking off for a pair would save nothing and may cost another
    // header.
    if (i + 1 < n && s[i + 1] == s[i]) {
      int32_t j = i + 1;
      while (j < n && s[j] == s[i]) ++j;
      if (out) {
        out[written] = uint8_t(1 - (j - i));
        out[written + 1] = s[i];
      }
      written += 2;
      i = j;
      continue;
    }
    int32_t j = i + 1;
    while (j < n && !(j + 2 < n && s[j] == s[j + 1] && s[j] == s[j + 2])) ++j;
    if (out) {
      out[written] = uint8_t(j - i - 1);
      memcpy(out + written + 1, s + i, size_t(j - i));
    }
    written += 1 + (j - i);
    i = j;
  }
  return written;
}

int32_t CodeRow(const uint8_t* s, int32_t width, uint8_t* out) {
  int32_t written = 0;
  // Each 128-byte piece is coded on its own, so no packet crosses a piece boundary: a width of 300
  // is coded as 128, 128 and 44 bytes. Counting and encoding share this path, which keeps the
  // counted size equal to the bytes written.
  for (int32_t at = 0; at < width; at += 128) {
    const int32_t n = width - at < 128 ? width - at : 128;
    written += CodePiece(s + at, n, out ? out + written : nullptr);
  }
  return written;
}

// q counts half-bytes from s, high half first: for the byte 0xA5, q = 0 gives 10 and q = 1 gives
// 5.
inline uint8_t Nibble(const uint8_t* s, int64_t q) { return (q & 1) ? (s[q >> 1] & 15) : (s[q >> 1] >> 4); }

template <typename Fn>
void StepComp(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
              int32_t srcStep, int32_t dstStep, Fn convert) {
  // Row strides and sample steps are in bytes, so one channel of interleaved data can be converted
  // by passing the pixel size as the step. The converters use byte access or memcpy, so samples
  // need no alignment. Offsets are formed in 64 bits to keep large images from overflowing.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + int64_t(r) * srcRowBytes;
    uint8_t* d = static_cast<uint8_t*>(dst) + int64_t(r) * dstRowBytes;
    for (int32_t c = 0; c < columns; ++c) convert(s + int64_t(c) * srcStep, d + int64_t(c) * dstStep);
  }
}

inline uint32_t FloatBits(const uint8_t* p) {
  uint32_t u;
  memcpy(&u, p, 4);
  return u;
}

inline void PutFloatBits(uint8_t* p, uint32_t u) { memcpy(p, &u, 4); }

}  // namespace

namespace BNKernels {

uint16_t FloatToHalf(uint32_t u) {
  // Works on the raw bits of a float. The exponent biases are 127 and 15, so e = E - 112 is the
  // half's exponent field: 1.0f has E = 127, giving e = 15 and the result 0x3C00.
  const uint32_t s = (u >> 16) & 0x8000;
  const int32_t E = int32_t((u >> 23) & 0xFF);
  uint32_t m = u & 0x7FFFFF;
  int32_t e = E - 112;
  // Infinity has m = 0 and gives 0x7C00 plus the sign; a NaN keeps the top ten bits of its
  // payload.
  if (E == 255) return uint16_t(s | 0x7C00 | (m >> 13));
  // The smallest half is 2^-24. Here the value is below 2^-25, less than half of that, so it
  // rounds to zero.
  if (e < -10) return 0;
  if (e <= 0) {
    // Subnormal result: the implicit leading one is made explicit and shifted into place. Bit
    // 0x1000 is the highest bit about to be dropped, so a tie rounds away from zero. A carry to
    // 0x400 needs no special case, since that pattern already is the smallest normal half.
    uint32_t mm = (m + 0x800000) >> (1 - e);
    if (mm & 0x1000) mm += 0x2000;
    return uint16_t(s | (mm >> 13));
  }
  if (u & 0x1000) {
    m += 0x2000;
    // Rounding overflowed the mantissa, so the value becomes the next power of two. This has to
    // come before the range test: 65520 starts with e = 30, rounds up to e = 31 and must turn into
    // infinity.
    if (m >= 0x800000) {
      m = 0;
      ++e;
    }
  }
  if (e > 30) return uint16_t(s | 0x7C00);
  return uint16_t(s | uint32_t(e) << 10 | (m >> 13));
}

uint32_t HalfToFloat(uint16_t h) {
  const uint32_t s = uint32_t(h & 0x8000) << 16;
  const uint32_t e = (h >> 10) & 31;
  uint32_t m = h & 0x3FF;
  if (e == 31) return s | 0x7F800000 | (m << 13);
  // Subnormal halves are normal as floats. The loop shifts the leading one up to bit 10 and lowers
  // the exponent once per shift; m = 1 takes ten shifts and ends at exponent 103, which is 2^-24.
  // Zero must return first, or the loop would not end.
  if (e == 0) {
    if (m == 0) return s;
    int32_t exp = 113;  // exponent field of 2^-14
    while (!(m & 0x400)) {
      m <<= 1;
      --exp;
    }
    return s | uint32_t(exp) << 23 | ((m & 0x3FF) << 13);
  }
  return s | (e + 112) << 23 | (m << 13);
}

void FloatToFP24(uint32_t u, uint8_t* out) {
  // The 24-bit form is one sign bit, seven exponent bits and sixteen mantissa bits, stored low
  // byte first with sign and exponent in the third byte.
  const uint32_t s = u >> 31;
  const int32_t E = int32_t((u >> 23) & 0xFF);
  const uint32_t m = u & 0x7FFFFF;
  uint32_t field, mant;
  if (E == 255) {
    field = 127;
    if (m == 0x7FFFFF) {
      mant = 0xFFFF;
    } else {
      mant = m >> 7;
      // An all-ones mantissa is also what too large values get below, so a NaN that would shorten
      // to it loses its top mantissa bit and is stored as 0x7FFF. Just the NaN with all 23 bits
      // set keeps 0xFFFF.
      if (mant == 0xFFFF) mant = (m & ~0x400000u) >> 7;
    }
  } else if (E >= 192) {
    field = 127;
    mant = 0xFFFF;
  } else if (E >= 64) {
    // Subtracting 64 moves the exponent to the smaller bias of 63, so 1.0f is stored as 00 00 3F.
    // The low seven mantissa bits are cut off, not rounded.
    field = uint32_t(E - 64);
    mant = m >> 7;
  } else {
    field = 0;
    mant = 0;
  }
  out[0] = uint8_t(mant);
  out[1] = uint8_t(mant >> 8);
  out[2] = uint8_t(s << 7 | field);
}

uint32_t FP24ToFloat(const uint8_t* in) {
  uint32_t mant = uint32_t(in[0]) | uint32_t(in[1]) << 8;
  const uint32_t s = uint32_t(in[2] >> 7) << 31;
  const uint32_t E = in[2] & 127;
  if (E == 0) {
    if (mant == 0) return s;
    // Shifts a subnormal mantissa until its leading one reaches bit 16, then takes the shifts off
    // the exponent. A mantissa of 0x8000 needs one shift and gives exponent 64, which is 2^-63.
    // The zero test above is what guarantees that the loop ends.
    int32_t k = 0;
    while (!(mant & 0x10000)) {
      mant <<= 1;
      ++k;
    }
    return s | uint32_t(65 - k) << 23 | (mant & 0xFFFF) << 7;
  }
  if (E == 127) return s | 0x7F800000 | mant << 7;
  return s | (E + 64) << 23 | mant << 7;
}

}  // namespace BNKernels

using namespace BNKernels;

extern "C" {

int32_t CFileBufferSize(int32_t requested, int32_t total) {
  // The ceiling grows slowly with the file: a total of 1000000 allows 3906 + 32768 = 36674 bytes.
  // A negative request means "take the ceiling"; other requests are held between 1024 and it, so 0
  // gives 1024.
  const int32_t limit = total / 256 + 32768;
  if (requested < 0) return limit;
  int32_t size = requested < limit ? requested : limit;
  return size < 1024 ? 1024 : size;
}

void RefBNCountRLE(const uint8_t* src, int32_t* counts, int32_t rows, int32_t width, int32_t rowBytes) {
  // Adds to the counts instead of setting them, so several planes can be summed in one array; the
  // caller must initialise it.
  for (int32_t r = 0; r < rows; ++r) counts[r] += CodeRow(src + int64_t(r) * rowBytes, width, nullptr);
}

void RefBNEncodeRLE(const uint8_t* src, uint8_t** out, int32_t rows, int32_t width, int32_t rowBytes) {
  // Each row has its own output cursor, which is left just past the new code. Nothing here checks
  // for space; RefBNCountRLE with the same pixels and width tells how many bytes a row needs.
  for (int32_t r = 0; r < rows; ++r) out[r] += CodeRow(src + int64_t(r) * rowBytes, width, out[r]);
}

int32_t RefBNDecodeRLE(const uint8_t* const* in, uint8_t* dst, int32_t rows, int32_t width, int32_t dstRowBytes,
                       const uint8_t* lastSrc) {
  // Rows are decoded from their own start pointers, which are not moved, while lastSrc bounds the
  // code for the whole call. A return of 0 can leave earlier rows, and part of the current one,
  // already written.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = in[r];
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    int32_t written = 0;
    while (written < width) {
      if (BytesLeft(p, lastSrc) < 1) return 0;
      const int32_t h = int8_t(*p++);
      // Header -128 is a filler with no data byte; CodePiece does not produce it, but it is
      // accepted and skipped.
      if (h == -128) continue;
      if (h >= 0) {
        const int32_t n = h + 1;
        // The packet's data must lie inside the code too, not only its header.
        if (written + n > width || BytesLeft(p, lastSrc) < n) return 0;
        memcpy(d + written, p, size_t(n));
        p += n;
        written += n;
      } else {
        // A header of -1 stands for 2 copies and -127 for 128. A packet that would run past the
        // row's width is refused, not clipped, so packets must end exactly at the row end.
        const int32_t n = 1 - h;
        if (written + n > width || BytesLeft(p, lastSrc) < 1) return 0;
        memset(d + written, *p++, size_t(n));
        written += n;
      }
    }
  }
  return 1;
}

int32_t RefBNIsPICTGray(const uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowBytes) {
  // Pixels are four bytes with the colours in bytes 1 to 3; byte 0 is ignored. An empty image
  // counts as gray.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = pixels + int64_t(r) * rowBytes;
    for (int32_t c = 0; c < columns; ++c, p += 4)
      if (p[1] != p[2] || p[2] != p[3]) return 0;
  }
  return 1;
}

int32_t RefBNIsPICTBitmap(const uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowBytes) {
  // Looks at byte 1 alone, so the result speaks for the other two colour bytes just when
  // RefBNIsPICTGray holds for the same pixels.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = pixels + int64_t(r) * rowBytes;
    for (int32_t c = 0; c < columns; ++c, p += 4)
      if (p[1] != 0 && p[1] != 255) return 0;
  }
  return 1;
}

int32_t RefBNPICTHasAlpha(const uint8_t* pixels, int32_t rows, int32_t columns, int32_t rowBytes) {
  // One nonzero leading byte is enough to answer 1, so the scan stops there; a result of 0 needs
  // the full image to be read.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = pixels + int64_t(r) * rowBytes;
    for (int32_t c = 0; c < columns; ++c, p += 4)
      if (p[0] != 0) return 1;
  }
  return 0;
}

void RefBNMove4to8Row(const uint8_t* src, uint8_t* dst, int16_t count, int16_t first) {
  // first is a sample index, not a byte offset, so a row can start in the low half of a byte.
  // Values stay 0 to 15, unscaled.
  for (int32_t j = 0; j < count; ++j) dst[j] = Nibble(src, int64_t(first) + j);
}

void RefBNMove2to8Row(const uint8_t* src, uint8_t* dst, int16_t count, int16_t first) {
  for (int32_t j = 0; j < count; ++j) {
    const int64_t k = int64_t(first) + j;
    // The leftmost sample sits in the top two bits: k = 5 is in byte 1 and is shifted down by 4.
    dst[j] = (src[k >> 2] >> (6 - 2 * (k & 3))) & 3;
  }
}

void RefBNPackWords(const uint8_t** srcCursor, uint8_t** dstCursor, int16_t count) {
  const uint8_t* s = *srcCursor;
  uint8_t* d = *dstCursor;
  // Reads through memcpy because the cursor may stand at an odd address.
  auto word = [s](int32_t i) {
    uint16_t w;
    memcpy(&w, s + 2 * i, 2);
    return w;
  };
  // Headers count words, not bytes, and runs start at three equal words; a pair stays literal.
  // Words A A A B become FE A, 00 B: six bytes for eight. With a count of zero or less neither
  // cursor moves.
  const int32_t end = count;
  int32_t cur = 0;
  while (cur < end) {
    int32_t j = cur;
    bool found = false;
    // Looks for the next triple within the 128 words a literal can hold. The outcome is one of
    // three: the rest fits in one literal, a run starts right at cur, or a literal ends at the
    // triple or at the 128-word limit.
    while (j - cur < 128 && j < end - 1) {
      if (j + 2 < end && word(j) == word(j + 1) && word(j) == word(j + 2)) {
        found = true;
        break;
      }
      ++j;
    }
    int32_t literal;
    if (!found && end - cur <= 128) {
      literal = end - cur;
    } else if (found && j == cur) {
      int32_t k = cur + 1;
      while (k < end && k - cur < 128 && word(k) == word(cur)) ++k;
      *d++ = uint8_t(1 - (k - cur));
      memcpy(d, s + 2 * cur, 2);
      d += 2;
      cur = k;
      continue;
    } else {
      literal = j - cur;
    }
    *d++ = uint8_t(literal - 1);
    memcpy(d, s + 2 * cur, size_t(2 * literal));
    d += 2 * literal;
    cur += literal;
  }
  *srcCursor = s + 2 * int64_t(end > 0 ? end : 0);
  *dstCursor = d;
}

int32_t RefBNUnpackWords(const uint8_t** srcCursor, uint8_t** dstCursor, int16_t count, const uint8_t* lastSrc) {
  // Both cursors are written back on success and failure alike. The checks run before p or d
  // moves, so after a 0 they stand at the packet that could not be read.
  const uint8_t* p = *srcCursor;
  uint8_t* d = *dstCursor;
  int32_t needed = count;
  int32_t ok = 1;
  while (needed > 0) {
    if (BytesLeft(p, lastSrc) < 1) {
      ok = 0;
      break;
    }
    const int32_t h = int8_t(*p);
    if (h >= 0) {
      // A packet may describe more words than are still needed; just the needed ones are copied,
      // so the output does not exceed count words.
      const int32_t take = h + 1 < needed ? h + 1 : needed;
      // The words themselves must lie inside the code, not only the header.
      if (BytesLeft(p + 1, lastSrc) < 2 * take) {
        ok = 0;
        break;
      }
      memcpy(d, p + 1, size_t(2 * take));
      p += 1 + 2 * take;
      d += 2 * take;
      needed -= take;
    } else {
      const int32_t take = 1 - h < needed ? 1 - h : needed;
      if (BytesLeft(p + 1, lastSrc) < 2) {
        ok = 0;
        break;
      }
      for (int32_t k = 0; k < take; ++k) memcpy(d + 2 * k, p + 1, 2);
      p += 3;
      d += 2 * take;
      needed -= take;
    }
  }
  *srcCursor = p;
  *dstCursor = d;
  return ok;
}

void RefBNSplit16Row(const uint16_t* words, uint8_t* red, uint8_t* green, uint8_t* blue, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t w = words[i];
    // Five bits per colour with red highest; bit 15 is ignored. Adding the top three bits back in
    // below stretches 0..31 over the full 0..255: 31 gives 248 + 7 = 255, and 16 gives 132.
    const uint32_t r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
    red[i] = uint8_t(r * 8 + r / 4);
    green[i] = uint8_t(g * 8 + g / 4);
    blue[i] = uint8_t(b * 8 + b / 4);
  }
}

void RefBNMerge16Row(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint16_t* words,
                     int32_t count) {
  // Drops the low three bits of each colour and leaves bit 15 clear. Undoes RefBNSplit16Row
  // exactly: 132 / 8 is 16 again.
  for (int32_t i = 0; i < count; ++i) words[i] = uint16_t((red[i] / 8) * 1024 + (green[i] / 8) * 32 + blue[i] / 8);
}

void RefBNMove8to4Row(const uint8_t* src, uint8_t* dst, int16_t count) {
  int32_t i = 0;
  // Inputs must be 0 to 15, since a larger second value would carry into its neighbour. An odd
  // count leaves the last low half zero, so three values fill two bytes.
  for (; i + 1 < count; i += 2) *dst++ = uint8_t(src[i] * 16 + src[i + 1]);
  if (i < count) *dst = uint8_t(src[i] * 16);
}

void RefBNMove8to2Row(const uint8_t* src, uint8_t* dst, int16_t count) {
  for (int32_t i = 0; i < count; i += 4) {
    uint32_t v = 0;
    // Inputs must be 0 to 3. A short last group is padded with zeros on the right, so five values
    // still write two whole bytes.
    for (int32_t k = 0; k < 4; ++k) v = v * 4 + (i + k < count ? src[i + k] : 0);
    *dst++ = uint8_t(v);
  }
}

int32_t CParseTIFF(void) { return 0; }
int32_t CDecodeTIFF(void) { return 1; }
int32_t CDecodeCCITT(void) { return 0; }
void CEncodeLZW(void) {}
int32_t CDecodeLZW(void) { return 0; }

int32_t RefBNDecodePackBits(const uint8_t* src, uint8_t* dst, int32_t srcBytes, int32_t dstBytes) {
  // Treats the data as one stream with no row ends and succeeds once the output is exactly full;
  // leftover source bytes are not looked at. Each packet is charged to both balances before
  // copying, so a packet too long for either side writes nothing.
  int64_t srcLeft = srcBytes, dstLeft = dstBytes;
  while (dstLeft > 0) {
    if (srcLeft < 1) return 0;
    const int32_t h = int8_t(*src);
    if (h >= 0) {
      const int32_t n = h + 1;
      srcLeft -= 1 + n;
      dstLeft -= n;
      if (srcLeft < 0 || dstLeft < 0) return 0;
      memcpy(dst, src + 1, size_t(n));
      src += 1 + n;
      dst += n;
    } else {
      const int32_t n = 1 - h;
      srcLeft -= 2;
      dstLeft -= n;
      if (srcLeft < 0 || dstLeft < 0) return 0;
      memset(dst, src[1], size_t(n));
      src += 2;
      dst += n;
    }
  }
  return 1;
}

void RefBNEncodeDelta(uint8_t* buffer, int32_t rows, int32_t width, int16_t channels) {
  const int64_t n = int64_t(width) * channels;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* s = buffer + r * n;
    // Runs from right to left so that s[i - channels] is still the original value when it is
    // subtracted. The first pixel stays as it is, and differences wrap modulo 256: 10 12 9 becomes
    // 10 2 253. Rows must be packed without padding.
    for (int64_t i = n - 1; i >= channels; --i) s[i] = uint8_t(s[i] - s[i - channels]);
  }
}

void RefBNDecodeDelta(uint8_t* buffer, int32_t rows, int32_t width, int16_t channels) {
  const int64_t n = int64_t(width) * channels;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* s = buffer + r * n;
    // Runs from left to right, the reverse of encoding, because each sum needs the already
    // restored neighbour: 253 + 12 wraps back to 9.
    for (int64_t i = channels; i < n; ++i) s[i] = uint8_t(s[i] + s[i - channels]);
  }
}

void RefBNStepMove4to8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t first,
                       int32_t step, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t scale) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      // first and step count samples, so step = channels pulls one channel out of interleaved
      // data. Scaling by 17 maps 15 to 255; leave it off when the values are indexes, not
      // intensities.
      const uint8_t v = Nibble(s, int64_t(first) + int64_t(step) * j);
      d[j] = scale ? uint8_t(v * 17) : v;
    }
  }
}

void RefBNStepMove2to8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t first,
                       int32_t step, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t scale) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t k = int64_t(first) + int64_t(step) * j;
      const uint8_t v = (s[k >> 2] >> (6 - 2 * (k & 3))) & 3;
      // 3 * 85 is 255, so the four levels spread evenly over the byte range.
      d[j] = scale ? uint8_t(v * 85) : v;
    }
  }
}

void RefBNStepMove1to8(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t first,
                       int32_t step, int32_t srcRowBytes, int32_t dstRowBytes, uint8_t scale) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = dst + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t k = int64_t(first) + int64_t(step) * j;
      const uint8_t v = (s[k >> 3] >> (7 - (k & 7))) & 1;
      d[j] = scale ? uint8_t(v * 255) : v;
    }
  }
}

void RefBNAddBitPlane(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t rowBytes) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * rowBytes;
    uint8_t* d = dst + int64_t(r) * rowBytes;
    // Feed planes from the highest bit down, into a dst cleared beforehand: bits 1, 0, 1 build 5.
    // The source must hold 0 or 1 per byte, and one rowBytes serves both buffers.
    for (int32_t c = 0; c < columns; ++c) d[c] = uint8_t(d[c] * 2 + s[c]);
  }
}

void RefBNToggleSigns(uint8_t* bytes, int16_t step, int32_t count) {
  // Flipping the top bit converts between signed and offset bytes, so -128 becomes 0; a second
  // call restores the data.
  for (int32_t i = 0; i < count; ++i) bytes[int64_t(i) * step] ^= 0x80;
}

int32_t CCountConstRLE(int32_t* counts, int32_t rows, int32_t width) {
  // One two-byte packet per started group of 128: a width of 300 needs 3 packets, 6 bytes. This
  // must stay in step with CEncodeConstRLE.
  const int32_t amount = 2 * ((width + 127) / 128);
  for (int32_t r = 0; r < rows; ++r) counts[r] += amount;
  return amount;
}

void CEncodeConstRLE(int32_t value, uint8_t** out, int32_t rows, int32_t width) {
  const uint8_t v = uint8_t(value);
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* d = out[r];
    int32_t left = width;
    // Full packets are written while more than 128 bytes remain, so for a width of 1 or more the
    // last packet covers 1 to 128. A width of 300 gives 81 v, 81 v, D5 v; a single leftover byte
    // gets header 0, a literal of one.
    while (left > 128) {
      *d++ = 0x81;
      *d++ = v;
      left -= 128;
    }
    *d++ = uint8_t(1 - left);
    *d++ = v;
    out[r] = d;
  }
}

void CFindPICTMask(const uint8_t* pixels, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* mask,
                   int16_t rows, int16_t columns, int32_t pixelRowBytes, int32_t planeRowBytes,
                   uint8_t* transparent, uint8_t* gray, uint8_t* bitmap) {
  // The flags are one-way: transparent is only ever set, gray and bitmap only cleared. The caller
  // must initialise them and can then carry them over several calls.
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* p = pixels + int64_t(r) * pixelRowBytes;
    const int64_t o = int64_t(r) * planeRowBytes;
    for (int32_t c = 0; c < columns; ++c, p += 4) {
      uint8_t& R = red[o + c];
      uint8_t& G = green[o + c];
      uint8_t& B = blue[o + c];
      const int32_t dR = p[1] - R, dG = p[2] - G, dB = p[3] - B;
      int32_t m = 255;
      // A pixel counts as partly transparent when it is darker than the planes in all three
      // colours. The smallest drop sets the mask and is taken off each plane: planes 200 180 160
      // against pixel 150 120 100 give mask 205 and colours 150 130 110.
      if (dR < 0 && dG < 0 && dB < 0) {
        *transparent = 1;
        int32_t mx = dR > dG ? dR : dG;
        mx = mx > dB ? mx : dB;
        m = 255 + mx;
        // A mask of 0 arises just for white planes over a black pixel; the planes then stay white.
        if (m != 0) {
          R = uint8_t(R - (255 - m));
          G = uint8_t(G - (255 - m));
          B = uint8_t(B - (255 - m));
        }
      }
      mask[o + c] = uint8_t(m);
      // Tests the adjusted colours, so it has to follow the correction above. Losing gray also
      // clears bitmap, because a bitmap must be gray with both colour and mask at 0 or 255.
      if (*gray) {
        if (R != G || G != B) {
          *gray = 0;
          *bitmap = 0;
        }
        if (*bitmap && ((R >= 1 && R <= 254) || (m >= 1 && m <= 254))) *bitmap = 0;
      }
    }
  }
}

void RefBNEncodeDelta16(uint16_t* buffer, int32_t rows, int32_t width, int32_t channels) {
  const int64_t n = int64_t(width) * channels;
  for (int32_t r = 0; r < rows; ++r) {
    uint16_t* s = buffer + r * n;
    // Same right-to-left rule as the byte version, but on native-order words with differences
    // modulo 65536; n counts words, not bytes.
    for (int64_t i = n - 1; i >= channels; --i) s[i] = uint16_t(s[i] - s[i - channels]);
  }
}

void RefBNDecodeDelta16(uint16_t* buffer, int32_t rows, int32_t width, int32_t channels) {
  const int64_t n = int64_t(width) * channels;
  for (int32_t r = 0; r < rows; ++r) {
    uint16_t* s = buffer + r * n;
    for (int64_t i = channels; i < n; ++i) s[i] = uint16_t(s[i] + s[i - channels]);
  }
}

void RefBNStepCompDoubleToFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  StepComp(src, dst, rows, columns, srcRowBytes, dstRowBytes, srcStep, dstStep, [](const uint8_t* s, uint8_t* d) {
    double v;
    memcpy(&v, s, 8);
    const float f = float(v);
    memcpy(d, &f, 4);
  });
}

void RefBNStepCompHalfToFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  StepComp(src, dst, rows, columns, srcRowBytes, dstRowBytes, srcStep, dstStep, [](const uint8_t* s, uint8_t* d) {
    uint16_t h;
    memcpy(&h, s, 2);
    PutFloatBits(d, HalfToFloat(h));
  });
}

void RefBNStepMove12to16(const uint8_t* src, uint16_t* dst, int32_t rows, int32_t columns, int32_t first,
                         int32_t step, int32_t srcRowBytes, int32_t dstRowBytes) {
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcRowBytes;
    uint8_t* d = reinterpret_cast<uint8_t*>(dst) + int64_t(r) * dstRowBytes;
    for (int32_t j = 0; j < columns; ++j) {
      // Three half-bytes per sample, so odd samples start in the middle of a byte: sample 1 covers
      // half-bytes 3 to 5.
      const int64_t q = 3 * (int64_t(first) + int64_t(step) * j);
      const uint32_t v = Nibble(s, q) * 256u + Nibble(s, q + 1) * 16u + Nibble(s, q + 2);
      // Rescales 0..4095 to 0..32768 with rounding: 4095 gives 32768 and 2048 gives 16388.
      const uint16_t w = uint16_t((v * 32768u + 2047u) / 4095u);
      memcpy(d + 2 * j, &w, 2);
    }
  }
}

void RefBNStepCompFloatToHalf(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  StepComp(src, dst, rows, columns, srcRowBytes, dstRowBytes, srcStep, dstStep, [](const uint8_t* s, uint8_t* d) {
    const uint16_t h = FloatToHalf(FloatBits(s));
    memcpy(d, &h, 2);
  });
}

void RefBNStepCompFloatToFP24(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  StepComp(src, dst, rows, columns, srcRowBytes, dstRowBytes, srcStep, dstStep,
           [](const uint8_t* s, uint8_t* d) { FloatToFP24(FloatBits(s), d); });
}

void RefBNStepCompFP24ToFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t srcStep, int32_t dstStep) {
  StepComp(src, dst, rows, columns, srcRowBytes, dstRowBytes, srcStep, dstStep,
           [](const uint8_t* s, uint8_t* d) { PutFloatBits(d, FP24ToFloat(s)); });
}

void RefBNEncodeFPDelta(uint8_t* buffer, int32_t rows, int32_t width, int32_t channels, int32_t bytesPerSample,
                        uint8_t* scratch) {
  // Regroups each row into byte planes, last byte of each sample first, which on a little-endian
  // machine puts sign and exponent bytes together. Two 4-byte samples start with row[3], row[7],
  // row[2]. scratch must hold one full row of rowLen bytes.
  const int64_t n = int64_t(width) * channels, b = bytesPerSample, rowLen = n * b;
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = buffer + r * rowLen;
    for (int64_t p = 0; p < b; ++p)
      for (int64_t j = 0; j < n; ++j) scratch[p * n + j] = row[j * b + (b - 1 - p)];
    BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove)(scratch, row, int32_t(rowLen));
  }
  // Differencing runs after the regrouping and spans the whole row, hence the width of width * b.
  // Calling through the table picks up whatever routine the slot holds.
  BNSlot<decltype(&RefBNEncodeDelta)>(BNFile, kBNEncodeDelta)(buffer, rows, int32_t(width * b), int16_t(channels));
}

void RefBNDecodeFPDelta(uint8_t* buffer, int32_t rows, int32_t width, int16_t channels, int32_t bytesPerSample,
                        uint8_t* scratch) {
  const int64_t n = int64_t(width) * channels, b = bytesPerSample, rowLen = n * b;
  // Undoes the encoder in reverse order: the differences must be summed while the bytes are still
  // in planes, and only then are the samples put together again.
  BNSlot<decltype(&RefBNDecodeDelta)>(BNFile, kBNDecodeDelta)(buffer, rows, int32_t(width * b), channels);
  for (int32_t r = 0; r < rows; ++r) {
    uint8_t* row = buffer + r * rowLen;
    for (int64_t p = 0; p < b; ++p)
      for (int64_t j = 0; j < n; ++j) scratch[j * b + (b - 1 - p)] = row[p * n + j];
    BNSlot<BlockMoveProc>(BNMemory, kBNBlockMove)(scratch, row, int32_t(rowLen));
  }
}

}  // extern "C"
