// Fuzz target: arbitrary bytes as a JPEG file whose EXIF or image-editor
// segments are searched for an embedded thumbnail.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "formats/handlers/ExifParser.h"
#include "fuzz/FuzzFolder.h"
#include "platform/budget/ReadBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchStem("fuzz-exif-jpeg-") + ".jpg";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::pair<unsigned int, unsigned int> dimensions;
  short orientation = 0;
  // As a draft is read: under the read budget, at a draft's size.
  plat::budget::Request draft;
  draft.size = 256;
  const plat::budget::Scope budget(draft);
  Velmira::ExtractEXIFThumbnailFromJPEGFile(ZFileSpec(Tarvo::CString::FromUTF8(path)), dimensions, orientation);
  return 0;
}
