//===- formats/handlers/PicturePixels.cpp - Pictures turned into pixels ---===//

#include "formats/handlers/PicturePixels.h"

#include <cstring>
#include <memory>

#include "formats/handlers/FBJPEGStream.h"
#include "framework/files/CContainer.h"
#include "framework/support/CBlock.h"
#include "platform/pict/PlatPict.h"
#include "platform/budget/ReadBudget.h"

namespace Velmira {

namespace {

constexpr uint32_t kJPEGCodec = 0x6A706567; // 'jpeg'

// JPEG data of a compressed picture image into filler, red, green, blue.
// Any failure (an image the decoder cannot or will not hold among them:
// one that declares more than an embedded image may) leaves the image
// undrawn.
bool DecodeJPEG(uint32_t codec, const uint8_t* data, std::size_t size, plat::pict::DecodedImage& out) {
  if (codec != kJPEGCodec || !data || size == 0)
    return false;
  try {
    Tarvo::CMemoryBlock bytes((unsigned long)size);
    std::memcpy(bytes.Data(), data, size);
    Tarvo::CBlockContainer container(bytes);
    FBJPEGStream stream;
    stream.SetMaxPixels(kMaxEmbeddedJPEGPixels);
    PixelsPtr pixels = stream.Decompress(&container, 0, nullptr, true, false);
    if (!pixels || !pixels->Base() || pixels->format != Pixels::kChunky || pixels->width == 0 ||
        pixels->height == 0 || pixels->width > 32767 || pixels->height > 32767)
      return false;
    const int32_t channels = pixels->channels;
    if (channels != 1 && channels != 3 && channels != 4)
      return false;
    out.width = int32_t(pixels->width);
    out.height = int32_t(pixels->height);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 255);
    for (int32_t y = 0; y < out.height; ++y) {
      const uint8_t* row = pixels->Base() + std::size_t(y) * pixels->rowBytes;
      uint8_t* q = out.pixels.data() + std::size_t(y) * std::size_t(out.width) * 4;
      for (int32_t x = 0; x < out.width; ++x, q += 4) {
        const uint8_t* p = row + std::size_t(x) * std::size_t(channels);
        if (channels == 1) {
          q[1] = q[2] = q[3] = p[0];
        } else if (channels == 3) {
          q[1] = p[0];
          q[2] = p[1];
          q[3] = p[2];
        } else {
          const uint32_t k = 255u - p[3];
          q[1] = uint8_t((255u - p[0]) * k / 255u);
          q[2] = uint8_t((255u - p[1]) * k / 255u);
          q[3] = uint8_t((255u - p[2]) * k / 255u);
        }
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace

bool PictureDrawSize(int32_t width, int32_t height, int32_t& drawWidth, int32_t& drawHeight) {
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000)
    return false;
  const double ratio = double(height) / double(width);
  const double area = double(width) * double(height);
  if (area > 40000000.0) {
    const double factor = 40000000.0 / area;
    width = int32_t(width * factor);
    height = int32_t(height * factor);
  }
  if (width > 4000) {
    width = 4000;
    height = int32_t(ratio * 4000);
  }
  if (width <= 0 || height <= 0)
    return false;
  drawWidth = width;
  drawHeight = height;
  return true;
}

PixelsPtr MakePixelsFromPicture(const void* picture, std::size_t size) {
  plat::pict::Rect frame;
  if (!picture || !plat::pict::GetPictureFrame(picture, size, frame))
    return PixelsPtr();
  int32_t width = 0, height = 0;
  if (!PictureDrawSize(int32_t(frame.right) - frame.left, int32_t(frame.bottom) - frame.top, width, height))
    return PixelsPtr();
  // No larger than the read in progress asks for (a thumbnail, a preview).
  if (const uint32_t asked = plat::budget::Current().size) {
    const plat::budget::Extent fit = plat::budget::FitToRequest(uint64_t(width), uint64_t(height), asked);
    width = int32_t(fit.width);
    height = int32_t(fit.height);
  }
  // The picture is drawn straight into the pixels' own block: a world
  // beside it, copied over, held a picture at the 40,000,000-pixel cap
  // twice (320 MB).
  const std::size_t rowBytes = std::size_t(width) * 4;
  auto block = std::make_unique<Tarvo::CMemoryBlock>((unsigned long)(rowBytes * std::size_t(height)));
  auto* base = static_cast<uint8_t*>(block->Data());
  std::memset(base, 255, block->Size());
  plat::pict::DrawPicture(picture, size, plat::pict::Canvas{base, width, height, rowBytes}, DecodeJPEG);
  PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, true);
  pixels->height = uint32_t(height);
  pixels->width = uint32_t(width);
  pixels->colorSpace = kRGB;
  pixels->format = Pixels::kChunky;
  pixels->channels = 4;
  pixels->rowBytes = uint32_t(rowBytes) & 0x7FFF;
  pixels->SetPixelsAsMemoryBlock(block.release());
  return pixels;
}

} // namespace Velmira
