//===- application/shell/RecentItems.h - Recent files and recent folders --===//
//
// Recent files are the suite's shared list, which every suite program
// writes to the preference domain kRecentFilesDomain (key "MRU": per
// application identifier a dictionary whose "files" array holds items of a
// "file-path" string and an 8-byte "file-time", a double in the machine's
// order, larger is newer). The program only reads it, anew for every use,
// as another program's data: at most kMaxRecentFileItems items and paths
// and identifiers of at most kMaxRecentFileText bytes are taken; items of
// a wrong shape are skipped without taking an index.
//
// Recent folders are the program's own list, most recent first, at most
// 36, kept by the application object and stored as "MRUFolders-2.0": four
// strings per entry (URI, display name, path, "true"/"false" read-only);
// the earlier form of three strings per entry is still read.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_RECENTITEMS_H
#define APPLICATION_SHELL_RECENTITEMS_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace Tarvo {
class CCommandMessage;
class CGroupItem;
class CMenu;
} // namespace Tarvo

namespace KelvraUI {

inline constexpr const char kRecentFilesDomain[] = "com.tovik.mediabrowser";
inline constexpr size_t kMaxRecentFileItems = 10000;
inline constexpr size_t kMaxRecentFileText = 4096;
inline constexpr size_t kMaxRecentFolders = 36;

struct RecentFileEntry {
  Tarvo::CString application;
  Tarvo::CString path;
  int32_t index = 0;
  double time = 0;
};

struct RecentFolderEntry {
  Tarvo::CString uri;
  Tarvo::CString name;
  Tarvo::CString path;
  bool readOnly = false;
  /// Read from the preferences (not added in this run).
  bool stored = false;
};

/// Appends every valid item of the shared list, synchronised first.
void ReadRecentFiles(std::vector<RecentFileEntry>& out);
/// Most recent first.
void SortRecentFilesByTime(std::vector<RecentFileEntry>& entries);
/// Application identifiers ascending, letter case ignored, then most
/// recent first.
void SortRecentFilesByApplication(std::vector<RecentFileEntry>& entries);
/// The identifiers among the 1000 newest items, in application order,
/// without adjacent repeats.
void RecentFileApplications(std::vector<Tarvo::CString>& out);
/// The paths of the 1000 newest items of the application (all with an
/// empty identifier), newest first.
void RecentFilesOfApplication(const Tarvo::CString& application, std::vector<Tarvo::CString>& out);
/// The name shown for an application identifier; empty when unknown.
Tarvo::CString GetApplicationDisplayName(const Tarvo::CString& application);

/// Rebuilds an Open Recent menu: the "MRUCount" newest files grouped under
/// their applications, then Clear Menu.
void BuildOpenRecentMenu(Tarvo::CGroupItem& group);
/// Rebuilds a Reveal Recent menu: one submenu per application, each also
/// put in submenus, which the caller owns; answers the number of items
/// read.
int32_t BuildRevealRecentMenu(Tarvo::CGroupItem& group, std::vector<Tarvo::CMenu*>& submenus);
/// Hands the recent-items nodes these lists (read on the main thread) and
/// the "MRUCount" limit of their folder list.
void InstallRecentItemSource();
/// Removes the shared list and refreshes the recent-files nodes.
void ClearRecentFiles();
/// Opens the document of an "MRUDoc" command with its application; true
/// when it was one.
bool HandleOpenRecentCommand(const Tarvo::CCommandMessage& msg);

/// The stored recent folders as read from strings (either form); empty
/// when the count fits neither.
std::vector<RecentFolderEntry> ParseRecentFolders(const std::vector<Tarvo::CString>& strings);
/// Moves or adds a folder at the front (see PApplication::AddRecentFolder);
/// false when nothing changed.
bool AddRecentFolderEntry(std::vector<RecentFolderEntry>& list, const Tarvo::CString& uri,
                          const Tarvo::CString& name, const Tarvo::CString& path, bool readOnly);

} // namespace KelvraUI

#endif
