//===- framework/files/CVolume.cpp - One mounted volume -------------------===//
#include "framework/files/CVolume.h"

#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"

namespace Tarvo {
namespace {

using namespace plat::fs;

constexpr uint32_t kSystemFolderType = 0x6D616373; // 'macs'

CString VolumeFromUTF8(const std::string& bytes) {
  CString s;
  s.AssignUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return s;
}

} // namespace

// Volumes
// ------------------------------------------------------------------------------------------

CVolume::CVolume(EVolume kind, unsigned long index) {
  // The index is zero-based here but one-based in the platform: index 0 asks for volume 1. The
  // other kinds ignore it.
  if (kind == kVolumeIndexed) {
    VolumeInfo info;
    RSThrow(GetVolumeInfoByIndex(index + 1, info));
    fRefNum = info.refNum;
  } else if (kind == kVolumeSystem) {
    FSRef system;
    RSThrow(FindFolder(kOnAppropriateDisk, kSystemFolderType, false, system));
    RSThrow(GetVolumeOf(system, fRefNum));
  } else {
    // Taken for kVolumeDefault and for any other value. The call also fills in the folder, but
    // only the reference number is kept.
    FSRef folder;
    RSThrow(GetDefaultFolder(fRefNum, folder));
  }
}

CVolume::CVolume(const CVolEntry& entry) { RSThrow(GetVolumeOf(entry.Ref(), fRefNum)); }

bool CVolume::IsOnline() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr && info.driveNumber != 0;
}

bool CVolume::IsFixed() const { return !IsRemovable() && !IsRemote(); }

bool CVolume::IsRemovable() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr && info.removable;
}

bool CVolume::IsFloppy() const {
  if (!IsRemovable())
    return false;
  // TotalSize answers 0 when its lookup fails, which matches none of the sizes. They are exact
  // byte counts of 400, 800, 720 and 1440 KB: 1440 * 1024 = 1474560.
  const uint64_t size = TotalSize();
  return size == 409600 || size == 819200 || size == 737280 || size == 1474560;
}

bool CVolume::IsCDROM() const { return IsRemovable() && IsExternal() && !IsRemote(); }

bool CVolume::IsRemote() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr && info.remote;
}

// Either lock bit is enough: a volume with only the hardware lock is read-only here, yet IsLocked
// answers false for it.
bool CVolume::IsReadOnly() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr &&
         (info.flags & (kVolHardwareLock | kVolSoftwareLock)) != 0;
}

bool CVolume::IsLocked() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr && (info.flags & kVolSoftwareLock) != 0;
}

uint64_t CVolume::TotalSize() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr ? info.totalBytes : 0;
}

uint64_t CVolume::FreeSpace() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr ? info.freeBytes : 0;
}

CString CVolume::Name() const {
  CString name;
  GetName(name);
  return name;
}

// Unlike the predicates, this throws when the lookup fails. out is assigned last, so it keeps its
// old text in that case.
void CVolume::GetName(CString& out) const {
  VolumeInfo info;
  RSThrow(GetVolumeInfo(fRefNum, info));
  out = VolumeFromUTF8(info.name);
}

CDirectory CVolume::Root() const {
  CDirectory root;
  GetRoot(root);
  return root;
}

void CVolume::GetRoot(CDirectory& out) const {
  FSRef root;
  RSThrow(GetVolumeRoot(fRefNum, root));
  out.SetRef(root);
}

bool CVolume::IsBusy() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr && (info.flags & kVolFilesOpen) != 0;
}

bool CVolume::IsExternal() const {
  VolumeInfo info;
  return GetVolumeInfo(fRefNum, info) == kNoErr && info.fsID != 0;
}

// Probes the one-based indexes until the first error, so it relies on volumes being numbered
// without gaps. With three volumes, 1 to 3 succeed, 4 fails and the answer is 3; the indexes for
// kVolumeIndexed are then 0 to 2.
unsigned long CountDrives() {
  unsigned long n = 0;
  VolumeInfo info;
  while (GetVolumeInfoByIndex(n + 1, info) == kNoErr)
    ++n;
  return n;
}

} // namespace Tarvo
