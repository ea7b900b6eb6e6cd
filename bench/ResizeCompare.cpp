// ResizeCompare.cpp - the image buffer's resize beside OpenCV's cv::resize (one thread).
//
// A 6000 x 4000 three-channel photograph-like image, chunky and planar, to
// 1024 x 683 and 256 x 171. Quality 0 (bilinear) is compared with
// INTER_LINEAR; qualities 1 and 2 (bicubic, bicubic sharper) with
// INTER_CUBIC and with INTER_AREA (which, like them, reads every sample).
// Planar images go to OpenCV one plane at a time. Before timing, the mean
// absolute difference of each pair's results is printed.
#include "CompareMain.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/pixels/Resize.h"

using namespace Velmira;

namespace {

// Twenty cases are registered during static initialization, each as a pair of benchmarks that
// resize the same source image, one through ResizeWithQuality and one through OpenCV. Register
// also runs both resizes once straight away and prints how far the results lie apart, so those
// lines come out before anything is timed. Source holds the two images that the comparison and the
// timed loops share, and nothing writes to them after they are built.
constexpr uint32_t kWidth = 6000, kHeight = 4000;

// The noise comes from a generator with a fixed seed that steps once per pixel, not per sample,
// and both formats visit the pixels in the same order. So the chunky and the planar image hold the
// same values and their cases can be compared.
PixelsPtr Picture(Pixels::Format format) {
  PixelsPtr p = Pixels::Make(kWidth, kHeight, false, kRGB, format, false, -1, true);
  uint32_t seed = 99;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the grain runs from -8 to 7 and is the same for the
      // three channels of a pixel.
      const int grain = int(seed >> 28) - 8;
      const bool edge = ((x / 131) + (y / 89)) % 4 == 0;
      const int base[3] = {int(40 + x * 150 / kWidth) + (edge ? 60 : 0), int(70 + y * 120 / kHeight),
                           int(200 - (x + y) * 120 / (kWidth + kHeight))};
      for (int c = 0; c < 3; ++c) {
        // The clamp is needed: at x = 5999 inside an edge block the first channel is 40 + 149 + 60
        // = 249, and a grain of 7 makes 256, which would wrap to 0.
        const int v = std::clamp(base[c] + grain, 0, 255);
        // Planar data is three planes stacked one after the other, each kHeight rows of rowBytes,
        // so sample (x, y) of plane 1 lies at (4000 + y) * rowBytes + x.
        const uint64_t at = format == Pixels::kChunky ? uint64_t(y) * p->rowBytes + uint64_t(x) * 3 + uint64_t(c)
                                                      : (uint64_t(c) * kHeight + y) * p->rowBytes + x;
        p->Base()[at] = uint8_t(v);
      }
    }
  return p;
}

const PixelsPtr& Source(Pixels::Format format) {
  // The first call builds both images, whichever format it asks for. That call comes from
  // Register, so no timed loop pays for it.
  static const PixelsPtr chunky = Picture(Pixels::kChunky);
  static const PixelsPtr planar = Picture(Pixels::kPlanar);
  return format == Pixels::kChunky ? chunky : planar;
}

/// OpenCV's resize of the same image, as planes or interleaved rows.
std::vector<cv::Mat> Reference(Pixels::Format format, int width, int height, int interpolation) {
  const PixelsPtr& src = Source(format);
  std::vector<cv::Mat> out;
  if (format == Pixels::kChunky) {
    // The Mat is only a header over the source's memory, with rowBytes as its step, so no pixels
    // are copied and row padding is skipped.
    cv::Mat in(int(kHeight), int(kWidth), CV_8UC3, src->Base(), src->rowBytes);
    out.emplace_back();
    cv::resize(in, out.back(), cv::Size(width, height), 0, 0, interpolation);
  } else {
    for (int c = 0; c < 3; ++c) {
      cv::Mat in(int(kHeight), int(kWidth), CV_8UC1, src->Base() + uint64_t(c) * kHeight * src->rowBytes,
                 src->rowBytes);
      out.emplace_back();
      cv::resize(in, out.back(), cv::Size(width, height), 0, 0, interpolation);
    }
  }
  return out;
}

// The sum is divided by the number of samples, three per pixel. The reference must have the size
// of ours, as only the bounds of ours are used.
double MeanDifference(const Pixels& ours, const std::vector<cv::Mat>& ref) {
  double sum = 0;
  uint64_t n = 0;
  for (uint32_t y = 0; y < ours.height; ++y)
    for (uint32_t x = 0; x < ours.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint8_t a = ours.format == Pixels::kChunky
                              ? ours.Base()[uint64_t(y) * ours.rowBytes + uint64_t(x) * 3 + uint64_t(c)]
                              : ours.Base()[(uint64_t(c) * ours.height + y) * ours.rowBytes + x];
        // A single Mat means interleaved samples, three Mats mean one per plane.
        const uint8_t b = ref.size() == 1 ? ref[0].at<cv::Vec3b>(int(y), int(x))[c] : ref[size_t(c)].at<uint8_t>(int(y), int(x));
        sum += std::abs(int(a) - int(b));
        ++n;
      }
  return sum / double(n);
}

struct Case {
  Pixels::Format format;
  int width, height;
  int quality;
  int interpolation;
  const char* referenceName;
};

void Register(const Case& c) {
  const std::string name = std::string(c.format == Pixels::kChunky ? "chunky" : "planar") + "/" +
                           std::to_string(c.width) + "x" + std::to_string(c.height) + "/q" +
                           std::to_string(c.quality) + "-vs-" + c.referenceName;
  // The case is captured by value because the lambda runs long after the caller's temporary Case
  // is gone.
  benchmark::RegisterBenchmark((name + "/ours").c_str(), [c](benchmark::State& state) {
    for (auto _ : state) {
      PixelsPtr r = ResizeWithQuality(Source(c.format), c.width, c.height, ScaleQuality(c.quality), false);
      benchmark::DoNotOptimize(r->Base());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((name + "/reference").c_str(), [c](benchmark::State& state) {
    for (auto _ : state) {
      std::vector<cv::Mat> r = Reference(c.format, c.width, c.height, c.interpolation);
      benchmark::DoNotOptimize(r[0].data);
    }
  })->Unit(benchmark::kMillisecond);
  PixelsPtr ours = ResizeWithQuality(Source(c.format), c.width, c.height, ScaleQuality(c.quality), false);
  std::printf("%-44s mean |ours - reference| = %.3f\n", name.c_str(),
              MeanDifference(*ours, Reference(c.format, c.width, c.height, c.interpolation)));
}

const bool gRegistered = [] {
  // Set before the first Register call, since that already runs OpenCV.
  cv::setNumThreads(1);
  for (Pixels::Format format : {Pixels::kChunky, Pixels::kPlanar})
    for (auto [w, h] : {std::pair{1024, 683}, std::pair{256, 171}}) {
      Register({format, w, h, 0, cv::INTER_LINEAR, "linear"});
      for (int q : {1, 2}) {
        Register({format, w, h, q, cv::INTER_CUBIC, "cubic"});
        Register({format, w, h, q, cv::INTER_AREA, "area"});
      }
    }
  return true;
}();

} // namespace
