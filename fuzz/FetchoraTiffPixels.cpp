// Fuzz target: the TIFF pixel reader, filled through every strip, tile and layout path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fetchora/imagelibrary/imaging/PtPixelStream.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = PtZQInit();
  (void)started;
  std::vector<uint8_t> bytes(data, data + size);
  _t_ZQStmRec* source = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (source == nullptr)
    return 0;
  ImageInfoRec_t info{};
  if (_t_ZQStmRec* pixels = OpenTIFFPixelRdStm(source, &info, 8)) {
    std::vector<uint8_t> chunk(1 << 16);
    // Reads 65536 bytes at a time until a short count. With 150000 bytes of pixels, two full reads
    // are followed by one of 18928, which ends the loop.
    while (PixelStreamRead(chunk.data(), 1, chunk.size(), pixels) == chunk.size()) {
    }
    // The pixel stream was opened on the source, so it is closed first.
    ClosePixelStream(pixels);
  }
  source->procs->fClose(source);
  return 0;
}
