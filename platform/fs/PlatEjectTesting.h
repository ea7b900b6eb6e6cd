//===- platform/fs/PlatEjectTesting.h - A stand-in ejector ----------------===//
//
// How tests replace the whole of EjectVolume (platform/fs/PlatEject.h), so
// that nothing real is ever ejected. Only the tests include it, besides the
// file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATEJECTTESTING_H
#define PLATFORM_FS_PLATEJECTTESTING_H

#include <mutex>

#include "platform/fs/PlatEject.h"

namespace plat::fs {

/// Tests: EjectVolume answers ejector(refNum, data) instead; null goes
/// back to UDisks2.
using VolumeEjector = int16_t (*)(int16_t refNum, void* data);
void SetVolumeEjectorForTesting(VolumeEjector ejector, void* data);

/// What the setters above change, which the implementation reads.
extern std::mutex gEjectorLock;
extern VolumeEjector gEjector;
extern void* gEjectorData;

} // namespace plat::fs

#endif
