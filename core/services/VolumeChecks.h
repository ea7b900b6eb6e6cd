//===- core/services/VolumeChecks.h - Volume parameters and write locks ---===//
//
// Two small checks that the file-system layer makes before it changes an
// item: the parameter block of a volume (the file-system model reads from
// it whether a volume can be ejected) and whether an item can be written.
//
// The parameter block is the 32-byte record of the earlier system, kept in
// memory in its packed layout (2-byte alignment, native byte order):
//
//   offset  size  field
//        0     2  version (4: every field below is filled)
//        2     4  attributes (0)
//        6     4  local handle (0)
//       10     4  server address: not 0 for a volume on another machine
//       14     4  volume grade (0)
//       18     2  foreign privilege model (0)
//       20     4  extended attributes: bit 0 ejectable and bit 25
//                 removable for removable media, else bit 21 internal bus
//       24     4  device id (low 32 bits of the volume's device number)
//       28     4  longest name in bytes (255)
//
// The volume facts come from plat::fs::VolumeInfo (the mount table).
// Both functions report through their result and never throw.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_VOLUMECHECKS_H
#define CORE_SERVICES_VOLUMECHECKS_H

#include <cstddef>
#include <cstdint>

#include "common/ZFileSpec.h"

namespace KelvraCore {

/// Byte size of the whole parameter block.
constexpr int32_t kVolParmsSize = 32;

/// Offsets of the fields in the parameter block.
enum VolParmsOffset : std::size_t {
  kVolParmsVersion = 0,
  kVolParmsAttrib = 2,
  kVolParmsLocalHand = 6,
  kVolParmsServerAdr = 10,
  kVolParmsVolumeGrade = 14,
  kVolParmsForeignPrivID = 18,
  kVolParmsExtendedAttributes = 20,
  kVolParmsDeviceID = 24,
  kVolParmsMaxNameLength = 28,
};

/// Bits of the extended attributes.
enum VolParmsExtendedBits : uint32_t {
  kVolIsEjectable = 1u << 0,
  kVolIsOnInternalBus = 1u << 21,
  kVolIsRemovable = 1u << 25,
};

} // namespace KelvraCore

/// Copies at most requestedCount bytes of the parameter block of the volume
/// refNum into buffer and stores the count copied in actualCount. -50 when
/// buffer or actualCount is null (actualCount untouched), -35 for a volume
/// that is not mounted, else 0.
int32_t GetVolumeParms(int16_t refNum, int32_t requestedCount, void* buffer, int32_t* actualCount);

/// 0 when the item can be written; -45 for a locked item (its volume is not
/// read), -44 for a hardware-locked volume, -46 for a software-locked
/// (read-only) volume, or the error met reading the item or its volume.
int32_t CheckItemWritable(const Tarvo::FSRef* item);

#endif // CORE_SERVICES_VOLUMECHECKS_H
