//===- wendlin/carbon/MacOSUIImage.cpp - Script images as pictures --------===//

#include "wendlin/carbon/MacOSUIImage.h"

#include "platform/cg/PlatCG.h"
#include "wendlin/carbon/ImageDecoding.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

// Keeps one native picture per state for a script image. The constructor refuses unknown formats
// and loads named resources at once, while files and data strings wait for their first use. The
// getters go through nativeImage, which has makeNative fill an empty record. The records own their
// pictures, so pointers handed out end with releaseResources or the destructor.
MacOS_UIImage::MacOS_UIImage(const NbCore::Array& arguments, MacOS_ResourceNameService* names) : fNames(names) {
  construct(arguments);
  for (int32_t i = 0; i < kStates; ++i) {
    const int32_t kind = getKind(i);
    if (kind == kImageNone || kind == kImageObject) {
      continue;
    }
    if (getCheckedFormat(i) == kFormatUnknown) {
      throw RuntimeError(kErrInvalidImageData);
    }
    if (kind == kImageResource && (!fNames || !fNames->loadImage(getName(i), fNative[i]))) {
      throw RuntimeError(kErrInvalidImageData);
    }
  }
}

MacOS_UIImage::~MacOS_UIImage() {
  for (NativeImage& record : fNative) {
    releaseNativeImage(record);
  }
}

int32_t MacOS_UIImage::detectFormat(int32_t state) const {
  if (getKind(state) != kImageResource) {
    return UIImage::detectFormat(state);
  }
  // A failing lookup counts as an unknown format, so no exception leaves this branch.
  try {
    const int32_t format = fNames ? fNames->classifyImage(getName(state)) : 0;
    return format >= 1 && format <= 3 ? format : 0;
  } catch (...) {
    return 0;
  }
}

void MacOS_UIImage::releaseResources() {
  for (NativeImage& record : fNative) {
    releaseNativeImage(record);
  }
  UIImage::releaseResources();
}

void MacOS_UIImage::makeNative(int32_t state) {
  // nativeImage calls this only for an empty record; assigning over a filled one would leak its
  // picture.
  NativeImage& record = fNative[state];
  const int32_t kind = getKind(state);
  if (kind == kImageFile || kind == kImageData) {
    const std::vector<uint8_t> bytes = readImageData(state);
    std::unique_ptr<plat::cg::Image> image = decodeImageData(bytes.data(), bytes.size(), getCheckedFormat(state));
    // Data can pass the constructor's format check and still not decode, so measuring or drawing
    // may throw here.
    if (!image) {
      throw RuntimeError(kErrInvalidImageData);
    }
    record = {kNativeCGImage, image.release()};
    return;
  }
  // Must come before getCGImage(0), which would call back here for state 0 without end.
  if (state == 0) {
    return;
  }
  plat::cg::Image* normal = getCGImage(0);
  // Also taken when the normal state is an icon: getIconForDrawing supplies its transform at
  // drawing time instead.
  if (!normal) {
    return;
  }
  const int32_t transform = state == 1 ? kTransformDisabled : kTransformSelected;
  if (std::unique_ptr<plat::cg::Image> derived = transformedImage(*normal, transform)) {
    record = {kNativeCGImage, derived.release()};
  }
}

const NativeImage& MacOS_UIImage::nativeImage(int32_t state) {
  if (state < 0 || state >= kStates) {
    // One shared empty record answers for all states out of range, so callers of getNativeImage
    // must not write through its pointer.
    static const NativeImage kNone;
    return kNone;
  }
  // A state that yields no picture stays empty and is tried again on the next call.
  if (fNative[state].kind == kNativeNone) {
    makeNative(state);
  }
  return fNative[state];
}

void* MacOS_UIImage::getNativeImage(int32_t state) {
  return const_cast<NativeImage*>(&nativeImage(state));
}

void MacOS_UIImage::getSize(int32_t state, double& width, double& height) {
  const NativeImage& record = nativeImage(state);
  width = height = 0;
  if (record.kind == kNativeIconRef) {
    width = height = 16;
  } else if (record.kind == kNativeCGImage) {
    const auto* image = static_cast<const plat::cg::Image*>(record.handle);
    width = image->Width();
    height = image->Height();
  }
}

plat::cg::Image* MacOS_UIImage::getIconRef(int32_t state) {
  const NativeImage& record = nativeImage(state);
  return record.kind == kNativeIconRef ? static_cast<plat::cg::Image*>(record.handle) : nullptr;
}

plat::cg::Image* MacOS_UIImage::getCGImage(int32_t state) {
  const NativeImage& record = nativeImage(state);
  return record.kind == kNativeCGImage ? static_cast<plat::cg::Image*>(record.handle) : nullptr;
}

plat::cg::Image* MacOS_UIImage::getIconForDrawing(int32_t state, int32_t& transform) {
  transform = kTransformNone;
  if (plat::cg::Image* own = getIconRef(state)) {
    return own;
  }
  if (state != 0) {
    if (plat::cg::Image* normal = getIconRef(0)) {
      // State 1 is drawn disabled, 2 and 3 selected. A state's own icon, returned above, is never
      // transformed.
      transform = state == 1 ? kTransformDisabled : state <= 3 ? kTransformSelected : kTransformNone;
      return normal;
    }
  }
  // Null sends drawImage on to getCGImage.
  return nullptr;
}

} // namespace Wendlin
