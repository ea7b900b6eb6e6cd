// PtImage.h - the image front end: the picture of a media item at a size, at once and later.
//
// Views ask by media id, size and model id. The answer is always a drawable
// picture of the asked size; when it is not final, the answer carries a
// positive request id and the real work is queued, and at most one of
// notify, failed or cancelled later reaches the view's receiver with that
// id, on a background thread.
//
// Models 1 and 2 are preview models: their media items carry their own
// thumbnails, and a missing one is loaded once per item on the background
// pool (at 160 x 120). Other models answer through their thumbnail cache,
// keyed by media id and size.
//
// Standard pictures come from the pixmap atlas: 258 the media file is
// missing, 259 it cannot be read, 260 a thumbnail is being made, 264 the
// badge of cached pictures whose file has gone.
//
// Locks: g_ImageLock guards the pending requests and is held while a request
// is posted to the pool or handed to the cache (so their locks come after
// it); g_cacheLock serialises rewriting and erasing one item's cached sizes.
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGE_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGE_H

#include "fetchora/engine/thumbnailcache/PtBackground.h"
#include "fetchora/engine/xqvcache/XqvCacheKey.h"
#include "fetchora/engine/xqvcache/XqvCacheable.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"
#include "fetchora/shellbase/PtShellTypes.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

class IPtModelMediaInfo;
class PtMutex;
class Xqv;

typedef unsigned int eModelId;

// Implemented by views; called on background threads (and, for a cache hit,
// from within the cache call).
class PtImageReceiver : public PtSmartPointerBase {
public:
  virtual void notify(int requestId, const PtPixmap& pixmap) = 0;
  // The request was cancelled (cache requests only).
  virtual void cancelled(int requestId) = 0;
  // error is a PtExImage when the front end itself found the failure.
  virtual void failed(int requestId, const PtException& error) = 0;
};

// A failure about one media item. what() is "Image Exception:", the message,
// "MediaId: ", "MediaType: " (Image, Video, Audio, Project or Unknown) and
// "MediaFullPath: ", one per line.
class PtExImage : public PtException {
public:
  PtExImage(const QString& message, int mediaId, int mediaType, const QString& path, const PtExWhere& where,
            const PtException* nested);
  PtExImage(const PtExImage& other);

  const unsigned short* what() const override;
  PtExImage* cloneMe() const override;

  const QString& mediaPath() const { return path_; }
  int mediaType() const { return type_; }

private:
  std::u16string text_;
  QString path_;
  int type_;
};

// The pool request that produces one picture from its file. Its destructor
// calls the completion callback with the request id.
class PtImageWorkReq_I : public PtBackgroundRequest {
public:
  PtImageWorkReq_I(const PtSmartPointer<PtImageReceiver>& receiver, int requestId, ModelMediaType type, int width,
                   int height, int mediaId, const QString& path, void (*completed)(int));
  ~PtImageWorkReq_I() override;

  void process() override;
  void handleException() override;
  void handleException(PtException& error) override;

private:
  PtSmartPointer<PtImageReceiver> receiver_;
  int imageRequestId_;
  ModelMediaType type_;
  int width_;
  int height_;
  int mediaId_;
  QString path_;
  void (*completed_)(int);
};

// Hands a thumbnail cache's answer to the view's receiver at the view's
// size; a full-quality picture makes the item's quick ones go.
class PtImageReceiver_I : public XqvCacheableReceiver {
public:
  static PtSmartPointer<PtImageReceiver_I> Create(void (*completed)(int), const PtSmartPointer<PtImageReceiver>& receiver,
                                                  Xqv* cache, PtMutex* mutex, int requestId, int width, int height);
  ~PtImageReceiver_I() override;

  void notify(int id, const XqvCacheKey<32>& key, const PtSmartPointer<XqvCacheable>& object) override;
  void cancelled(int id, const XqvCacheKey<32>& key) override;
  void failed(int id, const XqvCacheKey<32>& key, const PtException& error) override;

private:
  PtImageReceiver_I(void (*completed)(int), const PtSmartPointer<PtImageReceiver>& receiver, Xqv* cache,
                    PtMutex* mutex, int requestId, int width, int height);

  Xqv* cache_;
  PtMutex* mutex_; // g_cacheLock, kept
  PtSmartPointer<PtImageReceiver> receiver_;
  int requestId_;
  int width_;
  int height_;
  void (*completed_)(int);
};

class PtImage {
public:
  // The immediate answer: the id under which the final picture comes (0
  // when this one is final) and what to draw now.
  struct Result {
    int requestId = 0;
    PtPixmap pixmap;
  };

  //===-- Requests (GUI thread) ---------------------------------------------===//

  static void request(int mediaId, int width, int height, const PtSmartPointer<PtImageReceiver>& receiver,
                      Result& result, eModelId model);
  // Never queues work.
  static PtPixmap requestPreview(int mediaId, int width, int height, eModelId model);
  static void request(int mediaId, int width, int height, PtPixmap& out, eModelId model);
  static void request(int mediaId, const QString& path, ModelMediaType type, int width, int height, bool useQuick,
                      PtPixmap& out, eModelId model);
  // Withdraws a queued request; unknown and finished ids are ignored.
  static void cancel(int requestId);
  // Picture 259 when the file exists or the type is 3, else 258, at the size.
  static void loadMediaFailedPixmap(const QString& path, ModelMediaType type, int width, int height,
                                    PtPixmap& out);

  //===-- Helpers -------------------------------------------------------------===//

  // The best cached key for a size, keys in cache order: (4, i) a quick
  // picture at least as large, (2, i) a full one of the very size, (3, i) a
  // larger full one, (1, last) none large enough, (0, -1) no keys.
  static std::pair<int, int> findCachedMatch(const std::vector<XqvCacheKey<32>>& keys, int width, int height);
  // The completion callback of every request object: forgets the request.
  static void delReqState(int requestId);
  // The preview item's picture without queueing: its thumbnail at the size,
  // the file's embedded thumbnail, or 259 / 258.
  static void getPreviewModelPixmap(int mediaId, int width, int height, IPtModelMediaInfo* info, PtPixmap& out);
  // Standard picture number at the size; empty without the atlas.
  static PtPixmap standardPixmap(int number, int width, int height);

  //===-- The thumbnail cache of a model ------------------------------------------===//

  // A cached picture of the item for a size up to 320 x 240: a full one at
  // least as large, or (when accepted) a smaller or quick one; resampled.
  static bool getFromCache(Xqv* cache, int mediaId, int width, int height, PtPixmap& out, bool acceptQuick);
  // The picture through the cache, generating the 320 x 240 one (a failure
  // picture is remembered), or loaded for larger sizes. Waits for the cache.
  static void makeImage(Xqv* cache, int mediaId, const QString& path, ModelMediaType type, int width, int height,
                        PtPixmap& out);
  // Cached pictures of a file that has gone get badge 264; otherwise they
  // are erased, so that every size is made again.
  static void updateThumbnail(int mediaId, const QString& path, ModelMediaType type);
  static void eraseThumbnail(int mediaId);
  // Requests handed out and not yet finished.
  static int pendingCount();
};

#endif
