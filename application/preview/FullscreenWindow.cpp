//===- application/preview/FullscreenWindow.cpp - Presentations on one monitor
#include "application/preview/FullscreenWindow.h"

#include "application/content/PreviewNotices.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PreviewPanelServices.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

namespace {
// Keeps track of the one full-screen document and manages its window's effect on the rest of the
// desktop. A document registers itself in gCurrent when constructed and clears it when destroyed,
// unless a later one has taken its place. Its window suspends the Preview panels on construction
// and resumes them on destruction, reaching them through the services of its owner document.
// Destroying the document also deletes the window, and only then are listeners told.
FullscreenDocument* gCurrent = nullptr;

/// Records the document as the full-screen one; the application its
/// services name hears its broadcasts.
void SetFullscreenDocument(FullscreenDocument* document) {
  FullscreenDocument* old = gCurrent;
  gCurrent = document;
  // When clearing, the application can only be found through the departing document, so that one
  // must still be alive here; the destructor calls this from its body.
  const FullscreenDocument* changed = document != nullptr ? document : old;
  PApplication* app = changed != nullptr ? changed->GetServices().Application() : nullptr;
  if (app == nullptr)
    return;
  if (document != nullptr)
    document->AddListener(&app->Requests());
  else if (old != nullptr)
    app->Requests().UnregisterFullscreen(old);
}
} // namespace

// The document --------------------------------------------------------------------------

namespace {
// An owner that is null or of another type yields the unset services, so the window's reference
// member can be bound in either case.
const ApplicationServices& ServicesOfDocument(const Tarvo::CExecutable* owner) {
  const auto* document = dynamic_cast<const FullscreenDocument*>(owner);
  return document != nullptr ? document->GetServices() : UnsetServices();
}
} // namespace

FullscreenDocument::FullscreenDocument(const ApplicationServices& services,
                                       Tarvo::CExecutable* application,
                                       ShellDocument* sourceDocument, Tarvo::CObjID id,
                                       bool autoOpen, int32_t kind, uint8_t option)
    : CDocument(application, id, autoOpen), fServices(services), fKind(kind),
      fSource(sourceDocument), fOption(option) {
  SetAutoDelete(true);
  // Needs fServices, which the initialiser list has already bound. A document that was current
  // before is not destroyed by this; it merely stops being Current().
  SetFullscreenDocument(this);
}

FullscreenDocument::~FullscreenDocument() {
  // A document that was replaced must not unregister its successor.
  if (gCurrent == this)
    SetFullscreenDocument(nullptr);
  delete fWindow;
  fWindow = nullptr;
  // Sent last, so listeners find the window gone and Current() no longer naming this document.
  SendBroadcast(Tarvo::CBroadcast(kNote_FullscreenClosed.ID()));
}

FullscreenDocument* FullscreenDocument::Current() { return gCurrent; }

Tarvo::CWindow* FullscreenDocument::GetDocumentWindow() const { return fWindow; }

void FullscreenDocument::Resume(bool flag) {
  Tarvo::CDocument::Resume(flag);
  // A replaced document that is resumed late does not take the selection from the current one.
  if (gCurrent == this)
    if (PApplication* app = fServices.Application())
      app->SelectDocument(this);
}

// The window ----------------------------------------------------------------------------

FullscreenWindow::FullscreenWindow(Tarvo::CExecutable* owner, ShellDocument* sourceDocument,
                                   long kind, Tarvo::CFlags<unsigned long> features,
                                   const Tarvo::CWindowState& state, Tarvo::CObjID id,
                                   bool autoOpen, const std::array<uint8_t, 4>& options)
    : CWindow(owner, kind, features, state, id, autoOpen), fOwnerDocument(owner),
      fServices(ServicesOfDocument(owner)), fSource(sourceDocument), fOptions(options) {
  // Done in the base constructor: once it has finished, C++ runs this class's destructor even if a
  // derived constructor throws, so each suspend is matched by a resume.
  SuspendPreviewPanels(fServices.PreviewPanels());
}

FullscreenWindow::~FullscreenWindow() {
  if (plat::WindowRef w = GetOSWindow())
    plat::SetWindowFullScreen(w, false);
  ResumePreviewPanels(fServices.PreviewPanels());
  // Set only after the resume above, so a cleared flag holds for this one departure and the next
  // presentation starts with it set.
  if (!PApplication::PreviewPanelsMayResume())
    PApplication::SetPreviewPanelsMayResume(true);
}

// Starts from the main monitor and changes to another only if there are several, a source document
// is set, its window bounds can be had and some monitor intersects them. The fixed rectangle
// serves when there is no monitor at all.
Tarvo::CRectL FullscreenWindow::ChooseMonitorBounds() const {
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  Tarvo::CMonitor* target = desktop->GetMainMonitor();
  Tarvo::CRectL source;
  if (desktop->MonitorCount() > 1 && fSource != nullptr &&
      fServices.PreviewPanels().SourceWindowBounds(fSource, source))
    if (Tarvo::CMonitor* m = desktop->GetMaximumIntersectingMonitor(source))
      target = m;
  return target != nullptr ? target->Bounds() : Tarvo::CRectL(0, 0, 1920, 1080);
}

void FullscreenWindow::PlaceOnMonitor() { Position(ChooseMonitorBounds()); }

// Does nothing until the platform window exists, and does not move the window itself.
void FullscreenWindow::HideSystemUI() {
  if (plat::WindowRef w = GetOSWindow())
    plat::SetWindowFullScreen(w, true);
}

void FullscreenWindow::RestoreSystemUI() {
  if (plat::WindowRef w = GetOSWindow())
    plat::SetWindowFullScreen(w, false);
}

} // namespace KelvraUI
