//===- wendlin/carbon/MacOSUIImage.h - Script images as pictures ----------===//
//
// The platform's script image: for each of the four states one native
// image, made on first use: a named resource's icon or picture (loaded when
// the image is made), a PNG or JPEG file or data string decoded by the
// program's decoders, or, for a state without its own, the normal state's
// picture greyed (state 1) or darkened (states 2 and 3). A named resource
// that does not load, or bytes that are neither PNG nor JPEG, are refused
// with 509.
//
// Application images (source kind 4) have no host hook here: such a state
// has no picture of its own. Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "wendlin/carbon/MacOSResourceNameService.h"
#include "wendlin/images/UIImage.h"

namespace plat::cg {
class Image;
}

namespace Wendlin {

class MacOS_UIImage : public UIImage {
public:
  /// "newImage"'s arguments; names resolve through names (may be null).
  MacOS_UIImage(const NbCore::Array& arguments, MacOS_ResourceNameService* names);

  /// 16 x 16 for an icon, the picture's pixels, else 0 x 0.
  void getSize(int32_t state, double& width, double& height) override;
  /// The state's NativeImage record (made on demand).
  void* getNativeImage(int32_t state) override;
  /// A named resource: the name service's classification; else the
  /// signature of the bytes.
  int32_t detectFormat(int32_t state) const override;
  void releaseResources() override;

  const NativeImage& nativeImage(int32_t state);
  /// The state's icon, else the normal state's icon with the transform of
  /// the state (1 disabled, 0x4000 selected); null when neither.
  plat::cg::Image* getIconForDrawing(int32_t state, int32_t& transform);
  plat::cg::Image* getIconRef(int32_t state);
  plat::cg::Image* getCGImage(int32_t state);

protected:
  ~MacOS_UIImage() override;

private:
  void makeNative(int32_t state);

  MacOS_ResourceNameService* fNames;
  NativeImage fNative[kStates];
};

} // namespace Wendlin
