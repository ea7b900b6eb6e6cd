// Fuzz target: the JPEG thumbnails an XMP packet carries in base64. With a
// first byte of 0 the rest is a whole packet; otherwise the rest is the
// JPEG of the packet's thumbnail and of its first page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/handlers/XMPExtraction.h"
#include "platform/xmp/TXMPUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const unsigned length = static_cast<unsigned>(size - 1);
  TXMPMeta<std::string> xmp;
  try {
    if (data[0] == 0) {
      xmp.ParseFromBuffer(rest, length);
    } else {
      std::string encoded;
      TXMPUtils<std::string>::EncodeToBase64(rest, length, &encoded);
      xmp.AppendArrayItem(kXMP_NS_XMP, "Thumbnails", kXMP_PropArrayIsAlternate, nullptr, kXMP_PropValueIsStruct);
      xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[1]", kXMP_NS_XMP_Image, "format", "JPEG");
      xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[1]", kXMP_NS_XMP_Image, "image", encoded.c_str());
      xmp.AppendArrayItem(kXMP_NS_XMP, "PageInfo", kXMP_PropArrayIsOrdered, nullptr, kXMP_PropValueIsStruct);
      xmp.SetStructField(kXMP_NS_XMP, "PageInfo[1]", kXMP_NS_XMP_Image, "image", encoded.c_str());
    }
  } catch (...) {
    return 0;
  }
  for (const Velmira::PixelsPtr& pixels :
       {Velmira::GrabXMPThumbnail(xmp), Velmira::GrabXMPThumbnailForPage(xmp, 1),
        Velmira::GrabXMPThumbnailForPage(xmp, Velmira::XMPThumbnailCount(xmp))})
    if (pixels && (!pixels->Base() || pixels->width == 0 || pixels->height == 0))
      std::abort();
  return 0;
}
