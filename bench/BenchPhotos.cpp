// BenchPhotos.cpp - the photo-like 24-megapixel JPEGs the cache benchmarks share.
#include "bench/BenchPhotos.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace benchphotos {

namespace fs = std::filesystem;

std::string FileName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%04d.jpg", n);
  return name;
}

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kScenes = 4;

/// One of four grainy plasma-fractal scenes, made once by ImageMagick.
bool Scene(const std::string& folder, int k, std::vector<unsigned char>& pixels) {
  const std::string ppm = folder + "/scene" + std::to_string(k) + ".ppm";
  if (!fs::exists(ppm)) {
    char make[1024];
    std::snprintf(make, sizeof make,
                  "convert -seed %d -size 1500x1000 plasma:fractal -blur 0x1 -resize %dx%d! "
                  "-attenuate 0.4 +noise Gaussian -depth 8 'ppm:%s.part' && mv '%s.part' '%s'",
                  k + 1, kWidth, kHeight, ppm.c_str(), ppm.c_str(), ppm.c_str());
    if (std::system(make) != 0)
      return false;
  }
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  pixels.resize(size_t(kWidth) * kHeight * 3);
  in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
  return magic == "P6" && w == kWidth && h == kHeight && in;
}

} // namespace

namespace {

/// Makes the missing photos n = first, first + step, ... below count, all
/// of scene first % kScenes (step is a multiple of kScenes).
bool MakeSome(const std::string& folder, int count, int first, int step, std::atomic<int>& made) {
  std::vector<unsigned char> scene;
  bool loaded = false;
  for (int n = first; n < count; n += step) {
    const std::string path = folder + "/" + FileName(n);
    if (fs::exists(path))
      continue;
    if (!loaded && !(loaded = Scene(folder, n % kScenes, scene))) {
      std::fprintf(stderr, "making the scenes failed (ImageMagick is needed)\n");
      return false;
    }
    const int step4 = n / kScenes;
    const int dy = (step4 * 97) % kHeight, dx = (step4 * 131) % kWidth, lift = step4 % 9 - 4;
    const std::string part = path + ".part";
    FILE* pipe = ::popen(("cjpeg -quality 90 > '" + part + "'").c_str(), "w");
    if (!pipe)
      return false;
    std::fprintf(pipe, "P6\n%d %d\n255\n", kWidth, kHeight);
    std::vector<unsigned char> row(size_t(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
      const unsigned char* src = &scene[size_t((y + dy) % kHeight) * kWidth * 3];
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c)
          row[size_t(x) * 3 + c] = static_cast<unsigned char>(
              std::clamp(int(src[size_t((x + dx) % kWidth) * 3 + c]) + lift, 0, 255));
      std::fwrite(row.data(), 1, row.size(), pipe);
    }
    if (::pclose(pipe) != 0) {
      std::fprintf(stderr, "cjpeg failed (cjpeg is needed)\n");
      return false;
    }
    fs::rename(part, path);
    if (++made % 50 == 0)
      std::fprintf(stderr, "%d photos made\n", made.load());
  }
  return true;
}

} // namespace

bool MakeMissingPhotos(const std::string& folder, int count) {
  fs::create_directories(folder);
  // The scenes first, one at a time; then the photos, eight at a time.
  bool missing = false;
  for (int n = 0; n < count && !missing; ++n)
    missing = !fs::exists(folder + "/" + FileName(n));
  if (!missing)
    return true;
  {
    std::vector<unsigned char> scene;
    for (int k = 0; k < std::min(count, kScenes); ++k)
      if (!Scene(folder, k, scene)) {
        std::fprintf(stderr, "making the scenes failed (ImageMagick is needed)\n");
        return false;
      }
  }
  constexpr int kMakers = 2 * kScenes;
  std::atomic<int> made{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> makers;
  for (int t = 0; t < kMakers; ++t)
    makers.emplace_back([&, t] {
      if (!MakeSome(folder, count, t, kMakers, made))
        ok = false;
    });
  for (auto& maker : makers)
    maker.join();
  return ok.load();
}

} // namespace benchphotos
