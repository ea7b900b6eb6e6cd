//===- application/browser/WindowWorkspaceState.h - The window's workspace ===//
//
// WindowWorkspaceState is what a browser window keeps of its workspaces:
// the records of the workspace last applied (Essentials at first), whether
// the applied record carried bounds and a sort, and the workspace button
// the switcher shows as current. It applies workspaces by name to the
// window's document and captures the layout the window leaves. The window
// owns one.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWWORKSPACESTATE_H
#define APPLICATION_BROWSER_WINDOWWORKSPACESTATE_H

#include <cstdint>
#include <memory>

#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWindow;
class BrowserWorkspace;
struct WorkspaceSettings;

class WindowWorkspaceState {
public:
  explicit WindowWorkspaceState(BrowserWindow& window);
  ~WindowWorkspaceState();
  WindowWorkspaceState(const WindowWorkspaceState&) = delete;
  WindowWorkspaceState& operator=(const WindowWorkspaceState&) = delete;

  /// The records of the workspace last applied (Essentials at first).
  BrowserWorkspace& GetCurrentWorkspace() const { return *fCurrentWorkspace; }
  /// Whether the applied record carried bounds (kept with the layout).
  bool GetSaveLayoutWithWorkspace() const { return fSaveLayoutWithWorkspace; }
  void SetSaveLayoutWithWorkspace(bool on) { fSaveLayoutWithWorkspace = on; }
  /// Whether the applied record carried a sort (captured with the layout).
  bool GetWorkspaceOption() const { return fWorkspaceOption; }
  void SetWorkspaceOption(bool on) { fWorkspaceOption = on; }
  /// The display name of the current workspace.
  Tarvo::CString GetWorkspaceName() const;
  /// Renames the current workspace's first record.
  void SetWorkspaceName(const Tarvo::CString& name);
  /// Applies the user's stored copy of the workspace when there is one,
  /// else the built-in one of that name, after keeping the layout it
  /// leaves; an unknown name changes nothing.
  void ApplyWorkspace(const Tarvo::CString& name);
  /// Captures the layout into "!!LastMenu" and the current workspace's
  /// hidden copy (the first record given bounds when withBounds).
  void SaveLastWorkspace(bool withBounds);
  /// The record of the window's place in the named workspace (its stored
  /// copy first, else the built-in one); false when there is none.
  bool GetWorkspaceSettings(const Tarvo::CString& name, WorkspaceSettings& out) const;
  /// The workspace button the switcher shows as current (0 to 3).
  void SetLastButtonUsed(int32_t index);
  /// Applies the workspace last chosen from the menu (its stored copy when
  /// there is one), else the default one; whether the chosen one applied.
  bool ApplyLastMenuWorkspace(bool usePreferenceBounds);

private:
  BrowserWindow& fWindow;
  std::unique_ptr<BrowserWorkspace> fCurrentWorkspace;
  bool fSaveLayoutWithWorkspace = false;
  bool fWorkspaceOption = false;
  int32_t fLastButtonUsed = -1;
};

} // namespace KelvraUI

#endif
