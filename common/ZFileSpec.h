//===- common/ZFileSpec.h -------------------------------------------------===//
//
// The program's name for a file, folder or volume.
//
// ZFileSpec names one file-system item, which need not exist. One value is
// in exactly one of four forms:
//
//   empty      no reference, no name: nothing
//   reference  a reference to the item itself
//   split      the reference of the folder that holds (or would hold) the
//              item, and the item's leaf name
//   path       no reference; the name is a POSIX path that was not found
//
// Leaf names are kept as they appear in POSIX paths, a "/" inside a name
// written ":"; a doubled "//" in a path string stands for a "/" inside a
// name. Before a leaf is handed to the file system as a name, every ":"
// becomes "/" (the platform layer then stores it as ":" again).
//
// A value caches its full path, base name and extension, and keeps yes /
// no / undetermined hints for the questions that cost a file-system call;
// each is asked at most once per value. Const queries fill hints and
// caches, so one value is used by one thread at a time; copies are
// independent. The process-wide caches behind the queries (desktop folder,
// last volume's location type) are guarded by one lock.
//
// Nothing here throws; failures answer File Manager result codes (-43
// missing item, -120 missing folder or a volume's root has no parent,
// -1401 a path of the empty value, -10 a reference that no longer names
// anything).
//
// Two values are equal when their references name the same item or their
// paths match; paths that differ only in letter case match only on a
// volume that ignores case.
//
// Aliases are symbolic links (see platform/fs/PlatItems.h). There are no
// alias records, so off the main thread and on it resolution is the same.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_ZFILESPEC_H
#define COMMON_ZFILESPEC_H

#include "common/QZPlatformFileSpec.h"
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/text/CString.h"
#include "platform/fs/PlatFS.h"

using OSErr = int16_t;
using OSStatus = int32_t;

namespace Tarvo {
class CFile;
class CVolEntry;
using FSRef = plat::fs::Ref;
} // namespace Tarvo

/// The older file specification: volume, parent folder id and a
/// length-prefixed name of at most 63 bytes (names are cut at a character
/// boundary).
struct FSSpec {
  int16_t vRefNum = 0;
  int32_t parID = 0;
  unsigned char name[64] = {};
};


/// The plug-in suites' reference-based specification. It holds the
/// platform's file reference (a path with device and inode), not 80 bytes.
struct QZPlatformFileSpecificationW {
  Tarvo::FSRef ref;
};

class UnicodeFileSpecification {
public:
  UnicodeFileSpecification() = default;
  ~UnicodeFileSpecification() = default;
  void AsQZPlatformFileSpecW(QZPlatformFileSpecificationW& out) const { out.ref = fRef; }

  Tarvo::FSRef fRef;
};

class ZFileSpec {
public:
  enum TriState : int32_t { kYes = 0, kNo = 1, kUndetermined = 2 };
  enum AliasKind : int32_t {
    kNotAlias = 1,
    kAliasUndetermined = 2,
    kAliasToFile = 3,
    kAliasToFolder = 4,
    kLinkToFolder = 5,
    kLinkToFile = 6,
  };
  enum LocationType : int32_t {
    kLocationUnknown = 0,
    kLocationFixed = 1,
    kLocationNetwork = 2,
    kLocationRemovable = 4,
  };
  /// 0: never show user interface while resolving; other values: allowed
  /// on the main thread.
  enum EAliasUIFlag : int32_t { kAliasNoUI = 0, kAliasAllowUI = 1 };

  // Construction and assignment ----------------------------------------------
  ZFileSpec();
  explicit ZFileSpec(const Tarvo::FSRef& ref);
  explicit ZFileSpec(const std::unique_ptr<Tarvo::CVolEntry>& entry);
  ZFileSpec(const Tarvo::FSRef& ref, TriState isDirectory, TriState isVolume,
            TriState isDesktopFolder);
  /// The same, taking ref's path over.
  ZFileSpec(Tarvo::FSRef&& ref, TriState isDirectory, TriState isVolume, TriState isDesktopFolder);
  /// The item at a POSIX path (every link followed); a path that names
  /// nothing stays in path form until Resolve.
  explicit ZFileSpec(const Tarvo::CString& path);
  /// Copies everything, the cached names included.
  ZFileSpec(const ZFileSpec& other);
  /// Takes other's reference and names over; other is left to be
  /// destroyed or assigned.
  ZFileSpec(ZFileSpec&& other) noexcept;
  virtual ~ZFileSpec();
  virtual ZFileSpec& operator=(const ZFileSpec& other);
  ZFileSpec& operator=(ZFileSpec&& other) noexcept;
  virtual bool operator==(const ZFileSpec& other) const;
  virtual bool operator!=(const ZFileSpec& other) const;
  virtual bool operator<(const ZFileSpec& other) const;

  bool IsFileSystemObject() const { return true; }

  // Form ------------------------------------------------------------------------
  bool HasReference() const { return fHasRef; }
  /// Empty in reference form, the leaf in split form, the path in path form.
  const Tarvo::CString& GetName() const { return fName; }
  bool IsFromPath() const { return fFromPath; }

  /// 0 when the value now names an existing item in reference form; -43
  /// when it became (or stays) split because only the folder exists.
  int Resolve();
  int ForceSplit();
  /// The child name of a folder value, or the sibling name of a file value.
  void SetName(const Tarvo::CString& name);

  // References ------------------------------------------------------------------
  int AsFSRef(Tarvo::FSRef& out) const;
  int AsParentFSRef(Tarvo::FSRef& out) const;
  ZFileSpec GetParentContainerSpec() const;
  bool IsValid() const;
  bool Exists() const;

  // Paths and names --------------------------------------------------------------
  int GetFullPath(Tarvo::CString& out, bool withName, bool unused, bool ignoreCache) const;
  int GetCachedFullPath(Tarvo::CString& out, bool withName) const;
  Tarvo::CString GetBaseName(bool withExtension, bool ignoreCache) const;
  Tarvo::CString GetCachedBaseName(bool withExtension) const;
  Tarvo::CString GetExtension() const;
  /// "file://" and the percent-escaped path; empty on failure.
  Tarvo::CString GetURL() const;
  void MakeCached() const { fCached = true; }
  /// Forgets every cached name: full path, base name and extension.
  void ClearCache() const;

  // Queries (each settles its hint on first use) ----------------------------------
  bool IsDirectory() const;
  bool IsDirectory(bool excludePackages, bool followAliases) const;
  bool IsVolume() const;
  bool IsPackage() const;
  bool IsApplication() const;
  bool IsDesktopFolder() const;
  bool HasSubDirectories() const;
  int GetLocationType() const;
  short GetVolRefNum() const;

  // Aliases --------------------------------------------------------------------------
  bool IsAlias(bool* isFolder) const;
  bool IsAliasedFolder() const;
  int ResolveAlias(bool* wasAliased, bool* isFolder, EAliasUIFlag flag);
  /// Makes a symbolic link called name in folder that leads to this item.
  /// An item of that name is left alone: false, and -48 in result.
  bool MakeAlias(const ZFileSpec& folder, const Tarvo::CString& name, int* result = nullptr) const;
  int32_t GetAliasKindHint() const { return fAliasKind; }
  /// Settles the alias hint as no link, from what a listing read of the
  /// item itself (its lstat status) when it made this name.
  void SetNotAliasHint() const { fAliasKind = kNotAlias; }
  /// Settles the application and package hints as no, for an item a
  /// listing found, by its status, to be no folder, no link and no
  /// program (see plat::app::MayStartProgram): what asking would find.
  void SetNoProgramHint() const {
    fIsApplication = kNo;
    fIsPackage = kNo;
  }
  TriState GetDirectoryHint() const { return fIsDirectory; }

  // Names and plug-in forms -------------------------------------------------------------
  void GetDisplayName(Tarvo::CString& out) const;
  int AsFSSpec(FSSpec& out) const;
  int AsQZPlatformFileSpec(QZPlatformFileSpecification& out) const;
  int AsQZPlatformFileSpec(UnicodeFileSpecification& out) const;

private:
  void ResetHints();
  void BecomeReference(const Tarvo::FSRef& ref);
  /// The reference whole: fRef itself, or, while its path lies in the
  /// cached full path alone, scratch made with that path.
  const Tarvo::FSRef& WholeRef(Tarvo::FSRef& scratch) const;
  /// The reference's path, while it lies in the cached full path alone.
  std::string_view PathInCache() const;
  /// Puts the reference's path back in it.
  void RestoreRefPath() const;
  /// The cached full path becomes text; a text of other bytes first puts
  /// the reference's path back in it.
  void SetCachedFullPath(const Tarvo::CString& text) const;

  /// A hint of a few small values kept in a byte of its own: the hints are
  /// settled by const queries, and no two of them share a byte. A query
  /// may settle one while another thread reads or copies the
  /// specification, so the byte is read and written whole (atomically,
  /// with no ordering: every thread that settles a hint finds the same
  /// value).
  template <typename T> class ByteHint {
  public:
    constexpr ByteHint(T value) : fValue(static_cast<int8_t>(value)) {}
    ByteHint(const ByteHint& other) : fValue(other.Load()) {}
    ByteHint& operator=(const ByteHint& other) {
      Store(other.Load());
      return *this;
    }
    operator T() const { return static_cast<T>(Load()); }
    ByteHint& operator=(T value) {
      Store(static_cast<int8_t>(value));
      return *this;
    }

  private:
    int8_t Load() const { return __atomic_load_n(&fValue, __ATOMIC_RELAXED); }
    void Store(int8_t value) { __atomic_store_n(&fValue, value, __ATOMIC_RELAXED); }
    int8_t fValue;
  };

  Tarvo::CString fName;
  /// Mutable only for the place of its path (see fRefPathPlace).
  mutable Tarvo::FSRef fRef;
  // The flags lie together with the hints, a byte each: every model and
  // file information of a listed item holds one of these.
  bool fFromPath = false;
  bool fHasRef = false;
  mutable bool fCached = false;
  mutable bool fExtensionCached = false;
  mutable ByteHint<TriState> fIsVolume = kUndetermined;
  mutable ByteHint<TriState> fIsDirectory = kUndetermined;
  mutable ByteHint<TriState> fIsPackage = kUndetermined;
  mutable ByteHint<int32_t> fAliasKind = kAliasUndetermined;
  mutable ByteHint<TriState> fIsDesktopFolder = kUndetermined;
  mutable ByteHint<TriState> fIsApplication = kUndetermined;
  mutable ByteHint<int32_t> fLocationType = kLocationUnknown;
  /// Where the reference's path is: in fRef, or, for a listed entry whose
  /// path is longer than a string holds in place, only in the cached full
  /// path, which has the same bytes (and a folder's a "/" after them), so
  /// that the entry keeps its path's bytes once.
  enum RefPathPlace : int8_t { kPathInRef = 0, kPathIsCachedPath = 1, kPathIsCachedFolderPath = 2 };
  mutable ByteHint<RefPathPlace> fRefPathPlace = kPathInRef;
  mutable Tarvo::CString fCachedBaseName;
  mutable Tarvo::CString fCachedFullPath;
  mutable Tarvo::CString fCachedExtension;
};

// Free functions ---------------------------------------------------------------------

/// Resolves spec when it is a symbolic link (every link on the way
/// followed); wasAliased and targetIsFolder may be null.
int ResolveAliasFileWithMountFlags(ZFileSpec* spec, bool resolveChains, bool* targetIsFolder,
                                   bool* wasAliased, unsigned long mountFlags);
/// A new CDirectory or CFile for the item (the caller owns *out), made
/// first when create is set and it is missing.
int CreateCVolEntryFromZFileSpec(const ZFileSpec& spec, Tarvo::CVolEntry** out, bool create);
int MakeCFileFromZFileSpec(const ZFileSpec& spec, Tarvo::CFile& file, bool create);
/// The child called name of folder: 0 when it exists, -43 when only the
/// folder does (out is then split).
int MakeNewParentObjectZFileSpec(const ZFileSpec& folder, const Tarvo::CString& name,
                                 ZFileSpec& out);
/// Appends the names listed in folder's ".hidden" file, one per line.
void BuildHiddenFileNameList(const ZFileSpec& folder, std::vector<Tarvo::CString>& names);

#endif
