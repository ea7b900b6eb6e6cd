// BenchScratch.cpp - the scratch folder and the guard that ends a benchmark's children.
#include "BenchScratch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The guard learns the folder's name through this pipe; it is closed
// unwritten when the benchmark never asks for one.
int gToGuard = -1;
std::string gScratch; // constant-initialized: empty before any static runs

// The guard: a child that the kernel signals when the benchmark's main
// thread ends (PR_SET_PDEATHSIG), and that reads the scratch folder's name.
void RunGuard(int from, pid_t bench, bool leader) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr); // no signal ends it before it cleans
  ::setpgid(0, 0);                          // out of the group it ends
  sigset_t gone;
  sigemptyset(&gone);
  sigaddset(&gone, SIGUSR1);
  const int ends = ::signalfd(-1, &gone, SFD_CLOEXEC);
  ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
  const int devnull = ::open("/dev/null", O_RDWR);
  if (devnull >= 0) {
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
  }
  std::string folder;
  char buf[4096];
  bool reading = true;
  while (::getppid() == bench && ends >= 0) {
    pollfd fds[2] = {{ends, POLLIN, 0}, {reading ? from : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents != 0) break; // the benchmark's main thread ended
    if (fds[1].revents != 0) {
      const ssize_t n = ::read(from, buf, sizeof buf);
      if (n > 0) folder.append(buf, static_cast<size_t>(n));
      else if (n == 0) reading = false;
    }
  }
  while (::getppid() == bench) ::usleep(10000); // its last threads end
  while (reading) { // a name written just before the end
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n <= 0) break;
    folder.append(buf, static_cast<size_t>(n));
  }
  if (leader) {
    // Its children, still in its group: a polite end, then a sure one.
    ::kill(-bench, SIGTERM);
    ::usleep(200000);
    ::kill(-bench, SIGKILL);
  }
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  ::_exit(0);
}

// Before main: lead a process group of our own when not run from a
// terminal's foreground (there a Ctrl+C reaches the whole group anyway), so
// that a time-out that kills only us leaves no child behind.
// Started by the first of: the static below, or the first call for the
// folder (from another file's static, which may come before it).
bool gGuardStarted = false;
pid_t gBench = 0;

void StartGuard() {
  if (gGuardStarted) return;
  gGuardStarted = true;
  {
    const pid_t bench = ::getpid();
    gBench = bench;
    bool leader = ::getpgrp() == bench;
    if (!leader && !(::isatty(0) && ::tcgetpgrp(0) == ::getpgrp())) leader = ::setpgid(0, 0) == 0;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t guard = ::fork();
    if (guard == 0) {
      ::close(fds[1]);
      ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
      RunGuard(fds[0], bench, leader);
    }
    ::close(fds[0]);
    if (guard > 0) gToGuard = fds[1];
    else ::close(fds[1]);
  }
}

struct Guard {
  Guard() { StartGuard(); }
} gGuard;

} // namespace

const char* KelvraBenchScratchDir() {
  StartGuard();
  if (!gScratch.empty()) return gScratch.c_str();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kelvra-bench.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("bench: mkdtemp");
    std::exit(1);
  }
  gScratch = pattern;
  if (gToGuard >= 0) {
    const ssize_t w = ::write(gToGuard, gScratch.data(), gScratch.size());
    (void)w;
  } else {
    std::atexit([] {
      if (::getpid() != gBench) return; // a forked child's exit
      std::error_code ec;
      std::filesystem::remove_all(gScratch, ec);
    });
  }
  return gScratch.c_str();
}
