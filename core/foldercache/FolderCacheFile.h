//===- core/foldercache/FolderCacheFile.h - One cache file ---------===//
//
// An open file of a legacy folder cache, read and written at byte
// positions. The records and blocks of the cache are updated in place, so
// the file is used through positioned reads and writes instead of a
// stream. Whole files (a reset pair, a rewritten index) are written by
// ReplaceFile: to a temporary name in the same folder, then renamed.
//
// A symbolic link in place of a cache file is not followed (the open
// fails). Failures throw Tarvo::CSystemError: -43 a missing file, -34 no space,
// -39 a short read (end of file), -36 any other input/output error.
// Not synchronised: the cache's mutex guards every file.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_FOLDERCACHEFILE_H
#define CORE_SERVICES_FOLDERCACHE_FOLDERCACHEFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace KelvraCore {

class FolderCacheFile {
public:
  FolderCacheFile() = default;
  FolderCacheFile(const FolderCacheFile&) = delete;
  FolderCacheFile& operator=(const FolderCacheFile&) = delete;
  ~FolderCacheFile() { Close(); }

  /// Opens for reading, or for reading and writing (making a missing file
  /// when create is set). Throws.
  void Open(const std::string& path, bool write, bool create);
  void Close();
  bool IsOpen() const { return fFd >= 0; }

  uint64_t Length() const;
  /// Exactly count bytes at position, or throws (-39 past the end).
  void ReadAt(uint64_t position, void* data, size_t count) const;
  void WriteAt(uint64_t position, const void* data, size_t count);
  /// Cuts or lengthens (with zeros).
  void SetLength(uint64_t length);
  /// Lengthens with space reserved on the disk; false (nothing changed)
  /// when the disk has no room.
  bool Extend(uint64_t length);

  /// Asked first by every write, length change and extension when tests
  /// set one (core/foldercache/FolderCacheFileTesting.h).
  using FaultHook = int32_t (*)(const std::string& path);

private:
  int fFd = -1;
  std::string fPath;
};

/// Writes bytes to a new file beside path and renames it over path (which
/// may be missing). Throws; a failure leaves path as it was.
void ReplaceFile(const std::string& path, const void* data, size_t count);

} // namespace KelvraCore

#endif
