// BlendRangeKernels.cpp - masks weighted by a range of levels of one channel, of the luminance of three
// channels or of that luminance times a fourth, at 8-bit (a weight table), 16-bit and float depth
// (four levels, ramps worked out per pixel).
#include "formats/kernels/blend/BlendWalk.h"
#include "formats/kernels/blend/LayerBlend.h"

using namespace BNKernels;

namespace {

/// A kernel of the blend table, called through its slot.
template <typename Fn, typename... A>
inline void Call(int slot, A... args) {
  // Going through the table instead of calling the function by name runs whatever kernel the slot
  // holds at that moment. Fn must be the exact type of the stored function, and the slot must be
  // filled before the call. The arguments are deduced by value and converted to the parameter
  // types of Fn.
  BNSlot<Fn>(BNBlend, slot)(args...);
}

/// Walks channels planes (1, 3 or 4), the mask and, when given, the strength plane;
/// m = op(v0, v1, v2, v3, m, g) per pixel (g the full value without a strength plane).
template <typename T, int Channels, typename Op>
void WalkRange(const void* const* c, void* mask, const void* strength, int32_t rows, int32_t columns,
               int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes, Op op) {
  // An empty or negative size returns before any plane pointer is used, so the planes may then be
  // null.
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const typename Unaligned<T>::type* row[4] = {};
    // All source planes share one row stride; just the first Channels entries are set, and the
    // rest of row stays null.
    for (int i = 0; i < Channels; ++i) row[i] = PlaneRow<T>(c[i], r, srcRowBytes);
    auto* m = PlaneRow<T>(mask, r, maskRowBytes);
    const auto* g = strength ? PlaneRow<T>(strength, r, strengthRowBytes) : nullptr;
    for (int32_t x = 0; x < columns; ++x) {
      // Entries beyond Channels stay 0, so op gets a full array of four whatever the channel
      // count.
      T v[4] = {};
      for (int i = 0; i < Channels; ++i) v[i] = row[i][x];
      // Without a strength plane op receives g as 0 together with a false flag. An op that takes 0
      // to mean no effect must therefore test the flag first, as RangeDeep and RangeFloat do. The
      // mask element goes in by reference and is changed in place; an op that returns early leaves
      // it as it was.
      op(v, m[x], g ? T(g[x]) : T(0), g != nullptr);
    }
  }
}

// ---- 8-bit ---------------------------------------------------------------------------

template <int Channels>
inline int32_t Judge8(const uint8_t* v) {
  // Reduces a pixel to the one level the weight is looked up by: the sample itself, the luminance
  // of three samples, or that luminance scaled by the fourth. The result indexes the weight table
  // directly, so it has to stay within 0..255 and the table needs 256 entries.
  if (Channels == 1) return v[0];
  const int32_t l = Lum8(v[0], v[1], v[2]);
  return Channels == 3 ? l : mul8(l, v[3]);
}

// Scales each mask value by the table weight of the pixel's level. The strength arguments are
// passed as null and 0, and the op ignores them.
template <int Channels>
void LUTPlain(const void* const* c, void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
              int32_t maskRowBytes, const uint8_t* table) {
  WalkRange<uint8_t, Channels>(c, mask, nullptr, rows, columns, srcRowBytes, maskRowBytes, 0,
                               [table](const uint8_t* v, auto& m, uint8_t, bool) {
                                 // A zero mask stays zero under any weight, so this skips the
                                 // luminance work without changing the result. With one channel
                                 // there is no luminance to save and the product is simply taken.
                                 if (Channels > 1 && m == 0) return;
                                 m = uint8_t(mul8(m, table[Judge8<Channels>(v)]));
                               });
}
// Takes away a share of the mask instead of scaling it directly: the loss is the mask times the
// missing weight, and strength scales that loss. A table weight of 255 leaves 255 - 255 = 0 to
// lose, so the mask is kept at any strength. The inner product is rounded before strength is
// applied, so changing the order of the two mul8 calls can change results.
template <int Channels>
void LUTStrength(const void* const* c, void* mask, const void* strength, int32_t rows, int32_t columns,
                 int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes, const uint8_t* table) {
  WalkRange<uint8_t, Channels>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes,
                               [table](const uint8_t* v, auto& m, uint8_t g, bool) {
                                 if (g == 0 || (Channels > 1 && m == 0)) return;
                                 m = uint8_t(m - mul8(g, mul8(m, 255 - table[Judge8<Channels>(v)])));
                               });
}

// ---- 16-bit ----------------------------------------------------------------------------

struct Ramps16 {
  // The four levels on the 0..32768 scale, with p1 <= p2 and p3 <= p4. The two pairs are not
  // ordered against each other; Weight uses their relation to pick its mode.
  int32_t p1, p2, p3, p4;
  explicit Ramps16(const BlendRangeLevels& l) {
    // Maps a level of 0..255 to 0..32768, rounding halves up: 0 gives 0, 1 gives 129, 128 gives
    // 16448 and 255 gives (65535 + 1) >> 1 = 32768.
    const auto w = [](int32_t x) { return (x * 257 + 1) >> 1; };
    p1 = w(l.rise1 < l.rise2 ? l.rise1 : l.rise2);
    p2 = w(l.rise1 < l.rise2 ? l.rise2 : l.rise1);
    p3 = w(l.fall1 < l.fall2 ? l.fall1 : l.fall2);
    p4 = w(l.fall1 < l.fall2 ? l.fall2 : l.fall1);
  }
  // Combines a rising ramp over p1..p2 with a falling one over p3..p4 into a weight of 0..32768.
  // Levels 0, 0 for the rise and 255, 255 for the fall give full weight to every sample from 0 to
  // 32768.
  int32_t Weight(int32_t v) const {
    // The ramp starts from zero at p1 - 1, so p1 itself already has some weight. With p1 = 0 and
    // p2 = 129, v = 64 gives 65 * 32768 / 130 = 16384. If p1 equals p2 the middle case is never
    // reached and the ramp is a hard step, and the divisor is at least 1. The product reaches at
    // most 32768 * 32768, which fits in 32 bits.
    const int32_t rise = v <= p1 - 1 ? 0 : v < p2 ? (v - p1 + 1) * 32768 / (p2 - p1 + 1) : 32768;
    // Mirror of the rise: p4 still has some weight and p4 + 1 has none.
    const int32_t fall = v <= p3 ? 32768 : v < p4 + 1 ? (p4 + 1 - v) * 32768 / (p4 + 1 - p3) : 0;
    // When the fall ends below the start of the rise, the larger ramp wins and the range is
    // inverted: both ends are kept and the gap is cut. With fall levels 50, 50 (6425) and rise
    // levels 200, 200 (25700), v = 10000 gets 0 while 5000 and 30000 get full weight. Otherwise
    // the smaller ramp wins and the band between them is kept.
    return p4 < p1 ? (rise > fall ? rise : fall) : (rise < fall ? rise : fall);
  }
};

// Same reduction as Judge8 on the 0..32768 scale, but the result goes to Ramps16::Weight instead
// of a table index.
template <int Channels>
inline int32_t Judge16(const uint16_t* v) {
  if (Channels == 1) return v[0];
  const int32_t l = Lum16(v[0], v[1], v[2]);
  return Channels == 3 ? l : mul16(v[3], l);
}

// Builds the ramps once per call and works out a weight per pixel. The levels are read before
// WalkRange checks the size, so the pointer must be valid even for an empty rectangle.
template <int Channels>
void RangeDeep(const void* const* c, void* mask, const void* strength, int32_t rows, int32_t columns,
               int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes, const BlendRangeLevels* levels) {
  const Ramps16 ramps(*levels);
  WalkRange<uint16_t, Channels>(
      c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes,
      [&ramps](const uint16_t* v, auto& m, uint16_t g, bool withStrength) {
        if (withStrength) {
          if (g == 0 || (Channels > 1 && m == 0)) return;
          // Same loss form as LUTStrength, with 32768 as the full value: a weight of 32768 leaves
          // nothing to lose and the mask is unchanged.
          m = uint16_t(m - mul16(g, mul16(m, 32768 - ramps.Weight(Judge16<Channels>(v)))));
        } else {
          if (Channels > 1 && m == 0) return;
          m = uint16_t(mul16(m, ramps.Weight(Judge16<Channels>(v))));
        }
      });
}

// ---- Float ------------------------------------------------------------------------------

struct RampsF {
  // Sorted within each pair as in Ramps16, but on a 0..1 scale.
  float q1, q2, q3, q4;
  explicit RampsF(const BlendRangeLevels& l) {
    // The cast keeps the low byte, so levels belong in 0..255; 256 would count as 0 here, while
    // Ramps16 makes no such cut. Level 51 becomes about 0.2.
    const auto q = [](int16_t x) { return float(uint8_t(x)) * 0.003921569f; };
    q1 = q(l.rise1 < l.rise2 ? l.rise1 : l.rise2);
    q2 = q(l.rise1 < l.rise2 ? l.rise2 : l.rise1);
    q3 = q(l.fall1 < l.fall2 ? l.fall1 : l.fall2);
    q4 = q(l.fall1 < l.fall2 ? l.fall2 : l.fall1);
  }
  float Weight(float v) const {
    // Both outer ends move out by about 1/32768, the float counterpart of p1 - 1 and p4 + 1 in
    // Ramps16. This also keeps the divisors below above zero when the two levels of a pair are
    // equal, turning the step into a very steep ramp.
    const float e = 0.000030517578f, low = q1 - e, high = q4 + e;
    const float rise = v <= low ? 0.0f : v >= q2 ? 1.0f : (v - low) / (q2 - low);
    // Samples are not clamped: with both fall levels at 255, a sample of 1.5 lies above high and
    // gets weight 0.
    const float fall = v <= q3 ? 1.0f : v >= high ? 0.0f : (high - v) / (high - q3);
    // Same choice as in Ramps16 with the test turned round: the smaller ramp for a normal band,
    // also when q1 equals q4, and the larger one for an inverted range.
    return q1 <= q4 ? (rise < fall ? rise : fall) : (rise > fall ? rise : fall);
  }
};

// The fourth sample multiplies the luminance directly, with no rounding or clamping, so values
// outside 0..1 reach the ramps as they are.
template <int Channels>
inline float JudgeF(const float* v) {
  if (Channels == 1) return v[0];
  const float l = LumF(v[0], v[1], v[2]);
  return Channels == 3 ? l : l * v[3];
}

// Float counterpart of RangeDeep, and it too reads the levels before the size is checked.
template <int Channels>
void RangeFloat(const void* const* c, void* mask, const void* strength, int32_t rows, int32_t columns,
                int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes, const BlendRangeLevels* levels) {
  const RampsF ramps(*levels);
  WalkRange<float, Channels>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes,
                             [&ramps](const float* v, auto& m, float g, bool withStrength) {
                               const float mv = m;
                               if (withStrength) {
                                 // Zero or negative strength leaves the mask alone. With several
                                 // channels so does a zero or negative mask, while the
                                 // single-channel form still computes a product for it.
                                 if (g <= 0.0f || (Channels > 1 && mv <= 0.0f)) return;
                                 // With a mask of 0.8, a weight of 0.25 and a strength of 0.5, the
                                 // loss is 0.5 * (0.75 * 0.8) = 0.3 and the mask becomes 0.5. At
                                 // strength 1 the result is 0.2, the same as weight times mask
                                 // below.
                                 m = mv - g * ((1.0f - ramps.Weight(JudgeF<Channels>(v))) * mv);
                               } else {
                                 if (Channels > 1 && mv <= 0.0f) return;
                                 m = ramps.Weight(JudgeF<Channels>(v)) * mv;
                               }
                             });
}

}  // namespace

extern "C" {

// ---- 8-bit ------------------------------------------------------------------------------

void CLUTBlendRange1(const void* c0, void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t maskRowBytes, const uint8_t* table) {
  // The planes are gathered in an array so that one template body serves each channel count; the
  // array length must match the template argument.
  const void* c[1] = {c0};
  LUTPlain<1>(c, mask, rows, columns, srcRowBytes, maskRowBytes, table);
}
void CLUTBlendRange3(const void* c0, const void* c1, const void* c2, void* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t maskRowBytes, const uint8_t* table) {
  const void* c[3] = {c0, c1, c2};
  LUTPlain<3>(c, mask, rows, columns, srcRowBytes, maskRowBytes, table);
}
void CLUTBlendRange4(const void* c0, const void* c1, const void* c2, const void* c3, void* mask, int32_t rows,
                     int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes, const uint8_t* table) {
  const void* c[4] = {c0, c1, c2, c3};
  LUTPlain<4>(c, mask, rows, columns, srcRowBytes, maskRowBytes, table);
}
// With a strength plane this runs the loss form; without one it hands over to the plain kernel
// through its slot. The two unnamed trailing parameters are not used, but they belong to the
// signature that callers of the slot pass.
void CLUTBlendRange1A(const void* c0, void* mask, const void* strength, int32_t rows, int32_t columns,
                      int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes, const uint8_t* table,
                      int32_t, int16_t) {
  if (strength == nullptr) {
    Call<decltype(&CLUTBlendRange1)>(kBNLUTBlendRange1, c0, mask, rows, columns, srcRowBytes, maskRowBytes, table);
    return;
  }
  const void* c[1] = {c0};
  LUTStrength<1>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes, table);
}
void CLUTBlendRange3A(const void* c0, const void* c1, const void* c2, void* mask, const void* strength,
                      int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,
                      int32_t strengthRowBytes, const uint8_t* table, int32_t, int16_t) {
  if (strength == nullptr) {
    Call<decltype(&CLUTBlendRange3)>(kBNLUTBlendRange3, c0, c1, c2, mask, rows, columns, srcRowBytes, maskRowBytes,
                                     table);
    return;
  }
  const void* c[3] = {c0, c1, c2};
  LUTStrength<3>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes, table);
}
// Sends incomplete input on to a simpler kernel: no fourth plane goes to the three-channel form,
// no strength to the plain one. Both extra arguments are passed along because the slot of
// CLUTBlendRange3A has them in its signature.
void CLUTBlendRange4A(const void* c0, const void* c1, const void* c2, const void* c3, void* mask,
                      const void* strength, int32_t rows, int32_t columns, int32_t srcRowBytes,
                      int32_t maskRowBytes, int32_t strengthRowBytes, const uint8_t* table, int32_t extra1,
                      int16_t extra2) {
  // This test has to come before the one for strength. With both pointers null the call goes to
  // CLUTBlendRange3A and from there to CLUTBlendRange3; the other order would reach
  // CLUTBlendRange4 with a null plane, which it reads without a check.
  if (c3 == nullptr) {
    Call<decltype(&CLUTBlendRange3A)>(kBNLUTBlendRange3A, c0, c1, c2, mask, strength, rows, columns, srcRowBytes,
                                      maskRowBytes, strengthRowBytes, table, extra1, extra2);
    return;
  }
  if (strength == nullptr) {
    Call<decltype(&CLUTBlendRange4)>(kBNLUTBlendRange4, c0, c1, c2, c3, mask, rows, columns, srcRowBytes,
                                     maskRowBytes, table);
    return;
  }
  const void* c[4] = {c0, c1, c2, c3};
  LUTStrength<4>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes, table);
}

// ---- 16-bit and float, one function body per depth ------------------------------------------

#define BN_RANGE_MEMBERS(Suffix, Body)                                                                              \
  void CBlendRange1##Suffix(const void* c0, void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,        \
                            int32_t maskRowBytes, const BlendRangeLevels* levels) {                                \
    const void* c[1] = {c0};                                                                                       \
    Body<1>(c, mask, nullptr, rows, columns, srcRowBytes, maskRowBytes, 0, levels);                                \
  }                                                                                                                \
  void CBlendRange3##Suffix(const void* c0, const void* c1, const void* c2, void* mask, int32_t rows,              \
                            int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,                            \
                            const BlendRangeLevels* levels) {                                                      \
    const void* c[3] = {c0, c1, c2};                                                                               \
    Body<3>(c, mask, nullptr, rows, columns, srcRowBytes, maskRowBytes, 0, levels);                                \
  }                                                                                                                \
  void CBlendRange4##Suffix(const void* c0, const void* c1, const void* c2, const void* c3, void* mask,            \
                            int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,              \
                            const BlendRangeLevels* levels) {                                                      \
    const void* c[4] = {c0, c1, c2, c3};                                                                           \
    Body<4>(c, mask, nullptr, rows, columns, srcRowBytes, maskRowBytes, 0, levels);                                \
  }                                                                                                                \
  void CBlendRange1A##Suffix(const void* c0, void* mask, const void* strength, int32_t rows, int32_t columns,      \
                             int32_t srcRowBytes, int32_t maskRowBytes, int32_t strengthRowBytes,                  \
                             const BlendRangeLevels* levels) {                                                     \
    if (strength == nullptr) {                                                                                     \
      Call<decltype(&CBlendRange1##Suffix)>(kBNBlendRange1##Suffix, c0, mask, rows, columns, srcRowBytes,          \
                                            maskRowBytes, levels);                                                 \
      return;                                                                                                      \
    }                                                                                                              \
    const void* c[1] = {c0};                                                                                       \
    Body<1>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes, levels);                \
  }                                                                                                                \
  void CBlendRange3A##Suffix(const void* c0, const void* c1, const void* c2, void* mask, const void* strength,     \
                             int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t maskRowBytes,             \
                             int32_t strengthRowBytes, const BlendRangeLevels* levels) {                           \
    if (strength == nullptr) {                                                                                     \
      Call<decltype(&CBlendRange3##Suffix)>(kBNBlendRange3##Suffix, c0, c1, c2, mask, rows, columns, srcRowBytes,  \
                                            maskRowBytes, levels);                                                 \
      return;                                                                                                      \
    }                                                                                                              \
    const void* c[3] = {c0, c1, c2};                                                                               \
    Body<3>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes, levels);                \
  }                                                                                                                \
  void CBlendRange4A##Suffix(const void* c0, const void* c1, const void* c2, const void* c3, void* mask,           \
                             const void* strength, int32_t rows, int32_t columns, int32_t srcRowBytes,             \
                             int32_t maskRowBytes, int32_t strengthRowBytes, const BlendRangeLevels* levels) {     \
    if (c3 == nullptr) {                                                                                           \
      Call<decltype(&CBlendRange3A##Suffix)>(kBNBlendRange3A##Suffix, c0, c1, c2, mask, strength, rows, columns,   \
                                             srcRowBytes, maskRowBytes, strengthRowBytes, levels);                 \
      return;                                                                                                      \
    }                                                                                                              \
    if (strength == nullptr) {                                                                                     \
      Call<decltype(&CBlendRange4##Suffix)>(kBNBlendRange4##Suffix, c0, c1, c2, c3, mask, rows, columns,           \
                                            srcRowBytes, maskRowBytes, levels);                                    \
      return;                                                                                                      \
    }                                                                                                              \
    const void* c[4] = {c0, c1, c2, c3};                                                                           \
    Body<4>(c, mask, strength, rows, columns, srcRowBytes, maskRowBytes, strengthRowBytes, levels);                \
  }

// Each line defines six C functions: one, three and four channels, each with and without strength.
// The suffix is pasted into both the function names and the slot constants, so a new depth needs
// all the matching kBN constants and a Body template with the parameters of RangeDeep. The null
// handling follows the 8-bit functions, including the test of c3 before strength, but there are no
// extra arguments to forward.
BN_RANGE_MEMBERS(Deep, RangeDeep)
BN_RANGE_MEMBERS(Float, RangeFloat)

#undef BN_RANGE_MEMBERS

}  // extern "C"
