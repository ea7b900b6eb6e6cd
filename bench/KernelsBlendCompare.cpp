// KernelsBlendCompare.cpp - the blend suite's normal and multiply kernels beside pixman.
//
// One 6000 x 4000 picture, single-threaded. Ours runs through the blend
// table on three 8-bit colour planes; pixman composites the same values as
// 32-bit pixels, the same arithmetic per channel:
//   blend-rect      RefBNBlendRect through an 8-bit mask, against OVER of an
//                   opaque x8r8g8b8 source through an a8 mask onto a8r8g8b8;
//   multiply-rect   RefBNMultiplyRect, against MULTIPLY of an opaque source;
//   multiply-blend  RefBNMultiplyBlend through the mask, against MULTIPLY
//                   through the a8 mask.
// Every round starts from the same destination (restored outside the
// timing). The counter "maxdiff" on each reference run is the largest
// difference between our channels and pixman's, for information.
#include "Aligned64.h"
#include "CompareMain.h"

#include "formats/kernels/blend/BNBlendModes.h"

#include <pixman.h>

#include <algorithm>

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

using Buffer = std::vector<uint8_t, Aligned64<uint8_t>>;
using Pixels = std::vector<uint32_t, Aligned64<uint32_t>>;

enum Case { kBlendRect, kMultiplyRect, kMultiplyBlend };

// Smooth colour with some grain in source and destination, a ramped mask with noise.
struct Picture {
  Buffer src[3], dst[3], mask;
  Pixels srcPixels, dstPixels;
  Picture() : mask(kPixels), srcPixels(kPixels), dstPixels(kPixels) {
    for (int k = 0; k < 3; ++k) src[k].resize(kPixels), dst[k].resize(kPixels);
    uint32_t seed = 80;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const size_t i = size_t(y) * kWidth + size_t(x);
        src[0][i] = uint8_t(x * 255 / kWidth + (seed >> 30));
        src[1][i] = uint8_t(y * 255 / kHeight);
        src[2][i] = uint8_t((x + y) / 40 + (seed >> 28));
        dst[0][i] = uint8_t(255 - y * 255 / kHeight);
        dst[1][i] = uint8_t((x / 30) ^ (y / 30));
        dst[2][i] = uint8_t(x * 127 / kWidth + (seed >> 27));
        mask[i] = uint8_t(((x + 2 * y) / 50) + (seed >> 29));
        srcPixels[i] = 0xFF000000u | uint32_t(src[0][i]) << 16 | uint32_t(src[1][i]) << 8 | src[2][i];
        dstPixels[i] = 0xFF000000u | uint32_t(dst[0][i]) << 16 | uint32_t(dst[1][i]) << 8 | dst[2][i];
      }
  }
};

const Picture& Source() {
  static const Picture picture;
  return picture;
}

struct Ours {
  Buffer dst[3];
  Ours() {
    for (int k = 0; k < 3; ++k) dst[k] = Source().dst[k];
  }
  void Reset() {
    for (int k = 0; k < 3; ++k) memcpy(dst[k].data(), Source().dst[k].data(), kPixels);
  }
  void Run(Case c) {
    const Picture& p = Source();
    for (int k = 0; k < 3; ++k) {
      if (c == kBlendRect)
        BNSlot<decltype(&RefBNBlendRect)>(BNBlend, kBNBlendRect)(p.src[k].data(), dst[k].data(), p.mask.data(),
                                                                 kHeight, kWidth, kWidth, kWidth, kWidth);
      else if (c == kMultiplyRect)
        BNSlot<decltype(&RefBNMultiplyRect)>(BNBlend, kBNMultiplyRect)(p.src[k].data(), dst[k].data(), kHeight,
                                                                       kWidth, kWidth, kWidth);
      else
        BNSlot<decltype(&RefBNMultiplyBlend)>(BNBlend, kBNMultiplyBlend)(p.src[k].data(), dst[k].data(),
                                                                         p.mask.data(), kHeight, kWidth, kWidth,
                                                                         kWidth, kWidth);
    }
  }
};

struct Reference {
  Pixels dst;
  pixman_image_t *src = nullptr, *mask = nullptr, *out = nullptr;
  Reference() : dst(Source().dstPixels) {
    const Picture& p = Source();
    src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, const_cast<uint32_t*>(p.srcPixels.data()),
                                   kWidth * 4);
    mask = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(p.mask.data())),
                                    kWidth);
    out = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
  }
  ~Reference() {
    pixman_image_unref(src);
    pixman_image_unref(mask);
    pixman_image_unref(out);
  }
  void Reset() { memcpy(dst.data(), Source().dstPixels.data(), kPixels * 4); }
  void Run(Case c) {
    const pixman_op_t op = c == kBlendRect ? PIXMAN_OP_OVER : PIXMAN_OP_MULTIPLY;
    pixman_image_composite32(op, src, c == kMultiplyRect ? nullptr : mask, out, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  }
};

// The largest difference between our planes and pixman's channels after one round each.
int MaxDifference(Case c) {
  Ours ours;
  Reference reference;
  ours.Run(c);
  reference.Run(c);
  int worst = 0;
  for (size_t i = 0; i < kPixels; ++i)
    for (int k = 0; k < 3; ++k) {
      const int theirs = int((reference.dst[i] >> (16 - 8 * k)) & 0xFF);
      worst = std::max(worst, abs(int(ours.dst[k][i]) - theirs));
    }
  return worst;
}

template <Case c>
void RunOurs(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) {
    ours.Run(c);
    benchmark::DoNotOptimize(ours.dst[0].data());
    state.PauseTiming();
    ours.Reset();
    state.ResumeTiming();
  }
}

template <Case c>
void RunPixman(benchmark::State& state) {
  Reference reference;
  for (auto _ : state) {
    reference.Run(c);
    benchmark::DoNotOptimize(reference.dst.data());
    state.PauseTiming();
    reference.Reset();
    state.ResumeTiming();
  }
  state.counters["maxdiff"] = MaxDifference(c);
}

}  // namespace

BENCHMARK(RunOurs<kBlendRect>)->Name("blend-rect/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RunPixman<kBlendRect>)->Name("blend-rect/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOurs<kMultiplyRect>)->Name("multiply-rect/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RunPixman<kMultiplyRect>)->Name("multiply-rect/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(RunOurs<kMultiplyBlend>)->Name("multiply-blend/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RunPixman<kMultiplyBlend>)->Name("multiply-blend/reference")->Unit(benchmark::kMillisecond);
