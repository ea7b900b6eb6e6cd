//===- core/metadata/TemplateProperties.cpp -------------------------------===//
#include "core/metadata/TemplateProperties.h"

#include <utility>

namespace KelvraCore {

// Strips a packet in two steps: the whole Camera Raw namespace first, then a fixed list of single
// properties from other namespaces. The packet is changed in place.
void RemoveTemplateExcludedProperties(SXMPMeta& packet) {
  try {
    // The null name selects every property of the namespace.
    SXMPUtils::RemoveProperties(&packet, kXMP_NS_CameraRaw, nullptr, kXMPUtil_DoAllProperties);
  } catch (const XMP_Error&) {
  }
  static const std::pair<const char*, const char*> kExcluded[] = {
      {kXMP_NS_XMP, "Label"},           {kXMP_NS_XMP, "Rating"},
      {kXMP_NS_Tessaline, "History"},   {kXMP_NS_EXIF, "ImageUniqueID"},
      {kXMP_NS_TIFF, "Orientation"},    {kXMP_NS_TIFF, "ImageWidth"},
      {kXMP_NS_TIFF, "ImageLength"},    {kXMP_NS_EXIF, "PixelXDimension"},
      {kXMP_NS_EXIF, "PixelYDimension"}, {kXMP_NS_TIFF, "BitsPerSample"},
      {kXMP_NS_TIFF, "XResolution"},    {kXMP_NS_TIFF, "YResolution"},
      {kXMP_NS_TIFF, "ResolutionUnit"},
  };
  for (const auto& [ns, name] : kExcluded) {
    // Each deletion has its own try, so an XMP error on one property does not keep the later ones
    // in the packet.
    try {
      packet.DeleteProperty(ns, name);
    } catch (const XMP_Error&) {
    }
  }
}

} // namespace KelvraCore
