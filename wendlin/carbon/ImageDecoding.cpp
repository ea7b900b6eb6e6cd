//===- wendlin/carbon/ImageDecoding.cpp - Script image bytes to pictures --===//

#include "wendlin/carbon/ImageDecoding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/DexJPEGObjects.h"
#include "framework/drawing/CPNGDecoder.h"
#include "framework/files/CContainer.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

namespace Wendlin {

namespace {

constexpr uint8_t kPNGSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The 64-bit parameters keep large unsigned header values positive and the product from
// overflowing. 16384 by 2048 is exactly the pixel limit and passes; 16384 by 2049 does not.
bool WithinCap(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

uint32_t BigEndian32(const uint8_t* p) {
  // Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would
  // overflow int. The caller makes sure that four bytes are there.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Straight 0xAARRGGBB words as a picture.
std::unique_ptr<plat::cg::Image> FromWords(const std::vector<uint32_t>& words, int32_t width, int32_t height) {
  return plat::cg::Image::Make(plat::cg::kBitmapARGB, width, height, width * 4,
                               reinterpret_cast<const uint8_t*>(words.data()), true);
}

// Needs 24 bytes: the 8-byte signature, the chunk's length and type at 4 bytes each, then width
// and height. An oversized picture is refused here, before the decoder sees it.
std::unique_ptr<plat::cg::Image> DecodePNG(const uint8_t* data, size_t size) {
  // The header comes first: IHDR's width and height at bytes 16 to 23.
  if (size < 24 || BigEndian32(data + 12) != 0x49484452 ||
      !WithinCap(BigEndian32(data + 16), BigEndian32(data + 20))) {
    return nullptr;
  }
  try {
    Tarvo::CMemoryBlock block(size);
    std::memcpy(block.Data(), data, size);
    Tarvo::CBlockContainer container(block);
    Tarvo::CPNGDecoder decoder;
    std::unique_ptr<Tarvo::CMemoryPixmap> pixmap(decoder.ContainerToPixmap(container));
    if (!pixmap) {
      return nullptr;
    }
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    const int32_t planes = pixmap->GetPlanes();
    // Checked again on the decoded pixmap, because the loops and the buffer below use its sizes
    // and not the header's.
    if (!WithinCap(width, height) || planes < 1 || planes > 4) {
      return nullptr;
    }
    const uint8_t* base = pixmap->Base();
    const int64_t planeBytes = pixmap->GetPlaneBytes();
    const int32_t rowBytes = pixmap->GetRowBytes();
    auto sample = [&](int32_t plane, int32_t x, int32_t y) -> uint32_t {
      // Samples lie plane after plane, not interleaved. With 5000 bytes to a plane and 100 to a
      // row, plane 1 at x 3, y 2 is byte 5203.
      return base[plane * planeBytes + int64_t(y) * rowBytes + x];
    };
    std::vector<uint32_t> words(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        uint32_t r, g, b, a = 0xFF;
        // One plane is grey, two are grey and alpha, three are colour, four are colour and alpha.
        // Without an alpha plane the pixel stays opaque.
        if (planes <= 2) {
          r = g = b = sample(0, x, y);
          if (planes == 2) {
            a = sample(1, x, y);
          }
        } else {
          r = sample(0, x, y);
          g = sample(1, x, y);
          b = sample(2, x, y);
          if (planes == 4) {
            a = sample(3, x, y);
          }
        }
        // Alpha 255, red 16, green 32 and blue 48 pack to 0xFF102030.
        words[size_t(y) * size_t(width) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
      }
    }
    return FromWords(words, width, height);
  } catch (const Tarvo::CException&) {
    // Decoder exceptions and a failed allocation both end as null, so a damaged picture looks to
    // the caller like an unsupported one.
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<plat::cg::Image> DecodeJPEG(const uint8_t* data, size_t size) {
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager);
  DexJPEG::MemoryReader bytes(data, size);
  DexJPEGDecoder* decoder = nullptr;
  if (DexJPEGDecoderCreate(bytes.Ref(), {1, 1}, 1, nullptr, &decoder) != 0) {
    return nullptr;
  }
  // Declared once the decoder exists, so every return from here on releases it.
  struct Release {
    DexJPEGDecoder* d;
    ~Release() { DexJPEGDecoderRelease(d); }
  } release{decoder};
  DexJPEGHeader header{};
  try {
    if (DexJPEGDecoderReadHeader(decoder, nullptr, &header) != 0) {
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const int32_t width = header.width;
  const int32_t height = header.height;
  // Runs before the pixel buffer is made, so a header that claims a frame too big for its data
  // costs no allocation. Pictures with other than one or three components are refused.
  if (!WithinCap(width, height) || (header.componentCount != 1 && header.componentCount != 3) ||
      !DexJPEG::FrameFitsItsBytes(header.width, header.height, size)) {
    return nullptr;
  }
  std::vector<uint32_t> words;
  try {
    // Filled with opaque black because the decoder is given no alpha channel: it writes three
    // bytes of each word at most, and the top byte keeps this 0xFF.
    words.assign(size_t(width) * size_t(height), 0xFF000000u);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Words 0xAARRGGBB in memory: B, G, R, A.
  uint8_t* base = reinterpret_cast<uint8_t*>(words.data());
  DexJPEGImageContent content{};
  const bool grey = header.componentCount == 1;
  // The channel pointers start at different bytes of the first word and step 4 bytes a pixel, so
  // red, green and blue land in their places without a second pass. This relies on little-endian
  // words.
  content.channels[0] = base + 2;
  content.channels[1] = base + 1;
  content.channels[2] = base;
  content.pixelStride = 4;
  content.rowStride = width * 4;
  content.channelCount = grey ? 1 : 3;
  if (DexJPEGDecoderReadContent(decoder, grey ? DexJPEGColorSpaceGray : DexJPEGColorSpaceRGB, content) != 0) {
    return nullptr;
  }
  // A grey picture has only channel 0, which was written to the red byte. It is spread to the
  // other two: 0xFF400000 becomes 0xFF404040.
  if (grey) {
    for (uint32_t& word : words) {
      const uint32_t l = (word >> 16) & 0xFF;
      word = 0xFF000000u | l << 16 | l << 8 | l;
    }
  }
  return FromWords(words, width, height);
}

} // namespace

bool hasPNGSignature(const uint8_t* data, size_t size) {
  // The length is tested first, so the comparison does not read past a short buffer.
  return size >= 8 && std::memcmp(data, kPNGSignature, 8) == 0;
}

bool hasJPEGSignature(const uint8_t* data, size_t size) {
  // The fourth byte must be an application marker, so a JPEG stream that goes straight on to
  // another segment, such as FF D8 FF DB, is not accepted.
  return size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF && data[3] >= 0xE0 && data[3] <= 0xEF;
}

std::unique_ptr<plat::cg::Image> decodeImageData(const uint8_t* data, size_t size, int32_t format) {
  if (!data) {
    return nullptr;
  }
  // The stated format and the signature must agree: PNG bytes passed as format 3 give null and are
  // not tried as PNG.
  if (format == 2 && hasPNGSignature(data, size)) {
    return DecodePNG(data, size);
  }
  if (format == 3 && hasJPEGSignature(data, size)) {
    return DecodeJPEG(data, size);
  }
  return nullptr;
}

std::unique_ptr<plat::cg::Image> transformedImage(const plat::cg::Image& image, int32_t transform) {
  // Refused before any buffer is made; kTransformNone also gives null, so the caller goes on using
  // the original picture.
  if (transform != kTransformDisabled && transform != kTransformSelected) {
    return nullptr;
  }
  const int32_t width = image.Width();
  const int32_t height = image.Height();
  std::vector<uint32_t> words(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p = image.PixelAt(x, y);
      uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (transform == kTransformDisabled) {
        // Grey of the same lightness, lifted toward white and half as opaque.
        const uint32_t l = (r * 30 + g * 59 + b * 11) / 100;
        // The weights add up to 100, so the lightness stays within 0 to 255. Opaque pure red has
        // lightness 76, which lifts to 165, and its alpha halves to 127: 0xFFFF0000 becomes
        // 0x7FA5A5A5.
        r = g = b = (l + 255) / 2;
        a /= 2;
      } else {
        // Halving darkens the colour and leaves alpha alone: 0xFFC86432 becomes 0xFF643219.
        r /= 2;
        g /= 2;
        b /= 2;
      }
      words[size_t(y) * size_t(width) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return FromWords(words, width, height);
}

} // namespace Wendlin
