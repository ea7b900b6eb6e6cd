//===- tools/road/RoadProcess.h - Child processes of the road tests -------===//
//
// Starts the programs a road test drives and the tools it observes with
// (Xvfb, the window manager, xdotool, exiftool), each with an environment
// given whole, so that nothing of the test runner's own (an offscreen Qt
// platform, the developer's HOME) leaks into the program under test.
//
// A started process leads a process group of its own; Stop() ends the whole
// group (TERM, then KILL after a grace period), so helpers a program starts
// go with it.
//
// The programs under test run as a person's account runs them: when the
// tests run as root (as CI does), as an unprivileged user, so that a file's
// mode holds for them as it does for a person (root writes any file).
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADPROCESS_H
#define TOOLS_ROAD_ROADPROCESS_H

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace road {

using Environment = std::map<std::string, std::string>;

/// The environment a program under test starts with: PATH, LANG and the
/// locale, and a session bus address that is no bus ("disabled:"), as a
/// session without a bus names it; callers add DISPLAY, HOME and the XDG
/// folders. Without an address, the bus library of a program (Qt's, at
/// start) forks a launcher to start a bus for the display, which is no
/// part of a test, and under the thread sanitizer that child can block for
/// good on a lock the sanitizer held in the parent.
Environment BaseEnvironment();

/// An account a process runs as.
struct User {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
};

/// The user the programs under test run as: the test runner itself, or,
/// when it runs as root, the unprivileged user $KELVRA_ROAD_USER names
/// (nobody when unset; "root" keeps root). Throws std::runtime_error when
/// that user does not exist.
const User& ProgramUser();

/// Whether processes started as USER run as another user than the tests.
bool IsOtherUser(const User& user);

/// The command line that runs ARGV as USER (setpriv, no supplementary
/// groups, ended with the test), for a command that starts it from a
/// wrapper of the tests' own; ARGV itself for the tests' own user.
std::vector<std::string> AsUser(const std::vector<std::string>& argv, const User& user);

/// Gives the files and folders under PATH (PATH too, links not followed)
/// to USER, when that is another user than the tests': the folders a
/// program under test works in are its user's, as a person's are. A file
/// with more than one hard link stays as it is: it is shared with a
/// folder outside (the build's programs, linked in by a test).
void GiveTo(const User& user, const std::string& path);

/// How a process ended.
struct Ending {
  bool exited = false;   // returned from main or called exit
  int status = 0;        // its exit status, when exited
  int signal = 0;        // the signal that ended it, when not exited
  bool coreDumped = false;
  bool hung = false;     // did not end when asked, and was stopped

  bool Clean() const { return exited && status == 0 && !hung; }
  std::string Describe() const;
};

class Process {
public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  ~Process();

  /// Starts ARGV with ENV. Its standard output and error go to LOG (appended;
  /// /dev/null when empty). EXTRA_FD, when not negative, is handed to the
  /// child as its descriptor 3. AS, when given, is the user it runs as (the
  /// log is opened before it becomes that user). Throws std::runtime_error
  /// when it cannot start.
  static Process Start(const std::vector<std::string>& argv, const Environment& env,
                       const std::string& log = {}, int extraFd = -1, const User* as = nullptr);

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  /// True while the process has not ended (and has not been waited for).
  bool Running();
  /// Waits up to TIMEOUT for the end; nothing when it still runs.
  std::optional<Ending> WaitFor(std::chrono::milliseconds timeout);
  /// Ends the process group: TERM, up to GRACE for the leader to end, then
  /// KILL. Returns how the leader ended (known once, then kept).
  Ending Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
  /// How the leader ended, once it has.
  const std::optional<Ending>& Ended() const { return ending_; }

private:
  pid_t pid_ = -1;
  std::optional<Ending> ending_;
};

/// What a tool printed and how it ended.
struct Output {
  Ending ending;
  std::string out;  // standard output
  std::string err;  // standard error
  bool Ok() const { return ending.Clean(); }
};

/// Runs a tool to its end (killed after TIMEOUT) and keeps what it printed;
/// as the user AS, when given.
Output Run(const std::vector<std::string>& argv, const Environment& env,
           std::chrono::milliseconds timeout = std::chrono::seconds(60), const User* as = nullptr);

/// Runs a tool with the test runner's own environment.
Output Run(const std::vector<std::string>& argv,
           std::chrono::milliseconds timeout = std::chrono::seconds(60));

/// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

/// Sleeps for MS milliseconds: only between polls of what a person would
/// see, never as a wait for a result.
void Pause(int ms);

/// Polls CONDITION every STEP until it holds or TIMEOUT passes; says which.
template <typename F>
bool WaitUntil(F&& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Pause(static_cast<int>(step.count()));
  }
}

/// What the processes of the group GROUP are doing, for a log that has to
/// say why one did not end: each one's command line and threads with the
/// kernel's wait of each, then gdb's backtrace of every thread when gdb is
/// on PATH: the group's leader (the program itself) first, then its helpers
/// while BUDGET lasts. A program with helpers of its own (the web engine's
/// processes) gives gdb many processes to read, each slow on a loaded
/// machine: without a bound on them all, the stacks of a program that hung
/// would outlast the test's own time limit, which ends the test without its
/// screen and logs.
std::string Stacks(pid_t group, std::chrono::seconds budget = std::chrono::seconds(60));

/// The contents of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace road

#endif
