// HueSatKernels.cpp - hue, saturation and lightness adjustments through hue-indexed tables, for
// hexcone RGB at 8-bit, Deep and float depth and for square-hue Lab at 8-bit and Deep depth.
#include "formats/kernels/convert/BNColourModels.h"

#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/core/BNCore.h"

#include <math.h>
#include <string.h>

#include <algorithm>

using namespace BNKernels;

namespace {

template <typename T>
inline T HueSatKernelsGet(const void* plane, ptrdiff_t offset) {
  T v;
  memcpy(&v, static_cast<const uint8_t*>(plane) + offset, sizeof v);
  return v;
}
template <typename T>
inline void HueSatKernelsPut(void* plane, ptrdiff_t offset, T v) {
  memcpy(static_cast<uint8_t*>(plane) + offset, &v, sizeof v);
}

// Six sextants of 4096, three thirds of 8192 or four quadrants of 6144; the RGB and Lab kernels
// below rely on each of these splits.
constexpr int32_t kTurn = 24576;  // one turn of the Deep hue

// A 4097-entry pre-map read at a Deep sample (kept at 32768 or below) with interpolation.
inline int32_t PreMap(const uint16_t* t, int32_t x) {
  x = std::min(x, 32768);
  const int32_t i = x >> 3, f = x & 7;
  // A sample of 32768 lands on entry 4096 with f = 0, so this return keeps the read of t[i + 1]
  // inside the table.
  if (f == 0) return t[i];
  return t[i] + ((f * (int32_t(t[i + 1]) - int32_t(t[i])) + 4) >> 3);
}

// A 1537-entry hue-indexed table read at a Deep hue 0..24575.
template <typename E>
inline int32_t AtHue(const E* t, int32_t h) {
  // The highest hue, 24575, gives i = 1535, so entry 1536 is only ever the right-hand neighbour
  // and closes the circle.
  const int32_t i = h >> 4, f = h & 15;
  return int32_t(t[i]) + ((f * (int32_t(t[i + 1]) - int32_t(t[i])) + 8) >> 4);
}

// The hue table read around the circle: a step of more than three quarters
// of a turn between neighbours goes the short way; the result is 0..24575.
inline int32_t HueAtHue(const uint16_t* t, int32_t h) {
  const int32_t i = h >> 4, f = h & 15;
  int32_t t0 = t[i], d = int32_t(t[i + 1]) - t0;
  // From 400 to 24000 the step is 23600, so t0 becomes 24976 and d becomes -976; halfway, at f =
  // 8, the result is 24976 - 488 = 24488. Raising t0 rather than d keeps the sum from dropping
  // below zero.
  if (d > 18432) {
    t0 += kTurn;
    d -= kTurn;
  }
  // The opposite crossing: from 24000 to 400 the step of -23600 becomes 976, and halfway gives
  // 24488 as well.
  if (d < -18432) d += kTurn;
  const int32_t v = (t0 + ((f * d + 8) >> 4)) % kTurn;
  return v < 0 ? v + kTurn : v;
}

// The three channels of a hexcone colour rebuilt from base, top and the
// position of hue h within its sextant (width `sextant`); w(k) rises with k.
template <typename W>
inline void Rebuild(int32_t h, int32_t sextant, int32_t base, int32_t top, W w, int32_t out[3]) {
  // Even sextants have one channel rising and odd ones have one falling, hence the distance from
  // the sextant's start or to its end. A hue of exactly six sextants falls in the last case with
  // w(0), which is the same colour as hue 0.
  const int32_t k = h < sextant ? 0 : h < 2 * sextant ? 1 : h < 3 * sextant ? 2 : h < 4 * sextant ? 3 : h < 5 * sextant ? 4 : 5;
  switch (k) {
    case 0: out[0] = top, out[1] = w(h), out[2] = base; break;
    case 1: out[0] = w(2 * sextant - h), out[1] = top, out[2] = base; break;
    case 2: out[0] = base, out[1] = top, out[2] = w(h - 2 * sextant); break;
    case 3: out[0] = base, out[1] = w(4 * sextant - h), out[2] = top; break;
    case 4: out[0] = w(h - 4 * sextant), out[1] = base, out[2] = top; break;
    default: out[0] = top, out[1] = base, out[2] = w(6 * sextant - h); break;
  }
}

// Hexcone hue H (the scale set by `third`, a third of a turn, and the
// ratio function q), chroma and sum of r, g, b; the first matching order wins.
template <typename Q>
inline void Hexcone(int32_t r, int32_t g, int32_t b, int32_t third, Q q, int32_t& h, int32_t& c, int32_t& s) {
  // Each branch leaves c as largest minus smallest and s as largest plus smallest, so s is twice
  // the lightness. A grey fails every test and reaches the last branch with c = 0, so q must
  // accept a zero divisor.
  if (g < b) {
    if (r < g) {
      s = r + b, c = b - r, h = 2 * third - q(g - r, c);
    } else if (r < b) {
      s = g + b, c = b - g, h = 2 * third + q(r - g, c);
    } else {
      s = g + r, c = r - g;
      // Just below red the ratio can round to 0, which would give a full turn; it is folded to hue
      // 0 so that table reads stay within one turn. In Deep, (30000, 10000, 12000) gives t = 410
      // and h = 24576 - 410 = 24166.
      const int32_t t = q(b - g, c);
      h = t == 0 ? 0 : 3 * third - t;
    }
  } else if (r < b) {
    s = r + g, c = g - r, h = third + q(b - r, c);
  } else if (r < g) {
    s = b + g, c = g - b, h = third - q(r - b, c);
  } else {
    s = b + r, c = r - b, h = q(g - b, c);
  }
}

// Masks of the Deep RGB kernels: 0 skips, full scale stores, others blend.
struct DeepMask {
  using T = uint16_t;
  static constexpr int32_t kFull = 32768;
  static int32_t Blend(int32_t old, int32_t now, int32_t m) {
    return int32_t((int64_t(now) * m + 16384 + int64_t(old) * (32768 - m)) >> 15);
  }
};
struct ByteMask {
  using T = uint8_t;
  static constexpr int32_t kFull = 255;
  // A byte mask weighs Deep samples here: old 1000, new 2000 and e = 128 give 1000 + 128127 / 255
  // = 1502.
  static int32_t Blend(int32_t old, int32_t now, int32_t e) { return old + (e * (now - old) + 127) / 255; }
};

// Works in place on three planes: pre-map, Hexcone, lightness, saturation, hue, Rebuild, then the
// mask. The lightness, saturation and hue tables are all read at h, the hue before the change, so
// the hue step does not affect which entries the others use. M only decides the mask's sample
// type, full value and blend.
template <typename M>
void MapDeepRGB(void* red, void* green, void* blue, const typename M::T* mask, const uint16_t* hue, const int16_t* sat,
                const uint16_t* pre, const int16_t* light, int32_t rows, int32_t columns, int32_t rowBytes,
                int32_t maskRowBytes) {
  void* const planes[3] = {red, green, blue};
  const ptrdiff_t row = ptrdiff_t(rowBytes) & ~ptrdiff_t(1);
  // A 16-bit mask has its stride rounded down to even like the planes, while a byte mask keeps its
  // stride as given.
  const ptrdiff_t maskRow = sizeof(typename M::T) == 2 ? ptrdiff_t(maskRowBytes) & ~ptrdiff_t(1) : maskRowBytes;
  // The zero test covers greys. Otherwise n is at most d, so the ratio runs from 0 to 4096, one
  // sextant.
  auto q = [](int32_t n, int32_t d) { return d == 0 ? 0 : (4096 * n + d / 2) / d; };
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t e = mask ? HueSatKernelsGet<typename M::T>(mask, y * maskRow + x * ptrdiff_t(sizeof(typename M::T))) : M::kFull;
      // A zero mask leaves the pixel exactly as it was, without even the pre-map.
      if (e == 0) continue;
      const ptrdiff_t o = y * row + ptrdiff_t(x) * 2;
      int32_t old[3], v[3];
      // The sample from before the pre-map is kept, because the mask blends towards that one.
      for (int k = 0; k < 3; ++k) old[k] = HueSatKernelsGet<uint16_t>(planes[k], o), v[k] = PreMap(pre, old[k]);
      int32_t h, c, s;
      Hexcone(v[0], v[1], v[2], 8192, q, h, c, s);
      if (light) {
        const int32_t t = AtHue(light, h);
        // Here 8192 stands for the whole chroma. With c = 8000, s = 30000 and t = 4096, d is 4000,
        // so s becomes 34000 and c 4000: the smallest channel rises from 11000 to 15000 and the
        // largest stays at 19000. A negative t lowers the largest and holds the smallest instead.
        // Greys have no chroma and do not move.
        if (t != 0) {
          const int32_t d = (t * c + 4096) / 8192;
          s += d;
          c -= d < 0 ? -d : d;
        }
      }
      // A table value of 256 leaves the chroma unchanged.
      c = (AtHue(sat, h) * c + 128) / 256;
      const int32_t h2 = HueAtHue(hue, h);
      // The largest chroma that fits this lightness. With s = 50000 and c = 20000 the limit is
      // 15536, so base is 17232 and base + cc is exactly 32768; without it a channel could leave
      // 0..32768.
      const int32_t cc = std::min(c, s <= 32768 ? s : 65536 - s);
      const int32_t base = (s - cc) >> 1;
      int32_t out[3];
      Rebuild(h2, 4096, base, base + cc, [&](int32_t k) { return base + (k * cc + 2048) / 4096; }, out);
      for (int k = 0; k < 3; ++k)
        HueSatKernelsPut<uint16_t>(planes[k], o, uint16_t(e == M::kFull ? out[k] : M::Blend(old[k], out[k], e)));
    }
}

// A float table of 1537 entries read at position p (0..1536) with linear interpolation.
template <typename E>
inline float AtFloat(const E* t, int32_t i, float f) {
  // The caller has split the position into i and f, and i must not exceed 1535 because t[i + 1] is
  // read even when f is 0.
  return float(t[i]) + f * (float(t[i + 1]) - float(t[i]));
}

inline int32_t Clamp8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

extern "C" {

// The byte version of the same steps, with Hexcone given a third of 510: a sextant is 255 steps
// and a turn 1530. The tables are read directly at the hue without interpolation, and the hue
// table's values are on this same scale.
void RefBNMapRGBHueSat2(void* red, void* green, void* blue, const uint8_t* mask, const int16_t* hueTable,
                        const int16_t* saturationTable, const uint8_t* preMap, const int16_t* lightnessTable,
                        int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes) {
  uint8_t* const planes[3] = {static_cast<uint8_t*>(red), static_cast<uint8_t*>(green), static_cast<uint8_t*>(blue)};
  // The ratio is looked up by numerator and chroma instead of being divided out, so the pre-mapped
  // bytes index the table directly.
  auto q = [](int32_t n, int32_t d) { return int32_t(pDivTable[n][d]); };
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t e = mask ? mask[ptrdiff_t(y) * maskRowBytes + x] : 255;
      if (e == 0) continue;
      const ptrdiff_t o = ptrdiff_t(y) * rowBytes + x;
      int32_t old[3], v[3];
      for (int k = 0; k < 3; ++k) old[k] = planes[k][o], v[k] = preMap[old[k]];
      int32_t h, c, s;
      Hexcone(v[0], v[1], v[2], 510, q, h, c, s);
      if (lightnessTable) {
        const int32_t t = lightnessTable[h];
        if (t != 0) {
          // Multiplying by 8 and shifting by 16 divides by 8192, the scale of the Deep lightness
          // table: t = 4096 and c = 100 give d = 50.
          const int32_t d = (t * c * 8 + 32768) >> 16;
          s += d;
          c -= d < 0 ? -d : d;
        }
      }
      // A saturation of 256 keeps c, and the limit then keeps the channels within a byte: for s =
      // 400 and a chroma of 150, cc is 110, base 145 and top 255.
      const int32_t cc = std::min((saturationTable[h] * c + 127) >> 8, s <= 255 ? s : 510 - s);
      const int32_t base = (s - cc) >> 1;
      int32_t out[3];
      Rebuild(hueTable[h], 255, base, base + cc, [&](int32_t k) { return base + ((k * cc + 127) >> 8); }, out);
      for (int k = 0; k < 3; ++k) planes[k][o] = uint8_t(e == 255 ? out[k] : blend8(old[k], out[k], e));
    }
}

// The mask is 16-bit here, with 32768 as full coverage.
void RefBNMapRGBHueSat2Deep(void* red, void* green, void* blue, const uint16_t* mask, const uint16_t* hueTable,
                            const int16_t* saturationTable, const uint16_t* preMap, const int16_t* lightnessTable,
                            int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes) {
  MapDeepRGB<DeepMask>(red, green, blue, mask, hueTable, saturationTable, preMap, lightnessTable, rows, columns,
                       rowBytes, maskRowBytes);
}

// The same kernel as the Deep one, but with a byte mask in which 255 is full coverage.
void RefBNMapDeepRGBHueSat(void* red, void* green, void* blue, const uint8_t* mask, const uint16_t* hueTable,
                           const int16_t* saturationTable, const uint16_t* preMap, const int16_t* lightnessTable,
                           int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes) {
  MapDeepRGB<ByteMask>(red, green, blue, mask, hueTable, saturationTable, preMap, lightnessTable, rows, columns,
                       rowBytes, maskRowBytes);
}

void RefBNMapRGBHueSatFloat(void* red, void* green, void* blue, const uint8_t* mask, const uint16_t* hueTable,
                            const int16_t* saturationTable, int16_t lightness, const int16_t* lightnessTable,
                            int32_t rows, int32_t columns, int32_t rowBytes, int32_t maskRowBytes) {
  void* const planes[3] = {red, green, blue};
  // The lightness is a percentage that takes the place of the pre-map table; 0 leaves the samples
  // as they are.
  const float lambda = float(lightness) * 0.01f;
  const ptrdiff_t row = ptrdiff_t(rowBytes) & ~ptrdiff_t(3);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const int32_t e = mask ? mask[ptrdiff_t(y) * maskRowBytes + x] : 255;
      if (e == 0) continue;
      const ptrdiff_t o = y * row + ptrdiff_t(x) * 4;
      float old[3], v[3];
      for (int k = 0; k < 3; ++k) {
        old[k] = HueSatKernelsGet<float>(planes[k], o);
        const float u = old[k];
        // Positive values mix towards 1 and negative ones towards 0: a sample of 0.2 becomes 0.6
        // at 50 and 0.1 at -50. Samples already past the end being approached are kept, so values
        // above 1 are not pulled down by lightening.
        v[k] = lambda > 0 ? (u > 1.0f ? u : u * (1.0f - lambda) + lambda) : (u < 0.0f ? u : u * (1.0f + lambda));
      }
      const float r = v[0], g = v[1], b = v[2];
      // The position on the turn of 1536, a fraction of it per sextant.
      auto frac = [](float n, float c) { return c == 0.0f ? 0.0f : n / (6.0f * c); };
      float c, s, p;
      if (g < b) {
        if (r < g) {
          s = r + b, c = b - r, p = 1536.0f * (2.0f / 3.0f - frac(g - r, c));
        } else if (r < b) {
          s = g + b, c = b - g, p = 1536.0f * (2.0f / 3.0f + frac(r - g, c));
        } else {
          s = g + r, c = r - g;
          const float fr = frac(b - g, c);
          // As in Hexcone, a zero fraction must give position 0 and not the full turn.
          p = fr == 0.0f ? 0.0f : 1536.0f * (1.0f - fr);
        }
      } else if (r < b) {
        s = r + g, c = g - r, p = 1536.0f * (1.0f / 3.0f + frac(b - r, c));
      } else if (r < g) {
        s = b + g, c = g - b, p = 1536.0f * (1.0f / 3.0f - frac(r - b, c));
      } else {
        s = b + r, c = r - b, p = 1536.0f * frac(g - b, c);
      }
      if (!(p >= 0.0f)) p = 0.0f;  // below 0, or not a number
      if (p > 1536.0f) p = 1536.0f;
      // A position of 1536 becomes i = 1535 with f = 1, so the last read is entry 1536.
      const int32_t i = std::min(int32_t(p), 1535);
      const float f = p - float(i);
      // The hue table around the circle, in the Deep hue scale.
      float t0 = hueTable[i], d = float(hueTable[i + 1]) - t0;
      if (d > 18432.0f) {
        t0 += kTurn;
        d -= kTurn;
      }
      if (d < -18432.0f) d += kTurn;
      float h = fmodf(t0 + f * d, float(kTurn));
      if (h < 0) h += kTurn;
      if (lightnessTable) {
        const float t = AtFloat(lightnessTable, i, f) / 8192.0f;
        if (t != 0.0f) {
          // As in the integer kernels, this moves the smallest channel up or the largest down and
          // leaves the other in place.
          const float dl = c * t;
          s += dl;
          c -= fabsf(dl);
        }
      }
      // Unlike the integer kernels there is no limit by s, so results below 0 or above 1 can come
      // out.
      const float cc = c * AtFloat(saturationTable, i, f) / 256.0f;
      const float n = h / float(kTurn);
      // Rounding can bring n to 1, which would make a seventh sextant; the clamp puts it in the
      // last one, where fall equals base and the colour is that of hue 0.
      const int32_t k = std::clamp(int32_t(floorf(6.0f * n)), 0, 5);
      const float base = (s - cc) / 2.0f, top = base + cc;
      const float rise = base + cc * 6.0f * (n - float(k) / 6.0f), fall = base + cc * 6.0f * (float(k + 1) / 6.0f - n);
      float out[3];
      // The same channel layout as Rebuild, with both slopes worked out beforehand and only one of
      // them used.
      switch (k) {
        case 0: out[0] = top, out[1] = rise, out[2] = base; break;
        case 1: out[0] = fall, out[1] = top, out[2] = base; break;
        case 2: out[0] = base, out[1] = top, out[2] = rise; break;
        case 3: out[0] = base, out[1] = fall, out[2] = top; break;
        case 4: out[0] = rise, out[1] = base, out[2] = top; break;
        default: out[0] = top, out[1] = base, out[2] = fall; break;
      }
      for (int q = 0; q < 3; ++q)
        HueSatKernelsPut<float>(planes[q], o, e == 255 ? out[q] : old[q] + (out[q] - old[q]) * float(e) / 255.0f);
    }
}

// Chroma is the larger of |a| and |b|, and hue is the position along the edge of that square, 256
// steps a side and 1024 in all. Starting from the corner where a and b are equal and positive, hue
// grows as a falls.
void RefBNMapLabHueSat(void* lightness, void* a, void* b, const int16_t* hueTable, const int16_t* saturationTable,
                       const uint8_t* preMap, const int16_t* lightnessTable, int32_t rows, int32_t columns,
                       int32_t rowBytes) {
  uint8_t *lp = static_cast<uint8_t*>(lightness), *ap = static_cast<uint8_t*>(a), *bp = static_cast<uint8_t*>(b);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t o = ptrdiff_t(y) * rowBytes + x;
      int32_t l = preMap[lp[o]];
      const int32_t av = ap[o] - 128, bv = bp[o] - 128;
      // Neutral pixels take only the pre-mapped lightness, and leaving here also guarantees that
      // den is at least 1 for the division below.
      if (av == 0 && bv == 0) {
        lp[o] = uint8_t(l);
        continue;
      }
      int32_t quadrant, num, den;
      if ((bv < 0 ? -bv : bv) < (av < 0 ? -av : av)) {
        if (av < 0) quadrant = 256, num = bv, den = -av;
        else quadrant = 768, num = -bv, den = av;
      } else if (bv < 0) {
        quadrant = 512, num = -av, den = -bv;
      } else {
        quadrant = 0, num = av, den = bv;
      }
      // With a = 50 and b = 100 about the centre, the quadrant is 0 and h = 128 - 6450 / 100 = 64.
      // The side's middle, where num is 0, sits at 128.
      const int32_t h = quadrant + 128 - (128 * num + den / 2) / den;
      int32_t c = den;
      if (lightnessTable) {
        const int32_t t = lightnessTable[h];
        // Negative values scale towards black and positive ones towards white, whatever the
        // chroma: l = 100 and t = 51 give 80 + 51 = 131.
        l = t <= 0 ? (l * (t + 255) + 127) / 255 : (l * (255 - t) + 127) / 255 + t;
      }
      if (saturationTable) c = std::clamp((saturationTable[h] * c + 127) >> 8, 0, 128);
      // The mask on q wraps hues of a full turn or more back onto the four quadrants.
      const int32_t h2 = hueTable[h], q = (h2 >> 8) & 3, p = h2 & 255;
      // In these quadrants the chroma is added to 128, and 128 + 128 does not fit a byte; where it
      // is subtracted, 128 reaches 0 and can stay.
      if ((q == 0 || q == 3) && c == 128) c = 127;
      // The other coordinate, the reverse of the hue formula: it falls from c at p = 0 through 0
      // at p = 128. Hue 64 with chroma 100 gives 50, which returns the a = 50, b = 100 of the
      // example above.
      const int32_t m = ((128 - p) * c + 64) / 128;
      const int32_t na = q == 0 ? m : q == 1 ? -c : q == 2 ? -m : c;
      const int32_t nb = q == 0 ? c : q == 1 ? m : q == 2 ? -c : -m;
      lp[o] = uint8_t(l);
      // A chroma of 128 at the start of the second quadrant would give b
      // 256: it stops at 255 as it does in the other quadrants.
      ap[o] = uint8_t(Clamp8(na + 128));
      bp[o] = uint8_t(Clamp8(nb + 128));
    }
}

// The byte Lab method at Deep scale: the neutral point is 16384, a quadrant is 6144 steps with its
// middle at 3072, and table reads are interpolated.
void RefBNMapLabHueSatDeep(void* lightness, void* a, void* b, const uint16_t* hueTable,
                           const int16_t* saturationTable, const uint16_t* preMap, const int16_t* lightnessTable,
                           int32_t rows, int32_t columns, int32_t rowBytes) {
  const ptrdiff_t row = ptrdiff_t(rowBytes) & ~ptrdiff_t(1);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      const ptrdiff_t o = y * row + ptrdiff_t(x) * 2;
      int32_t l = PreMap(preMap, HueSatKernelsGet<uint16_t>(lightness, o));
      const int32_t av = HueSatKernelsGet<uint16_t>(a, o) - 16384, bv = HueSatKernelsGet<uint16_t>(b, o) - 16384;
      // As with bytes, this test keeps den above zero below.
      if (av == 0 && bv == 0) {
        HueSatKernelsPut<uint16_t>(lightness, o, uint16_t(l));
        continue;
      }
      int32_t quadrant, num, den;
      if ((bv < 0 ? -bv : bv) < (av < 0 ? -av : av)) {
        if (av < 0) quadrant = 6144, num = bv, den = -av;
        else quadrant = 18432, num = -bv, den = av;
      } else if (bv < 0) {
        quadrant = 12288, num = -av, den = -bv;
      } else {
        quadrant = 0, num = av, den = bv;
      }
      const int32_t h = quadrant + 3072 - int32_t((3072 * int64_t(num) + den / 2) / den);
      int32_t c = den;
      if (lightnessTable) {
        const int32_t t = AtHue(lightnessTable, h);
        // Here 8192 is the full shift: l = 16384 and t = 4096 give 8192 + 16384 = 24576, halfway
        // from l to 32768.
        l = t <= 0 ? int32_t((int64_t(l) * (t + 8192) + 4096) / 8192)
                   : int32_t((int64_t(l) * (8192 - t) + 4096) / 8192 + (32768 * int64_t(t) + 4096) / 8192);
      }
      // The limit of 16384 needs no special case for the positive quadrants, since 16384 + 16384 =
      // 32768 is still a valid Deep sample.
      if (saturationTable) c = std::clamp((AtHue(saturationTable, h) * c + 128) >> 8, 0, 16384);
      // HueAtHue returns less than 24576, so q is 0..3 without a mask.
      const int32_t h2 = HueAtHue(hueTable, h), q = h2 / 6144, p = h2 - 6144 * q;
      const int32_t m = int32_t(((3072 - p) * int64_t(c) + 1536) / 3072);
      const int32_t na = q == 0 ? m : q == 1 ? -c : q == 2 ? -m : c;
      const int32_t nb = q == 0 ? c : q == 1 ? m : q == 2 ? -c : -m;
      HueSatKernelsPut<uint16_t>(lightness, o, uint16_t(l));
      HueSatKernelsPut<uint16_t>(a, o, uint16_t(na + 16384));
      HueSatKernelsPut<uint16_t>(b, o, uint16_t(nb + 16384));
    }
}

}  // extern "C"
