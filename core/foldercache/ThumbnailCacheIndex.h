//===- core/foldercache/ThumbnailCacheIndex.h - "index.dat" --------===//
//
// The central thumbnail folder of the earlier cache layout,
// $XDG_CACHE_HOME/kelvra/Thumbnails (registered as 'FBcf'), and its index
// file "index.dat", which the system keeps as it found it: read once, and
// written back once per process by the cache optimiser. Little-endian:
//
//   7 | a value carried unchanged | N | N entries | 0x12345678
//   entry: 1 | four values | folder path with a trailing "/" | first name
//          | second name | 0xABCDEF01        (strings as UTF-16 strings of
//                                            KelvraCommon::TWriteStream)
//
// Reading checks every count and string length against the bytes left; a
// bad entry ends the reading and keeps the entries before it. Saving
// writes a new file beside the old one and renames it.
//
// Threads: one mutex guards the instance, so optimisers may run on any
// thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_THUMBNAILCACHEINDEX_H
#define CORE_SERVICES_FOLDERCACHE_THUMBNAILCACHEINDEX_H

#include <cstdint>
#include <vector>

#include "framework/support/CMutex.h"
#include "framework/runtime/RCObject.h"
#include "framework/text/CString.h"

namespace KelvraCommon {
class TReadStream;
class TWriteStream;
} // namespace KelvraCommon

namespace KelvraCore {

constexpr uint32_t kThumbnailIndexVersion = 7;
constexpr uint32_t kThumbnailIndexTrailer = 0x12345678;
constexpr uint32_t kThumbnailEntrySentinel = 0xABCDEF01;
constexpr uint32_t kThumbnailFolderCode = 0x46426366; // 'FBcf'
/// The most entries a file may declare.
constexpr uint32_t kThumbnailIndexMaxEntries = 1u << 20;

class TThumbnailCacheFileEntry : public RCObject {
public:
  ~TThumbnailCacheFileEntry() override = default;

  /// Throws on a version other than 1, a bad sentinel or too few bytes.
  void Read(KelvraCommon::TReadStream& stream);
  void Write(KelvraCommon::TWriteStream& stream) const;

  uint32_t fValues[4] = {0, 0, 0, 0};
  /// Without the trailing separator.
  Tarvo::CString fFolderPath;
  Tarvo::CString fSecondName;
  Tarvo::CString fFirstName;
};

class TThumbnailCacheIndex {
public:
  /// The instance, made on first use (its folder first); throws the
  /// folder's system error, leaving no instance.
  static TThumbnailCacheIndex* Get();

  /// Makes the central folder; 0 or a system result code.
  int32_t MakeDefaultFolder();
  /// The path of name in the central folder (the folder for ""); 0, or 1
  /// on failure.
  int32_t GetFileSpec(const Tarvo::CString& name, Tarvo::CString& path);
  void Load();
  /// Writes "index.dat" once per instance; a failure leaves it to the
  /// next call.
  void Save();

  const Tarvo::CString& GetFolderPath() const { return fFolderPath; }
  size_t GetEntryCount();
  bool IsSaved() const { return fSaved; }

private:
  TThumbnailCacheIndex() = default;

  Tarvo::CMutex fMutex;
  Tarvo::CString fFolderPath;
  uint32_t fValue = 0;
  std::vector<RCPtr<TThumbnailCacheFileEntry>> fEntries;
  bool fSaved = false;
};

} // namespace KelvraCore

#endif
