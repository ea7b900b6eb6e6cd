// Exiftool.cpp - exiftool's answers to a test without a start for each.
#include "Exiftool.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelvra_testing {
namespace {

// What a session was started with: a change of either starts another.
std::string Surroundings() {
  std::string s;
  for (char** e = environ; e && *e; ++e) {
    s += *e;
    s += '\n';
  }
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd))
    s += cwd;
  return s;
}

// The exiftool that a shell would run: the first executable on PATH.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  for (;;) {
    const size_t end = dirs.find(':', at);
    std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (dir.empty())
      dir = ".";
    const std::string full = dir + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
      return full;
    if (end == std::string::npos)
      return {};
    at = end + 1;
  }
}

// An argument as a line of the argument pipe: "#[CSTR]" keeps every byte
// of it (leading blanks, a leading "#", new lines, an empty argument).
std::string ArgumentLine(const std::string& arg) {
  std::string line = "#[CSTR]";
  for (char c : arg) {
    switch (c) {
    case '\\': line += "\\\\"; break;
    case '\n': line += "\\n"; break;
    case '\r': line += "\\r"; break;
    case '\t': line += "\\t"; break;
    default: line += c;
    }
  }
  line += '\n';
  return line;
}

class Session {
public:
  ~Session() { Stop(); }

  // Whether this session may run a command of this process now: it is
  // this process's, started in the same surroundings, and still there (it
  // ends with the thread that started it).
  bool Fits() {
    if (pid_ <= 0 || owner_ != ::getpid() || surroundings_ != Surroundings())
      return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ::close(in_), ::close(out_), ::close(err_);
      pid_ = -1;
      return false;
    }
    return true;
  }

  bool Start() {
    const std::string program = FindOnPath("exiftool");
    if (program.empty())
      return false;
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
      return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]), ::close(in[1]);
      return false;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
      ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
      return false;
    }
    const char* argv[] = {program.c_str(), "-stay_open", "True", "-@", "-", nullptr};
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // It ends with the thread that started it, should that end without
      // stopping it (a test process killed at its time-out).
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent)
        ::_exit(127);
      ::dup2(in[0], 0), ::dup2(out[1], 1), ::dup2(err[1], 2);
      ::execve(argv[0], const_cast<char* const*>(argv), environ);
      ::_exit(127);
    }
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    if (pid < 0) {
      ::close(in[1]), ::close(out[0]), ::close(err[0]);
      return false;
    }
    pid_ = pid, owner_ = parent, surroundings_ = Surroundings();
    in_ = in[1], out_ = out[0], err_ = err[0];
    return true;
  }

  // Ends it at once (a command it did not answer).
  void Kill() {
    if (pid_ > 0 && owner_ == ::getpid())
      ::kill(pid_, SIGKILL);
    Stop();
  }

  void Stop() {
    if (pid_ <= 0)
      return;
    if (owner_ == ::getpid()) {
      const std::string bye = "-stay_open\nFalse\n";
      Write(bye);
      ::close(in_), ::close(out_), ::close(err_);
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    // A forked child leaves its parent's session alone.
    pid_ = -1;
  }

  // Runs one command; false when the session broke off or gave no answer
  // within TIMEOUT (negative: none).
  bool Run(const std::vector<std::string>& args, std::chrono::milliseconds timeout, ExiftoolResult& result) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    const unsigned n = ++count_;
    std::string lines;
    for (const std::string& arg : args)
      lines += ArgumentLine(arg);
    const std::string done = "{done" + std::to_string(n) + " ";
    lines += "-echo4\n" + done + "${status}}\n-execute" + std::to_string(n) + "\n";
    if (!Write(lines))
      return false;
    const std::string ready = "{ready" + std::to_string(n) + "}\n";
    std::string out, err;
    bool outDone = false, errDone = false;
    size_t statusAt = std::string::npos;
    while (!outDone || !errDone) {
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      int wait = -1;
      if (timeout.count() >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
          return false;
        wait = int(left.count());
      }
      const int polled = ::poll(fds, 2, wait);
      if (polled == 0)
        continue;
      if (polled < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
          continue;
        char buffer[65536];
        const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
          continue;
        if (got <= 0)
          return false;
        std::string& to = i == 0 ? out : err;
        to.append(buffer, size_t(got));
        if (i == 0 && to.size() >= ready.size() && to.compare(to.size() - ready.size(), ready.size(), ready) == 0)
          outDone = true;
        if (i == 1 && to.size() >= 2 && to.compare(to.size() - 2, 2, "}\n") == 0) {
          const size_t at = to.rfind(done);
          if (at != std::string::npos && (at == 0 || to[at - 1] == '\n'))
            errDone = true, statusAt = at;
        }
      }
    }
    out.resize(out.size() - ready.size());
    result.status = std::atoi(err.c_str() + statusAt + done.size());
    err.resize(statusAt);
    result.out = std::move(out);
    result.err = std::move(err);
    return true;
  }

private:
  bool Write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t put = ::write(in_, bytes.data() + at, bytes.size() - at);
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0)
        return false;
      at += size_t(put);
    }
    return true;
  }

  pid_t pid_ = -1, owner_ = -1;
  std::string surroundings_;
  int in_ = -1, out_ = -1, err_ = -1;
  unsigned count_ = 0;
};

std::mutex gLock;
Session* gSession = nullptr;

// Ends the session at exit, so that no exiftool outlives the test process.
struct EndAtExit {
  ~EndAtExit() {
    std::lock_guard<std::mutex> hold(gLock);
    delete gSession;
    gSession = nullptr;
  }
} gEndAtExit;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

ExiftoolResult Exiftool(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  // A write to a pipe that exiftool left fails rather than ending the test.
  static const bool ignored = [] {
    struct sigaction sa {};
    if (::sigaction(SIGPIPE, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL)
      ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
  std::lock_guard<std::mutex> hold(gLock);
  ExiftoolResult result;
  if (gSession && !gSession->Fits()) {
    gSession->Stop();
    delete gSession;
    gSession = nullptr;
  }
  if (!gSession) {
    auto fresh = std::make_unique<Session>();
    if (!fresh->Start()) {
      result.err = "exiftool: cannot be started\n";
      return result;
    }
    gSession = fresh.release();
  }
  if (!gSession->Run(args, timeout, result)) {
    // It ended under this command (its starting thread ended) or did not
    // answer in time: the next command gets a fresh one; this one reports
    // the break.
    gSession->Kill();
    delete gSession;
    gSession = nullptr;
    result = {};
    result.err = "exiftool: the command got no whole answer\n";
  }
  return result;
}

std::optional<std::vector<std::string>> ExiftoolArguments(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (IsBlank(c)) {
      if (inWord)
        words.push_back(word), word.clear(), inWord = false;
      continue;
    }
    if (!inWord && (c == '~' || c == '#'))
      return std::nullopt;
    switch (c) {
    case '\'': {
      const size_t end = command.find('\'', i + 1);
      if (end == std::string::npos)
        return std::nullopt;
      word += command.substr(i + 1, end - i - 1);
      i = end;
      break;
    }
    case '"': {
      size_t j = i + 1;
      for (; j < command.size() && command[j] != '"'; ++j) {
        if (command[j] == '$' || command[j] == '`')
          return std::nullopt;
        if (command[j] == '\\' && j + 1 < command.size() &&
            std::strchr("$`\"\\\n", command[j + 1]) != nullptr) {
          ++j;
          if (command[j] == '\n')
            continue;
        }
        word += command[j];
      }
      if (j >= command.size())
        return std::nullopt;
      i = j;
      break;
    }
    case '\\':
      if (i + 1 >= command.size() || command[i + 1] == '\n')
        return std::nullopt;
      word += command[++i];
      break;
    default:
      if (std::strchr("|&;<>()$`*?[\n", c) != nullptr)
        return std::nullopt;
      word += c;
    }
    inWord = true;
  }
  if (inWord)
    words.push_back(word);
  if (words.empty() || words[0] != "exiftool")
    return std::nullopt;
  words.erase(words.begin());
  for (const std::string& w : words)
    if (w == "-")
      return std::nullopt;
  return words;
}

std::string ShellOutput(const std::string& command, ErrTo err) {
  if (auto args = ExiftoolArguments(command)) {
    ExiftoolResult r = Exiftool(*args);
    if (err == ErrTo::Output)
      return r.err + r.out;
    if (err == ErrTo::Stderr)
      std::cerr << r.err;
    return r.out;
  }
  const std::string line = command + (err == ErrTo::Output ? " 2>&1" : err == ErrTo::Discard ? " 2>/dev/null" : "");
  std::string out;
  if (FILE* p = ::popen(line.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

int System(const std::string& command) {
  if (auto args = ExiftoolArguments(command)) {
    ExiftoolResult r = Exiftool(*args);
    std::cout << r.out << std::flush;
    std::cerr << r.err << std::flush;
    return r.status < 0 ? 127 << 8 : r.status << 8;
  }
  return std::system(command.c_str());
}

} // namespace kelvra_testing
