//===- framework/files/CVolume.h - One mounted volume ---------------------===//
//
// CVolume names one mounted volume by its reference number and asks the
// platform about it at the moment a question is put; it caches nothing and
// holds no system resource. What the predicates mean on Linux (removable,
// remote, external, read-only, never busy) is written down in
// platform/fs/PlatFS.h.
//
// The constructors, Name and Root throw CSystemError; every predicate and
// size answers false or 0 when the system cannot tell.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CVOLUME_H
#define FRAMEWORK_FILES_CVOLUME_H

#include <cstdint>

namespace Tarvo {

class CDirectory;
class CString;
class CVolEntry;

/// How a volume is chosen at construction.
enum EVolume : int {
  kVolumeDefault = 0, // the current folder's volume
  kVolumeIndexed = 1, // the mounted volume at a zero-based index
  kVolumeSystem = 2,  // the volume holding the system
};

class CVolume {
public:
  CVolume(EVolume kind, unsigned long index);
  /// The volume holding the entry.
  explicit CVolume(const CVolEntry& entry);
  CVolume(const CVolume&) = default;
  CVolume& operator=(const CVolume&) = default;
  virtual ~CVolume() = default;

  short RefNum() const { return fRefNum; }

  // Questions, in slot order
  virtual bool IsOnline() const;
  /// Neither removable nor remote.
  virtual bool IsFixed() const;
  virtual bool IsRemovable() const;
  /// Removable with a floppy's exact size.
  virtual bool IsFloppy() const;
  /// Removable, external and not remote.
  virtual bool IsCDROM() const;
  virtual bool IsRemote() const;
  /// Hardware or software locked.
  virtual bool IsReadOnly() const;
  /// Software locked.
  virtual bool IsLocked() const;
  virtual uint64_t TotalSize() const;
  virtual uint64_t FreeSpace() const;
  CString Name() const;
  virtual void GetName(CString& out) const;
  CDirectory Root() const;
  virtual void GetRoot(CDirectory& out) const;
  virtual bool IsBusy() const;
  /// Not one of the system's own disk formats.
  virtual bool IsExternal() const;

private:
  short fRefNum = 0;
};

/// The number of mounted volumes.
unsigned long CountDrives();

} // namespace Tarvo

#endif
