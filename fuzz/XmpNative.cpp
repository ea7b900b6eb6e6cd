// Fuzz target: a JPEG's or TIFF's EXIF and IPTC read as XMP and brought
// into a packet. The input is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XmpNative.h"

using namespace plat::xmp::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(data, size);
  try {
    SXMPMeta xmp;
    MergeNative(source, xmp);
    std::string packet;
    xmp.SerializeToBuffer(&packet, 0, 0);
  } catch (...) {
  }
  return 0;
}
