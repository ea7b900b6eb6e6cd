//===- application/shell/Workspaces.cpp - The application's workspace lists ===//
#include "application/shell/Workspaces.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Holds three owning lists of workspaces and hands out plain pointers into them. The built-in list
// is filled through the services by number; the other two are filled by reading a folder, passing
// each accepted file to the services and inserting the result by key. Callers keep the folder
// times that a reload reports and give them to WorkspacesChangedSince to learn whether another
// reload is due. The free functions at the end convert between the full, identifier and hidden
// forms of a name, which the start-up choice chains together.
const char kHiddenPrefix[] = "!!-";
const char kLastPrefix[] = "!!Last";
const char kBuiltInPrefix[] = "$$$";
const char kWorkspaceExtension[] = ".workspace";

// Letter case is ignored here but not in WorkspaceEndsWith: "!!LAST.workspace" counts as a
// "!!Last" name, while "Mine.WORKSPACE" is not a workspace file.
bool WorkspaceStartsWith(const std::string& text, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return text.size() >= n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

bool WorkspaceEndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

/// The folder's entries, sorted by name; false when it cannot be read.
bool WorkspaceFolderEntries(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (dir == nullptr)
    return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes the insertion order, and so the place of workspaces
  // without a key, the same on each reload.
  std::sort(names.begin(), names.end());
  return true;
}

bool WorkspaceFolderTime(const std::string& folder, int64_t& time) {
  struct stat st;
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. On failure time keeps the
  // caller's value.
  time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool WorkspaceFileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void WorkspaceLists::CreateStandardWorkspaces() {
  fStandardWorkspaces.clear();
  WorkspaceServices& services = fServices.Workspaces();
  for (int32_t number = 0; number < 8; ++number)
    if (BrowserWorkspace* workspace = services.MakeBuiltIn(number))
      fStandardWorkspaces.emplace_back(workspace, Deleter{&services});
}

void WorkspaceLists::CleanWorkspacePrefs() {
  const std::string folder = GetWorkspaceFolder(0);
  std::vector<std::string> names;
  if (WorkspaceFolderEntries(folder, names)) {
    for (const std::string& name : names) {
      // A name without a dot is taken whole. The extension is not checked:
      // "!!-$$$Compact.workspace" and "$$$Compact.bak" both go.
      const std::string base = name.substr(0, name.find_last_of('.'));
      if (!WorkspaceStartsWith(base, "!!-$$$") && !WorkspaceStartsWith(base, kBuiltInPrefix))
        continue;
      const std::string path = folder + "/" + name;
      struct stat st;
      // The entry itself: a link goes, never what it points to.
      if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        ::unlink(path.c_str());
    }
  }
  if (PPreferences* prefs = GetPreferences())
    prefs->RemoveValue(CString("WorkspaceLastName"), false);
}

void WorkspaceLists::DeleteWorkspaces() {
  fStandardWorkspaces.clear();
  fUserWorkspaces.clear();
  fExtensionWorkspaces.clear();
}

// The pointers are borrowed: they hold until their list is reloaded or cleared, after which they
// must not be used.
WorkspaceList WorkspaceLists::Copy(const Owned& list) {
  WorkspaceList copy;
  for (const auto& w : list)
    copy.push_back(w.get());
  return copy;
}

WorkspaceList WorkspaceLists::GetStandardWorkspaces() const { return Copy(fStandardWorkspaces); }

WorkspaceList WorkspaceLists::ListUserWorkspaces(bool reload) {
  int64_t time = 0;
  return LoadUserWorkspaces(reload, time);
}

WorkspaceList WorkspaceLists::LoadUserWorkspaces(bool reload, int64_t& time) {
  if (!reload)
    return Copy(fUserWorkspaces);
  // Deletes the old workspaces before the folder is read, so a folder that cannot be read leaves
  // the list empty.
  fUserWorkspaces.clear();
  const std::string folder = GetWorkspaceFolder(0);
  std::vector<std::string> names;
  WorkspaceFolderEntries(folder, names);
  for (const std::string& name : names) {
    if (WorkspaceStartsWith(name, kLastPrefix) || WorkspaceStartsWith(name, kHiddenPrefix) ||
        !WorkspaceEndsWith(name, kWorkspaceExtension))
      continue;
    InsertUserWorkspace(fServices.Workspaces().LoadFile(CString::FromUTF8(name), 0));
  }
  WorkspaceFolderTime(folder, time);
  return Copy(fUserWorkspaces);
}

WorkspaceList WorkspaceLists::ListExtensionWorkspaces(bool reload) {
  int64_t time = 0;
  return LoadExtensionWorkspaces(reload, time);
}

WorkspaceList WorkspaceLists::LoadExtensionWorkspaces(bool reload, int64_t& time) {
  if (!reload)
    return Copy(fExtensionWorkspaces);
  fExtensionWorkspaces.clear();
  const std::string folder = GetWorkspaceFolder(1);
  int64_t folderTime = 0;
  // Without the folder the list is empty and time is left alone. The time is taken before the
  // entries are read, so a file added meanwhile can still show up as a later change.
  if (!WorkspaceFolderTime(folder, folderTime))
    return Copy(fExtensionWorkspaces);
  std::vector<std::string> names;
  WorkspaceFolderEntries(folder, names);
  for (const std::string& name : names) {
    if (WorkspaceStartsWith(name, kLastPrefix) || !WorkspaceEndsWith(name, kWorkspaceExtension))
      continue;
    InsertExtensionWorkspace(fServices.Workspaces().LoadFile(CString::FromUTF8(name), 1));
  }
  time = folderTime;
  return Copy(fExtensionWorkspaces);
}

void WorkspaceLists::Insert(Owned& list, BrowserWorkspace* workspace) {
  // Ownership is taken first, so the workspace is deleted even if a later step throws; null is
  // simply dropped.
  std::unique_ptr<BrowserWorkspace, Deleter> owned(workspace, Deleter{&fServices.Workspaces()});
  if (!owned)
    return;
  auto at = list.end();
  WorkspaceServices& services = fServices.Workspaces();
  const int32_t key = services.KeyIndex(*workspace);
  // With keys 1, 3, 13 a new 3 goes before the old 3. Key 13 skips the search and is appended,
  // since the search would put it before the others without a key and reverse the file order.
  if (key != kNoWorkspaceKey)
    at = std::find_if(list.begin(), list.end(),
                      [&](const auto& w) { return services.KeyIndex(*w) >= key; });
  list.insert(at, std::move(owned));
}

void WorkspaceLists::InsertUserWorkspace(BrowserWorkspace* workspace) { Insert(fUserWorkspaces, workspace); }
void WorkspaceLists::InsertExtensionWorkspace(BrowserWorkspace* workspace) {
  Insert(fExtensionWorkspaces, workspace);
}

BrowserWorkspace* WorkspaceLists::FindWorkspaceByKey(int32_t key) const {
  // The order decides between equal keys: a user's workspace with key 2 hides the built-in one.
  // Asking for 13 finds the first workspace that has no key.
  for (const Owned* list : {&fUserWorkspaces, &fExtensionWorkspaces, &fStandardWorkspaces})
    for (const auto& w : *list)
      if (fServices.Workspaces().KeyIndex(*w) == key)
        return w.get();
  return nullptr;
}

BrowserWorkspace* WorkspaceLists::FindWorkspaceByName(const CString& name) const {
  for (const Owned* list : {&fUserWorkspaces, &fExtensionWorkspaces})
    for (const auto& w : *list)
      if (fServices.Workspaces().DisplayName(*w) == name)
        return w.get();
  // Identifiers are compared just for names that begin with "$$$"; other names need to equal the
  // display name.
  const bool identifier = WorkspaceStartsWith(name.UTF8String(), kBuiltInPrefix);
  for (const auto& w : fStandardWorkspaces)
    if (fServices.Workspaces().DisplayName(*w) == name ||
        (identifier && MakeWorkspaceID(fServices.Workspaces().DisplayName(*w)) == name))
      return w.get();
  return nullptr;
}

bool WorkspaceLists::WorkspacesChangedSince(int64_t userTime, int64_t sharedTime) const {
  int64_t user = 0, shared = 0;
  const bool hasUser = WorkspaceFolderTime(GetWorkspaceFolder(0), user);
  const bool hasShared = WorkspaceFolderTime(GetWorkspaceFolder(1), shared);
  if (!hasUser && !hasShared)
    return false;
  // A folder counts as changed when strictly newer than the caller's time. The dirty flag stands
  // in for a newer time, but needs at least one existing folder to have an effect.
  if (hasUser && (user > userTime || fWorkspacesDirty))
    return true;
  return hasShared && (shared > sharedTime || fWorkspacesDirty);
}

void WorkspaceLists::SetWorkspacesDirty(bool dirty) {
  fWorkspacesDirty = dirty;
  // Clearing the flag is silent; setting it notifies even when it was set already.
  if (dirty)
    fServices.Workspaces().WorkspacesChanged();
}

CString MakeHiddenWorkspaceName(const CString& name) {
  if (WorkspaceStartsWith(name.UTF8String(), kHiddenPrefix))
    return name;
  return CString::FromUTF8(std::string(kHiddenPrefix) + name.UTF8String());
}

CString StripHiddenWorkspaceName(const CString& name) {
  const std::string text = name.UTF8String();
  if (!WorkspaceStartsWith(text, kHiddenPrefix))
    return name;
  // Takes off one prefix of 3 characters: "!!-Mine" gives "Mine".
  return CString::FromUTF8(text.substr(sizeof kHiddenPrefix - 1));
}

CString MakeWorkspaceID(const CString& name) {
  const std::string text = name.UTF8String();
  if (text.rfind("$$$/", 0) != 0)
    return name;
  // The part from "=" on is cut first, so a slash in the display text cannot be taken for the last
  // one of the key. "$$$/Kelvra/Workspace/LightTable=Light Table" gives "LightTable", then
  // "$$$LightTable". That result lacks the slash after "$$$", so converting it again changes
  // nothing.
  const std::string key = text.substr(0, text.find('='));
  return CString::FromUTF8(std::string(kBuiltInPrefix) + key.substr(key.find_last_of('/') + 1));
}

CString GetStartupWorkspaceName() {
  CString last;
  if (PPreferences* prefs = GetPreferences())
    last = prefs->GetWorkspaceLastName();
  // The identifier must come before the hiding, as a leading "!!-" would keep MakeWorkspaceID from
  // knowing the full form. "$$$/Kelvra/Workspace/Navigator=Folders" becomes "!!-$$$Navigator";
  // without that file the stripped "$$$Navigator" is answered, which as a built-in name needs no
  // file.
  const CString hidden = MakeHiddenWorkspaceName(MakeWorkspaceID(last));
  const std::string folder = GetWorkspaceFolder(0);
  if (WorkspaceFileExists(folder + "/" + hidden.UTF8String() + kWorkspaceExtension))
    return hidden;
  const CString stripped = StripHiddenWorkspaceName(hidden);
  if (WorkspaceFileExists(folder + "/" + stripped.UTF8String() + kWorkspaceExtension) ||
      WorkspaceStartsWith(stripped.UTF8String(), kBuiltInPrefix))
    return stripped;
  return CString("!!LastMenu");
}


} // namespace KelvraUI
