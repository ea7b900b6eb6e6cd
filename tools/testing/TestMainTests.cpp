// TestMainTests.cpp - what the test programs' main keeps working around them.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child of a clone that shares the parent's memory until it execs, the
// way QProcess starts one.
int ExecTrue(void*)
{
  char name[] = "true";
  char* args[] = {name, nullptr};
  char* none[] = {nullptr};
  ::execve("/bin/true", args, none);
  ::syscall(SYS_exit_group, 127);
  return 127;
}

// A child process started while other threads run leaves the program able
// to start threads and to run on; a sanitizer that took the child for a fork
// of the whole program would end it at the next thread.
TEST(TestMain, AChildThatSharesTheParentsMemoryLeavesThreadsStartable)
{
  std::atomic<bool> stop{false};
  std::thread running([&stop] {
    while (!stop.load())
      std::this_thread::yield();
  });
  alignas(16) static char stack[64 * 1024];
  const pid_t child = ::clone(&ExecTrue, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr);
  ASSERT_GT(child, 0);
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  int seen = 0;
  std::thread after([&seen] { seen = 1; });
  after.join();
  stop.store(true);
  running.join();
  EXPECT_EQ(seen, 1);
}

} // namespace
