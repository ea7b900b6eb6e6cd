//===- platform/sys/PlatSys.cpp - System probes on Linux ------------------===//
#include "platform/sys/PlatSys.h"
#include "platform/sys/FourCC.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat::sys {
namespace {

// Each probe asks Linux directly: gettid for threads, sysconf for processors and memory, dlsym for
// functions by name, while version and appearance come from constants. The two thread functions
// share one atomic id, so one thread can ask while another records. When sysconf gives no usable
// number, its callers get a fallback value in place of an error.
pid_t CurrentThreadID() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// 0 means "never recorded": the process's first thread then counts as main.
std::atomic<pid_t> gMainThread{0};

} // namespace

void RecordMainThread() { gMainThread.store(CurrentThreadID()); }

bool IsMainThread() {
  pid_t main = gMainThread.load();
  if (main == 0)
    main = ::getpid();
  return CurrentThreadID() == main;
}

uint32_t ProcessorCount() {
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<uint32_t>(n) : 1;
}

uint64_t PhysicalMemory() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  // Both factors are widened before the multiplication, so 1048576 pages of 4096 bytes give
  // 4294967296 even where long has 32 bits.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint32_t PageSize() {
  long n = ::sysconf(_SC_PAGESIZE);
  return n > 0 ? static_cast<uint32_t>(n) : 4096;
}

int32_t Gestalt(uint32_t selector, int32_t& response) {
  if (selector == FourCC("sysv")) {
    response = static_cast<int32_t>(kLinuxSystemVersion);
    return 0;
  }
  if (selector == FourCC("menu")) {
    response = kLinuxMenuAttributes;
    return 0;
  }
  // response keeps the caller's old value on this path.
  return kGestaltUndefSelectorErr;
}

const char* ThemeIdentifier() { return "com.apple.theme.appearance.aqua.blue"; }

void* BindFunction(const char* name) {
  if (name == nullptr || *name == 0)
    return nullptr;
  return ::dlsym(RTLD_DEFAULT, name);
}


} // namespace plat::sys
