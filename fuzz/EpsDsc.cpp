// Fuzz target: arbitrary bytes as a PostScript file's structuring comments
// and XMP packet, in memory and read from a file as the handler reads it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "formats/handlers/eps/DSCReader.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Velmira::DSCInfo info;
  Velmira::DSCReader::ReadBuffer(data, size, info);
  Velmira::DSCReader::FindXMPPacket(reinterpret_cast<const char*>(data), size);
  static const std::string path = fuzz::ScratchStem("fuzz-eps-dsc-") + ".eps";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Velmira::DSCInfo fromFile;
    Velmira::DSCReader::ReadFile(path, fromFile);
  }
  return 0;
}
