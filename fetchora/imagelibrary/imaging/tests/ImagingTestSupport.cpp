// ImagingTestSupport.cpp - JPEG and EXIF builders of the imaging tests.
#include "fetchora/imagelibrary/imaging/tests/ImagingTestSupport.h"

#include "fetchora/imagelibrary/imaging/PtPixelStream.h"

// Builds the synthetic input of the imaging tests: raw pixels from Gradient, a JPEG made of them
// by EncodeJpeg in a memory buffer, and an EXIF block that WithExif splices in behind the start
// marker. Put16, Put32 and Entry append to one growing byte array in big-endian order, so call
// order fixes the layout and the offsets must be worked out beforehand. An empty result from
// EncodeJpeg means that the writer did not open or did not close cleanly.
QByteArray EncodeJpeg(int width, int height, int channels, const Bytes& pixels, int quality)
{
  std::vector<char> room(size_t(width) * height * channels + (1 << 16));
  _t_ZQStmRec* target = CharVecZQStmOpen(room.data(), long(room.size()), false);
  ImageInfoRec_t info{};
  info.format = kPixFormatJPEG;
  info.width = width, info.height = height, info.channels = uint8_t(channels), info.bytesPerChannel = 1;
  info.colorModel = channels == 4 ? kPixModelCMYK : channels == 1 ? kPixModelGrey : kPixModelRGB;
  info.quality = quality;
  _t_ZQStmRec* writer = OpenPixelWrStm(target, &info);
  if (!writer)
    return QByteArray();
  writer->procs->fWrite(pixels.data(), 1, pixels.size(), writer);
  // The size is taken after this close, so it includes whatever the writer puts out as it
  // finishes.
  const bool ok = ClosePixelStream(writer) == 0;
  const long size = target->procs->fTell(target);
  target->procs->fClose(target);
  return ok ? QByteArray(room.data(), size) : QByteArray();
}

namespace {

void Put16(QByteArray& b, int v)
{
  b.append(char(v >> 8)).append(char(v));
}

void Put32(QByteArray& b, uint32_t v)
{
  Put16(b, int(v >> 16));
  Put16(b, int(v & 0xFFFF));
}

void Entry(QByteArray& b, int tag, int type, uint32_t count, uint32_t value)
{
  Put16(b, tag);
  Put16(b, type);
  Put32(b, count);
  // A 16-bit value sits at the front of the four-byte field: orientation 6 becomes 00 06 00 00.
  if (type == 3) {
    Put16(b, int(value));
    Put16(b, 0);
  } else {
    Put32(b, value);
  }
}

} // namespace

QByteArray WithExif(const QByteArray& jpeg, int orientation, const QByteArray& thumbnail)
{
  QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
  const int ifd0Entries = orientation ? 1 : 0;
  const uint32_t ifd1 = thumbnail.isEmpty() ? 0 : uint32_t(8 + 2 + 12 * ifd0Entries + 4);
  Put16(tiff, ifd0Entries);
  if (orientation)
    Entry(tiff, 0x0112, 3, 1, uint32_t(orientation));
  Put32(tiff, ifd1);
  if (!thumbnail.isEmpty()) {
    // Offsets count from the TIFF header: with an orientation ifd1 is 26 and the thumbnail starts
    // at 26 + 42 = 68.
    const uint32_t data = ifd1 + 2 + 3 * 12 + 4;
    Put16(tiff, 3);
    Entry(tiff, 0x0103, 3, 1, 6);
    Entry(tiff, 0x0201, 4, 1, data);
    Entry(tiff, 0x0202, 4, 1, uint32_t(thumbnail.size()));
    Put32(tiff, 0);
    tiff.append(thumbnail);
  }
  QByteArray app1("\xFF\xE1", 2);
  // The length includes its own two bytes but not the marker; being 16 bits, it limits the TIFF
  // part to 65527 bytes.
  Put16(app1, int(2 + 6 + tiff.size()));
  app1.append(QByteArray("Exif\0\0", 6)).append(tiff);
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

Bytes Gradient(int width, int height, int channels)
{
  Bytes out(size_t(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        out[(size_t(y) * width + x) * channels + c] =
            uint8_t((c == 0 ? x * 255 / std::max(1, width - 1) : c == 1 ? y * 255 / std::max(1, height - 1) : 128));
  return out;
}
