//===- formats/pixels/ResizeTable.cpp - Resampling tables and kernels ------===//
#include "formats/pixels/ResizeTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/memory/BNMemory.h"

namespace Velmira {

namespace {

/// Keys' cubic convolution kernel with parameter a.
double Keys(double x, double a) {
  x = std::fabs(x);
  if (x < 1)
    return (a + 2) * x * x * x - (a + 3) * x * x + 1;
  if (x < 2)
    return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
  return 0;
}

// width stretches the kernel past its usual two samples on each side. a0 is the Keys parameter at
// full size and a1 the one reached at a quarter of the size or less.
struct KernelParameters {
  double width, a0, a1;
};

KernelParameters ParametersOf(int32_t type) {
  switch (type) {
  case 3:
    return {1.15, -0.625, -1.0};
  case 4:
    return {1.05, -1.0, -2.2};
  default:
    return {1.0, -0.75, -0.75};
  }
}

/// One normalised row of cubic weights at positions x_j.
void CubicRow(int16_t* row, int taps, const double* x, double a) {
  double k[20];
  double sum = 0;
  for (int j = 0; j < taps; ++j)
    sum += (k[j] = Keys(x[j], a));
  // Dividing by the sum keeps flat areas at their level; truncation can leave the total a few
  // units off 16384. Four taps at phase 64 with a = -0.75 give -1536, 9728, 9728, -1536.
  for (int j = 0; j < taps; ++j)
    row[j] = int16_t(std::trunc(k[j] * 16384.0 / sum));
}

} // namespace

// --- ResampleKernal --------------------------------------------------------------------

ResampleKernal::ResampleKernal(int32_t type) : fType(type) {
  const KernelParameters p = ParametersOf(type);
  fWidth = p.width;
  fA0 = p.a0;
  fA1 = p.a1;
}

void ResampleKernal::EnsureCapacity() {
  if (fCapacity != 0)
    return;
  int16_t capacity;
  if (fType == 1)
    capacity = 2;
  else if (fType >= 2 && fType <= 4)
    capacity = 20;
  else
    throw int(-1);
  fWeights.reset(new int16_t[size_t(capacity) * 128]());
  fCapacity = capacity;
}

void ResampleKernal::CalculateDefaultKernal() {
  EnsureCapacity();
  fScale = 1.0;
  // Phase p is a position p/128 of the way from the start sample to the next. Linear phase 32
  // gives 12288 and 4096, together 16384.
  for (int p = 0; p < 128; ++p) {
    const double f = p / 128.0;
    if (fType == 1) {
      fTaps = 2;
      fWeights[size_t(p) * 2] = int16_t((128 - p) * 128);
      fWeights[size_t(p) * 2 + 1] = int16_t(p * 128);
    } else if (fType == 2) {
      fTaps = 4;
      double x[4];
      for (int j = -1; j <= 2; ++j)
        x[j + 1] = j - f;
      CubicRow(&fWeights[size_t(p) * 4], 4, x, -0.75);
    } else {
      fTaps = 6;
      double x[6];
      for (int j = -2; j <= 3; ++j)
        x[j + 2] = (j - f) / fWidth;
      CubicRow(&fWeights[size_t(p) * 6], 6, x, fA0);
    }
  }
}

void ResampleKernal::ScaleCubicKernal(double s, double a) {
  // The stretched kernel spans 4 / s source samples: scale 0.5 gives 8, so 10 taps at -4 to 5 are
  // computed, while a span above 10 takes 20 taps at -9 to 10. The floor of 0.25 in
  // IResizeTableUsingInterpolation keeps the span within 20.
  const int n = int(std::ceil(4.0 / s));
  const int taps = n > 10 ? 20 : 10;
  const int lowest = n > 10 ? -9 : -4;
  for (int p = 0; p < 128; ++p) {
    const double f = p / 128.0;
    double x[20];
    for (int j = 0; j < taps; ++j)
      x[j] = (lowest + j - f) * s;
    CubicRow(&fWeights[size_t(p) * size_t(taps)], taps, x, a);
  }
  // Trim to the taps that carry weight in some phase, an even count.
  int first = taps, last = -1;
  // One tap range serves all 128 phases, since a kernel has a single tap count. At scale 0.5 taps
  // 1 to 8 remain, which are samples start - 3 to start + 4.
  for (int p = 0; p < 128; ++p)
    for (int j = 0; j < taps; ++j)
      if (fWeights[size_t(p) * size_t(taps) + size_t(j)] != 0) {
        first = std::min(first, j);
        last = std::max(last, j);
      }
  if (last < first) {
    first = 0;
    last = taps - 1;
  }
  if ((last - first + 1) % 2 != 0) {
    if (last < taps - 1)
      ++last;
    else if (first > 0)
      --first;
  }
  const int kept = last - first + 1;
  // Rows are packed in place from phase 0 upwards, so no row is overwritten before it has been
  // moved; memmove allows for the overlap.
  if (kept < taps)
    for (int p = 0; p < 128; ++p)
      std::memmove(&fWeights[size_t(p) * size_t(kept)], &fWeights[size_t(p) * size_t(taps) + size_t(first)],
                   size_t(kept) * sizeof(int16_t));
  fTaps = int16_t(kept);
}

void ResampleKernal::Install(int16_t& taps, std::unique_ptr<int16_t[]>& weights) {
  // Kernels of types 1 and 3 arrive here without weights, because the table computes them ahead
  // only for types 2 and 4.
  if (fTaps == 0)
    CalculateDefaultKernal();
  taps = fTaps;
  const int32_t count = int32_t(taps) * 128;
  weights.reset(new int16_t[size_t(count) + 8]);
  RefBNSetBytes(weights.get() + count, 16, 0);
  RefBNBlockMove(fWeights.get(), weights.get(), count * int32_t(sizeof(int16_t)));
}

// --- TResizeTable ------------------------------------------------------------------------

TResizeTable::~TResizeTable() = default;

void TResizeTable::IResizeTableUsingInterpolation(long a, long b, long c, long d, double e, double f, double g,
                                                  double h, short t) {
  fSourceCount = int32_t(b - a);
  fDestCount = int32_t(d - c);
  fSourceStart = int32_t(a);
  fDestStart = int32_t(c);
  fKernel.reset();
  fDecimateFirst = false;
  fResample = fSourceCount != fDestCount || std::fabs((h - g) - (f - e)) > 0.000001;
  const int32_t srcCount = fSourceCount, dstCount = fDestCount;
  if (srcCount <= 0 || dstCount <= 0)
    throw int(-1);
  fStart.reset(new int32_t[size_t(dstCount)]);
  fIntermediateCount = srcCount;

  // Nearest sample.
  if (srcCount == 1 || !fResample || t == 0) {
    // Each destination centre is mapped back in steps of 1/128, and the added 3 lets a position
    // just short of a sample take it. Four samples to two pick samples 1 and 3. fKernel stays
    // empty and no phases are made, so check fKernelType before using either.
    fKernelType = 0;
    fResampleStage = {1, srcCount, dstCount};
    for (int32_t n = 0; n < dstCount; ++n) {
      const double x = (n + 0.5 + double(c) - g) / (h - g) * (f - e) + e - double(a);
      const int32_t r = Round32(128.0 * x);
      fStart[size_t(n)] = std::clamp((r + 3) >> 7, 0, srcCount - 1);
    }
    return;
  }

  const int32_t k = (t >= 1 && t <= 4) ? t : 2;
  fKernelType = k;
  const int32_t limit = k >= 2 ? 4 * dstCount : dstCount;
  double T = e, H = f, O = double(a);
  int32_t M = srcCount;
  // E is destination length per source length. T and H are where e and f fall among the M samples
  // the resampler reads, and O is the coordinate of the first of them.
  const double E = (h - g) / (f - e);
  if (dstCount == 1) {
    fDecimateFirst = true;
    fResample = false;
    M = 1;
    T = g;
    H = h;
    O = double(c);
  } else if (E >= 0.5 || limit >= srcCount) {
    // The resampler reads the source directly.
  } else if (limit == dstCount) {
    fDecimateFirst = true;
    fResample = false;
    M = dstCount;
    T = g;
    H = h;
    O = double(c);
  } else {
    // Averaging down to four samples per destination sample bounds the tap count. 1000 to 100
    // becomes 400 boxes and then a resampling at R = 0.25, while 1000 to 300 reads the source
    // directly because 1200 exceeds 1000.
    fDecimateFirst = true;
    fResample = true;
    M = limit;
    if (std::fabs(double(d - c)) >= 0.000001) {
      T = (g - double(c)) / double(d - c) * M;
      H = (h - double(c)) / double(d - c) * M;
    } else {
      T = H = M / 2.0;
    }
    O = 0;
  }
  fIntermediateCount = M;

  if (fDecimateFirst) {
    fDecimateStage = {1, srcCount, M};
    fCount.reset(new int32_t[size_t(M)]);
    const bool decimateOnly = !fResample;
    int32_t previous = 0;
    bool even = false;
    for (int32_t i = 0; i <= M; ++i) {
      const double s = std::fabs(H - T) < 0.000001 ? (e + f) / 2 : (i + O - T) / (H - T) * (f - e) + e;
      const int32_t edge = std::clamp(Floor32(s - double(a)), 0, srcCount);
      if (i >= 1) {
        // Every box must hold at least one source sample, so an edge that fails to advance
        // discards this layout for an even one.
        if (edge <= previous) {
          even = true;
          break;
        }
        fCount[size_t(i - 1)] = edge - previous;
        if (decimateOnly)
          fStart[size_t(i - 1)] = previous;
      }
      previous = edge;
    }
    if (even) {
      // Boxes of (almost) equal size.
      if (fResample) {
        if (std::fabs(double(b - a)) < 0.000001) {
          T = H = (2 * O + M) / 2;
        } else {
          T = (e - double(a)) / double(b - a) * M + O;
          H = (f - double(a)) / double(b - a) * M + O;
        }
      }
      int32_t prev = 0;
      for (int32_t j = 1; j <= M; ++j) {
        const int32_t cur = int32_t(int64_t(j) * srcCount / M);
        fCount[size_t(j - 1)] = cur - prev;
        if (decimateOnly)
          fStart[size_t(j - 1)] = prev;
        prev = cur;
      }
    }
  }
  if (!fResample)
    return;

  fKernel.reset(new ResampleKernal(k));
  fResampleStage = {1, M, dstCount};
  const double R = (h - g) / (H - T);
  if (k == 2 || k == 4) {
    ResampleKernal& kernel = *fKernel;
    kernel.EnsureCapacity();
    if (R >= 1) {
      if (std::fabs(kernel.fScale - 1.0) >= 0.01)
        kernel.CalculateDefaultKernal();
    } else if (std::fabs(kernel.fScale - E) >= 0.01) {
      kernel.fScale = E;
      // Type 4 at E = 0.5 gets -1.0 + 2/3 × -1.2 = -1.8.
      const double param = kernel.fA0 == kernel.fA1
                               ? kernel.fA0
                               : kernel.fA0 + (1 - std::max(0.0, E - 0.25) / 0.75) * (kernel.fA1 - kernel.fA0);
      kernel.ScaleCubicKernal(std::max(0.25, R) / kernel.fWidth, param);
    }
  }

  fPhase.reset(new uint8_t[size_t(dstCount)]);
  for (int32_t n = 0; n < dstCount; ++n) {
    // Centres are mapped to centres, hence the two halves. For 100 to 200, n = 1 gives x = 0.25,
    // so start 0 and phase 32; n = 199 gives 99.25 and is held to start 99, phase 0. Taps around
    // start can still reach outside the samples, which the reader of the table has to handle.
    const double x = (n + 0.5 + double(c) - g) / (h - g) * (H - T) + T - O - 0.5;
    const int32_t r = std::min(Round32(128.0 * x), 128 * M - 128);
    if (r > 0) {
      fStart[size_t(n)] = r >> 7;
      fPhase[size_t(n)] = uint8_t(r & 127);
    } else {
      fStart[size_t(n)] = 0;
      fPhase[size_t(n)] = 0;
    }
  }
}

} // namespace Velmira
