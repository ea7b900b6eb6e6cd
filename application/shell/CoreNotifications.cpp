//===- application/shell/CoreNotifications.cpp - Core notices on the main thread ===//
#include "application/shell/CoreNotifications.h"

#include <atomic>
#include <deque>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/ShellAlerts.h"
#include "core/extensions/CorePreferences.h"
#include "core/nodes/MessageData.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/KelvraController.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/sys/PlatSys.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

constexpr signed char kNoticeUrgentPriority = 127;
constexpr signed char kNoticeLaterPriority = -50;
constexpr double kDiskFullQuiet = 30.0;

std::atomic<bool> gSupportLibraryPending{false};
std::atomic<bool> gMediaProbePending{false};

double gLastDiskFullAlert = 0; // 0: none yet
bool gLowMemoryShown = false;
std::deque<CString> gWarnings;
std::deque<CString> gExportFailures;

const char kExportCacheErrorKey[] = "DNSAExportCacheError";

/// The application's dialog display mode; -1 without an application.
int32_t NoticeDisplayMode() {
  const PApplication* app = PApplication::Get();
  return app != nullptr ? app->GetDisplayDialogs() : -1;
}

bool NoticeShowsDialogs() { return NoticeDisplayMode() == 0; }

/// A stop alert with the dialog title and an OK button, or the text inside
/// the running slideshow.
void ShowWarningAlert(const CString& text, const CString& explanation) {
  if (!NoticeShowsDialogs())
    return;
  if (ShowInCurrentSlideshow(text, explanation))
    return;
  MessageAlertSpec spec;
  spec.owner = Tarvo::GetAppModalOwner();
  spec.style = Tarvo::kAlertStyle_OK;
  spec.icon = Tarvo::kAlertIcon_Stop;
  spec.message = text;
  spec.detail = explanation;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  RunMessageAlert(spec);
}

/// A queued stop alert; true when its do-not-show-again box was ticked.
bool ShowQueuedAlert(const CString& text, bool offerBox) {
  MessageAlertSpec spec;
  spec.owner = Tarvo::GetAppModalOwner();
  spec.style = Tarvo::kAlertStyle_OK;
  spec.icon = Tarvo::kAlertIcon_Stop;
  spec.message = text;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  spec.showCheckBox = offerBox;
  const bool checked = RunMessageAlert(spec).checked;
  return offerBox && checked;
}

double NoticeNow() { return Tarvo::CSystemTime::Now().Seconds(); }

void DiskFull(const CString& text) {
  if (gLastDiskFullAlert != 0 && NoticeNow() - gLastDiskFullAlert <= kDiskFullQuiet)
    return;
  gLastDiskFullAlert = NoticeNow();
  ShowWarningAlert(text, CString());
  gLastDiskFullAlert = NoticeNow(); // counted from the dismissal
}

void QueuedWarning(const CString& text) {
  if (NoticeDisplayMode() == 2 || !KelvraCore::GetShowQueuedWarnings())
    return;
  if (IsSlideshowCurrent()) {
    ShowWarningAlert(text, CString());
    KelvraCore::SetShowQueuedWarnings(false);
    return;
  }
  gWarnings.push_back(text);
  if (gWarnings.size() != 1)
    return; // the alert that is up shows it in its turn
  while (!gWarnings.empty()) {
    const bool offer = gWarnings.size() > 1;
    const CString first = gWarnings.front();
    const bool ticked = NoticeShowsDialogs() && ShowQueuedAlert(first, offer);
    if (!gWarnings.empty())
      gWarnings.pop_front();
    if (ticked) {
      gWarnings.clear();
      KelvraCore::SetShowQueuedWarnings(false);
    }
  }
}

void ExportFailed(const CString& text) {
  if (NoticeDisplayMode() == 2)
    return;
  PPreferences* prefs = GetPreferences();
  bool silenced = false;
  if (prefs != nullptr && !prefs->GetBool(CString(kExportCacheErrorKey), silenced))
    silenced = false;
  if (silenced)
    return;
  gExportFailures.push_back(text);
  if (gExportFailures.size() != 1)
    return;
  while (!gExportFailures.empty()) {
    const CString first = gExportFailures.front();
    const bool ticked = NoticeShowsDialogs() && ShowQueuedAlert(first, true);
    if (!gExportFailures.empty())
      gExportFailures.pop_front();
    if (ticked) {
      gExportFailures.clear();
      if (prefs != nullptr)
        prefs->SetBool(CString(kExportCacheErrorKey), true);
    }
  }
}

} // namespace

// Callbacks -----------------------------------------------------------------------------------

void OnCoreAppNotification(int32_t kind, const KelvraCore::NoticeRef& data) {
  const bool urgent = kind >= kNoticeRefreshPreview && kind <= kNoticeStartSupportLibrary;
  if (urgent)
    NoteMainThreadRequest(kind);
  PApplication* app = PApplication::Get();
  if (app == nullptr)
    return;
  Tarvo::CMessageEvent::Post(CoreAppMessage(kind, data), app, Tarvo::CMessageEvent::kRouteTarget,
                             urgent ? kNoticeUrgentPriority : kNoticeLaterPriority);
}

void OnCoreNodeNotification(int32_t kind, int32_t value, const KelvraCore::NoticeRef& data,
                            const KelvraCore::UserDataRef& subscriber) {
  Tarvo::CMessenger* messenger = nullptr;
  if (const KelvraCore::UserDataRef copy = subscriber)
    messenger = static_cast<const NodeSubscriber*>(copy.get())->messenger;
  const KelvraNodeMessage message(kind, value, data);
  if (kind == 2 && plat::sys::IsMainThread()) {
    if (messenger != nullptr)
      messenger->Receive(message);
    return;
  }
  Tarvo::CMessageEvent::Post(message, messenger, Tarvo::CMessageEvent::kRouteTarget, 0);
}

// Main-thread requests ------------------------------------------------------------------------

void NoteMainThreadRequest(int32_t kind) {
  if (kind == kNoticeStartSupportLibrary)
    gSupportLibraryPending.store(true);
  else if (kind == kNoticeProbeMediaLibrary)
    gMediaProbePending.store(true);
}

void RunMainThreadRequests(const int32_t* kind) {
  const KelvraCore::FormatLibraryCalls& calls = KelvraCore::GetFormatLibraryCalls();
  if (kind == nullptr || *kind == kNoticeStartSupportLibrary) {
    if (gSupportLibraryPending.exchange(false) && calls.initializeSupportLibrary != nullptr)
      calls.initializeSupportLibrary();
    if (kind != nullptr)
      return;
  }
  if (kind == nullptr || *kind == kNoticeProbeMediaLibrary)
    if (gMediaProbePending.exchange(false) && calls.isQuickTimeAvailable != nullptr)
      calls.isQuickTimeAvailable();
}

void PumpMainThreadRequests() {
  if (plat::sys::IsMainThread())
    RunMainThreadRequests(nullptr);
}

void PumpMainThreadRequestsFromCore(int32_t, int32_t, const KelvraCore::NoticeRef&,
                                    const KelvraCore::UserDataRef&) {
  PumpMainThreadRequests();
}

// The application's handling ----------------------------------------------------------------

bool HandleCoreAppMessage(const CoreAppMessage& message, const ApplicationServices& services) {
  const int32_t kind = message.Kind();
  const CString text = message.Data() ? message.Data()->GetName() : CString();
  const bool hasText = static_cast<bool>(message.Data());
  switch (kind) {
  case kNoticeAlert:
  case kNoticeCustomCacheFailed:
    if (hasText)
      ShowAlert(nullptr, text, CString());
    if (kind == kNoticeCustomCacheFailed)
      if (PPreferences* prefs = GetPreferences())
        prefs->RemoveValue(CString("CacheDirectory"), true);
    return true;
  case kNoticeDiskFull:
    if (hasText)
      DiskFull(text);
    return true;
  case kNoticeQueuedWarning:
    if (hasText)
      QueuedWarning(text);
    return true;
  case kNoticeExportFailed:
    if (hasText)
      ExportFailed(text);
    return true;
  case kNoticeLowMemory:
    if (!gLowMemoryShown) {
      gLowMemoryShown = true;
      ShowWarningAlert(CString("$$$/Kelvra/MemoryCheck/LowMemory=Kelvra is running low on memory."),
                       CString("$$$/Kelvra/MemoryCheck/Relaunch=It is recommended that Kelvra be "
                               "restarted."));
    }
    return false;
  case kNoticeStatusText:
    if (hasText) {
      CString status = text;
      services.Browser().SetStatusText(status.ConvertZString());
    }
    return false;
  case kNoticeMainThreadRender:
    KelvraCore::ServeMainThreadRequest();
    return false;
  case kNoticeRefreshPreview:
    if (hasText)
      services.PreviewPanels().RefreshPreviewPanels(message.Data());
    return false;
  case kNoticeProbeMediaLibrary:
  case kNoticeStartSupportLibrary:
    RunMainThreadRequests(&kind);
    return false;
  default:
    return false;
  }
}


void ResetCoreNoticeState() {
  gLastDiskFullAlert = 0;
  gLowMemoryShown = false;
  gWarnings.clear();
  gExportFailures.clear();
  KelvraCore::SetShowQueuedWarnings(true);
  gSupportLibraryPending.store(false);
  gMediaProbePending.store(false);
}

} // namespace KelvraUI
