//===- wendlin/carbon/MacOSResourceNameService.cpp - Images by name -------===//

#include "wendlin/carbon/MacOSResourceNameService.h"

#include "platform/cg/PlatCG.h"
#include "resources/BuiltinResources.h"
#include "wendlin/carbon/ImageDecoding.h"
#include "wendlin/carbon/MacOSResourceNameServiceTesting.h"

namespace Wendlin {

// The resources the tests set in place of the built-in ones
// (MacOSResourceNameServiceTesting.cpp).
const std::vector<Tarvo::CBuiltinResource>* gTestMacOSResources = nullptr;

namespace {

// Packs four characters into one number, the first in the highest byte: "macs" gives 0x6D616373,
// the value of kSystemIconDomain. The array size of 5 counts the closing zero, so a literal of
// another length doesn't compile. The uint8_t casts keep characters above 127 from spreading their
// sign bit.
constexpr uint32_t Code(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

constexpr uint32_t kColorIconType = Code("cicn");
constexpr uint32_t kPNGType = Code("PNGf");
constexpr uint32_t kJPEGType = Code("JPGf");
// Reached only through SystemIconArtwork; resourceTypeOf doesn't search this type.
constexpr uint32_t kPictureIconType = Code("PICn");

// The first number is the icon's code, which SystemIconArtwork later maps to a resource. The row
// with the null name ends the table.
const ResourcePair kSystemIcons[] = {
    {"SystemErrorIcon", int32_t(Code("stop")), 0},
    {"SystemWarningIcon", int32_t(Code("caut")), 0},
    {"SystemInformationIcon", int32_t(Code("note")), 0},
    {"SystemFolderIcon", int32_t(Code("fldr")), 0},
    {"SystemFolderOpenIcon", int32_t(Code("ofld")), 0},
    {nullptr, 0, 0},
};
const ResourcePair kNoStrings[] = {{nullptr, 0, 0}};
const ResourceTable kBuiltIn = {kSystemIconDomain, nullptr, kSystemIcons, kNoStrings};

const Tarvo::CBuiltinResource* FindResource(uint32_t type, int16_t id) {
  // Test resources replace the built-in ones entirely: an id missing from them isn't looked up
  // further. The result points into the list searched and isn't the caller's to free.
  if (gTestMacOSResources) {
    for (const Tarvo::CBuiltinResource& r : *gTestMacOSResources) {
      if (r.type == type && r.id == id) {
        return &r;
      }
    }
    return nullptr;
  }
  const unsigned long count = Tarvo::BuiltinResourceCount(type);
  for (unsigned long i = 0; i < count; ++i) {
    const Tarvo::CBuiltinResource* r = Tarvo::BuiltinResourceByIndex(type, i);
    if (r && r->id == id) {
      return r;
    }
  }
  return nullptr;
}

// The artwork that stands for each system icon.
bool SystemIconArtwork(uint32_t iconType, uint32_t& type, int16_t& id) {
  switch (iconType) {
  case Code("stop"): type = kPNGType, id = 1023; return true;
  case Code("caut"): type = kPNGType, id = 1022; return true;
  case Code("note"): type = kPNGType, id = 1021; return true;
  case Code("fldr"): type = kPictureIconType, id = 1007; return true;
  case Code("ofld"): type = kPictureIconType, id = 1008; return true;
  default: return false;
  }
}

} // namespace

void releaseNativeImage(NativeImage& record) {
  if (record.kind == kNativeIconRef || record.kind == kNativeCGImage) {
    delete static_cast<plat::cg::Image*>(record.handle);
  }
  // Emptying the record makes a second release do nothing.
  record = NativeImage();
}

MacOS_ResourceNameService::MacOS_ResourceNameService() : ResourceNameService(&kBuiltIn) {}

const ResourceTable& MacOS_ResourceNameService::builtInTable() {
  return kBuiltIn;
}

bool MacOS_ResourceNameService::loadString(uint32_t, int32_t, int32_t, NbCore::String&) const {
  return false;
}

bool MacOS_ResourceNameService::loadAlternate(const NbCore::String&) const {
  return false;
}

uint32_t MacOS_ResourceNameService::resourceTypeOf(int16_t id) {
  // The order decides when an id exists under several types: with both a 'cicn' and a 'PNGf' the
  // answer is 'cicn', and loadImage then refuses the name.
  for (uint32_t type : {kColorIconType, kPNGType, kJPEGType}) {
    if (FindResource(type, id)) {
      return type;
    }
  }
  return 0;
}

int32_t MacOS_ResourceNameService::classifyImage(const NbCore::String& name) const {
  uint32_t domain = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  if (!findImageResource(name, domain, value1, value2)) {
    return 0;
  }
  // Answered from the domain alone, without looking for the artwork. Likewise, a PNG or JPEG
  // answer rests on the resource type and doesn't promise that the bytes decode.
  if (domain == kSystemIconDomain) {
    return 1;
  }
  switch (resourceTypeOf(int16_t(value1))) {
  case kJPEGType: return 3;
  case kPNGType: return 2;
  case kColorIconType: return 1;
  default: return 0;
  }
}

bool MacOS_ResourceNameService::loadImage(const NbCore::String& name, NativeImage& out) const {
  // Overwrites the record without freeing it, so a caller reusing one must call releaseNativeImage
  // first.
  out = NativeImage();
  uint32_t domain = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  if (!findImageResource(name, domain, value1, value2)) {
    return false;
  }
  uint32_t type = 0;
  int16_t id = 0;
  int16_t kind = kNativeCGImage;
  if (domain == kSystemIconDomain) {
    if (!SystemIconArtwork(uint32_t(value1), type, id)) {
      return false;
    }
    // The artwork is decoded like any picture; only this kind marks it as an icon, which
    // MacOS_UIImage reports as 16 x 16 whatever its pixels.
    kind = kNativeIconRef;
  } else {
    id = int16_t(value1);
    type = resourceTypeOf(id);
    if (type != kPNGType && type != kJPEGType) {
      return false; // colour icons are not loaded here
    }
  }
  const Tarvo::CBuiltinResource* resource = FindResource(type, id);
  if (!resource || resource->size == 0) {
    return false;
  }
  // The last argument uses classifyImage's numbers, 3 for JPEG and 2 for PNG. 'PICn' artwork goes
  // through as 2.
  std::unique_ptr<plat::cg::Image> image =
      decodeImageData(resource->bytes, resource->size, type == kJPEGType ? 3 : 2);
  if (!image) {
    return false;
  }
  // Filled in only once decoding has succeeded, so each failure above leaves the record empty.
  // release hands the picture to the record, and releaseNativeImage frees it.
  out.kind = kind;
  out.handle = image.release();
  return true;
}

} // namespace Wendlin
