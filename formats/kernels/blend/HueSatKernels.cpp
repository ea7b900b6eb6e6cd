// HueSatKernels.cpp - the non-separable modes hue, saturation, colour and luminosity on RGB planes (the
// PDF blend-mode formulas in fixed point; float without clipping), their Lab counterparts on the a and b
// planes, and saturate and desaturate for RGB, Lab and gray.
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/BlendWalk.h"

using namespace BNKernels;

namespace {

// Used as a template argument, so the mode tests in Result and ResultF are settled at compile
// time. kHue takes hue from the source, kSaturation takes saturation, kColor takes both and
// kLuminosity takes luminosity; the rest comes from the destination.
enum class HueSatKernelsMode { kHue, kSaturation, kColor, kLuminosity };

// Arithmetic for one sample depth, passed as D to the templates below. kFull is both the largest
// sample and the mask value for full effect; kNeutral is the zero point of the Lab a and b planes
// and the mid gray of GrayDesaturate.
struct Depth8 {
  typedef uint8_t T;
  static constexpr int32_t kFull = 255, kNeutral = 128;
  static int32_t Lum(const int32_t* c) { return Lum8(c[0], c[1], c[2]); }
  static int32_t Blend(int32_t d, int32_t s, int32_t m) { return blend8(d, s, m); }
  /// m * x / full, rounded as the depth's products round.
  static int32_t Scale(int32_t x, int32_t m) { return mul8(x, m); }
};
// 16-bit samples run 0..32768, not 0..65535, so kNeutral is exactly half of kFull.
struct Depth16 {
  typedef uint16_t T;
  static constexpr int32_t kFull = 32768, kNeutral = 16384;
  static int32_t Lum(const int32_t* c) { return Lum16(c[0], c[1], c[2]); }
  static int32_t Blend(int32_t d, int32_t s, int32_t m) { return blend16(d, s, m); }
  // The largest product, 32768 * 32768 = 2^30, still fits 32 bits with the rounding term. A full
  // mask returns x unchanged; x = 1000 with m = 16384 gives 500.
  static int32_t Scale(int32_t x, int32_t m) { return (m * x + 16384) >> 15; }
};

// Integer building blocks. Divisions truncate towards zero after the half is
// added; products run in 64 bits, which changes nothing where 32 bits hold them.

inline int32_t Max3(const int32_t* c) { return c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2]); }
inline int32_t Min3(const int32_t* c) { return c[0] < c[1] ? (c[0] < c[2] ? c[0] : c[2]) : (c[1] < c[2] ? c[1] : c[2]); }

// Stretches the channels so that they span 0..s while keeping their order and the relative place
// of the middle one. {200, 100, 50} with s = 60 has range 150 and middle (50 * 60 + 75) / 150 =
// 20, giving {60, 20, 0}.
inline void SetSat(int32_t* c, int32_t s) {
  const int32_t hi = Max3(c), lo = Min3(c);
  // A gray has no hue to stretch, and its zero range could not be divided by.
  if (hi == lo) {
    c[0] = c[1] = c[2] = 0;
    return;
  }
  const int32_t range = hi - lo;
  // The first maximum takes s, the last minimum 0, the remaining channel scales.
  const int iMax = c[0] == hi ? 0 : c[1] == hi ? 1 : 2;
  const int iMin = c[2] == lo && iMax != 2 ? 2 : c[1] == lo && iMax != 1 ? 1 : 0;
  // The indices 0, 1 and 2 add up to 3, so the remaining one follows by subtraction. This holds
  // because hi and lo differ here, which keeps iMax and iMin apart.
  const int iMid = 3 - iMax - iMin;
  const int32_t mid = int32_t((int64_t(c[iMid] - lo) * s + (range >> 1)) / range);
  c[iMax] = s;
  c[iMin] = 0;
  c[iMid] = mid;
}

// An equal shift keeps the differences between channels, and so the saturation, but can leave the
// sample range; Result therefore calls ClipColor next.
inline void AddLum(int32_t* c, int32_t delta) {
  for (int k = 0; k < 3; ++k) c[k] += delta;
}

// Brings an out-of-range colour back by shrinking the distances of its channels from l by a common
// factor, so the hue holds and the saturation drops. l must lie within 0..full; then q is positive
// in both branches and neither division can be by zero.
inline void ClipColor(int32_t* c, int32_t l, int32_t full) {
  const int32_t n = Min3(c);
  if (n < 0) {
    const int32_t q = l - n;
    // For {-20, 60, 110} with l = 50, q is 70 and the result is {1, 57, 93}. The lowest channel
    // gets (-3500 + 35) / 70, which truncates to -49, so it lands at 1 and not 0.
    for (int k = 0; k < 3; ++k) c[k] = l + int32_t((int64_t(c[k] - l) * l + (q >> 1)) / q);
  }
  // Measured again because the step above may already have pulled the highest channel into range.
  const int32_t x = Max3(c);
  if (x > full) {
    const int32_t q = x - l;
    for (int k = 0; k < 3; ++k) c[k] = l + int32_t((int64_t(c[k] - l) * (full - l) + (q >> 1)) / q);
  }
}

/// The blended colour of src over dst, into out.
template <typename D, HueSatKernelsMode mode>
inline void Result(const int32_t* src, const int32_t* dst, int32_t* out) {
  // Starts from the colour whose hue survives: the destination for luminosity and saturation, the
  // source for hue and colour.
  const int32_t* base = mode == HueSatKernelsMode::kLuminosity || mode == HueSatKernelsMode::kSaturation ? dst : src;
  for (int k = 0; k < 3; ++k) out[k] = base[k];
  // The saturation step must come before the luminosity step, because SetSat changes the
  // luminosity that AddLum then corrects. For kColor and kLuminosity neither SetSat call runs.
  if (mode == HueSatKernelsMode::kHue) SetSat(out, Max3(dst) - Min3(dst));
  if (mode == HueSatKernelsMode::kSaturation) SetSat(out, Max3(src) - Min3(src));
  const int32_t l = mode == HueSatKernelsMode::kLuminosity ? D::Lum(src) : D::Lum(dst);
  // D::Lum(out) has to be taken after SetSat; the shift then brings out to luminosity l, up to
  // rounding.
  AddLum(out, l - D::Lum(out));
  ClipColor(out, l, D::kFull);
}

/// Walks three source planes (or a constant colour when src is null), three
/// destination planes and an optional mask of the data's depth.
template <typename D, HueSatKernelsMode mode>
void WalkRgb(const void* const* src, const int32_t* constant, void* const* dst, const void* mask, int32_t rows,
             int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  typedef typename D::T T;
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // Stays null in the constant form, where the pixel loop reads constant instead. When src is
    // null, constant must point to three values.
    const typename Unaligned<T>::type* s[3] = {};
    typename Unaligned<T>::type* d[3];
    for (int k = 0; k < 3; ++k) {
      if (src) s[k] = PlaneRow<T>(src[k], r, srcRowBytes);
      d[k] = PlaneRow<T>(dst[k], r, dstRowBytes);
    }
    const auto* m = mask ? PlaneRow<T>(mask, r, maskRowBytes) : nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      // Without a mask mv is kFull, so the skip below applies to masked calls alone. A zero mask
      // leaves the destination samples unwritten.
      const int32_t mv = m ? int32_t(m[c]) : D::kFull;
      if (mv == 0) continue;
      int32_t sc[3], dc[3], out[3];
      // All three channels are copied out before one is stored, since each result depends on all
      // of them and the destination is overwritten in place.
      for (int k = 0; k < 3; ++k) {
        sc[k] = src ? int32_t(s[k][c]) : constant[k];
        dc[k] = d[k][c];
      }
      Result<D, mode>(sc, dc, out);
      // Without a mask the result is stored directly and D::Blend is not used.
      for (int k = 0; k < 3; ++k) d[k][c] = T(m ? D::Blend(dc[k], out[k], mv) : out[k]);
    }
  }
}

// Float: no clipping; which channel is the maximum, the middle and the
// minimum follows a fixed order of tests.

inline void SetSatF(float* c, float s, bool byHue) {
  // The two test orders agree when all channels differ. When two share the maximum, byHue gives hi
  // to the later channel and the other order to the earlier: r == g > b picks g with byHue, r
  // without. It matters because hi receives s exactly, while mid goes through a product and a
  // division that may round differently.
  const float r = c[0], g = c[1], b = c[2];
  int hi, mid, lo;
  if (byHue) {
    if (g < r && g > b) hi = 0, mid = 1, lo = 2;
    else if (g < r && b < r) hi = 0, mid = 2, lo = 1;
    else if (g < r) hi = 2, mid = 0, lo = 1;
    else if (b < r) hi = 1, mid = 0, lo = 2;
    else if (g > b) hi = 1, mid = 2, lo = 0;
    else hi = 2, mid = 1, lo = 0;
  } else {
    if (b <= g && r >= g) hi = 0, mid = 1, lo = 2;
    else if (b <= g && r >= b) hi = 1, mid = 0, lo = 2;
    else if (b <= g) hi = 1, mid = 2, lo = 0;
    else if (r < g) hi = 2, mid = 1, lo = 0;
    else if (r >= b) hi = 0, mid = 2, lo = 1;
    else hi = 2, mid = 0, lo = 1;
  }
  const float range = c[hi] - c[lo];
  // Equal channels become black here, which avoids dividing zero by zero; ResultF then adds the
  // luminosity back as a gray.
  if (range == 0.0f) {
    c[0] = c[1] = c[2] = 0.0f;
    return;
  }
  // {0.8, 0.4, 0.2} with s = 0.3 gives a middle of 0.2 * 0.3 / 0.6 = 0.1, so the colour becomes
  // {0.3, 0.1, 0}.
  const float m = ((c[mid] - c[lo]) * s) / range;
  c[hi] = s;
  c[lo] = 0.0f;
  c[mid] = m;
}

// Saturation as the spread between the largest and smallest channel, the float form of Max3 -
// Min3.
inline float SatF(const float* c) {
  const float hi = c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2]);
  const float lo = c[0] < c[1] ? (c[0] < c[2] ? c[0] : c[2]) : (c[1] < c[2] ? c[1] : c[2]);
  return hi - lo;
}

// Follows the steps of Result up to the luminosity shift and stops there, so channels may end
// below 0 or above 1.
template <HueSatKernelsMode mode>
inline void ResultF(const float* src, const float* dst, float* out) {
  const float* base = mode == HueSatKernelsMode::kLuminosity || mode == HueSatKernelsMode::kSaturation ? dst : src;
  for (int k = 0; k < 3; ++k) out[k] = base[k];
  if (mode == HueSatKernelsMode::kHue) SetSatF(out, SatF(dst), true);
  if (mode == HueSatKernelsMode::kSaturation) SetSatF(out, SatF(src), false);
  const float* target = mode == HueSatKernelsMode::kLuminosity ? src : dst;
  const float delta = LumF(target[0], target[1], target[2]) - LumF(out[0], out[1], out[2]);
  for (int k = 0; k < 3; ++k) out[k] = out[k] + delta;
}

// Float form of WalkRgb, with the same choice between source planes and a constant and the same
// optional mask, here a float plane where 1 means full effect.
template <HueSatKernelsMode mode>
void WalkRgbF(const void* const* src, const float* constant, void* const* dst, const void* mask, int32_t rows,
              int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const F32* s[3] = {};
    F32* d[3];
    for (int k = 0; k < 3; ++k) {
      if (src) s[k] = PlaneRow<float>(src[k], r, srcRowBytes);
      d[k] = PlaneRow<float>(dst[k], r, dstRowBytes);
    }
    const F32* m = mask ? PlaneRow<float>(mask, r, maskRowBytes) : nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      if (m && m[c] == 0.0f) continue;
      float sc[3], dc[3], out[3];
      for (int k = 0; k < 3; ++k) {
        sc[k] = src ? float(s[k][c]) : constant[k];
        dc[k] = d[k][c];
      }
      ResultF<mode>(sc, dc, out);
      // The unmasked arm also goes through dc + (out - dc), not a plain store of out, so it rounds
      // just as a mask of 1.0 does and both give identical samples.
      for (int k = 0; k < 3; ++k) d[k][c] = m ? dc[k] + (out[k] - dc[k]) * m[c] : dc[k] + (out[k] - dc[k]);
    }
  }
}

// Gathers the separate plane pointers into the arrays WalkRgb takes. src itself is then non-null,
// so the three source planes must be valid; a null plane pointer does not select the constant
// form.
template <typename D, HueSatKernelsMode mode>
void Masked(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,
            int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  const void* const src[3] = {s0, s1, s2};
  void* const dst[3] = {d0, d1, d2};
  WalkRgb<D, mode>(src, nullptr, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}
// The null src selects the constant colour, which leaves the source row bytes unused, hence the 0.
// The values are expected on the depth's own scale, such as 0..32768 for Depth16.
template <typename D, HueSatKernelsMode mode>
void Const(int32_t v0, int32_t v1, int32_t v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,
           int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes) {
  const int32_t constant[3] = {v0, v1, v2};
  void* const dst[3] = {d0, d1, d2};
  WalkRgb<D, mode>(nullptr, constant, dst, mask, rows, columns, 0, dstRowBytes, maskRowBytes);
}
// The null mask selects the direct store in WalkRgb, and its row bytes of 0 are not used.
template <typename D, HueSatKernelsMode mode>
void Full(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows, int32_t columns,
          int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* const src[3] = {s0, s1, s2};
  void* const dst[3] = {d0, d1, d2};
  WalkRgb<D, mode>(src, nullptr, dst, nullptr, rows, columns, srcRowBytes, dstRowBytes, 0);
}
template <HueSatKernelsMode mode>
void MaskedF(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,
             int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  const void* const src[3] = {s0, s1, s2};
  void* const dst[3] = {d0, d1, d2};
  WalkRgbF<mode>(src, nullptr, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}
template <HueSatKernelsMode mode>
void ConstF(float v0, float v1, float v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,
            int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes) {
  const float constant[3] = {v0, v1, v2};
  void* const dst[3] = {d0, d1, d2};
  WalkRgbF<mode>(nullptr, constant, dst, mask, rows, columns, 0, dstRowBytes, maskRowBytes);
}
template <HueSatKernelsMode mode>
void FullF(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows,
           int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* const src[3] = {s0, s1, s2};
  void* const dst[3] = {d0, d1, d2};
  WalkRgbF<mode>(src, nullptr, dst, nullptr, rows, columns, srcRowBytes, dstRowBytes, 0);
}

// Lab: chroma as the larger distance of a and b from the neutral point.

template <typename D>
inline int32_t Chroma(int32_t a, int32_t b) {
  // a = 100 and b = 150 at 8 bits lie 28 and 22 from 128, so the chroma is 28. The 8-bit scale is
  // lopsided: 0 is 128 away, but 255 just 127.
  const int32_t x = a < D::kNeutral ? D::kNeutral - a : a - D::kNeutral;
  const int32_t y = b < D::kNeutral ? D::kNeutral - b : b - D::kNeutral;
  return x > y ? x : y;
}

template <typename D>
inline int32_t ClampFull(int32_t v) {
  return v < 0 ? 0 : v > D::kFull ? D::kFull : v;
}

/// The source's hue at the destination's chroma.
template <typename D>
inline void LabHue(int32_t sa, int32_t sb, int32_t da, int32_t db, int32_t* out) {
  const int32_t n = D::kNeutral, cs = Chroma<D>(sa, sb);
  // A source without chroma has no hue to give, so the result is neutral whatever the destination
  // held.
  if (cs == 0) {
    out[0] = out[1] = n;
    return;
  }
  const int32_t cd = Chroma<D>(da, db);
  // The larger source offset maps to exactly cd and the other keeps its proportion: offsets 100
  // and -50 with cd = 40 give 168 and 108. The clamp matters at 8 bits, where cd = 128 in the
  // positive direction would reach 256.
  out[0] = ClampFull<D>(n + int32_t(int64_t(sa - n) * cd / cs));
  out[1] = ClampFull<D>(n + int32_t(int64_t(sb - n) * cd / cs));
}

/// The destination's hue at the source's chroma.
template <typename D>
inline void LabSat(int32_t sa, int32_t sb, int32_t da, int32_t db, int32_t* out) {
  const int32_t n = D::kNeutral, cs = Chroma<D>(sa, sb), cd = Chroma<D>(da, db);
  // A neutral destination has no direction to scale, so it stays neutral even under a strongly
  // coloured source.
  if (cd == 0) {
    out[0] = out[1] = n;
    return;
  }
  // Adding the half before a truncating division rounds negative offsets towards neutral: with cd
  // = 20 and cs = 40, +10 becomes +20 but -10 becomes (-400 + 10) / 20 = -19. For samples in range
  // an offset is at least -cs, which is no lower than -n, so an upper limit is enough.
  const int32_t a = n + int32_t((int64_t(da - n) * cs + (cd >> 1)) / cd);
  const int32_t b = n + int32_t((int64_t(db - n) * cs + (cd >> 1)) / cd);
  out[0] = a > D::kFull ? D::kFull : a;
  out[1] = b > D::kFull ? D::kFull : b;
}

// Changes the a and b planes alone; lightness is not passed in and keeps its value. kHue picks
// LabHue or LabSat at compile time.
template <typename D, bool kHue>
void WalkLab(const void* srcA, const void* srcB, const int32_t* constant, void* dstA, void* dstB, const void* mask,
             int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  typedef typename D::T T;
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const auto* sa = srcA ? PlaneRow<T>(srcA, r, srcRowBytes) : nullptr;
    // srcA alone decides between planes and constant, so srcB must be valid whenever srcA is
    // given, and constant must hold two values when it is not.
    const auto* sb = srcA ? PlaneRow<T>(srcB, r, srcRowBytes) : nullptr;
    auto* da = PlaneRow<T>(dstA, r, dstRowBytes);
    auto* db = PlaneRow<T>(dstB, r, dstRowBytes);
    const auto* m = mask ? PlaneRow<T>(mask, r, maskRowBytes) : nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t mv = m ? int32_t(m[c]) : D::kFull;
      if (mv == 0) continue;
      const int32_t a = sa ? int32_t(sa[c]) : constant[0], b = sa ? int32_t(sb[c]) : constant[1];
      const int32_t ad = da[c], bd = db[c];
      int32_t out[2];
      kHue ? LabHue<D>(a, b, ad, bd, out) : LabSat<D>(a, b, ad, bd, out);
      // Unlike WalkRgb, this blends even without a mask, using the full-scale weight.
      da[c] = T(D::Blend(ad, out[0], mv));
      db[c] = T(D::Blend(bd, out[1], mv));
    }
  }
}

// Saturate and desaturate in place.

template <typename D>
void Saturate(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
              int32_t maskRowBytes) {
  typedef typename D::T T;
  // Comes ahead of the size check, so the core slot is called even for an empty area. The in-place
  // routines below do the same; the blend walks above do not call it.
  WaitForCore();
  if (rows < 1 || columns < 1) return;
  for (int32_t y = 0; y < rows; ++y) {
    typename Unaligned<T>::type* p[3] = {PlaneRow<T>(r, y, rowBytes), PlaneRow<T>(g, y, rowBytes),
                                         PlaneRow<T>(b, y, rowBytes)};
    // The mask is required here, as there is no test for null.
    const auto* m = PlaneRow<T>(mask, y, maskRowBytes);
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t mv = m[x];
      if (mv == 0) continue;
      int32_t c[3] = {p[0][x], p[1][x], p[2][x]}, k[3];
      // l and n come from the untouched pixel: l is the luminosity to keep and n the gray part
      // that all channels share.
      const int32_t l = D::Lum(c), n = Min3(c);
      for (int i = 0; i < 3; ++i) k[i] = D::Scale(c[i] - n, mv);
      const int32_t lk = D::Lum(k);
      // Adds each channel's excess over the minimum, then takes the luminosity of that excess off
      // all three so the overall luminosity stays near l. In 16 bits a full mask doubles the
      // spread: {120, 100, 80} has k = {40, 20, 0}, so the spread grows from 40 to 80.
      for (int i = 0; i < 3; ++i) c[i] += k[i] - lk;
      // The wider spread can leave the range, and the cast to T would then wrap.
      ClipColor(c, l, D::kFull);
      for (int i = 0; i < 3; ++i) p[i][x] = T(c[i]);
    }
  }
}

// The counterpart of Saturate: it raises the darker channels towards the maximum, then lowers all
// three by the luminosity that added. Channels move closer together, and there is no ClipColor
// step.
template <typename D>
void Desaturate(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                int32_t maskRowBytes) {
  typedef typename D::T T;
  WaitForCore();
  if (rows < 1 || columns < 1) return;
  for (int32_t y = 0; y < rows; ++y) {
    typename Unaligned<T>::type* p[3] = {PlaneRow<T>(r, y, rowBytes), PlaneRow<T>(g, y, rowBytes),
                                         PlaneRow<T>(b, y, rowBytes)};
    const auto* m = PlaneRow<T>(mask, y, maskRowBytes);
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t mv = m[x];
      if (mv == 0) continue;
      const int32_t c[3] = {p[0][x], p[1][x], p[2][x]};
      // In 16 bits with a full mask, {200, 100, 40} has hi = 200 and k = {0, 50, 80}. The sums
      // {200, 150, 120} halve the spread from 160 to 80 before the common shift by lk.
      const int32_t hi = Max3(c);
      int32_t k[3];
      // Half of the scaled distance to the maximum (16-bit: one more bit of shift).
      for (int i = 0; i < 3; ++i)
        k[i] = sizeof(T) == 1 ? D::Scale(hi - c[i], mv) >> 1 : (mv * (hi - c[i]) + 16384) >> 16;
      const int32_t lk = D::Lum(k);
      for (int i = 0; i < 3; ++i) p[i][x] = T(c[i] + k[i] - lk);
    }
  }
}

// Moves gray towards kNeutral by up to half its distance, so contrast drops and a sample cannot
// cross the middle. WalkConst supplies the size check.
template <typename D>
void GrayDesaturate(void* gray, const void* mask, int32_t rows, int32_t columns, int32_t grayRowBytes,
                    int32_t maskRowBytes) {
  typedef typename D::T T;
  WaitForCore();
  const int32_t n = D::kNeutral;
  WalkConst<T, T>(gray, mask, rows, columns, grayRowBytes, maskRowBytes, [=](int32_t v, int32_t m) {
    if (m == 0) return v;
    // The two sides are handled apart so that the shift and Scale see non-negative values and
    // round alike: in 16 bits, 72 above or below neutral becomes 36 at full mask.
    return v >= n ? v - D::Scale((v - n) >> 1, m) : v + D::Scale((n - v) >> 1, m);
  });
}

/// Pushes a and b away from neutral; a pair pushed out of range is scaled back
/// towards neutral by the smaller room / distance ratio of its two channels.
template <typename D>
void LabSaturate(void* a, void* b, const void* mask, int32_t rows, int32_t columns, int32_t abRowBytes,
                 int32_t maskRowBytes) {
  typedef typename D::T T;
  WaitForCore();
  if (rows < 1 || columns < 1) return;
  const int32_t n = D::kNeutral, full = D::kFull;
  // The room above is 127 at 8 bits and 16383 at 16 bits, so a 16-bit channel scaled back from
  // above ends at 32767 at most, although 32768 itself counts as inside.
  const int32_t roomAbove = full - n - (sizeof(T) == 1 ? 0 : 1), roomBelow = n;
  for (int32_t y = 0; y < rows; ++y) {
    typename Unaligned<T>::type* p[2] = {PlaneRow<T>(a, y, abRowBytes), PlaneRow<T>(b, y, abRowBytes)};
    const auto* m = PlaneRow<T>(mask, y, maskRowBytes);
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t mv = m[x];
      if (mv == 0) continue;
      int32_t v[2], dist[2], room[2];
      bool inside = true;
      for (int i = 0; i < 2; ++i) {
        const int32_t c = p[i][x];
        // A full mask doubles the distance from neutral. The sum is held in 32 bits, so it can
        // pass the range and be tested below before it is stored.
        v[i] = c >= n ? c + D::Scale(c - n, mv) : c - D::Scale(n - c, mv);
        // A channel still in range gets the ratio 1 / 1. An overshooting one has less room than
        // distance, so its ratio is below 1 and it wins the comparison.
        if (v[i] > full) dist[i] = v[i] - n, room[i] = roomAbove, inside = false;
        else if (v[i] < 0) dist[i] = n - v[i], room[i] = roomBelow, inside = false;
        else dist[i] = 1, room[i] = 1;
      }
      if (!inside) {
        // Compares room[0] / dist[0] with room[1] / dist[1] by cross multiplication, which avoids
        // rounding in the choice.
        const int j = int64_t(room[0]) * dist[1] < int64_t(room[1]) * dist[0] ? 0 : 1;
        const int32_t dj = dist[j], rj = room[j];
        // Both channels shrink by the same ratio, which keeps the hue. At 8 bits, 328 and 228 have
        // j = 0, dj = 200 and rj = 127, and become 255 and 192. Each branch divides a non-negative
        // distance, so rounding is the same on both sides of neutral.
        for (int i = 0; i < 2; ++i)
          v[i] = v[i] <= n ? n - int32_t(((dj >> 1) + int64_t(rj) * (n - v[i])) / dj)
                           : n + int32_t((int64_t(rj) * (v[i] - n) + (dj >> 1)) / dj);
      }
      p[0][x] = T(v[0]);
      p[1][x] = T(v[1]);
    }
  }
}

}  // namespace

// Expands to six functions per mode: plane sources under Name and constant colours under Name2,
// each plain for 8 bits, Deep for 16 and Float. The names are pasted together, so they do not turn
// up in a text search.
#define BN_RGB_MODE(Name, mode)                                                                                    \
  void Name(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,        \
            int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {        \
    Masked<Depth8, mode>(s0, s1, s2, d0, d1, d2, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);     \
  }                                                                                                                \
  void Name##Deep(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,  \
                  int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {  \
    Masked<Depth16, mode>(s0, s1, s2, d0, d1, d2, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);    \
  }                                                                                                                \
  void Name##Float(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask, \
                   int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) { \
    MaskedF<mode>(s0, s1, s2, d0, d1, d2, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);            \
  }                                                                                                                \
  void Name##2(int32_t v0, int32_t v1, int32_t v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,   \
               int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes) {                                       \
    Const<Depth8, mode>(v0, v1, v2, d0, d1, d2, mask, rows, columns, dstRowBytes, maskRowBytes);                   \
  }                                                                                                                \
  void Name##2Deep(int32_t v0, int32_t v1, int32_t v2, void* d0, void* d1, void* d2, const void* mask,             \
                   int32_t rows, int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes) {                     \
    Const<Depth16, mode>(v0, v1, v2, d0, d1, d2, mask, rows, columns, dstRowBytes, maskRowBytes);                  \
  }                                                                                                                \
  void Name##2Float(float v0, float v1, float v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows,    \
                    int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes) {                                  \
    ConstF<mode>(v0, v1, v2, d0, d1, d2, mask, rows, columns, dstRowBytes, maskRowBytes);                          \
  }
// Adds the unmasked forms, marked 3, at the same three depths. It is separate so that a mode can
// go without them.
#define BN_RGB_MODE_FULL(Name, mode)                                                                               \
  void Name##3(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows,         \
               int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {                                        \
    Full<Depth8, mode>(s0, s1, s2, d0, d1, d2, rows, columns, srcRowBytes, dstRowBytes);                           \
  }                                                                                                                \
  void Name##3Deep(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows,     \
                   int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {                                    \
    Full<Depth16, mode>(s0, s1, s2, d0, d1, d2, rows, columns, srcRowBytes, dstRowBytes);                          \
  }                                                                                                                \
  void Name##3Float(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows,    \
                    int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {                                   \
    FullF<mode>(s0, s1, s2, d0, d1, d2, rows, columns, srcRowBytes, dstRowBytes);                                  \
  }

// Defines the plane and constant forms for one depth per use. Suffix may be empty, which yields
// the 8-bit names; there is no float form.
#define BN_LAB_MODE(Name, Suffix, D, kHue)                                                                         \
  void Name##Suffix(const void* sa, const void* sb, void* da, void* db, const void* mask, int32_t rows,            \
                    int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {             \
    WalkLab<D, kHue>(sa, sb, nullptr, da, db, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);        \
  }                                                                                                                \
  void Name##2##Suffix(int32_t va, int32_t vb, void* da, void* db, const void* mask, int32_t rows, int32_t columns, \
                       int32_t dstRowBytes, int32_t maskRowBytes) {                                                \
    const int32_t constant[2] = {va, vb};                                                                          \
    WalkLab<D, kHue>(nullptr, nullptr, constant, da, db, mask, rows, columns, 0, dstRowBytes, maskRowBytes);       \
  }

extern "C" {

// C linkage allows no overloads, so the pasted suffixes must keep the names distinct. RefBNSatOnly
// has no BN_RGB_MODE_FULL line and so no 3 forms.
BN_RGB_MODE(RefBNHueOnly, HueSatKernelsMode::kHue)
BN_RGB_MODE_FULL(RefBNHueOnly, HueSatKernelsMode::kHue)
BN_RGB_MODE(RefBNColorOnly, HueSatKernelsMode::kColor)
BN_RGB_MODE_FULL(RefBNColorOnly, HueSatKernelsMode::kColor)
BN_RGB_MODE(RefBNLuminosityOnly, HueSatKernelsMode::kLuminosity)
BN_RGB_MODE_FULL(RefBNLuminosityOnly, HueSatKernelsMode::kLuminosity)
BN_RGB_MODE(RefBNSatOnly, HueSatKernelsMode::kSaturation)

BN_LAB_MODE(RefBNLabHueOnly, , Depth8, true)
BN_LAB_MODE(RefBNLabHueOnly, Deep, Depth16, true)
BN_LAB_MODE(RefBNLabSatOnly, , Depth8, false)
BN_LAB_MODE(RefBNLabSatOnly, Deep, Depth16, false)

void RefBNLabHueOnly3(const void* sa, const void* sb, void* da, void* db, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t dstRowBytes) {
  // Both the constant and the mask are null: sa must therefore be valid, since WalkLab would read
  // the constant if it were null.
  WalkLab<Depth8, true>(sa, sb, nullptr, da, db, nullptr, rows, columns, srcRowBytes, dstRowBytes, 0);
}
void RefBNLabHueOnly3Deep(const void* sa, const void* sb, void* da, void* db, int32_t rows, int32_t columns,
                          int32_t srcRowBytes, int32_t dstRowBytes) {
  WalkLab<Depth16, true>(sa, sb, nullptr, da, db, nullptr, rows, columns, srcRowBytes, dstRowBytes, 0);
}

// The three planes share rowBytes and are changed in place; the mask has the planes' sample depth.
void RefBNSaturate(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                   int32_t maskRowBytes) {
  Saturate<Depth8>(r, g, b, mask, rows, columns, rowBytes, maskRowBytes);
}
void RefBNSaturateDeep(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                       int32_t maskRowBytes) {
  Saturate<Depth16>(r, g, b, mask, rows, columns, rowBytes, maskRowBytes);
}
void RefBNDesaturate(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns, int32_t rowBytes,
                     int32_t maskRowBytes) {
  Desaturate<Depth8>(r, g, b, mask, rows, columns, rowBytes, maskRowBytes);
}
void RefBNDesaturateDeep(void* r, void* g, void* b, const void* mask, int32_t rows, int32_t columns,
                         int32_t rowBytes, int32_t maskRowBytes) {
  Desaturate<Depth16>(r, g, b, mask, rows, columns, rowBytes, maskRowBytes);
}
// Takes just the a and b planes, which share abRowBytes; lightness is not involved.
void CLabSaturate(void* a, void* b, const void* mask, int32_t rows, int32_t columns, int32_t abRowBytes,
                  int32_t maskRowBytes) {
  LabSaturate<Depth8>(a, b, mask, rows, columns, abRowBytes, maskRowBytes);
}
void CLabSaturateDeep(void* a, void* b, const void* mask, int32_t rows, int32_t columns, int32_t abRowBytes,
                      int32_t maskRowBytes) {
  LabSaturate<Depth16>(a, b, mask, rows, columns, abRowBytes, maskRowBytes);
}
void CGrayDesaturate(void* gray, const void* mask, int32_t rows, int32_t columns, int32_t grayRowBytes,
                     int32_t maskRowBytes) {
  GrayDesaturate<Depth8>(gray, mask, rows, columns, grayRowBytes, maskRowBytes);
}
void CGrayDesaturateDeep(void* gray, const void* mask, int32_t rows, int32_t columns, int32_t grayRowBytes,
                         int32_t maskRowBytes) {
  GrayDesaturate<Depth16>(gray, mask, rows, columns, grayRowBytes, maskRowBytes);
}

}  // extern "C"
