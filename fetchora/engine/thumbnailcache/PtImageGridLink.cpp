// PtImageGridLink.cpp - the grid's picture service over the image front end.
//
// Sees only the grid's own picture classes and the front end's plain link, so
// the two sets of same-named classes never meet in one file.
#include "fetchora/engine/thumbnailcache/PtImageGridLink.h"

#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"
#include "fetchora/widgets/PtImage.h"

namespace {

// Hands the front end's reports to the grid's receiver.
class GridReceiver : public PtThumbnailCacheLink::Receiver {
public:
  explicit GridReceiver(const PtSmartPointer<PtImageReceiver>& grid) : grid_(grid) {}
  void notify(int id, const PtPixmap& pixmap) override { grid_->notify(id, pixmap); }
  void cancelled(int id) override { grid_->cancelled(id); }
  void failed(int id, const PtException& error) override { grid_->failed(id, error); }

private:
  PtSmartPointer<PtImageReceiver> grid_;
};

class FrontEndService : public PtImage::Service {
public:
  void request(int mediaId, int width, int height, const PtSmartPointer<PtImageReceiver>& receiver,
               PtImage::Result& result, eModelId model) override {
    PtSmartPointer<PtThumbnailCacheLink::Receiver> adapter;
    if (receiver)
      adapter = new GridReceiver(receiver);
    result.requestId = PtThumbnailCacheLink::request(mediaId, width, height, adapter, result.pixmap, model);
  }
  PtPixmap requestPreview(int mediaId, int width, int height, eModelId model) override {
    return PtThumbnailCacheLink::requestPreview(mediaId, width, height, model);
  }
  void request(int mediaId, int width, int height, PtPixmap& out, eModelId model) override {
    PtThumbnailCacheLink::request(mediaId, width, height, out, model);
  }
  void request(int mediaId, const QString& path, ModelMediaType type, int width, int height, bool useQuick,
               PtPixmap& out, eModelId model) override {
    PtThumbnailCacheLink::request(mediaId, path, type, width, height, useQuick, out, model);
  }
  void cancel(int requestId) override { PtThumbnailCacheLink::cancel(requestId); }
  void loadMediaFailedPixmap(const QString& path, ModelMediaType type, int width, int height,
                             PtPixmap& out) override {
    PtThumbnailCacheLink::loadMediaFailedPixmap(path, type, width, height, out);
  }
};

} // namespace

void PtInstallImageFrontEndInGrid(bool on) {
  static FrontEndService service;
  PtImage::setService(on ? &service : nullptr);
}
