//===- application/shell/hook/QxfHook.cpp - Starts the download companion -===//
//
// The small library the main program loads to start its download
// companion. Its one entry point starts the executable at the given
// absolute path with no arguments, directly (never through a shell), in a
// session of its own and with standard input on /dev/null, and reaps it
// in the background when it ends.
//
//===----------------------------------------------------------------------===//
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

/// mode must be 1 and executable an absolute path; reserved is not used.
/// 0 when the companion started, else an errno value.
extern "C" __attribute__((visibility("default"))) int32_t RunFetchora(int32_t mode,
                                                                     const char* executable,
                                                                     void* reserved) {
  (void)reserved;
  if (mode != 1 || executable == nullptr || executable[0] != '/')
    return EINVAL;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0)
    return ENOMEM;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  int result = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (result == 0)
    result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = -1;
  if (result == 0) {
    char* argv[] = {const_cast<char*>(executable), nullptr};
    result = posix_spawn(&child, executable, &actions, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0)
    return result;
  try {
    std::thread([child] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // Without a thread the ended child stays a zombie until the program
    // ends; it was started all the same.
  }
  return 0;
}
