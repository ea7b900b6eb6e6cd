//===- platform/fs/PlatEject.h - Unmounting and ejecting volumes ----------===//
//
// EjectVolume unmounts a mounted volume and, when its drive is removable
// or ejectable, ejects the drive, as the system's synchronous volume eject
// did. Linux lets an ordinary user do this only through UDisks2 on the
// system bus: the volume's device (the mount table's source) is resolved
// to its block object (Manager.ResolveDevice), then Filesystem.Unmount,
// then Drive.Eject on the block's drive when that drive says it is
// removable or ejectable. A failed eject after a good unmount still counts
// as done: the volume is gone from the list. A volume UDisks2 cannot
// reach (no system bus, no service, a device it does not manage), a
// folder mounted from elsewhere (a bind mount: UDisks2 would act on the
// whole device) and a mount of no device are unmounted at their mount
// point by the system call, as far as the process may.
//
// Answers 0 when the volume is unmounted; -35 for a reference number of no
// mounted volume; -47 when UDisks2 says the volume is busy; -5000 when it
// refuses the caller or the system call is not allowed; -1 for any other
// failure.
//
// Blocks (the bus calls wait up to 30 s each); call it from a worker.
// Tests replace the whole call (platform/fs/PlatEjectTesting.h) so that
// nothing real is ever ejected.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATEJECT_H
#define PLATFORM_FS_PLATEJECT_H

#include <cstdint>

namespace plat::fs {

int16_t EjectVolume(int16_t refNum);

} // namespace plat::fs

#endif
