// FetchoraMediaValues.cpp - any bytes as the metadata of a card's file, read for the values the
// download window shows (PtMediaMetadataValues): with the first byte odd, the rest is an XMP packet
// appended to an empty object (as a template's is); else the rest is a JPEG's or a TIFF's bytes.
// Every shown value is asked for; none may crash or read outside what the metadata holds.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include <QByteArray>
#include <QString>

#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/ptplatform/gui/PtDate.h"

namespace {

void AskAll(const PtMediaMetadata& m) {
  PtDate date;
  (void)m.getDateTime(date);
  long long seconds = 0;
  (void)m.getDateTime(seconds);
  double x = 0, y = 0;
  (void)m.getResolutionInDPI(x, y);
  (void)m.getFStop();
  (void)m.getExposureTime();
  (void)m.getExposureTimeRational();
  (void)m.getExposureBias();
  (void)m.getFocalLength();
  (void)m.getISOSpeed();
  (void)m.getBrightnessValue();
  (void)m.getLens();
  (void)m.getWhiteBalance();
  (void)m.getImageUniqueId();
  (void)m.getHeadline();
  (void)m.getUrgency();
  (void)m.getAuthor();
  (void)m.getTitle();
  (void)m.getPreservedFileName();
  (void)m.getColorProfileName();
  (void)m.getWidth();
  (void)m.getHeight();
  (void)m.getExifOrientation();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    PtZQInit();
    return VandelithMetaLib::initialise();
  }();
  if (!started || size < 1 || size > (1u << 20))
    return 0;
  const uint8_t pick = data[0];
  try {
    if (pick & 1) {
      const std::string packet(reinterpret_cast<const char*>(data + 1), size - 1);
      PtMediaMetadata m;
      m.appendXMPPacket(packet.c_str());
      AskAll(m);
    } else {
      const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
      const QString path = (pick & 2) ? QStringLiteral("/fuzz/input.tif") : QStringLiteral("/fuzz/input.jpg");
      PtMediaMetadata m(bytes, path, PtMediaMetadata::kShownValues);
      AskAll(m);
    }
  } catch (const XMP_Error&) {
  } catch (const std::exception&) {
  }
  return 0;
}
