// CProgressHandler.cpp - plug-in progress and messages handed to the GUI thread as events 1955 to
// 1957.
#include "fetchora/dialog/quickviewer/CProgressHandler.h"

#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtMPEvent.h"
#include "fetchora/engine/PtWorkerEvents.h"

#include <QString>

namespace {

QString Utf16(const unsigned short* text) {
  if (!text)
    return QString();
  int n = 0;
  while (n < 4096 && text[n])
    ++n;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), n);
}

} // namespace

bool CProgressHandler::QueryInterface(int32_t id, void** out) {
  if (!out)
    return false;
  if (id == 65) {
    *out = this;
    AddRef();
    return true;
  }
  *out = nullptr;
  return false;
}

int32_t CProgressHandler::Release() {
  if (mRefCount == 1) {
    delete this;
    return 0;
  }
  return --mRefCount;
}

int32_t CProgressHandler::CreateProgressDialog(int steps, bool& cancelled,
                                               const unsigned short* first,
                                               const unsigned short* second) {
  cancelled = false;
  DoDidirIrazav::PluginProgress& p = mDialog->pluginProgress();
  PtMPEvent done;
  p.cancelled = &cancelled;
  p.steps = steps;
  p.first = Utf16(first);
  p.second = Utf16(second);
  p.done = &done;
  // Once answered the dialog has let the request go (and may be gone).
  if (mDialog->post(new QCustomEvent(kPtEvProgressCreate)))
    done.wait();
  else
    p.done = nullptr;
  return 0;
}

int32_t CProgressHandler::UpdateProgressDialog() {
  mDialog->post(new QCustomEvent(kPtEvProgressStep));
  return 0;
}

int32_t CProgressHandler::DisplayMessageBox(const unsigned short* caption,
                                            const unsigned short* text, bool information) {
  DoDidirIrazav::PluginProgress& p = mDialog->pluginProgress();
  PtMPEvent done;
  p.information = information;
  p.caption = Utf16(caption);
  p.text = Utf16(text);
  p.done = &done;
  // Once answered the dialog has let the request go (and may be gone).
  if (mDialog->post(new QCustomEvent(kPtEvProgressMessage)))
    done.wait();
  else
    p.done = nullptr;
  return 0;
}
