//===- core/fs/FileSystemModelFolderData.cpp - Folder data files ===//
//
// The sort order and the labels and ratings of a folder: a hidden file in
// the folder when it can be written, else a file of the per-user store
// named by its "Index.xml". See FolderDataFiles.h.
//
//===----------------------------------------------------------------------===//
#include "core/fs/FileSystemModel.h"
#include "core/extensions/ModelLock.h"
#include "core/fs/FolderDataFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/FileSystemUtilities.h"
#include "core/services/DateConversions.h"
#include "core/services/KeyValueMapFile.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;

namespace {

// These names are the link to data already on disk: the leading dot names are files in the
// folders, the keys select a per-user store. Changing one would leave existing sort orders or
// labels unfound.
constexpr const char* kSortFile = ".KelvraSort";
constexpr const char* kSortKey = "UserSort";
constexpr const char* kLabelsFile = ".KelvraLabelsAndRatings";
constexpr const char* kLabelsKey = "LabelsAndRatings";
constexpr const char* kIndexName = "Index.xml";
constexpr int kReadOnlyLocation = 3;

// kInFolder reads and writes the folder's hidden file. kPerUser reads and writes the per-user
// store. kNeverWritable writes to the per-user store but, when reading, falls back to the hidden
// file if the store has nothing.
enum class Place { kInFolder, kNeverWritable, kPerUser };

/// A name from the index can only be a leaf of the per-user folder.
bool IsPlainLeaf(const std::string& name) {
  // Rejects names such as "..", "a/b" or an empty one, which would lead out of the folder or to
  // the folder itself. An embedded NUL would cut the path short at c_str().
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= 255;
}

bool IsRegularFile(const std::string& path) {
  // lstat does not follow links, so a symbolic link is not a regular file here, even if it points
  // to one.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FolderPath(const Tarvo::CDirectory& folder) {
  // Drops trailing slashes so that "/" and a leaf can be appended: "/data//" becomes "/data",
  // while the root "/" keeps its only slash.
  std::string path = folder.Path().UTF8String();
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

/// Fills the table from the folder's index; an index that is missing
/// reads as empty. False for one that exists and cannot be read (too
/// large, not a regular file): writing it back would lose its entries.
bool ReadIndex(const std::string& folder, KeyValueTable& table) {
  table.Init(kFolderDataIndexBuckets);
  const std::string path = folder + "/" + kIndexName;
  struct stat info {};
  // Only ENOENT means that there is no index yet. Another error, such as denied access, is a
  // failure, because the index may well exist.
  if (::lstat(path.c_str(), &info) != 0)
    return errno == ENOENT;
  std::string bytes;
  if (!plat::fs::ReadSmallFile(path, bytes, kMaxFolderDataFileBytes))
    return false;
  ParseKeyValueMapText(CString::FromUTF8(bytes), table);
  return true;
}

/// The data file the index names for the key, when it is there.
std::string IndexedLeaf(const std::string& folder, const KeyValueTable& table,
                        const std::string& indexKey) {
  // Returns an empty string in three cases: no entry, a name that is not a plain leaf, and a file
  // that is gone. The writer treats them all alike and makes a new file.
  const CString* name = table.Find(indexKey);
  if (name == nullptr)
    return std::string();
  const std::string leaf = name->UTF8String();
  return IsPlainLeaf(leaf) && IsRegularFile(folder + "/" + leaf) ? leaf : std::string();
}

// Writes the data file first and the index after it, so a new index entry names a file that
// already has its contents.
bool WritePerUser(const CString& storeKey, const std::string& indexKey, const CString& base,
                  const std::string& bytes) {
  Tarvo::CDirectory store;
  if (!FileSystemUtilities::GetPerUserKelvraDirectory(storeKey, true, store) || !store.IsValid())
    return false;
  const std::string folder = FolderPath(store);
  // Held from reading the index to writing it back; otherwise two threads could start from the
  // same table and the later write would drop the other's entry.
  std::lock_guard<std::mutex> hold(FolderDataIndexLock());
  KeyValueTable table(kFolderDataIndexBuckets);
  if (!ReadIndex(folder, table))
    return false;
  bool changed = false;
  std::string leaf = IndexedLeaf(folder, table, indexKey);
  // Removes an entry whose file cannot be used. The change is in memory only until the index is
  // written at the end, so a failure in between leaves the stored index as it was.
  if (leaf.empty() && table.Remove(indexKey))
    changed = true;
  bool created = false;
  if (leaf.empty()) {
    Tarvo::CFile file = FileSystemUtilities::CreateFileWithAutoName(
        store, base, CString("xml"));
    if (!file.IsValid())
      return false;
    // The name is read back from the file because it was chosen on creation and may differ from
    // the base.
    leaf = file.Name().UTF8String();
    if (!IsPlainLeaf(leaf))
      return false;
    created = true;
  }
  if (plat::fs::ReplaceFileContents(folder, leaf, bytes.data(), bytes.size(), 0600) != 0) {
    // Only a file made by this call is removed again. One that was there before still belongs to
    // its index entry.
    if (created)
      ::unlink((folder + "/" + leaf).c_str());
    return false;
  }
  if (created) {
    table.Set(indexKey, CString::FromUTF8(leaf), true);
    changed = true;
  }
  // Replacing the contents of a file that is already indexed changes no entry, so the index is not
  // rewritten.
  return !changed || WriteKeyValueMapFile(table, store, CString(kIndexName));
}

bool ReadPerUser(const CString& storeKey, const std::string& indexKey, std::string& bytes) {
  Tarvo::CDirectory store;
  if (!FileSystemUtilities::GetPerUserKelvraDirectory(storeKey, false, store) || !store.IsValid())
    return false;
  const std::string folder = FolderPath(store);
  // The lock spans the data file's read too, so no writer in this process changes the index or the
  // file in between.
  std::lock_guard<std::mutex> hold(FolderDataIndexLock());
  KeyValueTable table(kFolderDataIndexBuckets);
  if (!ReadIndex(folder, table))
    return false;
  const std::string leaf = IndexedLeaf(folder, table, indexKey);
  return !leaf.empty() &&
         plat::fs::ReadSmallFile(folder + "/" + leaf, bytes, kMaxFolderDataFileBytes);
}

} // namespace

// Shared rules ------------------------------------------------------------------------------------

CString MakeFolderDataIndexKey(const CString& urlText, uint32_t creationSeconds) {
  // The creation time is part of the key, so a folder deleted and made anew under the same URL
  // does not normally inherit the old one's data. The width of 2 for the second year is a minimum,
  // so a four-digit year prints in full and the stamp has 16 digits. Any change to the form would
  // leave the entries already stored unfound.
  CompactDate date;
  SecondsToValidDate(creationSeconds, date);
  char stamp[64];
  // Year, month, year again, hour, minute, second: the stored keys have
  // this form.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", date.year, date.month, date.year,
                date.hour, date.minute, date.second);
  CString key(urlText);
  key.Append(CString(stamp));
  return key;
}

CString MakeFolderDataFileBase(const CString& key) {
  // 64-bit FNV-1a over the UTF-8 bytes: XOR first, then multiply, with overflow wrapping as
  // unsigned arithmetic does. It only supplies a short file name base; lookups go through the
  // index with the whole key.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key.UTF8String()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // 16 hexadecimal digits, padded with zeros, and the terminating NUL.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return CString(text);
}

// Must not be called with FolderDataIndexLock() held: WritePerUser takes that mutex itself and it
// is not recursive. The same goes for ReadPerUserDataFile.
bool WritePerUserDataFile(const CString& store, const CString& indexKey, const CString& base,
                          const std::string& bytes) {
  return WritePerUser(store, indexKey.UTF8String(), base, bytes);
}

bool ReadPerUserDataFile(const CString& store, const CString& indexKey, std::string& bytes) {
  return ReadPerUser(store, indexKey.UTF8String(), bytes);
}

std::mutex& FolderDataIndexLock() {
  // Allocated once and not deleted, so the mutex stays usable while other static objects are
  // destroyed at exit. The language makes the first call's initialization thread-safe.
  static std::mutex* lock = new std::mutex();
  return *lock;
}

// The model's operations ---------------------------------------------------------------------------

bool FileSystemModel::SetUserSortOrder(const CString& order) {
  // Passes both names, the hidden file and the per-user store, and WriteFolderDataFile picks one.
  // The getter has to pass the same pair to find the data again.
  return WriteFolderDataFile(order, CString(kSortFile), CString(kSortKey));
}

bool FileSystemModel::GetUserSortOrder(CString& order) {
  return ReadFolderDataFile(order, CString(kSortFile), CString(kSortKey));
}

bool FileSystemModel::SetLabelsAndRatingsXml(const CString& xml) {
  return WriteFolderDataFile(xml, CString(kLabelsFile), CString(kLabelsKey));
}

bool FileSystemModel::GetLabelsAndRatingsXml(CString& xml) {
  return ReadFolderDataFile(xml, CString(kLabelsFile), CString(kLabelsKey));
}

namespace {

Place PlaceOf(bool hasElement, int locationType, bool readOnly, int32_t access) {
  // Reading and writing both decide through this function, so they agree on the place. Writable
  // with an element gives kInFolder; without an element kPerUser; read-only with access 0 gives
  // kNeverWritable, with access 2 kPerUser.
  if (hasElement && locationType != kReadOnlyLocation && !readOnly)
    return Place::kInFolder;
  if (readOnly && access == 0)
    return Place::kNeverWritable;
  return Place::kPerUser;
}

} // namespace

bool FileSystemModel::WriteFolderDataFile(const CString& text, const CString& fileName,
                                          const CString& key) {
  // Turns an exception from any step into a plain false, so callers have a single kind of failure
  // to handle.
  try {
    // A package is a directory on disk but is refused here, so no hidden file is put inside it.
    if (!Spec().IsDirectory() || Spec().IsPackage())
      return false;
    bool hasElement;
    int locationType;
    URL url;
    {
      // The location type is cached in the specification on first use; a
      // listing copies the specification under this mutex meanwhile.
      ModelMutexLocker hold(fMutex);
      // Everything the mutex guards is copied out in this block, so the file work below runs
      // without holding it.
      hasElement = fElement != nullptr;
      locationType = Spec().GetLocationType();
      url = TheURL();
    }
    // Starts at a nonzero value, so kNeverWritable results only if IsReadOnly() itself sets 0.
    int32_t access = 2;
    const bool readOnly = IsReadOnly(&access);
    const Place place = PlaceOf(hasElement, locationType, readOnly, access);
    const std::string bytes = text.UTF8String();
    if (place == Place::kInFolder) {
      const std::string folder = fFullPath.UTF8String();
      const std::string leaf = fileName.UTF8String();
      // Mode 0644 lets other users of the folder read the file, while the per-user copies are made
      // with 0600.
      if (plat::fs::ReplaceFileContents(folder, leaf, bytes.data(), bytes.size(), 0644) != 0)
        return false;
      // Done after the contents are in place, and its return value is not looked at: the data
      // counts as written even if the file stays visible.
      FileSystemUtilities::SetFileHidden(ZFileSpec(CString::FromUTF8(folder + "/" + leaf)), true);
      return true;
    }
    unsigned long low = 0, high = 0;
    // Only the low 32 bits of the creation time enter the key. ReadFolderDataFile must derive it
    // in exactly the same way, or it would look for another entry.
    GetFileInformation()->GetCreationTime(low, high);
    const std::string indexKey =
        MakeFolderDataIndexKey(url.AsString(), static_cast<uint32_t>(low)).UTF8String();
    return WritePerUser(key, indexKey, MakeFolderDataFileBase(CString::FromUTF8(indexKey)), bytes);
  } catch (...) {
    return false;
  }
}

bool FileSystemModel::ReadFolderDataFile(CString& text, const CString& fileName,
                                         const CString& key) {
  // Cleared first, so each failing return leaves the caller with empty text and not with an old
  // value.
  text = CString();
  try {
    if (!Spec().IsDirectory() || Spec().IsPackage())
      return false;
    bool hasElement;
    int locationType;
    URL url;
    {
      // The location type is cached in the specification on first use; a
      // listing copies the specification under this mutex meanwhile.
      ModelMutexLocker hold(fMutex);
      hasElement = fElement != nullptr;
      locationType = Spec().GetLocationType();
      url = TheURL();
    }
    int32_t access = 2;
    const bool readOnly = IsReadOnly(&access);
    const Place place = PlaceOf(hasElement, locationType, readOnly, access);
    std::string bytes;
    bool found = false;
    // The per-user copy is tried first, so what this user stored for a folder that cannot be
    // written takes precedence over a file lying in it.
    if (place != Place::kInFolder) {
      unsigned long low = 0, high = 0;
      GetFileInformation()->GetCreationTime(low, high);
      found = ReadPerUser(
          key, MakeFolderDataIndexKey(url.AsString(), static_cast<uint32_t>(low)).UTF8String(),
          bytes);
    }
    // Reached for kInFolder, and for kNeverWritable when the store had nothing: such a folder may
    // still carry a hidden file. For kPerUser the folder is not consulted.
    if (!found && place != Place::kPerUser)
      found = plat::fs::ReadSmallFile(fFullPath.UTF8String() + "/" + fileName.UTF8String(), bytes,
                                      kMaxFolderDataFileBytes);
    if (!found)
      return false;
    text = CString::FromUTF8(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace KelvraCore
