//===- application/shell/DocumentHost.cpp - Documents the shell drives -----===//
#include "application/shell/DocumentHost.h"

#include "application/shell/AboutBox.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/UsageLogging.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"

namespace KelvraUI {

// The interfaces' own bodies: nothing is done, and the answer is false,
// null or empty.

ShellDocument* BrowserDocumentHost::NewDocument(const Tarvo::CString&, ShellDocument*, int32_t,
                                                SynchronizedWindowGroup*) {
  return nullptr;
}
ShellDocument* BrowserDocumentHost::CurrentDocument() { return nullptr; }
SynchronizedWindowGroup* BrowserDocumentHost::MakeWindowGroup(ShellDocument*) { return nullptr; }
void BrowserDocumentHost::ApplyGroupWorkspace(SynchronizedWindowGroup*, const Tarvo::CString&, BrowserWorkspace*) {}
bool BrowserDocumentHost::RevealInOpenDocument(const Tarvo::CString&, const Tarvo::CString&) { return false; }
bool BrowserDocumentHost::HasAdapter(ShellDocument*) { return false; }
Tarvo::CString BrowserDocumentHost::PathOf(ShellDocument*) { return Tarvo::CString(); }
Tarvo::CString BrowserDocumentHost::RequestTag(ShellDocument*) { return Tarvo::CString(); }
void BrowserDocumentHost::SetRequestTag(ShellDocument*, const Tarvo::CString&) {}
void BrowserDocumentHost::UpdateWindowTitle(ShellDocument*) {}
void BrowserDocumentHost::SetShowHidden(ShellDocument*, bool) {}
void BrowserDocumentHost::ClearFilter(ShellDocument*) {}
void BrowserDocumentHost::UpdatePane(ShellDocument*) {}
void BrowserDocumentHost::ReapplySelection(ShellDocument*) {}
void BrowserDocumentHost::NavigateTo(ShellDocument*, const KelvraCore::KelvraNodeRef&) {}
void BrowserDocumentHost::NavigateToPath(ShellDocument*, const Tarvo::CString&) {}
void BrowserDocumentHost::Reveal(ShellDocument*, const KelvraCore::NodeList&, bool) {}
void BrowserDocumentHost::ArmPaneAction(ShellDocument*, PaneAction, const PaneParameters&) {}
void BrowserDocumentHost::ApplyWorkspace(ShellDocument*, const Tarvo::CString&) {}
void BrowserDocumentHost::ShowPublishPanel(ShellDocument*) {}
void BrowserDocumentHost::SetPublishService(ShellDocument*, const Tarvo::CString&) {}
void BrowserDocumentHost::OpenFindDialog(ShellDocument*) {}
bool BrowserDocumentHost::OpenCollection(const Tarvo::CString&) { return false; }
void BrowserDocumentHost::BringToFront(ShellDocument*, bool) {}
bool BrowserDocumentHost::IsCollapsed(ShellDocument*) { return false; }
void BrowserDocumentHost::Expand(ShellDocument*) {}
void BrowserDocumentHost::Minimize(ShellDocument*) {}
void BrowserDocumentHost::LeaveFloatingGroup(ShellDocument*) {}
void BrowserDocumentHost::RestoreFloatingGroup(ShellDocument*) {}
void BrowserDocumentHost::PrepareForClosing(ShellDocument*) {}
bool BrowserDocumentHost::SaveState(ShellDocument*) { return false; }
bool BrowserDocumentHost::ExecuteMenuCommand(ShellDocument*, const Tarvo::CString&) { return false; }
bool BrowserDocumentHost::ScriptMenuCommand(uint32_t) { return false; }
void BrowserDocumentHost::OpenNodes(Tarvo::CMessenger*, const KelvraCore::NodeList&, bool) {}
bool BrowserDocumentHost::ContinueOpen(const Tarvo::CMessage&) { return false; }

ShellDocument* PresentationHost::NewSlideshow(ShellDocument*, const ShowOptions&, bool) { return nullptr; }
ShellDocument* PresentationHost::NewReview(ShellDocument*, const ShowOptions&) { return nullptr; }
bool PresentationHost::SlideshowRunning(ShellDocument*) { return false; }
ShellDocument* PresentationHost::SourceOf(ShellDocument*) { return nullptr; }
void PresentationHost::StopSlideshow(ShellDocument*, bool) {}
void PresentationHost::CloseReview(ShellDocument*, bool) {}
void PresentationHost::DeleteFullscreen(ShellDocument*) {}
void PresentationHost::ShowBackdrop(ShellDocument*, bool) {}
void PresentationHost::RunSlideshowOptions() {
  Tarvo::CExpressView().RunWindowFromResourceName("SlideShowOptionsDialog.yvo", Tarvo::GetAppModalOwner());
}
bool PresentationHost::SlideshowIsCurrent() { return false; }
void PresentationHost::ShowInSlideshow(const Tarvo::CString&, const Tarvo::CString&) {}
bool PresentationHost::IsPresentationTarget(Tarvo::CMessenger*) { return false; }

void ScriptEventHost::RecordSender(const Tarvo::CString&) {}
void ScriptEventHost::RunScriptFile(const Tarvo::CString&) {}
bool ScriptEventHost::DocumentEvent(ShellDocument*, const char*) { return false; }
bool ScriptEventHost::ThumbnailEvent(const KelvraCore::KelvraNodeRef&, ShellDocument*, const char*,
                                     const Tarvo::CString&) {
  return false;
}

void OperationWindowHost::DeleteDialog(Tarvo::CProgressDialog*, Tarvo::CWindow*) {}
void OperationWindowHost::DeleteBackgroundThread(Tarvo::CThread*) {}
void OperationWindowHost::DeleteAllDialogs() {}

// The shell's own commands.

void ShellCommandHost::ResolveLink(const KelvraCore::KelvraNodeRef& node, const boost::shared_ptr<void>& argument) {
  if (!node)
    return;
  node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
  if (argument)
    node->AddInfosetCallback(boost::static_pointer_cast<KelvraCore::Callback>(argument));
  node->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 1);
}

void ShellCommandHost::RunAboutBox() { ShowAboutBox(); }

void ShellCommandHost::LogCommandEvent(uint32_t command, const char* caller) {
  (fLog != nullptr ? *fLog : ProgramUsageLog()).LogCommand(Tarvo::CCommandMessage(Tarvo::CObjID(command)), nullptr,
                                                          caller);
}

// The composition.

BrowserDocumentHost& DocumentHost::Browser() const { return OrOwn(fBrowser); }
PresentationHost& DocumentHost::Presentations() const { return OrOwn(fPresentations); }
ScriptEventHost& DocumentHost::Scripts() const { return OrOwn(fScripts); }
OperationWindowHost& DocumentHost::OperationWindows() const { return OrOwn(fOperationWindows); }
ShellCommandHost& DocumentHost::Commands() const { return OrOwn(fCommands); }

template <typename Host> static Host* Replace(Host*& part, Host* host) {
  Host* previous = part;
  part = host;
  return previous;
}

BrowserDocumentHost* DocumentHost::SetBrowser(BrowserDocumentHost* host) { return Replace(fBrowser, host); }
PresentationHost* DocumentHost::SetPresentations(PresentationHost* host) { return Replace(fPresentations, host); }
ScriptEventHost* DocumentHost::SetScripts(ScriptEventHost* host) { return Replace(fScripts, host); }
OperationWindowHost* DocumentHost::SetOperationWindows(OperationWindowHost* host) {
  return Replace(fOperationWindows, host);
}
ShellCommandHost* DocumentHost::SetCommands(ShellCommandHost* host) { return Replace(fCommands, host); }

const DocumentHost& Documents() {
  if (PApplication* app = PApplication::Hosting())
    return app->Documents();
  static const DocumentHost none;
  return none;
}

} // namespace KelvraUI
