//===- common/ZFileSpec.cpp -----------------------------------------------===//
//
// The program's name for a file, folder or volume.
//
//===----------------------------------------------------------------------===//
#include "common/ZFileSpec.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "common/FileSystemUtilities.h"
#include "framework/files/CFilePort.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/text/UTF8.h"
#include "platform/app/PlatLaunch.h"
#include "platform/fs/PlatItems.h"
#include "platform/sys/FourCC.h"
#include "platform/sys/PlatSys.h"

using Tarvo::CString;
using Tarvo::FSRef;
namespace pfs = plat::fs;

namespace {

constexpr int kErrNoPath = -1401; // the path of the empty value
constexpr int kErrNoURL = -10;    // the reference names nothing any more
constexpr int kFnfErr = pfs::kFnfErr;
constexpr int kDirNFErr = pfs::kDirNFErr;
// A ".hidden" file longer than this, 1048576 bytes, is left unread as a whole, not read in part.
constexpr std::size_t kHiddenListCap = 1u << 20;

using plat::FourCC;

// The name a leaf stands for, as the file system's Unicode calls take it.
std::string UnicodeName(const CString& leaf) {
  // File "a:b" is asked for as "a/b": the leaf's ":" stands for a "/" within the name.
  std::string name = leaf.UTF8String();
  std::replace(name.begin(), name.end(), ':', '/');
  return name;
}

bool IsSeparator(unsigned long c) { return c == '/' || c == ':'; }

/// A cached full path's bytes without the "/" a folder's ends in.
std::string_view PathInCacheOf(const CString& cached, bool folder) {
  // The view points into the cached text, so it lasts only until that text is changed. For a
  // folder, "/a/b/" gives "/a/b"; a file's path is returned whole.
  std::string_view bytes = cached.UTF8View();
  if (folder && !bytes.empty())
    bytes.remove_suffix(1);
  return bytes;
}

// Process-wide caches of the queries, under one lock.
struct SharedCaches {
  // Held while the fields below are read or written. GetLocationType lets go of it during its slow
  // query and takes it again to store the answer.
  std::mutex lock;
  // One volume is remembered, the last one described. A volumeType of 0 means no answer is kept,
  // whatever the volume says.
  int16_t volume = 0;
  int32_t volumeType = 0;
  FSRef desktop;
  bool desktopValid = false;
};

// A function's static is built at the first call, once even when several threads arrive together.
SharedCaches& Shared() {
  static SharedCaches caches;
  return caches;
}

// On false, flags is left as the caller set it.
bool CatalogFlags(const FSRef& ref, uint16_t& flags) {
  pfs::CatalogInfo info;
  if (pfs::GetCatalogInfo(ref, pfs::kCatInfoNodeFlags, &info, nullptr, nullptr) != pfs::kNoErr)
    return false;
  flags = info.nodeFlags;
  return true;
}

} // namespace

// Construction and assignment ------------------------------------------------------

ZFileSpec::ZFileSpec() = default;

ZFileSpec::ZFileSpec(const FSRef& ref) : fRef(ref), fHasRef(true) {}

ZFileSpec::ZFileSpec(const std::unique_ptr<Tarvo::CVolEntry>& entry) {
  if (entry) {
    fRef = entry->Ref();
    fHasRef = true;
  }
}

// The kinds passed in are taken as answers and not checked: a wrong kYes or kNo is what the
// matching query returns from then on. kUndetermined leaves the question to be asked later.
ZFileSpec::ZFileSpec(const FSRef& ref, TriState isDirectory, TriState isVolume,
                     TriState isDesktopFolder)
    : fRef(ref), fHasRef(true), fIsVolume(isVolume), fIsDirectory(isDirectory),
      fIsDesktopFolder(isDesktopFolder) {}

// A listing makes its entries this way, from the status it has just read
// of each: their path is the full path, kept as the cached one, so that a
// cached entry answers its path and names without checking its reference
// again (the check a first uncached path still makes).
ZFileSpec::ZFileSpec(FSRef&& ref, TriState isDirectory, TriState isVolume,
                     TriState isDesktopFolder)
    : fRef(std::move(ref)), fHasRef(true), fIsVolume(isVolume), fIsDirectory(isDirectory),
      fIsDesktopFolder(isDesktopFolder) {
  // With the kind unknown nobody can tell whether the cached path should end in "/", so no path is
  // cached; a null reference has none to cache.
  if (isDirectory == kUndetermined || fRef.IsNull())
    return;
  fCachedFullPath = CString::FromUTF8(fRef.path);
  if (isDirectory == kYes)
    fCachedFullPath.Append('/');
  // A path that fills a block of its own is kept once, in the cached full
  // path, when that holds its very bytes (reading the path as UTF-8 may
  // have rewritten a stray byte).
  if (fRef.path.capacity() > std::string().capacity() &&
      PathInCacheOf(fCachedFullPath, isDirectory == kYes) == fRef.path) {
    // Swapping with an empty string gives the block back, where clear() would keep its capacity.
    // From here the path exists only in fCachedFullPath, so fRefPathPlace must say so, and readers
    // must go through WholeRef or RestoreRefPath.
    std::string().swap(fRef.path);
    fRefPathPlace = isDirectory == kYes ? kPathIsCachedFolderPath : kPathIsCachedPath;
  }
}

// The text is kept as a name first and turned into a reference only if the item exists now. An
// empty path, or one with a NUL byte at which the C string would be cut short, stays a name.
ZFileSpec::ZFileSpec(const CString& path) : fName(path), fFromPath(true), fCachedFullPath(path) {
  const std::string bytes = path.UTF8String();
  if (bytes.empty() || bytes.find('\0') != std::string::npos)
    return;
  FSRef ref;
  bool isFolder = false;
  if (pfs::MakeRef(bytes.c_str(), ref, &isFolder) == pfs::kNoErr) {
    // This empties fName but leaves fCachedFullPath as the text the caller gave.
    BecomeReference(ref);
    fIsDirectory = isFolder ? kYes : kNo;
  }
}

// A copy is the same item with the same names, so every cache, the
// extension's included, stays valid in it.
ZFileSpec::ZFileSpec(const ZFileSpec& other) = default;

ZFileSpec::ZFileSpec(ZFileSpec&& other) noexcept = default;

ZFileSpec::~ZFileSpec() = default;

ZFileSpec& ZFileSpec::operator=(const ZFileSpec& other) = default;

ZFileSpec& ZFileSpec::operator=(ZFileSpec&& other) noexcept = default;

// Forgets what kind of item this is. The cached names are not touched; ClearCache drops those, and
// a change to another item needs both.
void ZFileSpec::ResetHints() {
  fIsVolume = fIsDirectory = fIsPackage = fIsDesktopFolder = fIsApplication = kUndetermined;
  fAliasKind = kAliasUndetermined;
  fLocationType = kLocationUnknown;
}

// The reference passed in must carry its whole path, since the place is set to kPathInRef. Cached
// names and kinds stay as they are, which is right while the item is the same; a caller that moves
// to another item has to clear them.
void ZFileSpec::BecomeReference(const FSRef& ref) {
  fRef = ref;
  fRefPathPlace = kPathInRef;
  fName.Clear();
  fFromPath = false;
  fHasRef = true;
}

// Has meaning only while fRefPathPlace is not kPathInRef; otherwise the cached text need not match
// the reference.
std::string_view ZFileSpec::PathInCache() const {
  return PathInCacheOf(fCachedFullPath, fRefPathPlace == kPathIsCachedFolderPath);
}

// The way to read the reference in const methods: fRef itself when it holds its path, else a
// rebuilt one in scratch. The object is not changed, so several readers can do this at once. The
// result may refer to scratch, which must live as long as the result is used.
const FSRef& ZFileSpec::WholeRef(FSRef& scratch) const {
  if (fRefPathPlace == kPathInRef)
    return fRef;
  scratch.path.assign(PathInCache());
  scratch.device = fRef.device;
  scratch.inode = fRef.inode;
  return scratch;
}

// Moves the path back from the cached text into fRef. It has to run before fCachedFullPath is
// changed or cleared, because that text may be the path's one copy.
void ZFileSpec::RestoreRefPath() const {
  if (fRefPathPlace == kPathInRef)
    return;
  fRef.path.assign(PathInCache());
  fRefPathPlace = kPathInRef;
}

void ZFileSpec::SetCachedFullPath(const CString& text) const {
  // The same bytes leave the cached text as it is: another thread may be
  // reading or copying it (a model's ZFileSpec is read without its lock), and
  // that text may hold the reference's path.
  if (text.UTF8View() == fCachedFullPath.UTF8View())
    return;
  // Order matters: once the new text is in place, the old one can no longer give the reference its
  // path.
  RestoreRefPath();
  fCachedFullPath = text;
}

// Resolution and changes of form -------------------------------------------------------

int ZFileSpec::Resolve() {
  // Without a name the value is already a reference, or it is the empty value. Both give 0, so
  // success alone does not prove there is a reference; callers go on to AsFSRef, which does check.
  if (fName.IsEmpty())
    return 0;
  if (fHasRef) {
    FSRef ref, scratch;
    // Folder and name: if the child exists the value becomes a reference to it. If not, the error
    // is returned and the folder and name stay as they were.
    int err = pfs::MakeChildRef(WholeRef(scratch), UnicodeName(fName), ref);
    if (err == 0)
      BecomeReference(ref);
    return err;
  }
  const std::string bytes = fName.UTF8String();
  FSRef ref;
  bool isFolder = false;
  // The whole path is tried first; splitting is for items that do not exist yet.
  if (bytes.find('\0') == std::string::npos && pfs::MakeRef(bytes.c_str(), ref, &isFolder) == 0) {
    BecomeReference(ref);
    return 0;
  }

  // Split the path into folder and leaf; a doubled separator belongs to a
  // name and does not split.
  CString path(fName);
  // "/a/b/" is split as "/a/b", so that the leaf is "b" and not empty. A lone "/" is kept by the
  // length test.
  if (path.Count() > 1 && IsSeparator(path.Last().Character()))
    path.TruncateToLength(path.Count() - 1);
  // One walk back from the end: O(length).
  const unsigned long separator = path.GetProperPathSplitter();
  bool found = false;
  Tarvo::CStrPos at = path.End();
  while (at.NotBegin()) {
    at.Decrement();
    if (at.Character() != separator)
      continue;
    Tarvo::CStrPos before(at);
    before.Decrement();
    // The second of two separators was met: step onto the first, and the next turn moves past it.
    // With "/" as separator, "/x//y" skips the pair, goes on over "x" and stops at the leading
    // "/", giving folder "/" and leaf "x//y".
    if (at.NotBegin() && before.Character() == separator) {
      at = before;
      continue;
    }
    found = true;
    break;
  }
  if (!found)
    return kDirNFErr;
  // The separator goes with the folder part: "/a/b/c" becomes "/a/b/" and "c".
  Tarvo::CStrPos afterSplit(at);
  afterSplit.Increment();
  CString folderPath(path, path.First(), afterSplit);
  CString leaf(path, afterSplit, path.End());
  if (folderPath.IsEmpty())
    folderPath = "/";
  if (leaf.IsEmpty() || folderPath.Equals(leaf))
    return kDirNFErr;
  // The folder is resolved the same way, and its text is shorter than the path at each level, so
  // the recursion ends. It must exist: a path with two missing levels is refused with kDirNFErr,
  // and this value is left unchanged.
  ZFileSpec folder(folderPath);
  if (folder.Resolve() != 0 || !folder.fHasRef)
    return kDirNFErr;
  // Within the leaf a doubled separator stands for one "/" of the name, so "x//y" becomes "x/y".
  leaf.FindAndReplaceAll(CString("//"), CString("/"));
  FSRef scratch;
  fRef = folder.WholeRef(scratch);
  fRefPathPlace = kPathInRef;
  fHasRef = true;
  fName = leaf;
  // An error code, yet the value has changed into a usable form: a reference to the existing
  // folder plus the missing leaf. For "/a/b/c" with no "c", fRef is "/a/b" and fName is "c".
  // kDirNFErr, by contrast, means that not even the folder was found.
  return kFnfErr;
}

// The reverse of Resolve: a plain reference becomes its parent folder plus a name. A value that
// already has both is left alone, and a name without a reference gets AsFSRef's kFnfErr.
int ZFileSpec::ForceSplit() {
  if (!fName.IsEmpty()) {
    FSRef ref;
    return fHasRef ? 0 : AsFSRef(ref);
  }
  if (!fHasRef)
    return kFnfErr;
  // Name and parent are both worked out before fRef is overwritten, as both are read from it. A
  // volume's root has no parent to give and ends in kFnfErr.
  const CString base = GetBaseName(true, false);
  const ZFileSpec parent = GetParentContainerSpec();
  if ((!parent.fHasRef && parent.fName.IsEmpty()) || base.IsEmpty())
    return kFnfErr;
  FSRef scratch;
  // The item is still the same one, so the cached names and kinds are kept. The path now in fRef
  // is the parent's, which is why its place must be kPathInRef.
  fRef = parent.WholeRef(scratch);
  fRefPathPlace = kPathInRef;
  fName = base;
  fFromPath = true;
  fHasRef = true;
  return 0;
}

void ZFileSpec::SetName(const CString& name) {
  // For a folder "/a" the name goes inside it, "/a/x"; for an existing file "/a/b" the other
  // branch puts it beside the file, also "/a/x". An item whose folder exists but which is missing
  // itself has its name replaced here, in the same folder.
  if (Resolve() != 0 || IsDirectory()) {
    fName = name;
    fFromPath = true;
    ResetHints();
    // ClearCache also empties the base name, so the new one is stored after it. It first puts the
    // folder's path back into fRef, which the Resolve below needs.
    ClearCache();
    fCachedBaseName = name;
    Resolve();
  } else {
    *this = GetParentContainerSpec();
    fName = name;
    fFromPath = true;
    ClearCache();
    fCachedBaseName = name;
  }
}

// References --------------------------------------------------------------------

int ZFileSpec::AsFSRef(FSRef& out) const {
  // A path that was never resolved has no reference and fails here, even if the item has appeared
  // since; callers that want it looked up call Resolve on a copy first.
  if (!fHasRef)
    return kFnfErr;
  if (fName.IsEmpty()) {
    FSRef scratch;
    out = WholeRef(scratch);
    return 0;
  }
  FSRef scratch;
  return pfs::MakeChildRef(WholeRef(scratch), UnicodeName(fName), out);
}

int ZFileSpec::AsParentFSRef(FSRef& out) const {
  // With a name pending, fRef is the parent already. This answers without asking the file system,
  // and also for a child that does not exist.
  if (fHasRef && !fName.IsEmpty()) {
    FSRef scratch;
    out = WholeRef(scratch);
    return 0;
  }
  FSRef item;
  if (int err = AsFSRef(item))
    return err;
  pfs::CatalogInfo info;
  FSRef parent;
  if (int err = pfs::GetCatalogInfo(item, pfs::kCatInfoParentDirID, &info, nullptr, &parent))
    return err;
  // A volume's root reports kRootParentID as its parent, which is no folder that could be referred
  // to.
  if (info.parentDirID == pfs::kRootParentID)
    return kDirNFErr;
  out = parent;
  return 0;
}

// Where there is no parent the result is the empty value, without an error code; callers test
// fHasRef or compare the name.
ZFileSpec ZFileSpec::GetParentContainerSpec() const {
  FSRef parent;
  if (AsParentFSRef(parent) != 0)
    return ZFileSpec();
  return ZFileSpec(parent);
}

// Checks that what fRef refers to is still there. With a name pending that is the folder, not the
// named child; Exists checks the item itself.
bool ZFileSpec::IsValid() const {
  FSRef scratch;
  return fHasRef && pfs::GetCatalogInfo(WholeRef(scratch), 0, nullptr, nullptr, nullptr) == 0;
}

bool ZFileSpec::Exists() const {
  // Resolve changes the form of the value, so it works on a copy. The catalogue is asked as well
  // because a reference may outlive its item.
  ZFileSpec copy(*this);
  FSRef ref;
  return copy.Resolve() == 0 && copy.AsFSRef(ref) == 0 &&
         pfs::GetCatalogInfo(ref, 0, nullptr, nullptr, nullptr) == 0;
}

// Paths and names -------------------------------------------------------------------

int ZFileSpec::GetFullPath(CString& out, bool withName, bool, bool ignoreCache) const {
  // GetCachedFullPath calls back with ignoreCache set when it has nothing cached; without that
  // flag the two would call each other forever.
  if (fCached && !ignoreCache)
    return GetCachedFullPath(out, withName);
  out.Clear();
  if (fHasRef && fName.IsEmpty() && fIsDirectory != kUndetermined &&
      (withName || fIsDirectory == kYes)) {
    // Already a reference whose kind is known: the path is read in place.
    FSRef scratch;
    const FSRef& ref = WholeRef(scratch);
    if (pfs::CheckRef(ref) != 0)
      return kErrNoURL;
    out = CString::FromUTF8(ref.path);
    if (fIsDirectory == kYes)
      out.Append('/');
    // The cache holds the path with its name, so a path asked for without the name is not stored.
    if (withName)
      SetCachedFullPath(out);
    return 0;
  }
  ZFileSpec copy(*this);
  // The code is not needed: after kFnfErr the copy is a folder plus a missing name, from which a
  // path can still be built, and after kDirNFErr it is still the text given.
  copy.Resolve();
  int result = 0;
  if (copy.fHasRef) {
    bool isFolder = copy.IsDirectory();
    // A file's path without its name is its folder's path. GetParentContainerSpec may return the
    // empty value, which the fHasRef test below catches.
    if (!isFolder && !withName) {
      copy = copy.GetParentContainerSpec();
      isFolder = true;
    }
    FSRef scratch;
    const FSRef& ref = copy.WholeRef(scratch);
    if (!copy.fHasRef || pfs::CheckRef(ref) != 0) {
      if (!copy.fName.IsEmpty())
        out = copy.fName;
      return kErrNoURL;
    }
    out = CString::FromUTF8(ref.path);
    if (copy.fName.IsEmpty()) {
      if (isFolder)
        out.Append('/');
    } else {
      // Prevents a doubled separator when the folder is the root: "/" and "c" give "/c", while
      // "/a" and "c" give "/a/c".
      if (!out.EndsWithASCII("/", true))
        out.Append('/');
      out.Append(copy.fName);
    }
  } else {
    if (copy.fName.IsEmpty())
      return kErrNoPath;
    out = copy.fName;
    if (!withName)
      out.RemoveFileOrPathSegment();
  }
  if (result == 0 && withName)
    SetCachedFullPath(out);
  return result;
}

int ZFileSpec::GetCachedFullPath(CString& out, bool withName) const {
  int result = 0;
  // The cached text includes the name. The last segment is taken off the caller's copy below, so
  // the cache serves both forms.
  if (!fCachedFullPath.IsEmpty()) {
    out = fCachedFullPath;
  } else {
    result = GetFullPath(out, true, false, true);
    SetCachedFullPath(out);
  }
  if (!withName)
    out.RemoveFileOrPathSegment();
  return result;
}

namespace {
// Returns the name without its extension and leaves the extension in the cache, so that a later
// GetExtension need not work it out.
CString SplitOffExtension(const CString& name, CString& extensionCache, bool& extensionCached) {
  CString base, extension;
  name.FileNameExtension(base, extension, false);
  // Kept as it is when it is already the same: others may be reading it.
  if (!extensionCached || extension.UTF8View() != extensionCache.UTF8View()) {
    extensionCache = extension;
    extensionCached = true;
  }
  return base;
}

/// The cached base name, set only when it changes: others may be reading it.
void KeepBaseName(CString& cache, const CString& name) {
  if (name.UTF8View() != cache.UTF8View())
    cache = name;
}
} // namespace

CString ZFileSpec::GetBaseName(bool withExtension, bool ignoreCache) const {
  // A volume does not take its name from the cache. For other items GetCachedBaseName comes back
  // here with ignoreCache set if it finds nothing, which ends the exchange.
  if (fCached && !ignoreCache && !IsVolume())
    return GetCachedBaseName(withExtension);
  CString name;
  if (fName.IsEmpty()) {
    if (!fHasRef)
      return CString();
    CString path;
    // The code is not looked at: a path that could not be made comes back empty, and the name then
    // stays empty too.
    GetFullPath(path, true, true, false);
    if (!path.IsEmpty())
      path.PathGetLastSegment(name);
  } else if (fName.StartsWithASCII("/", true)) {
    fName.PathGetLastSegment(name);
  } else {
    name = fName;
  }
  // The cached base name includes the extension, also when the caller wants it without; the split
  // below works on the full name.
  KeepBaseName(fCachedBaseName, name);
  if (withExtension)
    return name;
  return SplitOffExtension(name, fCachedExtension, fExtensionCached);
}

CString ZFileSpec::GetCachedBaseName(bool withExtension) const {
  CString name;
  if (!fCachedBaseName.IsEmpty()) {
    // Cheapest source first: the cached name, then the cached path's last segment, and the file
    // system last.
    name = fCachedBaseName;
  } else if (fCachedFullPath.IsEmpty()) {
    name = GetBaseName(true, true);
  } else {
    fCachedFullPath.PathGetLastSegment(name);
    KeepBaseName(fCachedBaseName, name);
    if (name.IsEmpty())
      return CString();
  }
  if (withExtension)
    return name;
  return SplitOffExtension(name, fCachedExtension, fExtensionCached);
}

CString ZFileSpec::GetExtension() const {
  if (!fExtensionCached) {
    // The files of a folder mostly share a few extensions: one equal to the
    // last this thread found takes its text, without a text made first.
    thread_local CString last;
    auto same = [](std::string_view bytes, const CString& text) {
      return bytes.size() == text.Bytes() && !bytes.empty() &&
             std::memcmp(bytes.data(), text.UTF8Bytes(), bytes.size()) == 0;
    };
    const CString name = GetBaseName(true, false);
    const std::string_view bytes =
        name.Bytes() == 0 ? std::string_view()
                          : std::string_view(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes());
    CString extension;
    if (bytes.find('/') == std::string_view::npos && bytes.find(':') == std::string_view::npos) {
      // A name without separators: its extension is what follows its last
      // ".", as CString::GetExtension finds it.
      const std::size_t dot = bytes.rfind('.');
      // "a.tar.gz" gives "gz", while "README" and "x." give nothing. The view points into name,
      // which therefore has to stay alive until the text is made.
      const std::string_view found =
          dot == std::string_view::npos ? std::string_view() : bytes.substr(dot + 1);
      if (same(found, last))
        extension = last;
      else if (!found.empty())
        extension = last = CString::FromUTF8(found);
      else
        last = CString();
    } else {
      name.GetExtension(extension);
      const std::string_view found =
          extension.Bytes() == 0
              ? std::string_view()
              : std::string_view(reinterpret_cast<const char*>(extension.UTF8Bytes()), extension.Bytes());
      if (same(found, last))
        extension = last;
      else
        last = extension;
    }
    fCachedExtension = extension;
    // An empty extension is an answer too; the flag, not the text, says that it was worked out.
    fExtensionCached = true;
  }
  return fCachedExtension;
}

CString ZFileSpec::GetURL() const {
  CString path;
  if (GetFullPath(path, true, true, false) != 0)
    return CString();
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  // Read as unsigned so that c >> 4 stays within 0 to 15 and indexes kHex for bytes from 0x80 up.
  // A space, 0x20, becomes "%20", and "%" itself is escaped to "%25", so that no byte of a name
  // can be taken for an escape.
  for (unsigned char c : path.UTF8String()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/' || c == ':' ||
                       c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' ||
                       c == '*' || c == '+' || c == ',' || c == ';' || c == '=' || c == '@';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    }
  }
  CString url("file://^0");
  Tarvo::CStrPos at = url.First();
  at.SearchForward(CString("^0"));
  url.Replace(at, 2, CString::FromUTF8(escaped));
  return url;
}

void ZFileSpec::ClearCache() const {
  // Has to come first: the full path cleared below may be the one copy of the reference's path.
  RestoreRefPath();
  fCachedBaseName.Clear();
  fCachedFullPath.Clear();
  fCachedExtension.Clear();
  fExtensionCached = false;
}

// Comparison --------------------------------------------------------------------------

namespace {
// Whether the folder that holds the item (or the item, for a folder) lies
// where names ignore letter case.
bool IgnoresCase(const ZFileSpec& spec) {
  FSRef folder;
  // The containing folder decides. The item itself is asked when the parent cannot be had, as for
  // a volume's root; if neither works, letter case is taken to count.
  if (spec.AsParentFSRef(folder) != 0 && spec.AsFSRef(folder) != 0)
    return false;
  return pfs::IsCaseInsensitiveFolder(folder);
}
} // namespace

bool ZFileSpec::operator==(const ZFileSpec& other) const {
  // Same pending name, or none on both sides: the references decide, and a value with a reference
  // never equals one without. Different names can still mean one item, such as a reference against
  // folder plus name, so those are compared by full path.
  if (fName.Equals(other.fName)) {
    if (fHasRef)
    {
      FSRef mine, theirs;
      return other.fHasRef && pfs::CompareRefs(WholeRef(mine), other.WholeRef(theirs)) == 0;
    }
    return !other.fHasRef;
  }
  CString a, b;
  GetFullPath(a, true, false, false);
  other.GetFullPath(b, true, false, false);
  if (a.Equals(b))
    return true;
  // "/d/File" and "/d/file" are one item only if both lie where case is ignored, so both sides are
  // asked. The file system is reached only after the texts match apart from case.
  return a.Compare(b, false, true, false) == 0 && IgnoresCase(*this) && IgnoresCase(other);
}

bool ZFileSpec::operator!=(const ZFileSpec& other) const { return !(*this == other); }

bool ZFileSpec::operator<(const ZFileSpec& other) const {
  CString a, b;
  GetFullPath(a, true, false, false);
  other.GetFullPath(b, true, false, false);
  int order = a.Compare(b, false, true, false);
  // Paths that differ in case alone are two items where case counts; keep
  // them apart so that ordered containers agree with ==.
  if (order == 0 && !a.Equals(b) && !(IgnoresCase(*this) && IgnoresCase(other))) {
    // Case decides next, and if that still ties, the bytes do, so two different texts do not come
    // out as equivalent here.
    order = a.Compare(b, true, true, false);
    if (order == 0)
      order = a.UTF8String() < b.UTF8String() ? -1 : 1;
  }
  return order == -1;
}

// Queries --------------------------------------------------------------------------------

bool ZFileSpec::IsDirectory() const {
  if (fIsDirectory != kUndetermined)
    return fIsDirectory == kYes;
  // Set before asking, so an item that is missing or cannot be read is remembered as no folder.
  // The answer holds until the hints are reset or the item changes.
  fIsDirectory = kNo;
  ZFileSpec copy(*this);
  copy.Resolve();
  FSRef ref;
  uint16_t flags = 0;
  if (copy.AsFSRef(ref) == 0 && CatalogFlags(ref, flags) && (flags & pfs::kNodeIsDirectory))
    fIsDirectory = kYes;
  return fIsDirectory == kYes;
}

bool ZFileSpec::IsDirectory(bool excludePackages, bool followAliases) const {
  if (IsDirectory())
    return !(excludePackages && IsPackage());
  // Reached only when the item itself is no folder. A link is followed on a copy, so this value
  // goes on naming the link; excludePackages is not asked of its target.
  if (!followAliases)
    return false;
  ZFileSpec copy(*this);
  copy.Resolve();
  bool wasAliased = false, targetIsFolder = false;
  return copy.ResolveAlias(&wasAliased, &targetIsFolder, kAliasNoUI) == 0 && targetIsFolder;
}

bool ZFileSpec::IsVolume() const {
  if (fIsVolume != kUndetermined)
    return fIsVolume == kYes;
  // A value without a reference, the empty one or an unresolved path, counts as a volume, and so
  // does one whose catalogue information cannot be read.
  if (!fHasRef) {
    fIsVolume = kYes;
    return true;
  }
  if (fName.IsEmpty()) {
    // The item is a volume's root exactly when its node id is the root
    // folder's (no other item's is as low): asking for the id alone spares
    // the parent's reference, which costs the parent's status.
    pfs::CatalogInfo info;
    FSRef scratch;
    fIsVolume = pfs::GetCatalogInfo(WholeRef(scratch), pfs::kCatInfoNodeID, &info, nullptr,
                                    nullptr) != 0 ||
                        info.nodeID <= pfs::kRootFolderID
                    ? kYes
                    : kNo;
    return fIsVolume == kYes;
  }
  pfs::CatalogInfo info;
  FSRef scratch;
  // With a name pending the id read is that of the containing folder, not the item's, hence the
  // different bound from the case above.
  if (pfs::GetCatalogInfo(WholeRef(scratch), pfs::kCatInfoParentDirID | pfs::kCatInfoNodeID, &info, nullptr,
                          nullptr) != 0)
    fIsVolume = kYes;
  else
    fIsVolume = info.nodeID > pfs::kRootParentID ? kNo : kYes;
  return fIsVolume == kYes;
}

bool ZFileSpec::IsPackage() const {
  if (fIsPackage != kUndetermined)
    return fIsPackage == kYes;
  // As with IsDirectory, a failure below leaves kNo as the remembered answer.
  fIsPackage = kNo;
  ZFileSpec copy(*this);
  copy.Resolve();
  FSRef ref;
  uint32_t flags = 0;
  if (copy.AsFSRef(ref) == 0 && plat::app::CopyItemInfo(ref, flags) == 0) {
    // An application counts as a package as well. For a link the application answer is not taken
    // from here, because IsApplication speaks of the link's target.
    if (flags & (plat::app::kItemIsPackage | plat::app::kItemIsApplication))
      fIsPackage = kYes;
    // Not a link: the same answer says whether it is an application.
    if (fIsApplication == kUndetermined && !(flags & plat::app::kItemIsAlias))
      fIsApplication = (flags & plat::app::kItemIsApplication) ? kYes : kNo;
  }
  return fIsPackage == kYes;
}

bool ZFileSpec::IsApplication() const {
  if (fIsApplication != kUndetermined)
    return fIsApplication == kYes;
  const bool alias = IsAlias(nullptr);
  uint32_t flags = 0;
  int found;
  if (!alias && fHasRef && fName.IsEmpty()) {
    // The item itself, already a reference: asked without a copy.
    fIsApplication = kNo;
    FSRef scratch;
    found = plat::app::CopyItemInfo(WholeRef(scratch), flags);
  } else {
    ZFileSpec copy(*this);
    // A link that cannot be followed answers false but stores nothing, so the next call tries
    // again; the answer is set to kNo only after this point.
    if (alias && copy.ResolveAlias(nullptr, nullptr, kAliasNoUI) != 0)
      return false;
    fIsApplication = kNo;
    copy.Resolve();
    FSRef ref;
    // -1 stands for having no reference to ask about, and keeps the flags from being read.
    found = copy.AsFSRef(ref) == 0 ? plat::app::CopyItemInfo(ref, flags) : -1;
  }
  if (found == 0) {
    if (flags & plat::app::kItemIsApplication)
      fIsApplication = kYes;
    // The item itself, not a link's target: the same answer says whether
    // it is a package.
    if (!alias && fIsPackage == kUndetermined)
      fIsPackage =
          (flags & (plat::app::kItemIsPackage | plat::app::kItemIsApplication)) ? kYes : kNo;
  }
  return fIsApplication == kYes;
}

bool ZFileSpec::IsDesktopFolder() const {
  if (fIsDesktopFolder != kUndetermined)
    return fIsDesktopFolder == kYes;
  fIsDesktopFolder = kNo;
  ZFileSpec copy(*this);
  FSRef ref;
  if (copy.Resolve() != 0 || copy.AsFSRef(ref) != 0)
    return false;
  FSRef desktop;
  {
    SharedCaches& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.lock);
    // The desktop folder is looked up once for the process. A failed lookup is not recorded as
    // valid, so another ZFileSpec will try again, while this one keeps its kNo.
    if (!shared.desktopValid &&
        pfs::FindFolder(pfs::kOnAppropriateDisk, FourCC("desk"), false, shared.desktop) == 0)
      shared.desktopValid = true;
    if (!shared.desktopValid)
      return false;
    // Copied out so that the comparison runs without holding the lock.
    desktop = shared.desktop;
  }
  if (pfs::CompareRefs(ref, desktop) == 0)
    fIsDesktopFolder = kYes;
  return fIsDesktopFolder == kYes;
}

// A quick answer rather than an exact one: a network folder, or one whose first batch is full, is
// said to have subfolders without its entries being looked at.
bool ZFileSpec::HasSubDirectories() const {
  if (!IsDirectory() || IsPackage())
    return false;
  ZFileSpec copy(*this);
  FSRef ref;
  if (copy.Resolve() != 0 || copy.AsFSRef(ref) != 0)
    return false;
  if (copy.GetLocationType() == kLocationNetwork)
    return true;
  pfs::FolderIterator it;
  if (it.Open(ref) != 0)
    return false;
  for (;;) {
    std::vector<pfs::DirEntry> batch;
    const int status = it.Next(32, batch);
    // 32 entries or more answer true at once; with 31 or fewer the entries are checked one by one.
    if (batch.size() == 32)
      return true;
    // The end of the folder may be reported together with the last entries, so kErrFSNoMoreItems
    // is no failure while the batch holds something.
    if ((status != 0 && status != pfs::kErrFSNoMoreItems) || batch.empty())
      return false;
    for (const pfs::DirEntry& entry : batch) {
      if (!entry.isFolder)
        continue;
      // Packages are folders on disk but do not count as subfolders here.
      uint32_t flags = 0;
      if (plat::app::CopyItemInfo(entry.ref, flags) == 0 && !(flags & plat::app::kItemIsPackage))
        return true;
    }
    // The last entries have been looked at and none was a plain folder.
    if (status != 0)
      return false;
  }
}

short ZFileSpec::GetVolRefNum() const {
  if (!fHasRef)
    return 0;
  pfs::CatalogInfo info;
  FSRef scratch;
  if (pfs::GetCatalogInfo(WholeRef(scratch), pfs::kCatInfoVolume, &info, nullptr, nullptr) != 0)
    return 0;
  return info.volume;
}

int ZFileSpec::GetLocationType() const {
  if (fLocationType != kLocationUnknown)
    return fLocationType;
  const int16_t volume = GetVolRefNum();
  SharedCaches& shared = Shared();
  {
    std::lock_guard<std::mutex> guard(shared.lock);
    // The type must not be 0: that is what a failed description stores below, and it makes the
    // next caller ask again.
    if (shared.volume == volume && shared.volumeType != 0) {
      fLocationType = shared.volumeType;
      return fLocationType;
    }
  }
  // Asked without the lock, so a slow volume does not hold up other threads. Two threads may both
  // ask; the later one's answer stays cached.
  pfs::VolumeInfo info;
  int32_t type = 0;
  // Remote is tested first, so a volume that is both remote and removable counts as a network one.
  if (pfs::GetVolumeDescription(volume, info) == 0)
    type = info.remote ? kLocationNetwork : info.removable ? kLocationRemovable : kLocationFixed;
  std::lock_guard<std::mutex> guard(shared.lock);
  shared.volume = volume;
  shared.volumeType = type;
  fLocationType = type;
  return fLocationType;
}

// Aliases ---------------------------------------------------------------------------------

bool ZFileSpec::IsAlias(bool* isFolder) const {
  if (fAliasKind == kAliasUndetermined) {
    fAliasKind = kNotAlias;
    FSRef ref;
    // In the first case ref serves just as scratch for WholeRef; in the second AsFSRef fills it
    // with the named child.
    const bool link = fHasRef && fName.IsEmpty() ? pfs::IsSymbolicLink(WholeRef(ref))
                                                 : AsFSRef(ref) == 0 && pfs::IsSymbolicLink(ref);
    if (link) {
      CString path;
      GetFullPath(path, true, true, false);
      ZFileSpec target(path);
      // A link whose target is not found to be a folder, a broken one included, counts as a link
      // to a file.
      fAliasKind = target.IsDirectory() ? kLinkToFolder : kLinkToFile;
    }
  }
  if (fAliasKind == kNotAlias)
    return false;
  if (isFolder)
    *isFolder = fAliasKind == kAliasToFolder || fAliasKind == kLinkToFolder;
  return true;
}

bool ZFileSpec::IsAliasedFolder() const {
  // IsAlias leaves its argument alone when the item is no alias, so this needs a starting value.
  bool folder = false;
  return IsAlias(&folder) && folder;
}

// Replaces *spec by the target of a link. An item that is no link returns 0 and is left as it is,
// and on an error *spec is unchanged too.
int ResolveAliasFileWithMountFlags(ZFileSpec* spec, bool, bool* targetIsFolder, bool* wasAliased,
                                   unsigned long) {
  if (spec == nullptr)
    return pfs::kParamErr;
  FSRef ref;
  if (int err = spec->AsFSRef(ref))
    return err;
  const bool aliased = pfs::IsSymbolicLink(ref);
  // Written before the link is followed, so it is true for a broken link as well; targetIsFolder
  // is written only once the target is known.
  if (wasAliased)
    *wasAliased = aliased;
  if (!aliased)
    return 0;
  FSRef target;
  bool folder = false;
  if (int err = pfs::ResolveLink(ref, target, &folder))
    return err;
  *spec = ZFileSpec(target);
  if (targetIsFolder)
    *targetIsFolder = folder;
  return 0;
}

// Turns this value into the link's target. The work is done on a copy: if the link cannot be
// followed, this value still names the link, and the caller gets the error with both outputs
// false.
int ZFileSpec::ResolveAlias(bool* wasAliased, bool* isFolder, EAliasUIFlag flag) {
  if (wasAliased)
    *wasAliased = false;
  if (isFolder)
    *isFolder = false;
  ZFileSpec copy(*this);
  bool folder = false, aliased = false;
  const unsigned long mountFlags = flag == kAliasNoUI || !plat::sys::IsMainThread() ? 1 : 0;
  const int err = ResolveAliasFileWithMountFlags(&copy, true, &folder, &aliased, mountFlags);
  if (err == 0 && copy.fHasRef) {
    if (aliased) {
      FSRef scratch;
      // This marks the path as held in fRef, so the ClearCache that follows does not bring back
      // the link's path from the cached text.
      BecomeReference(copy.WholeRef(scratch));
      // Another item now: no name cached for the link may stay.
      ClearCache();
      fIsDirectory = folder ? kYes : kNo;
      if (isFolder)
        *isFolder = folder;
      // These answers were about the link or were never asked; the target gets its own when next
      // asked. Whether it is a folder is known already.
      fIsVolume = fIsApplication = fIsPackage = fIsDesktopFolder = kUndetermined;
      fLocationType = kLocationUnknown;
    }
    if (wasAliased)
      *wasAliased = aliased;
    fAliasKind = kNotAlias;
  }
  return err;
}

bool ZFileSpec::MakeAlias(const ZFileSpec& folder, const CString& name, int* result) const {
  int err = 0;
  FSRef item, where;
  if (result)
    *result = 0;
  // Both the item and the folder need references, so unresolved paths fail here. AsFSRef fills in
  // the whole path, which the link is then made to point to.
  if ((err = AsFSRef(item)) != 0 || (err = folder.AsFSRef(where)) != 0) {
    if (result)
      *result = err;
    return false;
  }
  err = pfs::MakeSymbolicLink(where, name.UTF8String(), item.path, nullptr);
  if (result)
    *result = err;
  return err == 0;
}

// Names and plug-in forms ------------------------------------------------------------------

namespace {
/// A name is any bytes: shown, invalid UTF-8 becomes U+FFFD, while the
/// name itself (the base name, the path) keeps its bytes.
void MakeShowable(CString& name) {
  // Well-formed names pass through without a new text being made.
  const std::string_view bytes(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes());
  if (!bytes.empty() && !Tarvo::IsWellFormedUTF8(bytes))
    name = CString::FromUTF8(Tarvo::WellFormedUTF8(bytes));
}
} // namespace

void ZFileSpec::GetDisplayName(CString& out) const {
  out = GetBaseName(true, false);
  // The name's bytes are looked at in place: every listed child asks.
  const std::string_view bytes =
      out.Bytes() == 0 ? std::string_view()
                       : std::string_view(reinterpret_cast<const char*>(out.UTF8Bytes()), out.Bytes());
  const bool dotted = bytes.find('.') != std::string_view::npos;
  // The system's display name is asked for when the item is an application, has no dot in its name
  // or ends in ".localized". Other names are shown as they are, which spares the call for most
  // listed files such as "notes.txt".
  if (fHasRef && fName.IsEmpty() && (IsApplication() || !dotted || bytes.ends_with(".localized"))) {
    std::string name;
    FSRef scratch;
    if (plat::app::CopyDisplayName(WholeRef(scratch), name) == 0)
      out = CString::FromUTF8(name);
  }
  MakeShowable(out);
}

namespace {
// A length byte and at most 63 bytes, cut at a character boundary.
void PutName(const std::string& name, unsigned char (&field)[64]) {
  std::size_t n = std::min<std::size_t>(name.size(), 63);
  // While the first byte left out is a continuation byte, the cut is inside a character and moves
  // back. For 64 bytes ending in a two-byte character, n goes from 63 to 62 and the whole
  // character is dropped. A name that fits is not shortened.
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
    --n;
  // Zeroes the whole field, so no bytes of an earlier name remain after a shorter one.
  std::fill(std::begin(field), std::end(field), 0);
  field[0] = static_cast<unsigned char>(n);
  std::copy(name.begin(), name.begin() + static_cast<long>(n), field + 1);
}

// For an item that exists: the parent's id and the name come from the catalogue, not from the text
// this program was given.
int FillFromItem(const FSRef& item, FSSpec& out) {
  pfs::CatalogInfo info;
  std::string name;
  if (int err = pfs::GetCatalogInfo(item, pfs::kCatInfoVolume | pfs::kCatInfoParentDirID, &info,
                                    &name, nullptr))
    return err;
  out.vRefNum = info.volume;
  out.parID = static_cast<int32_t>(info.parentDirID);
  PutName(name, out.name);
  return 0;
}
} // namespace

int ZFileSpec::AsFSSpec(FSSpec& out) const {
  // Cleared first, so a failure does not leave the caller with an older item's fields.
  out = FSSpec();
  if (!fHasRef)
    return kFnfErr;
  if (fName.IsEmpty()) {
    FSRef scratch;
    return FillFromItem(WholeRef(scratch), out);
  }
  FSRef item, scratch;
  const FSRef& folder = WholeRef(scratch);
  if (pfs::MakeChildRef(folder, UnicodeName(fName), item) == 0)
    return FillFromItem(item, out);
  pfs::CatalogInfo info;
  // The child does not exist yet. The folder's own id becomes the parent id and the pending name
  // is used, so a file about to be created can be described and the result is 0.
  if (int err = pfs::GetCatalogInfo(folder, pfs::kCatInfoVolume | pfs::kCatInfoNodeID, &info, nullptr,
                                    nullptr))
    return err;
  out.vRefNum = info.volume;
  out.parID = static_cast<int32_t>(info.nodeID);
  PutName(UnicodeName(GetBaseName(true, false)), out.name);
  return 0;
}

int ZFileSpec::AsQZPlatformFileSpec(QZPlatformFileSpecification& out) const {
  FSSpec spec;
  const int err = AsFSSpec(spec);
  // The fields are copied whether or not AsFSSpec succeeded; the returned code tells whether they
  // name an item.
  out.vRefNum = spec.vRefNum;
  out.parID = spec.parID;
  std::copy(std::begin(spec.name), std::end(spec.name), out.name);
  return err;
}

int ZFileSpec::AsQZPlatformFileSpec(UnicodeFileSpecification& out) const {
  return AsFSRef(out.fRef);
}

// Free functions --------------------------------------------------------------------------

int CreateCVolEntryFromZFileSpec(const ZFileSpec& spec, Tarvo::CVolEntry** out, bool create) {
  if (out == nullptr)
    return pfs::kParamErr;
  *out = nullptr;
  if (create && !spec.Exists()) {
    // A missing item is a folder only if its kind was set beforehand, since asking the file system
    // about it gives kNo. Without such a hint a file is created.
    const OSErr err = spec.IsDirectory() ? KelvraCommon::FileSystemUtilities::CreateDirectory(spec)
                                         : KelvraCommon::FileSystemUtilities::CreateFile(spec);
    if (err != 0)
      return err;
  }
  Tarvo::CVolEntry* entry = nullptr;
  if (spec.IsDirectory())
    entry = new Tarvo::CDirectory();
  else
    entry = new Tarvo::CFile();
  *out = entry;
  // The new entry is already in *out and belongs to the caller, who must free it even if the
  // reference cannot be had and an error is returned. The earlier error returns leave *out null.
  FSRef ref;
  const int err = spec.AsFSRef(ref);
  if (err == 0)
    entry->SetRef(ref);
  return err;
}

int MakeCFileFromZFileSpec(const ZFileSpec& spec, Tarvo::CFile& file, bool create) {
  if (create && !spec.Exists()) {
    if (OSErr err = KelvraCommon::FileSystemUtilities::CreateFile(spec))
      return err;
  }
  FSRef ref;
  const int err = spec.AsFSRef(ref);
  // On an error the caller's file keeps the reference it had.
  if (err == 0)
    file.SetRef(ref);
  return err;
}

int MakeNewParentObjectZFileSpec(const ZFileSpec& folder, const CString& name, ZFileSpec& out) {
  ZFileSpec copy(folder);
  // The folder has to exist. For an item that is a file, SetName would put the new name beside it.
  if (int err = copy.Resolve())
    return err;
  copy.SetName(name);
  // SetName may leave folder plus name; this turns it into a reference if the item exists. If it
  // does not, the error is returned, but out is still set and names the item to be created.
  const int err = copy.Resolve();
  out = copy;
  return err;
}

// Adds the lines of the folder's ".hidden" file to names, without clearing what is there. A
// missing, empty or too long file adds nothing, and an exception ends the reading quietly, keeping
// the names added so far.
void BuildHiddenFileNameList(const ZFileSpec& folder, std::vector<CString>& names) {
  try {
    CString path;
    folder.GetFullPath(path, true, true, false);
    path.EnsureTrailingSeparator();
    path.Append(CString(".hidden"));
    Tarvo::CFile file;
    if (!Tarvo::PathToFile(path, file, false))
      return;
    Tarvo::CFilePort port(file, Tarvo::kFileRead, Tarvo::kDataFork);
    const uint64_t length = port.GetLength();
    if (length == 0 || length > kHiddenListCap)
      return;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    port.Read(bytes.data(), static_cast<unsigned long>(length));
    std::size_t start = 0;
    // For "a\n\nb" start takes the values 0, 2 and 3, giving "a", an empty line that is skipped,
    // and "b"; it then becomes 5, past the size of 4, and the loop ends. The last line needs no
    // line end.
    while (start <= bytes.size()) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos)
        end = bytes.size();
      if (end > start)
        names.push_back(CString::FromUTF8(bytes.substr(start, end - start)));
      start = end + 1;
    }
  } catch (...) {
  }
}
