//===- platform/fs/PlatCopy.h - Copies, moves, renames, tree deletion -----===//
//
// The File Manager's object calls (copy, move, rename, delete a tree),
// answered with its result codes. Nothing here throws.
//
// Rules kept everywhere:
//   - nothing replaces an existing item unless the caller asks for it;
//   - what replaces an item is complete before it takes the item's name:
//     a copy is built under a temporary name in the target folder and
//     renamed into place, and a replaced folder is moved aside and deleted
//     only once its successor stands in its place, so a failure leaves the
//     old item as it was;
//   - symbolic links are copied as links and never followed out of a tree;
//   - a locked item (PlatItems.h) is not renamed, moved or deleted (-45),
//     except by DeleteTree, which unlocks what it deletes.
//
// Copies carry the data (copy_file_range where the kernel can, read and
// write otherwise), the permission bits, the modification and access
// dates, the user extended attributes, the Finder information and the
// resource fork (through PlatFS.h, so a volume without extended
// attributes keeps them in AppleDouble files).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATCOPY_H
#define PLATFORM_FS_PLATCOPY_H

#include <cstdint>
#include <string>

#include "platform/fs/PlatFS.h"

namespace plat::fs {

constexpr int16_t kUserCanceledErr = -128;

/// Progress and cancel for a copy. The callback runs on the copying
/// thread, at most every interval seconds and once at the end, and only
/// once both numbers are above 0. cancel may be set from any thread.
struct CopyControl {
  void (*progress)(uint64_t totalBytes, uint64_t bytesCopied, void* data) = nullptr;
  void* data = nullptr;
  const bool* cancel = nullptr;
  double interval = 0.25;
};

/// Copies source (file, folder tree or symbolic link) into destFolder as
/// name (Unicode form; empty: the source's own name). Without replace an
/// item of that name answers -48. A cancelled copy answers -128 and leaves
/// nothing behind. out (may be null) receives the copy.
int16_t CopyObject(const Ref& source, const Ref& destFolder, const std::string& name, bool replace,
                   const CopyControl* control, Ref* out);

/// Moves source into destFolder as name (empty: its own name) on the same
/// volume (-1303 across volumes). Without replace an item of that name
/// answers -48.
int16_t MoveObject(const Ref& source, const Ref& destFolder, const std::string& name, bool replace,
                   Ref* out);

/// Renames in place; never replaces (-48). A name that differs only in
/// letter case is a rename like any other.
int16_t RenameObject(const Ref& ref, const std::string& name, Ref* out);

/// Deletes a file, a link or a folder with everything in it, locked items
/// included. Links are deleted, never followed. A failure stops the walk
/// and is answered; what was deleted stays deleted.
int16_t DeleteTree(const Ref& ref);

} // namespace plat::fs

#endif
