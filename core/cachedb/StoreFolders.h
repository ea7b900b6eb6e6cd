//===- core/cachedb/StoreFolders.h - The store's data folder on disk ------===//
//
// The data folder ("data" in the cache folder) is the embedded server's
// data directory. The program makes it itself: the folder with its
// "mysql" folder, a marker file that says the folder is the program's own
// and a CACHEDIR.TAG (the Cache Directory Tagging form, so that backup
// tools skip it and the cache clean-up knows it may go).
//
// Only a folder with the marker is ever replaced, and replacing moves it
// aside under a dated name ("data-20240131-142502") beside it; nothing is
// deleted. A folder without the marker is left alone and the location is
// refused; only one that holds nothing, or nothing but an empty "mysql"
// folder, is removed, as a fresh folder left unfinished.
//
// One process owns a cache folder at a time: it holds an exclusive lock
// on "data.lock" beside the data folder until it exits. A second process
// is refused at once instead of waiting on the server's own locks.
//
// When the running server finds a table it cannot repair, it asks for a
// fresh data folder at the next start ("data.reset" beside it).
//
// Paths are UTF-8 byte strings. Nothing here throws.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_STOREFOLDERS_H
#define CORE_CACHEDB_STOREFOLDERS_H

#include <string>

namespace KelvraCore::StoreFolders {

/// The marker file's name inside a data folder of ours.
extern const char kMarkerName[];
extern const char kCacheDirTagName[];
/// The first line of a CACHEDIR.TAG.
extern const char kCacheDirTagSignature[];

std::string JoinPath(const std::string& folder, const char* leaf);
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);

/// Makes every missing level of path; created tells whether any was made.
bool MakeFolders(const std::string& path, bool* created);

/// The data folder exists and holds its "mysql" folder.
bool IsComplete(const std::string& dataFolder);
/// The data folder carries the program's marker.
bool IsOurs(const std::string& dataFolder);

/// Makes a fresh data folder where none is: the folder, the marker,
/// CACHEDIR.TAG and "mysql", in that order, so that a complete folder is
/// always marked ours.
bool MakeFresh(const std::string& dataFolder);

/// Renames dataFolder to a dated name beside it; movedTo receives the new
/// path.
bool MoveAside(const std::string& dataFolder, std::string* movedTo);

/// Replaces the data folder by a fresh one: an existing folder is moved
/// aside when it is ours and refused (false) when it is not, but for one
/// that holds nothing, or nothing but an empty "mysql" folder (a fresh
/// folder a run that died left unfinished), which is removed. Logs what
/// it did.
bool Reinstall(const std::string& dataFolder);

/// What a table's index file says of how the table was last closed.
enum class TableMark {
  kMissing,    ///< no index file
  kClosed,     ///< closed properly
  kLeftOpen,   ///< a writer did not close it (a run that died)
  kCrashed,    ///< marked crashed, or its last repair failed
  kUnreadable, ///< too short or not an index file
};
/// Reads the mark from the state at the start of a MyISAM index file
/// (".MYI"), as a table not open in this process left it.
TableMark ReadTableMark(const std::string& indexFile);

/// Puts back a table's file that a repair cut short left replaced but not
/// yet renamed: the engine writes a table's new data file (".TMD") or
/// index file (".TMM") whole beside the old one, then deletes the old one
/// and renames the new one to its name. A run killed between the two
/// leaves the new file under its temporary name and none under the
/// table's own. table: the table's path without an extension. Answers
/// whether a file was put back; a temporary file whose original is still
/// there is left alone (the old file is the one the table knows).
bool RestoreReplacedFiles(const std::string& table);

/// Takes the process's lock on the cache folder. True when this process
/// holds it (also when it already held it); false when another process
/// does or the lock file cannot be made.
bool LockCacheFolder(const std::string& cacheFolder);

/// Asks for a fresh data folder at the next start; a later start that
/// finds the request replaces the folder (when ours) and clears it.
void RequestReset(const std::string& dataFolder);
bool IsResetRequested(const std::string& dataFolder);
void ClearResetRequest(const std::string& dataFolder);

} // namespace KelvraCore::StoreFolders

#endif
