//===- framework/runtime/SystemFrameworkProcedures.h - Bound system calls -===//
//
// One process-wide table of system functions looked up by name at run
// time, so that the program runs where a function is missing: every user
// tests its pointer for null. On Linux each name is looked up in the
// libraries loaded into the process (plat::sys::BindFunction); the C
// library provides "getrusage", "getuid", "getgid", "getgroups", "getenv",
// "getpid", "mkdir" and "chdir", while the Mach, Core Graphics, printing
// and reachability names stay null. There are no framework bundles to load
// or unload, and no Mach ports: the port fields stay 0 and the page size
// is the system's page size.
//
// SSystemFramework::UnixPermissionsAllowWrite answers whether the
// effective user may write an item.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_SYSTEMFRAMEWORKPROCEDURES_H
#define FRAMEWORK_RUNTIME_SYSTEMFRAMEWORKPROCEDURES_H

#include <cstdint>

class SSystemFrameworkProcedures {
public:
  /// The bound functions, in table order.
  enum EProc {
    // System
    kMachHostSelf,
    kMachTaskSelf,
    kMachThreadSelf,
    kHostPageSize,
    kHostStatistics,
    kHostInfo,
    kTaskInfo,
    kTaskSetInfo,
    kTaskGetSpecialPort,
    kTaskSetSpecialPort,
    kVmAllocate,
    kVmDeallocate,
    kVmMap,
    kVmRemap,
    kVmBehaviorSet,
    kVmMachineAttribute,
    kVmRegion,
    kVmProtect,
    kVmInherit,
    kVmReadOverwrite,
    kVmMsync,
    kVmMapPageQuery,
    kMachVmRegionInfo,
    kVmMappedPagesInfo,
    kLedgerCreate,
    kLedgerTerminate,
    kLedgerTransfer,
    kLedgerRead,
    kGetrusage,
    kGetuid,
    kGetgid,
    kGetgroups,
    kGetenv,
    kGetpid,
    kMkdir,
    kChdir,
    // ApplicationServices, with SystemConfiguration's one name in its place
    kCGContextClearRect,
    kCGContextRelease,
    kCGContextFillRect,
    kCGContextSetRGBFillColor,
    kCGDataProviderCreateWithData,
    kCGColorSpaceCreateDeviceRGB,
    kCGImageCreate,
    kCGColorSpaceRelease,
    kCGDataProviderRelease,
    kCGContextDrawImage,
    kCGContextSynchronize,
    kCGImageRelease,
    kSCNetworkCheckReachabilityByName,
    kPMSessionSetColorMatchingMode,
    kPMSessionGetColorMatchingMode,
    kPMSessionSetApplicationOutputIntent,
    kProcCount
  };

  /// The instance, initialised on first use (thread-safe).
  static SSystemFrameworkProcedures& Instance();
  /// The name a slot is bound by.
  static const char* ProcName(EProc proc);

  bool Initialize();
  void PostInitialize();

  /// The bound function, null when missing.
  void* Proc(EProc proc) const { return proc < kProcCount ? fProcs[proc] : nullptr; }
  bool IsInitialized() const { return fInitialized; }
  uint32_t HostPort() const { return fHostPort; }
  uint32_t TaskPort() const { return fTaskPort; }
  uint32_t ThreadPort() const { return fThreadPort; }
  uint32_t PageSize() const { return fPageSize; }

private:
  SSystemFrameworkProcedures() = default;

  void* fProcs[kProcCount] = {};
  bool fInitialized = false;
  bool fPostInitialized = false;
  uint32_t fHostPort = 0;
  uint32_t fTaskPort = 0;
  uint32_t fThreadPort = 0;
  uint32_t fPageSize = 0;
};

namespace SSystemFramework {

constexpr int16_t kCoreFoundationUnknownErr = -4960;

/// Whether the effective user may write the item at the POSIX path: the
/// kernel's own answer (owner, groups, ACLs, the super-user, read-only
/// mounts). allowed is false unless the answer is a sure yes. Answers 0,
/// -4960 when the identity functions are missing, or the failure's code
/// (-43 for a missing item, -37 for a bad path, -36 otherwise).
int16_t UnixPermissionsAllowWrite(const char* path, bool& allowed);

} // namespace SSystemFramework

#endif
