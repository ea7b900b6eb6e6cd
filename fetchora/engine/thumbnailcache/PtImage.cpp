// PtImage.cpp - the image front end: immediate answers, pool requests, failure pictures and pending ids.
#include "fetchora/engine/thumbnailcache/PtImage.h"

#include "fetchora/engine/thumbnailcache/PtImageCacheable.h"
#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/engine/xqvcache/XqvManager.h"
#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shell/PtEngineStatics.h"
#include "fetchora/shell/ThumbnailCacheHook.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <map>

namespace {

// Tells cancel() which side handed out P::target: an Xqv cache or the worker pool.
enum { kPendingCache = 0, kPendingPool = 1 };

// One request queued somewhere: on a cache (kind 0) or the pool (kind 1),
// under the id that one handed out.
struct P {
  // target is the id that the cache or the pool returned, not the id the caller got; the map key
  // is the caller's id. cache is set for kind 0 and null for kind 1.
  int kind;
  int target;
  Xqv* cache;
};

// Guarded by g_ImageLock. Never destroyed, so requests that are still
// queued when the program ends never reach a destroyed map.
std::map<int, P>& Pending() {
  static auto* pending = new std::map<int, P>;
  return *pending;
}

// Source of the ids that callers see. The pool counts its own ids from 1 as well, so the two can
// be equal by chance and must not be mixed; Pending() translates from one to the other.
std::atomic<int> g_counter{0};

// Pre-increment, so the first id is 1. The counter is atomic, so no lock is needed here.
int NextId() { return ++g_counter; }

bool IsPreviewModel(eModelId model) { return model == 1 || model == 2; }

// Null when the application or the controller does not exist; MediaRef and CacheOf both accept
// that null.
IPtModel* Model(eModelId model) {
  IPtApplication* app = ThumbnailCache::getPtApplication();
  IPtController* controller = app ? app->getIPtController() : nullptr;
  return controller ? controller->getIPtModel(model) : nullptr;
}

// Holds the one reference that getModelMediaInfoPtr hands out.
class MediaRef {
public:
  // A null model gives an empty holder, so callers test get() before they use operator->, which
  // does not check.
  MediaRef(IPtModel* model, int mediaId)
      : info_(model ? model->getModelMediaInfoPtr(static_cast<unsigned long>(mediaId)) : nullptr) {}
  ~MediaRef() {
    if (info_)
      info_->DecrRefCount();
  }
  // A copy would give back the same single reference a second time.
  MediaRef(const MediaRef&) = delete;
  MediaRef& operator=(const MediaRef&) = delete;
  IPtModelMediaInfo* operator->() const { return info_; }
  IPtModelMediaInfo* get() const { return info_; }

private:
  IPtModelMediaInfo* info_;
};

// The folder and the name joined by one separator.
QString Join(const QString& folder, const QString& name) {
  // An empty folder adds no separator, so the name stays relative: "" and "a.jpg" give "a.jpg".
  // Both '/' and the native separator count as an ending, so "pics/" and "a.jpg" give "pics/a.jpg"
  // on every platform.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
    return folder + name;
  return folder + QDir::separator() + name;
}

QString FullPath(const IPtModelMediaInfo* info) { return Join(info->getCurrentPath(), info->getCurrentFileName()); }

// Used for the exception text only. A value outside the four known types gives "Unknown", so the
// message can be built for any number.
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
  // Declared before the lock on purpose: locals die in reverse order, so the lock is released
  // before this reference is dropped. The destructor of the request calls delReqState, which takes
  // g_ImageLock itself.
  PtSmartPointer<PtBackgroundRequest> work(
      new PtImageWorkReq_I(receiver, id, type, width, height, mediaId, path, &PtImage::delReqState));
  PtMutexLocker lock(g_ImageLock);
  Pending()[id] = P{kPendingPool, PtBackground::Post(work.get(), 1), nullptr};
  return id;
}

// The cast is unchecked; it relies on getTnCache() returning an Xqv or null.
Xqv* CacheOf(IPtModel* model) { return model ? static_cast<Xqv*>(model->getTnCache()) : nullptr; }

// The cached picture of the key, waiting for the cache; empty when none.
PtPixmap Fetch(Xqv* cache, const XqvCacheKey<32>& key) {
  // The serializer stays alive until the picture has been taken out of the object. A cached object
  // of another class fails the dynamic_cast and counts as no picture.
  XqvSerialize serial(cache);
  const PtSmartPointer<XqvCacheable>& object = serial.find(key);
  auto* image = dynamic_cast<PtImageCacheable*>(object.get());
  return image ? image->picture() : PtPixmap();
}

// The secondary key is made from the media id alone, so one lookup finds the keys of all sizes and
// both qualities stored for that item.
std::vector<XqvCacheKey<32>> KeysOf(Xqv* cache, int mediaId) {
  std::vector<XqvCacheKey<32>> keys;
  cache->findPrimaryKeys(PtImageCacheable::CreateSecondaryKey(mediaId), keys);
  return keys;
}

// Stores a picture under the key as a JPEG-backed cacheable.
void Store(Xqv* cache, const XqvCacheKey<32>& key, int mediaId, const PtPixmap& picture, bool encode) {
  // With encode false the picture is stored as it was set; makeImage does this for its failure
  // pictures.
  PtSmartPointer<PtImageCacheable> object = PtImageCacheable::Create();
  object->setPicture(picture);
  if (encode)
    object->encode(true);
  cache->insert(key, PtImageCacheable::CreateSecondaryKey(mediaId), object.get());
}

} // namespace

//===-- PtExImage -------------------------------------------------------------===//

PtExImage::PtExImage(const QString& message, int mediaId, int mediaType, const QString& path, const PtExWhere& where,
                     const PtException* nested)
    : PtException(where, nested), path_(path), type_(mediaType) {
  // The whole message is built once, here, so that what() can return a pointer into text_ without
  // allocating.
  const QString text = QStringLiteral("Image Exception:\n") + message + QStringLiteral("\nMediaId: ") +
                       QString::number(mediaId) + QStringLiteral("\nMediaType: ") +
                       QString::fromLatin1(TypeName(mediaType)) + QStringLiteral("\nMediaFullPath: ") + path;
  text_ = text.toStdU16String();
}

PtExImage::PtExImage(const PtExImage& other)
    : PtException(other), text_(other.text_), path_(other.path_), type_(other.type_) {}

// The pointer belongs to this object and is valid only while the exception lives; keep a cloneMe()
// copy to hold the text longer.
const unsigned short* PtExImage::what() const { return reinterpret_cast<const unsigned short*>(text_.c_str()); }

PtExImage* PtExImage::cloneMe() const { return new PtExImage(*this); }

//===-- PtImageWorkReq_I ------------------------------------------------------===//

PtImageWorkReq_I::PtImageWorkReq_I(const PtSmartPointer<PtImageReceiver>& receiver, int requestId, ModelMediaType type,
                                   int width, int height, int mediaId, const QString& path, void (*completed)(int))
    : PtBackgroundRequest(1), receiver_(receiver), imageRequestId_(requestId), type_(type), width_(width),
      height_(height), mediaId_(mediaId), path_(path), completed_(completed) {}

// Runs however the request ends: after process(), after an exception or after a withdrawal from
// the queue. completed_ is PtImage::delReqState for the requests made here, so the last reference
// must not be dropped while g_ImageLock is held.
PtImageWorkReq_I::~PtImageWorkReq_I() {
  if (completed_)
    completed_(imageRequestId_);
}

// Runs on a pool worker, so the receiver is called on that thread too. Every call carries
// imageRequestId_, the id that PtImage returned to the caller, not the pool's id.
void PtImageWorkReq_I::process() {
  if (!receiver_)
    return;
  PtPixmap pixmap;
  switch (type_) {
  case kMediaPicture: {
    int w = width_, h = height_;
    // Both sides must fit before the quick thumbnail is tried: 160 by 120 qualifies, 200 by 100
    // does not. The quick result is final here, so no full load follows it. w and h are copies,
    // which leaves width_ and height_ intact for the full load below.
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
  // No loading is attempted for a video: the receiver is told of a failure at once.
  case kMediaVideo:
    receiver_->failed(imageRequestId_, PtExImage(QStringLiteral("Unable to load Video file for SIV"), mediaId_, type_,
                                                 path_, PT_WHERE, nullptr));
    return;
  default:
    return; // audio and projects: nothing to report
  }
}

// What was thrown has no type known to the pool, so a PtExImage is built from the request's own
// data. The overload below passes the original error on unchanged.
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
  // Returns an empty pixmap when there is no application, no depot or no image of this number.
  // Callers hand that on as their answer, so a receiver of a standard picture can still get an
  // empty one.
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
  // The conditional covers the whole "exists or project" test: a project gets 259 even when its
  // path is empty or gone, other types only when the file is there.
  out = standardPixmap((!path.isEmpty() && QFileInfo::exists(path)) || type == kMediaProject ? 259 : 258, width,
                       height);
}

// Tries the sources in order of cost: the thumbnail held by the item, then the one
// getThumbnailQuick finds for the file, then a standard picture. It never queues anything, so the
// answer is final for this call.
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
    // The pixel buffer route is tried first for scaling; resample() is the fallback when either
    // conversion fails.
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

// Fills result with something to show now and, where a better picture has to be made, with the id
// under which the receiver will hear of it. Preview models use the item's own thumbnail and the
// pool. Models without a cache use the pool. The others look for a cached match first, then ask
// the cache for sizes up to 320 by 240 and the pool for larger ones. Each record in Pending() is
// erased by the destructor of the queued request or adapter.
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
    // An earlier call already queued the load for this item. This caller gets the waiting picture
    // only: its receiver is not registered and no new id is handed out.
    if (media->getIsPixmapRequested()) {
      result.pixmap = standardPixmap(260, width, height);
      return;
    }
    media->setIsPixmapRequested(true);
    // One full load per item, at the grid's size whatever was asked.
    result.requestId = PostLoad(receiver, type, 160, 120, mediaId, path);
    // The folder is tested, not the file: a file missing from an existing folder still shows the
    // waiting picture 260, and the pool load then reports the failure.
    const bool folderThere = QFileInfo(media->getCurrentPath()).isDir();
    result.pixmap = standardPixmap(folderThere || type == kMediaProject ? 260 : 258, width, height);
    return;
  }

  Xqv* cache = CacheOf(Model(model));
  if (!cache) {
    // A model without a thumbnail cache: the picture is loaded on the pool
    // at the asked size, with the embedded thumbnail or a standard picture
    // meanwhile.
    result.requestId = PostLoad(receiver, type, width, height, mediaId, path);
    // The load is already queued at this point, so the quick thumbnail only fills the time until
    // the receiver is notified.
    int w = width, h = height;
    if (type == kMediaPicture && PtImageFile::getThumbnailQuick(path, result.pixmap, w, h))
      return;
    result.pixmap = standardPixmap(QFileInfo::exists(path) || type == kMediaProject ? 260 : 258, width, height);
    return;
  }

  // 1 to 3: a full-quality picture at least as large answers at once.
  const std::vector<XqvCacheKey<32>> keys = KeysOf(cache, mediaId);
  // For a 320 by 240 full-quality entry, asking for 320 by 240 gives match 2 and asking for 100 by
  // 75 gives match 3; both end below without a request. A match of 1 or 4 is kept in fetched as
  // the interim picture.
  const auto [match, index] = findCachedMatch(keys, width, height);
  PtPixmap fetched;
  if (match != 0)
    fetched = Fetch(cache, keys[size_t(index)]);
  if ((match == 2 || match == 3) && !fetched.isNull()) {
    result.pixmap = fetched.resample(width, height);
    return;
  }
  // 4.
  const int id = NextId();
  // The item found does not carry the asked id, so nothing is queued for it.
  if (int(media->getMediaId()) != mediaId) {
    result.pixmap = standardPixmap(258, width, height);
    return;
  }
  // Sizes within 320 by 240 share one cache entry. Asking for 100 by 75 creates the 320 by 240
  // picture, and the adapter scales it to 100 by 75 for the receiver. A request for 640 by 480
  // exceeds that entry and goes to the pool at its own size.
  if (width <= 320 && height <= 240) {
    if (match == 4 && !QFileInfo::exists(path)) {
      // Only a quick picture of a file that has gone: badge it and show it.
      updateThumbnail(mediaId, path, type);
      result.pixmap = Fetch(cache, keys[size_t(index)]).resample(width, height);
      result.requestId = id;
      return;
    }
    const XqvCacheKey<32> primary = PtImageCacheable::CreatePrimaryKey(mediaId, 320, 240, false);
    // The path and type are registered under the primary key before findCreate is called with the
    // same key, since findCreate itself is given neither.
    PtImageThumbnailGenerator::InsertInfo(primary, PtCacheGenInfo{cache, path, type});
    // Released after g_ImageLock, so that its end (which forgets the
    // request) never runs under it.
    PtSmartPointer<PtImageReceiver_I> adapter =
        PtImageReceiver_I::Create(&PtImage::delReqState, receiver, cache, &g_cacheLock, id, width, height);
    bool queued = true;
    {
      // findCreate and the record form one step under the lock, as in PostLoad: delReqState has to
      // wait, so it cannot run before the record exists and leave it behind. When findCreate
      // throws, no record is made, and the id erased later by the adapter's destructor is simply
      // not found.
      PtMutexLocker lock(g_ImageLock);
      try {
        const int target =
            cache->findCreate(primary, PtImageCacheable::CreateSecondaryKey(mediaId), ObjectType, adapter.get());
        Pending()[id] = P{kPendingCache, target, cache};
      } catch (const PtException&) {
        queued = false; // no factory for pictures: nothing will come
      }
    }
    if (!queued) {
      result.pixmap = standardPixmap(QFileInfo::exists(path) || type == kMediaProject ? 260 : 258, width, height);
      return;
    }
  } else {
    PtSmartPointer<PtBackgroundRequest> work(
        new PtImageWorkReq_I(receiver, id, type, width, height, mediaId, path, &PtImage::delReqState));
    PtMutexLocker lock(g_ImageLock);
    Pending()[id] = P{kPendingPool, PtBackground::Post(work.get(), 1), nullptr};
  }
  result.requestId = id;
  // A smaller or quick picture serves until the better one arrives; an 80 by 60 entry is scaled up
  // for a 320 by 240 request.
  if ((match == 1 || match == 4) && !fetched.isNull()) {
    result.pixmap = fetched.resample(width, height);
    return;
  }
  int w = width, h = height;
  if (PtImageFile::getThumbnailQuick(path, result.pixmap, w, h))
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
  Xqv* cache = CacheOf(Model(0));
  if (!cache)
    return out;
  // getFromCache refuses anything above 320 by 240, so the lookup is capped and the result scaled
  // up afterwards: 640 by 480 is looked up as 320 by 240. Quick and too small entries are
  // accepted, and nothing is queued when none exists.
  if (getFromCache(cache, mediaId, std::min(width, 320), std::min(height, 240), out, true))
    out = out.resample(width, height);
  else
    out = standardPixmap(260, width, height);
  return out;
}

// The blocking form: the picture is made on the calling thread and out is final, with no id and no
// receiver.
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
  const ModelMediaType type = media->getMediaType();
  Xqv* cache = CacheOf(Model(model));
  if (!cache) {
    if (!PtImageFile::loadImageForDisplay(path, width, height, out))
      loadMediaFailedPixmap(path, type, width, height, out);
    return;
  }
  // Only pictures are made at sizes above the cache's. A video asked for at 640 by 480 is capped
  // to 320 by 240, which keeps makeImage on its cache branch instead of the direct file load.
  const int w = type == kMediaPicture ? width : std::min(width, 320);
  const int h = type == kMediaPicture ? height : std::min(height, 240);
  // Quick entries are not accepted here, so a quick picture in the cache does not keep the
  // full-quality one from being made.
  if (getFromCache(cache, mediaId, w, h, out, false))
    return;
  if (int(media->getMediaId()) == mediaId)
    makeImage(cache, mediaId, path, type, w, h, out);
  else
    out = standardPixmap(258, width, height);
}

// Takes path and type from the caller, so outside the preview models no media item is looked up.
// With useQuick a cached picture of any quality or size will do; without it the call goes straight
// to makeImage, which checks the cache itself.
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
  Xqv* cache = CacheOf(Model(model));
  int w = width, h = height;
  if (!cache) {
    if (useQuick && type == kMediaPicture && PtImageFile::getThumbnailQuick(path, out, w, h))
      return;
    if (!PtImageFile::loadImageForDisplay(path, width, height, out))
      loadMediaFailedPixmap(path, type, width, height, out);
    return;
  }
  if (useQuick) {
    if (getFromCache(cache, mediaId, width, height, out, true))
      return;
    if (PtImageFile::getThumbnailQuick(path, out, w, h)) {
      // Stored with the quick flag at the asked size, so findCachedMatch reports it as 4 and not
      // as full quality. PtImageReceiver_I::notify erases such entries once a full-quality picture
      // has been made.
      Store(cache, PtImageCacheable::CreatePrimaryKey(mediaId, width, height, true), mediaId, out, true);
      return;
    }
  }
  makeImage(cache, mediaId, path, type, width, height, out);
}

void PtImage::cancel(int requestId) {
  P pending;
  {
    PtMutexLocker lock(g_ImageLock);
    auto found = Pending().find(requestId);
    if (found == Pending().end())
      return;
    // The record is copied and the lock released before anything is cancelled, because both ways
    // can end in delReqState, which locks g_ImageLock again. An unknown or finished id was sorted
    // out above and does nothing.
    pending = found->second;
  }
  if (pending.kind == kPendingPool) {
    // Dropping the pool's reference destroys the request, which forgets it.
    PtSmartPointer<PtBackgroundRequest> withdrawn = PtBackground::Cancel(pending.target);
  } else if (pending.cache) {
    pending.cache->cancel(pending.target); // the cache reports cancelled
  }
}

// Called from the destructors of the work request and the cache adapter, on whichever thread drops
// the last reference. Erasing an id that has no record does nothing.
void PtImage::delReqState(int requestId) {
  PtMutexLocker lock(g_ImageLock);
  Pending().erase(requestId);
}

int PtImage::pendingCount() {
  PtMutexLocker lock(g_ImageLock);
  return static_cast<int>(Pending().size());
}

// Returns the match kind and the index of the key. The first key that is large enough in both
// directions decides, so the order of keys matters. With a full 160 by 120 and then a quick 320 by
// 240, asking for 200 by 150 gives {4, 1}. Asking for 400 by 300 fits neither and gives {1, 1},
// the last key. No keys at all give {0, -1}, and that index must not be used.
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

//===-- The thumbnail cache -------------------------------------------------------===//

bool PtImage::getFromCache(Xqv* cache, int mediaId, int width, int height, PtPixmap& out, bool acceptQuick) {
  // Larger sizes are refused outright, even though an entry could be scaled up; callers that
  // accept scaling cap the size first. On every false return out is left untouched.
  if (!cache || width > 320 || height > 240)
    return false;
  const std::vector<XqvCacheKey<32>> keys = KeysOf(cache, mediaId);
  const auto [match, index] = findCachedMatch(keys, width, height);
  // acceptQuick lets in too small pictures (1) as well as quick ones (4).
  if (!(match == 2 || match == 3 || (acceptQuick && (match == 1 || match == 4))))
    return false;
  const PtPixmap picture = Fetch(cache, keys[size_t(index)]);
  // The entry can be gone by now, since the keys were read in a separate step; that counts as a
  // miss.
  if (picture.isNull())
    return false;
  out = picture.resample(width, height);
  return true;
}

void PtImage::makeImage(Xqv* cache, int mediaId, const QString& path, ModelMediaType type, int width, int height,
                        PtPixmap& out) {
  // Above the cache's size the file is loaded directly and the result is not stored. If that
  // fails, any cached picture is scaled up before the failure picture is used.
  if (width > 320 || height > 240) {
    if (PtImageFile::loadImageForDisplay(path, width, height, out))
      return;
    if (getFromCache(cache, mediaId, std::min(width, 320), std::min(height, 240), out, true))
      out = out.resample(width, height);
    else
      loadMediaFailedPixmap(path, type, width, height, out);
    return;
  }
  const XqvCacheKey<16> secondary = PtImageCacheable::CreateSecondaryKey(mediaId);
  XqvCacheKey<32> primary = PtImageCacheable::CreatePrimaryKey(mediaId, 320, 240, false);
  if (!cache->isCached(primary)) {
    PtImageThumbnailGenerator::InsertInfo(primary, PtCacheGenInfo{cache, path, type});
    // The serializer ends with this block, before Fetch below creates its own for the same cache.
    XqvSerialize serial(cache);
    bool made = false;
    try {
      // A thrown PtException and an empty result are treated alike: made stays false and the
      // failure picture is stored. It goes under the full-quality key, so later requests find it
      // as an ordinary match until eraseThumbnail removes it.
      made = bool(serial.findCreate(primary, secondary, ObjectType));
    } catch (const PtException&) {
    }
    if (!made) {
      // Remembered, so that the file is not tried again.
      loadMediaFailedPixmap(path, type, width, height, out);
      Store(cache, primary, mediaId, out, false);
      return;
    }
  }
  const std::vector<XqvCacheKey<32>> keys = KeysOf(cache, mediaId);
  const auto [match, index] = findCachedMatch(keys, width, height);
  // The best key found replaces the 320 by 240 one, which remains the choice when the lookup
  // returns nothing.
  if (match != 0)
    primary = keys[size_t(index)];
  const PtPixmap picture = Fetch(cache, primary);
  if (picture.isNull())
    loadMediaFailedPixmap(path, type, width, height, out);
  else
    out = picture.resample(width, height);
}

void PtImage::updateThumbnail(int mediaId, const QString& path, ModelMediaType type) {
  // While the file exists, or for a project, the entries are dropped so that the next request
  // makes them anew. For a missing file they are the only pictures left, so they are kept and
  // marked.
  if (type == kMediaProject || QFileInfo::exists(path)) {
    eraseThumbnail(mediaId);
    return;
  }
  Xqv* cache = CacheOf(Model(0));
  if (!cache)
    return;
  const std::vector<XqvCacheKey<32>> keys = KeysOf(cache, mediaId);
  IPtApplication* app = ThumbnailCache::getPtApplication();
  PtPixmaps* depot = app ? app->getPixDepot() : nullptr;
  const QImage badge = depot ? depot->getImage(264) : QImage();
  PtMutexLocker lock(g_cacheLock);
  for (const XqvCacheKey<32>& key : keys) {
    int id = 0, w = 0, h = 0, quick = 0;
    PtImageCacheable::ParseKey(key, &id, &w, &h, &quick);
    const PtPixmap cached = Fetch(cache, key);
    if (cached.isNull())
      continue;
    // Scaled to the size in the key, so the stored picture and its key agree. RGB32 gives QPainter
    // a plain format to draw on.
    QImage image = cached.resample(w, h).convertToImage().convertToFormat(QImage::Format_RGB32);
    if (!badge.isNull()) {
      QPainter painter(&image);
      // Centred at the bottom edge: a 32 by 32 badge on a 320 by 240 picture is drawn at x = 160 -
      // 16 = 144, y = 240 - 32 = 208.
      painter.drawImage(image.width() / 2 - badge.width() / 2, image.height() - badge.height(), badge);
    }
    PtPixmap badged;
    badged.convertFromImage(image);
    // The old entry is removed before the marked one goes in under the same key, which also keeps
    // its quick flag.
    cache->erase(key);
    Store(cache, key, mediaId, badged, true);
  }
}

void PtImage::eraseThumbnail(int mediaId) {
  Xqv* cache = CacheOf(Model(0));
  if (!cache)
    return;
  const std::vector<XqvCacheKey<32>> keys = KeysOf(cache, mediaId);
  PtMutexLocker lock(g_cacheLock);
  for (const XqvCacheKey<32>& key : keys) {
    // The registered path and type go together with the picture; the code that asks for a new one
    // calls InsertInfo again first.
    PtImageThumbnailGenerator::RemoveInfo(key);
    cache->erase(key);
  }
}

//===-- PtImageReceiver_I -------------------------------------------------------===//

PtImageReceiver_I::PtImageReceiver_I(void (*completed)(int), const PtSmartPointer<PtImageReceiver>& receiver,
                                     Xqv* cache, PtMutex* mutex, int requestId, int width, int height)
    : cache_(cache), mutex_(mutex), receiver_(receiver), requestId_(requestId), width_(width), height_(height),
      completed_(completed) {}

PtSmartPointer<PtImageReceiver_I> PtImageReceiver_I::Create(void (*completed)(int),
                                                            const PtSmartPointer<PtImageReceiver>& receiver,
                                                            Xqv* cache, PtMutex* mutex, int requestId, int width,
                                                            int height) {
  return PtSmartPointer<PtImageReceiver_I>(
      new PtImageReceiver_I(completed, receiver, cache, mutex, requestId, width, height));
}

// Forgets the request whichever of notify, cancelled or failed came before, or if none did.
PtImageReceiver_I::~PtImageReceiver_I() {
  if (completed_)
    completed_(requestId_);
}

// The cache passes its own id as the first argument; it is ignored, as the caller knows only
// requestId_. The picture arrives at the cache's size and is scaled to the size this request asked
// for.
void PtImageReceiver_I::notify(int, const XqvCacheKey<32>& key, const PtSmartPointer<XqvCacheable>& object) {
  int mediaId = 0;
  PtImageCacheable::ParseKey(key, &mediaId, nullptr, nullptr, nullptr);
  auto* image = dynamic_cast<PtImageCacheable*>(object.get());
  if (receiver_ && image)
    receiver_->notify(requestId_, image->picture().resample(width_, height_));
  // A full-quality picture exists now: the quick ones go.
  std::vector<XqvCacheKey<32>> keys;
  // Done even without a receiver. The media id comes from the key, so only this item's quick
  // entries are erased and its full-quality ones stay.
  cache_->findPrimaryKeys(PtImageCacheable::CreateSecondaryKey(mediaId), keys);
  for (const XqvCacheKey<32>& other : keys) {
    int quick = 0;
    PtImageCacheable::ParseKey(other, nullptr, nullptr, nullptr, &quick);
    if (quick)
      cache_->erase(other);
  }
}

void PtImageReceiver_I::cancelled(int, const XqvCacheKey<32>&) {
  if (receiver_)
    receiver_->cancelled(requestId_);
}

void PtImageReceiver_I::failed(int, const XqvCacheKey<32>&, const PtException& error) {
  // Logged before the receiver is told, so the text appears even when there is no receiver.
  if (const unsigned short* text = error.what())
    qDebug("%s", QString::fromUtf16(reinterpret_cast<const char16_t*>(text)).toLocal8Bit().constData());
  if (receiver_)
    receiver_->failed(requestId_, error);
}
