//===- common/FileSystemUtilities.cpp -------------------------------------===//
//
// File operations on ZFileSpec values.
//
//===----------------------------------------------------------------------===//
#include "common/FileSystemUtilities.h"

#include <cstdio>
#include <vector>

#include "common/FolderUtilities.h"
#include "common/ZFileInformation.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/runtime/SystemFrameworkProcedures.h"
#include "framework/text/NumberConversion.h"
#include "platform/app/PlatLaunch.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatItems.h"
#include "platform/fs/PlatTrash.h"
#include "platform/sys/FourCC.h"

using Tarvo::CString;
using Tarvo::FSRef;
namespace pfs = plat::fs;

namespace {

constexpr OSErr kIoErr = pfs::kIoErr;
constexpr OSErr kFileSystemUtilitiesFnfErr = pfs::kFnfErr;
constexpr OSErr kFLckdErr = pfs::kFLckdErr;
constexpr OSErr kDupFNErr = pfs::kDupFNErr;
// Matches the four digits that UniqueCandidate writes: attempts run from 0000 to 9999.
constexpr unsigned kUniqueAttempts = 10000;

using plat::FourCC;

// The name as the file system's Unicode calls take it (":" read as "/").
std::string FileSystemUtilitiesUnicodeName(const CString& name) {
  // Working on bytes is enough here, since in UTF-8 the byte for ":" never occurs inside a
  // multi-byte character.
  std::string bytes = name.UTF8String();
  for (char& c : bytes)
    if (c == ':')
      c = '/';
  return bytes;
}

// True only for the item's own lock. A locked volume, or an error while asking, answers false,
// because CheckWriteLock gives those other codes.
bool Locked(const FSRef& ref) { return CheckWriteLock(&ref) == kFLckdErr; }

// Fills a pattern's "^0", "^1" and "^2" in one pass, so text that a value
// brings in is never read as a marker.
CString FillPattern(const char* key, const CString* values, unsigned count) {
  CString pattern(key);
  pattern.ConvertZString();
  CString out;
  for (Tarvo::CStrPos p = pattern.First(); p.NotEnd();) {
    const unsigned long c = p.CharInc();
    // The character after "^" is only looked at here and is consumed once it proves to be a valid
    // marker. Otherwise the "^" is copied as ordinary text and the next turn handles what follows
    // it. The bound on count also keeps the index inside values.
    if (c == '^' && p.NotEnd()) {
      const unsigned long d = p.Character();
      if (d >= '0' && d < '0' + count) {
        out.Append(values[d - '0']);
        p.Increment();
        continue;
      }
    }
    out.Append(c);
  }
  return out;
}

// The unique-name candidate of attempt i (0-based), or false when the stem
// cannot be cut to fit.
bool UniqueCandidate(const CString& fileName, unsigned i, CString& out) {
  CString stem, extension;
  fileName.FileNameExtension(stem, extension, false);
  // The extension uses up part of the stem's room: with three characters the stem may have 249.
  // The count is made signed before the subtraction, so an extension of 252 characters or more
  // gives zero or less and is refused.
  const long limit = extension.IsEmpty() ? 252 : 252 - static_cast<long>(extension.Count());
  if (limit <= 0)
    return false;
  if (stem.Count() > static_cast<unsigned long>(limit))
    stem.TruncateToLength(static_cast<unsigned long>(limit));
  char number[16];
  // Padded to four digits: attempt 7 on "photo.jpg" gives "photo0007.jpg" with the patterns as
  // written below.
  std::snprintf(number, sizeof number, "%04u", i);
  const CString values[3] = {stem, CString(number), extension};
  out = extension.IsEmpty()
            ? FillPattern("$$$/private/Kelvra/Filename/SafeName=^0^1", values, 2)
            : FillPattern("$$$/private/Kelvra/Filename/SafeNameWithExtension=^0^1.^2", values, 3);
  return true;
}

// The write test, failing closed: an error answers as "not allowed".
OSErr WriteAllowed(const FSRef& ref, bool& allowed) {
  return SSystemFramework::UnixPermissionsAllowWrite(ref.path.c_str(), allowed);
}

// The result is always kDupFNErr, so a caller can return it directly as its refusal. The ages are
// compared only if the caller passed somewhere to put the answer.
OSErr AgeAndExists(const ZFileSpec& source, const ZFileSpec& target,
                   KelvraCommon::FileAgeComparisonEnum* age) {
  if (age) {
    // CompareFileTime also gives 0 when a date cannot be read, so kSameAge can mean that the ages
    // are unknown.
    const int order = KelvraCommon::FileSystemUtilities::CompareFileTime(source, target);
    *age = order == 0  ? KelvraCommon::kSameAge
           : order > 0 ? KelvraCommon::kSourceIsNewer
                       : KelvraCommon::kSourceIsOlder;
  }
  return kDupFNErr;
}

// For a target that exists: 0 when the rule lets it be replaced (unlocked
// first under kCopyReplaceAndUnlock), with existing naming it; otherwise the
// result to give, with the ages compared for the caller.
OSErr MayReplaceExisting(const ZFileSpec& source, const ZFileSpec& target,
                         KelvraCommon::CopyFileExistsEnum rule,
                         KelvraCommon::FileAgeComparisonEnum* age, bool* targetWasLocked,
                         FSRef& existing) {
  target.AsFSRef(existing);
  const bool locked = Locked(existing);
  if (targetWasLocked)
    *targetWasLocked = locked;
  // The unlocking happens here, before anything is copied or moved; targetWasLocked keeps the
  // earlier state for the caller.
  if (rule == KelvraCommon::kCopyReplaceAndUnlock)
    return locked ? pfs::SetLocked(existing, false) : OSErr(0);
  // Only kCopyReplaceUnlessLocked with an unlocked target gets past this test. A locked target, or
  // any other rule that reaches it, is refused as a duplicate.
  if (rule != KelvraCommon::kCopyReplaceUnlessLocked || locked)
    return AgeAndExists(source, target, age);
  return 0;
}

// Where an item goes: the source item, the target's folder and the name
// it takes there (empty: it keeps its own).
struct Placement {
  FSRef item;
  FSRef folder;
  std::string newName;
};

// Needs the source and the target's folder to exist, but not the target itself. This lets copy and
// move build the destination from a folder and a name before there is an item to refer to.
OSErr PlaceFor(const ZFileSpec& source, const ZFileSpec& target, Placement& out) {
  if (OSErr err = static_cast<OSErr>(target.AsParentFSRef(out.folder)))
    return err;
  if (OSErr err = static_cast<OSErr>(source.AsFSRef(out.item)))
    return err;
  const std::string sourceName = FileSystemUtilitiesUnicodeName(source.GetBaseName(true, false));
  const std::string targetName = FileSystemUtilitiesUnicodeName(target.GetBaseName(true, false));
  out.newName = sourceName == targetName ? std::string() : targetName;
  return 0;
}

// The start that copy and move share: the target is resolved, then under
// kCopyKeepBoth given a name nothing uses; otherwise an existing target is
// checked against the rule (MayReplaceExisting), and replace is set when it
// is to be replaced, with existing naming it.
OSErr SettleTarget(const ZFileSpec& source, ZFileSpec& target,
                   KelvraCommon::CopyFileExistsEnum rule, KelvraCommon::FileAgeComparisonEnum* age,
                   bool* targetWasLocked, bool& replace, FSRef& existing) {
  replace = false;
  target.Resolve();
  // Comes before the existence test because MakeZFileSpecUnique does that test itself and keeps a
  // name that is free. On this path age and targetWasLocked are left untouched, and failing to
  // find a name is reported as kIoErr.
  if (rule == KelvraCommon::kCopyKeepBoth)
    return KelvraCommon::FileSystemUtilities::MakeZFileSpecUnique(target) ? OSErr(0) : kIoErr;
  if (!target.Exists())
    return 0;
  if (OSErr err = MayReplaceExisting(source, target, rule, age, targetWasLocked, existing))
    return err;
  replace = true;
  return 0;
}

} // namespace

// Answers 0 when nothing is locked, kFLckdErr for the item's own lock, kWPrErr for a
// hardware-locked volume and -46 for a software-locked one. The item is tested first, so a locked
// file on a locked volume reports kFLckdErr. CanWriteToDirectory and Locked depend on these codes
// staying distinct.
OSErr CheckWriteLock(const FSRef* item) {
  if (item == nullptr)
    return pfs::kParamErr;
  pfs::CatalogInfo info;
  if (OSErr err = pfs::GetCatalogInfo(*item, pfs::kCatInfoNodeFlags | pfs::kCatInfoVolume, &info,
                                      nullptr, nullptr))
    return err;
  bool locked = false;
  if (OSErr err = pfs::GetLocked(*item, locked))
    return err;
  if (locked)
    return kFLckdErr;
  pfs::VolumeInfo volume;
  if (OSErr err = pfs::GetVolumeDescription(info.volume, volume))
    return err;
  if (volume.flags & pfs::kVolHardwareLock)
    return pfs::kWPrErr;
  if (volume.flags & pfs::kVolSoftwareLock)
    return -46;
  return 0;
}

namespace KelvraCommon {

bool IsFnfError(long error) { return error == kFileSystemUtilitiesFnfErr; }

// Tests and information -------------------------------------------------------------

bool FileSystemUtilities::SameVolume(const ZFileSpec& a, const ZFileSpec& b) {
  return a.GetVolRefNum() == b.GetVolRefNum();
}

// A missing item is an answer, not an error: exists becomes false and the result is 0. In that
// case isDirectory and found are not written, and found is never set to false, so the caller must
// initialise both. On any other error exists is not written either.
OSErr FileSystemUtilities::FileExists(const ZFileSpec& spec, bool& exists, bool* isDirectory,
                                      bool* found) {
  FSRef ref;
  OSErr err = static_cast<OSErr>(spec.AsFSRef(ref));
  pfs::CatalogInfo info;
  if (err == 0)
    err = pfs::GetCatalogInfo(ref, pfs::kCatInfoNodeFlags | pfs::kCatInfoPermissions, &info,
                              nullptr, nullptr);
  // Either step above can give this code: the lookup of the item, or the catalog call if the item
  // disappears between the two.
  if (err == kFileSystemUtilitiesFnfErr) {
    exists = false;
    return 0;
  }
  if (err != 0)
    return err;
  exists = true;
  if (found)
    *found = true;
  if (isDirectory)
    *isDirectory = (info.nodeFlags & pfs::kNodeIsDirectory) != 0;
  return 0;
}

bool FileSystemUtilities::FileSystemObjectExists(const CString& path, bool* isDirectory) {
  ZFileSpec spec(path);
  if (spec.Resolve() != 0)
    return false;
  if (isDirectory)
    *isDirectory = spec.IsDirectory();
  return true;
}

bool FileSystemUtilities::IsFileLocked(const ZFileSpec& spec) {
  FSRef ref;
  return spec.AsFSRef(ref) == 0 && Locked(ref);
}

// For a spec that is not a folder, the folder containing it is tested. A locked volume or folder
// is reported through type with a result of 0, so the caller has to look at both. If the folder
// cannot be found, type is not set.
OSErr FileSystemUtilities::CanWriteToDirectory(const ZFileSpec& spec, WriteableType& type) {
  const ZFileSpec folder = spec.IsDirectory(false, false) ? spec : spec.GetParentContainerSpec();
  FSRef ref;
  if (OSErr err = static_cast<OSErr>(folder.AsFSRef(ref)))
    return err;
  type = kWriteable;
  pfs::CatalogInfo info;
  OSErr status = pfs::GetCatalogInfo(ref, pfs::kCatInfoNodeFlags | pfs::kCatInfoVolume, &info,
                                     nullptr, nullptr);
  // If the catalog call fails, the lock tests are skipped but the permission test still runs; when
  // that allows writing, the catalog error is what gets returned.
  if (status == 0) {
    const OSErr lock = CheckWriteLock(&ref);
    // Other errors from CheckWriteLock are not returned from here; the permission test below then
    // decides.
    if (lock == pfs::kWPrErr || lock == -46) {
      type = kVolumeLocked;
      return 0;
    }
    if (lock == kFLckdErr) {
      type = kFolderLocked;
      return 0;
    }
  }
  bool allowed = false;
  if (OSErr err = WriteAllowed(ref, allowed)) {
    type = kFolderLocked;
    return err;
  }
  if (allowed)
    return status;
  type = kFolderLocked;
  return 0;
}

bool FileSystemUtilities::GetModificationFileTime(const ZFileSpec& spec, unsigned long& lowSeconds,
                                                  unsigned long& highSeconds) {
  lowSeconds = highSeconds = 0;
  FSRef ref;
  pfs::CatalogInfo info;
  if (spec.AsFSRef(ref) != 0 ||
      pfs::GetCatalogInfo(ref, pfs::kCatInfoContentMod, &info, nullptr, nullptr) != 0)
    return false;
  // The low 16 bits of the date are a fraction of a second and are dropped. What remains is split
  // into a low part of 32 bits and a high part of 16: 0x0001000000028000 gives highSeconds 1 and
  // lowSeconds 2.
  const uint64_t seconds = info.contentModDate >> 16;
  lowSeconds = static_cast<unsigned long>(seconds & 0xFFFFFFFFu);
  highSeconds = static_cast<unsigned long>((seconds >> 32) & 0xFFFFu);
  return true;
}

bool FileSystemUtilities::GetBasicFileInfo(const ZFileSpec& spec, unsigned long* modLow,
                                           unsigned long* modHigh, unsigned long* createLow,
                                           unsigned long* createHigh, bool* locked, bool* invisible,
                                           unsigned long long* size) {
  // Each output is optional and is cleared before anything can fail, so after a false result the
  // caller finds zeros and false rather than old values.
  for (unsigned long* p : {modLow, modHigh, createLow, createHigh})
    if (p)
      *p = 0;
  if (locked)
    *locked = false;
  if (invisible)
    *invisible = false;
  if (size)
    *size = 0;
  // Only the fields needed for the outputs the caller passed are requested from the catalog.
  uint32_t which = 0;
  if (modLow || modHigh)
    which |= pfs::kCatInfoContentMod;
  if (createLow || createHigh)
    which |= pfs::kCatInfoCreateDate;
  if (size)
    which |= pfs::kCatInfoDataSizes | pfs::kCatInfoRsrcSizes;
  FSRef ref;
  pfs::CatalogInfo info;
  if (spec.AsFSRef(ref) != 0 || pfs::GetCatalogInfo(ref, which, &info, nullptr, nullptr) != 0)
    return false;
  const uint64_t mod = info.contentModDate >> 16, created = info.createDate >> 16;
  if (modLow)
    *modLow = static_cast<unsigned long>(mod & 0xFFFFFFFFu);
  if (modHigh)
    *modHigh = static_cast<unsigned long>((mod >> 32) & 0xFFFFu);
  if (createLow)
    *createLow = static_cast<unsigned long>(created & 0xFFFFFFFFu);
  if (createHigh)
    *createHigh = static_cast<unsigned long>((created >> 32) & 0xFFFFu);
  // The lock and hidden states come from calls of their own. An error in either does not change
  // the result, which covers only the lookup and the catalog call.
  if (locked)
    pfs::GetLocked(ref, *locked);
  if (invisible)
    pfs::GetHidden(ref, *invisible);
  // Counts both forks of the file, not the data fork alone.
  if (size)
    *size = info.dataLogicalSize + info.rsrcLogicalSize;
  return true;
}

// Compares the full dates, including the fraction that GetModificationFileTime drops, so two files
// with equal seconds can still differ here. A positive result means that a is newer. Zero stands
// for equal dates and also for a date that could not be read.
int FileSystemUtilities::CompareFileTime(const ZFileSpec& a, const ZFileSpec& b) {
  FSRef ra, rb;
  pfs::CatalogInfo ia, ib;
  if (a.AsFSRef(ra) != 0 || b.AsFSRef(rb) != 0 ||
      pfs::GetCatalogInfo(ra, pfs::kCatInfoContentMod, &ia, nullptr, nullptr) != 0 ||
      pfs::GetCatalogInfo(rb, pfs::kCatInfoContentMod, &ib, nullptr, nullptr) != 0)
    return 0;
  if (ia.contentModDate < ib.contentModDate)
    return -1;
  return ia.contentModDate > ib.contentModDate ? 1 : 0;
}

CString FileSystemUtilities::GetOSFileFormat(const ZFileSpec& spec) {
  FSRef ref;
  std::string kind;
  if (spec.AsFSRef(ref) != 0 || plat::app::CopyKindString(ref, kind) != 0)
    return CString();
  return CString::FromUTF8(kind);
}

bool FileSystemUtilities::IsContainerAliasType(unsigned long fileType) {
  static const uint32_t kTypes[] = {FourCC("fdrp"), FourCC("trsh"), FourCC("hdsk"), FourCC("flpy"),
                                    FourCC("srvr"), FourCC("drop"), FourCC("lcmt"), FourCC("cddr")};
  for (uint32_t t : kTypes)
    if (fileType == t)
      return true;
  return false;
}

// Flags --------------------------------------------------------------------------------

OSErr FileSystemUtilities::SetFileLocked(const ZFileSpec& spec, bool lock, FilePermission mode) {
  FSRef ref;
  if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
    return err;
  bool locked = false;
  if (OSErr err = pfs::GetLocked(ref, locked))
    return err;
  // A mode of 0 means that the permissions are to stay as they are. If the lock is also already as
  // wanted, nothing is written.
  if (mode == 0 && locked == lock)
    return 0;
  if (mode != 0) {
    // The mode is changed before the lock, and an error here returns with the lock as it was.
    if (OSErr err = pfs::SetMode(ref, mode))
      return err;
  }
  return pfs::SetLocked(ref, lock);
}

OSErr FileSystemUtilities::SetFileHidden(const ZFileSpec& spec, bool hidden) {
  FSRef ref;
  if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
    return err;
  return pfs::SetHidden(ref, hidden);
}

// Creation and naming ----------------------------------------------------------------------

OSErr FileSystemUtilities::CreateDirectory(const ZFileSpec& spec) {
  // CreateFolder works on this copy, so the caller's const spec is not changed.
  ZFileSpec copy(spec);
  return FolderUtilities::CreateFolder(copy);
}

OSErr FileSystemUtilities::CreateFile(const ZFileSpec& spec) {
  ZFileInformation information(spec);
  // The type, creator and name are taken before DeleteFile may remove the item that is there now.
  const unsigned long type = information.GetFileType(), creator = information.GetFileCreator();
  const std::string name = FileSystemUtilitiesUnicodeName(spec.GetBaseName(true, false));
  CString folderPath;
  OSErr status = static_cast<OSErr>(spec.GetFullPath(folderPath, false, true, false));
  // Creation starts from a free name. If the old item is locked or may not be written,
  // DeleteFile's error ends the call and no new file is made.
  if (spec.Exists())
    status = DeleteFile(spec);
  if (status != 0)
    return status;
  FSRef folder;
  const std::string bytes = folderPath.UTF8String();
  if (bytes.empty() || pfs::MakeRef(bytes.c_str(), folder, nullptr) != 0)
    return -1;
  FSRef made;
  if (OSErr err = pfs::CreateFile(folder, name, &made))
    return err;
  if (type != 0 || creator != 0) {
    pfs::CatalogInfo info;
    for (int i = 0; i < 4; ++i) {
      // Finder info holds the type in bytes 0 to 3 and the creator in bytes 4 to 7, highest byte
      // first. The shifts are 24, 16, 8 and 0, so the type "TEXT" is stored in reading order.
      info.finderInfo[i] = static_cast<uint8_t>(type >> (24 - 8 * i));
      info.finderInfo[4 + i] = static_cast<uint8_t>(creator >> (24 - 8 * i));
    }
    return pfs::SetCatalogInfo(made, pfs::kCatInfoFinderInfo, info);
  }
  return 0;
}

// Tries "base.ext", then "base 1.ext", "base 2.ext" and so on until no file has the name. An empty
// CFile reports failure; exceptions from the framework calls are caught here, so the caller tests
// the result instead.
Tarvo::CFile FileSystemUtilities::CreateFileWithAutoName(const Tarvo::CDirectory& folder,
                                                         const CString& base,
                                                         const CString& extension) {
  Tarvo::CFile file;
  try {
    CString name(base);
    name.Append('.');
    name.Append(extension);
    for (int32_t n = 1; Tarvo::FileExists(folder, name); ++n) {
      if (n < 0)
        return Tarvo::CFile();
      // The name is rebuilt from base on each turn; appending to the last candidate would pile up
      // numbers.
      name = base;
      name.Append(' ');
      name.Append(Tarvo::Int32ToString(n));
      name.Append('.');
      name.Append(extension);
    }
    if (!Tarvo::MakeFile(folder, name, file, true))
      return Tarvo::CFile();
  } catch (...) {
    return Tarvo::CFile();
  }
  return file;
}

OSErr FileSystemUtilities::RenameFile(const ZFileSpec& spec, const CString& name,
                                      ZFileSpec& result) {
  FSRef ref;
  if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
    return err;
  Tarvo::CArray<unsigned short> units;
  // The length is measured in UTF-16 units, so a character outside the basic plane counts as two.
  if (name.GetUTF16(units) > 256)
    return pfs::kErrFSNameTooLong;
  FSRef renamed;
  if (OSErr err = pfs::RenameObject(ref, FileSystemUtilitiesUnicodeName(name), &renamed))
    return err;
  // Set only after the rename has succeeded; on an error the caller's result keeps its value.
  result = ZFileSpec(renamed);
  return 0;
}

// Leaves a spec that names nothing as it is; otherwise replaces it with the first free numbered
// name in the same folder. On false the spec is unchanged. The name is not reserved, so it is free
// only as of the test.
bool FileSystemUtilities::MakeZFileSpecUnique(ZFileSpec& spec) {
  if (!spec.Exists())
    return true;
  const ZFileSpec folder = spec.GetParentContainerSpec();
  const CString fileName = spec.GetBaseName(true, false);
  for (unsigned i = 0; i < kUniqueAttempts; ++i) {
    CString name;
    if (!UniqueCandidate(fileName, i, name))
      return false;
    ZFileSpec candidate;
    const int err = MakeNewParentObjectZFileSpec(folder, name, candidate);
    // Here "not found" is the success: the folder was resolved and nothing in it has the name. A
    // result of 0 means the name is taken and the loop goes on, while any other error ends the
    // search.
    if (err == kFileSystemUtilitiesFnfErr) {
      spec = candidate;
      return true;
    }
    if (err != 0)
      return false;
  }
  return false;
}

// A free name is returned unchanged. A taken one gets a number in brackets, continuing from a
// number it already has: "photo (3).jpg" becomes "photo (4).jpg", not "photo (3) (1).jpg".
CString FileSystemUtilities::Uniquify(const CString& name, const Tarvo::CDirectory& folder) {
  CString stem, extension;
  name.FileNameExtension(stem, extension, false);
  std::vector<CString> words;
  stem.GetSegments(words, ' ');
  int32_t number = 0;
  // At least two words are needed, so a name that is only "(3)" keeps it as its stem instead of
  // ending up with none.
  if (words.size() >= 2 && words.back().StartsWithASCII("(", true) &&
      words.back().EndsWithASCII(")", true)) {
    const CString& last = words.back();
    number = Tarvo::StringToInt32(CString(last, 1, last.Count() >= 2 ? last.Count() - 2 : 0));
    words.pop_back();
    stem.SetFromSegments(words, ' ');
  }
  CString candidate = name;
  // Folders are checked as well as files, since either kind of item occupies the name.
  while (Tarvo::FileExists(folder, candidate) || Tarvo::DirectoryExists(folder, candidate)) {
    // Signed overflow would be undefined, so the search ends here with the last name tried.
    if (number == INT32_MAX)
      break;
    ++number;
    candidate = stem;
    candidate.Append(CString(" ("));
    candidate.Append(Tarvo::Int32ToString(number));
    candidate.Append(')');
    if (!extension.IsEmpty()) {
      candidate.Append('.');
      candidate.Append(extension);
    }
  }
  return candidate;
}

// Copy, move, delete, trash -------------------------------------------------------------------

OSErr FileSystemUtilities::CopyFile(const ZFileSpec& source, ZFileSpec& target,
                                    CopyFileExistsEnum rule, CopyProgressCookie* cookie,
                                    FileAgeComparisonEnum* age, bool* targetWasLocked) {
  try {
    // SettleTarget may change target, so it has to run before PlaceFor takes the folder and name
    // from it.
    bool replace = false;
    FSRef existing;
    if (OSErr err = SettleTarget(source, target, rule, age, targetWasLocked, replace, existing))
      return err;
    Placement place;
    if (OSErr err = PlaceFor(source, target, place))
      return err;
    FSRef copied;
    // Without a cookie the copy runs with no progress or cancelling, and on success target is set
    // to the item that was actually made.
    if (cookie == nullptr) {
      OSErr err =
          pfs::CopyObject(place.item, place.folder, place.newName, replace, nullptr, &copied);
      if (err == 0)
        target = ZFileSpec(copied);
      return err;
    }
    pfs::CopyControl control;
    control.progress = cookie->progress;
    control.data = cookie->clientData;
    // The control points into the cookie, so the cookie must stay alive until CopyObject returns.
    // Another thread can ask for cancellation through this flag while the copy runs.
    control.cancel = &cookie->cancelRequested;
    control.sync = cookie->sync;
    control.dataCheck = cookie->verify ? &cookie->dataCheck : nullptr;
    const OSErr err =
        pfs::CopyObject(place.item, place.folder, place.newName, replace, &control, &copied);
    // The release store comes after the copy, so a thread that reads done as true with acquire
    // order also sees what the copy wrote before it.
    __atomic_store_n(&cookie->done, true, __ATOMIC_RELEASE);
    return err;
  } catch (...) {
    if (cookie)
      __atomic_store_n(&cookie->done, true, __ATOMIC_RELEASE);
    return kIoErr;
  }
}

// The plain move: it never replaces an item and does not touch locks. The longer overload uses it
// once a unique name has been chosen.
OSErr FileSystemUtilities::MoveFile(const ZFileSpec& source, ZFileSpec& target) {
  Placement place;
  if (OSErr err = PlaceFor(source, target, place))
    return err;
  return pfs::MoveObject(place.item, place.folder, place.newName, false, nullptr);
}

OSErr FileSystemUtilities::MoveFile(const ZFileSpec& source, ZFileSpec& target,
                                    CopyFileExistsEnum rule, FileAgeComparisonEnum* age,
                                    bool* targetWasLocked) {
  try {
    bool replace = false;
    FSRef existing;
    if (OSErr err = SettleTarget(source, target, rule, age, targetWasLocked, replace, existing))
      return err;
    // SettleTarget has just given target an unused name, so there is nothing to replace.
    if (rule == kCopyKeepBoth)
      return MoveFile(source, target);
    if (replace) {
      bool allowed = false;
      // Tests the item about to be replaced, not the source. A missing permission is reported with
      // the same code as a lock.
      if (OSErr err = WriteAllowed(existing, allowed))
        return err;
      if (!allowed)
        return kFLckdErr;
      target.ForceSplit();
    }
    Placement place;
    if (OSErr err = PlaceFor(source, target, place))
      return err;
    // A locked source is unlocked for the move and its state is remembered, so that the lock can
    // be put back afterwards.
    const bool sourceLocked = Locked(place.item);
    if (sourceLocked) {
      if (OSErr err = pfs::SetLocked(place.item, false))
        return err;
    }
    FSRef moved;
    const OSErr err = pfs::MoveObject(place.item, place.folder, place.newName, replace, &moved);
    // The lock goes to wherever the item now is: moved is filled in only by a successful move, and
    // after a failure the item is still at its old place.
    if (sourceLocked)
      pfs::SetLocked(err == 0 ? moved : place.item, true);
    return err;
  } catch (...) {
    return kIoErr;
  }
}

OSStatus FileSystemUtilities::CopyDirectory(const ZFileSpec& source,
                                            const ZFileSpec& targetFolder) {
  FSRef item, folder;
  if (OSErr err = static_cast<OSErr>(source.AsFSRef(item)))
    return err;
  if (OSErr err = static_cast<OSErr>(targetFolder.AsFSRef(folder)))
    return err;
  // The empty name keeps the source's own name inside targetFolder, and the false means that an
  // existing item is not to be replaced.
  return pfs::CopyObject(item, folder, std::string(), false, nullptr, nullptr);
}

OSErr FileSystemUtilities::DeleteFile(const ZFileSpec& spec) {
  FSRef ref;
  if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
    return err;
  // Starts as false and is tested before anything is removed. An error from the permission test is
  // returned as it is, while a plain refusal becomes kFLckdErr.
  bool allowed = false;
  if (OSErr err = WriteAllowed(ref, allowed))
    return err;
  if (!allowed)
    return kFLckdErr;
  // A folder is deleted together with its contents and returns here, so the lock test below
  // applies only to other items.
  if (spec.IsDirectory())
    return pfs::DeleteTree(ref);
  // A locked file is not deleted, whoever asks.
  if (Locked(ref))
    return kFLckdErr;
  return pfs::DeleteObject(ref);
}

OSErr FileSystemUtilities::TrashFile(const ZFileSpec& spec, CString& trashedPath) {
  try {
    FSRef ref;
    if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
      return err;
    // The lock is lifted before the move to the Trash and put back only if that move fails; an
    // item that reaches the Trash stays unlocked.
    const bool locked = Locked(ref);
    if (locked)
      pfs::SetLocked(ref, false);
    std::string path;
    // A name taken in the Trash is numbered as a second new folder is, not
    // as a copy's unique name: "untitled folder 2", "photo 2.jpg".
    const OSErr err = pfs::MoveToTrash(ref, nullptr, nullptr, path);
    if (err != 0) {
      if (locked)
        pfs::SetLocked(ref, true);
      return err;
    }
    // Written only on success, so after an error the caller's string is as it was.
    trashedPath = CString::FromUTF8(path);
    return 0;
  } catch (...) {
    return kIoErr;
  }
}

OSErr FileSystemUtilities::TrashDirectory(const ZFileSpec& spec, bool deleteInstead,
                                          CString& trashedPath) {
  // With deleteInstead the folder is removed for good and trashedPath is not written, as there is
  // no place in the Trash to report.
  if (!deleteInstead)
    return TrashFile(spec, trashedPath);
  FSRef ref;
  if (OSErr err = static_cast<OSErr>(spec.AsFSRef(ref)))
    return err;
  return pfs::DeleteTree(ref);
}

bool FileSystemUtilities::GetPerUserKelvraDirectory(const CString& name, bool create,
                                                    Tarvo::CDirectory& folder) {
  try {
    Tarvo::CDirectory support(Tarvo::kDirectoryUserApplicationSupport);
    Tarvo::CDirectory maker, program;
    // The two outer folders are made when missing, even if create is false; create applies only to
    // the innermost folder, the one called name.
    if (!Tarvo::MakeDirectory(support, CString("Tovik"), maker, true) ||
        !Tarvo::MakeDirectory(maker, CString("Kelvra ZS5"), program, true))
      return false;
    return Tarvo::MakeDirectory(program, name, folder, create);
  } catch (...) {
    return false;
  }
}

} // namespace KelvraCommon
