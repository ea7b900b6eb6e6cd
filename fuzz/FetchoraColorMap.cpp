// FetchoraColorMap.cpp - feeds any bytes to the download program's colour map reader.
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads the input through a read-only in-memory Qt buffer and aborts when a returned entry has a
// number or colour channel out of range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer file(&bytes);
  file.open(QIODevice::ReadOnly);
  for (const auto& [number, colour] : PtGlobalPalette::readColorMap(file)) {
    // Numbers start at 1, so 0 aborts while kColorCount itself passes.
    if (number < 1 || number > PtGlobalPalette::kColorCount)
      std::abort();
    if (colour.isValid() && (colour.red() > 255 || colour.green() > 255 || colour.blue() > 255))
      std::abort();
  }
  return 0;
}
