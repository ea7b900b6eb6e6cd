// Fuzz target: arbitrary bytes as what the render server writes back, read
// reply by reply as the client reads them.
#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "formats/handlers/threed/Render3DClient.h"

namespace {
/// A child that lives as long as the fuzzer, standing for a running server.
pid_t StandingServer() {
  static pid_t pid = [] {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
      // It holds none of the fuzzer's output, and ends with it: also when
      // the fuzzer ended before the death signal was asked for.
      if (FILE* null = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(null), STDOUT_FILENO);
        ::dup2(::fileno(null), STDERR_FILENO);
      }
      ::close_range(3, ~0U, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent)
        ::_exit(0);
      for (;;)
        ::pause();
    }
    return child;
  }();
  return pid;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Velmira::Render3DClient client;
  client.fromServer = ::fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (client.fromServer == nullptr)
    return 0;
  client.serverPid = StandingServer();
  for (int i = 0; i < 64 && client.ReadResult() == 0; ++i) {
  }
  client.serverPid = -1; // not ours to end
  return 0;
}
