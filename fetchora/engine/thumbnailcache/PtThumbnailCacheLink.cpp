// PtThumbnailCacheLink.cpp - the picture service's plain entry points.
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"

#include "fetchora/engine/thumbnailcache/PtBackground.h"
#include "fetchora/engine/thumbnailcache/PtImage.h"

namespace {

// Hands the front end's reports to a link receiver.
class LinkReceiver : public PtImageReceiver {
public:
  // The adapter holds a counted reference, so the link receiver lives at least as long as the
  // front end keeps the adapter. The reports use target_ unchecked; request() therefore creates an
  // adapter only for a non-null receiver.
  explicit LinkReceiver(const PtSmartPointer<PtThumbnailCacheLink::Receiver>& target) : target_(target) {}
  void notify(int id, const PtPixmap& pixmap) override { target_->notify(id, pixmap); }
  void cancelled(int id) override { target_->cancelled(id); }
  void failed(int id, const PtException& error) override { target_->failed(id, error); }

private:
  PtSmartPointer<PtThumbnailCacheLink::Receiver> target_;
};

} // namespace

namespace PtThumbnailCacheLink {

void startPool(int threadCount, int priorityClass) {
  // Settings other than these two keep the defaults of PtBackgroundConfig.
  PtBackgroundConfig config;
  config.threadCount = threadCount;
  config.priorityClass = priorityClass;
  PtBackground::Startup(config);
}

void stopPool() { PtBackground::Shutdown(); }

int request(int mediaId, int width, int height, const PtSmartPointer<Receiver>& receiver, PtPixmap& now,
            unsigned int model) {
  // Without a receiver the adapter stays null, so the front end sees that nobody is listening
  // instead of an adapter with an empty target.
  PtSmartPointer<PtImageReceiver> adapter;
  if (receiver)
    adapter = new LinkReceiver(receiver);
  PtImage::Result result;
  PtImage::request(mediaId, width, height, adapter, result, model);
  now = result.pixmap;
  // Reports come on background threads, so one may arrive before the caller has stored this id.
  return result.requestId;
}

PtPixmap requestPreview(int mediaId, int width, int height, unsigned int model) {
  return PtImage::requestPreview(mediaId, width, height, model);
}

void request(int mediaId, int width, int height, PtPixmap& out, unsigned int model) {
  PtImage::request(mediaId, width, height, out, model);
}

void request(int mediaId, const QString& path, int type, int width, int height, bool useQuick, PtPixmap& out,
             unsigned int model) {
  // The cast checks nothing: callers must pass the numeric values of ModelMediaType, which this
  // interface carries as int to stay free of shell types.
  PtImage::request(mediaId, path, ModelMediaType(type), width, height, useQuick, out, model);
}

void cancel(int requestId) { PtImage::cancel(requestId); }

void loadMediaFailedPixmap(const QString& path, int type, int width, int height, PtPixmap& out) {
  PtImage::loadMediaFailedPixmap(path, ModelMediaType(type), width, height, out);
}

} // namespace PtThumbnailCacheLink
