// Fuzz target: loadPixelsFromImageStm over JPEG and TIFF bytes at small boxes.
//
// The first input byte picks the file name's extension and the box.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/imagelibrary/imaging/YCXEngine.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

// Starts the libraries once per process, then copies the bytes after the first into a vector,
// opens that as a memory stream and loads pixels from it. The stream is closed before the vector
// goes out of scope.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    PtZQInit();
    VandelithMetaLib::initialise();
    return YCXInitialize(ZIBHostInit(nullptr, nullptr, nullptr), 0);
  }();
  (void)started;
  if (size < 1)
    return 0;
  const uint8_t pick = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  _t_ZQStmRec* source = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (source == nullptr)
    return 0;
  const QString path = (pick & 1) ? QStringLiteral("/fuzz/input.tif") : QStringLiteral("/fuzz/input.jpg");
  // Box runs from 1 to 64, and the last argument stays between 1 and box: pick 20 names the .jpg
  // path, gives box 11 and passes 6.
  const int box = 1 + (pick >> 1) % 64;
  PtMediaMetadata metadata;
  PtPixelBuffer out;
  loadPixelsFromImageStm(source, path, out, metadata, box, (pick & 2) ? box : box / 2 + 1);
  source->procs->fClose(source);
  return 0;
}
