// FetchoraResizeCompare.cpp - the imaging code's planar resize beside OpenCV's resize.
//
// Four 8-bit channels. Ours resizes the four planes with ResamplePixelBuffer;
// OpenCV resizes the same pixels interleaved (CV_8UC4), once with one thread
// ("reference") and once with its default threads ("threads", printed as an
// ordinary benchmark for information). Cases: 6000 x 4000 to 160 x 120 (box,
// INTER_AREA), 1600 x 1200 to 1000 x 750 (linear, INTER_LINEAR) and 160 x 120
// to 320 x 240 (sampling, INTER_NEAREST).
#include "CompareMain.h"

#include "fetchora/imagelibrary/pixels/PtResize.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <map>
#include <utility>
#include <vector>

namespace {

struct Source {
  PtPixelBuffer planes;
  cv::Mat chunky;
};

const Source& Picture(int width, int height) {
  static std::map<std::pair<int, int>, Source> cache;
  auto it = cache.find({width, height});
  if (it != cache.end())
    return it->second;
  Source s;
  s.planes.initPlanar(2, width, height, 4, 8);
  s.chunky.create(height, width, CV_8UC4);
  uint32_t seed = 76;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) {
        seed = seed * 1664525u + 1013904223u;
        const uint8_t v = uint8_t((x * (c + 1) / 30 + y / 20 + (seed >> 29)) & 255);
        s.planes.getChannelPtr(c)[int64_t(y) * s.planes.rowBytes() + x] = v;
        s.chunky.at<cv::Vec4b>(y, x)[c] = v;
      }
  return cache.emplace(std::make_pair(width, height), std::move(s)).first->second;
}

void Ours(benchmark::State& state, int sw, int sh, int dw, int dh, int mode) {
  const Source& s = Picture(sw, sh);
  for (auto _ : state) {
    PtPixelBuffer out;
    out.initPlanar(2, dw, dh, 4, 8);
    ResamplePixelBuffer(s.planes, out, mode);
    benchmark::DoNotOptimize(out.getRowPtr(0));
  }
}

void Reference(benchmark::State& state, int sw, int sh, int dw, int dh, int interpolation, int threads) {
  const Source& s = Picture(sw, sh);
  cv::setNumThreads(threads);
  cv::Mat out;
  for (auto _ : state) {
    cv::resize(s.chunky, out, cv::Size(dw, dh), 0, 0, interpolation);
    benchmark::DoNotOptimize(out.data);
  }
  cv::setNumThreads(-1);
}

void BoxOurs(benchmark::State& s) { Ours(s, 6000, 4000, 160, 120, kResizeShrink); }
void BoxRef(benchmark::State& s) { Reference(s, 6000, 4000, 160, 120, cv::INTER_AREA, 1); }
void BoxThreads(benchmark::State& s) { Reference(s, 6000, 4000, 160, 120, cv::INTER_AREA, -1); }
void LinearOurs(benchmark::State& s) { Ours(s, 1600, 1200, 1000, 750, kResizeShrink); }
void LinearRef(benchmark::State& s) { Reference(s, 1600, 1200, 1000, 750, cv::INTER_LINEAR, 1); }
void LinearThreads(benchmark::State& s) { Reference(s, 1600, 1200, 1000, 750, cv::INTER_LINEAR, -1); }
void SampleOurs(benchmark::State& s) { Ours(s, 160, 120, 320, 240, kResizeGrow); }
void SampleRef(benchmark::State& s) { Reference(s, 160, 120, 320, 240, cv::INTER_NEAREST, 1); }
void SampleThreads(benchmark::State& s) { Reference(s, 160, 120, 320, 240, cv::INTER_NEAREST, -1); }

} // namespace

KELVRA_BENCH_PAIR(BoxOurs, BoxRef, "box-6000x4000-160x120");
KELVRA_BENCH_PAIR(LinearOurs, LinearRef, "linear-1600x1200-1000x750");
KELVRA_BENCH_PAIR(SampleOurs, SampleRef, "sample-160x120-320x240");
BENCHMARK(BoxThreads)->Name("box-6000x4000-160x120/opencv-threads");
BENCHMARK(LinearThreads)->Name("linear-1600x1200-1000x750/opencv-threads");
BENCHMARK(SampleThreads)->Name("sample-160x120-320x240/opencv-threads");
