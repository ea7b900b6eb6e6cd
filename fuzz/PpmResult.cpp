// Fuzz target: arbitrary bytes as a rendered raster: the render server's
// result image and the PostScript interpreter's output header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "formats/handlers/eps/QRMClient.h"
#include "formats/handlers/threed/Render3DClient.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  ZIB_T_MT::ParsePPMHeader(data, size, width, height);
  static std::string path = fuzz::ScratchStem("fuzz-ppm-result-") + ".ppm";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Velmira::RawImageToPixelsRef(path.data());
  }
  return 0;
}
