//===- application/shell/WorkspaceServices.cpp - Workspaces the lists hold -===//
#include "application/shell/WorkspaceServices.h"

#include "application/shell/ApplicationServices.h"

#include <sys/stat.h>

#include <cstdlib>

namespace KelvraUI {

namespace {

// Turns a folder number into a path. A folder set through SetWorkspaceFolders wins; without one
// the environment is read again on each call, so a changed variable or a newly made extensions
// folder counts at once. The user path is built without looking at the disk, while the extensions
// path is answered only when the folder exists.
std::string gUserFolder;
std::string gSharedFolder;

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExtensionsFolder() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dirs != nullptr && *dirs != 0 ? dirs : "/usr/local/share/:/usr/share/";
  size_t start = 0;
  // A list ending in a colon gives one last empty entry, which is skipped; start then passes the
  // size and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos)
      end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    // "/usr/share/" becomes "/usr/share", so the join adds a single slash; a bare "/" is kept, as
    // it would otherwise count as empty.
    while (entry.size() > 1 && entry.back() == '/')
      entry.pop_back();
    // Relative entries are not meant for us.
    if (entry.empty() || entry[0] != '/')
      continue;
    const std::string folder = entry + "/Tovik/Kelvra ZS5 Extensions/Workspaces";
    if (IsFolder(folder))
      return folder;
  }
  return std::string();
}

} // namespace

Tarvo::CString GetWorkspaceDisplayName(WorkspaceServices& services,
                                       const BrowserWorkspace* workspace) {
  return workspace != nullptr ? services.DisplayName(*workspace) : Tarvo::CString();
}

std::string GetWorkspaceFolder(int32_t folder) {
  if (folder == 1)
    return gSharedFolder.empty() ? ExtensionsFolder() : gSharedFolder;
  if (folder != 0)
    return std::string();
  if (!gUserFolder.empty())
    return gUserFolder;
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  // A relative or empty value counts as unset; with neither variable usable the answer is empty,
  // not a path relative to the working directory.
  if (data != nullptr && *data == '/')
    base = data;
  else if (home != nullptr && *home == '/')
    base = std::string(home) + "/.local/share";
  return base.empty() ? base : base + "/Tovik/Kelvra ZS5/Workspaces";
}

void SetWorkspaceFolders(const std::string& user, const std::string& shared) {
  gUserFolder = user;
  gSharedFolder = shared;
}

} // namespace KelvraUI
