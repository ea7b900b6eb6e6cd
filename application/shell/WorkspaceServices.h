//===- application/shell/WorkspaceServices.h - Workspaces the lists hold --===//
//
// The application keeps its workspace lists here, but the workspaces
// themselves (BrowserWorkspace, a named window layout, and XmlWorkspace,
// one kept as a ".workspace" file) belong to the browser window, above the
// shell. The lists hold them as handles and reach them through the
// application's WorkspaceServices, which the browser implements
// (GetBrowserWorkspaces) and the program's entry hands to the application:
// making a built-in one by number, reading a stored one, its display name
// and key, deleting it, and telling the workspace switcher that the
// workspaces changed. An application given none makes and reads
// nothing, answers an empty name and key 13 (none), and deletes nothing.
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
#ifndef APPLICATION_SHELL_WORKSPACESERVICES_H
#define APPLICATION_SHELL_WORKSPACESERVICES_H

#include <cstdint>
#include <string>

#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWorkspace;

/// The key of a workspace that has none.
inline constexpr int32_t kNoWorkspaceKey = 13;

class WorkspaceServices {
public:
  virtual ~WorkspaceServices() = default;

  /// Built-in number 0 to 7.
  virtual BrowserWorkspace* MakeBuiltIn(int32_t number) = 0;
  /// The workspace of that file in the folder (0 user, 1 extensions), read;
  /// null when it does not load.
  virtual BrowserWorkspace* LoadFile(const Tarvo::CString& fileName, int32_t folder) = 0;
  virtual Tarvo::CString DisplayName(const BrowserWorkspace& workspace) = 0;
  virtual int32_t KeyIndex(const BrowserWorkspace& workspace) = 0;
  virtual void Destroy(BrowserWorkspace* workspace) = 0;
  /// The workspaces became dirty: the switcher rebuilds its names.
  virtual void WorkspacesChanged() = 0;
};

/// The services' name of the workspace: empty for null.
Tarvo::CString GetWorkspaceDisplayName(WorkspaceServices& services,
                                       const BrowserWorkspace* workspace);

/// The folder's path (0 user, 1 extensions); empty when there is none.
std::string GetWorkspaceFolder(int32_t folder);
/// Other folders (empty: the defaults; tests).
void SetWorkspaceFolders(const std::string& user, const std::string& shared);

} // namespace KelvraUI

#endif
