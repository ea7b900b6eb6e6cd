//===- core/fs/VolumeEjection.cpp - Whether a volume ejects ----===//
#include "core/fs/VolumeEjection.h"

#include <cstring>

#include "core/services/VolumeChecks.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

// Copies bytes because a uint8_t block promises no alignment for a 32-bit read; the value is taken
// in native byte order.
uint32_t Read32(const uint8_t* block, std::size_t offset) {
  uint32_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

} // namespace

// One condition is enough: with the removable bits clear and no server, a clear internal-bus bit
// still gives true.
bool VolumeParmsAllowEject(const uint8_t* block) {
  const uint32_t attributes = Read32(block, kVolParmsAttrib);
  const uint32_t server = Read32(block, kVolParmsServerAdr);
  const uint32_t extended = Read32(block, kVolParmsExtendedAttributes);
  return (extended & (kVolIsEjectable | kVolIsRemovable)) != 0 ||
         (extended & kVolIsOnInternalBus) == 0 ||
         (server != 0 && (attributes & kVolIsAutoMounted) == 0);
}

bool ReadVolumeEjectable(const ZFileSpec& item, bool& ejectable) {
  ejectable = false;
  plat::fs::Ref ref;
  if (item.AsFSRef(ref) != 0)
    return false;
  int16_t volume = 0;
  if (plat::fs::GetVolumeOf(ref, volume) != 0)
    return false;
  uint8_t block[kVolParmsSize] = {};
  int32_t count = 0;
  // A short block counts as a failure: its zero-filled rest would read as "not on an internal bus"
  // and so as ejectable.
  if (GetVolumeParms(volume, kVolParmsSize, block, &count) != 0 || count < kVolParmsSize)
    return false;
  ejectable = VolumeParmsAllowEject(block);
  return true;
}

} // namespace KelvraCore
