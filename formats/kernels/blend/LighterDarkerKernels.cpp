// LighterDarkerKernels.cpp - lighter colour and darker colour: the whole source colour replaces the
// destination colour where it is lighter (darker) by one brightness metric over all channels.
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/BlendWalk.h"

#include <type_traits>

using namespace BNKernels;

namespace {

enum class Mode { kLighter, kDarker };

// Each model pairs a sample type with the metric that Walk compares. Metric receives the channels
// already widened, in plane order, and a larger result counts as lighter.
struct Rgb8 {
  typedef uint8_t T;
  static int32_t Metric(const int32_t* c) { return Lum8(c[0], c[1], c[2]); }
};
struct Rgb16 {
  typedef uint16_t T;
  static int32_t Metric(const int32_t* c) { return Lum16(c[0], c[1], c[2]); }
};
struct RgbF {
  typedef float T;
  static float Metric(const float* c) { return LumF(c[0], c[1], c[2]); }
};
// C, M and Y weighted as R, G and B, times K.
struct Cmyk8 {
  typedef uint8_t T;
  // A larger K sample counts as lighter: a weighted sum of 200 with K = 128 gives about 100, and K
  // = 0 gives 0 whatever the other three hold.
  static int32_t Metric(const int32_t* c) { return mul8(Lum8(c[0], c[1], c[2]), c[3]); }
};
struct Cmyk16 {
  typedef uint16_t T;
  static int32_t Metric(const int32_t* c) { return uint16_t(mul16(Lum16(c[0], c[1], c[2]), c[3])); }
};
// Only the first channel decides for Lab data. The other two do not affect the comparison but are
// still replaced along with it.
struct Lab8 {
  typedef uint8_t T;
  static int32_t Metric(const int32_t* c) { return c[0]; }
};
struct Lab16 {
  typedef uint16_t T;
  static int32_t Metric(const int32_t* c) { return c[0]; }
};

// Integer samples are computed in int32_t so that differences may go negative without wrapping;
// float samples stay float.
template <typename T>
using Value = typename std::conditional<std::is_same<T, float>::value, float, int32_t>::type;

// T cannot be deduced from the parameters, so callers name it. The sample size then picks the
// matching blend at compile time, and the coverage m must be on the scale of that depth.
template <typename T>
inline Value<T> Mix(Value<T> d, Value<T> s, Value<T> m) {
  if constexpr (sizeof(T) == 1) return blend8(d, s, m);
  else if constexpr (sizeof(T) == 2) return blend16(d, s, m);
  else return d + (s - d) * m;
}

template <Mode mode, typename V>
inline bool Acts(V src, V dst) {
  // Both comparisons are strict, so a source of equal brightness leaves the destination as it is
  // in either mode.
  return mode == Mode::kLighter ? dst < src : src < dst;
}

/// One walk for every member: source planes (or constant values when src is
/// null), destination planes, an optional mask (of the data's depth, null for
/// the full members).
template <typename Model, Mode mode, int kChannels>
void Walk(const void* const* src, const Value<typename Model::T>* values, void* const* dst, const void* mask,
          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  typedef typename Model::T T;
  typedef Value<T> V;
  // An empty rectangle returns before any pointer is used.
  if (rows < 1 || columns < 1) return;
  V constant[kChannels] = {};
  V constantMetric = 0;
  // Without source planes, values must point to kChannels entries. The metric of the constant is
  // the same for every pixel, so it is worked out once here.
  if (!src) {
    for (int k = 0; k < kChannels; ++k) constant[k] = values[k];
    constantMetric = Model::Metric(constant);
  }
  for (int32_t r = 0; r < rows; ++r) {
    // Samples are read through the unaligned type, as row strides are counted in bytes and need
    // not be multiples of the sample size. The source pointers stay null in the constant case and
    // are not read then.
    const typename Unaligned<T>::type* s[kChannels] = {};
    typename Unaligned<T>::type* d[kChannels];
    // One source stride and one destination stride serve all planes, so the planes of a side must
    // share the same row layout.
    for (int k = 0; k < kChannels; ++k) {
      if (src) s[k] = PlaneRow<T>(src[k], r, srcRowBytes);
      d[k] = PlaneRow<T>(dst[k], r, dstRowBytes);
    }
    const auto* m = mask ? PlaneRow<T>(mask, r, maskRowBytes) : nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      // Zero coverage skips the pixel before any channel is loaded, so its destination is not
      // rewritten.
      if (m && m[c] == 0) continue;
      // All channels are loaded before any is stored, because the metric needs the whole old
      // colour and the mix below must not see values already replaced.
      V sc[kChannels], dc[kChannels];
      for (int k = 0; k < kChannels; ++k) {
        sc[k] = src ? V(s[k][c]) : constant[k];
        dc[k] = d[k][c];
      }
      // The decision is made once per pixel and holds for every channel. In lighter mode a Lab
      // source with a first channel of 150 over 120 brings its other two channels along, even if
      // those are smaller.
      if (!Acts<mode>(src ? Model::Metric(sc) : constantMetric, Model::Metric(dc))) continue;
      for (int k = 0; k < kChannels; ++k) {
        // With a mask the chosen source is mixed in by its coverage; without one, integer samples
        // are stored directly. Float samples keep the form d + (s - d), which can round
        // differently from s: a source of 2^-30 over 1.0 gives 0. Simplifying it to a plain copy
        // would change such results.
        if (m) d[k][c] = T(Mix<T>(dc[k], sc[k], V(m[c])));
        else if constexpr (std::is_same<T, float>::value) d[k][c] = dc[k] + (sc[k] - dc[k]);
        else d[k][c] = T(sc[k]);
      }
    }
  }
}

template <typename Model, Mode mode>
void Masked3(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, const void* mask,
             int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // The separate plane pointers are gathered into arrays so that Walk can loop over channels. A
  // null mask is accepted and acts as full coverage.
  const void* const src[3] = {s0, s1, s2};
  void* const dst[3] = {d0, d1, d2};
  Walk<Model, mode, 3>(src, nullptr, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}

template <typename Model, Mode mode, typename V>
void Const3(V v0, V v1, V v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows, int32_t columns,
            int32_t dstRowBytes, int32_t maskRowBytes) {
  // The values must be on the scale of the model's samples, since they are stored without any
  // conversion of range. A null source then selects them in Walk, and the source stride of 0 is
  // not used.
  const Value<typename Model::T> values[3] = {v0, v1, v2};
  void* const dst[3] = {d0, d1, d2};
  Walk<Model, mode, 3>(nullptr, values, dst, mask, rows, columns, 0, dstRowBytes, maskRowBytes);
}

template <typename Model, Mode mode>
void Full3(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows,
           int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {
  const void* const src[3] = {s0, s1, s2};
  void* const dst[3] = {d0, d1, d2};
  // The null mask makes Walk replace the chosen pixels completely, and its stride of 0 is not
  // used.
  Walk<Model, mode, 3>(src, nullptr, dst, nullptr, rows, columns, srcRowBytes, dstRowBytes, 0);
}

template <typename Model, Mode mode>
void Masked4(const void* s0, const void* s1, const void* s2, const void* s3, void* d0, void* d1, void* d2, void* d3,
             const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
             int32_t maskRowBytes) {
  // K travels as the fourth channel, so it is replaced or mixed with the other three and never
  // left behind from the old colour.
  const void* const src[4] = {s0, s1, s2, s3};
  void* const dst[4] = {d0, d1, d2, d3};
  Walk<Model, mode, 4>(src, nullptr, dst, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}

}  // namespace

// Each use defines three functions: a masked one, one with the digit 2 for constant sources and
// one with the digit 3 without a mask. RefBNLighterColor with Deep yields RefBNLighterColorDeep,
// RefBNLighterColor2Deep and RefBNLighterColor3Deep. The last macro argument is the type of the
// constants and hides the Value alias inside the macro.
#define BN_COLOUR_PAIR(Name, Suffix, Model, M, Value)                                                              \
  void Name##Suffix(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2,                  \
                    const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,     \
                    int32_t maskRowBytes) {                                                                        \
    Masked3<Model, M>(s0, s1, s2, d0, d1, d2, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);        \
  }                                                                                                                \
  void Name##2##Suffix(Value v0, Value v1, Value v2, void* d0, void* d1, void* d2, const void* mask, int32_t rows, \
                       int32_t columns, int32_t dstRowBytes, int32_t maskRowBytes) {                               \
    Const3<Model, M>(v0, v1, v2, d0, d1, d2, mask, rows, columns, dstRowBytes, maskRowBytes);                      \
  }                                                                                                                \
  void Name##3##Suffix(const void* s0, const void* s1, const void* s2, void* d0, void* d1, void* d2, int32_t rows, \
                       int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes) {                                \
    Full3<Model, M>(s0, s1, s2, d0, d1, d2, rows, columns, srcRowBytes, dstRowBytes);                              \
  }

extern "C" {

// An empty suffix gives the 8-bit names. The constant type has to match the model's working type,
// int32_t for integer samples and float for RgbF, because the braces in Const3 do not allow
// narrowing.
BN_COLOUR_PAIR(RefBNLighterColor, , Rgb8, Mode::kLighter, int32_t)
BN_COLOUR_PAIR(RefBNLighterColor, Deep, Rgb16, Mode::kLighter, int32_t)
BN_COLOUR_PAIR(RefBNLighterColor, Float, RgbF, Mode::kLighter, float)
BN_COLOUR_PAIR(RefBNDarkerColor, , Rgb8, Mode::kDarker, int32_t)
BN_COLOUR_PAIR(RefBNDarkerColor, Deep, Rgb16, Mode::kDarker, int32_t)
BN_COLOUR_PAIR(RefBNDarkerColor, Float, RgbF, Mode::kDarker, float)

void RefBNLighterColorCMYK(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm, void* dy,
                           void* dk, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                           int32_t dstRowBytes, int32_t maskRowBytes) {
  // The CMYK functions exist only in the form with source planes and a mask parameter; passing a
  // null mask gives full replacement.
  Masked4<Cmyk8, Mode::kLighter>(c, m, y, k, dc, dm, dy, dk, mask, rows, columns, srcRowBytes, dstRowBytes,
                                 maskRowBytes);
}
void RefBNLighterColorCMYKDeep(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm,
                               void* dy, void* dk, const void* mask, int32_t rows, int32_t columns,
                               int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  // Mask samples are 16-bit here, like the data, so maskRowBytes has to cover two bytes per pixel.
  Masked4<Cmyk16, Mode::kLighter>(c, m, y, k, dc, dm, dy, dk, mask, rows, columns, srcRowBytes, dstRowBytes,
                                  maskRowBytes);
}
void RefBNDarkerColorCMYK(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm, void* dy,
                          void* dk, const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes, int32_t maskRowBytes) {
  // Darker mode compares the same metric the other way round, so a source with K = 0 has metric 0
  // and replaces any destination with a larger one.
  Masked4<Cmyk8, Mode::kDarker>(c, m, y, k, dc, dm, dy, dk, mask, rows, columns, srcRowBytes, dstRowBytes,
                                maskRowBytes);
}
void RefBNDarkerColorCMYKDeep(const void* c, const void* m, const void* y, const void* k, void* dc, void* dm,
                              void* dy, void* dk, const void* mask, int32_t rows, int32_t columns,
                              int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes) {
  Masked4<Cmyk16, Mode::kDarker>(c, m, y, k, dc, dm, dy, dk, mask, rows, columns, srcRowBytes, dstRowBytes,
                                 maskRowBytes);
}

void RefBNLighterColorLAB(const void* l, const void* a, const void* b, void* dl, void* da, void* db, const void* mask,
                          int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                          int32_t maskRowBytes) {
  // The L plane must come first, since the Lab metric reads channel 0 alone; the order of the
  // other two matters only in matching source to destination.
  Masked3<Lab8, Mode::kLighter>(l, a, b, dl, da, db, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}
void RefBNLighterColorLABDeep(const void* l, const void* a, const void* b, void* dl, void* da, void* db,
                              const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes, int32_t maskRowBytes) {
  Masked3<Lab16, Mode::kLighter>(l, a, b, dl, da, db, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}
void RefBNDarkerColorLAB(const void* l, const void* a, const void* b, void* dl, void* da, void* db, const void* mask,
                         int32_t rows, int32_t columns, int32_t srcRowBytes, int32_t dstRowBytes,
                         int32_t maskRowBytes) {
  Masked3<Lab8, Mode::kDarker>(l, a, b, dl, da, db, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}
void RefBNDarkerColorLABDeep(const void* l, const void* a, const void* b, void* dl, void* da, void* db,
                             const void* mask, int32_t rows, int32_t columns, int32_t srcRowBytes,
                             int32_t dstRowBytes, int32_t maskRowBytes) {
  Masked3<Lab16, Mode::kDarker>(l, a, b, dl, da, db, mask, rows, columns, srcRowBytes, dstRowBytes, maskRowBytes);
}

}  // extern "C"
