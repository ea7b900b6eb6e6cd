// Resize engine: tables, the separable passes, sampling, flips and interleaving.
#include "fetchora/imagelibrary/pixels/PtResize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shell/PtImagingStatics.h"

int32_t Round32(double x) { return static_cast<int32_t>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)); }

int32_t Pin32(int32_t low, int32_t value, int32_t high) { return value < low ? low : (value > high ? high : value); }

// Tables -------------------------------------------------------------------------------

namespace {

[[noreturn]] void ThrowOutOfMemory() {
  throw PtExMemory(reinterpret_cast<const unsigned short*>(u"out of memory"), PT_WHERE, nullptr);
}

// Decimation runs of sourceCount samples into `count` intermediate samples.
void MakeRuns(TResizeTable& t, int32_t count, double s0, double s1) {
  t.intermediateCount = count;
  t.decimationStep = 1;
  t.decimationSourceCount = t.sourceCount;
  t.decimationCount = count;
  t.runs.assign(static_cast<size_t>(count), 0);
  std::vector<int32_t> boundary(static_cast<size_t>(count) + 1);
  bool empty = false;
  for (int32_t k = 0; k <= count; ++k) {
    const double x = k * (s1 - s0) / count + s0;
    boundary[k] = Pin32(0, static_cast<int32_t>(std::floor(x)), t.sourceCount);
    if (k > 0 && boundary[k] == boundary[k - 1])
      empty = true;
  }
  if (empty) {
    for (int32_t j = 0; j <= count; ++j)
      boundary[j] = static_cast<int32_t>(static_cast<int64_t>(j) * t.sourceCount / count);
  }
  for (int32_t k = 1; k <= count; ++k)
    t.runs[k - 1] = boundary[k] - boundary[k - 1];
}

} // namespace

TResizeTable* TResizeTable::Make(int32_t sourceCount, int32_t destCount, double s0, double s1, double d0, double d1,
                                 int32_t interpolation) {
  if (destCount >= 32768)
    ThrowOutOfMemory();
  if (sourceCount <= 0 || destCount <= 0)
    ThrowOutOfMemory();
  auto t = std::make_unique<TResizeTable>();
  t->sourceCount = sourceCount;
  t->destCount = destCount;
  t->intermediateCount = sourceCount;
  t->decimationSourceCount = sourceCount;
  t->decimationCount = sourceCount;
  const bool needed = sourceCount != destCount || std::fabs((s1 - s0) - (d1 - d0)) > 1e-6;
  t->positions.assign(static_cast<size_t>(destCount), 0);
  t->fractions.assign(static_cast<size_t>(destCount), 0);

  if (sourceCount == 1 || !needed || interpolation == 0) {
    t->kind = 0;
    for (int32_t i = 0; i < destCount; ++i) {
      const double x = (i + 0.5) * (s1 - s0) / (d1 - d0) + s0 - 0.5;
      t->positions[i] = Pin32(0, (Round32(32 * x) + 16) >> 5, sourceCount - 1);
    }
    return t.release();
  }

  t->kind = interpolation == 1 ? 1 : 2;
  const int32_t target = t->kind == 2 ? destCount * 2 : destCount;
  if (destCount == 1) {
    MakeRuns(*t, 1, s0, s1);
    t->decimateFirst = 1;
    t->interpolate = 0;
  } else if (static_cast<int64_t>(destCount) * 2 < sourceCount && target < sourceCount) {
    t->decimateFirst = 1;
    if (t->kind == 1) {
      MakeRuns(*t, destCount, s0, s1);
      t->interpolate = 0;
    } else {
      MakeRuns(*t, target, s0, s1);
      t->interpolate = 1;
    }
  } else {
    t->interpolate = 1;
  }
  if (t->interpolate != 0) {
    const int32_t n = t->intermediateCount;
    for (int32_t i = 0; i < destCount; ++i) {
      const double x = (i + 0.5) * n / destCount;
      const int32_t g = Pin32(0, Round32(32 * (x - 0.5)), 32 * (n - 1));
      t->positions[i] = g >> 5;
      t->fractions[i] = static_cast<uint8_t>(g & 31);
    }
    if (t->kind == 1) {
      t->kernel = &gLinearKernal;
    } else {
      const double r = static_cast<double>(destCount) / n;
      t->kernel = r >= 0.917   ? &gCubic1Kernal
                  : r >= 0.771 ? &gCubic2Kernal
                  : r >= 0.648 ? &gCubic3Kernal
                  : r >= 0.545 ? &gCubic4Kernal
                               : &gCubic5Kernal;
    }
  }
  return t.release();
}

TResizeTable* MakeResizeTableUsingInterpolation(int32_t sourceStart, int32_t sourceEnd, int32_t destStart,
                                                int32_t destEnd, int32_t interpolation) {
  return TResizeTable::Make(sourceEnd - sourceStart, destEnd - destStart, sourceStart, sourceEnd, destStart, destEnd,
                            interpolation);
}

// Passes ---------------------------------------------------------------------------------

namespace {

constexpr int kBorder = 4;

// One axis of one channel: `lines` lines of samples, `srcCount` samples apart
// by srcStep (samples) within a line and srcLine between lines; likewise the
// destination. Work holds srcCount + 8 samples.
template <typename T>
void ResizeLines(const T* src, int64_t srcStep, int64_t srcLine, T* dst, int64_t dstStep, int64_t dstLine,
                 int32_t lines, const TResizeTable& t, int32_t edge, int32_t maxValue) {
  const int32_t n = t.sourceCount;
  const int32_t taps = t.kernel != nullptr ? t.kernel->taps : 0;
  std::vector<int16_t> weights;
  if (t.interpolate != 0)
    weights.assign(t.kernel->weights, t.kernel->weights + 32 * taps);
  std::vector<int32_t> work(static_cast<size_t>(std::max(n, t.intermediateCount)) + 2 * kBorder);
  for (int32_t line = 0; line < lines; ++line) {
    const T* s = src + line * srcLine;
    T* d = dst + line * dstLine;
    int32_t count = n;
    if (t.decimateFirst != 0) {
      int64_t at = 0;
      for (int32_t k = 0; k < t.intermediateCount; ++k) {
        const int32_t run = t.runs[k];
        if (run <= 0)
          continue;
        uint64_t sum = 0;
        for (int32_t j = 0; j < run; ++j)
          sum += s[(at + j) * srcStep];
        at += run;
        // In 64 bits: 16-bit sums times 2^24 / run overflow 32.
        const uint64_t mean = ((sum + static_cast<uint64_t>(run / 2)) * ((uint64_t(1) << 24) / run)) >> 24;
        if (t.interpolate == 0)
          d[k * dstStep] = static_cast<T>(mean);
        else
          work[kBorder + k] = static_cast<int32_t>(mean);
      }
      if (t.interpolate == 0)
        continue;
      count = t.intermediateCount;
    } else {
      for (int32_t i = 0; i < n; ++i)
        work[kBorder + i] = s[i * srcStep];
    }
    for (int32_t b = 0; b < kBorder; ++b) {
      work[b] = edge < 0 ? work[kBorder] : edge;
      work[kBorder + count + b] = edge < 0 ? work[kBorder + count - 1] : edge;
    }
    const int32_t first = kBorder - taps / 2 + 1;
    for (int32_t i = 0; i < t.destCount; ++i) {
      const int16_t* w = weights.data() + t.fractions[i] * taps;
      const int32_t* x = work.data() + first + t.positions[i];
      int64_t acc = 8192;
      for (int32_t k = 0; k < taps; ++k)
        acc += static_cast<int64_t>(w[k]) * x[k];
      d[i * dstStep] = static_cast<T>(Pin32(0, static_cast<int32_t>(acc >> 14), maxValue));
    }
  }
}

// One channel along the columns, a row at a time: rows of `width` samples,
// srcRow and dstRow samples apart.
template <typename T>
void ResizeRows(const T* src, int64_t srcRow, T* dst, int64_t dstRow, int32_t width, const TResizeTable& t,
                int32_t edge, int32_t maxValue) {
  std::vector<T> middle; // decimated rows, when they are interpolated after
  const T* rows = src;
  int64_t rowStep = srcRow;
  int32_t count = t.sourceCount;
  if (t.decimateFirst != 0) {
    if (t.interpolate != 0)
      middle.resize(static_cast<size_t>(t.intermediateCount) * width);
    std::vector<uint64_t> sum(static_cast<size_t>(width));
    int64_t at = 0;
    for (int32_t k = 0; k < t.intermediateCount; ++k) {
      const int32_t run = t.runs[k];
      if (run <= 0)
        continue;
      std::fill(sum.begin(), sum.end(), 0);
      for (int32_t j = 0; j < run; ++j) {
        const T* r = src + (at + j) * srcRow;
        for (int32_t x = 0; x < width; ++x)
          sum[x] += r[x];
      }
      at += run;
      // In 64 bits: 16-bit sums times 2^24 / run overflow 32.
      const uint64_t scale = (uint64_t(1) << 24) / static_cast<uint64_t>(run);
      const uint64_t half = static_cast<uint64_t>(run / 2);
      T* out = t.interpolate != 0 ? middle.data() + static_cast<int64_t>(k) * width : dst + k * dstRow;
      for (int32_t x = 0; x < width; ++x)
        out[x] = static_cast<T>(((sum[x] + half) * scale) >> 24);
    }
    if (t.interpolate == 0)
      return;
    rows = middle.data();
    rowStep = width;
    count = t.intermediateCount;
  }
  const int32_t taps = t.kernel->taps;
  std::vector<int16_t> weights(t.kernel->weights, t.kernel->weights + 32 * taps);
  std::vector<T> fill(static_cast<size_t>(width), static_cast<T>(edge < 0 ? 0 : edge));
  std::vector<const T*> source(static_cast<size_t>(taps));
  std::vector<int32_t> acc(static_cast<size_t>(width));
  for (int32_t i = 0; i < t.destCount; ++i) {
    const int16_t* w = weights.data() + t.fractions[i] * taps;
    const int32_t first = t.positions[i] - taps / 2 + 1;
    std::fill(acc.begin(), acc.end(), 8192);
    for (int32_t k = 0; k < taps; ++k) {
      int32_t r = first + k;
      // Four border rows each side: repeated edge rows or the fill value.
      r = Pin32(-kBorder, r, count - 1 + kBorder);
      const T* row = r < 0 ? (edge < 0 ? rows : fill.data())
                     : r >= count ? (edge < 0 ? rows + (count - 1) * rowStep : fill.data())
                                  : rows + r * rowStep;
      const int32_t weight = w[k];
      if (weight == 0)
        continue;
      for (int32_t x = 0; x < width; ++x)
        acc[x] += weight * static_cast<int32_t>(row[x]);
    }
    T* out = dst + i * dstRow;
    for (int32_t x = 0; x < width; ++x)
      out[x] = static_cast<T>(Pin32(0, acc[x] >> 14, maxValue));
  }
}

bool Usable(const PtPixelBuffer& b) {
  return !b.isEmpty() && b.isPlanar() && (b.bitsPerChannel() == 8 || b.bitsPerChannel() == 16);
}

template <typename T>
void Pass(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& t, int32_t edge,
          bool vertical) {
  const int32_t maxValue = sizeof(T) == 1 ? 255 : 32768;
  const int64_t srcRow = source.rowBytes() / static_cast<int64_t>(sizeof(T));
  const int64_t dstRow = destination.rowBytes() / static_cast<int64_t>(sizeof(T));
  const int32_t channels = std::min(source.channels(), destination.channels());
  for (int32_t c = 0; c < channels; ++c) {
    const T* s = reinterpret_cast<const T*>(source.getChannelPtr(c));
    T* d = reinterpret_cast<T*>(destination.getChannelPtr(c));
    if (vertical)
      ResizeRows<T>(s, srcRow, d, dstRow, destination.width(), t, edge, maxValue);
    else
      ResizeLines<T>(s, 1, srcRow, d, 1, dstRow, destination.height(), t, edge, maxValue);
  }
}

std::unique_ptr<TResizeTable> Identity(int32_t count) {
  return std::unique_ptr<TResizeTable>(TResizeTable::Make(count, count, 0, count, 0, count, 0));
}

} // namespace

void ResizeSample(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& horizontal,
                  const TResizeTable& vertical) {
  if (!Usable(source) || !Usable(destination))
    return;
  const int32_t bytes = source.bitsPerChannel() / 8;
  const int32_t w = destination.width(), h = destination.height();
  const int32_t channels = std::min(source.channels(), destination.channels());
  for (int32_t c = 0; c < channels; ++c) {
    const uint8_t* s = source.getChannelPtr(c);
    uint8_t* d = destination.getChannelPtr(c);
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = d + static_cast<int64_t>(y) * destination.rowBytes();
      if (y > 0 && vertical.positions[y] == vertical.positions[y - 1]) {
        std::memcpy(row, row - destination.rowBytes(), static_cast<size_t>(w) * bytes);
        continue;
      }
      const uint8_t* srow = s + static_cast<int64_t>(vertical.positions[y]) * source.rowBytes();
      if (bytes == 1) {
        for (int32_t x = 0; x < w; ++x)
          row[x] = srow[horizontal.positions[x]];
      } else {
        auto* r16 = reinterpret_cast<uint16_t*>(row);
        auto* s16 = reinterpret_cast<const uint16_t*>(srow);
        for (int32_t x = 0; x < w; ++x)
          r16[x] = s16[horizontal.positions[x]];
      }
    }
  }
}

void ResizeVertical(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& table,
                    int32_t edge) {
  if (!Usable(source) || !Usable(destination))
    return;
  if (table.kind == 0) {
    ResizeSample(source, destination, *Identity(destination.width()), table);
    return;
  }
  if (source.bitsPerChannel() == 8)
    Pass<uint8_t>(source, destination, table, edge, true);
  else
    Pass<uint16_t>(source, destination, table, edge, true);
}

void ResizeHorizontal(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& table,
                      int32_t edge) {
  if (!Usable(source) || !Usable(destination))
    return;
  if (table.kind == 0) {
    ResizeSample(source, destination, table, *Identity(destination.height()));
    return;
  }
  if (source.bitsPerChannel() == 8)
    Pass<uint8_t>(source, destination, table, edge, false);
  else
    Pass<uint16_t>(source, destination, table, edge, false);
}

void VQResizeArray(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t interpolation, int32_t edge) {
  if (source.isEmpty() || destination.isEmpty())
    return;
  if (source.bitsPerChannel() == 1)
    interpolation = 0;
  const int32_t sw = source.width(), sh = source.height();
  const int32_t dw = destination.width(), dh = destination.height();
  if (sw == dw && sh == dh) {
    destination = source;
    return;
  }
  if (sw == dw) {
    std::unique_ptr<TResizeTable> v(MakeResizeTableUsingInterpolation(0, sh, 0, dh, interpolation));
    ResizeVertical(source, destination, *v, edge);
    return;
  }
  if (sh == dh) {
    std::unique_ptr<TResizeTable> h(MakeResizeTableUsingInterpolation(0, sw, 0, dw, interpolation));
    ResizeHorizontal(source, destination, *h, edge);
    return;
  }
  std::unique_ptr<TResizeTable> h(MakeResizeTableUsingInterpolation(0, sw, 0, dw, interpolation));
  std::unique_ptr<TResizeTable> v(MakeResizeTableUsingInterpolation(0, sh, 0, dh, interpolation));
  if (h->kind == 0 && v->kind == 0) {
    ResizeSample(source, destination, *h, *v);
    return;
  }
  PtPixelBuffer middle;
  const bool verticalFirst = std::llabs(int64_t(sw) * dh) < std::llabs(int64_t(sh) * dw);
  if (verticalFirst)
    middle.initPlanar(source.colorSpace(), sw, dh, source.channels(), source.bitsPerChannel());
  else
    middle.initPlanar(source.colorSpace(), dw, sh, source.channels(), source.bitsPerChannel());
  if (middle.isEmpty())
    return;
  if (verticalFirst) {
    ResizeVertical(source, middle, *v, edge);
    ResizeHorizontal(middle, destination, *h, edge);
  } else {
    ResizeHorizontal(source, middle, *h, edge);
    ResizeVertical(middle, destination, *v, edge);
  }
}

void ResamplePixelBuffer(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t mode) {
  PtMutexLocker lock(g_bottleneckMutex);
  VQResizeArray(source, destination, mode, -1);
}

// Flips and interleaving ----------------------------------------------------------------------

namespace {

template <typename T>
void FlipChannel(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t c, bool mirrorX, bool mirrorY,
                 bool transpose) {
  const int32_t w = source.width(), h = source.height();
  const int64_t srcRow = source.rowBytes() / static_cast<int64_t>(sizeof(T));
  const T* start = reinterpret_cast<const T*>(source.getChannelPtr(c)) + (mirrorX ? w - 1 : 0) +
                   (mirrorY ? (h - 1) * srcRow : 0);
  const int64_t colStep = mirrorX ? -1 : 1;
  const int64_t rowStep = mirrorY ? -srcRow : srcRow;
  const int64_t across = transpose ? rowStep : colStep;
  const int64_t down = transpose ? colStep : rowStep;
  const int32_t dw = destination.width(), dh = destination.height();
  for (int32_t y = 0; y < dh; ++y) {
    T* d = reinterpret_cast<T*>(destination.getChannelPtr(c) + static_cast<int64_t>(y) * destination.rowBytes());
    const T* s = start + y * down;
    for (int32_t x = 0; x < dw; ++x, s += across)
      d[x] = *s;
  }
}

} // namespace

void FlipArray(const PtPixelBuffer& source, PtPixelBuffer& destination, bool mirrorX, bool mirrorY, bool transpose) {
  if (!mirrorX && !mirrorY && !transpose) {
    destination = source;
    return;
  }
  if (!Usable(source)) {
    destination.reset();
    return;
  }
  const int32_t w = source.width(), h = source.height();
  destination.initPlanar(source.colorSpace(), transpose ? h : w, transpose ? w : h, source.channels(),
                         source.bitsPerChannel());
  if (destination.isEmpty())
    return;
  for (int32_t c = 0; c < source.channels(); ++c) {
    if (source.bitsPerChannel() == 16)
      FlipChannel<uint16_t>(source, destination, c, mirrorX, mirrorY, transpose);
    else
      FlipChannel<uint8_t>(source, destination, c, mirrorX, mirrorY, transpose);
  }
}

void Interleave4to4PixelBuffer(const PtPixelBuffer& source, PtPixelBuffer& destination) {
  if (source.isEmpty() || destination.isEmpty() || source.channels() != 4 || destination.channels() != 4 ||
      source.bitsPerChannel() != 8 || destination.bitsPerChannel() != 8 || source.width() != destination.width() ||
      source.height() != destination.height())
    return;
  const int32_t w = source.width(), h = source.height();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* p0 = source.getChannelPtr(0) + static_cast<int64_t>(y) * source.rowBytes();
    const uint8_t* p1 = source.getChannelPtr(1) + static_cast<int64_t>(y) * source.rowBytes();
    const uint8_t* p2 = source.getChannelPtr(2) + static_cast<int64_t>(y) * source.rowBytes();
    const uint8_t* p3 = source.getChannelPtr(3) + static_cast<int64_t>(y) * source.rowBytes();
    uint8_t* d = destination.getRowPtr(y);
    for (int32_t x = 0; x < w; ++x) {
      d[4 * x] = p0[x];
      d[4 * x + 1] = p1[x];
      d[4 * x + 2] = p2[x];
      d[4 * x + 3] = p3[x];
    }
  }
}
