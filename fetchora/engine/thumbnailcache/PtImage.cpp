// PtImage.cpp - the image front end: immediate answers, pool requests, failure pictures and pending ids.
#include "fetchora/engine/thumbnailcache/PtImage.h"

#include "fetchora/engine/thumbnailcache/PtImageCacheable.h"
#include "fetchora/engine/thumbnailcache/standins/PtImageFile.h"
#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shell/IPtApplication.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shell/PtEngineStatics.h"
#include "fetchora/shell/standins/PtLibraryHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <atomic>
#include <map>

namespace {

enum { kPendingCache = 0, kPendingPool = 1 };

// One request queued somewhere: on the cache (kind 0) or the pool (kind 1),
// under the id that one handed out.
struct P {
  int kind;
  int target;
};

// Guarded by g_ImageLock. Never destroyed, so requests that are still
// queued when the program ends never reach a destroyed map.
std::map<int, P>& Pending() {
  static auto* pending = new std::map<int, P>;
  return *pending;
}

std::atomic<int> g_counter{0};

int NextId() { return ++g_counter; }

bool IsPreviewModel(eModelId model) { return model == 1 || model == 2; }

IPtModel* Model(eModelId model) {
  IPtApplication* app = ThumbnailCache::getPtApplication();
  IPtController* controller = app ? app->getIPtController() : nullptr;
  return controller ? controller->getIPtModel(model) : nullptr;
}

// Holds the one reference that getModelMediaInfoPtr hands out.
class MediaRef {
public:
  MediaRef(IPtModel* model, int mediaId)
      : info_(model ? model->getModelMediaInfoPtr(static_cast<unsigned long>(mediaId)) : nullptr) {}
  ~MediaRef() {
    if (info_)
      info_->DecrRefCount();
  }
  MediaRef(const MediaRef&) = delete;
  MediaRef& operator=(const MediaRef&) = delete;
  IPtModelMediaInfo* operator->() const { return info_; }
  IPtModelMediaInfo* get() const { return info_; }

private:
  IPtModelMediaInfo* info_;
};

// The folder and the name joined by one separator.
QString Join(const QString& folder, const QString& name) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
    return folder + name;
  return folder + QDir::separator() + name;
}

QString FullPath(const IPtModelMediaInfo* info) { return Join(info->getCurrentPath(), info->getCurrentFileName()); }

const char* TypeName(int type) {
  switch (type) {
  case kMediaPicture:
    return "Image";
  case kMediaVideo:
    return "Video";
  case kMediaAudio:
    return "Audio";
  case kMediaProject:
    return "Project";
  default:
    return "Unknown";
  }
}

// Queues a pool load and records it; the record is made under g_ImageLock
// together with the post, so a worker that finishes at once removes it only
// after it exists.
int PostLoad(const PtSmartPointer<PtImageReceiver>& receiver, ModelMediaType type, int width, int height, int mediaId,
             const QString& path) {
  const int id = NextId();
  PtSmartPointer<PtBackgroundRequest> work(
      new PtImageWorkReq_I(receiver, id, type, width, height, mediaId, path, &PtImage::delReqState));
  PtMutexLocker lock(g_ImageLock);
  Pending()[id] = P{kPendingPool, PtBackground::Post(work.get(), 1)};
  return id;
}

} // namespace

//===-- PtExImage -------------------------------------------------------------===//

PtExImage::PtExImage(const QString& message, int mediaId, int mediaType, const QString& path, const PtExWhere& where,
                     const PtException* nested)
    : PtException(where, nested), path_(path), type_(mediaType) {
  const QString text = QStringLiteral("Image Exception:\n") + message + QStringLiteral("\nMediaId: ") +
                       QString::number(mediaId) + QStringLiteral("\nMediaType: ") +
                       QString::fromLatin1(TypeName(mediaType)) + QStringLiteral("\nMediaFullPath: ") + path;
  text_ = text.toStdU16String();
}

PtExImage::PtExImage(const PtExImage& other)
    : PtException(other), text_(other.text_), path_(other.path_), type_(other.type_) {}

const unsigned short* PtExImage::what() const { return reinterpret_cast<const unsigned short*>(text_.c_str()); }

PtExImage* PtExImage::cloneMe() const { return new PtExImage(*this); }

//===-- PtImageWorkReq_I ------------------------------------------------------===//

PtImageWorkReq_I::PtImageWorkReq_I(const PtSmartPointer<PtImageReceiver>& receiver, int requestId, ModelMediaType type,
                                   int width, int height, int mediaId, const QString& path, void (*completed)(int))
    : PtBackgroundRequest(1), receiver_(receiver), imageRequestId_(requestId), type_(type), width_(width),
      height_(height), mediaId_(mediaId), path_(path), completed_(completed) {}

PtImageWorkReq_I::~PtImageWorkReq_I() {
  if (completed_)
    completed_(imageRequestId_);
}

void PtImageWorkReq_I::process() {
  if (!receiver_)
    return;
  PtPixmap pixmap;
  switch (type_) {
  case kMediaPicture: {
    int w = width_, h = height_;
    if (width_ <= 160 && height_ <= 120 && PtImageFile::getThumbnailQuick(path_, pixmap, w, h)) {
      receiver_->notify(imageRequestId_, pixmap);
      return;
    }
    if (PtImageFile::loadImageForDisplay(path_, width_, height_, pixmap)) {
      receiver_->notify(imageRequestId_, pixmap);
      return;
    }
    receiver_->failed(imageRequestId_, PtExImage(QStringLiteral("Unable to read Image File"), mediaId_, type_, path_,
                                                 PT_WHERE, nullptr));
    return;
  }
  case kMediaVideo:
    receiver_->failed(imageRequestId_, PtExImage(QStringLiteral("Unable to load Video file for SIV"), mediaId_, type_,
                                                 path_, PT_WHERE, nullptr));
    return;
  default:
    return; // audio and projects: nothing to report
  }
}

void PtImageWorkReq_I::handleException() {
  if (receiver_)
    receiver_->failed(imageRequestId_,
                      PtExImage(QStringLiteral("Unhandled exception prevented processing of media."), mediaId_, type_,
                                path_, PT_WHERE, nullptr));
}

void PtImageWorkReq_I::handleException(PtException& error) {
  if (receiver_)
    receiver_->failed(imageRequestId_, error);
}

//===-- PtImage ---------------------------------------------------------------===//

PtPixmap PtImage::standardPixmap(int number, int width, int height) {
  IPtApplication* app = ThumbnailCache::getPtApplication();
  PtPixmaps* depot = app ? app->getPixDepot() : nullptr;
  const QImage image = depot ? depot->getImage(number) : QImage();
  if (image.isNull())
    return PtPixmap();
  PtPixmap pixmap;
  pixmap.convertFromImage(image);
  return pixmap.resample(width, height);
}

void PtImage::loadMediaFailedPixmap(const QString& path, ModelMediaType type, int width, int height, PtPixmap& out) {
  out = standardPixmap((!path.isEmpty() && QFileInfo::exists(path)) || type == kMediaProject ? 259 : 258, width,
                       height);
}

void PtImage::getPreviewModelPixmap(int, int width, int height, IPtModelMediaInfo* info, PtPixmap& out) {
  out = PtPixmap();
  if (!info)
    return;
  PtPixmap thumbnail;
  if (info->getThumbnailPixmap(thumbnail) && !thumbnail.isNull()) {
    if (thumbnail.width() == width && thumbnail.height() == height) {
      out = thumbnail;
      return;
    }
    PtPixelBuffer buffer;
    if (PtImageFile::pixelBufferFromPixmap(thumbnail, buffer) &&
        PtImageFile::pixmapFromPixelBuffer(buffer, width, height, out))
      return;
    out = thumbnail.resample(width, height);
    return;
  }
  const QString path = FullPath(info);
  int w = width, h = height;
  if (PtImageFile::getThumbnailQuick(path, out, w, h))
    return;
  out = standardPixmap(QFileInfo::exists(path) ? 259 : 258, width, height);
}

void PtImage::request(int mediaId, int width, int height, const PtSmartPointer<PtImageReceiver>& receiver,
                      Result& result, eModelId model) {
  result = Result();
  MediaRef media(Model(model), mediaId);
  if (!media.get()) {
    result.pixmap = standardPixmap(258, width, height);
    return;
  }
  const ModelMediaType type = media->getMediaType();
  const QString path = FullPath(media.get());

  if (IsPreviewModel(model)) {
    PtPixmap thumbnail;
    if (media->getThumbnailPixmap(thumbnail) && !thumbnail.isNull()) {
      getPreviewModelPixmap(mediaId, width, height, media.get(), result.pixmap);
      return;
    }
    if (media->getIsPixmapRequested()) {
      result.pixmap = standardPixmap(260, width, height);
      return;
    }
    media->setIsPixmapRequested(true);
    // One full load per item, at the grid's size whatever was asked.
    result.requestId = PostLoad(receiver, type, 160, 120, mediaId, path);
    const bool folderThere = QFileInfo(media->getCurrentPath()).isDir();
    result.pixmap = standardPixmap(folderThere || type == kMediaProject ? 260 : 258, width, height);
    return;
  }

  // A model without a thumbnail cache: the picture is loaded on the pool
  // at the asked size, with the embedded thumbnail or a standard picture
  // meanwhile.
  result.requestId = PostLoad(receiver, type, width, height, mediaId, path);
  int w = width, h = height;
  if (type == kMediaPicture && PtImageFile::getThumbnailQuick(path, result.pixmap, w, h))
    return;
  result.pixmap = standardPixmap(QFileInfo::exists(path) || type == kMediaProject ? 260 : 258, width, height);
}

PtPixmap PtImage::requestPreview(int mediaId, int width, int height, eModelId model) {
  PtPixmap out;
  if (IsPreviewModel(model)) {
    MediaRef media(Model(model), mediaId);
    PtPixmap thumbnail;
    if (media.get() && media->getThumbnailPixmap(thumbnail) && !thumbnail.isNull())
      getPreviewModelPixmap(mediaId, width, height, media.get(), out);
    else
      out = standardPixmap(260, width, height);
  }
  // Other models answer from the cache of model 0; without one, nothing.
  return out;
}

void PtImage::request(int mediaId, int width, int height, PtPixmap& out, eModelId model) {
  MediaRef media(Model(model), mediaId);
  if (!media.get()) {
    out = standardPixmap(258, width, height);
    return;
  }
  if (IsPreviewModel(model)) {
    getPreviewModelPixmap(mediaId, width, height, media.get(), out);
    return;
  }
  const QString path = FullPath(media.get());
  if (!PtImageFile::loadImageForDisplay(path, width, height, out))
    loadMediaFailedPixmap(path, media->getMediaType(), width, height, out);
}

void PtImage::request(int mediaId, const QString& path, ModelMediaType type, int width, int height, bool useQuick,
                      PtPixmap& out, eModelId model) {
  if (IsPreviewModel(model)) {
    MediaRef media(Model(model), mediaId);
    if (media.get())
      getPreviewModelPixmap(mediaId, width, height, media.get(), out);
    else
      out = standardPixmap(258, width, height);
    return;
  }
  int w = width, h = height;
  if (useQuick && type == kMediaPicture && PtImageFile::getThumbnailQuick(path, out, w, h))
    return;
  if (!PtImageFile::loadImageForDisplay(path, width, height, out))
    loadMediaFailedPixmap(path, type, width, height, out);
}

void PtImage::cancel(int requestId) {
  P pending;
  {
    PtMutexLocker lock(g_ImageLock);
    auto found = Pending().find(requestId);
    if (found == Pending().end())
      return;
    pending = found->second;
  }
  if (pending.kind == kPendingPool) {
    // Dropping the pool's reference destroys the request, which forgets it.
    PtSmartPointer<PtBackgroundRequest> withdrawn = PtBackground::Cancel(pending.target);
  }
}

void PtImage::delReqState(int requestId) {
  PtMutexLocker lock(g_ImageLock);
  Pending().erase(requestId);
}

int PtImage::pendingCount() {
  PtMutexLocker lock(g_ImageLock);
  return static_cast<int>(Pending().size());
}

std::pair<int, int> PtImage::findCachedMatch(const std::vector<XqvCacheKey<32>>& keys, int width, int height) {
  if (keys.empty())
    return {0, -1};
  for (size_t i = 0; i < keys.size(); ++i) {
    int id = 0, w = 0, h = 0, quick = 0;
    PtImageCacheable::ParseKey(keys[i], &id, &w, &h, &quick);
    if (w >= width && h >= height) {
      if (quick)
        return {4, int(i)};
      return {w == width && h == height ? 2 : 3, int(i)};
    }
  }
  return {1, int(keys.size()) - 1};
}
