// Fuzz target: arbitrary bytes as an image-editor resource section read
// into a manager, then as a whole document whose thumbnail resource is
// decoded at thumbnail size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "formats/handlers/VQDImageResources.h"
#include "framework/files/CContainer.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Tarvo::CMemoryContainer container(4096);
    if (size > 0)
      container.Put(data, size);
    container.SetReadPosition(0);
    container.fByteSwap = true;
    Velmira::VQDImageResourceMgr resources(long(size), container);
    if (resources.HasResource(1036, Velmira::VQDImageResourceMgr::kHWKN))
      resources.GetResource(1036, Velmira::VQDImageResourceMgr::kHWKN);
  } catch (...) {
  }
  static const std::string path = fuzz::ScratchStem("fuzz-vqd-") + ".vqd";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    Velmira::ColorProfile profile;
    Velmira::ReadVQDThumbnail(ZFileSpec(Tarvo::CString::FromUTF8(path)), 256, profile);
  } catch (...) {
    // Read errors of damaged documents reach the caller by design.
  }
  return 0;
}
