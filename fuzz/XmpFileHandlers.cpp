// Fuzz target: the XMP-in-files handlers and the packet scan. The first byte
// picks the handler; the rest is the file. Each reads the file, and the
// writing handlers work out the edits that would put a small packet in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xmp/XmpFileFormats.h"

using namespace plat::xmp::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int which = data[0] % 7;
  MemorySource source(data + 1, size - 1);
  Found found;
  std::vector<Edit> edits;
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  switch (which) {
  case 0:
    ReadJPEG(source, found);
    EditJPEG(source, packet, std::string(70000, 'e'), std::string(32, 'A'), edits);
    break;
  case 1:
    ReadTIFF(source, found);
    EditTIFF(source, packet, edits);
    break;
  case 2:
    ReadPNG(source, found);
    EditPNG(source, packet, edits);
    break;
  case 3:
    ReadDocument(source, found);
    EditDocument(source, packet, edits);
    break;
  case 4:
    ReadMPEG4(source, found);
    EditMPEG4(source, packet, edits);
    break;
  case 5: ScanPackets(source, false, found); break;
  default:
    DetectKind(source, "nef");
    DetectKind(source, "jpg");
    break;
  }
  // Edits must lie inside the file, in order, without overlapping.
  uint64_t end = 0;
  for (const Edit& e : edits) {
    if (e.offset < end || e.offset > source.Size() || e.removed > source.Size() - e.offset)
      __builtin_trap();
    end = e.offset + e.removed;
  }
  return 0;
}
