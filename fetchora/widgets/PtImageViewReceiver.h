// PtImageViewReceiver.h - the grid's receiver of asynchronous thumbnails.
#ifndef FETCHORA_WIDGETS_PTIMAGEVIEWRECEIVER_H
#define FETCHORA_WIDGETS_PTIMAGEVIEWRECEIVER_H

#include "fetchora/shell/PtEvent.h"
#include "fetchora/shellbase/PtShellTypes.h"
#include "fetchora/widgets/PtImage.h"

#include <QString>

#include <map>
#include <mutex>

// Turns the picture service's answers, which arrive on its worker threads,
// into image events (type 1103) for the view with the requestor id, posted
// to the application's controller, which hands them on to the view on the
// main thread. It only builds and posts events.
//
// A failure is answered with the failure picture of the failed request's
// own media and size: the main thread notes them before each request
// (setRequestInfo) and binds them to the request id the service answers
// (recordRequest); a failure that arrives before its request is bound is
// kept and posted when it is. All of this is guarded by one lock.
class PtImageViewReceiver : public PtImageReceiver {
public:
  PtImageViewReceiver(int requestor, eModelId model);

  // Main thread, around each request.
  void setRequestInfo(unsigned long mediaId, int width, int height);
  void recordRequest(int requestId);

  // Worker threads.
  void notify(int requestId, const PtPixmap& pixmap) override;
  void cancelled(int requestId) override;
  void failed(int requestId, const PtException& error) override;

  virtual void postEvent(int requestId, const PtPixmap& pixmap,
                         PtImageUpdate::ReceiverStatus status);

  int requestor() const { return mRequestor; }
  eModelId model() const { return mModel; }
  // Requests whose media and size are still kept.
  size_t keptRequests() const;

private:
  struct Info {
    unsigned long mediaId = static_cast<unsigned long>(-1);
    int width = -1;
    int height = -1;
  };

  void forget(int requestId);
  void postFailure(int requestId, const Info& info);

  mutable std::mutex mLock;
  Info mNext;
  std::map<int, Info> mRequests;
  std::map<int, bool> mEarlyFailures;
  const int mRequestor;
  const eModelId mModel;
};

#endif
