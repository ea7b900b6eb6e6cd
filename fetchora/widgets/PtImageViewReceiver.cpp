// PtImageViewReceiver.cpp - the grid's receiver of asynchronous thumbnails.
#include "fetchora/widgets/PtImageViewReceiver.h"

#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/shell/IPtController.h"
#include "fetchora/shell/IPtModelMediaInfo.h"
#include "fetchora/shellbase/IPtApplication.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QCoreApplication>
#include <QDebug>

// Turns the picture service's answers into image events for the application's controller and pairs
// a failure with the media and size of its request. The main thread calls setRequestInfo, makes
// the request and passes the id to recordRequest. A failure can overtake that last step, so it is
// parked by id and posted at binding. The lock covers the noted requests, not the posting.
PtImageViewReceiver::PtImageViewReceiver(int requestor, eModelId model)
    : mRequestor(requestor), mModel(model) {}

void PtImageViewReceiver::setRequestInfo(unsigned long mediaId, int width, int height) {
  std::lock_guard<std::mutex> lock(mLock);
  mNext = Info{mediaId, width, height};
}

void PtImageViewReceiver::recordRequest(int requestId) {
  if (requestId <= 0)
    return;
  Info info;
  bool failedAlready = false;
  {
    std::lock_guard<std::mutex> lock(mLock);
    info = mNext;
    // Reset once bound, so a second binding without new info gets the -1 defaults and not the
    // previous media.
    mNext = Info();
    auto early = mEarlyFailures.find(requestId);
    if (early != mEarlyFailures.end()) {
      failedAlready = true;
      mEarlyFailures.erase(early);
    } else {
      mRequests.emplace(requestId, info);
    }
  }
  // Done after the lock is released: postFailure calls the model and the virtual postEvent, and an
  // override that called keptRequests would otherwise deadlock on mLock.
  if (failedAlready)
    postFailure(requestId, info);
}

size_t PtImageViewReceiver::keptRequests() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mRequests.size();
}

void PtImageViewReceiver::forget(int requestId) {
  std::lock_guard<std::mutex> lock(mLock);
  mRequests.erase(requestId);
}

void PtImageViewReceiver::notify(int requestId, const PtPixmap& pixmap) {
  postEvent(requestId, pixmap, PtImageUpdate::kDelivered);
  forget(requestId);
}

void PtImageViewReceiver::cancelled(int requestId) {
  postEvent(requestId, PtPixmap(), PtImageUpdate::kCancelled);
  forget(requestId);
}

void PtImageViewReceiver::failed(int requestId, const PtException& error) {
  // Models other than 1 and 2 get no failure event; their noted request is just dropped.
  if (mModel != 1 && mModel != 2) {
    forget(requestId);
    return;
  }
  if (const unsigned short* text = error.what())
    qDebug("%s",
           QString::fromUtf16(reinterpret_cast<const char16_t*>(text)).toLocal8Bit().constData());
  Info info;
  {
    std::lock_guard<std::mutex> lock(mLock);
    auto found = mRequests.find(requestId);
    if (found == mRequests.end()) {
      // Not bound yet: answered when recordRequest binds it.
      mEarlyFailures[requestId] = true;
      return;
    }
    info = found->second;
    mRequests.erase(found);
  }
  postFailure(requestId, info);
}

void PtImageViewReceiver::postFailure(int requestId, const Info& info) {
  QString path;
  ModelMediaType type = ModelMediaType(0);
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  IPtModel* model = controller ? controller->getIPtModel(mModel) : nullptr;
  // When no media item is found, the path stays empty and the type 0, and a failure picture of the
  // noted size is still asked for.
  if (IPtModelMediaInfo* media = model ? model->getModelMediaInfoPtr(info.mediaId) : nullptr) {
    path = media->getCurrentPath();
    type = media->getMediaType();
    media->DecrRefCount();
  }
  PtPixmap pixmap;
  PtImage::loadMediaFailedPixmap(path, type, info.width, info.height, pixmap);
  postEvent(requestId, pixmap, PtImageUpdate::kFailed);
}

void PtImageViewReceiver::postEvent(int requestId, const PtPixmap& pixmap,
                                    PtImageUpdate::ReceiverStatus status) {
  IPtController* controller = TovikQt::gPtApp ? TovikQt::gPtApp->getIPtController() : nullptr;
  if (!controller)
    return;
  auto* event = new PtImageViewUpdateEvent(kPtImageViewUpdateEvent, unsigned(mRequestor));
  event->push_back(PtImageUpdate(unsigned(requestId), pixmap, status));
  // Qt's postEvent may be called from any thread and takes ownership of the event, so it must be
  // on the heap and not be deleted here.
  QCoreApplication::postEvent(controller, event);
}
