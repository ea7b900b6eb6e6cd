//===- platform/mem/PlatSwap.h - Private swap files ------------------------===//
//
// Swap files of the framework's virtual heap. Each lives in a private
// folder (mode 0700, owned by the user, not a symbolic link): on a volume a
// folder ".kelvra-swap-<uid>" at its top, made when missing (as the
// freedesktop trash makes ".Trash-<uid>"); on the system disk the program's
// private temporary folder. A swap file is made new (O_EXCL, O_NOFOLLOW,
// 0600) and unlinked once open, so nothing is left behind when the program
// ends, however it ends: Linux clears no folder at start-up.
//
// Calls answer 0 or a drawing-system result code (errno mapped as the file
// layer maps it).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MEM_PLATSWAP_H
#define PLATFORM_MEM_PLATSWAP_H

#include <cstdint>
#include <string>

namespace plat {

/// The private swap folder at the top of the volume mounted at mountPoint,
/// made when missing; an error when it cannot be made or is not private.
int16_t MakeSwapFolder(const std::string& mountPoint, std::string& folder);
/// Checks that an existing folder is a private folder of the user.
int16_t CheckPrivateFolder(const std::string& folder);

/// A new swap file in folder under name, open for reading and writing and
/// already unlinked. fd is -1 on failure.
int16_t OpenSwapFile(const std::string& folder, const std::string& name, int& fd);
int16_t SwapSetLength(int fd, uint64_t length);
/// Reads or writes exactly count bytes at offset.
int16_t SwapRead(int fd, uint64_t offset, uint64_t count, void* buffer);
int16_t SwapWrite(int fd, uint64_t offset, uint64_t count, const void* buffer);
void SwapClose(int fd);

/// Bytes free for the user on the file system holding path; 0 when unknown.
uint64_t FreeSpaceOf(const std::string& path);

} // namespace plat

#endif
