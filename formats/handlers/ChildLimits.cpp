//===- formats/handlers/ChildLimits.cpp - Children that read outside files ===//

#include "formats/handlers/ChildLimits.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace Velmira {

ChildLimits ChildLimitsFor(uint64_t fileBytes, uint64_t rasterBytes) {
  ChildLimits limits;
  const uint64_t cap = ChildLimits::kMaxAddressSpaceBytes;
  const uint64_t raster = std::min(rasterBytes, cap) * ChildLimits::kAddressSpacePerRasterByte;
  const uint64_t file = std::min(fileBytes, cap) * ChildLimits::kAddressSpacePerFileByte;
  limits.addressSpaceBytes = std::min(cap, ChildLimits::kBaseAddressSpaceBytes + raster + file);
  limits.processorSeconds = std::min(double(ChildLimits::kMaxCPUSeconds),
                                     ChildLimits::kBaseProcessorSeconds +
                                         double(fileBytes / ChildLimits::kFileBytesPerCPUSecond));
  limits.cpuSeconds = uint32_t(std::ceil(limits.processorSeconds));
  // A raster a pixel or two larger than asked, and its header, still fit.
  limits.outputBytes = rasterBytes + rasterBytes / 16 + 65536;
  return limits;
}

uint64_t FileBytes(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
}

double ProcessorSecondsOf(pid_t pid) {
  char name[64];
  std::snprintf(name, sizeof name, "/proc/%d/stat", int(pid));
  std::FILE* file = std::fopen(name, "r");
  if (file == nullptr)
    return -1;
  char line[1024];
  const size_t n = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  line[n] = '\0';
  // The fields after the name, which is in parentheses and may hold any.
  const char* close = std::strrchr(line, ')');
  unsigned long long user = 0, system = 0;
  if (close == nullptr ||
      std::sscanf(close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
    return -1;
  return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

bool PastProcessorShare(pid_t pid, const ChildLimits& limits) {
  if (limits.processorSeconds <= 0)
    return false;
  const double used = ProcessorSecondsOf(pid);
  return used >= 0 && used >= limits.processorSeconds;
}

bool EndedByLimit(int status) { return WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL); }

namespace {

/// Moves a descriptor above the standard three; -1 stays -1.
int Above(int fd, std::vector<int>& made) {
  if (fd < 0)
    return -1;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (moved >= 0)
    made.push_back(moved);
  return moved;
}

/// What the child does between vfork and execve: system calls only, on
/// values made before.
struct ChildPlan {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* folder = nullptr;
  int sources[3] = {-1, -1, -1};
  struct rlimit limits[4] = {};
  bool apply[4] = {false, false, true, true};
  volatile int failure = 0; // written by the child, read by the parent
};

[[noreturn]] void RunChild(ChildPlan* plan) {
  static const int resources[4] = {RLIMIT_AS, RLIMIT_CPU, RLIMIT_FSIZE, RLIMIT_CORE};
  struct sigaction defaults = {};
  defaults.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s)
    ::sigaction(s, &defaults, nullptr); // fails harmlessly for SIGKILL, SIGSTOP and reserved ones
  for (int k = 0; k < 3; ++k)
    if (::dup2(plan->sources[k], k) < 0) {
      plan->failure = errno;
      ::_exit(127);
    }
  if (plan->folder != nullptr && ::chdir(plan->folder) != 0) {
    plan->failure = errno;
    ::_exit(127);
  }
  for (int k = 0; k < 4; ++k)
    if (plan->apply[k] && ::setrlimit(__rlimit_resource(resources[k]), &plan->limits[k]) != 0) {
      plan->failure = errno;
      ::_exit(127);
    }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(plan->program, plan->argv, plan->envp);
  plan->failure = errno;
  ::_exit(127);
}

} // namespace

int StartLimitedChild(const ChildLaunch& launch, pid_t& pid) {
  pid = -1;
  if (launch.program.empty() || launch.arguments.empty())
    return EINVAL;
  // Everything the child touches is made here: between vfork and execve
  // it only makes system calls.
  std::vector<char*> argv;
  std::vector<std::string> arguments = launch.arguments, environment = launch.environment;
  for (std::string& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<int> made;
  const int opened = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (opened < 0)
    return errno;
  const int null = Above(opened, made);
  ::close(opened);
  if (null < 0)
    return EMFILE;
  int sources[3] = {Above(launch.input, made), Above(launch.output, made), Above(launch.error, made)};
  for (int k = 0; k < 3; ++k)
    if (sources[k] < 0) {
      if ((k == 0 ? launch.input : k == 1 ? launch.output : launch.error) >= 0) {
        for (int fd : made)
          ::close(fd);
        return EBADF;
      }
      sources[k] = null;
    }

  ChildPlan plan;
  plan.program = launch.program.c_str();
  plan.argv = argv.data();
  plan.envp = environment.empty() ? environ : envp.data();
  plan.folder = launch.folder.empty() ? nullptr : launch.folder.c_str();
  for (int k = 0; k < 3; ++k)
    plan.sources[k] = sources[k];
  plan.apply[0] = launch.limits.addressSpaceBytes > 0 && launch.limitAddressSpace;
  plan.apply[1] = launch.limits.cpuSeconds > 0;
  plan.limits[0] = {rlim_t(launch.limits.addressSpaceBytes), rlim_t(launch.limits.addressSpaceBytes)};
  // SIGXCPU at the soft limit, SIGKILL a second later for a child that
  // catches it.
  plan.limits[1] = {rlim_t(launch.limits.cpuSeconds), rlim_t(launch.limits.cpuSeconds) + 1};
  plan.limits[2] = {rlim_t(launch.limits.outputBytes), rlim_t(launch.limits.outputBytes)};
  plan.limits[3] = {0, 0};

  // No handler of ours may run in the child on the parent's stack.
  sigset_t all, saved;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  const pid_t child = ::vfork();
  if (child == 0)
    RunChild(&plan);
  const int forkError = child < 0 ? errno : 0;
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  for (int fd : made)
    ::close(fd);
  if (child < 0)
    return forkError;
  if (plan.failure != 0) {
    // The child ended without running the program: reap it here.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return plan.failure;
  }
  pid = child;
  return 0;
}

} // namespace Velmira
