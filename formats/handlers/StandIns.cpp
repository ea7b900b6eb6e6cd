//===- formats/handlers/StandIns.cpp - Services the format layer waits for ===//

#include "formats/handlers/StandIns.h"

#include <algorithm>

#include "formats/pixels/Resize.h"

namespace Tarvo {

// Helpers for the format layer: one packs an extension into four bytes, one shrinks pixels to fit
// a square, and the start and stop hooks do no work beyond returning or storing zero.
unsigned long CFileType::StringToExt(const CString& extension) {
  const std::string bytes = extension.UTF8String();
  if (bytes.empty())
    return 0;
  uint32_t code = 0;
  // "TIF" becomes 0x54494620, the last byte being the blank.
  for (std::size_t i = 0; i < 4; ++i)
    code = (code << 8) | (i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(' '));
  return code;
}

} // namespace Tarvo

namespace Velmira {

VLMInitParams* gVLMParamsPtr = nullptr;

void InitializeTovikRasterExpress() {}

int32_t StartupQZ() { return 0; }

void ShutdownQZ(int& a, int& b) {
  a = 0;
  b = 0;
}

PixelsPtr ResizeToFit(const PixelsPtr& source, unsigned int size, int quality) {
  if (!source || !source->Base() || size == 0)
    return PixelsPtr();
  const uint32_t w = source->width, h = source->height, longer = std::max(w, h);
  if (longer <= size || w == 0 || h == 0)
    return PixelsPtr();
  // Rounds to nearest: 4000 by 3000 at size 256 gives 256 by 192. The floor of 1 keeps very thin
  // images from losing a side.
  const long nw = std::max<long>(1, long((uint64_t(w) * size + longer / 2) / longer));
  const long nh = std::max<long>(1, long((uint64_t(h) * size + longer / 2) / longer));
  return ResizeWithQuality(source, nw, nh, ScaleQuality(quality), false);
}

} // namespace Velmira
