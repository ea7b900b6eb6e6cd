// PtDrag.cpp - the drag data of media leaving a grid.
#include "fetchora/widgets/PtDrag.h"

#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QBuffer>
#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const char sImgCode2[] = "IM2";

// Records of live drags by key; keys are never reused within a run.
std::map<quint32, PtDragMediaInfo>& Registry() {
  static std::map<quint32, PtDragMediaInfo> registry;
  return registry;
}
quint32 sNextKey = 1;

// The bytes of the file a path names, its escaped bytes (PtNameBytes.h)
// as themselves; false for a text that names no file faithfully.
bool PathBytes(const QString& path, std::string& bytes) {
  return PtNameBytes::ToBytes(
      std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()), static_cast<std::size_t>(path.size())),
      bytes);
}

// The whole file at path (bytes); empty when it cannot be read.
QByteArray ReadAll(const std::string& path) {
  QByteArray out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n < 0)
        out.clear();
      break;
    }
    out.append(buffer, static_cast<qsizetype>(n));
  }
  ::close(fd);
  return out;
}

} // namespace

QByteArray PtDrag::fileUri(const std::string& pathBytes) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray uri("file://");
  for (const unsigned char c : pathBytes) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

const char* const PtDrag::kMimeType = "plain/type";

PtDrag::~PtDrag() { Registry().erase(mKey); }

PtDrag* PtDrag::makeDragObject(const PtModelMediaIdList& ids, unsigned long viewId,
                               QWidget* source) {
  if (ids.empty())
    return nullptr;
  auto* drag = new PtDrag;
  drag->setObjectName(QStringLiteral("media.drag"));
  (void)source;
  drag->mKey = sNextKey++;
  if (sNextKey == 0)
    sNextKey = 1;
  Registry()[drag->mKey] = PtDragMediaInfo{ids, unsigned(viewId)};
  drag->setData(QString::fromLatin1(kMimeType),
                QByteArray(sImgCode2) + '1' +
                    QByteArray::number(drag->mKey, 16).rightJustified(8, '0'));
  // The files' addresses are spelled from their names' bytes, which Qt's
  // URLs cannot hold when a name is not UTF-8.
  QByteArray uris;
  std::string first;
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  IPtModel* model = controller ? controller->getIPtModel(0) : nullptr;
  for (unsigned long id : ids) {
    IPtModelMediaInfo* info = model ? model->getModelMediaInfoPtr(id) : nullptr;
    if (!info)
      continue;
    const QString path = QDir::cleanPath(info->getCurrentPath() + QLatin1Char('/') + info->getCurrentFileName());
    std::string bytes;
    if (!info->isEmpty() && path.startsWith(QLatin1Char('/')) && PathBytes(path, bytes)) {
      uris += fileUri(bytes) + "\r\n";
      if (first.empty())
        first = bytes;
    }
    info->DecrRefCount();
  }
  if (!uris.isEmpty())
    drag->setData(QStringLiteral("text/uri-list"), uris);
  // One picture: offered as PNG and JPEG, read from its file on request.
  if (ids.size() == 1 && model)
    if (IPtModelMediaInfo* info = model->getModelMediaInfoPtr(ids[0])) {
      if (!info->isEmpty() && info->getMediaType() == kMediaPicture && !first.empty())
        drag->setImage(QImage(), first);
      info->DecrRefCount();
    }
  return drag;
}

const PtDragMediaInfo* PtDrag::getDragInfo(const QMimeData* data) {
  if (!data)
    return nullptr;
  const QByteArray text = data->data(QString::fromLatin1(kMimeType));
  if (text.size() < 12 || !text.startsWith(sImgCode2))
    return nullptr;
  bool ok = false;
  const quint32 key = text.mid(4, 8).toUInt(&ok, 16);
  if (!ok)
    return nullptr;
  auto it = Registry().find(key);
  return it == Registry().end() ? nullptr : &it->second;
}

bool PtDrag::isMediaDrag(const QMimeData* data) { return getDragInfo(data) != nullptr; }

void PtDrag::setImage(const QImage& image, const std::string& sourcePath) {
  mImage = image;
  mSourcePath = sourcePath;
}

QStringList PtDrag::formats() const {
  QStringList list = QMimeData::formats();
  if (!mImage.isNull() || !mFullImage.isNull() || !mSourcePath.empty())
    list << QStringLiteral("image/png") << QStringLiteral("image/jpeg");
  return list;
}

QVariant PtDrag::retrieveData(const QString& mime, QMetaType type) const {
  const bool png = mime == QLatin1String("image/png");
  if (!png && mime != QLatin1String("image/jpeg"))
    return QMimeData::retrieveData(mime, type);
  // The whole picture is read once, on the first request; until it loads
  // the small image is served.
  if (mFullImage.isNull() && !mSourcePath.empty()) {
    QImage full;
    if (full.loadFromData(ReadAll(mSourcePath))) {
      mFullImage = full;
      mSourcePath.clear();
    }
  }
  const QImage& image = mFullImage.isNull() ? mImage : mFullImage;
  if (image.isNull())
    return QVariant();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, png ? "PNG" : "JPEG");
  return bytes;
}
