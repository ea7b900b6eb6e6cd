//===- core/fs/FolderDataFiles.h - Where folder data files live ===//
//
// A folder keeps its manual sort order (".KelvraSort") and its labels and
// ratings (".KelvraLabelsAndRatings") in a hidden file of its own when it
// can be written. Otherwise the text goes to the per-user folder of the
// data ("UserSort", "LabelsAndRatings" under the program's per-user data
// folder), where "Index.xml", a key/value map file, maps each folder's key
// (its URL text followed by a stamp of its creation time) to the name of
// its data file. FileSystemModel::WriteFolderDataFile and
// ReadFolderDataFile do the work; these are the rules they share.
//
// Safety: data files and the index are written to a temporary name that
// then replaces the old file, so a failed write keeps the old text and a
// symbolic link in a data file's place is replaced, never written through;
// reads take regular files only, never through a link, and at most
// kMaxFolderDataFileBytes. A per-user data file is named from a hash of
// the folder's key, never from the key itself (URLs hold "/" and may be
// longer than a file name). One process-wide lock covers each read,
// change and write-back of an index. An index that exists but cannot be
// read (larger than the cap, not a regular file) is never written over:
// writes answer false until it is dealt with, so its entries are not lost.
//
// A folder that can never be written (a read-only volume) keeps its data
// in the per-user store; reads look there first and then in the folder,
// which may carry a data file from elsewhere.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_FOLDERDATAFILES_H
#define CORE_EXTENSIONS_FS_FOLDERDATAFILES_H

#include <cstdint>
#include <mutex>
#include <string>

#include "framework/text/CString.h"

namespace KelvraCore {

constexpr uint64_t kMaxFolderDataFileBytes = 1u << 20;
constexpr unsigned long kFolderDataIndexBuckets = 1021;

/// The index key: urlText followed by year, month, year, hour, minute and
/// second ("%04d%02d%02d%02d%02d%02d") of the creation time, seconds
/// since 1904, made a valid calendar date first.
Tarvo::CString MakeFolderDataIndexKey(const Tarvo::CString& urlText, uint32_t creationSeconds);

/// The base name (without ".xml") of a new per-user data file for the
/// key: 16 hexadecimal digits of its 64-bit FNV-1a hash.
Tarvo::CString MakeFolderDataFileBase(const Tarvo::CString& key);

/// The data file that the index of the per-user folder store names for
/// indexKey gets bytes; without one (or when it is gone) a new file named
/// from base and "xml" ("base.xml", "base 1.xml" ...) is made and entered
/// in the index. Under FolderDataIndexLock; false on any failure.
bool WritePerUserDataFile(const Tarvo::CString& store, const Tarvo::CString& indexKey,
                          const Tarvo::CString& base, const std::string& bytes);
/// The bytes of the data file the index names for indexKey; false when
/// there is none.
bool ReadPerUserDataFile(const Tarvo::CString& store, const Tarvo::CString& indexKey,
                         std::string& bytes);
/// Held for each read, change and write-back of an "Index.xml".
std::mutex& FolderDataIndexLock();

} // namespace KelvraCore

#endif
