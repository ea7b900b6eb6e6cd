// ChildPeakMemory.h - how much address space a piece of work takes, measured
// in a child process of its own.
//
// A decoder that a file of a few bytes talks into a huge allocation often
// never touches the memory (the read fails on the missing bytes first), so
// resident memory and the allocation's success say nothing: the child's
// peak of address space (VmPeak), which the kernel sets to the child's size
// when it is forked, shows every mapping the work made, touched or not.
// The child's threads share one malloc arena: a thread that the work
// starts (a thread pool scaling a picture) otherwise maps a heap of its
// own, reserving 64 MB (128 MB for a moment, to align it) of address space
// that is no memory, neither resident nor committed. A thread still costs
// its stack.
#ifndef TOOLS_TESTING_CHILDPEAKMEMORY_H
#define TOOLS_TESTING_CHILDPEAKMEMORY_H

#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

namespace kelvra_testing {

/// What work did in its child: its answer, and how far the child's peak
/// of address space rose above the child's size at its start, in bytes.
/// ran is false when the child could not be made or did not end normally.
struct ChildRun {
  bool ran = false;
  int answer = 0;
  int64_t peakGrowth = 0;
};

/// A line of /proc/self/status ("VmPeak", "VmSize") in bytes; -1 unread.
inline int64_t StatusBytes(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f)
    return -1;
  char line[256];
  int64_t kb = -1;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
      long long v = 0;
      if (std::sscanf(line + n + 1, "%lld", &v) == 1)
        kb = v;
      break;
    }
  std::fclose(f);
  return kb < 0 ? -1 : kb * 1024;
}

/// Runs work in a forked child (which ends with _exit, running no
/// destructor of the parent's) and reports it.
inline ChildRun RunInChild(const std::function<int()>& work) {
  ChildRun run;
  int fds[2];
  if (::pipe(fds) != 0)
    return run;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::mallopt(M_ARENA_MAX, 1);
    const int64_t before = StatusBytes("VmSize");
    const int answer = work();
    const int64_t peak = StatusBytes("VmPeak");
    const int64_t record[2] = {answer, before < 0 || peak < 0 ? -1 : peak - before};
    const bool written = ::write(fds[1], record, sizeof record) == ssize_t(sizeof record);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  int64_t record[2] = {0, -1};
  const bool got = ::read(fds[0], record, sizeof record) == ssize_t(sizeof record);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.ran = got && WIFEXITED(status) && WEXITSTATUS(status) == 0 && record[1] >= 0;
  run.answer = int(record[0]);
  run.peakGrowth = record[1];
  return run;
}

} // namespace kelvra_testing

#endif
