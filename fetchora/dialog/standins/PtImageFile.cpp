// PtImageFile.cpp - STAND-IN: JPEG files through the DCT codec, written under a temporary name.
#include "fetchora/dialog/standins/PtImageFile.h"

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <vector>

namespace {

// The codec's q-factors by quality index - 1; a higher index quantises finer.
constexpr float kQFactors[13] = {3.0f, 2.4f, 1.5f,  1.3f,  1.0f,   0.76f, 0.65f,
                                 0.5f, 0.4f, 0.25f, 0.15f, 0.075f, 0.025f};

// Turns a QImage into JPEG bytes in memory and only then writes them to disk, so a codec failure
// never touches the target. Encode stacks the DCT encoder on a client stream whose callback,
// Collect, gathers the output in a Sink. saveToJpeg checks the image, picks the q-factor and hands
// the finished bytes to a QSaveFile.
struct Sink {
  std::vector<char> bytes;
  std::vector<char> room = std::vector<char>(65536);
};

// Takes the bytes of the buffer handed back and lends the room again.
long Collect(char** buffer, long count, unsigned int, void* clientData) {
  auto* sink = static_cast<Sink*>(clientData);
  // There may be nothing to take yet, so the buffer is checked before it is copied.
  if (*buffer && count > 0)
    sink->bytes.insert(sink->bytes.end(), *buffer, *buffer + count);
  *buffer = sink->room.data();
  return static_cast<long>(sink->room.size());
}

bool Encode(const QImage& rgb, float qfactor, Sink& sink) {
  _t_ZQStmRec* target = ZQClientProcStmOpen(Collect, true, &sink);
  if (!target)
    return false;
  bool ok = ZQGuard(
      [&] {
        DCTEncodeParams p{};
        p.comOpt.QFactor = qfactor;
        p.comOpt.Columns = static_cast<uint16_t>(rgb.width());
        p.comOpt.Rows = static_cast<uint16_t>(rgb.height());
        p.comOpt.Colors = 3;
        p.comOpt.ColorTransform = 1;
        p.progressiveScanOption = 1;
        _t_ZQStmRec* filter = ZQDCTEOpen(target, &p, nullptr, nullptr);
        if (!filter)
          return false;
        // Counts only the pixels: QImage pads each line to a multiple of four bytes, so a width of
        // 5 gives 15 bytes here but 16 in memory.
        const size_t rowBytes = static_cast<size_t>(rgb.width()) * 3;
        for (int y = 0; y < rgb.height() && !(filter->flags & kZQStmError); ++y)
          filter->procs->fWrite(rgb.constScanLine(y), 1, rowBytes, filter);
        // Closing the encoder can still fail, so its result decides the outcome.
        return filter->procs->fClose(filter) == 0;
      },
      [](int32_t, const char*) { return false; });
  // The target must outlive the encoder that writes to it, and is closed on failure too.
  if (target->procs->fClose(target) != 0)
    ok = false;
  return ok;
}

} // namespace

inline namespace PtDialogStandIns {

bool PtImageFile::saveToJpeg(const QImage& image, const QString& path, int quality) {
  // The codec's size fields have 16 bits; a larger image would wrap around.
  if (image.isNull() || image.width() > 65535 || image.height() > 65535 || !sysZQZone)
    return false;
  const int index = quality + 1;
  // Quality 5 gives index 6 and so 0.76; quality 13 gives index 14, out of range, and falls back
  // to 0.65.
  const float qfactor = (index >= 1 && index <= 13) ? kQFactors[index - 1] : kQFactors[6];
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  Sink sink;
  if (!Encode(rgb, qfactor, sink) || sink.bytes.empty())
    return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  if (file.write(sink.bytes.data(), static_cast<qint64>(sink.bytes.size())) !=
      static_cast<qint64>(sink.bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

} // namespace PtDialogStandIns
