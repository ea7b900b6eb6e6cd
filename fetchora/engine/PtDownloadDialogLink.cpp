// PtDownloadDialogLink.cpp - posting to the dialog while it lives.
#include "fetchora/engine/PtDownloadDialogLink.h"

#include <QCoreApplication>
#include <QEvent>

PtDownloadDialogLink::~PtDownloadDialogLink()
{
  closeLink();
}

bool PtDownloadDialogLink::post(QEvent* event)
{
  std::lock_guard<std::mutex> guard(mPostLock);
  if (mLinkClosed) {
    delete event;
    return false;
  }
  QCoreApplication::postEvent(eventTarget(), event);
  return true;
}

void PtDownloadDialogLink::closeLink()
{
  {
    std::lock_guard<std::mutex> guard(mPostLock);
    mLinkClosed = true;
  }
  mEventHandled.close();
  mWorkerReady.close();
}

bool PtDownloadDialogLink::isLinkClosed() const
{
  std::lock_guard<std::mutex> guard(mPostLock);
  return mLinkClosed;
}
