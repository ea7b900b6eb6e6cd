//===- platform/sys/PlatSys.h - System probes, atomics, bound functions ---===//
//
// The machine and process queries the framework makes of the operating
// system, answered on Linux. Where the original system answered with a
// value Linux has no notion of, this module answers a fixed value; each is
// written down beside its function:
//
//   IsMainThread        the thread recorded by RecordMainThread; before any
//                       record, the process's first thread (tid == pid)
//   ProcessorCount      online processors (sysconf), at least 1
//   PhysicalMemory      bytes of RAM as a 64-bit number (sysconf pages times
//                       page size); 0 when the system cannot tell
//   PageSize            sysconf(_SC_PAGESIZE), 4096 on x86-64
//   Gestalt('sysv')     0x1048 (10.4.8, the oldest system the program
//                       accepts, so every "10.4 or later" test holds)
//   Gestalt('menu')     2 (the Aqua menu layout bit)
//   Gestalt(other)      -5551 (undefined selector); no other selector is
//                       answered, 'ram ' included: use PhysicalMemory
//   ThemeIdentifier     "com.apple.theme.appearance.aqua.blue" (never the
//                       graphite appearance)
//   BindFunction        dlsym in the process's global scope; null when no
//                       loaded library exports the name
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_SYS_PLATSYS_H
#define PLATFORM_SYS_PLATSYS_H

#include <cstdint>

namespace plat::sys {

// Threads -----------------------------------------------------------------

/// Records the calling thread as the program's main (user-interface) thread.
void RecordMainThread();
/// True on the recorded main thread.
bool IsMainThread();

// Machine -----------------------------------------------------------------

uint32_t ProcessorCount();
/// Physical memory in bytes; a 64-bit answer, so machines with 4 GiB or
/// more never read as a wrapped (possibly zero) size.
uint64_t PhysicalMemory();
uint32_t PageSize();

// System version and appearance -------------------------------------------

constexpr int32_t kGestaltUndefSelectorErr = -5551;
constexpr uint32_t kLinuxSystemVersion = 0x1048;
constexpr int32_t kLinuxMenuAttributes = 2;

/// Four-character selector query; answers 0 and sets response for the
/// selectors listed in the banner, else kGestaltUndefSelectorErr.
int32_t Gestalt(uint32_t selector, int32_t& response);
/// The current appearance theme's identifier (never null).
const char* ThemeIdentifier();

// Functions bound by name --------------------------------------------------

/// The address of the named function in any library loaded into the
/// process, or null when none exports it. Callers test for null.
void* BindFunction(const char* name);

// Atomics ------------------------------------------------------------------

/// Adds amount to *value atomically with a full memory barrier on both
/// sides and answers the new value.
inline int32_t AtomicAdd32Barrier(int32_t amount, int32_t* value) {
  return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
}

// File access ----------------------------------------------------------------

/// Whether the effective user may write the item at path, with every rule
/// the kernel applies (owner, groups, ACLs, the super-user, read-only
/// mounts). Answers 0 with allowed set when the system could tell; on any
/// failure allowed is false and the answer is a File Manager style code:
/// -43 when the item or a folder on its path is missing, -37 for a bad
/// (empty or too long) path, -36 for any other failure. Defined with the
/// file modules (platform/fs/), which keep what a folder listing read.
int32_t EffectiveWriteAccess(const char* path, bool& allowed);

} // namespace plat::sys

#endif
