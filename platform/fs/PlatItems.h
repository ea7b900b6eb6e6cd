//===- platform/fs/PlatItems.h - Locks, hidden items, links, name rules ---===//
//
// Per-item states the program sets and reads beside the catalogue
// information of PlatFS.h, answered with the File Manager's result codes.
// Nothing here throws.
//
// Substitutes:
//
//   locked         an item (file or folder) that no one may write: its
//                  mode has no write bit. Locking clears the three write
//                  bits; unlocking gives the owner the write bit back. A
//                  symbolic link is never locked. The kernel then keeps
//                  other programs from writing a locked file or adding to
//                  a locked folder, and the program's own deletes, renames
//                  and moves refuse a locked item with -45.
//   hidden         a leaf that starts with ".", or one listed in its
//                  folder's ".hidden" file (one leaf per line, as desktop
//                  file managers read it), or an item whose Finder flags
//                  carry the invisible bit 0x4000. SetHidden writes the
//                  ".hidden" list (beside, then renamed over) and keeps the
//                  Finder bit in step where the item can store it.
//   aliases        symbolic links. The target is stored as an absolute
//                  path.
//   letter case    a folder compares names without regard to case when its
//                  file system does (FAT, exFAT, HFS, SMB shares) or when
//                  it carries the case-folding flag of ext4 and f2fs.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATITEMS_H
#define PLATFORM_FS_PLATITEMS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/PlatFS.h"

namespace plat::fs {

constexpr uint16_t kFinderInvisible = 0x4000;
/// The largest ".hidden" file that is read (larger ones are ignored).
constexpr uint64_t kMaxHiddenListBytes = 1u << 20;

// Locks ---------------------------------------------------------------------

int16_t GetLocked(const Ref& ref, bool& locked);
/// Locks or unlocks; an item already in that state is left alone.
int16_t SetLocked(const Ref& ref, bool locked);
/// Sets the permission bits (07777) of the item.
int16_t SetMode(const Ref& ref, uint16_t mode);

// Hidden items ----------------------------------------------------------------

int16_t GetHidden(const Ref& ref, bool& hidden);
/// A leaf that starts with "." cannot be shown without a rename: showing
/// it answers 0 and leaves it hidden.
int16_t SetHidden(const Ref& ref, bool hidden);
/// The leaves listed in a folder's ".hidden" file; none when it is absent.
int16_t ReadHiddenList(const std::string& folderPath, std::vector<std::string>& leaves);

// Symbolic links ------------------------------------------------------------------

bool IsSymbolicLink(const Ref& ref);
/// What the link finally leads to (every link on the way followed);
/// -43 when it leads nowhere.
int16_t ResolveLink(const Ref& link, Ref& target, bool* isFolder);
/// Makes a link called name (Unicode form) in folder that leads to
/// targetPath. An item of that name answers -48 and is left as it is.
int16_t MakeSymbolicLink(const Ref& folder, const std::string& name, const std::string& targetPath,
                         Ref* out);

// Letter case --------------------------------------------------------------------

/// Whether names in this folder match without regard to letter case.
bool IsCaseInsensitiveFolder(const Ref& folder);

} // namespace plat::fs

#endif
