//===- formats/pixels/Resize.cpp - Resizing image buffers ------------------===//
//
// The kernel path calls the resampling and memory kernels through their
// suite tables. The linear path is our own bilinear resize: source
// positions at pixel centres, 7-bit weights on each axis, a horizontal
// pass per source row into 16-bit sums (two rows kept; in reductions the
// two rows an output needs are summed side by side) and a vertical blend
// of the two, vectorised with SSE2 where the machine has it.
//
//===----------------------------------------------------------------------===//
#include "formats/pixels/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/resample/BNResample.h"
#include "formats/pixels/ResizeTable.h"
#include "framework/support/CBlock.h"

namespace Velmira {

namespace {

constexpr int32_t kPad = 10;

constexpr int64_t kBudget = 2097152;

// Kernels, through their tables.
void DecimateH(const void* s, void* d, int32_t rows, int32_t cols, const int32_t* counts, int32_t sr, int32_t dr) {
  BNSlot<decltype(&RefBNDecimateH)>(BNResample, kBNDecimateH)(s, d, rows, cols, counts, sr, dr);
}
void DecimateV(const void* s, void* d, int32_t rows, int32_t cols, const int32_t* counts, int32_t sr, int32_t dr) {
  BNSlot<decltype(&RefBNDecimateV)>(BNResample, kBNDecimateV)(s, d, rows, cols, counts, sr, dr);
}
void ResampleH(const void* s, void* d, int32_t rows, int32_t cols, const int32_t* starts, const uint8_t* phases,
               int32_t sr, int32_t dr, int16_t taps, const int16_t* w) {
  BNSlot<decltype(&RefBNResampleH)>(BNResample, kBNResampleH)(s, d, rows, cols, starts, phases, sr, dr, taps, w);
}
void ResampleV(const void* s, void* d, int32_t rows, int32_t cols, const int32_t* starts, const uint8_t* phases,
               int32_t sr, int32_t dr, int16_t taps, const int16_t* w) {
  BNSlot<decltype(&RefBNResampleV)>(BNResample, kBNResampleV)(s, d, rows, cols, starts, phases, sr, dr, taps, w);
}
void ResizeMoveRect(const void* s, void* d, int32_t rows, int32_t bytes, int32_t sr, int32_t dr) {
  BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(s, d, rows, bytes, sr, dr);
}
void ResizeStepMoveRect(const void* s, void* d, int32_t rows, int32_t cols, int32_t sr, int32_t dr, int32_t sc,
                  int32_t dc) {
  BNSlot<decltype(&RefBNStepMoveRect)>(BNMemory, kBNStepMoveRect)(s, d, rows, cols, sr, dr, sc, dc);
}

bool TargetAllowed(const Pixels& source, long width, long height, bool allowUpSampling) {
  if (width <= 0 || height <= 0)
    return false;
  if (!allowUpSampling && (uint64_t(width) > source.width || uint64_t(height) > source.height))
    return false;
  return true;
}

/// A source that holds its samples: the buffer itself, or its file's.
PixelsPtr WithSamples(const PixelsPtr& source) {
  if (source->data)
    return source;
  return source->CreateInMemoryPixels(true, nullptr);
}

PixelsPtr MakeResult(const Pixels& source, uint32_t width, uint32_t height, Pixels::Format format) {
  PixelsPtr result = Pixels::Make(0, 0, false, 3, Pixels::kChunky, false, -1, false);
  result->width = width;
  result->height = height;
  result->colorSpace = source.colorSpace;
  result->colorManaged = source.colorManaged;
  result->profile = source.profile;
  result->channels = source.channels;
  result->format = format;
  const uint64_t n = source.channels > 0 ? uint64_t(source.channels) : 0;
  const uint64_t row = format == Pixels::kChunky ? Pixels::ChunkyRowBytes(width, n) : Pixels::PlanarRowBytes(width);
  const uint64_t size = format == Pixels::kChunky ? row * height : row * height * n;
  if (row > UINT32_MAX || size > kMaxPixelsBytes || size == 0)
    throw std::bad_alloc();
  result->rowBytes = uint32_t(row);
  result->SetPixelsAsMemoryBlock(boost::shared_ptr<Tarvo::CMemoryBlock>(new Tarvo::CMemoryBlock(size)), true);
  return result;
}

// --- Bilinear resize ------------------------------------------------------------------------

struct Axis {
  std::vector<int32_t> index0, index1; // source positions
  std::vector<int16_t> weight;         // of index1, 0..128
};

Axis MakeAxis(int32_t source, int32_t dest) {
  Axis axis;
  axis.index0.resize(size_t(dest));
  axis.index1.resize(size_t(dest));
  axis.weight.resize(size_t(dest));
  const double scale = double(source) / dest;
  for (int32_t i = 0; i < dest; ++i) {
    const double x = (i + 0.5) * scale - 0.5;
    // floor(x) and lround of the fraction × 128 (never negative), without
    // calls into the maths library.
    int32_t x0 = int32_t(x);
    if (double(x0) > x)
      --x0;
    const double f = (x - x0) * 128;
    int32_t w = int32_t(f);
    if (f - w >= 0.5)
      ++w;
    if (w == 128) {
      ++x0;
      w = 0;
    }
    if (x0 < 0) {
      x0 = 0;
      w = 0;
    }
    if (x0 >= source - 1) {
      x0 = source - 1;
      w = 0;
    }
    axis.index0[size_t(i)] = x0;
    axis.index1[size_t(i)] = std::min(x0 + 1, source - 1);
    axis.weight[size_t(i)] = int16_t(w);
  }
  return axis;
}

/// One source row's horizontal sums: per output pixel, two source pixels
/// of cn samples blended by one weight.
template <int cn>
void HorizontalPixels(const uint8_t* src, uint16_t* out, const Axis& ax, int32_t from, int32_t count,
                      int32_t channels) {
  const int32_t n = cn > 0 ? cn : channels;
  out += int64_t(from) * n;
  for (int32_t x = from; x < count; ++x, out += n) {
    const uint8_t* a = src + ax.index0[size_t(x)] * n;
    const uint8_t* b = src + ax.index1[size_t(x)] * n;
    const int32_t w = ax.weight[size_t(x)], v = 128 - w;
    for (int32_t c = 0; c < n; ++c)
      out[c] = uint16_t(a[c] * v + b[c] * w);
  }
}

/// What the vector forms of a row's horizontal sums need of an axis: per
/// output pixel the weights laid out for its samples, and how many leading
/// outputs read their two pixels as one window that stays inside the row
/// (the second pixel right after the first). Every sum is a v + b w with
/// v + w = 128, at most 255 × 128, so 16-bit products and sums are exact.
struct HorizontalPlan {
  int32_t vectorCount = 0;
  std::vector<int16_t> weights; // cn 1: v w per output; 3: v v v w w w 0 0; 4: v v v v w w w w
  /// Every how many outputs a window of the next row is prefetched: about
  /// one cache line of source apart, at most once per vector step.
  int32_t fetchEvery = 1;
  /// Whether rows summed in pairs fetch the next pair: only where at least
  /// three outputs share a cache line of source. Sparser reads are paced
  /// by memory alone, and the processor's own stream prefetch of the two
  /// rows serves them better.
  bool pairsFetch = false;
};

HorizontalPlan MakeHorizontalPlan(const Axis& ax, int32_t sw, int32_t dw, int32_t cn) {
  HorizontalPlan plan;
#if defined(__SSE2__)
  // The window: 2 bytes (one sample), 8 bytes (three or four).
  const int64_t window = cn == 1 ? 2 : 8;
  if (cn != 1 && cn != 3 && cn != 4)
    return plan;
  while (plan.vectorCount < dw && int64_t(ax.index0[size_t(plan.vectorCount)]) * cn + window <= int64_t(sw) * cn &&
         ax.index1[size_t(plan.vectorCount)] == ax.index0[size_t(plan.vectorCount)] + 1)
    ++plan.vectorCount;
  const int32_t step = cn == 1 ? 8 : 2; // outputs per vector step
  const double bytesPerOutput = double(sw) * cn / dw;
  while (plan.fetchEvery < step && (plan.fetchEvery * 2) * bytesPerOutput <= 64)
    plan.fetchEvery *= 2;
  plan.pairsFetch = bytesPerOutput * 3 <= 64;
  const int32_t per = cn == 1 ? 2 : 8;
  plan.weights.assign(size_t(dw) * size_t(per), 0);
  for (int32_t x = 0; x < dw; ++x) {
    const int16_t w = ax.weight[size_t(x)], v = int16_t(128 - w);
    int16_t* at = &plan.weights[size_t(x) * size_t(per)];
    if (cn == 1) {
      at[0] = v;
      at[1] = w;
    } else {
      for (int32_t c = 0; c < cn; ++c) {
        at[c] = v;
        at[cn + c] = w;
      }
    }
  }
#else
  (void)ax, (void)sw, (void)dw, (void)cn;
#endif
  return plan;
}

/// The rows one horizontal pass reads and writes: one or two source rows
/// (src[1] only with two), their sums, and the rows read after them,
/// fetched into the cache meanwhile (none when fetch is null).
template <int rows>
struct RowSet {
  const uint8_t* src[rows];
  uint16_t* out[rows];
  const uint8_t* fetch[rows];
};

#if defined(__SSE2__)
inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

/// Single samples, eight outputs a time: the eight two-byte windows
/// widened to pairs and multiplied-added with their weight pairs.
template <int rows, bool fetch>
int32_t HorizontalSse2One(const RowSet<rows>& set, const int32_t* i0, const HorizontalPlan& plan, int32_t count) {
  const int16_t* weights = plan.weights.data();
  const int32_t every = plan.fetchEvery;
  const __m128i zero = _mm_setzero_si128();
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    if constexpr (fetch)
      for (int32_t k = 0; k < 8; k += every)
        for (int r = 0; r < rows; ++r)
          _mm_prefetch(reinterpret_cast<const char*>(set.fetch[r] + i0[x + k]), _MM_HINT_T0);
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 2 * x));
    const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 2 * x + 8));
    for (int r = 0; r < rows; ++r) {
      const uint8_t* src = set.src[r];
      __m128i v = _mm_cvtsi32_si128(Load16(src + i0[x]));
      v = _mm_insert_epi16(v, Load16(src + i0[x + 1]), 1);
      v = _mm_insert_epi16(v, Load16(src + i0[x + 2]), 2);
      v = _mm_insert_epi16(v, Load16(src + i0[x + 3]), 3);
      v = _mm_insert_epi16(v, Load16(src + i0[x + 4]), 4);
      v = _mm_insert_epi16(v, Load16(src + i0[x + 5]), 5);
      v = _mm_insert_epi16(v, Load16(src + i0[x + 6]), 6);
      v = _mm_insert_epi16(v, Load16(src + i0[x + 7]), 7);
      const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), w0);
      const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), w1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(set.out[r] + x), _mm_packs_epi32(lo, hi));
    }
  }
  return x;
}

/// Three or four samples, two outputs a time: each output's eight-byte
/// window (first pixel, second pixel) widened, multiplied by its weights
/// and the second pixel's products shifted onto the first's. Three-sample
/// stores write two lanes past the pair, which the next pair (or the row's
/// padding) takes.
template <int cn, int rows, bool fetch>
int32_t HorizontalSse2Pixels(const RowSet<rows>& set, const int32_t* i0, const HorizontalPlan& plan, int32_t count) {
  const int16_t* weights = plan.weights.data();
  const int32_t every = plan.fetchEvery;
  static_assert(cn == 3 || cn == 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i low3 = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
  int32_t x = 0;
  for (; x + 2 <= count; x += 2) {
    if constexpr (fetch)
      for (int32_t k = 0; k < 2; k += every)
        for (int r = 0; r < rows; ++r)
          _mm_prefetch(reinterpret_cast<const char*>(set.fetch[r] + int64_t(i0[x + k]) * cn), _MM_HINT_T0);
    const int64_t a = int64_t(i0[x]) * cn, b = int64_t(i0[x + 1]) * cn;
    const __m128i wp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * x));
    const __m128i wq = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * x + 8));
    for (int r = 0; r < rows; ++r) {
      const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(set.src[r] + a));
      const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(set.src[r] + b));
      __m128i ps = _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wp);
      __m128i qs = _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wq);
      uint16_t* out = set.out[r] + cn * x;
      if constexpr (cn == 3) {
        ps = _mm_and_si128(_mm_add_epi16(ps, _mm_srli_si128(ps, 6)), low3);
        qs = _mm_add_epi16(qs, _mm_srli_si128(qs, 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(ps, _mm_slli_si128(qs, 6)));
      } else {
        ps = _mm_add_epi16(ps, _mm_srli_si128(ps, 8));
        qs = _mm_add_epi16(qs, _mm_srli_si128(qs, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(ps, qs));
      }
    }
  }
  return x;
}

template <int rows, bool fetch>
int32_t HorizontalSse2(const RowSet<rows>& set, const Axis& ax, const HorizontalPlan& plan, int32_t cn) {
  const int32_t* i0 = ax.index0.data();
  if (cn == 1)
    return HorizontalSse2One<rows, fetch>(set, i0, plan, plan.vectorCount);
  if (cn == 3)
    return HorizontalSse2Pixels<3, rows, fetch>(set, i0, plan, plan.vectorCount);
  if (cn == 4)
    return HorizontalSse2Pixels<4, rows, fetch>(set, i0, plan, plan.vectorCount);
  return 0;
}
#endif

/// The sums of one row or two (a pair read side by side, each loaded
/// window serving both).
template <int rows>
void HorizontalRows(const RowSet<rows>& set, const Axis& ax, const HorizontalPlan& plan, int32_t dw, int32_t cn) {
  int32_t done = 0;
#if defined(__SSE2__)
  if (plan.vectorCount > 0)
    done = set.fetch[0] ? HorizontalSse2<rows, true>(set, ax, plan, cn) : HorizontalSse2<rows, false>(set, ax, plan, cn);
#else
  (void)plan;
#endif
  for (int r = 0; r < rows; ++r) {
    switch (cn) {
    case 1:
      HorizontalPixels<1>(set.src[r], set.out[r], ax, done, dw, 1);
      break;
    case 3:
      HorizontalPixels<3>(set.src[r], set.out[r], ax, done, dw, 3);
      break;
    case 4:
      HorizontalPixels<4>(set.src[r], set.out[r], ax, done, dw, 4);
      break;
    default:
      HorizontalPixels<0>(set.src[r], set.out[r], ax, done, dw, cn);
      break;
    }
  }
}

void VerticalBlend(const uint16_t* r0, const uint16_t* r1, uint8_t* out, size_t count, int32_t b) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i weights = _mm_set1_epi32((b << 16) | (128 - b));
  const __m128i round = _mm_set1_epi32(8192);
  for (; i + 16 <= count; i += 16) {
    __m128i out16[2];
    for (int half = 0; half < 2; ++half) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i + half * 8));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i + half * 8));
      __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, c), weights);
      __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, c), weights);
      lo = _mm_srai_epi32(_mm_add_epi32(lo, round), 14);
      hi = _mm_srai_epi32(_mm_add_epi32(hi, round), 14);
      out16[half] = _mm_packs_epi32(lo, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(out16[0], out16[1]));
  }
#endif
  for (; i < count; ++i)
    out[i] = uint8_t((r0[i] * (128 - b) + r1[i] * b + 8192) >> 14);
}

/// Resizes one image of cn interleaved samples (cn 1 for a plane).
void Bilinear(const uint8_t* src, int32_t sw, int32_t sh, int32_t srcRowBytes, uint8_t* dst, int32_t dw, int32_t dh,
              int32_t dstRowBytes, int32_t cn) {
  const Axis ax = MakeAxis(sw, dw), ay = MakeAxis(sh, dh);
  const HorizontalPlan plan = MakeHorizontalPlan(ax, sw, dw, cn);
  const size_t count = size_t(dw) * size_t(cn);
  // Two lanes of padding for the three-sample vector stores.
  std::vector<uint16_t> rows[2] = {std::vector<uint16_t>(count + 2), std::vector<uint16_t>(count + 2)};
  // The source rows read, in the order they are read (both index lists grow).
  std::vector<int32_t> needed;
  needed.reserve(size_t(dh) * 2);
  for (int32_t y = 0; y < dh; ++y)
    for (int32_t r : {ay.index0[size_t(y)], ay.index1[size_t(y)]})
      if (needed.empty() || needed.back() < r)
        needed.push_back(r);
  size_t reading = 0;
  int32_t held[2] = {-1, -1};
  // The first row read after y, or y when none is.
  auto nextAfter = [&](int32_t y) -> int32_t {
    while (reading < needed.size() && needed[reading] <= y)
      ++reading;
    return reading < needed.size() ? needed[reading] : y;
  };
  auto rowAt = [&](int32_t y) { return src + int64_t(y) * srcRowBytes; };
  auto row = [&](int32_t y) -> const uint16_t* {
    for (int k = 0; k < 2; ++k)
      if (held[k] == y)
        return rows[k].data();
    // Replace the slot not holding the other row this output needs.
    const int k = held[0] < held[1] ? 0 : 1;
    HorizontalRows<1>({{rowAt(y)}, {rows[k].data()}, {rowAt(nextAfter(y))}}, ax, plan, dw, cn);
    held[k] = y;
    return rows[k].data();
  };
  for (int32_t y = 0; y < dh; ++y) {
    const int32_t y0 = ay.index0[size_t(y)], y1 = ay.index1[size_t(y)];
    const int32_t b = ay.weight[size_t(y)];
    if (y1 != y0 && y0 > held[0] && y0 > held[1]) {
      // A reduction: neither row held (rows only grow), so the two are
      // summed side by side, and the next two fetched meanwhile.
      const int32_t next = nextAfter(y1);
      const int32_t after = reading + 1 < needed.size() ? needed[reading + 1] : next;
      HorizontalRows<2>({{rowAt(y0), rowAt(y1)},
                         {rows[0].data(), rows[1].data()},
                         {plan.pairsFetch ? rowAt(next) : nullptr, rowAt(after)}},
                        ax, plan, dw, cn);
      held[0] = y0;
      held[1] = y1;
      VerticalBlend(rows[0].data(), rows[1].data(), dst + int64_t(y) * dstRowBytes, count, b);
      continue;
    }
    const uint16_t* r0 = row(y0);
    // Source rows only grow, so loading y1 never evicts y0.
    const uint16_t* r1 = y1 == y0 ? r0 : row(y1);
    VerticalBlend(r0, r1, dst + int64_t(y) * dstRowBytes, count, b);
  }
}

// --- The kernel path ------------------------------------------------------------------------

/// Copies the edge samples of a read rect outward to fill what of rect lay
/// outside the source (left, top, cols, rows: the part read).
void ReplicateEdges(uint8_t* buffer, int32_t bufferRowBytes, const Tarvo::CRectL& rect, int32_t left, int32_t top,
                    int32_t right, int32_t bottom) {
  const int32_t cols = right - left, rows = bottom - top;
  uint8_t* into = buffer + int64_t(top - rect.top) * bufferRowBytes + (left - rect.left);
  const int32_t width = rect.right - rect.left;
  const int32_t leftFill = left - rect.left, rightFill = rect.right - right;
  if (leftFill > 0)
    ResizeStepMoveRect(into, into - leftFill, rows, leftFill, bufferRowBytes, bufferRowBytes, 0, 1);
  if (rightFill > 0)
    ResizeStepMoveRect(into + cols - 1, into + cols, rows, rightFill, bufferRowBytes, bufferRowBytes, 0, 1);
  const int32_t topFill = top - rect.top, bottomFill = rect.bottom - bottom;
  uint8_t* firstRow = buffer + int64_t(topFill) * bufferRowBytes;
  if (topFill > 0)
    ResizeStepMoveRect(firstRow, buffer, topFill, width, 0, bufferRowBytes, 1, 1);
  if (bottomFill > 0)
    ResizeStepMoveRect(firstRow + int64_t(rows - 1) * bufferRowBytes, firstRow + int64_t(rows) * bufferRowBytes,
                 bottomFill, width, 0, bufferRowBytes, 1, 1);
}

/// Splits rows × cols chunky pixels of step samples into one buffer per
/// listed channel, in one pass over the source.
void GatherChannels(const uint8_t* from, int32_t rows, int32_t cols, int32_t sourceRowBytes, int32_t step,
                    const int32_t* channels, uint8_t* const* into, int32_t n, int32_t intoRowBytes) {
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* s = from + int64_t(y) * sourceRowBytes;
    const int64_t d = int64_t(y) * intoRowBytes;
    int32_t x = 0;
#if defined(__SSE2__)
    if (step == 4) {
      // 16 pixels a time, transposed by byte unpacking into four planes.
      for (; x + 16 <= cols; x += 16) {
        const __m128i* at = reinterpret_cast<const __m128i*>(s + int64_t(x) * 4);
        const __m128i v0 = _mm_loadu_si128(at), v1 = _mm_loadu_si128(at + 1);
        const __m128i v2 = _mm_loadu_si128(at + 2), v3 = _mm_loadu_si128(at + 3);
        const __m128i t0 = _mm_unpacklo_epi8(v0, v1), t1 = _mm_unpackhi_epi8(v0, v1);
        const __m128i t2 = _mm_unpacklo_epi8(v2, v3), t3 = _mm_unpackhi_epi8(v2, v3);
        const __m128i u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
        const __m128i u2 = _mm_unpacklo_epi8(t2, t3), u3 = _mm_unpackhi_epi8(t2, t3);
        const __m128i w0 = _mm_unpacklo_epi8(u0, u1), w1 = _mm_unpackhi_epi8(u0, u1);
        const __m128i w2 = _mm_unpacklo_epi8(u2, u3), w3 = _mm_unpackhi_epi8(u2, u3);
        const __m128i planes[4] = {_mm_unpacklo_epi64(w0, w2), _mm_unpackhi_epi64(w0, w2),
                                   _mm_unpacklo_epi64(w1, w3), _mm_unpackhi_epi64(w1, w3)};
        for (int32_t i = 0; i < n; ++i)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(into[i] + d + x), planes[channels[i] & 3]);
      }
    } else if (step == 3) {
      // 16 pixels a time: four perfect shuffles of the 48 bytes (byte p to
      // 2p mod 47, the last one staying) take byte 3k + c to 16c + k.
      for (; x + 16 <= cols; x += 16) {
        const __m128i* at = reinterpret_cast<const __m128i*>(s + int64_t(x) * 3);
        __m128i v0 = _mm_loadu_si128(at), v1 = _mm_loadu_si128(at + 1), v2 = _mm_loadu_si128(at + 2);
        for (int round = 0; round < 4; ++round) {
          const __m128i t0 = _mm_unpacklo_epi8(v0, _mm_unpackhi_epi64(v1, v1));
          const __m128i t1 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(v0, v0), v2);
          const __m128i t2 = _mm_unpacklo_epi8(v1, _mm_unpackhi_epi64(v2, v2));
          v0 = t0, v1 = t1, v2 = t2;
        }
        const __m128i planes[3] = {v0, v1, v2};
        for (int32_t i = 0; i < n; ++i)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(into[i] + d + x), planes[channels[i]]);
      }
    }
#endif
    for (; x < cols; ++x)
      for (int32_t i = 0; i < n; ++i)
        into[i][d + x] = s[int64_t(x) * step + channels[i]];
  }
}

/// Reads the listed channels of rect (source coordinates, may reach
/// outside) into one buffer each, whose first row and column stand for
/// rect's top and left.
void ReadChannelRect(const Pixels& source, const Tarvo::CRectL& rect, uint8_t* const* buffers,
                      int32_t bufferRowBytes, bool replicateEdges, const int32_t* channels, int32_t n) {
  const uint8_t* base = source.Base();
  if (!base)
    return;
  const bool planar = source.format != Pixels::kChunky;
  const int32_t step = planar ? 1 : source.channels;
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int32_t right = std::min<int64_t>(rect.right, source.width), bottom = std::min<int64_t>(rect.bottom, source.height);
  if (right <= left || bottom <= top)
    return;
  const int32_t cols = right - left, rows = bottom - top;
  const int64_t offset = int64_t(top - rect.top) * bufferRowBytes + (left - rect.left);
  if (!planar && n > 1) {
    std::vector<uint8_t*> into(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
      into[size_t(i)] = buffers[i] + offset;
    GatherChannels(base + int64_t(top) * source.rowBytes + int64_t(left) * step, rows, cols,
                   int32_t(source.rowBytes), step, channels, into.data(), n, bufferRowBytes);
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* first =
          planar ? base + uint64_t(channels[i]) * source.height * source.rowBytes : base + channels[i];
      const uint8_t* from = first + int64_t(top) * source.rowBytes + int64_t(left) * step;
      if (planar)
        ResizeMoveRect(from, buffers[i] + offset, rows, cols, int32_t(source.rowBytes), bufferRowBytes);
      else
        ResizeStepMoveRect(from, buffers[i] + offset, rows, cols, int32_t(source.rowBytes), bufferRowBytes, step, 1);
    }
  }
  if (replicateEdges)
    for (int32_t i = 0; i < n; ++i)
      ReplicateEdges(buffers[i], bufferRowBytes, rect, left, top, right, bottom);
}

/// The phase table; the nearest-sample form has none and reads phase 0.
const uint8_t* PhasesOf(TResizeTable& table) {
  if (!table.fPhase)
    table.fPhase.reset(new uint8_t[size_t(table.fDestCount)]());
  return table.fPhase.get();
}

uint8_t* ChannelBase(const Pixels& p, int32_t channel) {
  return p.Base() + uint64_t(channel) * p.height * p.rowBytes;
}

/// A work buffer of unit × the count rounded up to 4 (rounded when asked),
/// retried smaller while the allocation fails.
std::unique_ptr<uint8_t[]> AllocateWork(int64_t unit, int32_t& count, bool roundCount) {
  for (;;) {
    const int64_t n = roundCount ? (int64_t(count) + 3) & ~int64_t(3) : count;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(unit) * size_t(n)]);
    if (buffer)
      return buffer;
    if (count <= 1)
      throw std::bad_alloc();
    count = std::max(1, std::min(count - 1, Round32(count * 0.9)));
  }
}

/// One channel of a pass: read from the source's channel, written to the
/// destination's.
struct ChannelJob {
  int32_t sourceChannel;
  Pixels* dest;
  int32_t destChannel;
};

/// One work buffer per job, of unit × the count (rounded up to 4 when
/// asked), the count shrunk while the first allocation fails; the others
/// empty when one of them fails.
std::vector<std::unique_ptr<uint8_t[]>> AllocateWorks(int64_t unit, int32_t& count, bool roundCount, size_t jobs) {
  std::vector<std::unique_ptr<uint8_t[]>> works;
  works.push_back(AllocateWork(unit, count, roundCount));
  const int64_t n = roundCount ? (int64_t(count) + 3) & ~int64_t(3) : count;
  for (size_t i = 1; i < jobs; ++i) {
    works.emplace_back(new (std::nothrow) uint8_t[size_t(unit) * size_t(n)]);
    if (!works.back()) {
      works.resize(1);
      break;
    }
  }
  return works;
}

void ResizeChannelsVertical(const Pixels& source, const std::vector<ChannelJob>& jobs, TResizeTable& table);
void ResizeChannelsHorizontal(const Pixels& source, const std::vector<ChannelJob>& jobs, TResizeTable& table);

/// Resamples the vertical axis of every job's channel; the jobs' destinations
/// have one size. Several chunky channels are read in one pass per strip.
void ResizeChannelsVertical(const Pixels& source, const std::vector<ChannelJob>& jobs, TResizeTable& table) {
  if (jobs.empty())
    return;
  const Pixels& first = *jobs[0].dest;
  int16_t taps = 0;
  std::unique_ptr<int16_t[]> weights;
  if (table.fKernel)
    table.fKernel->Install(taps, weights);
  const int32_t P = table.Resamples() ? kPad : 0;
  const int64_t R = int64_t(table.fSourceCount) + 2 * P;
  // The strips of all the jobs share the budget, to stay in cache together.
  const int64_t budget = std::max<int64_t>(kBudget / int64_t(jobs.size()), 1);
  int32_t S = int32_t(std::min<int64_t>(first.width, std::max(budget, R) / R));
  if (R > budget - 1)
    S = 1;
  S = std::max(S, 1);
  std::vector<std::unique_ptr<uint8_t[]>> strips = AllocateWorks(R, S, true, jobs.size());
  if (strips.size() < jobs.size()) {
    strips.clear();
    for (const ChannelJob& job : jobs)
      ResizeChannelsVertical(source, {job}, table);
    return;
  }
  const int32_t rowBytes = (S + 3) & ~3;
  if (first.width == 0)
    return;
  const int32_t n = int32_t(jobs.size());
  std::vector<uint8_t*> buffers(jobs.size());
  std::vector<int32_t> channels(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    buffers[i] = strips[i].get();
    channels[i] = jobs[i].sourceChannel;
  }
  for (int32_t x0 = 0; x0 < int32_t(first.width); x0 += S) {
    const int32_t x1 = std::min<int32_t>(x0 + S, int32_t(first.width));
    const int32_t cols = x1 - x0;
    ReadChannelRect(source, {x0, -P, x1, table.fSourceCount + P}, buffers.data(), rowBytes, !table.Decimates(),
                     channels.data(), n);
    for (size_t i = 0; i < jobs.size(); ++i) {
      const Pixels& dest = *jobs[i].dest;
      uint8_t* out = ChannelBase(dest, jobs[i].destChannel);
      uint8_t* strip = buffers[i];
      uint8_t* data = strip + int64_t(P) * rowBytes;
      const int32_t M = table.fIntermediateCount;
      if (table.Decimates() && table.Resamples()) {
        DecimateV(data, data, M, cols, table.fCount.get(), rowBytes, rowBytes);
        ResizeStepMoveRect(data, strip, P, cols, 0, rowBytes, 1, 1);
        ResizeStepMoveRect(data + int64_t(M - 1) * rowBytes, data + int64_t(M) * rowBytes, P, cols, 0, rowBytes, 1, 1);
      } else if (table.Decimates()) {
        DecimateV(strip + int64_t(table.fStart[0]) * rowBytes, out + x0, int32_t(dest.height), cols,
                  table.fCount.get(), rowBytes, int32_t(dest.rowBytes));
      }
      if (table.Resamples())
        ResampleV(data, out + x0, int32_t(dest.height), cols, table.fStart.get(), PhasesOf(table), rowBytes,
                  int32_t(dest.rowBytes), taps, weights.get());
    }
  }
}

/// Resamples the horizontal axis of every job's channel; the jobs'
/// destinations have one size. Several chunky channels are read in one
/// pass per band.
void ResizeChannelsHorizontal(const Pixels& source, const std::vector<ChannelJob>& jobs, TResizeTable& table) {
  if (jobs.empty())
    return;
  const Pixels& first = *jobs[0].dest;
  int16_t taps = 0;
  std::unique_ptr<int16_t[]> weights;
  if (table.fKernel)
    table.fKernel->Install(taps, weights);
  const int32_t P = table.Resamples() ? kPad : 0;
  const int64_t L = (int64_t(table.fSourceCount) + 2 * P + 3) & ~int64_t(3);
  const int64_t budget = std::max<int64_t>(kBudget / int64_t(jobs.size()), 1);
  int32_t B = L < budget ? int32_t(std::min<int64_t>(first.height, budget / L)) : 1;
  B = std::max(B, 1);
  std::vector<std::unique_ptr<uint8_t[]>> bands = AllocateWorks(L, B, false, jobs.size());
  if (bands.size() < jobs.size()) {
    bands.clear();
    for (const ChannelJob& job : jobs)
      ResizeChannelsHorizontal(source, {job}, table);
    return;
  }
  if (first.height == 0)
    return;
  const int32_t n = int32_t(jobs.size());
  std::vector<uint8_t*> buffers(jobs.size());
  std::vector<int32_t> channels(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    buffers[i] = bands[i].get();
    channels[i] = jobs[i].sourceChannel;
  }
  for (int32_t y0 = 0; y0 < int32_t(first.height); y0 += B) {
    const int32_t y1 = std::min<int32_t>(y0 + B, int32_t(first.height));
    const int32_t rows = y1 - y0;
    ReadChannelRect(source, {-P, y0, table.fSourceCount + P, y1}, buffers.data(), int32_t(L), !table.Decimates(),
                     channels.data(), n);
    for (size_t i = 0; i < jobs.size(); ++i) {
      const Pixels& dest = *jobs[i].dest;
      uint8_t* band = buffers[i];
      uint8_t* data = band + P;
      uint8_t* target = ChannelBase(dest, jobs[i].destChannel) + int64_t(y0) * dest.rowBytes;
      const int32_t M = table.fIntermediateCount;
      if (table.Decimates() && table.Resamples()) {
        DecimateH(data, data, rows, M, table.fCount.get(), int32_t(L), int32_t(L));
        ResizeStepMoveRect(data, band, rows, P, int32_t(L), int32_t(L), 0, 1);
        ResizeStepMoveRect(data + M - 1, data + M, rows, P, int32_t(L), int32_t(L), 0, 1);
      } else if (table.Decimates()) {
        DecimateH(band + table.fStart[0], target, rows, int32_t(dest.width), table.fCount.get(), int32_t(L),
                  int32_t(dest.rowBytes));
      }
      if (table.Resamples())
        ResampleH(data, target, rows, int32_t(dest.width), table.fStart.get(), PhasesOf(table), int32_t(L),
                  int32_t(dest.rowBytes), taps, weights.get());
    }
  }
}

void ResizeChannelVertical(const Pixels& source, Pixels& dest, TResizeTable& table, int32_t sourceChannel,
                           int32_t destChannel) {
  ResizeChannelsVertical(source, {ChannelJob{sourceChannel, &dest, destChannel}}, table);
}

void ResizeChannelHorizontal(const Pixels& source, Pixels& dest, TResizeTable& table, int32_t sourceChannel,
                             int32_t destChannel) {
  ResizeChannelsHorizontal(source, {ChannelJob{sourceChannel, &dest, destChannel}}, table);
}

thread_local uint64_t tTablesMade = 0;

// The tables last made on this thread. A table depends only on its two
// lengths and its kind, and resizing reads it (the phases and the kernel's
// weights are filled once, the same every time), so that a run of pictures
// of one size resized to one size - every cell of a grid at each step of a
// window resize - makes its two tables once. Per thread, so that no table
// is shared between threads.
constexpr size_t kKeptTables = 8;
struct KeptTable {
  int32_t from = 0, to = 0;
  long interpolation = 0;
  std::shared_ptr<TResizeTable> table;
};
thread_local KeptTable tKeptTables[kKeptTables];
thread_local size_t tNextKept = 0;

std::shared_ptr<TResizeTable> MakeTable(int32_t from, int32_t to, long interpolation) {
  for (const KeptTable& kept : tKeptTables)
    if (kept.table && kept.from == from && kept.to == to && kept.interpolation == interpolation)
      return kept.table;
  auto table = std::make_shared<TResizeTable>();
  table->IResizeTableUsingInterpolation(0, from, 0, to, 0.0, from, 0.0, to, short(interpolation));
  ++tTablesMade;
  tKeptTables[tNextKept] = KeptTable{from, to, interpolation, table};
  tNextKept = (tNextKept + 1) % kKeptTables;
  return table;
}

PixelsPtr MakeIntermediate(uint32_t width, uint32_t height) {
  PixelsPtr p = Pixels::Make(width, height, false, kGrayscale, Pixels::kPlanar, false, 1, true);
  if (!p->data)
    throw std::bad_alloc();
  return p;
}

// --- Constant channels ----------------------------------------------------------------------
//
// A channel whose every sample is one value (the opaque padding of a decoded
// JPEG) is filled, not resampled, when the tables provably keep that value:
// each output sample of a pass depends only on the samples under its table
// entry, so a pass over a constant input gives what the same pass gives over
// a small constant probe with the same table, and two passes that each keep
// the value keep it together.

/// Whether every sample of the channel is one value, answered in value.
bool ChannelConstant(const Pixels& p, int32_t channel, uint8_t& value) {
  const uint8_t* base = p.Base();
  if (!base || p.width == 0 || p.height == 0)
    return false;
  const bool planar = p.format != Pixels::kChunky;
  const int32_t step = planar ? 1 : p.channels;
  const uint8_t* first = planar ? base + uint64_t(channel) * p.height * p.rowBytes : base + channel;
  const uint8_t c = first[0];
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* row = first + uint64_t(y) * p.rowBytes;
    uint32_t x = 0;
#if defined(__SSE2__)
    if (step == 1 || step == 4) {
      // 16 bytes at a time: planar every byte, chunky 4 the channel's byte of each pixel.
      const __m128i mask = step == 1 ? _mm_set1_epi8(-1) : _mm_set1_epi32(int32_t(0xFFu << (8 * channel)));
      const __m128i want = _mm_and_si128(_mm_set1_epi8(char(c)), mask);
      const uint8_t* at = step == 1 ? row : row - channel;
      const uint32_t perVector = 16 / uint32_t(step);
      for (; x + perVector <= p.width; x += perVector) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + uint64_t(x) * step)), mask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, want)) != 0xFFFF)
          return false;
      }
    }
#endif
    for (; x < p.width; ++x)
      if (row[uint64_t(x) * step] != c)
        return false;
  }
  value = c;
  return true;
}

void ResizeChannelVertical(const Pixels& source, Pixels& dest, TResizeTable& table, int32_t sourceChannel,
                           int32_t destChannel);
void ResizeChannelHorizontal(const Pixels& source, Pixels& dest, TResizeTable& table, int32_t sourceChannel,
                             int32_t destChannel);
PixelsPtr MakeIntermediate(uint32_t width, uint32_t height);

/// Whether a plane of rows filled with c holds only c in its first width
/// samples of each row.
bool PlaneHolds(const Pixels& p, uint8_t c) {
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* row = p.Base() + uint64_t(y) * p.rowBytes;
    for (uint32_t x = 0; x < p.width; ++x)
      if (row[x] != c)
        return false;
  }
  return true;
}

PixelsPtr ConstantPlane(uint32_t width, uint32_t height, uint8_t c) {
  PixelsPtr p = MakeIntermediate(width, height);
  std::memset(p->Base(), c, size_t(p->rowBytes) * height);
  return p;
}

/// Whether the horizontal pass (sourceCount → its destination count) keeps c.
bool HorizontalKeeps(TResizeTable& table, uint32_t sourceCount, uint32_t destCount, uint8_t c) {
  PixelsPtr in = ConstantPlane(sourceCount, 1, c);
  PixelsPtr out = ConstantPlane(destCount, 1, uint8_t(~c));
  ResizeChannelHorizontal(*in, *out, table, 0, 0);
  return PlaneHolds(*out, c);
}

/// Whether the vertical pass keeps c, probed over enough columns for every
/// vector width and a tail.
bool VerticalKeeps(TResizeTable& table, uint32_t sourceCount, uint32_t destCount, uint8_t c) {
  constexpr uint32_t kProbeColumns = 67;
  PixelsPtr in = ConstantPlane(kProbeColumns, sourceCount, c);
  PixelsPtr out = ConstantPlane(kProbeColumns, destCount, uint8_t(~c));
  ResizeChannelVertical(*in, *out, table, 0, 0);
  return PlaneHolds(*out, c);
}

void FillChannel(Pixels& dest, int32_t channel, uint8_t c) {
  uint8_t* plane = ChannelBase(dest, channel);
  for (uint32_t y = 0; y < dest.height; ++y)
    std::memset(plane + uint64_t(y) * dest.rowBytes, c, dest.width);
}

/// The channels to fill rather than resample: constant ones whose value
/// both tables (either may be absent) keep. Answers the value per channel,
/// -1 for channels to resample.
std::vector<int32_t> ConstantChannels(const Pixels& src, TResizeTable* horizontal, TResizeTable* vertical, uint32_t w,
                                      uint32_t h) {
  std::vector<int32_t> values(size_t(src.channels), -1);
  if (src.channels < 2)
    return values;
  for (int32_t k = 0; k < src.channels; ++k) {
    uint8_t c = 0;
    if (!ChannelConstant(src, k, c))
      continue;
    if (horizontal && !HorizontalKeeps(*horizontal, src.width, w, c))
      continue;
    if (vertical && !VerticalKeeps(*vertical, src.height, h, c))
      continue;
    values[size_t(k)] = c;
  }
  return values;
}

} // namespace

// --- Entry points -------------------------------------------------------------------------

PixelsPtr ResizeWithQuality(const PixelsPtr& source, long width, long height, ScaleQuality quality,
                            bool allowUpSampling) {
  if (quality == kBicubic)
    return ResizeThumbImageVQ(source, width, height, 2, allowUpSampling);
  if (quality == kBicubicSharper)
    return ResizeThumbImageVQ(source, width, height, 4, allowUpSampling);
  return ResizeThumbImageIPP(source, width, height, 1, allowUpSampling);
}

PixelsPtr ResizeThumbImage(const PixelsPtr& source, long width, long height, long interpolation,
                           bool allowUpSampling) {
  return ResizeThumbImageIPP(source, width, height, interpolation, allowUpSampling);
}

PixelsPtr ResizeThumbImageIPP(const PixelsPtr& source, long width, long height, long interpolation,
                              bool allowUpSampling) {
  try {
    if (!source || !TargetAllowed(*source, width, height, allowUpSampling))
      return PixelsPtr();
    PixelsPtr src = WithSamples(source);
    if (!src || src->width == 0 || src->height == 0 || src->channels <= 0)
      return PixelsPtr();
    const bool planar = src->format == Pixels::kPlanar;
    PixelsPtr result = MakeResult(*src, uint32_t(width), uint32_t(height), planar ? Pixels::kPlanar : Pixels::kChunky);
    const Tarvo::CRectL from{0, 0, int32_t(src->width), int32_t(src->height)};
    const Tarvo::CRectL to{0, 0, int32_t(width), int32_t(height)};
    if (planar) {
      std::vector<const uint8_t*> in(size_t(src->channels));
      std::vector<uint8_t*> out(size_t(src->channels));
      for (int32_t k = 0; k < src->channels; ++k) {
        in[size_t(k)] = ChannelBase(*src, k);
        out[size_t(k)] = ChannelBase(*result, k);
      }
      IPPResampleImage(interpolation, from, int(src->rowBytes), 1, unsigned(src->channels), 8, in.data(), to,
                       int(result->rowBytes), 1, unsigned(src->channels), 8, out.data());
    } else {
      const uint8_t* in = src->Base();
      uint8_t* out = result->Base();
      IPPResampleImage(interpolation, from, int(src->rowBytes), src->channels, unsigned(src->channels), 8, &in, to,
                       int(result->rowBytes), src->channels, unsigned(src->channels), 8, &out);
    }
    return result;
  } catch (...) {
    return PixelsPtr();
  }
}

void IPPResampleImage(long, const Tarvo::CRectL& sourceRect, int sourceRowBytes, int sourceSamplesPerPixel,
                      unsigned long sourceChannels, unsigned long, const uint8_t* const* sourcePlanes,
                      const Tarvo::CRectL& destRect, int destRowBytes, int, unsigned long, unsigned long,
                      uint8_t* const* destPlanes) {
  const int32_t sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
  const int32_t dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || sourceSamplesPerPixel <= 0)
    return;
  if (sourceSamplesPerPixel == 1) {
    for (unsigned long k = 0; k < std::max(1ul, sourceChannels); ++k)
      Bilinear(sourcePlanes[k], sw, sh, sourceRowBytes, destPlanes[k], dw, dh, destRowBytes, 1);
  } else {
    Bilinear(sourcePlanes[0], sw, sh, sourceRowBytes, destPlanes[0], dw, dh, destRowBytes, sourceSamplesPerPixel);
  }
}

PixelsPtr ResizeThumbImageVQ(const PixelsPtr& source, long width, long height, long interpolation,
                             bool allowUpSampling) {
  try {
    if (!source || !TargetAllowed(*source, width, height, allowUpSampling))
      return PixelsPtr();
    PixelsPtr src = WithSamples(source);
    if (!src || src->width == 0 || src->height == 0 || src->channels <= 0)
      return PixelsPtr();
    const uint32_t W = src->width, H = src->height, w = uint32_t(width), h = uint32_t(height);
    PixelsPtr result = MakeResult(*src, w, h, Pixels::kPlanar);
    std::shared_ptr<TResizeTable> horizontal, vertical;
    if (w != W || h == H)
      horizontal = MakeTable(int32_t(W), int32_t(w), interpolation);
    if (h != H)
      vertical = MakeTable(int32_t(H), int32_t(h), interpolation);
    const std::vector<int32_t> constant = ConstantChannels(*src, horizontal.get(), vertical.get(), w, h);
    for (int32_t k = 0; k < src->channels; ++k)
      if (constant[size_t(k)] >= 0)
        FillChannel(*result, k, uint8_t(constant[size_t(k)]));
    std::vector<ChannelJob> direct; // each resampled channel into the result
    for (int32_t k = 0; k < src->channels; ++k)
      if (constant[size_t(k)] < 0)
        direct.push_back({k, result.get(), k});
    if (!vertical) {
      ResizeChannelsHorizontal(*src, direct, *horizontal);
    } else if (!horizontal) {
      ResizeChannelsVertical(*src, direct, *vertical);
    } else {
      // A chunky source is read once for all its channels, each into a
      // middle of its own; a planar one a channel at a time through one.
      const bool verticalFirst = ResizeVerticalFirst(W, H, w, h);
      const size_t middles = src->format == Pixels::kChunky ? direct.size() : std::min<size_t>(direct.size(), 1);
      std::vector<PixelsPtr> middle;
      for (size_t i = 0; i < middles; ++i)
        middle.push_back(verticalFirst ? MakeIntermediate(W, h) : MakeIntermediate(w, H));
      for (size_t first = 0; first < direct.size(); first += middles) {
        std::vector<ChannelJob> into;
        for (size_t i = 0; i < middles; ++i)
          into.push_back({direct[first + i].sourceChannel, middle[i].get(), 0});
        if (verticalFirst)
          ResizeChannelsVertical(*src, into, *vertical);
        else
          ResizeChannelsHorizontal(*src, into, *horizontal);
        for (size_t i = 0; i < middles; ++i) {
          if (verticalFirst)
            ResizeChannelHorizontal(*middle[i], *result, *horizontal, 0, direct[first + i].destChannel);
          else
            ResizeChannelVertical(*middle[i], *result, *vertical, 0, direct[first + i].destChannel);
        }
      }
    }
    return result;
  } catch (...) {
    return PixelsPtr();
  }
}

uint64_t ResizeTablesMadeOnThisThread() { return tTablesMade; }

bool ResizeVerticalFirst(uint32_t W, uint32_t H, uint32_t w, uint32_t h) {
  return uint64_t(w) * H > uint64_t(W) * h;
}

void InterleaveChunky3to4(const uint8_t* source, uint8_t* destination, unsigned long rows, unsigned long width,
                          unsigned long sourceRowBytes, unsigned long destinationRowBytes) {
  for (unsigned long y = 0; y < rows; ++y) {
    const uint8_t* s = source + y * sourceRowBytes;
    uint8_t* d = destination + y * destinationRowBytes;
    for (unsigned long x = 0; x < width; ++x, s += 3, d += 4) {
      d[0] = 255;
      d[1] = s[0];
      d[2] = s[1];
      d[3] = s[2];
    }
  }
}

} // namespace Velmira
