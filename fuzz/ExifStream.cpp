// Fuzz target: arbitrary bytes as the TIFF structure of EXIF data, walked
// for everything the parser can collect; the first byte picks whether
// uncompressed thumbnails are allowed in the first IFD.
#include <cstddef>
#include <cstdint>

#include "common/BinaryStream.h"
#include "formats/handlers/ExifParser.h"
#include "framework/files/CContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  Tarvo::CMemoryContainer container(4096);
  if (size > 1)
    container.Put(data + 1, size - 1);
  container.SetReadPosition(0);
  KelvraCommon::TReadStream stream(&container, false);
  Velmira::ParseExifData parser(true, true);
  parser.wantSize = parser.wantOrientation = parser.wantColorSpace = parser.wantInterop = true;
  parser.ParseExifStream(&stream, (data[0] & 1) != 0);
  return 0;
}
