//===- core/services/CoreStandIns.cpp - Services the core services wait for ===//

#include "core/services/CoreStandIns.h"

#include <algorithm>

#include "formats/pixels/Resize.h"

namespace KelvraCore {

namespace {
CoreServiceHooks gHooks;
} // namespace

const CoreServiceHooks& GetCoreServiceHooks() { return gHooks; }
void SetCoreServiceHooks(const CoreServiceHooks& hooks) { gHooks = hooks; }

Velmira::PixelsPtr ResizeLongestSide(const Velmira::PixelsPtr& source, long size, int32_t quality) {
  if (!source || size <= 0 || source->width == 0 || source->height == 0)
    return Velmira::PixelsPtr();
  const uint32_t longest = std::max(source->width, source->height);
  if (longest <= uint32_t(size))
    return Velmira::PixelsPtr();
  // Keep the aspect ratio; the shorter side never drops below 1.
  long width = long(uint64_t(source->width) * uint64_t(size) / longest);
  long height = long(uint64_t(source->height) * uint64_t(size) / longest);
  width = std::max(width, 1L);
  height = std::max(height, 1L);
  return Velmira::ResizeWithQuality(source, width, height,
                                    quality == 1 ? Velmira::kBicubic : Velmira::kBilinear, false);
}

} // namespace KelvraCore
