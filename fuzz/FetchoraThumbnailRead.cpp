// Fuzz target: arbitrary bytes as a picture that the thumbnail task hands
// Qt's image reader (PtThumbnailTask::readScaled, as for a card file's
// bytes, after its check of a PNG's chunk lengths against the bytes there
// are). What it reads must come back fitted into 160 x 120.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include "fetchora/engine/PtThumbnailTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The image handlers' complaints about each broken input say nothing.
  static const bool quiet = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
  }();
  (void)quiet;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly))
    return 0;
  PtThumbnailTask::fitsItsBytes(buffer);
  if (buffer.pos() != 0)
    std::abort(); // the check must leave the reader where it found it
  PtPixmap pixmap;
  if (PtThumbnailTask::readScaled(buffer, pixmap) && (pixmap.width() > 160 || pixmap.height() > 120))
    std::abort();
  return 0;
}
