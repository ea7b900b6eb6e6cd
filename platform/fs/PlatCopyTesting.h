//===- platform/fs/PlatCopyTesting.h - Copy faults ------------------------===//
//
// How tests arm the faults of platform/fs/PlatCopy.h's CopyFault. Only the
// tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_FS_PLATCOPYTESTING_H
#define PLATFORM_FS_PLATCOPYTESTING_H

#include <mutex>

#include "platform/fs/PlatCopy.h"

namespace plat::fs {

/// Arms the faults (a default CopyFault disarms them).
void SetCopyFaultForTesting(const CopyFault& fault);

/// What the setters above change, which the implementation reads.
extern std::mutex gCopyFaultLock;
extern CopyFault gCopyFault;

} // namespace plat::fs

#endif
