//===- tools/road/RoadProcess.cpp - Child processes of the road tests -----===//

#include "tools/road/RoadProcess.h"

#include "Exiftool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts child processes, follows them to their end and collects what they print. Process::Start
// forks a long-running program into a process group of its own; Running and WaitFor reap it, and
// Stop signals the whole group. Run keeps a short command to itself, draining both its pipes until
// they close or the time is up. On either path FromStatus turns the wait status into an Ending.
// When the tests run as root, ProgramUser picks the account for the programs under test, which
// AsUser, Start and GiveTo then apply to commands, children and files.
extern char** environ;

namespace road {
namespace {

Ending FromStatus(int status) {
  Ending e;
  if (WIFEXITED(status)) {
    e.exited = true;
    e.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    e.signal = WTERMSIG(status);
    e.coreDumped = WCOREDUMP(status);
  }
  return e;
}

std::vector<std::string> Flatten(const Environment& env) {
  std::vector<std::string> out;
  out.reserve(env.size());
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// The pointers lead into STRINGS itself, which must outlive the result and not change meanwhile.
// The null at the end is what exec and posix_spawn stop at, hence the one extra place.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

Environment CurrentEnvironment() {
  Environment env;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Splits at the first equals sign, so "A=b=c" gives A the value "b=c"; an entry without one is
    // dropped.
    if (eq) env[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  return env;
}

}  // namespace

// Puts setpriv in front of the command, which changes the ids and then becomes the command under
// the same pid. The "--" keeps options of ARGV from being read as setpriv's.
std::vector<std::string> AsUser(const std::vector<std::string>& argv, const User& user) {
  if (!IsOtherUser(user)) return argv;
  std::vector<std::string> out = {"setpriv",        "--reuid=" + std::to_string(user.uid),
                                  "--regid=" + std::to_string(user.gid), "--clear-groups",
                                  "--pdeathsig=KILL", "--"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

const User& ProgramUser() {
  // Worked out at the first call and kept, so later changes to the environment have no effect. A
  // throw leaves it unset, and the next call tries again.
  static const User user = [] {
    User u;
    u.uid = geteuid();
    u.gid = getegid();
    std::string name;
    if (u.uid == 0) {
      const char* wanted = std::getenv("KELVRA_ROAD_USER");
      // A variable that is set but empty counts as not set.
      name = wanted && *wanted ? wanted : "nobody";
      const passwd* pw = getpwnam(name.c_str());
      if (!pw) throw std::runtime_error("road: no user " + name + " to run the programs under test as");
      u.uid = pw->pw_uid;
      u.gid = pw->pw_gid;
    } else if (const passwd* pw = getpwuid(u.uid)) {
      name = pw->pw_name;
    } else if (const char* env = std::getenv("USER")) {
      name = env;
    } else {
      name = "road";
    }
    u.name = name;
    return u;
  }();
  return user;
}

bool IsOtherUser(const User& user) { return user.uid != geteuid() || user.gid != getegid(); }

void GiveTo(const User& user, const std::string& path) {
  namespace fs = std::filesystem;
  if (!IsOtherUser(user)) return;
  auto give = [&](const fs::path& p) {
    // lchown changes a symbolic link itself, not what it points to. A file that vanished since it
    // was listed is no error.
    if (lchown(p.c_str(), user.uid, user.gid) != 0 && errno != ENOENT)
      throw std::runtime_error("road: cannot give " + p.string() + " to " + user.name + ": " + std::strerror(errno));
  };
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return;
  give(path);
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    struct stat st;
    // Ownership belongs to the inode, not the name: giving away a file with a second hard link
    // would also change it where the other name lies, so such files below PATH keep their owner.
    if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) continue;
    give(it->path());
  }
}

// Takes nothing but PATH from the test's own environment, so a user's settings do not reach the
// program. LC_ALL overrides the other locale variables, which keeps messages and formats the same
// on any machine.
Environment BaseEnvironment() {
  Environment env;
  const char* path = std::getenv("PATH");
  env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
  env["LANG"] = "C.UTF-8";
  env["LC_ALL"] = "C.UTF-8";
  env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
  return env;
}

std::string Ending::Describe() const {
  std::ostringstream s;
  // Asked first, as a program that had to be stopped can also carry a signal or a status, which
  // would hide that it hung.
  if (hung)
    s << "did not end when asked and was stopped";
  else if (exited)
    s << "exited with status " << status;
  else if (signal)
    s << "ended by signal " << signal << " (" << strsignal(signal) << ")" << (coreDumped ? ", core dumped" : "");
  else
    s << "ended in an unknown way";
  return s.str();
}

// OTHER gives up the pid, or its destructor would stop the child that this object now owns.
Process::Process(Process&& other) noexcept : pid_(other.pid_), ending_(other.ending_) { other.pid_ = -1; }

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended before its pid is overwritten; afterwards nothing could
    // signal or reap it.
    if (Started() && !ending_) Stop();
    pid_ = other.pid_;
    ending_ = other.ending_;
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() {
  if (Started() && !ending_) Stop(std::chrono::milliseconds(1000));
}

Process Process::Start(const std::vector<std::string>& argv, const Environment& env, const std::string& log,
                       int extraFd, const User* as) {
  if (argv.empty()) throw std::runtime_error("road: nothing to start");
  const std::string out = log.empty() ? std::string("/dev/null") : log;
  // Copied and laid out before the fork: if another thread holds the heap's lock at that moment,
  // it stays locked in the child, so the child's own code must not allocate.
  std::vector<std::string> args(argv), envs = Flatten(env);
  auto argp = Pointers(args), envp = Pointers(envs);
  // The child learns whether exec worked through a pipe that exec closes.
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) throw std::runtime_error("road: no pipe");
  const bool other = as && IsOtherUser(*as);
  const uid_t uid = other ? as->uid : 0;
  const gid_t gid = other ? as->gid : 0;
  // Read before the fork, for the child to compare with its parent later.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("road: cannot fork: ") + std::strerror(errno));
  if (pid == 0) {
    auto fail = [&] {
      const int e = errno;
      (void)!write(status[1], &e, sizeof e);
      // _exit, not exit: the child must not run the test process's exit handlers or flush its
      // copied output buffers a second time.
      _exit(127);
    };
    // A group of its own, and the end of it when the test process ends in
    // any way (a ctest time-out kills it), so that no server outlives it.
    setpgid(0, 0);
    // Blocked and ignored signals stay so across exec. A program that inherited a blocked SIGTERM
    // would never notice Stop's request and would always cost the full grace.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    const int in = open("/dev/null", O_RDONLY);
    // Appends, so a second start with the same log adds to what the first wrote.
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || o < 0) _exit(127);
    if (extraFd >= 0 && dup2(extraFd, 3) < 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(o, 2);
    // The user last: the log is the test's. No supplementary groups of
    // the test's are kept.
    if (other && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) fail();
    // Set after the user, whose change clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process ended between the fork and the prctl, its death signal will never come;
    // a changed parent pid shows that.
    if (getppid() != parent) _exit(127);
    execvpe(args[0].c_str(), argp.data(), envp.data());
    fail();
  }
  // The parent's copy of the write end must go first, or the read would never see the end of the
  // pipe. Nothing read means exec closed the pipe; a whole int is the errno of a failed step.
  close(status[1]);
  int childErrno = 0;
  const ssize_t n = read(status[0], &childErrno, sizeof childErrno);
  close(status[0]);
  Process p;
  p.pid_ = pid;
  if (n == sizeof childErrno) {
    // Reaps the failed child before the throw.
    p.WaitFor(std::chrono::seconds(5));
    throw std::runtime_error("road: cannot start " + argv[0] + ": " + std::strerror(childErrno));
  }
  return p;
}

// Also reaps: the call that finds the child ended stores its ending, and later calls answer from
// that, as the pid may not be waited for twice.
bool Process::Running() {
  if (!Started() || ending_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    ending_ = FromStatus(status);
    return false;
  }
  return r == 0;
}

// Empty when the time runs out or nothing was started. It looks every 20 ms, so an ending may be
// noticed that much late.
std::optional<Ending> Process::WaitFor(std::chrono::milliseconds timeout) {
  if (ending_) return ending_;
  if (!Started()) return std::nullopt;
  WaitUntil([&] { return !Running(); }, timeout, std::chrono::milliseconds(20));
  return ending_;
}

// Asks with SIGTERM, waits up to GRACE, then forces the end with SIGKILL. The negative pid
// addresses the group that the child made for itself in Start, so its helpers get the signals too.
Ending Process::Stop(std::chrono::milliseconds grace) {
  if (ending_) {
    kill(-pid_, SIGKILL);  // whatever of its group is left
    return *ending_;
  }
  if (!Started()) return {};
  kill(-pid_, SIGTERM);
  if (!WaitFor(grace)) {
    kill(-pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) ending_ = FromStatus(status);
  }
  // The leader may have ended politely and left helpers in its group; with none left this call
  // merely fails.
  kill(-pid_, SIGKILL);
  return ending_.value_or(Ending{});
}

Output Run(const std::vector<std::string>& argv, const Environment& env, std::chrono::milliseconds timeout,
           const User* as) {
  Output result;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("road: no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // posix_spawn has no action for switching to a given user, so another user is reached through
  // setpriv.
  std::vector<std::string> args = as ? AsUser(argv, *as) : argv, envs = Flatten(env);
  auto argp = Pointers(args), envp = Pointers(envs);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held these write ends, the reads below would never meet the end of the
  // output.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    // A command that cannot start is reported as a shell does, with status 127, and does not throw
    // as Start does.
    result.ending.exited = true;
    result.ending.status = 127;
    result.err = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return result;
  }
  const auto end = std::chrono::steady_clock::now() + timeout;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  bool killed = false;
  char buf[65536];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // Both pipes are watched together: a child that fills one while the parent waits on the other
    // would block. With 150 ms left it waits at most 150, with 5000 left at most 200, and then
    // checks the deadline again.
    if (poll(fds, 2, static_cast<int>(std::min<long>(left.count(), 200))) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.ending = FromStatus(status);
  // The ending shows just a signal; this line tells that the time-out sent it.
  if (killed) result.err += "\n(killed after the time-out)";
  return result;
}

// Unlike BaseEnvironment's callers, the command gets the test's full environment.
Output Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  // exiftool, run dozens of times a test to read what the programs wrote,
  // answers from the one kept open for this process: each start of it
  // costs a tenth of a second of a core. Standard input ("-") is the
  // session's own.
  if (!argv.empty() && argv[0] == "exiftool" && std::find(argv.begin() + 1, argv.end(), "-") == argv.end()) {
    const kelvra_testing::ExiftoolResult r = kelvra_testing::Exiftool({argv.begin() + 1, argv.end()}, timeout);
    Output result;
    result.out = r.out;
    result.err = r.err;
    if (r.status >= 0) {
      result.ending.exited = true;
      result.ending.status = r.status;
    } else {
      // A negative status is given the same shape as a timed-out command in the other Run, so
      // callers need not know which way was taken.
      result.ending.signal = SIGKILL;
      result.err += "\n(killed after the time-out)";
    }
    return result;
  }
  return Run(argv, CurrentEnvironment(), timeout);
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Finds the group's processes in /proc and tells where their threads wait, with backtraces when
// gdb is there. Processes may end during the walk; their files then read as empty.
std::string Stacks(pid_t group, std::chrono::seconds budget) {
  const auto end = std::chrono::steady_clock::now() + budget;
  namespace fs = std::filesystem;
  std::vector<pid_t> members;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The fifth field of stat, after the name in parentheses, is the group.
    const std::string stat = ReadFile(entry.path().string() + "/stat");
    // The last parenthesis, since a program's name may hold some itself: in "12 (a) b) S 1 12" the
    // fields after the name start at S.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0, pgrp = 0;
    if (rest >> state >> parent >> pgrp && pgrp == group) members.push_back(std::stoi(name));
  }
  // The leader first: its stacks say most of why the program did not end.
  std::sort(members.begin(), members.end(),
            [group](pid_t a, pid_t b) { return (a == group) != (b == group) ? a == group : a < b; });
  std::ostringstream out;
  const bool gdb = OnPath("gdb");
  for (const pid_t pid : members) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string command = ReadFile(proc + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    out << "=== process " << pid << ": " << command << "\n";
    for (const auto& task : fs::directory_iterator(proc + "/task", ec)) {
      std::string comm = ReadFile(task.path().string() + "/comm");
      if (!comm.empty() && comm.back() == '\n') comm.pop_back();
      out << "thread " << task.path().filename().string() << " (" << comm << ") waits in "
          << ReadFile(task.path().string() + "/wchan") << "\n";
    }
    if (!gdb) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // BUDGET is shared by all the processes. Once under a second is left gdb is not started, but
    // the remaining processes still get their thread lines.
    if (left < std::chrono::seconds(1)) {
      out << "(no backtrace: the " << budget.count() << " s for the stacks have gone)\n";
      continue;
    }
    const Output bt = Run({"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex", "set pagination off", "-ex",
                           "thread apply all bt"},
                          left);
    out << bt.out << bt.err;
  }
  return out.str();
}

// Reads to the end of the stream without asking for the size, which /proc gives as 0. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace road
