//===- core/services/VolumeChecks.cpp - Volume parameters and write locks -===//

#include "core/services/VolumeChecks.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/FileSystemUtilities.h"
#include "platform/fs/PlatFS.h"

namespace {

constexpr int32_t kParamErr = plat::fs::kParamErr;

template <typename T> void Put(uint8_t* block, std::size_t offset, T value) {
  std::memcpy(block + offset, &value, sizeof value);
}

// The parameter block of a mounted volume.
void FillVolParms(const plat::fs::VolumeInfo& info, uint8_t (&block)[KelvraCore::kVolParmsSize]) {
  using namespace KelvraCore;
  std::memset(block, 0, sizeof block);
  Put<int16_t>(block, kVolParmsVersion, 4);
  if (info.remote) {
    // Any non-zero address marks a volume served by another machine.
    uint32_t address = static_cast<uint32_t>(std::hash<std::string>{}(info.source));
    Put<uint32_t>(block, kVolParmsServerAdr, address != 0 ? address : 1);
  }
  const uint32_t extended =
      info.removable ? (kVolIsEjectable | kVolIsRemovable) : uint32_t{kVolIsOnInternalBus};
  Put<uint32_t>(block, kVolParmsExtendedAttributes, extended);
  Put<uint32_t>(block, kVolParmsDeviceID, static_cast<uint32_t>(info.device));
  Put<uint32_t>(block, kVolParmsMaxNameLength, 255);
}

} // namespace

int32_t GetVolumeParms(int16_t refNum, int32_t requestedCount, void* buffer, int32_t* actualCount) {
  if (buffer == nullptr || actualCount == nullptr)
    return kParamErr;
  plat::fs::VolumeInfo info;
  if (int16_t err = plat::fs::GetVolumeDescription(refNum, info))
    return err;
  uint8_t block[KelvraCore::kVolParmsSize];
  FillVolParms(info, block);
  const int32_t count = std::clamp<int32_t>(requestedCount, 0, KelvraCore::kVolParmsSize);
  std::memcpy(buffer, block, static_cast<std::size_t>(count));
  *actualCount = count;
  return 0;
}

// One implementation for the whole program: the common file utilities,
// which sit below the core, keep it.
int32_t CheckItemWritable(const Tarvo::FSRef* item) { return CheckWriteLock(item); }
