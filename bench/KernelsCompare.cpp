// KernelsCompare.cpp - the pixel kernels beside OpenCV: resizing, channel interleaving, block moves and fills.
//
// One 6000 x 4000 RGBA picture, single-threaded. Our resizes run the
// kernels through their suite tables on four planes, as the image buffer
// does: a vertical and a horizontal pass of 2-tap weight rows (bilinear) or
// of box counts (area). OpenCV resizes the chunky CV_8UC4 image and the four
// planes separately; each of our cases is compared with both ("-chunky" and
// "-planes"), and the ratio that matters is the one against the faster.
// Contiguous moves and fills are compared with memcpy and memset, which do
// the same work. Every output, ours and OpenCV's, is allocated and written
// once before its timed loop, so neither side's times hold its page faults.
#include "Aligned64.h"
#include "CompareMain.h"

#include "formats/kernels/core/BNGeometry.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/kernels/resample/BNResample.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Every buffer, ours and the ones handed to OpenCV, starts on 64 bytes (Aligned64), as
// cv::Mat allocates its own (the C library's large blocks start 16 bytes
// past a page, or anywhere).

using Plane = std::vector<uint8_t, Aligned64<uint8_t>>;

struct Picture {
  cv::Mat chunky;               // CV_8UC4
  std::vector<cv::Mat> planes;  // four CV_8UC1 views of `data`
  std::vector<Plane> data;
};

const Picture& Source() {
  static const Picture picture = [] {
    Picture p;
    p.data.assign(4, Plane(size_t(kWidth) * kHeight));
    uint32_t seed = 99;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int(seed >> 28) - 8;
        const size_t i = size_t(y) * kWidth + x;
        p.data[0][i] = 255;
        p.data[1][i] = static_cast<uint8_t>(std::clamp(40 + x * 180 / kWidth + grain, 0, 255));
        p.data[2][i] = static_cast<uint8_t>(std::clamp(60 + y * 150 / kHeight + grain, 0, 255));
        p.data[3][i] = static_cast<uint8_t>(((x / 50 + y / 50) % 2) ? 200 : 30);
      }
    for (Plane& d : p.data) p.planes.emplace_back(kHeight, kWidth, CV_8UC1, d.data());
    cv::merge(p.planes, p.chunky);
    return p;
  }();
  return picture;
}

// 2-tap linear weight rows in 128 phases, and start and phase tables mapping
// n destination samples onto a source of s samples (pixel centres aligned).
struct LinearTable {
  std::vector<int32_t> starts;
  std::vector<uint8_t> phases;
  std::vector<int16_t> weights;
  LinearTable(int s, int n) : starts(n), phases(n), weights(256) {
    for (int p = 0; p < 128; ++p) {
      weights[2 * p + 1] = static_cast<int16_t>(p * 128);
      weights[2 * p] = static_cast<int16_t>(16384 - p * 128);
    }
    for (int i = 0; i < n; ++i) {
      const double x = (i + 0.5) * s / n - 0.5;
      int32_t r = Round32(128 * x);
      r = std::clamp(r, 0, 128 * (s - 1) - 1);
      starts[i] = r >> 7;
      phases[i] = static_cast<uint8_t>(r & 127);
    }
  }
};

std::vector<int32_t> BoxCounts(int s, int n) {
  std::vector<int32_t> counts(n);
  int previous = 0;
  for (int j = 1; j <= n; ++j) {
    const int cur = int(int64_t(j) * s / n);
    counts[j - 1] = cur - previous;
    previous = cur;
  }
  return counts;
}

using ResampleProc = decltype(&RefBNResampleH);
using DecimateProc = decltype(&RefBNDecimateH);

// Our bilinear resize of the four planes to w x h.
void OursLinear(benchmark::State& state, int w, int h) {
  const Picture& src = Source();
  const LinearTable across(kWidth, w), down(kHeight, h);
  auto resampleH = BNSlot<ResampleProc>(BNResample, kBNResampleH);
  auto resampleV = BNSlot<ResampleProc>(BNResample, kBNResampleV);
  const bool verticalFirst = h < kHeight;
  Plane temp(verticalFirst ? size_t(h) * kWidth : size_t(kHeight) * w), out(size_t(w) * h);
  for (auto _ : state) {
    for (const Plane& p : src.data) {
      if (verticalFirst) {
        resampleV(p.data(), temp.data(), h, kWidth, down.starts.data(), down.phases.data(), kWidth, kWidth, 2,
                  down.weights.data());
        resampleH(temp.data(), out.data(), h, w, across.starts.data(), across.phases.data(), kWidth, w, 2,
                  across.weights.data());
      } else {
        resampleH(p.data(), temp.data(), kHeight, w, across.starts.data(), across.phases.data(), kWidth, w, 2,
                  across.weights.data());
        resampleV(temp.data(), out.data(), h, w, down.starts.data(), down.phases.data(), w, w, 2,
                  down.weights.data());
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
}

// Our area resize of the four planes: box rows in place, then box columns.
void OursArea(benchmark::State& state, int w, int h) {
  const Picture& src = Source();
  const std::vector<int32_t> rows = BoxCounts(kHeight, h), columns = BoxCounts(kWidth, w);
  auto decimateH = BNSlot<DecimateProc>(BNResample, kBNDecimateH);
  auto decimateV = BNSlot<DecimateProc>(BNResample, kBNDecimateV);
  Plane temp(size_t(h) * kWidth), out(size_t(w) * h);
  for (auto _ : state) {
    for (const Plane& p : src.data) {
      decimateV(p.data(), temp.data(), h, kWidth, rows.data(), kWidth, kWidth);
      decimateH(temp.data(), out.data(), h, w, columns.data(), kWidth, w);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void CvChunky(benchmark::State& state, int w, int h, int interpolation) {
  cv::setNumThreads(1);
  const Picture& src = Source();
  cv::Mat out;
  cv::resize(src.chunky, out, cv::Size(w, h), 0, 0, interpolation);
  for (auto _ : state) {
    cv::resize(src.chunky, out, cv::Size(w, h), 0, 0, interpolation);
    benchmark::DoNotOptimize(out.data);
  }
}

void CvPlanes(benchmark::State& state, int w, int h, int interpolation) {
  cv::setNumThreads(1);
  const Picture& src = Source();
  cv::Mat out;
  cv::resize(src.planes[0], out, cv::Size(w, h), 0, 0, interpolation);
  for (auto _ : state) {
    for (const cv::Mat& p : src.planes) {
      cv::resize(p, out, cv::Size(w, h), 0, 0, interpolation);
      benchmark::DoNotOptimize(out.data);
    }
  }
}

void OursLinearDown(benchmark::State& s) { OursLinear(s, 1500, 1000); }
void OursLinearUp(benchmark::State& s) { OursLinear(s, 9000, 6000); }
void OursAreaDown(benchmark::State& s) { OursArea(s, 1600, 1067); }
void CvLinearDownChunky(benchmark::State& s) { CvChunky(s, 1500, 1000, cv::INTER_LINEAR); }
void CvLinearDownPlanes(benchmark::State& s) { CvPlanes(s, 1500, 1000, cv::INTER_LINEAR); }
void CvLinearUpChunky(benchmark::State& s) { CvChunky(s, 9000, 6000, cv::INTER_LINEAR); }
void CvLinearUpPlanes(benchmark::State& s) { CvPlanes(s, 9000, 6000, cv::INTER_LINEAR); }
void CvAreaDownChunky(benchmark::State& s) { CvChunky(s, 1600, 1067, cv::INTER_AREA); }
void CvAreaDownPlanes(benchmark::State& s) { CvPlanes(s, 1600, 1067, cv::INTER_AREA); }

void OursInterleave(benchmark::State& state) {
  const Picture& src = Source();
  Plane out(size_t(kWidth) * kHeight * 4);
  auto interleave = BNSlot<decltype(&RefBNInterleave4to4)>(BNMemory, kBNInterleave4to4);
  for (auto _ : state) {
    interleave(src.data[0].data(), src.data[1].data(), src.data[2].data(), src.data[3].data(), out.data(), kHeight,
               kWidth, kWidth, kWidth * 4);
    benchmark::DoNotOptimize(out.data());
  }
}

void CvMerge(benchmark::State& state) {
  cv::setNumThreads(1);
  const Picture& src = Source();
  cv::Mat out(kHeight, kWidth, CV_8UC4, cv::Scalar::all(0));
  for (auto _ : state) {
    cv::merge(src.planes, out);
    benchmark::DoNotOptimize(out.data);
  }
}

void OursDeInterleave(benchmark::State& state) {
  const Picture& src = Source();
  std::vector<Plane> planes(4, Plane(size_t(kWidth) * kHeight));
  auto split = BNSlot<decltype(&RefBNDeInterleave4to4)>(BNMemory, kBNDeInterleave4to4);
  for (auto _ : state) {
    split(src.chunky.data, planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), kHeight, kWidth,
          kWidth * 4, kWidth);
    benchmark::DoNotOptimize(planes[3].data());
  }
}

void CvSplit(benchmark::State& state) {
  cv::setNumThreads(1);
  const Picture& src = Source();
  std::vector<cv::Mat> planes(4);
  for (cv::Mat& p : planes) p = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
  for (auto _ : state) {
    cv::split(src.chunky, planes);
    benchmark::DoNotOptimize(planes[3].data);
  }
}

void OursMoveRect(benchmark::State& state) {
  const Picture& src = Source();
  Plane out(size_t(kWidth) * kHeight * 4);
  auto move = BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect);
  for (auto _ : state) {
    move(src.chunky.data, out.data(), kHeight, kWidth * 4, kWidth * 4, kWidth * 4);
    benchmark::DoNotOptimize(out.data());
  }
}

void Memcpy(benchmark::State& state) {
  const Picture& src = Source();
  Plane out(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    memcpy(out.data(), src.chunky.data, out.size());
    benchmark::DoNotOptimize(out.data());
  }
}

void OursSetRect(benchmark::State& state) {
  Plane out(size_t(kWidth) * kHeight * 4);
  auto set = BNSlot<decltype(&RefBNSetRect)>(BNMemory, kBNSetRect);
  for (auto _ : state) {
    set(out.data(), kHeight, kWidth * 4, kWidth * 4, 7);
    benchmark::DoNotOptimize(out.data());
  }
}

void Memset(benchmark::State& state) {
  Plane out(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    memset(out.data(), 7, out.size());
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

#define KERNELS_PAIR(ours, ref, name)                                                   \
  BENCHMARK(ours)->Name(name "/ours")->Unit(benchmark::kMillisecond);                \
  BENCHMARK(ref)->Name(name "/reference")->Unit(benchmark::kMillisecond)

KERNELS_PAIR(OursLinearDown, CvLinearDownChunky, "Linear6000x4000to1500x1000-chunky");
KERNELS_PAIR(OursLinearDown, CvLinearDownPlanes, "Linear6000x4000to1500x1000-planes");
KERNELS_PAIR(OursLinearUp, CvLinearUpChunky, "Linear6000x4000to9000x6000-chunky");
KERNELS_PAIR(OursLinearUp, CvLinearUpPlanes, "Linear6000x4000to9000x6000-planes");
KERNELS_PAIR(OursAreaDown, CvAreaDownChunky, "Area6000x4000to1600x1067-chunky");
KERNELS_PAIR(OursAreaDown, CvAreaDownPlanes, "Area6000x4000to1600x1067-planes");
KERNELS_PAIR(OursInterleave, CvMerge, "Interleave4to4-merge");
KERNELS_PAIR(OursDeInterleave, CvSplit, "DeInterleave4to4-split");
KERNELS_PAIR(OursMoveRect, Memcpy, "MoveRectContiguous-memcpy");
KERNELS_PAIR(OursSetRect, Memset, "SetRectContiguous-memset");
