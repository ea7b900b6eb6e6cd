//===- core/fs/VolumeEjection.h - Whether a volume ejects ------===//
//
// An item can be ejected when its volume can: a volume that says it is
// ejectable or removable, or is not on an internal bus, or is served by
// another machine and was not mounted automatically.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_VOLUMEEJECTION_H
#define CORE_EXTENSIONS_FS_VOLUMEEJECTION_H

#include <cstdint>

#include "common/ZFileSpec.h"

namespace KelvraCore {

/// Bit 14 of a volume parameter block's attributes: mounted automatically.
constexpr uint32_t kVolIsAutoMounted = 1u << 14;

/// Whether the 32-byte volume parameter block allows an eject.
bool VolumeParmsAllowEject(const uint8_t* block);

/// Reads the parameters of item's volume into ejectable; false (ejectable
/// clear) when they could not be read.
bool ReadVolumeEjectable(const ZFileSpec& item, bool& ejectable);

} // namespace KelvraCore

#endif
