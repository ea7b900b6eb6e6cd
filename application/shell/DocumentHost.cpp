//===- application/shell/DocumentHost.cpp - Documents the shell drives -----===//
#include "application/shell/DocumentHost.h"

#include "application/shell/AboutBox.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/UsageLogging.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"

namespace KelvraUI {

// The interfaces' own bodies: the shell runs the slideshow options dialog
// itself, and without a scripting host no sender is recorded and no script
// file runs.

void PresentationHost::RunSlideshowOptions() {
  // The view is a temporary that ends with this statement, so nothing may still need it once the
  // call returns.
  Tarvo::CExpressView().RunWindowFromResourceName("SlideShowOptionsDialog.yvo", Tarvo::GetAppModalOwner());
}
void ScriptEventHost::RecordSender(const Tarvo::CString&) {}
void ScriptEventHost::RunScriptFile(const Tarvo::CString&) {}

// The shell's own commands.

void ShellCommandHost::ResolveLink(const KelvraCore::KelvraNodeRef& node, const boost::shared_ptr<void>& argument) {
  // A null node ends the call before the argument is looked at, so a requester that passed a
  // callback hears nothing.
  if (!node)
    return;
  // Order matters in these steps: the reload comes first so that the request is for a fresh
  // target, and the callback is added before the request so that it is already in place if the
  // answer comes quickly.
  node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
  // The cast checks nothing at run time, so the argument must have been made from a shared_ptr to
  // Callback. The new pointer shares ownership with it. With a null argument the target is still
  // requested, only without a callback from here.
  if (argument)
    node->AddInfosetCallback(boost::static_pointer_cast<KelvraCore::Callback>(argument));
  node->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited, 0, 0, 1);
}

void ShellCommandHost::RunAboutBox() { ShowAboutBox(); }

// The log is chosen on each call, not at construction: a host built with null asks
// ProgramUsageLog() every time, while one built with a log keeps using that one, which must
// outlive the host.
void ShellCommandHost::LogCommandEvent(uint32_t command, const char* caller) {
  (fLog != nullptr ? *fLog : ProgramUsageLog()).LogCommand(Tarvo::CCommandMessage(Tarvo::CObjID(command)), nullptr,
                                                          caller);
}

// The composition.

namespace {

// What a part left unset does: nothing, answering false, null, zero or
// empty.

class UnsetBrowserDocumentHost final : public BrowserDocumentHost {
public:
  // Every operation of this interface is pure, so a new one needs an answer in this class too;
  // without it the class turns abstract and OrUnset no longer compiles.
  ShellDocument* NewDocument(const ApplicationServices&, const Tarvo::CString&, ShellDocument*,
                             int32_t, SynchronizedWindowGroup*) override {
    return nullptr;
  }
  ShellDocument* CurrentDocument() override { return nullptr; }
  SynchronizedWindowGroup* MakeWindowGroup(ShellDocument*) override { return nullptr; }
  // Takes the null group that MakeWindowGroup above answers, so the two can be called in a row
  // without a browser.
  void ApplyGroupWorkspace(SynchronizedWindowGroup*, const Tarvo::CString&,
                           BrowserWorkspace*) override {}
  // The same answer as when no document shows the folder, so a caller can't tell the two apart
  // from the result; DocumentHost::HasBrowser() can.
  bool RevealInOpenDocument(const Tarvo::CString&, const Tarvo::CString&) override { return false; }
  bool HasAdapter(ShellDocument*) override { return false; }
  Tarvo::CString PathOf(ShellDocument*) override { return Tarvo::CString(); }
  Tarvo::CString RequestTag(ShellDocument*) override { return Tarvo::CString(); }
  void SetRequestTag(ShellDocument*, const Tarvo::CString&) override {}
  void UpdateWindowTitle(ShellDocument*) override {}
  void SetShowHidden(ShellDocument*, bool) override {}
  void ClearFilter(ShellDocument*) override {}
  void UpdatePane(ShellDocument*) override {}
  void ReapplySelection(ShellDocument*) override {}
  void NavigateTo(ShellDocument*, const KelvraCore::KelvraNodeRef&) override {}
  void NavigateToPath(ShellDocument*, const Tarvo::CString&) override {}
  void Reveal(ShellDocument*, const KelvraCore::NodeList&, bool) override {}
  void ArmPaneAction(ShellDocument*, PaneAction, const PaneParameters&) override {}
  void ApplyWorkspace(ShellDocument*, const Tarvo::CString&) override {}
  void ShowPublishPanel(ShellDocument*) override {}
  void SetPublishService(ShellDocument*, const Tarvo::CString&) override {}
  void OpenFindDialog(ShellDocument*) override {}
  bool OpenCollection(const ApplicationServices&, const Tarvo::CString&) override { return false; }
  void BringToFront(ShellDocument*, bool) override {}
  bool IsCollapsed(ShellDocument*) override { return false; }
  void Expand(ShellDocument*) override {}
  void Minimize(ShellDocument*) override {}
  void LeaveFloatingGroup(ShellDocument*) override {}
  void RestoreFloatingGroup(ShellDocument*) override {}
  void PrepareForClosing(ShellDocument*) override {}
  bool SaveState(ShellDocument*) override { return false; }
  bool ExecuteMenuCommand(ShellDocument*, const Tarvo::CString&) override { return false; }
  bool ScriptMenuCommand(uint32_t) override { return false; }
  void OpenNodes(const ApplicationServices&, Tarvo::CMessenger*, const KelvraCore::NodeList&,
                 bool) override {}
  bool ContinueOpen(const Tarvo::CMessage&) override { return false; }
};

// RunSlideshowOptions is not overridden here, so the inherited body applies: the options dialog
// still runs when no presentations part is set.
class UnsetPresentationHost final : public PresentationHost {
public:
  ShellDocument* NewSlideshow(ShellDocument*, const ShowOptions&, bool) override { return nullptr; }
  ShellDocument* NewReview(ShellDocument*, const ShowOptions&) override { return nullptr; }
  bool SlideshowRunning(ShellDocument*) override { return false; }
  ShellDocument* SourceOf(ShellDocument*) override { return nullptr; }
  void StopSlideshow(ShellDocument*, bool) override {}
  void CloseReview(ShellDocument*, bool) override {}
  void DeleteFullscreen(ShellDocument*) override {}
  void ShowBackdrop(ShellDocument*, bool) override {}
  // False keeps alerts away from ShowInSlideshow, which here would drop their text.
  bool SlideshowIsCurrent() override { return false; }
  void ShowInSlideshow(const Tarvo::CString&, const Tarvo::CString&) override {}
  bool IsPresentationTarget(Tarvo::CMessenger*) override { return false; }
};

// RecordSender and RunScriptFile come from the interface, whose bodies are empty.
class UnsetScriptEventHost final : public ScriptEventHost {
public:
  bool DocumentEvent(ShellDocument*, const char*) override { return false; }
  bool ThumbnailEvent(const KelvraCore::KelvraNodeRef&, ShellDocument*, const char*,
                      const Tarvo::CString&) override {
    return false;
  }
};

// The objects passed in are left undeleted.
class UnsetOperationWindowHost final : public OperationWindowHost {
public:
  void DeleteDialog(Tarvo::CProgressDialog*, Tarvo::CWindow*) override {}
  void DeleteBackgroundThread(Tarvo::CThread*) override {}
  void DeleteAllDialogs() override {}
};

/// The part, or the unset one when it is null.
template <typename Unset, typename Part> Part& OrUnset(Part* part) {
  // One instance per kind, built on the first call even if the part is set, and shared by every
  // DocumentHost. Sharing mixes nothing up, as the unset classes have no fields.
  static Unset unset;
  return part != nullptr ? *part : unset;
}

} // namespace

// Part is deduced from the pointer, so only the unset class is named. The method is const but
// hands out a modifiable host, since constness covers the pointer and not what it points to.
BrowserDocumentHost& DocumentHost::Browser() const {
  return OrUnset<UnsetBrowserDocumentHost>(fBrowser);
}
PresentationHost& DocumentHost::Presentations() const {
  return OrUnset<UnsetPresentationHost>(fPresentations);
}
ScriptEventHost& DocumentHost::Scripts() const { return OrUnset<UnsetScriptEventHost>(fScripts); }
OperationWindowHost& DocumentHost::OperationWindows() const {
  return OrUnset<UnsetOperationWindowHost>(fOperationWindows);
}
ShellCommandHost& DocumentHost::Commands() const { return OrOwn(fCommands); }

// Takes the pointer by reference, so the assignment lands in the DocumentHost's own field.
// Starting unset, setting A answers null; setting null then answers A and leaves the part unset
// again. Neither host is deleted.
template <typename Host> static Host* Replace(Host*& part, Host* host) {
  Host* previous = part;
  part = host;
  return previous;
}

// The accessors read the field on each call, so the new host counts from the next Browser() on; a
// reference obtained earlier still leads to the old one.
BrowserDocumentHost* DocumentHost::SetBrowser(BrowserDocumentHost* host) { return Replace(fBrowser, host); }
PresentationHost* DocumentHost::SetPresentations(PresentationHost* host) { return Replace(fPresentations, host); }
ScriptEventHost* DocumentHost::SetScripts(ScriptEventHost* host) { return Replace(fScripts, host); }
OperationWindowHost* DocumentHost::SetOperationWindows(OperationWindowHost* host) {
  return Replace(fOperationWindows, host);
}
ShellCommandHost* DocumentHost::SetCommands(ShellCommandHost* host) { return Replace(fCommands, host); }

// Ask again rather than keep the reference: one obtained while no application was hosted stays
// with the empty host below, even after an application appears.
const DocumentHost& Documents() {
  if (PApplication* app = PApplication::Hosting())
    return app->Documents();
  // A const object without an initializer compiles here because every field has a default value; a
  // new pointer field needs one as well.
  static const DocumentHost none;
  return none;
}

} // namespace KelvraUI
