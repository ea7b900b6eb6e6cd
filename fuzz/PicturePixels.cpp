// Fuzz target: arbitrary bytes as a picture made into pixels, its
// JPEG-compressed images decoded by the program's own JPEG decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/handlers/PicturePixels.h"
#include "platform/pict/PlatPict.h"

namespace {

// Under the address sanitizer a picture drawn at the program's cap
// (40,000,000 pixels, 160 MB) does not fit the resident limit beside the
// sanitizer's own memory: there larger pictures are left out, and the kept
// input at the cap is drawn by the replay of the plain builds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVRA_FUZZ_SANITIZED 1
#endif
#endif
#ifdef KELVRA_FUZZ_SANITIZED
constexpr int64_t kMaxDrawnPixels = 16000000;
#else
constexpr int64_t kMaxDrawnPixels = INT64_MAX;
#endif

bool DrawnWithinLimit(const uint8_t* data, size_t size) {
  plat::pict::Rect frame;
  int32_t width = 0, height = 0;
  if (!plat::pict::GetPictureFrame(data, size, frame) ||
      !Velmira::PictureDrawSize(int32_t(frame.right) - frame.left, int32_t(frame.bottom) - frame.top, width, height))
    return true; // refused by the maker of pixels as well
  return int64_t(width) * height <= kMaxDrawnPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!DrawnWithinLimit(data, size))
    return 0;
  Velmira::PixelsPtr pixels = Velmira::MakePixelsFromPicture(data, size);
  if (pixels && (!pixels->Base() || pixels->width == 0 || pixels->height == 0))
    std::abort();
  return 0;
}
