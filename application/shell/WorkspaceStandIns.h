//===- application/shell/WorkspaceStandIns.h - Workspaces of the browser ---===//
//
// STAND-IN for the browser window's workspaces (BrowserWorkspace, a named
// window layout with its key number, and XmlWorkspace, one kept as a
// ".workspace" file), which the browser window's subsystem owns with the
// file format. Until they land a workspace is only its display name and
// key; a built-in one is named by its localised-string key, and a stored
// one loads when its file is a readable, non-empty regular file (display
// name: the file name less ".workspace"; key 13, none), unless a loader
// is installed.
//
// The folders: 0 the user's Workspaces folder, "Tovik/Kelvra
// ZS5/Workspaces" in the user's data folder ($XDG_DATA_HOME); 1 the
// shared one that extensions install, "share/kelvra/Workspaces" under the
// program's prefix (it may not exist).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_WORKSPACESTANDINS_H
#define APPLICATION_SHELL_WORKSPACESTANDINS_H

#include <cstdint>
#include <string>

#include "framework/text/CString.h"

namespace KelvraUI {

/// The key of a workspace that has none.
inline constexpr int32_t kNoWorkspaceKey = 13;

class BrowserWorkspace {
public:
  /// A built-in workspace: keys 0 to 7 name the eight built-in layouts.
  explicit BrowserWorkspace(int32_t key);
  BrowserWorkspace(const Tarvo::CString& displayName, int32_t key)
      : fDisplayName(displayName), fKind(key) {}
  virtual ~BrowserWorkspace() = default;

  const Tarvo::CString& GetDisplayName() const { return fDisplayName; }
  int32_t GetKind() const { return fKind; }

protected:
  Tarvo::CString fDisplayName;
  int32_t fKind = kNoWorkspaceKey;
};

class XmlWorkspace : public BrowserWorkspace {
public:
  /// fileName is the file's name in the folder (0 user, 1 shared).
  XmlWorkspace(const Tarvo::CString& fileName, int32_t folder);
  /// Reads the file; userFlag 0 for the user's folder, 1 for the shared.
  bool Load(int32_t userFlag);
  const Tarvo::CString& GetFileName() const { return fFileName; }

private:
  Tarvo::CString fFileName;
  int32_t fFolder;
};

/// The folder's path (0 user, 1 shared).
std::string GetWorkspaceFolder(int32_t folder);

/// Reads a stored workspace: its display name and key; false when it
/// cannot be read.
using WorkspaceLoader = bool (*)(const std::string& path, int32_t userFlag,
                                 Tarvo::CString& displayName, int32_t& key);
/// Installs a loader and folders (empty: the defaults; tests); answers the
/// loader it replaces.
WorkspaceLoader SetWorkspaceLoader(WorkspaceLoader loader);
void SetWorkspaceFolders(const std::string& user, const std::string& shared);

} // namespace KelvraUI

#endif
