//===- core/fs/HiddenFileList.h - A folder's ".hidden" list -----===//
//
// The names that a folder's ".hidden" file hides: its UTF-8 text split at
// line feeds, compared without regard to ASCII letter case. The file is
// read with plat::fs::ReadSmallFile (a regular file of at most 1 MB, no
// symbolic link followed); anything else hides nothing.
//
// Lists are kept per folder by the file's modification time and size, so
// a folder's file is read again only when it changed. A folder listing
// holds its folder's list for the length of the listing (ListingScope) so
// that its children do not look at the file once each.
//
// Threads: any; the kept lists are guarded by one lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_HIDDENFILELIST_H
#define CORE_EXTENSIONS_FS_HIDDENFILELIST_H

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace KelvraCore {

/// Lower-cased (ASCII) names, one per non-empty line.
using HiddenNames = std::unordered_set<std::string>;

constexpr unsigned long long kHiddenFileCap = 1u << 20;

/// The names in the bytes of a ".hidden" file.
std::shared_ptr<const HiddenNames> ParseHiddenFile(const std::string& bytes);

/// The current list of the folder (path without a trailing separator).
std::shared_ptr<const HiddenNames> GetHiddenNames(const std::string& folder);

/// Whether name is listed in the folder's ".hidden".
bool IsNameInHiddenFile(std::string_view folder, std::string_view name);

/// While it lives, lookups on this thread for folder use the list read
/// when it was made, and the folder's write access is worked out once for
/// all its children.
class HiddenListingScope {
public:
  explicit HiddenListingScope(const std::string& folder);
  ~HiddenListingScope();
  HiddenListingScope(const HiddenListingScope&) = delete;
  HiddenListingScope& operator=(const HiddenListingScope&) = delete;

  /// The scope of this thread's listing of folder, or null.
  static HiddenListingScope* Find(std::string_view folder);
  /// The folder's write access, -1 until recorded.
  int FolderAccess() const { return fAccess; }
  void SetFolderAccess(int access) { fAccess = access; }

private:
  std::string fFolder;
  std::shared_ptr<const HiddenNames> fNames;
  HiddenListingScope* fOuter;
  int fAccess = -1;
  friend bool IsNameInHiddenFile(std::string_view, std::string_view);
};

} // namespace KelvraCore

#endif
