// PtDrag.cpp - the drag data of media leaving a grid.
#include "fetchora/widgets/PtDrag.h"

#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QBuffer>
#include <QDir>
#include <QUrl>

#include <map>

namespace {

const char sImgCode2[] = "IM2";

// Records of live drags by key; keys are never reused within a run.
std::map<quint32, PtDragMediaInfo>& Registry() {
  static std::map<quint32, PtDragMediaInfo> registry;
  return registry;
}
quint32 sNextKey = 1;

} // namespace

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
  QList<QUrl> urls;
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  IPtModel* model = controller ? controller->getIPtModel(0) : nullptr;
  for (unsigned long id : ids) {
    IPtModelMediaInfo* info = model ? model->getModelMediaInfoPtr(id) : nullptr;
    if (!info)
      continue;
    const QString path = info->getCurrentPath() + QLatin1Char('/') + info->getCurrentFileName();
    if (!info->isEmpty())
      urls.push_back(QUrl::fromLocalFile(QDir::cleanPath(path)));
    info->DecrRefCount();
  }
  if (!urls.isEmpty())
    drag->setUrls(urls);
  // One picture: offered as PNG and JPEG, read from its file on request.
  if (ids.size() == 1 && model)
    if (IPtModelMediaInfo* info = model->getModelMediaInfoPtr(ids[0])) {
      if (!info->isEmpty() && info->getMediaType() == kMediaPicture && !urls.isEmpty())
        drag->setImage(QImage(), urls.front().toLocalFile());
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

void PtDrag::setImage(const QImage& image, const QString& sourcePath) {
  mImage = image;
  mSourcePath = sourcePath;
}

QStringList PtDrag::formats() const {
  QStringList list = QMimeData::formats();
  if (!mImage.isNull() || !mFullImage.isNull() || !mSourcePath.isEmpty())
    list << QStringLiteral("image/png") << QStringLiteral("image/jpeg");
  return list;
}

QVariant PtDrag::retrieveData(const QString& mime, QMetaType type) const {
  const bool png = mime == QLatin1String("image/png");
  if (!png && mime != QLatin1String("image/jpeg"))
    return QMimeData::retrieveData(mime, type);
  // The whole picture is read once, on the first request; until it loads
  // the small image is served.
  if (mFullImage.isNull() && !mSourcePath.isEmpty()) {
    QImage full;
    if (full.load(mSourcePath)) {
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
