//===- application/shell/Workspaces.h - The application's workspace lists --===//
//
// Every workspace the program knows, in three lists: the eight built-in
// ones (standard), the files of the user's Workspaces folder (user) and
// those of the shared folder that extensions install (extension). Menus,
// the workspace switcher, scripts and new windows look workspaces up here
// by name or key and ask whether the folders changed.
//
//   listing     a reload re-reads a folder: names beginning "!!Last" are
//               never listed, nor, in the user's folder, hidden names
//               ("!!-", the program's saved states; letter case aside);
//               only "*.workspace" files count.
//   order       a workspace goes before the first of the list whose key is
//               not smaller; key 13 (none) goes last. Equal keys list
//               newest first.
//   lookups     by key: user, extension, then standard list; by name: the
//               display name in the user and extension lists, then in the
//               standard list also the identifier "$$$<name>" of a
//               built-in one.
//   clean-up    CleanWorkspacePrefs deletes the stored copies of built-in
//               workspaces from the user's folder (entries of the folder
//               itself, never following a symbolic link) and forgets the
//               last workspace's name.
//
// Folder times are modification times in nanoseconds. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_WORKSPACES_H
#define APPLICATION_SHELL_WORKSPACES_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/shell/WorkspaceServices.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class ApplicationServices;

using WorkspaceList = std::vector<BrowserWorkspace*>;

class WorkspaceLists {
public:
  /// The workspaces are made, read and deleted by the services' workspace
  /// part (the application's, which outlive the lists).
  explicit WorkspaceLists(const ApplicationServices& services) : fServices(services) {}
  WorkspaceLists(const WorkspaceLists&) = delete;
  WorkspaceLists& operator=(const WorkspaceLists&) = delete;

  /// The eight built-in workspaces, keys 0 to 7 (start-up).
  void CreateStandardWorkspaces();
  void CleanWorkspacePrefs();
  void DeleteWorkspaces();
  WorkspaceList GetStandardWorkspaces() const;
  WorkspaceList ListUserWorkspaces(bool reload);
  /// time gets the folder's modification time when it was re-read.
  WorkspaceList LoadUserWorkspaces(bool reload, int64_t& time);
  WorkspaceList ListExtensionWorkspaces(bool reload);
  WorkspaceList LoadExtensionWorkspaces(bool reload, int64_t& time);
  BrowserWorkspace* FindWorkspaceByName(const Tarvo::CString& name) const;
  BrowserWorkspace* FindWorkspaceByKey(int32_t key) const;
  bool HasWorkspace(const Tarvo::CString& name) const { return FindWorkspaceByName(name) != nullptr; }
  bool HasUserWorkspaces() const { return !fUserWorkspaces.empty(); }
  bool WorkspacesChangedSince(int64_t userTime, int64_t sharedTime) const;
  void SetWorkspacesDirty(bool dirty);
  bool AreWorkspacesDirty() const { return fWorkspacesDirty; }
  /// The lists take ownership (deleted through the installed calls).
  void InsertUserWorkspace(BrowserWorkspace* workspace);
  void InsertExtensionWorkspace(BrowserWorkspace* workspace);

private:
  /// Deletes with the call that made it.
  /// The services that made the workspace delete it.
  struct Deleter {
    WorkspaceServices* services = nullptr;
    void operator()(BrowserWorkspace* workspace) const {
      if (services != nullptr)
        services->Destroy(workspace);
    }
  };
  using Owned = std::vector<std::unique_ptr<BrowserWorkspace, Deleter>>;
  void Insert(Owned& list, BrowserWorkspace* workspace);
  static WorkspaceList Copy(const Owned& list);

  const ApplicationServices& fServices;
  Owned fStandardWorkspaces;
  Owned fUserWorkspaces;
  Owned fExtensionWorkspaces;
  bool fWorkspacesDirty = true;
};

/// "!!-" in front, unless there already.
Tarvo::CString MakeHiddenWorkspaceName(const Tarvo::CString& name);
/// The name less a leading "!!-".
Tarvo::CString StripHiddenWorkspaceName(const Tarvo::CString& name);
/// "$$$Essentials" for "$$$/Kelvra/Workspace/Essentials=Essentials"; any
/// other name is its own identifier.
Tarvo::CString MakeWorkspaceID(const Tarvo::CString& name);
/// The workspace new browser windows start with: the last one's stored
/// (hidden) copy when there is one, else the last one itself when stored
/// or built in, else "!!LastMenu".
Tarvo::CString GetStartupWorkspaceName();

} // namespace KelvraUI

#endif
