//===- common/FileSystemUtilities.h - File operations on ZFileSpec values -===//
//
// The program's file operations on ZFileSpec values: copy and move with a
// rule for an existing target and optional progress, rename, trash,
// delete, create, unique names, lock and hidden states, write-permission
// and existence tests, basic catalogue information, and the tables that
// give items their kind texts and MIME types. Every function answers a
// File Manager code (0 success, -43 missing, -45 locked or not writable,
// -48 target exists, -36 no unique name or an unexpected exception) or a
// boolean; none throws.
//
// What the operations promise beyond their codes:
//   - an operation that replaces its target builds the new item under a
//     temporary name and renames it over the target, so a failed copy or
//     move leaves the target as it was;
//   - moving to the Trash never deletes for good: where the item's volume
//     has no usable trash, the answer is an error and the item stays;
//   - a failed write-permission test counts as "not allowed".
//
// Locks, hidden items, aliases and the Trash are the platform's
// substitutes (platform/fs/PlatItems.h, PlatTrash.h).
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_FILESYSTEMUTILITIES_H
#define COMMON_FILESYSTEMUTILITIES_H

#include <cstdint>

#include "common/ZFileSpec.h"

namespace Tarvo {
class CDirectory;
class CFile;
} // namespace Tarvo

/// -45 when the item is locked, -44 when its volume is write-protected,
/// -46 when the volume is mounted read-only, else 0 (or the error met).
OSErr CheckWriteLock(const Tarvo::FSRef* item);

namespace KelvraCommon {

/// What a copy or move does when its target exists.
enum CopyFileExistsEnum : int32_t {
  kCopyFailIfExists = 0,
  kCopyReplaceUnlessLocked = 1,
  kCopyKeepBoth = 2,
  kCopyReplaceAndUnlock = 3,
};

/// Filled when a copy or move fails because its target exists.
enum FileAgeComparisonEnum : int32_t {
  kSourceIsOlder = 0,
  kSameAge = 1,
  kSourceIsNewer = 2,
};

/// Given by the caller, who keeps it alive during the copy. cancelRequested
/// may be set from any thread or from the callback; done is set when the
/// copy has finished or stopped. With sync the copy is on disk before it
/// answers success; with verify too, each file is read back from the disk
/// as the copy goes, and a copy that succeeds sets dataCheck to 0 when all
/// matched, else to the mismatch (-1302) or read error.
struct CopyProgressCookie {
  void* clientData = nullptr;
  void (*progress)(uint64_t totalBytes, uint64_t bytesCopied, void* clientData) = nullptr;
  bool cancelRequested = false;
  bool done = false;
  bool sync = false;
  bool verify = false;
  int16_t dataCheck = 1;
};

bool IsFnfError(long error);

class FileSystemUtilities {
public:
  enum WriteableType : int32_t {
    kVolumeLocked = 0,
    kFolderLocked = 1,
    kWriteable = 2,
  };
  using FilePermission = uint16_t;

  // Tests and information
  static bool SameVolume(const ZFileSpec& a, const ZFileSpec& b);
  static OSErr FileExists(const ZFileSpec& spec, bool& exists, bool* isDirectory, bool* found);
  static bool FileSystemObjectExists(const Tarvo::CString& path, bool* isDirectory);
  static bool IsFileLocked(const ZFileSpec& spec);
  static OSErr CanWriteToDirectory(const ZFileSpec& spec, WriteableType& type);
  static bool GetModificationFileTime(const ZFileSpec& spec, unsigned long& lowSeconds,
                                      unsigned long& highSeconds);
  static bool GetBasicFileInfo(const ZFileSpec& spec, unsigned long* modLow, unsigned long* modHigh,
                               unsigned long* createLow, unsigned long* createHigh, bool* locked,
                               bool* invisible, unsigned long long* size);
  /// -1 when a is older, 1 when newer, 0 when the dates are equal (to the
  /// 1/65536 s) or either cannot be read.
  static int CompareFileTime(const ZFileSpec& a, const ZFileSpec& b);
  static Tarvo::CString GetOSFileFormat(const ZFileSpec& spec);
  static bool IsContainerAliasType(unsigned long fileType);

  // Flags
  static OSErr SetFileLocked(const ZFileSpec& spec, bool lock, FilePermission mode);
  static OSErr SetFileHidden(const ZFileSpec& spec, bool hidden);

  // Creation and naming
  static OSErr CreateDirectory(const ZFileSpec& spec);
  /// Makes an empty file; an existing one is emptied, keeping its type
  /// and creator.
  static OSErr CreateFile(const ZFileSpec& spec);
  static Tarvo::CFile CreateFileWithAutoName(const Tarvo::CDirectory& folder,
                                             const Tarvo::CString& base,
                                             const Tarvo::CString& extension);
  static OSErr RenameFile(const ZFileSpec& spec, const Tarvo::CString& name, ZFileSpec& result);
  /// A missing item keeps its name; otherwise the first free stem0000.ext,
  /// stem0001.ext ... (false after 10000 taken names).
  static bool MakeZFileSpecUnique(ZFileSpec& spec);
  /// name, or "stem (n).ext" with the next free number.
  static Tarvo::CString Uniquify(const Tarvo::CString& name, const Tarvo::CDirectory& folder);

  // Copy, move, delete, trash
  static OSErr CopyFile(const ZFileSpec& source, ZFileSpec& target, CopyFileExistsEnum rule,
                        CopyProgressCookie* cookie, FileAgeComparisonEnum* age,
                        bool* targetWasLocked);
  static OSErr MoveFile(const ZFileSpec& source, ZFileSpec& target, CopyFileExistsEnum rule,
                        FileAgeComparisonEnum* age, bool* targetWasLocked);
  /// Moves into target's folder under target's name; never replaces.
  static OSErr MoveFile(const ZFileSpec& source, ZFileSpec& target);
  static OSStatus CopyDirectory(const ZFileSpec& source, const ZFileSpec& targetFolder);
  static OSErr DeleteFile(const ZFileSpec& spec);
  static OSErr TrashFile(const ZFileSpec& spec, Tarvo::CString& trashedPath);
  static OSErr TrashDirectory(const ZFileSpec& spec, bool deleteInstead,
                              Tarvo::CString& trashedPath);
  static bool GetPerUserKelvraDirectory(const Tarvo::CString& name, bool create,
                                        Tarvo::CDirectory& folder);

  // Kinds and MIME types (FileKinds.cpp)
  static Tarvo::CString ConvertFileExtensionToString(const Tarvo::CString& extension);
  static Tarvo::CString ConvertFileExtensionToMIMEType(const Tarvo::CString& extension,
                                                       unsigned long fileType);
  static Tarvo::CString ConvertMIMETypeToString(const Tarvo::CString& mimeType);
  /// The MIME type of a link shown as a link ("Alias"), not as the kind its
  /// name claims.
  static constexpr const char* kLinkMIMEType = "inode/symlink";
  /// The MIME types of a program from outside the applications folders,
  /// shown as what it is ("Unix Executable File", "Application
  /// Launcher"), not as the kind its name claims.
  static constexpr const char* kExecutableMIMEType = "application/x-executable";
  static constexpr const char* kLauncherMIMEType = "application/x-desktop";
};

} // namespace KelvraCommon

#endif
