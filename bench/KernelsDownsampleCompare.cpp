// KernelsDownsampleCompare.cpp - two-to-one and N-to-one 8-bit down-sampling beside OpenCV's area
// resize.
//
// One 6000 x 4000 RGBA picture, single-threaded. Ours runs through the
// memory table on the four planes; OpenCV's INTER_AREA resize runs on the
// chunky CV_8UC4 image ("-chunky") and on the four planes ("-planes"). The
// ratio that matters is the one against the faster. The largest sample
// difference from OpenCV's planes is shown as the counter "maxdiff", for
// information (the rounding rules differ). Both sides read the whole
// blocks only: N = 3 leaves the last source row out.
#include "CompareMain.h"

#include "formats/kernels/memory/BNMemory.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Picture {
  cv::Mat chunky;
  std::vector<cv::Mat> planes;
};

const Picture& Source() {
  static const Picture picture = [] {
    cv::setNumThreads(0); // single-threaded, as ours
    Picture p;
    uint32_t seed = 76;
    for (int c = 0; c < 4; ++c) {
      cv::Mat m(kHeight, kWidth, CV_8UC1);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          seed = seed * 1664525u + 1013904223u;
          m.at<uint8_t>(y, x) = uint8_t((x * (c + 1) / 30 + y / 20 + (seed >> 29)) & 255);
        }
      p.planes.push_back(m);
    }
    cv::merge(p.planes, p.chunky);
    return p;
  }();
  return picture;
}

// Our down-sampling of the four planes by n (2: the two-to-one kernel).
// Into out, reused from call to call as OpenCV reuses its output.
void Ours(int n, std::vector<cv::Mat>& out) {
  const Picture& p = Source();
  const int dr = kHeight / n, dc = kWidth / n;
  out.resize(4);
  for (int c = 0; c < 4; ++c) {
    cv::Mat& d = out[c];
    d.create(dr, dc, CV_8UC1);
    BNPixelMemoryDesc src{
        p.planes[c].data, n == 2 ? kHeight : dr * n, kWidth, n == 2 ? kWidth : dc * n, 1, 0};
    BNPixelMemoryDesc dst{d.data, dr, int32_t(d.step), dc, 1, 0};
    if (n == 2)
      BNSlot<decltype(&RefBNDownSample8)>(BNMemory, kBNDownSample8)(&src, &dst, 0, 0);
    else
      BNSlot<decltype(&RefBNDownSampleNTo1)>(BNMemory, kBNDownSampleNTo1)(&src, &dst, n);
  }
}

template <int n> void RunOurs(benchmark::State& state) {
  Source();
  std::vector<cv::Mat> out;
  for (auto _ : state) {
    Ours(n, out);
    benchmark::DoNotOptimize(out.data());
  }
  int maxDiff = 0;
  for (int c = 0; c < 4; ++c) {
    cv::Mat ref;
    const cv::Mat whole = Source().planes[c](cv::Rect(0, 0, kWidth / n * n, kHeight / n * n));
    cv::resize(whole, ref, out[c].size(), 0, 0, cv::INTER_AREA);
    for (int y = 0; y < ref.rows; ++y)
      for (int x = 0; x < ref.cols; ++x)
        maxDiff =
            std::max(maxDiff, std::abs(int(ref.at<uint8_t>(y, x)) - int(out[c].at<uint8_t>(y, x))));
  }
  state.counters["maxdiff"] = maxDiff;
}

template <int n> void RunChunky(benchmark::State& state) {
  const cv::Mat whole = Source().chunky(cv::Rect(0, 0, kWidth / n * n, kHeight / n * n));
  cv::Mat out;
  for (auto _ : state) {
    cv::resize(whole, out, cv::Size(kWidth / n, kHeight / n), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(out.data);
  }
}

template <int n> void RunPlanes(benchmark::State& state) {
  std::vector<cv::Mat> planes;
  for (int c = 0; c < 4; ++c)
    planes.push_back(Source().planes[c](cv::Rect(0, 0, kWidth / n * n, kHeight / n * n)));
  std::vector<cv::Mat> out(4);
  for (auto _ : state) {
    for (int c = 0; c < 4; ++c)
      cv::resize(planes[c], out[c], cv::Size(kWidth / n, kHeight / n), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(out.data());
  }
}

} // namespace

#define DOWNSAMPLE_CASE(n, label)                                                                  \
  BENCHMARK(RunOurs<n>)->Name(label "-chunky/ours")->Unit(benchmark::kMillisecond);                \
  BENCHMARK(RunChunky<n>)->Name(label "-chunky/reference")->Unit(benchmark::kMillisecond);         \
  BENCHMARK(RunOurs<n>)->Name(label "-planes/ours")->Unit(benchmark::kMillisecond);                \
  BENCHMARK(RunPlanes<n>)->Name(label "-planes/reference")->Unit(benchmark::kMillisecond)

DOWNSAMPLE_CASE(2, "down2");
DOWNSAMPLE_CASE(3, "down3");
DOWNSAMPLE_CASE(4, "down4");
DOWNSAMPLE_CASE(8, "down8");
