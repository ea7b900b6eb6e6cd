//===- application/browser/WindowWorkspaceState.cpp - The window's workspace ===//
//
// Applying a workspace by name after keeping the layout it leaves, the
// window's place in a stored workspace, the last-used name and button.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowWorkspaceState.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/browser/XmlWorkspace.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/Workspaces.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Null without an application as well as for an unknown name; callers treat both alike.
BrowserWorkspace* FindListedWorkspace(const ApplicationServices& services, const CString& name) {
  PApplication* app = services.Application();
  return app != nullptr ? app->Workspaces().FindWorkspaceByName(name) : nullptr;
}

} // namespace

WindowWorkspaceState::WindowWorkspaceState(BrowserWindow& window)
    : fWindow(window), fCurrentWorkspace(std::make_unique<BrowserWorkspace>()) {}
// Defined here because the unique_ptr needs the complete BrowserWorkspace to delete it, and the
// header only declares that class.
WindowWorkspaceState::~WindowWorkspaceState() = default;

// Names ---------------------------------------------------------------------------------------

CString WindowWorkspaceState::GetWorkspaceName() const { return fCurrentWorkspace->GetDisplayName(); }

void WindowWorkspaceState::SetWorkspaceName(const CString& name) {
  std::vector<WorkspaceSettings>& records = fCurrentWorkspace->Records();
  // A workspace without records gets one first, so the name has somewhere to go.
  if (records.empty())
    records.emplace_back();
  records[0].name = name;
}

// Applying by name -------------------------------------------------------------------------------

void WindowWorkspaceState::ApplyWorkspace(const CString& name) {
  BrowserDocument* const document = fWindow.GetDocument();
  if (document == nullptr)
    return;
  // The stored copy is looked up under the hidden form of the identifier, the listed workspace
  // under the name as given.
  const CString id = MakeHiddenWorkspaceName(MakeWorkspaceID(name));
  bool applied = false;
  if (WorkspaceFileExists(id)) {
    // The layout must be captured before Apply replaces it.
    SaveLastWorkspace(fSaveLayoutWithWorkspace);
    XmlWorkspace stored(id);
    applied = stored.Apply(document, true, false);
  } else {
    BrowserWorkspace* listed = FindListedWorkspace(fWindow.GetServices(), name);
    // Checked before the capture, so an unknown name leaves the stored layouts as they are too.
    if (listed == nullptr)
      return;
    SaveLastWorkspace(fSaveLayoutWithWorkspace);
    applied = listed->Apply(document, true, false);
  }
  // After a failed Apply the captured layout stays stored, but button, preference and broadcast
  // are skipped.
  if (!applied)
    return;
  SetLastButtonUsed(0);
  if (PPreferences* prefs = GetPreferences())
    prefs->SetWorkspaceLastName(id, true);
  document->SendBroadcast(Tarvo::CBroadcast(DocumentNotes::CurrentWorkspace()));
  // The switcher shows the window's workspace selected.
  if (auto* switcher = dynamic_cast<WorkspaceSwitcherFrame*>(fWindow.FindChildPane(Tarvo::CObjID("Browser/Switcher/Frame"), true)))
    switcher->Rebuild();
}

void WindowWorkspaceState::SaveLastWorkspace(bool withBounds) {
  BrowserDocument* const document = fWindow.GetDocument();
  if (document == nullptr)
    return;
  auto capture = [&](const CString& name) {
    XmlWorkspace workspace(name);
    // Set before Capture runs, so the record is already marked when the layout is taken.
    if (withBounds)
      workspace.Records()[0].hasBounds = true;
    workspace.Capture(document);
  };
  // The identifier first: capturing "!!LastMenu" leaves the window as it is.
  const CString id = document->GetWorkspaceID();
  capture(CString("!!LastMenu"));
  // A document without a workspace identifier is captured under "!!LastMenu" alone.
  if (!id.IsEmpty())
    capture(MakeHiddenWorkspaceName(id));
}

// Leaves out untouched when it returns false. A stored copy that fails to load or holds no records
// falls through to the listed workspace.
bool WindowWorkspaceState::GetWorkspaceSettings(const CString& name, WorkspaceSettings& out) const {
  const CString hidden = MakeHiddenWorkspaceName(name);
  if (WorkspaceFileExists(hidden)) {
    XmlWorkspace stored(hidden);
    if (stored.Load(0)) {
      size_t index = 0;
      if (SynchronizedWindowGroup* group = fWindow.GetWindowGroup()) {
        const int32_t at = group->IndexOf(&fWindow);
        // A window outside the group or beyond the stored records takes the first: the third
        // window, at 2, in a workspace of two records gets record 0.
        if (at >= 0 && static_cast<size_t>(at) < stored.Records().size())
          index = static_cast<size_t>(at);
      }
      if (!stored.Records().empty()) {
        out = stored.Records()[index];
        return true;
      }
    }
  }
  BrowserWorkspace* listed = FindListedWorkspace(fWindow.GetServices(), name);
  if (listed == nullptr || listed->Records().empty())
    return false;
  // For a listed workspace the window's place in the group is not considered.
  out = listed->Records()[0];
  return true;
}

void WindowWorkspaceState::SetLastButtonUsed(int32_t index) {
  PPreferences* prefs = GetPreferences();
  // The member starts at -1, so the first call fetches the stored button before comparing. If 2 is
  // stored and 2 is passed, nothing is written.
  if ((fLastButtonUsed < 0 || fLastButtonUsed > 3) && prefs != nullptr)
    fLastButtonUsed = prefs->GetLastButtonUsed();
  if (index == fLastButtonUsed)
    return;
  fLastButtonUsed = index;
  if (prefs != nullptr)
    prefs->SetLastButtonUsed(index, true);
}


bool WindowWorkspaceState::ApplyLastMenuWorkspace(bool usePreferenceBounds) {
  BrowserDocument* const document = fWindow.GetDocument();
  // The stored copy of the workspace last chosen, else the built-in one.
  const CString name = GetStartupWorkspaceName();
  bool applied = false;
  // A search held to position 0 is a test of the prefix. A name with it is looked up in the list,
  // then replaced by "!!LastMenu"; other names are taken as stored workspaces directly.
  if (name.UTF8String().rfind("$$$", 0) == 0) {
    if (BrowserWorkspace* listed = FindListedWorkspace(fWindow.GetServices(), name))
      applied = listed->Apply(document, true, usePreferenceBounds);
    else
      applied = XmlWorkspace(CString("!!LastMenu")).Apply(document, true, usePreferenceBounds);
  } else {
    applied = XmlWorkspace(name).Apply(document, true, usePreferenceBounds);
  }
  // The default still gives the window a layout, but the result stays false so the caller can
  // tell.
  if (!applied)
    BrowserWorkspace().Apply(document, true, usePreferenceBounds);
  return applied;
}

} // namespace KelvraUI
