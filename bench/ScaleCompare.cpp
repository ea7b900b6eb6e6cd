// ScaleCompare.cpp - the framework's pixmap scaler beside QImage::scaled
// with smooth transformation: 6000 x 4000 down to 320 x 213 (a thumbnail)
// and 512 x 512 up to 2048 x 2048. Ours scales three 8-bit planes, Qt a
// 32-bit RGB image of the same pixels. Process CPU time on both sides, so
// that work Qt hands to its thread pool is counted.
#include <QImage>

#include <cstdint>

#include "CompareMain.h"
#include "framework/pixmaps/CPixScaler.h"

namespace {

void FillPlanes(Tarvo::CMemoryPixmap& p) {
  for (int32_t plane = 0; plane < p.GetPlanes(); ++plane)
    for (int32_t y = 0; y < p.GetHeight(); ++y) {
      uint8_t* row = p.Base() + plane * p.GetPlaneBytes() + int64_t{y} * p.GetRowBytes();
      for (int32_t x = 0; x < p.GetWidth(); ++x)
        row[x] = static_cast<uint8_t>((x * 7 + y * 3 + plane * 50) & 0xFF);
    }
}

QImage MakeImage(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = 0xFF000000u | (((x * 7 + y * 3) & 0xFF) << 16) |
               (((x * 7 + y * 3 + 50) & 0xFF) << 8) | ((x * 7 + y * 3 + 100) & 0xFF);
  }
  return img;
}

void ShrinkOurs(benchmark::State& state) {
  Tarvo::CMemoryPixmap src(8, 6000, 4000, 3, 4, 0), dst(8, 320, 213, 3, 4, 0);
  FillPlanes(src);
  for (auto _ : state) {
    Tarvo::ScalePixels(dst, src, dst.Bounds(), src.Bounds(), Tarvo::kPixSample_U8, 0, -1, 0, -1);
    benchmark::DoNotOptimize(dst.Base()[0]);
  }
}
void ShrinkQt(benchmark::State& state) {
  QImage src = MakeImage(6000, 4000);
  for (auto _ : state) {
    QImage dst = src.scaled(320, 213, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(dst.constBits()[0]);
  }
}

void GrowOurs(benchmark::State& state) {
  Tarvo::CMemoryPixmap src(8, 512, 512, 3, 4, 0), dst(8, 2048, 2048, 3, 4, 0);
  FillPlanes(src);
  for (auto _ : state) {
    Tarvo::ScalePixels(dst, src, dst.Bounds(), src.Bounds(), Tarvo::kPixSample_U8, 0, -1, 0, -1);
    benchmark::DoNotOptimize(dst.Base()[0]);
  }
}
void GrowQt(benchmark::State& state) {
  QImage src = MakeImage(512, 512);
  for (auto _ : state) {
    QImage dst = src.scaled(2048, 2048, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(dst.constBits()[0]);
  }
}

} // namespace

BENCHMARK(ShrinkOurs)
    ->Name("ScaleCompare/Shrink6000x4000To320x213/ours")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ShrinkQt)
    ->Name("ScaleCompare/Shrink6000x4000To320x213/reference")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GrowOurs)
    ->Name("ScaleCompare/Grow512To2048/ours")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GrowQt)
    ->Name("ScaleCompare/Grow512To2048/reference")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
