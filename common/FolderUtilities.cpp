//===- common/FolderUtilities.cpp - The program's own folders -------------===//
#include "common/FolderUtilities.h"

#include <map>
#include <mutex>
#include <unistd.h>

#include "framework/files/CVolEntry.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatItems.h"
#include "platform/sys/FourCC.h"

using Tarvo::CString;
using Tarvo::FSRef;
namespace pfs = plat::fs;

namespace KelvraCommon {
namespace {

constexpr OSErr kFnfErr = pfs::kFnfErr;

using plat::FourCC;

// Entries are keyed by the same ids GetFixedSpec takes. Every read and write of folders goes
// through Lookup or RegisterFolder, which each take the lock themselves, so neither may be called
// with it held: std::mutex is not recursive.
struct Registry {
  std::mutex lock;
  std::map<unsigned long, ZFileSpec> folders;
};

Registry& TheRegistry() {
  // A function-local static is built on first use, and C++ makes that first use thread-safe, so
  // the registry also works for callers that run during static initialization.
  static Registry registry;
  return registry;
}

bool Lookup(unsigned long id, ZFileSpec& out) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.folders.find(id);
  if (it == r.folders.end())
    return false;
  // The entry is copied out while the lock is held, so the caller keeps no reference into the map.
  // On a miss, out is left as it was.
  out = it->second;
  return true;
}

CString FolderUtilitiesLocalized(const char* key) {
  CString s(key);
  s.ConvertZString();
  return s;
}

OSErr FindFolder(int16_t domain, uint32_t type, bool create, ZFileSpec& folder) {
  FSRef ref;
  const OSErr err = pfs::FindFolder(domain, type, create, ref);
  // A failure clears folder, unlike LayoutFolder, which writes it only on success.
  folder = err == 0 ? ZFileSpec(ref) : ZFileSpec();
  return err;
}

// The child called name of base, made when missing and create is set.
OSErr Child(const ZFileSpec& base, const CString& name, bool create, ZFileSpec& out) {
  OSErr err = static_cast<OSErr>(MakeNewParentObjectZFileSpec(base, name, out));
  // Only -43 leads to creation; other errors go back unchanged. CreateFolder works from the spec
  // of the missing child that the call above left in out.
  if (err == kFnfErr && create)
    err = FolderUtilities::CreateFolder(out);
  return err;
}

// A folder of the program's layout: 0 the executable's folder, 1 the
// prefix that stands for the bundle, 2 the folder that holds the prefix.
OSErr LayoutFolder(unsigned level, ZFileSpec& folder) {
  const plat::app::BundleLayout& layout = plat::app::MainBundle();
  const std::string& path = level == 0 ? layout.executable : layout.prefix;
  if (path.empty())
    return kFnfErr;
  CString text;
  text.AssignUTF8(reinterpret_cast<const unsigned char*>(path.data()), path.size());
  ZFileSpec spec(text);
  if (spec.Resolve() != 0)
    return kFnfErr;
  // Levels 1 and 2 both start from the prefix; level 2 then steps up once, so a prefix of
  // /opt/demo gives /opt.
  if (level == 2) {
    spec = spec.GetParentContainerSpec();
    if (!spec.HasReference())
      return kFnfErr;
  }
  folder = spec;
  return 0;
}

// Private: ours, and closed to everyone else.
bool MakePrivate(const Tarvo::CDirectory& folder) {
  pfs::CatalogInfo info;
  if (pfs::GetCatalogInfo(folder.Ref(), pfs::kCatInfoPermissions, &info, nullptr, nullptr) != 0 ||
      info.userID != ::geteuid())
    return false;
  return (info.mode & 077) == 0 || pfs::SetMode(folder.Ref(), info.mode & 0700) == 0;
}

} // namespace

OSErr FolderUtilities::GetFixedSpec(unsigned long id, ZFileSpec& folder, bool create,
                                    bool ignoreRegistry) {
  // Id 0 is never looked up; GetNewFolderSpec uses it to mean "do not register".
  if (id == 0)
    return kFnfErr;
  // A hit is answered without looking at the disk, and create has no effect on it. With
  // ignoreRegistry the folder is found afresh, and for the ids registered below the new result
  // replaces the old entry.
  if (!ignoreRegistry && Lookup(id, folder))
    return 0;
  OSErr err = 0;
  bool registered = true;
  switch (id) {
  case kApplicationFolder: err = LayoutFolder(2, folder); break;
  case kExecutableFolder:
    err = LayoutFolder(0, folder);
    // Any failure for this id is reported as -1 instead of the -43 that LayoutFolder gives.
    if (err != 0)
      err = -1;
    break;
  case kContentsFolder: err = LayoutFolder(1, folder); break;
  case kMakerSupportFolder: {
    ZFileSpec base;
    // The base is looked up with create off, so create applies only to the maker's own folder
    // inside it.
    if ((err = GetFixedSpec(FourCC("asup"), base, false, false)) != 0)
      return err;
    err = Child(base, FolderUtilitiesLocalized("$$$/private/Kelvra/Folder/Tovik=Tovik"), create, folder);
    break;
  }
  case kUserSupportFolder:
  case kLocalSupportFolder:
  case kUserCachesFolder:
  case kUserPreferencesFolder: {
    const int16_t domain = id == kLocalSupportFolder ? pfs::kLocalDomain : pfs::kUserDomain;
    const uint32_t type = id == kUserCachesFolder        ? FourCC("cach")
                          : id == kUserPreferencesFolder ? FourCC("pref")
                                                         : FourCC("asup");
    // Returning here skips the registration at the end, so these four ids are looked up again on
    // each call unless a caller has registered them.
    return FindFolder(domain, type, create, folder);
  }
  case kFileFormatsFolder: {
    ZFileSpec step;
    if ((err = GetFixedSpec(kMakerSupportFolder, step, create, false)) != 0)
      return err;
    const char* const kNames[] = {"$$$/private/Kelvra/Folder/Plugins/Mac=Plug-Ins",
                                  "$$$/private/Kelvra/Folder/ZS5=ZS5",
                                  "$$$/private/Kelvra/Folder/FileFormats=File Formats"};
    // Each pass goes one level deeper, with step as the parent of the next name. If a level fails,
    // folder stays untouched, but levels already created remain on disk.
    for (const char* key : kNames) {
      ZFileSpec next;
      if ((err = Child(step, FolderUtilitiesLocalized(key), create, next)) != 0)
        return err;
      step = next;
    }
    folder = step;
    break;
  }
  default:
    // The system disk and the appropriate disk are one here.
    err = FindFolder(pfs::kOnAppropriateDisk, static_cast<uint32_t>(id), create, folder);
    registered = false;
    break;
  }
  // No lock is held here, since Lookup has released it, so two threads may both find the same
  // folder; the later registration wins.
  if (err == 0 && registered)
    RegisterFolder(id, folder);
  return err;
}

bool FolderUtilities::GetApplicationFolder(ZFileSpec& folder) {
  return GetFixedSpec(kApplicationFolder, folder, false, false) == 0;
}

void FolderUtilities::RegisterFolder(unsigned long id, ZFileSpec& folder) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.folders.insert_or_assign(id, folder);
}

bool FolderUtilities::GetRegisteredFileObject(unsigned long id, ZFileSpec& folder) {
  if (Lookup(id, folder))
    return true;
  folder = ZFileSpec();
  return false;
}

OSErr FolderUtilities::GetNewFolderSpec(unsigned long baseId, const CString& name,
                                        unsigned long newId, ZFileSpec& folder, bool create) {
  ZFileSpec base, child;
  OSErr err;
  // A registered base may have its child resolved as an alias below; a base found through
  // GetFixedSpec goes through Child, which does no such step. The base itself is never created,
  // whatever create says.
  if (!Lookup(baseId, base)) {
    if ((err = GetFixedSpec(baseId, base, false, false)) != 0) {
      folder = ZFileSpec();
      return err;
    }
    err = Child(base, name, create, child);
  } else {
    err = static_cast<OSErr>(MakeNewParentObjectZFileSpec(base, name, child));
    if (err == 0)
      child.ResolveAlias(nullptr, nullptr, ZFileSpec::kAliasAllowUI);
    else if (err == kFnfErr && create)
      err = CreateFolder(child);
  }
  if (err == 0 && newId != 0)
    RegisterFolder(newId, child);
  // The child is handed back even when err is set, so after -43 the caller still has the spec of
  // the missing folder.
  folder = child;
  return err;
}

OSErr FolderUtilities::CreateFolder(ZFileSpec& folder) {
  FSRef existing;
  if (folder.AsFSRef(existing) == 0)
    return 0;
  CString path;
  folder.GetFullPath(path, true, true, false);
  CString name;
  // The path is split into its last segment and the rest. Only that segment is created: if the
  // parent is missing too, AsFSRef fails and its error is returned.
  path.PathGetLastSegment(name);
  CString parentPath(path);
  parentPath.RemoveFileOrPathSegment();
  ZFileSpec parent(parentPath);
  parent.Resolve();
  FSRef parentRef;
  if (OSErr err = static_cast<OSErr>(parent.AsFSRef(parentRef)))
    return err;
  std::string bytes(reinterpret_cast<const char*>(name.UTF8Bytes()), name.Bytes());
  // Colons in the name are passed on as slashes, so "a:b" is created from the bytes "a/b".
  // Replacing single bytes cannot damage UTF-8, where multi-byte characters contain no ASCII
  // values.
  for (char& c : bytes)
    if (c == ':')
      c = '/';
  FSRef made;
  const OSErr err = pfs::CreateFolder(parentRef, bytes, &made);
  // On success the spec is rebuilt from the new item's reference; on failure the caller's spec
  // stays as it was.
  if (err == 0)
    folder = ZFileSpec(made);
  return err;
}

bool FolderUtilities::GetKelvraTempFolder(Tarvo::CDirectory& folder, bool create) {
  // Exceptions from the directory calls end here as false, which keeps the promise that nothing
  // throws.
  try {
    Tarvo::CDirectory temporary(Tarvo::kDirectoryTemporary);
    if (!MakePrivate(temporary))
      return false;
    Tarvo::CDirectory maker, program;
    // The order matters: each folder must pass MakePrivate before anything is made inside it. The
    // check also runs when create is false, so a plain lookup can still tighten the modes. folder
    // is set only after all three levels have passed.
    if (!Tarvo::MakeDirectory(temporary, CString("Tovik"), maker, create) || !MakePrivate(maker) ||
        !Tarvo::MakeDirectory(maker, CString("Kelvra ZS5"), program, create) ||
        !MakePrivate(program))
      return false;
    folder = program;
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace KelvraCommon
