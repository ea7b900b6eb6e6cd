// KernelsColourCompare.cpp - HSB and HSL to RGB and the RGB colour matrix beside OpenCV.
//
// One 6000 x 4000 picture, single-threaded. Ours runs through the conversion
// table: the HSB and HSL kernels convert four-byte pixels (0, hue,
// saturation, brightness or lightness) in place; the matrix maps three 8-bit
// planes into three others with offsets. OpenCV converts the same values as
// CV_8UC3 with COLOR_HSV2RGB_FULL and COLOR_HLS2RGB_FULL (hue over a full
// 0..255 turn, lightness before saturation) and applies a 3 x 4 matrix with
// cv::transform. The roundings differ, so only the times are compared.
#include "Aligned64.h"
#include "CompareMain.h"

#include "formats/kernels/convert/BNColourModels.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <new>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

// Our buffers start on 64 bytes (Aligned64), as cv::Mat allocates its own.
using Buffer = std::vector<uint8_t, Aligned64<uint8_t>>;

// Three channels of smooth colour with some grain: hue, saturation, value.
struct Picture {
  Buffer a, b, c;
  Picture() : a(kPixels), b(kPixels), c(kPixels) {
    cv::setNumThreads(0);  // single-threaded, as ours
    uint32_t seed = 145;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const size_t i = size_t(y) * kWidth + size_t(x);
        a[i] = uint8_t(x * 255 / kWidth + (seed >> 30));
        b[i] = uint8_t(y * 255 / kHeight);
        c[i] = uint8_t((x + y) / 40 + (seed >> 28));
      }
  }
};

const Picture& Source() {
  static const Picture picture;
  return picture;
}

// (0, first, second, third) pixels for our in-place kernels.
Buffer Chunky4(const Buffer& first, const Buffer& second, const Buffer& third) {
  Buffer out(kPixels * 4);
  for (size_t i = 0; i < kPixels; ++i) {
    out[4 * i] = 0;
    out[4 * i + 1] = first[i];
    out[4 * i + 2] = second[i];
    out[4 * i + 3] = third[i];
  }
  return out;
}

cv::Mat Chunky3(const Buffer& first, const Buffer& second, const Buffer& third) {
  cv::Mat out(kHeight, kWidth, CV_8UC3);
  for (size_t i = 0; i < kPixels; ++i) {
    out.data[3 * i] = first[i];
    out.data[3 * i + 1] = second[i];
    out.data[3 * i + 2] = third[i];
  }
  return out;
}

template <int slot>
void RunOursHue(benchmark::State& state) {
  const Picture& p = Source();
  Buffer pixels = Chunky4(p.a, p.b, p.c);
  auto convert = BNSlot<decltype(&RefBNHSBtoRGB)>(BNConvert, slot);
  for (auto _ : state) {
    // In place: later rounds convert earlier results, which costs the same.
    convert(pixels.data(), int32_t(kPixels));
    benchmark::DoNotOptimize(pixels.data());
  }
}

template <int code, bool lightnessFirst>
void RunOpenCVHue(benchmark::State& state) {
  const Picture& p = Source();
  const cv::Mat src = lightnessFirst ? Chunky3(p.a, p.c, p.b) : Chunky3(p.a, p.b, p.c);
  cv::Mat dst(kHeight, kWidth, CV_8UC3);
  for (auto _ : state) {
    cv::cvtColor(src, dst, code);
    benchmark::DoNotOptimize(dst.data);
  }
}

// A warming mix with offsets: red up, blue down, a little cross-talk.
const int16_t kMatrix[15] = {1100, 60, -40, 0, 20, 30, 980, 14, 0, -10, -50, 40, 900, 0, -30};

void RunOursMatrix(benchmark::State& state) {
  const Picture& p = Source();
  Buffer r(kPixels), g(kPixels), b(kPixels);
  auto apply = BNSlot<decltype(&RefBNApplyRGBMatrix)>(BNConvert, kBNApplyRGBMatrix);
  for (auto _ : state) {
    apply(p.a.data(), p.b.data(), p.c.data(), r.data(), g.data(), b.data(), kMatrix, kHeight, kWidth, kWidth,
          kWidth);
    benchmark::DoNotOptimize(r.data());
  }
}

void RunOpenCVMatrix(benchmark::State& state) {
  const Picture& p = Source();
  const cv::Mat src = Chunky3(p.a, p.b, p.c);
  cv::Mat m(3, 4, CV_32F);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) m.at<float>(j, i) = kMatrix[5 * j + i] / 1024.0f;
    m.at<float>(j, 3) = kMatrix[5 * j + 4] * 255.0f / 1024.0f;
  }
  cv::Mat dst(kHeight, kWidth, CV_8UC3);
  for (auto _ : state) {
    cv::transform(src, dst, m);
    benchmark::DoNotOptimize(dst.data);
  }
}

}  // namespace

BENCHMARK(RunOursHue<kBNHSBtoRGB>)->Name("hsb-to-rgb/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOpenCVHue<cv::COLOR_HSV2RGB_FULL, false>)->Name("hsb-to-rgb/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOursHue<kBNHSLtoRGB>)->Name("hsl-to-rgb/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOpenCVHue<cv::COLOR_HLS2RGB_FULL, true>)->Name("hsl-to-rgb/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOursMatrix)->Name("rgb-matrix/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOpenCVMatrix)->Name("rgb-matrix/reference")->Unit(benchmark::kMillisecond);
