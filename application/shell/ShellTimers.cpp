//===- application/shell/ShellTimers.cpp ----------------------------------===//
#include "application/shell/ShellTimers.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/SystemServices.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

using Tarvo::CString;
using Tarvo::CSystemTime;

// Idle-time loader ------------------------------------------------------------------------------

IdleTimeLoader::IdleTimeLoader(const ApplicationServices& services)
    : fServices(services), fLastRun(CSystemTime::Now() + CSystemTime(5.0)), fWake(CSystemTime(1.0), &OnWake, this) {
  // Published for Get(); a later loader would replace this one, which is why the destructor clears
  // the pointer only when it still names itself.
  gLoader = this;
  // As a 16-bit short, 0x8000 is -32768, the smallest value the type holds.
  SetPriority(static_cast<short>(0x8000));
  StartRunning();
}

IdleTimeLoader::~IdleTimeLoader() {
  if (gLoader == this)
    gLoader = nullptr;
}

void IdleTimeLoader::OnWake(Tarvo::CTimer& timer, const CSystemTime&, const CSystemTime&, void* loader) {
  // Makes the wake-up one-shot; DoProcess sets a new period and starts the timer again if it needs
  // another wait.
  timer.StopTicking();
  static_cast<IdleTimeLoader*>(loader)->StartRunning();
}

bool IdleTimeLoader::DoProcess() {
  const CSystemTime now = CSystemTime::Now();
  // fLastRun begins 5 s in the future, so right after creation the wait is 1 - (-5) = 6 s. Later,
  // a turn 0.4 s after a stage waits another 0.6 s.
  if (const double wait = 1.0 - (now - fLastRun).Seconds(); wait > 0) {
    fWake.SetPeriod(CSystemTime(wait));
    fWake.StartTicking();
    // Answering false gives up idle time; OnWake calls StartRunning when the wait is over.
    return false;
  }
  switch (fStage) {
  case 0: fServices.Dialogs().LoadFileAssociations(); break;
  case 1: InitializeFileInfoLibrary(); break;
  case 2: fServices.Browser().RefreshGloamPresetMenus(); break;
  // Stage 3 and beyond: no wake-up is armed, so the loader stays idle for good.
  default: return false;
  }
  // Advanced only once the stage has returned, so a stage that throws is not counted as done. The
  // next wait is measured from the start of this stage, since now was taken before it ran.
  ++fStage;
  fLastRun = now;
  return true;
}

// Job status ------------------------------------------------------------------------------------

namespace {

struct JobPiece {
  int32_t kind;
  const char* plural;
  const char* singular;
};

// The order of the rows is the order of the text. In the plural forms ^0 takes the count; the
// singular forms have the 1 written in.
const JobPiece kJobPieces[] = {
    {3, "$$$/Kelvra/StatusText/JobBreakdown/Thumbnails=^0 thumbnail extractions",
     "$$$/Kelvra/StatusText/JobBreakdown/SingleThumbnail=1 thumbnail extraction"},
    {4, "$$$/Kelvra/StatusText/JobBreakdown/XMP=^0 XMP extractions",
     "$$$/Kelvra/StatusText/JobBreakdown/SingleXMP=1 XMP extraction"},
    {5, "$$$/Kelvra/StatusText/JobBreakdown/Previews=^0 preview extractions",
     "$$$/Kelvra/StatusText/JobBreakdown/SinglePreview=1 preview extraction"},
    {6, "$$$/Kelvra/StatusText/JobBreakdown/Fullsize=^0 full size extractions",
     "$$$/Kelvra/StatusText/JobBreakdown/SingleFullsize=1 full size extraction"},
    {0, "$$$/Kelvra/StatusText/JobBreakdown/MetadataWrite=^0 metadata writes",
     "$$$/Kelvra/StatusText/JobBreakdown/SingleMetadataWrite=1 metadata write"},
    {1, "$$$/Kelvra/StatusText/JobBreakdown/CacheExport=^0 cache exports",
     "$$$/Kelvra/StatusText/JobBreakdown/SingleCacheExport=1 cache export"},
};

/// The total the breakdown stands for: kind 9 less kinds 7 and 1.
int32_t PendingTotal(SystemServices& core) {
  // With 12, 2 and 3 pending for kinds 9, 7 and 1 the total is 7. Cache exports (kind 1) appear in
  // the breakdown but do not count towards this total.
  return core.PendingJobCount(9) - core.PendingJobCount(7) - core.PendingJobCount(1);
}

} // namespace

CString MakeJobStatusText(SystemServices& core) {
  CString text;
  for (const JobPiece& piece : kJobPieces) {
    // Read once per kind, so the choice of singular or plural and the number inserted agree even
    // if the queue changes meanwhile.
    const int32_t count = core.PendingJobCount(piece.kind);
    if (count <= 0)
      continue;
    CString part(count == 1 ? piece.singular : piece.plural);
    // The localised text has to be in place before the count is put into its ^0.
    part.ConvertZString();
    if (count > 1)
      part.ReplaceHatParam(0, CString::FromUTF8(std::to_string(count)));
    if (text.NotEmpty())
      text.Append(CString(", "));
    text.Append(part);
  }
  return text;
}

void OnJobStatusTimer(Tarvo::CTimer& timer, const CSystemTime&, const CSystemTime&,
                      void* application) {
  auto* app = static_cast<PApplication*>(application);
  PPreferences* prefs = GetPreferences();
  if (app == nullptr || prefs == nullptr)
    return;
  // The flag outlives this tick: JobsQueued tests it and does not restart the timer when more work
  // arrives.
  if (prefs->GetJobStatusLevel() == 0) {
    app->fJobStatusOff = true;
    timer.StopTicking();
    return;
  }
  const ApplicationServices& services = app->Services();
  const int32_t total = PendingTotal(services.System());
  // Both counts must be spent before the timer rests. With totals 5, 0, 0 the first tick shows the
  // text, the second still runs on because the last count was 5 and empties it, and the third
  // resets the maximum and stops.
  if (total <= 0 && app->fLastJobCount <= 0) {
    app->fMaxJobCount = 0;
    timer.StopTicking();
    return;
  }
  app->fMaxJobCount = std::max(app->fMaxJobCount, total);
  app->fLastJobCount = total;
  for (ShellDocument* document : app->fBrowserDocs)
    services.Browser().SetJobStatusText(document,
                                        total <= 0 ? CString() : MakeJobStatusText(services.System()));
}

void JobsQueued() {
  // One flag shared by all callers, handed to RunOnMainThreadOnce with each request.
  static std::atomic<bool> sWaiting{false};
  KelvraCore::RunOnMainThreadOnce(sWaiting, [] {
    // Looked up when the call runs, not when it is queued, because the application or its timer
    // may be gone by then.
    PApplication* app = PApplication::Get();
    if (app != nullptr && app->fJobStatusTimer && !app->fJobStatusOff)
      app->fJobStatusTimer->StartTicking();
  });
}

// Automatic cache export ------------------------------------------------------------------------

void PApplication::StartAutoExportTimer() {
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr || !prefs->GetAutoExportCaches())
    return;
  // Created on first use and kept; later changes start the same timer again.
  if (!fAutoExportTimer)
    fAutoExportTimer = std::make_unique<Tarvo::CTimer>(CSystemTime(2.0), &OnAutoExportTimer, this);
  fAutoExportTimer->StartTicking();
}

void OnAutoExportTimer(Tarvo::CTimer& timer, const CSystemTime&, const CSystemTime&,
                       void* application) {
  auto* app = static_cast<PApplication*>(application);
  PPreferences* prefs = GetPreferences();
  // The preference is asked again because it may have been switched off during the two seconds
  // since the timer was started.
  if (app != nullptr && prefs != nullptr && prefs->GetAutoExportCaches()) {
    const ApplicationServices& services = app->Services();
    if (ShellDocument* document = services.Browser().CurrentBrowserDocument(services.Documents())) {
      const boost::shared_ptr<KelvraCore::KelvraNode> folder =
          services.Browser().FolderNodeOf(document);
      // A document may have no folder node, so null is tested before the node is asked what it is.
      if (folder && !folder->IsDesktopNode() && !folder->IsAssortment())
        services.System().ExportFolderCache(folder);
    }
  }
  // Reached whether or not anything was exported, which keeps the timer to one shot until
  // StartAutoExportTimer runs again.
  timer.StopTicking();
}

} // namespace KelvraUI
