// ColourCompare.cpp - colour transforms of 24 megapixels beside Little CMS called directly.
//
// sRGB to the maker's RGB space ('ZQ98'), relative colorimetric with
// black-point compensation, into four-byte pixels: three-sample chunky
// pixels through ColorTransform::Chunky3ToChunky4, three planes through
// Planar3ToChunky4, and the same conversions through
// cmsDoTransformLineStride on a transform made from the same profiles.
// Before timing, each pair's outputs are compared byte for byte.
#include "CompareMain.h"

#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "formats/pixels/ColorTransform.h"

using namespace Velmira;

namespace {

// Each image is 6000 x 4000 = 24,000,000 pixels, so the three-sample inputs take 72,000,000 bytes
// and each four-byte output 96,000,000.
constexpr uint32_t kWidth = 6000, kHeight = 4000;

struct Fixture {
  // Order matters: planar is sized from chunky.size(), so chunky has to be declared, and so built,
  // first.
  std::vector<uint8_t> chunky, planar;
  ColorTransform* ours;
  cmsHTRANSFORM chunkyRef, planarRef;
  Fixture() : chunky(size_t(kWidth) * kHeight * 3), planar(chunky.size()) {
    uint32_t seed = 5;
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
      for (int c = 0; c < 3; ++c) {
        // The fixed seed and the wrap modulo 2^32 give the same picture in every run.
        seed = seed * 1664525u + 1013904223u;
        // A left-to-right ramp of 0 to 127 plus noise of 0 to 127 from the top seven bits: the sum
        // is at most 254, so the cast never wraps.
        const uint8_t v = uint8_t((i % kWidth) * 255 / kWidth / 2 + (seed >> 25));
        chunky[i * 3 + size_t(c)] = v;
        // The same sample in both layouts: for pixel 10, c = 1 goes to chunky[31] and
        // planar[24000010].
        planar[size_t(c) * kWidth * kHeight + i] = v;
      }
    const ColorProfile source = ColorProfile::GetDefaultRGBProfile();
    const ColorProfile dest = ColorProfile::GetTovikRGBProfile();
    ours = new ColorTransform(source, dest, 1, true, 0, 0, false);
    auto open = [](const ColorProfile& p) {
      ICCProfile icc = p.AsICCProfile();
      // Little CMS copies the block when it opens a profile for reading, so icc may go out of
      // scope here.
      return cmsOpenProfileFromMem(icc.Data(), cmsUInt32Number(icc.Size()));
    };
    cmsHPROFILE a = open(source), b = open(dest);
    // Without NOCACHE, Little CMS would reuse the last result for a repeated pixel.
    const cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;
    chunkyRef = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_ARGB_8, INTENT_RELATIVE_COLORIMETRIC, flags);
    planarRef = cmsCreateTransform(a, TYPE_RGB_8_PLANAR, b, TYPE_ARGB_8, INTENT_RELATIVE_COLORIMETRIC, flags);
    // A finished transform no longer needs its profiles.
    cmsCloseProfile(a);
    cmsCloseProfile(b);
  }
};

// Built on the first call, which comes from gChecked, so no timed loop pays for the setup.
Fixture& F() {
  static Fixture f;
  return f;
}

constexpr uint32_t kRGBSpace = 0x52474220;

void OursChunky(std::vector<uint8_t>& out) {
  F().ours->Chunky3ToChunky4(F().chunky.data(), out.data(), kWidth * 3, kWidth, kHeight, kWidth * 4, kRGBSpace, 8);
}
void OursPlanar(std::vector<uint8_t>& out) {
  F().ours->Planar3ToChunky4(F().planar.data(), out.data(), kHeight, kWidth, kWidth, kHeight, kWidth * 4, kRGBSpace,
                             8);
}
void RefChunky(std::vector<uint8_t>& out) {
  cmsDoTransformLineStride(F().chunkyRef, F().chunky.data(), out.data(), kWidth, kHeight, kWidth * 3, kWidth * 4, 0,
                           0);
}
void RefPlanar(std::vector<uint8_t>& out) {
  // Samples of one plane are adjacent, so an input line is kWidth bytes and the next plane starts
  // 24,000,000 bytes on.
  cmsDoTransformLineStride(F().planarRef, F().planar.data(), out.data(), kWidth, kHeight, kWidth, kWidth * 4,
                           kWidth * kHeight, 0);
}

void Run(benchmark::State& state, void (*fn)(std::vector<uint8_t>&)) {
  // Allocated and zeroed once, outside the timed loop.
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4, 0);
  for (auto _ : state) {
    fn(out);
    benchmark::DoNotOptimize(out.data());
  }
}

void ChunkyOurs(benchmark::State& s) { Run(s, OursChunky); }
void ChunkyRef(benchmark::State& s) { Run(s, RefChunky); }
void PlanarOurs(benchmark::State& s) { Run(s, OursPlanar); }
void PlanarRef(benchmark::State& s) { Run(s, RefPlanar); }

// The initialiser does the comparison, ahead of the registrations below; a difference is only
// printed and the benchmarks still run.
const bool gChecked = [] {
  using Fn = void (*)(std::vector<uint8_t>&);
  for (auto [name, ours, ref] : {std::tuple<const char*, Fn, Fn>{"chunky3-to-chunky4", OursChunky, RefChunky},
                                 std::tuple<const char*, Fn, Fn>{"planar3-to-chunky4", OursPlanar, RefPlanar}}) {
    // Little CMS skips the extra byte of TYPE_ARGB_8, so the zero fill decides what that byte
    // compares as.
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4, 0), b(a.size(), 0);
    ours(a);
    ref(b);
    size_t first = 0, count = 0;
    // Differences at bytes 7 and 9 give count 2 and first 7.
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && count++ == 0)
        first = i;
    if (count == 0)
      std::printf("%-24s output byte-identical\n", name);
    else
      std::printf("%-24s output DIFFERS in %zu bytes, first at %zu (%d against %d)\n", name, count, first,
                  a[first], b[first]);
  }
  return true;
}();

} // namespace

// The text before the last slash is the key that pairs the two sides; if it differs, no ratio is
// printed.
BENCHMARK(ChunkyOurs)->Name("srgb-to-zq98/chunky3-to-chunky4/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ChunkyRef)->Name("srgb-to-zq98/chunky3-to-chunky4/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(PlanarOurs)->Name("srgb-to-zq98/planar3-to-chunky4/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PlanarRef)->Name("srgb-to-zq98/planar3-to-chunky4/reference")->Unit(benchmark::kMillisecond);
