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
// Copies carry the data (copy_file_range within a file system, sendfile
// between two, read and write where the kernel can do neither), the
// permission bits, the modification and access dates, the user extended
// attributes, the Finder information and the resource fork (through
// PlatFS.h, so a volume without extended attributes keeps them in
// AppleDouble files).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATCOPY_H
#define PLATFORM_FS_PLATCOPY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/PlatFS.h"

namespace plat::fs {

constexpr int16_t kUserCanceledErr = -128;

/// Progress and cancel for a copy. The callback runs on the copying
/// thread, at most every interval seconds and once at the end, and only
/// once both numbers are above 0. cancel may be set from any thread.
/// With sync every copied file's data, and the folder that takes the
/// copy's name, reach the disk before the copy answers success; files are
/// flushed (a few at once) while the next ones are copied.
/// With sync and dataCheck, each flushed file is also read back from the
/// disk (past the page cache where the file system allows, else after its
/// pages are dropped) and its CRC-32 compared with that of its source's
/// bytes, while the next files are copied. A copy that answers success sets
/// *dataCheck: 0 when every file matched, -1302 when one did not, or the
/// error met while reading one back (the copy stands either way).
struct CopyControl {
  void (*progress)(uint64_t totalBytes, uint64_t bytesCopied, void* data) = nullptr;
  void* data = nullptr;
  const bool* cancel = nullptr;
  double interval = 0.25;
  bool sync = false;
  int16_t* dataCheck = nullptr;
};

/// Copies source (file, folder tree or symbolic link) into destFolder as
/// name (Unicode form; empty: the source's own name). Without replace an
/// item of that name answers -48. A cancelled copy answers -128 and leaves
/// nothing behind. out (may be null) receives the copy.
int16_t CopyObject(const Ref& source, const Ref& destFolder, const std::string& name, bool replace,
                   const CopyControl* control, Ref* out);

/// Removes from folder the partial copies that copies and moves across
/// volumes left when their process was killed: the hidden
/// ".NAME.copy-PID-N-XXXX" items (files or whole folders, with their
/// AppleDouble companions) of this user whose process PID is gone. A copy
/// of a live process, this one's among them, is left alone. With
/// onceARun, a folder already swept in this run is not looked at again.
/// CopyObject sweeps its destination folder so at its first copy there.
/// Answers how many were removed.
int RemoveStaleCopies(const std::string& folder, bool onceARun);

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

/// What a tree held at one moment: for each item (the top one first, then
/// its contents, depth first in name order) its path below the top
/// (empty for the top), whether it is a folder or a link, and for files
/// the size, the modification time in nanoseconds and the inode.
struct TreeStamp {
  struct Entry {
    std::string relative;
    char kind = 'f'; // 'f' file, 'd' folder, 'l' link
    uint64_t size = 0;
    int64_t modified = 0;
    uint64_t inode = 0;
  };
  std::vector<Entry> entries;
};

/// Stamps the tree at ref (links are not followed).
int16_t StampTree(const Ref& ref, TreeStamp& out);

/// Checks a finished copy before its source is deleted: the source still
/// matches its stamp taken before the copy (same items, sizes,
/// modification times and inodes), and the copy holds the same items with
/// the same bytes (each file's size and the CRC-32 of its data, both read
/// back from disk). 0 when both hold, -1302 (not a match) otherwise, or
/// the error met while reading. With dataChecked (the copy's data was read
/// back as it was made, CopyControl::dataCheck) the files' data is not
/// read again: the source's stamp and the copy's items and sizes are.
int16_t VerifyCopy(const Ref& source, const TreeStamp& before, const Ref& copy,
                   bool dataChecked = false);

/// The CRC-32 of size bytes at data continued from crc (0 to begin), as
/// zlib's crc32 gives it, at the speed of the processor's carry-less
/// multiplication where it has one.
uint32_t Crc32(uint32_t crc, const void* data, std::size_t size);

/// Faults for tests, in place of a full disk, a failing rename or a
/// second volume. Each armed fault fires on the next count copies (or
/// moves) and is then spent; count -1 keeps it armed.
struct CopyFault {
  /// A copy fails with error once bytes of its data are written.
  bool afterBytes = false;
  uint64_t bytes = 0;
  /// A copy fails with error when its finished item would take its name.
  bool atRename = false;
  /// The flush of a copy's flushFile-th file (1 the first) fails with
  /// error; the read-back of its readBackFile-th file finds other bytes.
  int flushFile = 0;
  int readBackFile = 0;
  int error = 28; // ENOSPC
  int count = 1;
  /// MoveObject answers -1303, as items on two volumes do.
  bool crossDevice = false;
  /// The next moveCount moves on one volume (MoveObject, RenameObject)
  /// fail with moveErrno (as ErrnoToResult maps it) and leave the item;
  /// 0 for none, moveCount -1 for every move.
  int moveErrno = 0;
  int moveCount = 1;
};

} // namespace plat::fs

#endif
