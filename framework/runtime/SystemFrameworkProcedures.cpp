//===- framework/runtime/SystemFrameworkProcedures.cpp - Bound calls ------===//
#include "framework/runtime/SystemFrameworkProcedures.h"

#include <mutex>

#include "platform/sys/PlatSys.h"

namespace {

// clang-format off
constexpr const char* kProcNames[SSystemFrameworkProcedures::kProcCount] = {
    "mach_host_self", "mach_task_self", "mach_thread_self", "host_page_size", "host_statistics",
    "host_info", "task_info", "task_set_info", "task_get_special_port", "task_set_special_port",
    "vm_allocate", "vm_deallocate", "vm_map", "vm_remap", "vm_behavior_set",
    "vm_machine_attribute", "vm_region", "vm_protect", "vm_inherit", "vm_read_overwrite",
    "vm_msync", "vm_map_page_query", "mach_vm_region_info", "vm_mapped_pages_info",
    "ledger_create", "ledger_terminate", "ledger_transfer", "ledger_read", "getrusage", "getuid",
    "getgid", "getgroups", "getenv", "getpid", "mkdir", "chdir",
    "CGContextClearRect", "CGContextRelease", "CGContextFillRect", "CGContextSetRGBFillColor",
    "CGDataProviderCreateWithData", "CGColorSpaceCreateDeviceRGB", "CGImageCreate",
    "CGColorSpaceRelease", "CGDataProviderRelease", "CGContextDrawImage", "CGContextSynchronize",
    "CGImageRelease", "SCNetworkCheckReachabilityByName", "PMSessionSetColorMatchingMode",
    // clang-format on
    "PMSessionGetColorMatchingMode",
    "PMSessionSetApplicationOutputIntent",
};

// Serialises PostInitialize, which every call of Instance enters from whatever thread it is on.
std::mutex gPostLock;

} // namespace

SSystemFrameworkProcedures& SSystemFrameworkProcedures::Instance() {
  // The static's initialiser runs once, and other threads wait for it. The object is never
  // deleted, so the table remains usable while static objects are destroyed at exit.
  static SSystemFrameworkProcedures* instance = [] {
    auto* p = new SSystemFrameworkProcedures();
    p->Initialize();
    return p;
  }();
  instance->PostInitialize();
  return *instance;
}

const char* SSystemFrameworkProcedures::ProcName(EProc proc) {
  return proc < kProcCount ? kProcNames[proc] : nullptr;
}

bool SSystemFrameworkProcedures::Initialize() {
  if (fInitialized)
    return true;
  // Slot i takes the name at i, so kProcNames and EProc must keep the same order. A name inserted
  // in only one of them would put the wrong function behind every later enumerator.
  for (int i = 0; i < kProcCount; ++i)
    fProcs[i] = plat::sys::BindFunction(kProcNames[i]);
  fInitialized = true;
  return true;
}

void SSystemFrameworkProcedures::PostInitialize() {
  // Taking the lock even when the work is done makes the fields written by the first thread
  // visible to this one, which then reads them without a lock.
  std::lock_guard<std::mutex> guard(gPostLock);
  if (fPostInitialized)
    return;
  // Set before the work, yet no other caller can see the fields half filled, because the lock is
  // held to the end.
  fPostInitialized = true;
  using PortProc = uint32_t (*)();
  // A missing function leaves its port at 0; the cast is needed because the table stores untyped
  // pointers.
  if (fHostPort == 0 && fProcs[kMachHostSelf] != nullptr)
    fHostPort = reinterpret_cast<PortProc>(fProcs[kMachHostSelf])();
  if (fTaskPort == 0 && fProcs[kMachTaskSelf] != nullptr)
    fTaskPort = reinterpret_cast<PortProc>(fProcs[kMachTaskSelf])();
  if (fThreadPort == 0 && fProcs[kMachThreadSelf] != nullptr)
    fThreadPort = reinterpret_cast<PortProc>(fProcs[kMachThreadSelf])();
  if (fPageSize == 0)
    fPageSize = plat::sys::PageSize();
}

namespace SSystemFramework {

int16_t UnixPermissionsAllowWrite(const char* path, bool& allowed) {
  allowed = false;
  const SSystemFrameworkProcedures& procs = SSystemFrameworkProcedures::Instance();
  // The three pointers are only tested, not called: the answer itself comes from
  // EffectiveWriteAccess.
  if (procs.Proc(SSystemFrameworkProcedures::kGetuid) == nullptr ||
      procs.Proc(SSystemFrameworkProcedures::kGetgid) == nullptr ||
      procs.Proc(SSystemFrameworkProcedures::kGetgroups) == nullptr)
    return kCoreFoundationUnknownErr;
  return static_cast<int16_t>(plat::sys::EffectiveWriteAccess(path, allowed));
}

} // namespace SSystemFramework
