//===- application/shell/tests/DocumentHostFakes.h ------------------------===//
//
// A base for the tests' fakes of the document hosts
// (application/shell/DocumentHost.h): every operation has a body that does
// nothing and answers false, null, zero or empty, so that a fake overrides
// only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_DOCUMENTHOSTFAKES_H
#define APPLICATION_SHELL_TESTS_DOCUMENTHOSTFAKES_H

#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeBrowserDocumentHost : public BrowserDocumentHost {
public:
  ShellDocument* NewDocument(const ApplicationServices&, const Tarvo::CString&, ShellDocument*,
                             int32_t, SynchronizedWindowGroup*) override {
    return nullptr;
  }
  ShellDocument* CurrentDocument() override { return nullptr; }
  SynchronizedWindowGroup* MakeWindowGroup(ShellDocument*) override { return nullptr; }
  void ApplyGroupWorkspace(SynchronizedWindowGroup*, const Tarvo::CString&,
                           BrowserWorkspace*) override {}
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

/// Does nothing and answers false, null, zero or empty.
class FakePresentationHost : public PresentationHost {
public:
  ShellDocument* NewSlideshow(ShellDocument*, const ShowOptions&, bool) override { return nullptr; }
  ShellDocument* NewReview(ShellDocument*, const ShowOptions&) override { return nullptr; }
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
  bool DocumentEvent(ShellDocument*, const char*) override { return false; }
  bool ThumbnailEvent(const KelvraCore::KelvraNodeRef&, ShellDocument*, const char*,
                      const Tarvo::CString&) override {
    return false;
  }
};

/// Does nothing and answers false, null, zero or empty.
class FakeOperationWindowHost : public OperationWindowHost {
public:
  void DeleteDialog(Tarvo::CProgressDialog*, Tarvo::CWindow*) override {}
  void DeleteBackgroundThread(Tarvo::CThread*) override {}
  void DeleteAllDialogs() override {}
};

} // namespace KelvraUI

#endif
