// Fuzz target: arbitrary bytes as a Scitex CT file read whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBScitexFormat.h"
#include "fuzz/FuzzFolder.h"

// Writes each input over the same scratch .sct file and closes it, so the bytes are flushed before
// the handler opens it by path; what ReadFile answers is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchStem("fuzz-scitex-") + ".sct";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  Velmira::ThumbnailMetaInfo info;
  Velmira::FBScitexFormat::Instance()->ReadFile(ZFileSpec(Tarvo::CString::FromUTF8(path)), 0, info);
  return 0;
}
