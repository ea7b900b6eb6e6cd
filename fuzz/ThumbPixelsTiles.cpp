// ThumbPixelsTiles.cpp - replays tiles of random rectangles, steps, depths and channels into a tile buffer.
//
// The image is described with a random size (small, or huge so that tiles
// are scaled down to a small thumbnail), channel count and colour mode; then
// channel, float and alpha tiles of at most 48 × 48 samples land anywhere
// around it, some before the image is described. Every tile's samples lie
// in a buffer of exactly the bytes its rectangle and steps reach, so any
// read outside the tile or write outside the planes is reported. The
// result is matted and wrapped as an image buffer like a decoder's caller
// does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/kernels/core/BNCore.h"
#include "formats/pixels/ThumbPixels.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

using namespace Velmira;

namespace {

struct Bytes {
  const uint8_t* p;
  size_t n;
  uint32_t Take(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      v = v << 8 | (n ? *p : 0);
      if (n) {
        ++p;
        --n;
      }
    }
    return v;
  }
  int32_t Signed16() { return int32_t(int16_t(Take(2))); }
};

/// A tile of w × h samples of size bytes each, steps in bytes.
struct Tile {
  Tarvo::CRectL rect;
  int32_t rowStep, columnStep;
  std::vector<uint8_t> bytes;
};

Tile MakeTile(Bytes& in, const Tarvo::CRectL& image, int sampleSize) {
  Tile t;
  const int32_t w = 1 + int32_t(in.Take(1) % 48), h = 1 + int32_t(in.Take(1) % 48);
  // Anywhere near the image, or far off.
  const int64_t spanX = int64_t(image.right) + 64, spanY = int64_t(image.bottom) + 64;
  int64_t left = int64_t(in.Take(4) % uint64_t(spanX + 64)) - 64;
  int64_t top = int64_t(in.Take(4) % uint64_t(spanY + 64)) - 64;
  if (in.Take(1) == 0xFF)
    left = INT32_MAX - w; // at the edge of the coordinate range
  t.rect = {int32_t(left), int32_t(top), int32_t(left + w), int32_t(top + h)};
  t.columnStep = sampleSize * (1 + int32_t(in.Take(1) % 4));
  t.rowStep = t.columnStep * w + int32_t(in.Take(1) % 8) * sampleSize;
  t.bytes.resize(size_t(t.rowStep) * size_t(h - 1) + size_t(t.columnStep) * size_t(w - 1) + size_t(sampleSize));
  for (size_t i = 0; i < t.bytes.size(); ++i)
    t.bytes[i] = uint8_t(i * 31 + 7);
  if (sampleSize == 4) // floats of -0.5 .. 1.5 and the odd NaN
    for (size_t i = 0; i + 4 <= t.bytes.size(); i += 4) {
      const float f = (i % 97 == 0) ? __builtin_nanf("") : float(i % 200) / 100.0f - 0.5f;
      std::memcpy(&t.bytes[i], &f, 4);
    }
  return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    InitBottlenecks();
    return true;
  }();
  (void)started;
  Bytes in{data, size};
  const uint32_t shape = in.Take(1);
  const int32_t target = 1 + int32_t(in.Take(1) % 96);
  const uint32_t channels = in.Take(1) % 6;
  static const int32_t kSpaces[] = {kGrayscale, kRGB, kCMYK, kLab, kMultichannel, kColorSpaceNone};
  const int32_t space = kSpaces[in.Take(1) % 6];
  int32_t w, h;
  if (shape & 1) { // huge: scaled as the tiles arrive
    w = 3100 + int32_t(in.Take(2)) * 4; // always above 3072 × 3072
    h = 3100 + int32_t(in.Take(2)) * 4;
  } else {
    w = int32_t(in.Take(1)) - 8; // a few are empty or negative
    h = int32_t(in.Take(1)) - 8;
  }
  const auto mode = (shape & 2) && !(shape & 1) ? ThumbPixels::kNeverScale : ThumbPixels::kScaleLargeImages;
  try {
    ThumbPixels thumb = (shape & 4) ? ThumbPixels(target, mode)
                                    : ThumbPixels(target, Tarvo::CRectL{0, 0, w, h}, channels, space, mode);
    const int described = (shape & 4) ? int(in.Take(1) % 8) : -1;
    for (int step = 0; in.n > 0 && step < 64; ++step) {
      if (step == described)
        thumb.SetPixelInfo(w, h, channels, space);
      const Tarvo::CRectL image = thumb.sourceRect;
      const uint32_t op = in.Take(1);
      const ChannelIndex channel = ChannelIndex(in.Take(1) % 8) - 1;
      switch (op % 6) {
      case 0:
      case 1: {
        Tile t = MakeTile(in, image, 1);
        thumb.SetChannelTile(channel, t.rect, t.bytes.data(), t.rowStep, t.columnStep, true);
        break;
      }
      case 2: {
        Tile t = MakeTile(in, image, 4);
        thumb.SetChannelTileFloat(channel, t.rect, reinterpret_cast<const float*>(t.bytes.data()), t.rowStep,
                                  t.columnStep, false);
        break;
      }
      case 3: {
        thumb.bitsPerChannel = (op & 8) ? 16 : 8;
        Tile t = MakeTile(in, image, thumb.bitsPerChannel / 8);
        thumb.SetAlphaTile(t.rect, t.bytes.data(), t.rowStep, t.columnStep);
        break;
      }
      case 4: {
        std::vector<uint8_t> icc(in.Take(1));
        thumb.SetProfileData(icc.data(), uint32_t(icc.size()));
        break;
      }
      default:
        thumb.matte = int16_t(in.Take(1) % 6);
        break;
      }
    }
    thumb.WhiteMatteTransparency();
    if (thumb.planes && thumb.channels > 0 && thumb.planes->Size() > 0) {
      PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
      pixels->format = Pixels::kPlanar;
      pixels->channels = int32_t(thumb.channels);
      pixels->width = uint32_t(thumb.destRect.right - thumb.destRect.left);
      pixels->height = uint32_t(thumb.destRect.bottom - thumb.destRect.top);
      pixels->rowBytes = uint32_t(thumb.rowBytes);
      pixels->colorSpace = thumb.colorSpace;
      pixels->SetPixelsAsMemoryBlock(thumb.planes, true);
      if (pixels->ByteCount() <= thumb.planes->Size())
        (void)pixels->ConvertToChunky();
    }
  } catch (const Tarvo::CSystemError&) {
  }
  return 0;
}
