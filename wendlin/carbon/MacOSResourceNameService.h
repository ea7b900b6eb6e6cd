//===- wendlin/carbon/MacOSResourceNameService.h - Images by name ---------===//
//
// Turns an image name into a native image: the five system icons of the
// built-in table (type 'macs'), or a PNG or JPEG image resource for the
// names the host's tables map to resource ids. The resource types searched
// for an id are 'cicn', 'PNGf' and 'JPGf', in that order, among the
// program's resources: its built-in resources stand for the application's
// resource file here.
//
// Substitutes: the system icons are the program's own artwork (the caution
// icon is the alert's, PNGf 1022); colour icons ('cicn') are found but never
// loaded. An icon reference is the decoded icon picture, drawn 16 x 16.
// Nothing raises: every failure answers 0 or false with an empty record.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>
#include <vector>

#include "wendlin/images/ResourceNameService.h"

namespace Tarvo {
struct CBuiltinResource;
}

namespace Wendlin {

/// Kinds of a native image record.
enum NativeImageKind : int16_t {
  kNativeNone = 0,
  kNativeColorIcon = 130,
  kNativeIconRef = 132,
  kNativeCGImage = 134,
};

/// One native image. For kNativeIconRef and kNativeCGImage the handle is a
/// plat::cg::Image the record's holder owns.
struct NativeImage {
  int16_t kind = kNativeNone;
  void* handle = nullptr;
};
/// Frees the record's image and empties it.
void releaseNativeImage(NativeImage& record);

constexpr uint32_t kSystemIconDomain = 0x6D616373; // 'macs'

class MacOS_ResourceNameService : public ResourceNameService {
public:
  /// The built-in table of system icons comes first.
  MacOS_ResourceNameService();

  /// Strings come from the host's tables only: none here.
  bool loadString(uint32_t domain, int32_t value1, int32_t value2, NbCore::String& text) const override;
  /// Answers false: nothing loads through the alternate tables.
  virtual bool loadAlternate(const NbCore::String& name) const;
  /// 0 unknown, 1 a system icon or a colour icon, 2 PNG, 3 JPEG.
  virtual int32_t classifyImage(const NbCore::String& name) const;
  /// The image of name into out (the caller owns it); false leaves out
  /// empty.
  virtual bool loadImage(const NbCore::String& name, NativeImage& out) const;

  /// The first of 'cicn', 'PNGf', 'JPGf' that holds a resource with the
  /// id; 0 when none does.
  static uint32_t resourceTypeOf(int16_t id);
  static const ResourceTable& builtInTable();
};

} // namespace Wendlin
