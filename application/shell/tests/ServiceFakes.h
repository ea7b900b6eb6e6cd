//===- application/shell/tests/ServiceFakes.h - Do-nothing services -------===//
//
// Bases for the tests' fakes of the services and document hosts the
// application asks: each gives every operation a body that does nothing
// and answers false, null, zero or empty (the link URL itself, the
// framework's plain undo stack, no write check), so that a fake overrides
// only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_SERVICEFAKES_H
#define APPLICATION_SHELL_TESTS_SERVICEFAKES_H

#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/ExportServices.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/KeywordEditServices.h"
#include "application/shell/MetadataFieldServices.h"
#include "application/shell/PreferenceFieldGroups.h"
#include "application/shell/PreviewItemActions.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/PreviewViewChoice.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeScriptServices : public ScriptServices {
public:
  // Answers null, so the code under test takes its path for having no navigation bar. A test that
  // needs the live object overrides this and decides who owns it.
  NbCore::LiveObject* MakeNavbar(BrowserDocument&, int32_t) override { return nullptr; }
  void StartScripting(unsigned long) override {}
  void StopScripting() override {}
  // Hands back the argument instead of an empty string, so a caller goes on with the link it
  // passed in, as if nothing needed resolving.
  Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url) override { return url; }
  bool SendScriptAppEvent(const char*) override { return false; }
  // The result string is left untouched along with the false, so a caller sees whatever it held
  // before the call. A null pointer for it is fine here, since it is not dereferenced.
  bool ExecuteScript(const Tarvo::CString&, Tarvo::CString*) override { return false; }
  bool SendPaneDocumentEvent(BrowserWindow*, const char*, const char*, const char*) override {
    return false;
  }
  // The map is passed by reference but neither read nor filled; an override that stands for a
  // script's answer can write to it.
  bool SendPaneThumbnailEvent(BrowserWindow*, const boost::shared_ptr<KelvraCore::KelvraNode>&,
                              const char*, std::map<Tarvo::CString, Tarvo::CString>&) override {
    return false;
  }
  bool ScriptUICommand(const Tarvo::CCommandMessage&) override { return false; }
  bool InstallStartupScript(const Tarvo::CString&) override { return false; }
  bool ScriptUIValue(const Tarvo::CValueMessage&) override { return false; }
};

/// Starts nothing and answers false or null.
class FakeOperatorRunners : public OperatorRunners {
public:
  // The operator is not started and no reference to it is kept, so the fake does not prolong its
  // life. A test that needs the operator's effects must run it in an override.
  bool RunModal(const OperatorRef&, void*) override { return false; }
  // No thread is started, so nothing reports completion later. A test that waits for the operator
  // to finish would wait in vain without an override.
  bool RunInBackground(const OperatorRef&) override { return false; }
  void* MakeProgressDialog(const OperatorRef&, void*) override { return nullptr; }
  // Takes any window pointer, including the null that MakeProgressDialog answers above, because it
  // does not look at it.
  void WatchOperator(void*, const OperatorRef&) override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakeExportServices : public ExportServices {
public:
  void LoadExportServices(ShellDocument*) override {}
  void DeleteExportProgressWindow() override {}
  // Answers that no job is running, so the path that deals with unfinished exports is reached only
  // through an override.
  bool ExportJobsRunning() override { return false; }
  void ExportQuitting() override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakeDialogServices : public DialogServices {
public:
  void LoadFileAssociations() override {}
  // Start and stop are not paired or counted here; a test that checks their order must record both
  // calls itself.
  void CoreStarted() override {}
  void CoreStopped() override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakeRemotePanelServices : public RemotePanelServices {
public:
  // Neither the panel nor the dock is touched, so the dock gains no pane and the caller gets null.
  Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel&, Tarvo::CTabDock&) override { return nullptr; }
  void RegisterFavorites() override {}
  // False reads as a server that did not start. Override it with true to test what follows a
  // successful start.
  bool StartServer() override { return false; }
  void BroadcastPreferences() override {}
  // Keeps no pause state, so a PauseAll without its ResumeAll goes unnoticed unless a test counts
  // the calls.
  void PauseAll() override {}
  void NotifyPurgeAll() override {}
  void ResumeAll() override {}
  void Terminate() override {}
  void NotifyQuit() override {}
  void StopLink() override {}
  void SelectItems(const boost::shared_ptr<KelvraCore::KelvraNode>&, const KelvraCore::NodeList&,
                   const Tarvo::CString&) override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakeFavoritesServices : public FavoritesServices {
public:
  void LoadFavorites() override {}
  void DeleteFavorites() override {}
  // The listener is not remembered, so it gets no messages through this fake, and RemoveListener
  // needs no earlier AddListener.
  void AddListener(Tarvo::CMessenger*) override {}
  void RemoveListener(Tarvo::CMessenger*) override {}
  // Answers false for every message, so code that asks this first treats none of them as a
  // favorites notice.
  bool IsNotice(const Tarvo::CMessage&) override { return false; }
  // The empty list does not depend on the argument; each call returns a fresh vector that the
  // caller may change.
  std::vector<Tarvo::CString> PlaceURIs(int32_t) override { return {}; }
};

/// Does nothing and answers false, null, zero or empty.
class FakeBrowserServices : public BrowserServices {
public:
  // Opening gives null and leaves no trace: CurrentBrowserDocument below still answers null. A
  // test that needs an open document has to override both so that they agree.
  ShellDocument* OpenBrowserDocument(const ApplicationServices&, BrowserTarget,
                                     const Tarvo::CString&) override {
    return nullptr;
  }
  void CloseBrowserDocument(ShellDocument*) override {}
  ShellDocument* CurrentBrowserDocument() override { return nullptr; }
  // An empty shared pointer, whatever document is passed; it must be tested before it is
  // dereferenced.
  boost::shared_ptr<KelvraCore::KelvraNode> FolderNodeOf(ShellDocument*) override { return {}; }
  bool RunsOperation(ShellDocument*) override { return false; }
  void SetJobStatusText(ShellDocument*, const Tarvo::CString&) override {}
  BrowserMenuState MenuState() override { return {}; }
  // Zero even for a real document, so a caller cannot count on a group holding at least the
  // document itself.
  int32_t WindowGroupSize(ShellDocument*) override { return 0; }
  void RepaintBrowserWindows() override {}
  void RefreshGloamPresetMenus() override {}
  void RecentFoldersChanged(int32_t) override {}
  // Unlike the other factories here this one returns a real object. Each call allocates a new
  // stack and the fake keeps no pointer to it, so releasing it falls to the receiver.
  Tarvo::CTaskStack* MakeTaskStack() override { return new Tarvo::CTaskStack(); }
  // Answers null, so a test whose code works on the menu bar must supply one.
  Tarvo::CMenuBar* MakeMainMenuBar() override { return nullptr; }
  void SetStatusText(const Tarvo::CString&) override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakePreviewPanelServices : public PreviewPanelServices {
public:
  void RefreshPreviewPanels(const KelvraCore::NoticeRef&) override {}
  void ReleaseNodeMedia(const boost::shared_ptr<KelvraCore::KelvraNode>&) override {}
  void ShowSelectionAnew(ShellDocument*) override {}
  // The rectangle is not written. After the false it still holds the caller's own earlier values,
  // which are not window bounds.
  bool SourceWindowBounds(ShellDocument*, Tarvo::CRectL&) override { return false; }
  void SuspendPreviewPanels() override {}
  void ResumePreviewPanels() override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakePreviewItemActions : public PreviewItemActions {
public:
  void Rotate(const Node&, int32_t) override {}
  void Label(const Node&, int32_t) override {}
  void Rate(const Node&, int32_t) override {}
  // No rating is read or changed and the amount is not checked against a range, so a node looks
  // the same after the call as before it.
  void AdjustRating(const Node&, int32_t) override {}
  void ToggleRating(const Node&) override {}
  void OpenInRawConverter(const KelvraCore::NodeList&) override {}
  void Open(const KelvraCore::NodeList&) override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakePreviewViewChoice : public PreviewViewChoice {
public:
  // False means that the check fails; a test of the views that depend on it overrides this with
  // true.
  bool PassesGraphicsCheck() override { return false; }
};

/// Does nothing and answers false, null, zero or empty.
class FakeMetadataFieldServices : public MetadataFieldServices {
public:
  // Stays empty even after SetMetadataGroups, which drops what it is given. A test of a round trip
  // must store the groups in its own fake.
  PreferenceFieldGroupList MetadataGroups() override { return {}; }
  void SetMetadataGroups(const PreferenceFieldGroupList&) override {}
  void RebuildMetadataPanels() override {}
};

/// Does nothing and answers false, null, zero or empty.
class FakeKeywordEditServices : public KeywordEditServices {
public:
  void AddKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                  const Tarvo::CString&, bool) override {}
  void RemoveKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                     const std::vector<Tarvo::CString>&, bool) override {}
  void SetProperty(const Node&, const Tarvo::CString&, const Tarvo::CString&,
                   const Tarvo::CString&) override {}
  void ScheduleCommit(BrowserWindow*) override {}
  // Stays false after AddKeyword, RemoveKeyword and SetProperty, since these queue nothing, so
  // there is never an edit waiting for a commit here.
  bool HasPendingEdits() override { return false; }
  // Answers the named constant for no check instead of a bare zero, for any window including null.
  int WriteCheck(BrowserWindow*) override { return kNoWriteCheck; }
};

/// Does nothing and answers false, null, zero or empty.
class FakeBrowserDocumentHost : public BrowserDocumentHost {
public:
  ShellDocument* NewDocument(const ApplicationServices&, const Tarvo::CString&, ShellDocument*,
                             int32_t, SynchronizedWindowGroup*) override {
    return nullptr;
  }
  ShellDocument* CurrentDocument() override { return nullptr; }
  // Answers null. ApplyGroupWorkspace accepts that null group and leaves the workspace it is
  // handed unwritten.
  SynchronizedWindowGroup* MakeWindowGroup(ShellDocument*) override { return nullptr; }
  void ApplyGroupWorkspace(SynchronizedWindowGroup*, const Tarvo::CString&,
                           BrowserWorkspace*) override {}
  bool RevealInOpenDocument(const Tarvo::CString&, const Tarvo::CString&) override { return false; }
  bool HasAdapter(ShellDocument*) override { return false; }
  Tarvo::CString PathOf(ShellDocument*) override { return Tarvo::CString(); }
  // Empty even after SetRequestTag, because the tag is not kept. Code that finds a document by its
  // tag therefore needs a fake that overrides both.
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
  bool OpenCollection(const Tarvo::CString&) override { return false; }
  void BringToFront(ShellDocument*, bool) override {}
  // Does not follow Minimize or Expand: a document just minimized still answers that it is not
  // collapsed.
  bool IsCollapsed(ShellDocument*) override { return false; }
  void Expand(ShellDocument*) override {}
  void Minimize(ShellDocument*) override {}
  void LeaveFloatingGroup(ShellDocument*) override {}
  void RestoreFloatingGroup(ShellDocument*) override {}
  void PrepareForClosing(ShellDocument*) override {}
  // False, so code that saves before closing sees a save that did not succeed.
  bool SaveState(ShellDocument*) override { return false; }
  bool ExecuteMenuCommand(ShellDocument*, const Tarvo::CString&) override { return false; }
  bool ScriptMenuCommand(uint32_t) override { return false; }
  // Opens nothing and sends nothing to the messenger, so a caller that waits for word from it gets
  // none.
  void OpenNodes(const ApplicationServices&, Tarvo::CMessenger*, const KelvraCore::NodeList&,
                 bool) override {}
  bool ContinueOpen(const Tarvo::CMessage&) override { return false; }
};

/// Does nothing and answers false, null, zero or empty.
class FakePresentationHost : public PresentationHost {
public:
  ShellDocument* NewSlideshow(ShellDocument*, const ShowOptions&, bool) override { return nullptr; }
  ShellDocument* NewReview(ShellDocument*, const ShowOptions&) override { return nullptr; }
  // False even straight after NewSlideshow, which made no document. Tests of a running show
  // override the two together.
  bool SlideshowRunning(ShellDocument*) override { return false; }
  ShellDocument* SourceOf(ShellDocument*) override { return nullptr; }
  void StopSlideshow(ShellDocument*, bool) override {}
  void CloseReview(ShellDocument*, bool) override {}
  void DeleteFullscreen(ShellDocument*) override {}
  void ShowBackdrop(ShellDocument*, bool) override {}
  bool SlideshowIsCurrent() override { return false; }
  void ShowInSlideshow(const Tarvo::CString&, const Tarvo::CString&) override {}
  bool IsPresentationTarget(Tarvo::CMessenger*) override { return false; }
};

/// Does nothing and answers false, null, zero or empty.
class FakeScriptEventHost : public ScriptEventHost {
public:
  // The event name is not read, so no name is rejected and an unknown one gives the same false.
  bool DocumentEvent(ShellDocument*, const char*) override { return false; }
  bool ThumbnailEvent(const KelvraCore::KelvraNodeRef&, ShellDocument*, const char*,
                      const Tarvo::CString&) override {
    return false;
  }
};

/// Does nothing and answers false, null, zero or empty.
class FakeOperationWindowHost : public OperationWindowHost {
public:
  // Despite the name nothing is freed. A dialog or window that a test passes in still belongs to
  // the test, which must delete it or override this.
  void DeleteDialog(Tarvo::CProgressDialog*, Tarvo::CWindow*) override {}
  // The thread is neither joined nor deleted; the same ownership holds as for the dialogs above.
  void DeleteBackgroundThread(Tarvo::CThread*) override {}
  void DeleteAllDialogs() override {}
};

} // namespace KelvraUI

#endif
