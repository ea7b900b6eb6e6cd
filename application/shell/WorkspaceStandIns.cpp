//===- application/shell/WorkspaceStandIns.cpp - Workspaces of the browser ===//
#include "application/shell/WorkspaceStandIns.h"

#include <sys/stat.h>

#include <cstdlib>
#include <iterator>
#include <unistd.h>

#include "platform/app/PlatBundle.h"

namespace KelvraUI {

namespace {

// Keeps a workspace as a display name and a key. A built-in one takes its name from this table,
// where the position is the key, so the order must not change. A stored one starts without a name;
// XmlWorkspace::Load joins folder and file name and hands the path to the installed loader, or to
// LoadWorkspaceFile, which judges the file by its status and name and does not read its content.
const char* const kBuiltInWorkspaces[] = {
    "$$$/Kelvra/Workspace/Essentials=Essentials",
    "$$$/Kelvra/Workspace/LightTable=Light Table",
    "$$$/Kelvra/Workspace/Navigator=Folders",
    "$$$/Kelvra/Workspace/Metadata=Metadata",
    "$$$/Kelvra/Workspace/Keywords=Keywords",
    "$$$/Kelvra/Workspace/Horizontal=Filmstrip",
    "$$$/Kelvra/Workspace/Preview=Preview",
    "$$$/Kelvra/Workspace/Compact=Compact Mode Workspace",
};

const char kExtension[] = ".workspace";

WorkspaceLoader gLoader = nullptr;
std::string gUserFolder;
std::string gSharedFolder;

bool LoadWorkspaceFile(const std::string& path, int32_t, Tarvo::CString& displayName, int32_t& key) {
  struct stat st;
  // The outputs are written after these checks, so a file that fails them leaves the workspace's
  // name and key as they were.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 ||
      ::access(path.c_str(), R_OK) != 0)
    return false;
  std::string name = path.substr(path.find_last_of('/') + 1);
  // sizeof counts the closing zero, hence the 1 less: 10 characters. "Mine.workspace" has 14 and
  // is cut to "Mine"; a file named just ".workspace" is not longer than the extension and keeps
  // its name.
  if (name.size() > sizeof kExtension - 1 &&
      name.compare(name.size() - (sizeof kExtension - 1), std::string::npos, kExtension) == 0)
    name.resize(name.size() - (sizeof kExtension - 1));
  displayName = Tarvo::CString::FromUTF8(name);
  key = kNoWorkspaceKey;
  return true;
}

} // namespace

// A key outside the table is still stored, but the name stays empty.
BrowserWorkspace::BrowserWorkspace(int32_t key) : fKind(key) {
  if (key >= 0 && key < static_cast<int32_t>(std::size(kBuiltInWorkspaces)))
    fDisplayName = Tarvo::CString(kBuiltInWorkspaces[key]);
}

XmlWorkspace::XmlWorkspace(const Tarvo::CString& fileName, int32_t folder)
    : BrowserWorkspace(Tarvo::CString(), kNoWorkspaceKey), fFileName(fileName), fFolder(folder) {}

bool XmlWorkspace::Load(int32_t userFlag) {
  const std::string folder = GetWorkspaceFolder(fFolder);
  if (folder.empty())
    return false;
  const std::string path = folder + "/" + fFileName.UTF8String();
  // The loader fills the base class's name and key in place.
  return (gLoader != nullptr ? gLoader : &LoadWorkspaceFile)(path, userFlag, fDisplayName, fKind);
}

std::string GetWorkspaceFolder(int32_t folder) {
  // Any number but 1 means the user's folder.
  if (folder == 1)
    return gSharedFolder.empty() ? plat::app::MainBundle().prefix + "/share/kelvra/Workspaces"
                                 : gSharedFolder;
  if (!gUserFolder.empty())
    return gUserFolder;
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (data != nullptr && *data == '/')
    base = data;
  else if (home != nullptr && *home == '/')
    base = std::string(home) + "/.local/share";
  return base.empty() ? base : base + "/Tovik/Kelvra ZS5/Workspaces";
}

WorkspaceLoader SetWorkspaceLoader(WorkspaceLoader loader) {
  // Null stands for LoadWorkspaceFile, both as the answer and as the argument, so handing the
  // answer back restores the earlier state.
  WorkspaceLoader previous = gLoader;
  gLoader = loader;
  return previous;
}

void SetWorkspaceFolders(const std::string& user, const std::string& shared) {
  gUserFolder = user;
  gSharedFolder = shared;
}

} // namespace KelvraUI
