//===- wendlin/carbon/ImageDecoding.h - Script image bytes to pictures ----===//
//
// Decodes the PNG and JPEG bytes of script images (files, data strings and
// image resources) with the program's own decoders: the framework's PNG
// reader and the JPEG codec. The signature is checked first (PNG 137 80 78
// 71 13 10 26 10; JPEG FF D8 FF and a marker E0 to EF), then the size in
// the header against kMaxImageSide and kMaxImagePixels, before any pixel
// buffer is made. Also derives the disabled and the selected look of a
// picture. Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/cg/PlatCG.h"

namespace Wendlin {

/// Largest width or height of a script image.
constexpr int32_t kMaxImageSide = 16384;
/// Largest pixel count of a script image (128 MB of pixels).
constexpr int64_t kMaxImagePixels = int64_t(32) << 20;

bool hasPNGSignature(const uint8_t* data, size_t size);
bool hasJPEGSignature(const uint8_t* data, size_t size);

/// format 2 PNG, 3 JPEG; null when the bytes are not of that format, too
/// large or damaged.
std::unique_ptr<plat::cg::Image> decodeImageData(const uint8_t* data, size_t size, int32_t format);

/// Transforms of derived pictures.
enum ImageTransform : int32_t {
  kTransformNone = 0,
  kTransformDisabled = 1,    ///< grey, half transparent
  kTransformSelected = 0x4000, ///< darkened
};
/// A new picture with the transform applied; null for another transform.
std::unique_ptr<plat::cg::Image> transformedImage(const plat::cg::Image& image, int32_t transform);

} // namespace Wendlin
