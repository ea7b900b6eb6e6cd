// GradientKernels.cpp - linear, radial, reflected, angle and diamond gradient fills at 8-bit, 16-bit and float depth.
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"

#include <math.h>
#include <string.h>

namespace {

// Angles of the slopes i / 512 in 1/4096 turn, rounded; the entries at multiples
// of 64 are fixed to the values gradients have always used.
struct AtanTableData {
  // 513 entries, because slope 1 (i = 512) needs its own.
  int16_t v[513];
  AtanTableData() {
    for (int i = 0; i <= 512; ++i) v[i] = int16_t(floor(atan(i / 512.0) * 4096.0 / (2.0 * M_PI) + 0.5));
    // Written after the loop so that they replace the computed values. The last one makes an exact
    // 45 degrees 511, where the formula gives 512.
    const int16_t anchors[9] = {0, 81, 159, 234, 302, 364, 419, 468, 511};
    for (int i = 0; i < 9; ++i) v[64 * i] = anchors[i];
  }
};

const AtanTableData& Atan() {
  // Built on the first call and shared from then on; C++ makes this initialisation thread-safe.
  static const AtanTableData table;
  return table;
}

// Gives x / l2 on a 0..4096 scale, rounded. Needs 0 <= x < l2; the callers deal with a zero l2 and
// with values at or past the end beforehand.
uint32_t Quantise(int64_t x, int64_t l2) {
  int32_t s = 0;
  while ((l2 >> s) > 65535) ++s;
  const uint32_t lp = uint32_t(l2 >> s);
  // Both terms are scaled by the same shift, so the ratio holds and X stays within 32 bits. For x
  // = 500000 and l2 = 1000000, s is 4, lp 62500 and X 128000000, giving 2048.
  const uint32_t X = s <= 12 ? uint32_t(int32_t(x << (12 - s))) : uint32_t(int32_t(x >> (s - 12)));
  return (X + lp / 2) / lp;
}

// Binary square root, rounded down: 10 gives 3 and 16777216 gives 4096.
uint32_t ISqrt(uint32_t w) {
  uint32_t root = 0, rem = 0;
  for (int i = 0; i < 16; ++i) {  // two bits of w per digit
    rem = (rem << 2) | (w >> 30);
    w <<= 2;
    root <<= 1;
    // Setting the next root digit costs 2 * root + 1, so the digit is 1 exactly when the remainder
    // can pay for it.
    const uint32_t trial = (root << 1) | 1;
    if (rem >= trial) {
      rem -= trial;
      root |= 1;
    }
  }
  return root;
}

// Returns -2048..2048, positive for positive y. For example y = 10, x = 0 gives 1024, a quarter
// turn.
int32_t Angle(int64_t y, int64_t x) {
  // Without this the division below would be by zero.
  if (y == 0 && x == 0) return 0;
  const uint64_t ay = uint64_t(y < 0 ? -y : y), ax = uint64_t(x < 0 ? -x : x);
  int32_t m;
  // Dividing the smaller side by the larger keeps the index within 0..512; steep angles are
  // measured back from the quarter turn.
  if (ax < ay)
    m = 1024 - Atan().v[(ax * 512 + ay / 2) / ay];
  else
    m = Atan().v[(ay * 512 + ax / 2) / ax];
  // Mirrors the first-quadrant angle for negative x: y = 10, x = -10 gives 2048 - 511 = 1537.
  if (x < 0) m = 2048 - m;
  return y < 0 ? -m : m;
}

// The noise cursor of one call: the same destination address always starts at the
// same place. Rows that would read past the table wrap inside the row as well.
struct Noise {
  int64_t position = 0;
  int32_t columns = 0;
  explicit Noise(const void* dst, int32_t cols) : columns(cols) {
    const uint32_t d = uint32_t(reinterpret_cast<uintptr_t>(dst));
    // Uses the low 32 bits of the address, with unsigned wrap-around, to pick a start below 12281.
    position = int64_t(((d * 1103515245u + 12345u) >> 3) % 12281u);
  }
  template <typename Fn>
  void Row(Fn fn) {
    const int64_t limit = pNoiseLimit - pNoiseData;
    // Decided once per row, so rows that fit skip the wrap test's work for their pixels.
    const bool wraps = position + columns > pNoiseLength;
    int64_t cursor = position;
    for (int32_t k = 0; k < columns; ++k, ++cursor) {
      if (wraps)
        while (cursor >= limit) cursor -= pNoiseWrap;
      fn(k, pNoiseData[cursor]);
    }
    // The cursor carries over to the next row, so rows must be produced in order to get the same
    // noise.
    position += columns;
    if (position > limit) position -= pNoiseWrap;
  }
};

template <typename T>
struct Narrow;
template <>
struct Narrow<uint8_t> {
  using Entry = uint16_t;
  // Entries hold the byte value times 256. 255 is stored as 65280, the largest entry that still
  // fits after noise of up to 255 is added.
  static uint8_t Plain(uint16_t t) { return uint8_t((t + 128) >> 8); }
  static uint8_t Dither(uint16_t t, uint8_t n) { return uint8_t((t + n) >> 8); }
};
template <>
struct Narrow<uint16_t> {
  using Entry = uint16_t;
  // Rescales 0..65280 to 0..32768; the largest product, 65280 * 32768, still fits in 32 unsigned
  // bits.
  static uint16_t Plain(uint16_t t) { return uint16_t((uint32_t(t) * 32768u + 32640u) / 65280u); }
  // The noise adds at most 255 * 255 = 65025, less than the divisor, so it raises a pixel by no
  // more than one level.
  static uint16_t Dither(uint16_t t, uint8_t n) { return uint16_t((uint32_t(t) * 32768u + 255u * n) / 65280u); }
};
template <>
struct Narrow<float> {
  using Entry = float;
  static float Plain(float t) { return t; }
  static float Dither(float t, uint8_t n) { return float(double(t) + n * 1.196767769607843e-07); }
};

// Fills the rectangle; index(j, k) answers the ramp index of pixel (row j, column k).
template <typename T, typename Index>
void Fill(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, const void* table, uint8_t dither, Index index) {
  if (rows <= 0 || columns <= 0) return;
  using E = typename Narrow<T>::Entry;
  const E* ramp = static_cast<const E*>(table);
  // Rounds the row step down to a multiple of the value size, for example 7 to 6 for 16-bit
  // pixels, so rows keep the alignment of dst.
  const int64_t rb = sizeof(T) == 1 ? rowBytes : rowBytes & ~int64_t(sizeof(T) - 1);
  uint8_t* base = static_cast<uint8_t*>(dst);
  if (!dither) {
    for (int32_t j = 0; j < rows; ++j) {
      T* row = reinterpret_cast<T*>(base + j * rb);
      for (int32_t k = 0; k < columns; ++k) row[k] = Narrow<T>::Plain(ramp[index(j, k)]);
    }
    return;
  }
  Noise noise(dst, columns);
  for (int32_t j = 0; j < rows; ++j) {
    T* row = reinterpret_cast<T*>(base + j * rb);
    noise.Row([&](int32_t k, uint8_t n) { row[k] = Narrow<T>::Dither(ramp[index(j, k)], n); });
  }
}

template <typename T>
void Linear(void* dst, int32_t sv, int32_t sh, int32_t ev, int32_t eh, int32_t rows, int32_t columns,
            int32_t rowBytes, const void* table, uint8_t dither, bool reflected) {
  // Widened before subtracting, so distant end points do not overflow 32 bits.
  const int64_t dv = int64_t(ev) - sv, dh = int64_t(eh) - sh, l2 = dv * dv + dh * dh;
  Fill<T>(dst, rows, columns, rowBytes, table, dither, [=](int64_t j, int64_t k) -> uint32_t {
    if (l2 == 0) return 0;
    // Projects the pixel onto the start-to-end line; dot / l2 is the fraction along it. From (0,
    // 0) to (0, 100), column 25 gives 2500 / 10000 and index 1024.
    int64_t dot = (j - sv) * dv + (k - sh) * dh;
    if (reflected && dot < 0) dot = -dot;
    if (dot <= 0) return 0;
    // Index 4096 is a real entry, so the ramp needs 4097 of them.
    if (dot >= l2) return 4096;
    return Quantise(dot, l2);
  });
}

template <typename T>
void Radial(void* dst, int32_t sv, int32_t sh, int32_t ev, int32_t eh, int32_t rows, int32_t columns,
            int32_t rowBytes, const void* table, uint8_t dither) {
  const double dv = double(ev) - sv, dh = double(eh) - sh, r2 = dv * dv + dh * dh;
  // Scales squared distance so that the radius maps to 2^24, whose root is 4096. With radius 8, a
  // pixel 4 away gives 16 * 262144 = 4194304 and index 2048.
  const double factor = 16777216.0 / r2;
  Fill<T>(dst, rows, columns, rowBytes, table, dither, [=](int64_t j, int64_t k) -> uint32_t {
    const double y = double(sv) - double(j), x = double(sh) - double(k), d2 = y * y + x * x;
    if (d2 > r2) return 4096;
    const double w = d2 * factor;
    const uint32_t wi = w >= 4294967295.0 ? 4294967295u : uint32_t(w);
    return ISqrt(wi);
  });
}

template <typename T>
void AngleFill(void* dst, int32_t sv, int32_t sh, int32_t ev, int32_t eh, int32_t rows, int32_t columns,
               int32_t rowBytes, const void* table, uint8_t dither) {
  const int32_t reference = Angle(int64_t(ev) - sv, int64_t(eh) - sh);
  Fill<T>(dst, rows, columns, rowBytes, table, dither, [=](int64_t j, int64_t k) -> uint32_t {
    // Angles lie within -2048..2048, so the sum cannot be negative before the cast. Pixels in the
    // direction of the end point get index 0.
    return uint32_t(4096 - reference + Angle(j - sv, k - sh)) % 4096u;
  });
}

template <typename T>
void Diamond(void* dst, int32_t sv, int32_t sh, int32_t ev, int32_t eh, int32_t rows, int32_t columns,
             int32_t rowBytes, const void* table, uint8_t dither) {
  const int64_t dv = int64_t(ev) - sv, dh = int64_t(eh) - sh;
  // g and c are the axis turned by 45 degrees and shortened, so the end point becomes a corner of
  // the diamond.
  const int64_t g = (dv + dh + 1) >> 1, c = (dv - dh + 1) >> 1, l2 = g * g + c * c;
  Fill<T>(dst, rows, columns, rowBytes, table, dither, [=](int64_t j, int64_t k) -> uint32_t {
    const int64_t p1 = (j - sv) * g - (k - sh) * c, p2 = (j - sv) * c + (k - sh) * g;
    const int64_t a1 = p1 < 0 ? -p1 : p1, a2 = p2 < 0 ? -p2 : p2, m = a1 > a2 ? a1 : a2;
    // Also catches equal start and end points, where l2 is 0 and Quantise would divide by zero.
    // For an end 10 columns away, l2 is 50 and column 5 gives m = 25, index 2048.
    if (m >= l2) return 4096;
    return Quantise(m, l2);
  });
}

}  // namespace

extern "C" {

// The parameter order here and in BN_GRADIENT_PASS must match, as most arguments are int32_t and a
// swap would compile silently.
#define BN_GRADIENT_ARGS                                                                                     \
  void *dst, int32_t sv, int32_t sh, int32_t ev, int32_t eh, int32_t rows, int32_t columns, int32_t rowBytes, \
      const void *table, uint8_t dither
#define BN_GRADIENT_PASS dst, sv, sh, ev, eh, rows, columns, rowBytes, table, dither

void RefBNLinearGradient(BN_GRADIENT_ARGS) { Linear<uint8_t>(BN_GRADIENT_PASS, false); }
void RefBNLinearGradientDeep(BN_GRADIENT_ARGS) { Linear<uint16_t>(BN_GRADIENT_PASS, false); }
void RefBNLinearGradientFloat(BN_GRADIENT_ARGS) { Linear<float>(BN_GRADIENT_PASS, false); }
void RefBNReflectedGradient(BN_GRADIENT_ARGS) { Linear<uint8_t>(BN_GRADIENT_PASS, true); }
void RefBNReflectedGradientDeep(BN_GRADIENT_ARGS) { Linear<uint16_t>(BN_GRADIENT_PASS, true); }
void RefBNReflectedGradientFloat(BN_GRADIENT_ARGS) { Linear<float>(BN_GRADIENT_PASS, true); }
void RefBNRadialGradient(BN_GRADIENT_ARGS) { Radial<uint8_t>(BN_GRADIENT_PASS); }
void RefBNRadialGradientDeep(BN_GRADIENT_ARGS) { Radial<uint16_t>(BN_GRADIENT_PASS); }
void RefBNRadialGradientFloat(BN_GRADIENT_ARGS) { Radial<float>(BN_GRADIENT_PASS); }
void RefBNAngleGradient(BN_GRADIENT_ARGS) { AngleFill<uint8_t>(BN_GRADIENT_PASS); }
void RefBNAngleGradientDeep(BN_GRADIENT_ARGS) { AngleFill<uint16_t>(BN_GRADIENT_PASS); }
void RefBNAngleGradientFloat(BN_GRADIENT_ARGS) { AngleFill<float>(BN_GRADIENT_PASS); }
void RefBNDiamondGradient(BN_GRADIENT_ARGS) { Diamond<uint8_t>(BN_GRADIENT_PASS); }
void RefBNDiamondGradientDeep(BN_GRADIENT_ARGS) { Diamond<uint16_t>(BN_GRADIENT_PASS); }
void RefBNDiamondGradientFloat(BN_GRADIENT_ARGS) { Diamond<float>(BN_GRADIENT_PASS); }

// Points at 513 entries in static storage, which the caller must not free.
const int16_t* BNAtanTable(void) { return Atan().v; }

}  // extern "C"
