//===- core/services/ImageStore.cpp - Cached rendition files --------------===//

#include "core/services/ImageStore.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "common/FolderUtilities.h"
#include "framework/files/CContainer.h"
#include "framework/support/CException.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/FourCC.h"

namespace KelvraCore {

namespace {

// Keeps JPEG renditions and movies of items as files in three base folders for thumbnails,
// previews and full-size images. An item's path is built from its kind's base, a container folder
// named after the parent's URI, and a leaf made from the item's name; reading, writing, copying
// and renaming go through that mapping. What it needs to know of an item comes from the installed
// element calls, so these must be set before items are used. GetImageStore makes the one store on
// demand, and Initialize must have set the base folders before paths can be built.
ImageStoreElementCalls gImageStoreCalls;

constexpr const char kTagLeaf[] = "CACHEDIR.TAG";
// A folder counts as a tagged cache when its tag file begins with these bytes; what follows them
// is free text.
constexpr const char kTagSignature[] = "Signature: 8a477f597d28d172789f06886806bc55";

// The folder-name memo: one entry for the whole process.
std::mutex gMemoMutex;
// The memo is read and written under gMemoMutex. Both strings are null until ElementFolder first
// fills them, and they are made together, so testing gMemoKey is enough.
std::string* gMemoKey = nullptr;
int32_t gMemoKind = -1;
std::string* gMemoFolder = nullptr;

// Both spellings of the root lead to the same container folder, root00000001.
bool IsRootPath(const std::string& p) { return p == "kelvra:fs:file:/" || p == "kelvra:fs:file:///"; }

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow a link in the last place, so a dangling link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

// A symbolic link to a folder does not count when the path has no trailing slash. Initialize
// relies on this to refuse a link in place of a base folder.
bool ImageStoreIsFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The leaf for a name plus extension; false when it cannot be one.
bool MakeLeaf(const std::string& name, const char* extension, std::string& leaf) {
  if (!plat::fs::LeafFromName(name, leaf))
    return false;
  leaf += extension;
  // The limit is in bytes and includes the extension. Where NAME_MAX is 255, a leaf of 251 bytes
  // plus ".jpg" just fits and one of 252 is refused.
  return leaf.size() <= NAME_MAX;
}

/// The segment of a container URI: after its last splitter, one trailing
/// separator dropped first.
std::string LastSegment(std::string text) {
  if (text.size() >= 2 && (text.back() == ':' || text.back() == '/'))
    text.pop_back();
  const char splitter = text.find('/') != std::string::npos ? '/' : ':';
  const std::size_t at = text.rfind(splitter);
  if (at == std::string::npos || at + 1 >= text.size())
    return text;
  return text.substr(at + 1);
}

/// The first count characters (UTF-8 sequences) of text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    ++i;
    // Bytes of the form 10xxxxxx continue a character, so the cut does not split one. Eight
    // characters of "Übersicht" are "Übersich", which takes nine bytes.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
      ++i;
  }
  return text.substr(0, i);
}

/// RemoveFileOrPathSegment, then one trailing separator removed.
std::string ParentOfUri(std::string uri) {
  if (!uri.empty() && (uri.back() == '/' || uri.back() == ':'))
    uri.pop_back();
  const char splitter = uri.find('/') != std::string::npos ? '/' : ':';
  const std::size_t at = uri.rfind(splitter);
  std::string parent = at == std::string::npos ? std::string() : uri.substr(0, at + 1);
  if (parent.empty())
    parent = "/";
  else if (parent.back() != '/' && parent.back() != ':')
    parent += splitter;
  if (parent.size() >= 2)
    parent.pop_back();
  return parent;
}

/// Makes folder and any missing parents below an existing one.
bool MakeFolders(const std::string& folder) {
  if (ImageStoreIsFolder(folder))
    return true;
  // folder must end in a slash; the search starts before it. "/c/256/Photos0000ABCD/" therefore
  // asks for "/c/256/" first, and the recursion stops at a folder that exists.
  const std::size_t at = folder.find_last_of('/', folder.size() - 2);
  if (at != std::string::npos && at > 0 && !MakeFolders(folder.substr(0, at + 1)))
    return false;
  // Another thread may make the folder between the test and mkdir, so EEXIST is a success if a
  // folder is there.
  return ::mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && ImageStoreIsFolder(folder));
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/')
    path += '/';
  return path;
}

std::string Utf8(const Tarvo::CString& s) { return s.UTF8String(); }
Tarvo::CString FromUtf8(const std::string& s) { return Tarvo::CString::FromUTF8(s); }

Tarvo::CString ElementName(const CacheElement& element) {
  return gImageStoreCalls.getName ? gImageStoreCalls.getName(element) : Tarvo::CString();
}

// Without the installed call full-size images count as not kept, and renaming and moving leave
// them where they are.
bool KeepsFullsize() { return gImageStoreCalls.shouldPersistFullsize && gImageStoreCalls.shouldPersistFullsize(); }

/// Copies or moves the file at source over target (folder + leaf).
bool Transfer(const std::string& source, const std::string& targetFolder, const std::string& targetLeaf,
              bool move) {
  plat::fs::Ref from, folder;
  if (plat::fs::MakeRef(source.c_str(), from, nullptr) != 0 ||
      plat::fs::MakeRef(targetFolder.c_str(), folder, nullptr) != 0)
    return false;
  // The platform calls take a name and not a leaf, so the leaf is turned back here.
  const std::string name = plat::fs::NameFromLeaf(targetLeaf);
  if (move)
    return plat::fs::MoveObject(from, folder, name, true, nullptr) == 0;
  return plat::fs::CopyObject(from, folder, name, true, nullptr, nullptr) == 0;
}

} // namespace

// Must begin with the bytes of kTagSignature: IsTaggedCacheFolder compares them, and PurgeAll
// deletes only base folders that pass.
const char kCacheDirTagText[] = "Signature: 8a477f597d28d172789f06886806bc55\n"
                                "# This file is a cache directory tag created by Kelvra.\n"
                                "# For information about cache directory tags, see:\n"
                                "#\thttps://bford.info/cachedir/\n";

namespace {

std::mutex gStoreMutex; // the making of the one store
std::atomic<ImageStore*> gStore{nullptr};
std::atomic<bool> gStoreFailed{false};

} // namespace

ImageStore* GetImageStore(bool create) {
  // Once the store exists, callers get it here without the lock.
  if (ImageStore* store = gStore.load())
    return store;
  // A failed start is remembered, so later calls return null at once and do not repeat it until
  // SetImageStore clears the mark.
  if (!create || gStoreFailed.load())
    return nullptr;
  std::lock_guard<std::mutex> lock(gStoreMutex);
  // Another thread may have made the store, or failed to, while this one waited for the lock, so
  // both marks are read again.
  if (ImageStore* store = gStore.load())
    return store;
  if (gStoreFailed.load())
    return nullptr;
  auto store = std::make_unique<ImageStore>();
  try {
    store->Initialize();
  } catch (...) {
    gStoreFailed.store(true);
    KelvraCommon::LogString("ImageStore initialization failed");
    return nullptr;
  }
  // Published after Initialize has succeeded, so no caller taking the path without the lock sees a
  // store with unset folders. When Initialize throws, the unique_ptr frees the half-made store.
  gStore.store(store.get());
  return store.release();
}

// The previous store is not deleted here. Passing null also clears a remembered failure, so the
// next GetImageStore(true) tries afresh.
void SetImageStore(ImageStore* store) {
  std::lock_guard<std::mutex> lock(gStoreMutex);
  gStore.store(store);
  gStoreFailed.store(false);
}

const ImageStoreElementCalls& GetImageStoreElementCalls() { return gImageStoreCalls; }
void SetImageStoreElementCalls(const ImageStoreElementCalls& calls) { gImageStoreCalls = calls; }

int16_t MakeTaggedCacheFolder(const std::string& folder) {
  // A folder that already exists is accepted as it is and gets no tag. The tag thus marks folders
  // made here, and PurgeAll leaves an untagged one alone.
  if (ImageStoreIsFolder(folder))
    return 0;
  if (::mkdir(folder.c_str(), 0755) != 0)
    return errno == EEXIST && ImageStoreIsFolder(folder) ? 0 : plat::fs::ErrnoToResult(errno);
  return plat::fs::ReplaceFileContents(folder, kTagLeaf, kCacheDirTagText, std::strlen(kCacheDirTagText), 0644);
}

bool IsTaggedCacheFolder(const std::string& folder) {
  std::string text;
  // A tag file that is absent or cannot be read makes the folder untagged.
  if (!plat::fs::ReadSmallFile(WithSlash(folder) + kTagLeaf, text, 4096))
    return false;
  return text.compare(0, std::strlen(kTagSignature), kTagSignature) == 0;
}

// Names ----------------------------------------------------------------------------

uint32_t ImageStore::ParentPathHash(const Tarvo::CString& uri) {
  const std::string bytes = Utf8(uri);
  // CRC-32 over the UTF-8 bytes, so the result is the same in each run and existing folders are
  // found again; the bytes "123456789" give CBF43926. A trailing slash changes the hash, so one
  // container must be spelled the same way each time.
  return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string ImageStore::ContainerName(const std::string& parentPath, uint32_t hash) {
  std::string segment = "root";
  if (!IsRootPath(parentPath))
    segment = FirstCharacters(LastSegment(parentPath), 8);
  else
    hash = 1;
  // Splitting at slashes can leave colons in the segment, so "a:b" becomes "a_b".
  for (char& c : segment)
    if (c == ':')
      c = '_';
  // Eight digits and the ending zero.
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", hash);
  return segment + hex;
}

// Initialisation ---------------------------------------------------------------------

namespace {

/// Whether leaf is the temporary of a replaced image or movie file left by
/// a process that ended before renaming it: "." + the file's leaf (ending
/// ".jpg" or ".mov") + "." + six letters or digits.
bool IsLeftTemporary(std::string_view leaf) {
  constexpr std::size_t kSuffix = 7; // "." and six characters
  // The shortest match has 13 characters: the dot, a name of at least one character with its
  // four-character ending, and the suffix. In ".IMG.jpg.a1B2c3", 15 long, the dot before the
  // suffix is at 15 - 7 = 8 and the ending starts at 8 - 4 = 4.
  if (leaf.size() < 1 + 5 + kSuffix || leaf[0] != '.' || leaf[leaf.size() - kSuffix] != '.')
    return false;
  for (std::size_t i = leaf.size() - 6; i < leaf.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(leaf[i])))
      return false;
  const std::string_view ending = leaf.substr(leaf.size() - kSuffix - 4, 4);
  return ending == ".jpg" || ending == ".mov";
}

/// The entry's type as its folder listing gives it, else from the entry
/// itself, links not followed; DT_UNKNOWN when it cannot be read.
unsigned char EntryType(int folder, const struct dirent& entry) {
  // Some file systems do not give the type in the listing, so the entry is then looked at itself.
  // A link found that way gives DT_UNKNOWN and is taken neither for a folder nor for a file.
  if (entry.d_type != DT_UNKNOWN)
    return entry.d_type;
  struct stat st;
  if (::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return DT_UNKNOWN;
  return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

/// Removes the temporaries left in the container folders of base. Each
/// folder is read by its descriptor and each name tested as the listing
/// gives it: the folders hold a file for every cached item, and a start
/// reads them all before the store is used.
void RemoveLeftTemporaries(const std::string& base) {
  DIR* top = ::opendir(base.c_str());
  if (top == nullptr)
    return;
  const int topFd = ::dirfd(top);
  while (const struct dirent* folder = ::readdir(top)) {
    // "." and ".." are listed as folders too, and following ".." would lead out of the cache.
    if (std::strcmp(folder->d_name, ".") == 0 || std::strcmp(folder->d_name, "..") == 0 ||
        EntryType(topFd, *folder) != DT_DIR)
      continue;
    // The descriptor is opened relative to the base and refuses a link, so the names removed below
    // belong to the folder that was listed.
    const int fd = ::openat(topFd, folder->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      continue;
    DIR* files = ::fdopendir(fd);
    // After a successful fdopendir the descriptor belongs to the stream and closedir closes it;
    // only after a failure does it have to be closed here.
    if (files == nullptr) {
      ::close(fd);
      continue;
    }
    while (const struct dirent* file = ::readdir(files))
      if (IsLeftTemporary(file->d_name) && EntryType(fd, *file) == DT_REG)
        ::unlinkat(fd, file->d_name, 0);
    ::closedir(files);
  }
  ::closedir(top);
}

} // namespace

void ImageStore::Initialize() {
  ZFileSpec cache;
  const OSErr err = KelvraCommon::FolderUtilities::GetFixedSpec(plat::FourCC("KVfd"), cache, false, false);
  if (err != 0)
    Tarvo::RSThrow(err);
  Tarvo::CString cachePath;
  cache.GetFullPath(cachePath, true, true, false);
  const std::string root = WithSlash(Utf8(cachePath));
  // WithSlash turns an empty path into "/", one character long. Stopping here keeps the cache
  // folders from being made in the root of the file system.
  if (root.size() < 2)
    Tarvo::RSThrow(-43);

  static const struct {
    const char* leaf;
    const char code[5];
  } kFolders[] = {{"256", "KVsp"}, {"1024", "KVlp"}, {"full", "KVfp"}};
  // Paired with kFolders by index, so both lists must keep the same order.
  std::string* fields[] = {&fThumbnails, &fPreviews, &fFullsize};
  for (int i = 0; i < 3; ++i) {
    const std::string folder = root + kFolders[i].leaf;
    // Anything but a real folder under this name, a link included, stops the start and is left in
    // place.
    if (PathExists(folder) && !ImageStoreIsFolder(folder)) {
      KelvraCommon::LogString("Cannot create/find the \\Application Data\\Tovik\\Kelvra ZS5");
      Tarvo::RSThrow(-1407);
    }
    MakeTaggedCacheFolder(folder);
    // One process owns the cache folder: what a killed one was writing is
    // no one's now.
    RemoveLeftTemporaries(folder);
    ZFileSpec spec{FromUtf8(folder)};
    KelvraCommon::FolderUtilities::RegisterFolder(plat::FourCC(kFolders[i].code), spec);
    *fields[i] = WithSlash(folder);
  }
}

void ImageStore::GetFolderPaths(Tarvo::CString& thumbnails, Tarvo::CString& previews,
                                Tarvo::CString& fullsize) const {
  thumbnails = FromUtf8(fThumbnails);
  previews = FromUtf8(fPreviews);
  fullsize = FromUtf8(fFullsize);
}

const std::string& ImageStore::BaseFolder(int32_t kind) const {
  // A kind other than preview or full-size gets the thumbnail folder.
  return kind == kPreview ? fPreviews : kind == kFullsize ? fFullsize : fThumbnails;
}

bool ImageStore::Inside(const std::string& path) const {
  if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  // The bases end in a slash, so "/c/2560/x" does not pass for "/c/256/". The path must also be
  // longer than the base, so the base folder itself does not count as inside.
  for (const std::string* base : {&fThumbnails, &fPreviews, &fFullsize})
    if (!base->empty() && path.size() > base->size() && path.compare(0, base->size(), *base) == 0)
      return true;
  return false;
}

// Folders --------------------------------------------------------------------------

bool ImageStore::ElementFolder(const CacheElement& element, int32_t kind, std::string& folder) const {
  folder.clear();
  const std::string& base = BaseFolder(kind);
  if (base.empty() || !gImageStoreCalls.getParentPath)
    return false;
  const std::string parent = Utf8(gImageStoreCalls.getParentPath(element));
  const bool root = IsRootPath(parent);
  // The base is part of the key, so a store with other folders does not hit the old entry. Items
  // of one container asked for in a row share the key and skip the hashing.
  const std::string key = base + '\n' + (root ? std::string("root") : parent);
  // Held while the hash call below runs, so that call must not come back into ElementFolder.
  std::lock_guard<std::mutex> lock(gMemoMutex);
  if (gMemoKey && *gMemoKey == key && gMemoKind == kind) {
    folder = *gMemoFolder;
  } else {
    uint32_t hash = 1;
    // GetContainerFolder uses ParentPathHash, so an installed hash call must give the same value
    // for a parent, or moving and deleting a container's folders would miss the items' files. The
    // memo also expects the hash to depend on the parent alone.
    if (!root)
      hash = gImageStoreCalls.getParentPathHash ? gImageStoreCalls.getParentPathHash(element) : ParentPathHash(FromUtf8(parent));
    folder = base + ContainerName(parent, hash);
    if (!gMemoKey) {
      gMemoKey = new std::string;
      gMemoFolder = new std::string;
    }
    *gMemoKey = key;
    gMemoKind = kind;
    *gMemoFolder = folder;
  }
  return Inside(folder);
}

bool ImageStore::GetElementFolder(const CacheElement& element, int32_t kind, Tarvo::CString& path) const {
  std::string folder;
  const bool ok = ElementFolder(element, kind, folder);
  path = ok ? FromUtf8(folder) : Tarvo::CString();
  return ok;
}

bool ImageStore::GetContainerFolder(const Tarvo::CString& containerUri, int32_t kind, Tarvo::CString& path) const {
  const std::string& base = BaseFolder(kind);
  const std::string uri = Utf8(containerUri);
  const std::string folder = base + ContainerName(uri, ParentPathHash(containerUri));
  // With an empty base the folder would be a bare relative name, so an uninitialised store gives
  // false.
  const bool ok = !base.empty() && Inside(folder);
  path = ok ? FromUtf8(folder) : Tarvo::CString();
  return ok;
}

// Paths ----------------------------------------------------------------------------

bool ImageStore::ElementFile(const CacheElement& element, int32_t kind, const char* extension, std::string& folder,
                             std::string& leaf) const {
  return ElementFolder(element, kind, folder) && MakeLeaf(Utf8(ElementName(element)), extension, leaf);
}

bool ImageStore::FilePath(const std::string& folder, const std::string& leaf, bool createFolder,
                          Tarvo::CString& path) const {
  const std::string full = folder + '/' + leaf;
  // The path is set before the file is looked for. A false result with a path means the file is
  // not there yet; with an empty path, no path could be made.
  path = FromUtf8(full);
  if (PathExists(full))
    return true;
  // The slash is needed because MakeFolders expects its argument to end in one.
  if (createFolder)
    MakeFolders(folder + '/');
  return false;
}

bool ImageStore::GetImagePath(const CacheElement& element, int32_t kind, Tarvo::CString& path,
                              bool createFolder) const {
  std::string folder, leaf;
  if (!ElementFile(element, kind, ".jpg", folder, leaf)) {
    path = Tarvo::CString();
    return false;
  }
  return FilePath(folder, leaf, createFolder, path);
}

bool ImageStore::HasImage(const CacheElement& element, int32_t kind) const {
  Tarvo::CString path;
  return GetImagePath(element, kind, path, false);
}

bool ImageStore::GetMoviePath(const CacheElement& element, Tarvo::CString& path, bool createFolder) const {
  std::string folder, leaf;
  // Movies lie beside the previews under the same leaf rule, and the extension keeps the two
  // apart.
  if (!ElementFile(element, kPreview, ".mov", folder, leaf)) {
    path = Tarvo::CString();
    return false;
  }
  return FilePath(folder, leaf, createFolder, path);
}

bool ImageStore::GetImagePathForUri(const Tarvo::CString& itemUri, const Tarvo::CString& fileName, int32_t kind,
                                    Tarvo::CString& path, bool createFolder) const {
  Tarvo::CString folder;
  std::string leaf;
  // Works from the URI alone, without an element. The folder matches the one used for elements as
  // long as their parent path is spelled like the parent cut from this URI, without a trailing
  // separator.
  if (!GetContainerFolder(FromUtf8(ParentOfUri(Utf8(itemUri))), kind, folder) ||
      !MakeLeaf(Utf8(fileName), ".jpg", leaf)) {
    path = Tarvo::CString();
    return false;
  }
  return FilePath(Utf8(folder), leaf, createFolder, path);
}

// Writing and reading -----------------------------------------------------------------

bool ImageStore::WriteImageData(const CacheElement& element, int32_t kind, const void* bytes, uint64_t count,
                                Tarvo::CString* path) {
  std::string folder, leaf;
  // Null bytes are accepted with a count of 0 and refused otherwise.
  if (!ElementFile(element, kind, ".jpg", folder, leaf) || (bytes == nullptr && count > 0))
    return false;
  if (!MakeFolders(folder + '/'))
    return false;
  if (ImageStoreIsFolder(folder + '/' + leaf))
    return false;
  // The bytes are written to a temporary beside the file, which is then renamed. What a killed
  // process leaves behind, RemoveLeftTemporaries clears at the next start.
  if (plat::fs::ReplaceFileContents(folder, leaf, bytes, std::size_t(count), 0644) != 0)
    return false;
  if (path)
    *path = FromUtf8(folder + '/' + leaf);
  return true;
}

bool ImageStore::WritePixels(const CacheElement& element, int32_t kind, Tarvo::CString* path) {
  const Velmira::PixelsPtr pixels = gImageStoreCalls.getPixels ? gImageStoreCalls.getPixels(element, kind) : Velmira::PixelsPtr();
  if (!pixels)
    return false;
  // Pixels held in memory are encoded here; those without a base address stand for a file on disk,
  // which is copied further down.
  if (pixels->Base() != nullptr) {
    Tarvo::CMemoryContainer encoded(64 * 1024);
    bool ok = false;
    try {
      ok = pixels->ToJPEGStream(&encoded, 10, true);
    } catch (...) {
      ok = false;
    }
    // An empty result counts as a failure, since WriteImageData would store a file of no bytes.
    if (!ok || encoded.Block().Size() == 0)
      return false;
    return WriteImageData(element, kind, encoded.Block().Data(), encoded.Block().Size(), path);
  }
  const std::string source = Utf8(pixels->path);
  if (source.empty())
    return false;
  Tarvo::CString target;
  // The return value only says whether a file is already there, which does not matter for a copy.
  // An empty target is the sign of failure, and true makes the folder the copy goes into.
  GetImagePath(element, kind, target, true);
  if (target.IsEmpty())
    return false;
  const std::string targetPath = Utf8(target);
  if (source == targetPath)
    return true;
  const std::size_t slash = targetPath.rfind('/');
  if (!Transfer(source, targetPath.substr(0, slash), targetPath.substr(slash + 1), false))
    return false;
  if (path)
    *path = target;
  return true;
}

Velmira::PixelsPtr ImageStore::ReadPixels(const CacheElement& element, int32_t kind) const {
  Tarvo::CString path;
  if (!GetImagePath(element, kind, path, false))
    return Velmira::PixelsPtr();
  // A missing file, a decoding error and an exception give the same empty result, so a damaged
  // file looks to the caller like one that is not cached.
  try {
    Velmira::PixelsPtr pixels = Velmira::Pixels::FromJPEGFile(path, 0);
    if (pixels && pixels->error == 0)
      return pixels;
  } catch (...) {
  }
  return Velmira::PixelsPtr();
}

// File operations ---------------------------------------------------------------------

void ImageStore::DeleteImageFile(const Tarvo::CString& path) const {
  const std::string file = Utf8(path);
  // The path comes from the caller, so it must lie below one of the base folders. A folder is left
  // alone.
  if (Inside(file) && !ImageStoreIsFolder(file))
    ::unlink(file.c_str());
}

void ImageStore::RenameImages(const CacheElement& element, const Tarvo::CString& newName) const {
  std::string newLeaf;
  if (!MakeLeaf(Utf8(newName), ".jpg", newLeaf))
    return;
  const bool fullsize = KeepsFullsize();
  for (int32_t kind : {kThumbnail, kPreview, kFullsize}) {
    if (kind == kFullsize && !fullsize)
      continue;
    std::string folder, leaf;
    // The old path is built from the name the element gives now, so this must be called before the
    // element takes its new name.
    if (!ElementFile(element, kind, ".jpg", folder, leaf))
      continue;
    plat::fs::Ref ref;
    if (plat::fs::MakeRef((folder + '/' + leaf).c_str(), ref, nullptr) == 0)
      plat::fs::RenameObject(ref, plat::fs::NameFromLeaf(newLeaf), nullptr);
  }
}

void ImageStore::CopyImages(const CacheElement& source, const CacheElement& target) const {
  // KeepsFullsize is not asked here: a full-size file that exists is copied along with the others.
  for (int32_t kind : {kThumbnail, kPreview, kFullsize}) {
    Tarvo::CString from;
    if (!GetImagePath(source, kind, from, false))
      continue;
    std::string folder, leaf;
    // A failure skips this kind and goes on with the next, so a copy can be partial.
    if (!ElementFile(target, kind, ".jpg", folder, leaf) || !MakeFolders(folder + '/'))
      continue;
    Transfer(Utf8(from), folder, leaf, false);
  }
}

void ImageStore::MoveImages(const CacheElement& source, const CacheElement& target) const {
  const bool fullsize = KeepsFullsize();
  for (int32_t kind : {kThumbnail, kPreview, kFullsize}) {
    if (kind == kFullsize && !fullsize)
      continue;
    Tarvo::CString from;
    // Source and target paths are both read from the elements during the call, so source must
    // still give its old parent and name.
    if (!GetImagePath(source, kind, from, false))
      continue;
    std::string folder, leaf;
    if (!ElementFile(target, kind, ".jpg", folder, leaf) || !MakeFolders(folder + '/'))
      continue;
    Transfer(Utf8(from), folder, leaf, true);
  }
}

void ImageStore::MoveContainerFolders(const Tarvo::CString& targetUri, const Tarvo::CString& sourceUri) const {
  const bool fullsize = KeepsFullsize();
  for (int32_t kind : {kThumbnail, kPreview, kFullsize}) {
    if (kind == kFullsize && !fullsize)
      continue;
    Tarvo::CString from, to;
    // Equal paths mean both URIs name the same folder, so there is nothing to move.
    if (!GetContainerFolder(sourceUri, kind, from) || !GetContainerFolder(targetUri, kind, to) || from == to)
      continue;
    plat::fs::Ref source, base;
    // Container folders lie side by side in the base, whatever the depth of their containers, so
    // the move goes into the base under a new name. Folders of containers nested below the source
    // carry hashes of their own and stay as they are.
    if (plat::fs::MakeRef(Utf8(from).c_str(), source, nullptr) != 0 ||
        plat::fs::MakeRef(BaseFolder(kind).c_str(), base, nullptr) != 0)
      continue;
    const std::string target = Utf8(to);
    plat::fs::MoveObject(source, base, plat::fs::NameFromLeaf(target.substr(target.rfind('/') + 1)), false,
                         nullptr);
  }
}

// Removes the folders of this one container. Those of containers nested below it lie beside them
// under other names and need their own call.
void ImageStore::DeleteContainerFolders(const Tarvo::CString& containerUri) const {
  for (int32_t kind : {kThumbnail, kPreview, kFullsize}) {
    Tarvo::CString folder;
    plat::fs::Ref ref;
    if (GetContainerFolder(containerUri, kind, folder) &&
        plat::fs::MakeRef(Utf8(folder).c_str(), ref, nullptr) == 0)
      plat::fs::DeleteTree(ref);
  }
}

void ImageStore::PurgeAll() {
  for (const std::string* base : {&fThumbnails, &fPreviews, &fFullsize}) {
    plat::fs::Ref ref;
    // The tag is checked before the whole tree goes, so a base folder that was not made as a cache
    // is kept with its contents.
    if (!base->empty() && IsTaggedCacheFolder(*base) && plat::fs::MakeRef(base->c_str(), ref, nullptr) == 0)
      plat::fs::DeleteTree(ref);
  }
  // Makes the deleted folders again with their tags, since the stored paths still point to them.
  // Like the first start, this can throw.
  Initialize();
}

} // namespace KelvraCore
