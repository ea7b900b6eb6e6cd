// ScriptImageData.cpp - fuzzes the platform's script images with image data:
// the input (after its first byte) is a data string of one character per
// byte, given the PNG or the JPEG signature when the first byte's low bit
// asks for it and the data has none. The image is made and every state's
// picture derived: each input either makes pictures within the size cap or
// fails with 509; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cg/PlatCG.h"
#include "wendlin/carbon/ImageDecoding.h"
#include "wendlin/carbon/MacOSResourceNameService.h"
#include "wendlin/carbon/MacOSUIImage.h"
#include "wendlin/support/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) {
    return 0;
  }
  static Wendlin::MacOS_ResourceNameService names;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!Wendlin::hasPNGSignature(raw, bytes.size()) && !Wendlin::hasJPEGSignature(raw, bytes.size())) {
    bytes.insert(0, (data[0] & 1) ? std::string("\xFF\xD8\xFF\xE0", 4) : std::string("\x89PNG\r\n\x1a\n", 8));
  }
  std::u16string units;
  for (unsigned char c : bytes) {
    units += char16_t(c);
  }
  NbCore::Array arguments;
  arguments[0] = NbCore::Variant(NbCore::String(units));
  Wendlin::MacOS_UIImage* image = nullptr;
  try {
    image = new Wendlin::MacOS_UIImage(arguments, &names);
  } catch (const Wendlin::RuntimeError& e) {
    if (e.getCode() != Wendlin::kErrInvalidImageData) {
      std::abort();
    }
    return 0;
  }
  for (int32_t state = 0; state < Wendlin::UIImage::kStates; ++state) {
    try {
      double width = 0;
      double height = 0;
      image->getSize(state, width, height);
      if (width < 0 || height < 0 || width > Wendlin::kMaxImageSide || height > Wendlin::kMaxImageSide) {
        std::abort();
      }
      int32_t transform = 0;
      image->getIconForDrawing(state, transform);
    } catch (const Wendlin::RuntimeError& e) {
      if (e.getCode() != Wendlin::kErrInvalidImageData) {
        std::abort();
      }
    }
  }
  image->release();
  return 0;
}
