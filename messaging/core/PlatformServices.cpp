//===- messaging/core/PlatformServices.cpp --------------------------------===//
#include "messaging/core/PlatformServices.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/app/PlatBundle.h"
#include "platform/app/PlatLibraries.h"
#include "platform/app/PlatProcesses.h"
#include "platform/fs/PlatPrivateFolder.h"
#include "platform/loop/PlatEvent.h"
#include "platform/loop/PlatLoop.h"
#include "platform/text/PlatLocale.h"

namespace NbObjects {
namespace {

// Answers the messaging layer's requests for libraries, files, processes, time and locale through
// plat and POSIX calls. Library names looked up in a folder first pass through WithSuffix, which
// adds ".so" unless the name already ends so. bringApplicationToFront turns a program path into
// process ids with ProcessesRunning and tries them in turn. The two clock functions share one
// rule: the manual clock wins while it is set.
std::string WithSuffix(const std::string& name) {
  return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 ? name : name + ".so";
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

/// The ids of the processes whose executable is the program at path, in
/// the order the system lists them.
std::vector<int> ProcessesRunning(const std::string& path) {
  std::vector<int> found;
  char wanted[PATH_MAX];
  // Links in the wanted path are resolved first, because the exe link under /proc names the real
  // path of the executable and the two are compared as text.
  if (::realpath(path.c_str(), wanted) == nullptr)
    return found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return found;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Names that are not a plain positive number, such as "self", are no process folders and are
    // skipped.
    if (pid <= 0 || *end != 0)
      continue;
    char exe[PATH_MAX];
    const std::string link = std::string("/proc/") + entry->d_name + "/exe";
    // readlink adds no terminating zero, so one byte of the buffer is kept for it.
    const ssize_t n = ::readlink(link.c_str(), exe, sizeof exe - 1);
    // The process may have ended since it was listed, or its link may be closed to this user;
    // either way it is passed over.
    if (n <= 0)
      continue;
    exe[n] = 0;
    if (std::string(exe) == wanted)
      found.push_back(static_cast<int>(pid));
  }
  ::closedir(proc);
  return found;
}

} // namespace

// The system folder wins when both flags are set; with neither, name is used as a path just as
// given, without a suffix. On failure bundle is left unchanged.
int locateBundle(const char* name, std::string& bundle, bool inSystemFrameworks, bool inApplication) {
  if (name == nullptr || *name == 0)
    return -43;
  std::string path;
  if (inSystemFrameworks)
    path = "/usr/lib/" + WithSuffix(name);
  else if (inApplication)
    path = plat::app::MainBundle().frameworks + "/" + WithSuffix(name);
  else
    path = name;
  if (!Exists(path))
    return -43;
  bundle = path;
  return 0;
}

LibraryRef loadLibrary(const char* name) {
  if (name == nullptr || *name == 0)
    return nullptr;
  if (name[0] == '/')
    return plat::app::OpenLibrary(WithSuffix(name));
  const plat::app::BundleLayout& layout = plat::app::MainBundle();
  // A library in the frameworks folder hides one of the same name beside the program.
  if (LibraryRef library = plat::app::OpenLibrary(layout.frameworks + "/" + WithSuffix(name)))
    return library;
  return plat::app::OpenLibrary(layout.executable + "/" + WithSuffix(name));
}

void unloadLibrary(LibraryRef library) { plat::app::CloseLibrary(library); }

void* findFunction(LibraryRef library, const char* name) { return plat::app::LibraryFunction(library, name); }

const char* pathSeparator() { return "/"; }

void sleepMilliseconds(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double currentTimeMilliseconds() {
  if (plat::HasManualClock())
    return plat::GetCurrentEventTime() * 1000.0;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Both parts become milliseconds: 12 s and 500,000,000 ns give 12500.0.
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

bool processExists(int pid) { return plat::app::ProcessExists(pid); }

SoString resolveAlias(const SoString& path) {
  if (path.length > 1024)
    return path;
  const std::string resolved = plat::fs::ResolveAliasPath(std::string(path.data, std::size_t(path.length)));
  return SoString(resolved.data(), static_cast<int>(resolved.size()));
}

// lstat looks at the item itself, so a link whose target is gone still counts as existing, unlike
// in Exists.
bool pathExists(const char* path) {
  struct stat st;
  return path != nullptr && *path != 0 && ::lstat(path, &st) == 0;
}

bool makeFolder(const char* path) {
  if (pathExists(path))
    return true;
  // mkdir makes a single level, so the parent folder must exist already.
  return path != nullptr && *path != 0 && ::mkdir(path, 0700) == 0;
}

void bringApplicationToFront(const char* bundlePath, int kind) {
  if (kind != 3 || bundlePath == nullptr || *bundlePath == 0)
    return;
  // The program may run more than once, in another session on another
  // display among them: the process brought forward is the first whose
  // windows show on this one.
  for (const int pid : ProcessesRunning(bundlePath))
    if (plat::app::ActivateProcessWindows(pid) != 0)
      return;
}

SoString currentLocale() {
  const std::string id = plat::text::DefaultLocaleIdentifier();
  return SoString(id.data(), static_cast<int>(id.size()));
}

namespace KelvraTalkUtils {

uint32_t now() {
  // The fraction is cut off: 12.9 seconds on the manual clock read as 12.
  if (plat::HasManualClock())
    return static_cast<uint32_t>(plat::GetCurrentEventTime());
  return static_cast<uint32_t>(::time(nullptr));
}

} // namespace KelvraTalkUtils

} // namespace NbObjects
