//===- application/shell/WorkspaceCalls.h - Workspaces the lists hold -----===//
//
// The application keeps its workspace lists here, but the workspaces
// themselves (BrowserWorkspace, a named window layout, and XmlWorkspace,
// one kept as a ".workspace" file) belong to the browser window, above the
// shell. The lists hold them as handles and reach them through one set of
// calls that the browser installs at start (InstallWorkspaces): making a
// built-in one by number, reading a stored one, its display name and key,
// and deleting it. Without calls nothing is made or read, a name is empty
// and a key is 13 (none).
//
// The folders: 0 the user's Workspaces folder, "Tovik/Kelvra ZS5/Workspaces"
// in the user's data folder ($XDG_DATA_HOME, else ~/.local/share); 1 the
// one that extensions install, "Tovik/Kelvra ZS5 Extensions/Workspaces"
// under the first $XDG_DATA_DIRS entry (default /usr/local/share and
// /usr/share) that has it, read only; empty when none has it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_WORKSPACECALLS_H
#define APPLICATION_SHELL_WORKSPACECALLS_H

#include <cstdint>
#include <string>

#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWorkspace;

/// The key of a workspace that has none.
inline constexpr int32_t kNoWorkspaceKey = 13;

struct WorkspaceCalls {
  /// Built-in number 0 to 7.
  BrowserWorkspace* (*makeBuiltIn)(int32_t number) = nullptr;
  /// The workspace of that file in the folder (0 user, 1 extensions), read;
  /// null when it does not load.
  BrowserWorkspace* (*loadFile)(const Tarvo::CString& fileName, int32_t folder) = nullptr;
  Tarvo::CString (*displayName)(const BrowserWorkspace& workspace) = nullptr;
  int32_t (*keyIndex)(const BrowserWorkspace& workspace) = nullptr;
  void (*destroy)(BrowserWorkspace* workspace) = nullptr;
};

/// Installs the calls; answers those it replaces.
WorkspaceCalls SetWorkspaceCalls(const WorkspaceCalls& calls);
const WorkspaceCalls& GetWorkspaceCalls();

/// Empty for null or without the call.
Tarvo::CString GetWorkspaceDisplayName(const BrowserWorkspace* workspace);
/// 13 for null or without the call.
int32_t GetWorkspaceKeyIndex(const BrowserWorkspace* workspace);

/// The folder's path (0 user, 1 extensions); empty when there is none.
std::string GetWorkspaceFolder(int32_t folder);
/// Other folders (empty: the defaults; tests).
void SetWorkspaceFolders(const std::string& user, const std::string& shared);

} // namespace KelvraUI

#endif
