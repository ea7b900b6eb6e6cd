// Fuzz target: the raw converter's requests on arbitrary bytes as a raw
// file (DNG or another raw extension) or as a JPEG or TIFF (whose EXIF the
// converter reads for their XMP), with the request flags and inputs from
// the first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "formats/handlers/GloamConverter.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3)
    return 0;
  static const std::string base = fuzz::ScratchStem("fuzz-gloam-");
  static const char* const kExtensions[] = {".nef", ".dng", ".jpg", ".tif"};
  const std::string path = base + kExtensions[(data[1] & 1) | ((data[1] >> 1) & 2)];
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data + 3, 1, size - 3, f);
  std::fclose(f);
  Velmira::TGLRequest request;
  request.file.ref.path = path;
  request.flags = data[0];
  request.imageKind = 16;
  request.imageSize = data[2];
  request.thumbnailMode = (data[1] & 2) ? 256 : 1;
  Velmira::gloam_converter_detail::ProcessRequest(&request);
  Velmira::GloamBlockRelease(request.xmp);
  Velmira::GloamBlockRelease(request.pixels);
  ::unlink(path.c_str());
  return 0;
}
