//===- platform/fs/PlatTrash.h - The freedesktop Trash --------------------===//
//
// Moving items to the Trash as desktop file managers do (the freedesktop
// Trash specification): an item on the volume of $XDG_DATA_HOME goes to the
// home trash, $XDG_DATA_HOME/Trash; an item on another volume goes to that
// volume's own trash, $topdir/.Trash/$uid when the administrator made
// .Trash (a real folder with the sticky bit), else $topdir/.Trash-$uid
// (made 0700). Each trashed item gets "files/<name>" and an
// "info/<name>.trashinfo" file with its original path and deletion date;
// the info file is made first, exclusively, so two programs never take one
// name.
//
// An item is never deleted for good here. Where the item's own volume has
// no usable trash, a local volume's item is copied into the home trash and
// then deleted; a network volume's item is left where it is and -61 is
// answered.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATTRASH_H
#define PLATFORM_FS_PLATTRASH_H

#include <cstdint>
#include <string>

#include "platform/fs/PlatFS.h"

namespace plat::fs {

constexpr int16_t kNoTrashErr = kWrPermErr;

/// Gives the name (Unicode form) to try for attempt n: n = 0 the item's
/// own name, then other names; false when there are no more.
using TrashNamer = bool (*)(const std::string& name, unsigned attempt, std::string& out,
                            void* data);

struct TrashFolder {
  std::string files;  // where trashed items go
  std::string info;   // where their .trashinfo files go
  std::string topDir; // the volume's root; empty for the home trash
};

/// The trash folders kept for topDir's volume (empty topDir: the home
/// trash), made when missing and create is set; false when that volume has
/// no usable trash.
bool FindTrashFolder(const std::string& topDir, bool create, TrashFolder& out);

/// Moves item to its trash under the first free name that namer gives
/// (namer may be null: the item's own name, then "name 2", "name 3" ...).
/// trashedPath receives where the item now lies.
int16_t MoveToTrash(const Ref& item, TrashNamer namer, void* data, std::string& trashedPath);

/// Moves the trashed item at trashedPath (a "files/<name>" entry of a
/// trash) back to formerPath without replacing (-48 when that name is
/// taken, -43 when the item is no longer in the trash), then removes its
/// info file. An item that was copied into the home trash from another
/// volume is copied back whole and only then deleted from the trash.
int16_t PutBack(const std::string& trashedPath, const std::string& formerPath);

} // namespace plat::fs

#endif
