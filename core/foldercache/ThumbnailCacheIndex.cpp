//===- core/foldercache/ThumbnailCacheIndex.cpp - "index.dat" ------===//

#include "core/foldercache/ThumbnailCacheIndex.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include "common/BinaryStream.h"
#include "common/FolderUtilities.h"
#include "common/ZFileSpec.h"
#include "core/services/CoreLifecycle.h"
#include "core/foldercache/FolderCacheFile.h"
#include "core/foldercache/ThumbnailCacheIndexTesting.h"
#include "framework/files/CContainer.h"
#include "framework/support/CException.h"

namespace KelvraCore {

// The process's index, made when first asked for; the tests drop it
// (ThumbnailCacheIndexTesting.cpp).
std::mutex gThumbnailCacheIndexMutex;
// Owns the index. Get fills it and ResetThumbnailCacheIndexForTesting deletes it, both under the
// mutex above. It stays null when Get throws, so the next Get tries again from the start.
TThumbnailCacheIndex* gThumbnailCacheIndex = nullptr;

namespace {

const char* const kIndexFileName = "index.dat";

// Makes one level only, so the parent must exist. A folder already there counts as success. A
// missing parent gives -43, a refused permission -5000 and other failures -36, for example a plain
// file standing at the path.
int32_t MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0)
    return 0;
  struct stat info {};
  if (errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return 0;
  return errno == ENOENT ? -43 : errno == EACCES || errno == EPERM ? -5000 : -36;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// A checked UTF-16 string: its count of units must fit the bytes left.
Tarvo::CString ReadString(KelvraCommon::TReadStream& stream) {
  const uint64_t left = stream.GetLength() - stream.GetPosition();
  // The count itself takes four bytes. Testing for them first also keeps left - 4 below from
  // wrapping round.
  if (left < 4)
    throw Tarvo::CSystemError(-39);
  const uint64_t start = stream.GetPosition();
  const uint32_t count = uint32_t(stream.GetLong());
  // The product is taken in 64 bits: a count of 0x80000000 doubled in 32 bits would come to 0 and
  // pass.
  if (uint64_t(count) * 2 > left - 4)
    throw Tarvo::CSystemError(-39);
  // The count was read only to check it. GetUTF16String reads it again, so the stream goes back to
  // where the string starts.
  stream.SeekTo(static_cast<long long>(start));
  return stream.GetUTF16String();
}

} // namespace

// Entries --------------------------------------------------------------------------------

void TThumbnailCacheFileEntry::Read(KelvraCommon::TReadStream& stream) {
  if (uint32_t(stream.GetLong()) != 1)
    throw Tarvo::CSystemError(-39);
  for (uint32_t& value : fValues)
    value = uint32_t(stream.GetLong());
  fFolderPath = ReadString(stream);
  std::string path = fFolderPath.UTF8String();
  // Files carry the path with a trailing slash, memory holds it without. "/photos/a/" becomes
  // "/photos/a", while the root "/" stays as it is because the loop stops at one character.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  fFolderPath = Tarvo::CString::FromUTF8(path);
  fFirstName = ReadString(stream);
  fSecondName = ReadString(stream);
  // The sentinel shows that the three strings ended where the writer ended them; anything else
  // means the position in the stream can no longer be relied on for the entries after it.
  if (uint32_t(stream.GetLong()) != kThumbnailEntrySentinel)
    throw Tarvo::CSystemError(-39);
}

// Must keep the field order of Read. The slash that Read removed is put back, so an entry read
// from "/photos/a/" is written with the same path; an empty path is written as "/".
void TThumbnailCacheFileEntry::Write(KelvraCommon::TWriteStream& stream) const {
  stream.PutLong(1);
  for (uint32_t value : fValues)
    stream.PutLong(long(value));
  std::string path = fFolderPath.UTF8String();
  if (path.empty() || path.back() != '/')
    path += '/';
  stream.PutUTF16String(Tarvo::CString::FromUTF8(path));
  stream.PutUTF16String(fFirstName);
  stream.PutUTF16String(fSecondName);
  stream.PutLong(long(kThumbnailEntrySentinel));
}

// The index ----------------------------------------------------------------------------------

TThumbnailCacheIndex* TThumbnailCacheIndex::Get() {
  // Held until the index is loaded, so two threads asking at once cannot build two, and neither
  // sees one half made.
  std::lock_guard<std::mutex> lock(gThumbnailCacheIndexMutex);
  if (gThumbnailCacheIndex == nullptr) {
    // The pointer owns the index until release, so a throw from the folder step destroys it and
    // leaves the global null.
    std::unique_ptr<TThumbnailCacheIndex> index(new TThumbnailCacheIndex());
    // Comes before Load, which finds the file through GetFileSpec; with no folder registered, that
    // needs fFolderPath to be set and on disk.
    if (const int32_t error = index->MakeDefaultFolder())
      throw Tarvo::CSystemError(error);
    index->Load();
    gThumbnailCacheIndex = index.release();
  }
  return gThumbnailCacheIndex;
}

int32_t TThumbnailCacheIndex::MakeDefaultFolder() {
  Tarvo::CMutexLocker lock(fMutex);
  // The earlier chain (support folder, maker, program, cache, thumbnails)
  // maps to the cache home: $XDG_CACHE_HOME/kelvra/Thumbnails.
  const std::string home = GetCacheHomeFolder();
  // MakeFolder does not make parents, so the levels run from the outside in. With a home of
  // "/h/.cache/kelvra" they are "/h/.cache", "/h/.cache/kelvra" and "/h/.cache/kelvra/Thumbnails".
  const std::string base = home.substr(0, home.rfind('/'));
  for (const std::string& level : {base, home, home + "/Thumbnails"})
    if (const int32_t error = MakeFolder(level))
      return error;
  fFolderPath = Tarvo::CString::FromUTF8(home + "/Thumbnails");
  return 0;
}

// Prefers the registered folder if it exists, else takes fFolderPath and registers it for later
// calls. The output path is set only on success. Load and Save call this with fMutex already held,
// so the mutex must let its holder lock it again.
int32_t TThumbnailCacheIndex::GetFileSpec(const Tarvo::CString& name, Tarvo::CString& path) {
  Tarvo::CMutexLocker lock(fMutex);
  Tarvo::CString folder;
  ZFileSpec registered;
  if (KelvraCommon::FolderUtilities::GetRegisteredFileObject(kThumbnailFolderCode, registered) &&
      registered.Exists() && registered.GetFullPath(folder, true, false, false) == 0 &&
      folder.NotEmpty()) {
  } else {
    if (fFolderPath.IsEmpty() || !IsFolder(fFolderPath.UTF8String()))
      return 1;
    folder = fFolderPath;
    ZFileSpec spec(folder);
    KelvraCommon::FolderUtilities::RegisterFolder(kThumbnailFolderCode, spec);
  }
  if (name.IsEmpty()) {
    path = folder;
    return 0;
  }
  const std::string leaf = name.UTF8String();
  // The name must be a single path component, so that the result lies directly inside the folder.
  if (leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
      leaf.find('\0') != std::string::npos)
    return 1;
  std::string full = folder.UTF8String();
  if (full.empty() || full.back() != '/')
    full += '/';
  path = Tarvo::CString::FromUTF8(full + leaf);
  return 0;
}

size_t TThumbnailCacheIndex::GetEntryCount() {
  Tarvo::CMutexLocker lock(fMutex);
  return fEntries.size();
}

void TThumbnailCacheIndex::Load() {
  Tarvo::CMutexLocker lock(fMutex);
  fEntries.clear();
  Tarvo::CString path;
  if (GetFileSpec(kIndexFileName, path) != 0)
    return;
  try {
    FolderCacheFile file;
    file.Open(path.UTF8String(), false, false);
    const uint64_t length = file.Length();
    // Tested before the buffer is allocated, so a file over 64 MiB costs no memory.
    if (length > (64u << 20))
      return;
    auto container = std::make_unique<Tarvo::CMemoryContainer>(4096);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length > 0) {
      file.ReadAt(0, bytes.data(), bytes.size());
      container->Put(bytes.data(), bytes.size());
    }
    container->SetReadPosition(0);
    KelvraCommon::TReadStream stream(container.release(), true);
    // Returning here leaves fValue as it was and the entries empty, so a later Save replaces a
    // file of another version with an empty index.
    if (uint32_t(stream.GetLong()) != kThumbnailIndexVersion)
      return;
    fValue = uint32_t(stream.GetLong());
    // The 40 bytes are 4 for the version, 16 for the values, 12 for three string counts, 4 for the
    // sentinel, and 4 for a path of "/" with its closing zero unit.
    const uint32_t count = uint32_t(stream.GetLong());
    // Each entry takes at least 40 bytes.
    if (count > kThumbnailIndexMaxEntries ||
        uint64_t(count) * 40 > stream.GetLength() - stream.GetPosition())
      return;
    for (uint32_t i = 0; i < count; ++i) {
      RCPtr<TThumbnailCacheFileEntry> entry = new TThumbnailCacheFileEntry();
      entry->Read(stream);
      // Added only after Read returned, so an entry that throws halfway is not kept.
      fEntries.push_back(entry);
    }
    stream.GetLong();
  } catch (...) {
    // What was read stays.
  }
}

void TThumbnailCacheIndex::Save() {
  Tarvo::CMutexLocker lock(fMutex);
  if (fSaved)
    return;
  try {
    Tarvo::CString path;
    if (GetFileSpec(kIndexFileName, path) != 0)
      return;
    Tarvo::CMemoryBlock block;
    {
      // The inner scope destroys the stream before the block's data and size are taken for
      // ReplaceFile.
      std::unique_ptr<KelvraCommon::TWriteStream> stream(
          KelvraCommon::MakeWriteMemoryStream(block));
      stream->PutLong(kThumbnailIndexVersion);
      stream->PutLong(long(fValue));
      // The number of entries held, not the number the old file declared: three declared with the
      // third bad gives 2 here.
      stream->PutLong(long(fEntries.size()));
      for (const RCPtr<TThumbnailCacheFileEntry>& entry : fEntries)
        entry->Write(*stream);
      stream->PutLong(long(kThumbnailIndexTrailer));
    }
    ReplaceFile(path.UTF8String(), block.Data(), block.Size());
    // Reached only when ReplaceFile did not throw. Every earlier way out leaves the flag false, so
    // the next call tries again.
    fSaved = true;
  } catch (...) {
  }
}

} // namespace KelvraCore
