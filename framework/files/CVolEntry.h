//===- framework/files/CVolEntry.h - Files and folders by reference -------===//
//
// CVolEntry is one file-system item held as a file reference (FSRef: a
// canonical path plus device and inode, see platform/fs/PlatFS.h) and
// nothing else: every question goes to the file system when it is asked.
// CDirectory is a folder (also any standard folder by kind), CFile a file.
// An empty entry refers to nothing; its questions answer false, 0 or "".
//
// Every path or name given as a string first goes through localised-key
// conversion (CString::ConvertZString), so "$$$/Key=/some/path" names the
// translated path. Paths are UTF-8 POSIX paths. A "/" inside a name stands
// for the ":" of the POSIX leaf, as on the original volumes.
//
// Failure rules: constructors that resolve or create, Delete, the parent
// climbs and the type and creator operations throw CSystemError with the
// File Manager code (-43 missing, -48 exists, -1407 a file where a folder
// was asked, -1302 a folder where a file was asked ...). Questions
// (IsValid, GetPath, GetName, GetTimes ...) and the functions answering
// true or false never throw a system error.
//
// Dates are 64-bit: seconds since 1 January 1904 UTC in 1/65536 s (the
// high 48 bits seconds, the low 16 the fraction); 0 when unknown.
//
// Values: copied freely, no lock; one object is used by one thread at a
// time.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CVOLENTRY_H
#define FRAMEWORK_FILES_CVOLENTRY_H

#include <cstdint>

#include "framework/text/CString.h"
#include "platform/fs/PlatFS.h"

namespace Tarvo {

using FSRef = plat::fs::Ref;

class CDirectory;
class CFile;
class CVolume;

/// Standard folders.
enum EDirectory : int {
  kDirectoryDefault = 0,
  kDirectorySystem = 1,
  kDirectoryTemporary = 2,
  kDirectoryUserTemporary = 3,
  kDirectoryChewable = 4,
  kDirectoryPreferences = 10,
  kDirectoryControlPanels = 11,
  kDirectoryExtensions = 12,
  kDirectoryFonts = 13,
  kDirectoryAppleMenu = 14,
  kDirectoryStartupItems = 15,
  kDirectoryShutdownItems = 16,
  kDirectoryPrintMonitor = 17,
  kDirectoryDesktop = 18,
  kDirectoryTrash = 19,
  kDirectorySystemPreferences = 20,
  kDirectorySystemControlPanels = 21,
  kDirectorySystemDesktop = 22,
  kDirectoryStartupScripts = 23,
  kDirectoryUserApplicationSupport = 24,
  kDirectoryLocalApplicationSupport = 25,
  kDirectoryUserCaches = 26,
  kDirectoryApplications = 27,
};

class CVolEntry {
public:
  // Construction
  CVolEntry() = default;
  /// The item at path (localised, then resolved); it must exist.
  explicit CVolEntry(const CString& path);
  /// The item called name in parent; it must exist.
  CVolEntry(const CDirectory& parent, const CString& name);
  CVolEntry(const CVolEntry&) = default;
  CVolEntry& operator=(const CVolEntry&) = default;
  virtual ~CVolEntry() = default;

  // The reference
  const FSRef& Ref() const { return fRef; }
  void SetRef(const FSRef& ref) { fRef = ref; }
  /// Both name the same item.
  bool Equals(const CVolEntry& other) const;

  // Questions, in slot order
  virtual bool IsValid() const;
  virtual bool IsFile() const;
  virtual bool IsDirectory() const;
  virtual void GetPath(CString& out) const;
  virtual void GetName(CString& out) const;
  /// The name before its last "." (not counting a leading one).
  virtual void GetNameBase(CString& out) const;
  virtual void GetNameExtension(CString& out) const;
  /// The extension as a four-character code (first character in the high
  /// byte, zero-padded); 0 when it is empty or longer than 4.
  virtual uint32_t GetExtension() const;
  virtual void GetDisplayName(CString& out) const;
  /// Display names below the volume root, the root's path above it;
  /// folders end in "/". Throws.
  virtual void GetDisplayPath(CString& out) const;
  /// Steps up to the volume root (0 for a root). Throws.
  virtual unsigned long ParentCount() const;
  CDirectory Parent() const;
  /// The folder one level up (a root's is itself); answers the levels
  /// climbed. Throws.
  virtual unsigned long GetParent(CDirectory& out) const;
  virtual void GetTimes(uint64_t& created, uint64_t& modified, uint64_t& accessed) const;
  virtual uint64_t GetCreateTime() const;
  virtual uint64_t GetModifyTime() const;
  virtual uint64_t GetAccessTime() const;
  /// Deletes a file or an empty folder. Throws.
  virtual void Delete();

  CString Path() const;
  CString Name() const;
  CString NameExtension() const;
  CString DisplayName() const;

protected:
  FSRef fRef;
};

class CDirectory : public CVolEntry {
public:
  CDirectory() = default;
  explicit CDirectory(EDirectory kind);
  /// The standard folder on a volume (kinds 24 and 25 give the current
  /// folder).
  CDirectory(const CVolume& volume, EDirectory kind);
  /// levels steps above entry, stopping at the volume root.
  CDirectory(const CVolEntry& entry, unsigned long levels);
  explicit CDirectory(const CFile& file);
  /// The volume's root folder.
  explicit CDirectory(const CVolume& volume);
  /// The folder at path; a file there throws -1407.
  explicit CDirectory(const CString& path);
  /// The child folder called name; a file of that name throws -1407; a
  /// missing one is made when create is set, else -43 is thrown.
  CDirectory(const CDirectory& parent, const CString& name, bool create);

  bool IsValid() const override;
  bool IsFile() const override { return false; }
  bool IsDirectory() const override { return true; }
  /// Throws.
  virtual bool IsRoot() const;
};

class CFile : public CVolEntry {
public:
  CFile() = default;
  /// The file at path; a folder there throws -1302.
  explicit CFile(const CString& path);
  /// The file called name in parent; a folder of that name throws -1302;
  /// a missing one is made when create is set, else -43 is thrown.
  CFile(const CDirectory& parent, const CString& name, bool create);

  bool IsValid() const override;
  bool IsFile() const override { return true; }
  bool IsDirectory() const override { return false; }

  // Finder type and creator (throw)
  virtual void GetSignatures(uint32_t& type, uint32_t& creator) const;
  virtual void SetSignatures(uint32_t type, uint32_t creator);
  virtual uint32_t GetType() const;
  virtual void SetType(uint32_t type);
  virtual uint32_t GetCreator() const;
  virtual void SetCreator(uint32_t creator);
};

// Free functions -----------------------------------------------------------------

/// Linux paths are always POSIX paths: true.
bool FSUsesPOSIXPathsForConversion();
/// Reads the parent; true unless ref is a volume root. Throws.
bool ParentDirectory(const FSRef& ref, FSRef* parent);
/// Climbs at most levels steps, stopping at a root; answers the steps.
/// Throws.
unsigned long ParentLevel(const FSRef& ref, unsigned long levels, FSRef* result);
/// The item at a POSIX path, without localised-key conversion.
bool GetFSRefFromPath(const CString& path, FSRef& result);
CFile FileFromFSRef(const FSRef& ref);
/// Stores ref in file and answers whether it is a valid file.
bool FSRefToFile(const FSRef& ref, CFile& file);
bool DirectoryIsValid(const CDirectory& folder);
/// The non-throwing twins of the child constructors: true when the item
/// exists (or was made) and is of the right kind; result is set only then.
bool MakeDirectory(const CDirectory& parent, const CString& name, CDirectory& result, bool create);
bool MakeFile(const CDirectory& parent, const CString& name, CFile& result, bool create);
bool FileExists(const CDirectory& parent, const CString& name);
bool DirectoryExists(const CDirectory& parent, const CString& name);
bool PathIsValid(const CString& path);
bool PathIsFile(const CString& path);
/// Splits path into its folder (resolved, or made with every missing
/// parent when create is set) and its last name.
bool PathToDirectoryAndName(const CString& path, CDirectory& folder, CString& name, bool create);
bool PathToDirectory(const CString& path, CDirectory& folder, bool create);
/// An existing folder at the path answers false, also with create.
bool PathToFile(const CString& path, CFile& file, bool create);
CDirectory DirectoryFromPath(const CString& path, bool create);
CFile FileFromPath(const CString& path, bool create);
/// Now, in the date form above; 0 when the clock cannot be read.
uint64_t CurrentFileTime();
/// Localised-key conversion, then hands an http, https or mailto URL to
/// the desktop; any other URL, and every failure, is dropped silently.
void OpenURL(const CString& url);

} // namespace Tarvo

#endif
