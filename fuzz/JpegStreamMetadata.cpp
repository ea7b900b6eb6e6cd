// Fuzz target: arbitrary bytes as a JPEG stream decoded at thumbnail size
// (256) with its APPn segments collected (EXIF, profile chunks, the
// colour-managed marker), then read for its header and metadata alone.
#include <cstddef>
#include <cstdint>

#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGStream.h"
#include "framework/files/CContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tarvo::CMemoryContainer container(4096);
  if (size > 0)
    container.Put(data, size);
  try {
    container.SetReadPosition(0);
    Velmira::ThumbnailMetaInfo info;
    Velmira::FBJPEGStream stream;
    stream.Decompress(&container, 256, &info, true, true);
    Velmira::ColorProfile profile;
    stream.GetColorProfile(profile);
    container.SetReadPosition(0);
    Velmira::ThumbnailMetaInfo header;
    stream.DecompressMetadata(&container, &header);
  } catch (const DexJPEG::Exception&) {
  }
  return 0;
}
