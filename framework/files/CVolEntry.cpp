//===- framework/files/CVolEntry.cpp - Files and folders by reference -----===//
#include "framework/files/CVolEntry.h"

#include "framework/files/CVolume.h"
#include "framework/support/CException.h"
#include "platform/sys/FourCC.h"

namespace Tarvo {
namespace {

using namespace plat::fs;

using plat::FourCC;

// The bytes of a string after localised-key conversion, up to a first NUL.
std::string LocalizedBytes(const CString& text) {
  CString copy(text);
  copy.ConvertZString();
  if (copy.Bytes() == 0)
    return std::string();
  std::string bytes(reinterpret_cast<const char*>(copy.UTF8Bytes()), copy.Bytes());
  return bytes.substr(0, bytes.find('\0'));
}

CString VolEntryFromUTF8(const std::string& bytes) {
  CString s;
  s.AssignUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return s;
}

// Resolves a path string; err is the File Manager code.
int16_t ResolvePath(const CString& path, FSRef& ref, bool& isFolder) {
  const std::string bytes = LocalizedBytes(path);
  if (bytes.empty())
    return kFnfErr;
  return MakeRef(bytes.c_str(), ref, &isFolder);
}

bool IsFolderRef(const FSRef& ref, int16_t& err) {
  CatalogInfo info;
  err = GetCatalogInfo(ref, kCatInfoNodeFlags, &info, nullptr, nullptr);
  return err == kNoErr && (info.nodeFlags & kNodeIsDirectory) != 0;
}

// Looks the named child up; throws at once for an item of the wrong kind
// and answers the code of a failed lookup.
int16_t LookupChild(const CDirectory& parent, const std::string& name, bool wantFolder,
                    FSRef& out) {
  FSRef ref;
  int16_t err = MakeChildRef(parent.Ref(), name, ref);
  if (err != kNoErr)
    return err;
  const bool folder = IsFolderRef(ref, err);
  if (err != kNoErr)
    return err;
  if (folder != wantFolder)
    RSThrow(wantFolder ? kErrFSNotAFolder : kNotAFileErr);
  out = ref;
  return kNoErr;
}

// The non-throwing lookup-or-make behind MakeDirectory and MakeFile.
bool FindOrMake(const CDirectory& parent, const CString& name, bool wantFolder, bool create,
                FSRef& out) {
  const std::string leaf = LocalizedBytes(name);
  FSRef ref;
  int16_t err = MakeChildRef(parent.Ref(), leaf, ref);
  if (err == kNoErr) {
    const bool folder = IsFolderRef(ref, err);
    if (err != kNoErr || folder != wantFolder)
      return false;
    out = ref;
    return true;
  }
  if (!create)
    return false;
  err = wantFolder ? CreateFolder(parent.Ref(), leaf, &ref) : CreateFile(parent.Ref(), leaf, &ref);
  if (err != kNoErr)
    return false;
  out = ref;
  return true;
}

struct FolderKind {
  int kind;
  uint32_t type;
  int16_t domain;
  bool create;
};

constexpr FolderKind kFolderKinds[] = {
    {1, FourCC("macs"), kOnAppropriateDisk, false},
    {2, FourCC("temp"), kOnAppropriateDisk, true},
    {3, FourCC("utmp"), kOnAppropriateDisk, true},
    {4, FourCC("flnt"), kOnAppropriateDisk, true},
    // clang-format off
    {10, FourCC("pref"), kOnAppropriateDisk, false}, {11, FourCC("ctrl"), kOnAppropriateDisk, false},
    {12, FourCC("extn"), kOnAppropriateDisk, false}, {13, FourCC("font"), kOnAppropriateDisk, false},
    {14, FourCC("amnu"), kOnAppropriateDisk, false}, {15, FourCC("strt"), kOnAppropriateDisk, false},
    {16, FourCC("shdf"), kOnAppropriateDisk, false}, {17, FourCC("prnt"), kOnAppropriateDisk, true},
    // clang-format on
    {18, FourCC("desk"), kOnAppropriateDisk, true},
    {19, FourCC("trsh"), kOnAppropriateDisk, true},
    {20, FourCC("sprf"), kOnAppropriateDisk, false},
    {21, FourCC("sctl"), kOnAppropriateDisk, false},
    {22, FourCC("sdsk"), kOnAppropriateDisk, true},
    {23, FourCC("strs"), kOnAppropriateDisk, true},
    {24, FourCC("asup"), kUserDomain, true},
    {25, FourCC("asup"), kLocalDomain, true},
    {26, FourCC("cach"), kUserDomain, true},
    {27, FourCC("apps"), kOnAppropriateDisk, false},
};

const FolderKind* FindKind(int kind) {
  for (const FolderKind& k : kFolderKinds)
    if (k.kind == kind)
      return &k;
  return nullptr;
}

void DefaultFolder(FSRef& out) {
  int16_t volume;
  RSThrow(GetDefaultFolder(volume, out));
}

// The text after the split point (the last "." that is not the first
// character); false when there is none.
bool SplitName(const CString& name, CString& base, CString& extension) {
  CStrPos dot = name.End();
  if (!dot.SearchBackward('.') || dot.Index() == 0) {
    base = name;
    extension.Clear();
    return false;
  }
  base = name.GetStringBefore(dot);
  extension = name.GetStringAfter(CStrPos(dot, 1));
  return true;
}

} // namespace

// CVolEntry ------------------------------------------------------------------------------

CVolEntry::CVolEntry(const CString& path) {
  bool isFolder;
  RSThrow(ResolvePath(path, fRef, isFolder));
}

CVolEntry::CVolEntry(const CDirectory& parent, const CString& name) {
  RSThrow(MakeChildRef(parent.Ref(), LocalizedBytes(name), fRef));
}

bool CVolEntry::Equals(const CVolEntry& other) const {
  return CompareRefs(fRef, other.fRef) == kNoErr;
}

bool CVolEntry::IsValid() const {
  return GetCatalogInfo(fRef, kCatInfoNodeFlags, nullptr, nullptr, nullptr) == kNoErr;
}

bool CVolEntry::IsFile() const {
  int16_t err;
  const bool folder = IsFolderRef(fRef, err);
  return err == kNoErr && !folder;
}

bool CVolEntry::IsDirectory() const {
  int16_t err;
  return IsFolderRef(fRef, err);
}

void CVolEntry::GetPath(CString& out) const {
  // The system's path buffer holds 4096 bytes with the terminator.
  if (CheckRef(fRef) != kNoErr || fRef.path.size() >= 4096) {
    out.Clear();
    return;
  }
  out = VolEntryFromUTF8(fRef.path);
}

void CVolEntry::GetName(CString& out) const {
  std::string name;
  if (GetCatalogInfo(fRef, 0, nullptr, &name, nullptr) != kNoErr) {
    out.Clear();
    return;
  }
  out = VolEntryFromUTF8(name);
}

void CVolEntry::GetNameBase(CString& out) const {
  CString name, extension;
  GetName(name);
  SplitName(name, out, extension);
}

void CVolEntry::GetNameExtension(CString& out) const {
  CString name, base;
  GetName(name);
  SplitName(name, base, out);
}

uint32_t CVolEntry::GetExtension() const {
  CString name, base, extension;
  GetName(name);
  if (!SplitName(name, base, extension) || extension.Count() == 0 || extension.Count() > 4)
    return 0;
  uint32_t code = 0;
  unsigned long i = 0;
  for (CStrPos p = extension.First(); p.NotEnd(); p.Increment(), ++i) {
    const unsigned long c = p.Character();
    code |= (c >= 0x20 && c <= 0x7E ? uint32_t(c) : 0u) << (24 - 8 * i);
  }
  return code;
}

void CVolEntry::GetDisplayName(CString& out) const { GetName(out); }

void CVolEntry::GetDisplayPath(CString& out) const {
  const unsigned long n = ParentCount();
  CString result;
  FSRef current = fRef;
  for (unsigned long i = 0; i < n; ++i) {
    if (i > 0 || IsDirectory())
      result.Prepend('/');
    CVolEntry item;
    item.fRef = current;
    result.Prepend(item.DisplayName());
    FSRef parent;
    ParentDirectory(current, &parent);
    current = parent;
  }
  CVolEntry root;
  root.fRef = current;
  CString rootPath = root.Path();
  if (!rootPath.EndsWithASCII("/", true))
    rootPath.Append('/');
  result.Prepend(rootPath);
  out = result;
}

unsigned long CVolEntry::ParentCount() const {
  unsigned long count = 0;
  FSRef current = fRef;
  FSRef parent;
  while (ParentDirectory(current, &parent)) {
    current = parent;
    ++count;
  }
  return count;
}

CDirectory CVolEntry::Parent() const {
  CDirectory parent;
  GetParent(parent);
  return parent;
}

unsigned long CVolEntry::GetParent(CDirectory& out) const {
  FSRef parent;
  unsigned long steps = ParentLevel(fRef, 1, &parent);
  out.SetRef(parent);
  return steps;
}

void CVolEntry::GetTimes(uint64_t& created, uint64_t& modified, uint64_t& accessed) const {
  created = modified = accessed = 0;
  CatalogInfo info;
  const uint32_t mask = kCatInfoCreateDate | kCatInfoContentMod | kCatInfoAttrMod |
                        kCatInfoAccessDate | kCatInfoBackupDate;
  if (GetCatalogInfo(fRef, mask, &info, nullptr, nullptr) != kNoErr)
    return;
  created = info.createDate;
  modified = info.contentModDate;
  accessed = info.accessDate;
}

uint64_t CVolEntry::GetCreateTime() const {
  uint64_t c, m, a;
  GetTimes(c, m, a);
  return c;
}

uint64_t CVolEntry::GetModifyTime() const {
  uint64_t c, m, a;
  GetTimes(c, m, a);
  return m;
}

uint64_t CVolEntry::GetAccessTime() const {
  uint64_t c, m, a;
  GetTimes(c, m, a);
  return a;
}

void CVolEntry::Delete() { RSThrow(DeleteObject(fRef)); }

CString CVolEntry::Path() const {
  CString s;
  GetPath(s);
  return s;
}

CString CVolEntry::Name() const {
  CString s;
  GetName(s);
  return s;
}

CString CVolEntry::NameExtension() const {
  CString s;
  GetNameExtension(s);
  return s;
}

CString CVolEntry::DisplayName() const {
  CString s;
  GetDisplayName(s);
  return s;
}

// CDirectory --------------------------------------------------------------------------------

CDirectory::CDirectory(EDirectory kind) {
  const FolderKind* k = FindKind(kind);
  if (k == nullptr)
    DefaultFolder(fRef);
  else
    RSThrow(FindFolder(k->domain, k->type, k->create, fRef));
}

CDirectory::CDirectory(const CVolume& volume, EDirectory kind) {
  const FolderKind* k = kind == 24 || kind == 25 ? nullptr : FindKind(kind);
  if (k == nullptr)
    DefaultFolder(fRef);
  else
    RSThrow(FindFolder(volume.RefNum(), k->type, k->create, fRef));
}

CDirectory::CDirectory(const CVolEntry& entry, unsigned long levels) {
  ParentLevel(entry.Ref(), levels, &fRef);
}

CDirectory::CDirectory(const CFile& file) : CDirectory(file, 1) {}

CDirectory::CDirectory(const CVolume& volume) { RSThrow(GetVolumeRoot(volume.RefNum(), fRef)); }

CDirectory::CDirectory(const CString& path) {
  bool isFolder = false;
  RSThrow(ResolvePath(path, fRef, isFolder));
  if (!isFolder) {
    fRef = FSRef();
    RSThrow(kErrFSNotAFolder);
  }
}

CDirectory::CDirectory(const CDirectory& parent, const CString& name, bool create) {
  const std::string leaf = LocalizedBytes(name);
  int16_t err = LookupChild(parent, leaf, true, fRef);
  if (err == kNoErr)
    return;
  if (!create)
    RSThrow(err);
  RSThrow(CreateFolder(parent.Ref(), leaf, &fRef));
}

bool CDirectory::IsValid() const {
  int16_t err;
  return IsFolderRef(fRef, err);
}

bool CDirectory::IsRoot() const {
  CatalogInfo info;
  RSThrow(GetCatalogInfo(fRef, kCatInfoParentDirID, &info, nullptr, nullptr));
  return info.parentDirID == kRootParentID;
}

// CFile ---------------------------------------------------------------------------------------

CFile::CFile(const CString& path) {
  bool isFolder = false;
  RSThrow(ResolvePath(path, fRef, isFolder));
  if (isFolder) {
    fRef = FSRef();
    RSThrow(kNotAFileErr);
  }
}

CFile::CFile(const CDirectory& parent, const CString& name, bool create) {
  const std::string leaf = LocalizedBytes(name);
  int16_t err = LookupChild(parent, leaf, false, fRef);
  if (err == kNoErr)
    return;
  if (!create)
    RSThrow(err);
  RSThrow(CreateFile(parent.Ref(), leaf, &fRef));
}

bool CFile::IsValid() const { return CVolEntry::IsFile(); }

void CFile::GetSignatures(uint32_t& type, uint32_t& creator) const {
  CatalogInfo info;
  RSThrow(GetCatalogInfo(fRef, kCatInfoFinderInfo, &info, nullptr, nullptr));
  const uint8_t* f = info.finderInfo;
  type = (uint32_t(f[0]) << 24) | (uint32_t(f[1]) << 16) | (uint32_t(f[2]) << 8) | f[3];
  creator = (uint32_t(f[4]) << 24) | (uint32_t(f[5]) << 16) | (uint32_t(f[6]) << 8) | f[7];
}

void CFile::SetSignatures(uint32_t type, uint32_t creator) {
  CatalogInfo info;
  RSThrow(GetCatalogInfo(fRef, kCatInfoFinderInfo, &info, nullptr, nullptr));
  for (int i = 0; i < 4; ++i) {
    info.finderInfo[i] = static_cast<uint8_t>(type >> (24 - 8 * i));
    info.finderInfo[4 + i] = static_cast<uint8_t>(creator >> (24 - 8 * i));
  }
  RSThrow(SetCatalogInfo(fRef, kCatInfoFinderInfo, info));
}

uint32_t CFile::GetType() const {
  uint32_t type, creator;
  GetSignatures(type, creator);
  return type;
}

void CFile::SetType(uint32_t type) {
  uint32_t old, creator;
  GetSignatures(old, creator);
  SetSignatures(type, creator);
}

uint32_t CFile::GetCreator() const {
  uint32_t type, creator;
  GetSignatures(type, creator);
  return creator;
}

void CFile::SetCreator(uint32_t creator) {
  uint32_t type, old;
  GetSignatures(type, old);
  SetSignatures(type, creator);
}

// Free functions ----------------------------------------------------------------------------------

bool FSUsesPOSIXPathsForConversion() { return true; }

bool ParentDirectory(const FSRef& ref, FSRef* parent) {
  CatalogInfo info;
  FSRef up;
  RSThrow(GetCatalogInfo(ref, kCatInfoParentDirID, &info, nullptr, &up));
  if (parent != nullptr)
    *parent = up;
  return info.parentDirID != kRootParentID;
}

unsigned long ParentLevel(const FSRef& ref, unsigned long levels, FSRef* result) {
  FSRef current = ref;
  unsigned long steps = 0;
  while (steps < levels) {
    FSRef parent;
    if (!ParentDirectory(current, &parent))
      break;
    current = parent;
    ++steps;
  }
  if (result != nullptr)
    *result = current;
  return steps;
}

bool GetFSRefFromPath(const CString& path, FSRef& result) {
  if (path.Bytes() == 0)
    return false;
  std::string bytes(reinterpret_cast<const char*>(path.UTF8Bytes()), path.Bytes());
  if (bytes.find('\0') != std::string::npos)
    return false;
  return MakeRef(bytes.c_str(), result, nullptr) == kNoErr;
}

CFile FileFromFSRef(const FSRef& ref) {
  CFile file;
  file.SetRef(ref);
  return file;
}

bool FSRefToFile(const FSRef& ref, CFile& file) {
  file.SetRef(ref);
  return file.IsValid();
}

bool DirectoryIsValid(const CDirectory& folder) { return folder.IsValid(); }

bool MakeDirectory(const CDirectory& parent, const CString& name, CDirectory& result, bool create) {
  FSRef ref;
  if (!FindOrMake(parent, name, true, create, ref))
    return false;
  result.SetRef(ref);
  return true;
}

bool MakeFile(const CDirectory& parent, const CString& name, CFile& result, bool create) {
  FSRef ref;
  if (!FindOrMake(parent, name, false, create, ref))
    return false;
  result.SetRef(ref);
  return true;
}

bool FileExists(const CDirectory& parent, const CString& name) {
  FSRef ref;
  return FindOrMake(parent, name, false, false, ref);
}

bool DirectoryExists(const CDirectory& parent, const CString& name) {
  FSRef ref;
  return FindOrMake(parent, name, true, false, ref);
}

bool PathIsValid(const CString& path) {
  FSRef ref;
  bool isFolder;
  return ResolvePath(path, ref, isFolder) == kNoErr;
}

bool PathIsFile(const CString& path) {
  FSRef ref;
  bool isFolder = false;
  return ResolvePath(path, ref, isFolder) == kNoErr && !isFolder;
}

bool PathToDirectoryAndName(const CString& path, CDirectory& folder, CString& name, bool create) {
  CString copy(path);
  copy.ConvertZString();
  if (copy.IsEmpty())
    return false;
  const unsigned long separator = copy.GetProperPathSplitter();
  if (copy.CharacterAt(copy.Count() - 1) == separator)
    copy.TruncateToLength(copy.Count() - 1);
  CStrPos split = copy.End();
  if (!split.SearchBackward(separator))
    return false;
  CString leaf = copy.GetStringAfter(CStrPos(split, 1));
  copy.TruncateToLength(split.Index());
  if (leaf.IsEmpty())
    return false;
  name = leaf;
  if (copy.IsEmpty() && FSUsesPOSIXPathsForConversion())
    copy = "/";
  if (copy.IsEmpty())
    return false;
  if (PathToDirectory(copy, folder, false))
    return true;
  if (!create)
    return false;
  CDirectory parent;
  CString parentName;
  if (!PathToDirectoryAndName(copy, parent, parentName, true))
    return false;
  return MakeDirectory(parent, parentName, folder, true);
}

bool PathToDirectory(const CString& path, CDirectory& folder, bool create) {
  FSRef ref;
  bool isFolder = false;
  if (ResolvePath(path, ref, isFolder) == kNoErr && isFolder) {
    folder.SetRef(ref);
    return true;
  }
  if (!create)
    return false;
  CDirectory parent;
  CString name;
  return PathToDirectoryAndName(path, parent, name, true) &&
         MakeDirectory(parent, name, folder, true);
}

bool PathToFile(const CString& path, CFile& file, bool create) {
  FSRef ref;
  bool isFolder = false;
  if (ResolvePath(path, ref, isFolder) == kNoErr) {
    if (isFolder)
      return false;
    file.SetRef(ref);
    return true;
  }
  if (!create)
    return false;
  CDirectory parent;
  CString name;
  return PathToDirectoryAndName(path, parent, name, true) && MakeFile(parent, name, file, true);
}

CDirectory DirectoryFromPath(const CString& path, bool create) {
  CDirectory folder;
  PathToDirectory(path, folder, create);
  return folder;
}

CFile FileFromPath(const CString& path, bool create) {
  CFile file;
  PathToFile(path, file, create);
  return file;
}

uint64_t CurrentFileTime() { return CurrentDate(); }

void OpenURL(const CString& url) {
  const std::string bytes = LocalizedBytes(url);
  if (!bytes.empty())
    plat::fs::OpenURL(bytes);
}

} // namespace Tarvo
