//===- formats/handlers/threed/Render3DClient.cpp - The render server's pipe ===//

#include "formats/handlers/threed/Render3DClient.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "formats/handlers/ChildLimits.h"
#include "framework/support/CBlock.h"
#include "platform/app/PlatBundle.h"

// Runs the render server as a child process and talks to it over two pipes, one text line per
// command and one line per reply. Initialize launches the server and waits for its greeting. After
// that LoadFile, Render and UnloadFile go through Command, which buffers the line, flushes it and
// reads the reply before the next command may go out. serverPid and serverGone carry the server's
// state: once it is gone, commands fail until Restart. LimitNextDrawing belongs before each
// LoadFile, as the limits build on what the server has already used. RawImageToPixelsRef turns the
// image file that the server wrote into pixels.
extern char** environ;

namespace Velmira {

namespace {

std::mutex gServerPathLock;
std::string gServerPath; // empty: the program's own

/// Runs a write with SIGPIPE held back on this thread, and drops the
/// signal a broken pipe raised: the error comes back as EPIPE instead.
template <typename F> auto WithoutSIGPIPE(F body) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t pending;
  // A SIGPIPE that was pending before the write belongs to someone else, so it is noted here and
  // left pending below.
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  auto result = body();
  if (!wasPending) {
    // The signal has to be taken while it is still blocked; restoring the old mask first would
    // deliver it and, by default, end the program. The zero timeout keeps sigtimedwait from
    // waiting.
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      const struct timespec zero = {0, 0};
      while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return result;
}

// Paths travel between double quotes on a single line. A quote would end the path early and a line
// break would end the command, so such paths are refused rather than sent.
bool Carryable(const std::string& path) { return path.find_first_of("\"\r\n") == std::string::npos; }

} // namespace

// --- The connection --------------------------------------------------------------------------

Render3DKelvra::~Render3DKelvra() {
  // ClosePipesAndHandles does nothing while pipesInUse is set, so the flag is cleared first.
  pipesInUse = false;
  ClosePipesAndHandles();
}

bool Render3DKelvra::ServerAlive() {
  const pid_t pid = serverPid.load();
  if (pid == -1)
    return false;
  int status = 0;
  const pid_t done = ::waitpid(pid, &status, WNOHANG);
  if (done == 0)
    return true;
  // Ended (and now reaped), or not our child any more.
  if (done == pid)
    endStatus = status;
  // waitpid hands out a child's status once, so it is kept above. The pid is forgotten at once
  // because the system may give it to another process, which a later kill or prlimit would then
  // hit.
  serverPid = -1;
  serverGone = true;
  return false;
}

bool Render3DKelvra::ReapEndedServer() {
  // A closed pipe comes before the process's end; two seconds is far more
  // than an exit takes, and a server that still runs is not waited for.
  for (int tries = 0; tries < 200; ++tries) {
    if (!ServerAlive())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool Render3DKelvra::AppendCommand(const std::string& text) {
  Tarvo::CMutexLocker hold(lock);
  // Leaves room for the separating space and the closing zero. A text that does not fit is refused
  // whole, and the buffer stays as it was.
  if (commandLength < 0 || size_t(commandLength) + text.size() + 1 >= sizeof commandBuffer)
    return false;
  std::memcpy(commandBuffer + commandLength, text.data(), text.size());
  commandLength += int32_t(text.size());
  commandBuffer[commandLength++] = ' ';
  commandBuffer[commandLength] = '\0';
  return true;
}

void Render3DKelvra::Flush(bool trimTrailingSpaces) {
  Tarvo::CMutexLocker hold(lock);
  // AppendCommand puts a space after each text, so "unload\n" lies in the buffer as 8 characters.
  // Trimming brings it back to 7 and leaves the line break last; otherwise the space would stand
  // at the start of the next command.
  if (trimTrailingSpaces)
    while (commandLength > 0 && commandBuffer[commandLength - 1] == ' ')
      --commandLength;
  if (commandLength <= 0)
    return;
  commandBuffer[commandLength] = '\0';
  if (serverGone || !ServerAlive() || toServer == nullptr) {
    // The command is dropped, not kept, so that a restarted server does not receive it.
    commandLength = 0;
    return;
  }
  const bool written = WithoutSIGPIPE([&] {
    return std::fwrite(commandBuffer, 1, size_t(commandLength), toServer) == size_t(commandLength) &&
           std::fflush(toServer) == 0;
  });
  if (!written)
    serverGone = true;
  commandLength = 0;
}

// Waits for one line without holding the lock, so that another thread can still send quit while
// the worker is blocked here. Characters past the buffer are read and discarded, which keeps the
// next reply aligned. An empty line counts as a failure but does not mark the server as gone.
int32_t Render3DKelvra::Read() {
  if (serverGone || !ServerAlive())
    return kRender3DFailed;
  if (fromServer == nullptr)
    return kRender3DFailed;
  size_t length = 0;
  while (true) {
    const int c = std::fgetc(fromServer);
    if (c == EOF) {
      if (std::ferror(fromServer))
        serverGone = true;
      break;
    }
    if (c == '\n')
      break;
    if (length < sizeof replyLine - 1)
      replyLine[length++] = char(c);
  }
  replyLine[length] = '\0';
  if (length == 0) {
    // The pipe ended: the server is gone whether or not it was reaped yet.
    if (std::feof(fromServer))
      serverGone = true;
    return kRender3DFailed;
  }
  return 0;
}

void Render3DKelvra::ClosePipesAndHandles() {
  // Terminate sets this while the worker may still be reading; closing the stream then would pull
  // it away under fgetc.
  if (pipesInUse)
    return;
  Tarvo::CMutexLocker hold(lock);
  if (fromServer) {
    std::fclose(fromServer);
    // fclose has closed the descriptor too. The -1 keeps the loop below from closing the same
    // number again, when it may already belong to another file.
    fromServerPipe[0] = -1;
  }
  if (toServer) {
    // fclose may still write buffered text, which can raise SIGPIPE when the server has left.
    WithoutSIGPIPE([&] { return std::fclose(toServer); });
    toServerPipe[1] = -1;
  }
  fromServer = toServer = nullptr;
  for (int* fd : {&fromServerPipe[0], &fromServerPipe[1], &toServerPipe[0], &toServerPipe[1]}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

// --- The client ----------------------------------------------------------------------------------

Render3DClient::~Render3DClient() {
  if (initialized) {
    initialized = false;
    initFailed = false;
    Quit();
  }
  EndServer(200);
}

void Render3DClient::SetRenderServerPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(gServerPathLock);
  gServerPath = path;
}

bool Render3DClient::GetRenderServerSpec(ZFileSpec& spec) {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(gServerPathLock);
    path = gServerPath;
  }
  if (path.empty())
    path = plat::app::MainBundle().executable + "/../lib/kelvra/Ostrevan";
  spec = ZFileSpec(Tarvo::CString::FromUTF8(path));
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int32_t Render3DClient::Initialize() {
  if (initFailed)
    return kRender3DNoServer;
  if (initialized)
    return 0;
  // Cleans up after a failure at any step. initFailed then makes later calls return at once, and
  // since Restart does not clear it, a failed restart is not tried again.
  auto fail = [&] {
    ClosePipesAndHandles();
    EndServer(0);
    initFailed = true;
    return kRender3DNoServer;
  };
  ZFileSpec spec;
  if (!GetRenderServerSpec(spec))
    return fail();
  Tarvo::CString fullPath;
  spec.GetFullPath(fullPath, true, true, false);
  const std::string path = fullPath.UTF8String();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return fail();
  std::string name = path.substr(slash + 1);
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);

  if (::pipe2(fromServerPipe, O_CLOEXEC) != 0 || ::pipe2(toServerPipe, O_CLOEXEC) != 0)
    return fail();
  ChildLaunch launch;
  launch.program = path;
  launch.arguments = {name, "-renderserver"};
  launch.input = toServerPipe[0];
  launch.output = fromServerPipe[1];
  launch.error = 2;
  launch.folder = folder;
  // The server lives for many files: its processor time is held to each
  // drawing's share as the drawing starts (LimitNextDrawing), its address
  // space from the start to the largest any drawing gets.
  launch.limits.addressSpaceBytes = ChildLimits::kMaxAddressSpaceBytes;
  launch.limits.cpuSeconds = 0;
  // LimitNextDrawing does not change the output limit, so it is sized here for the largest image,
  // at 4 bytes a pixel.
  launch.limits.outputBytes = ChildLimitsFor(0, uint64_t(kMaxRenderSide) * kMaxRenderSide * 4).outputBytes;
#if defined(VELMIRA_SANITIZED_CHILDREN)
  launch.limitAddressSpace = false;
#endif
  pid_t pid = -1;
  if (StartLimitedChild(launch, pid) != 0)
    return fail();
  // Stored before the next step that can fail, so that EndServer in fail finds the child.
  serverPid = pid;
  ::close(toServerPipe[0]);
  toServerPipe[0] = -1;
  ::close(fromServerPipe[1]);
  // The server must hold the only write end of its output. A copy kept open here would keep Read
  // from seeing the end of the pipe after the server dies.
  fromServerPipe[1] = -1;
  fromServer = ::fdopen(fromServerPipe[0], "r");
  toServer = ::fdopen(toServerPipe[1], "w");
  if (fromServer == nullptr || toServer == nullptr || ReadResult() != 0)
    return fail();
  // Measured after the greeting and before any file is loaded; each drawing's address space is
  // added on top of it.
  baseAddressSpace = AddressSpaceOf(pid);
  initialized = true;
  return 0;
}

int32_t Render3DClient::Restart() {
  pipesInUse = false;
  ClosePipesAndHandles();
  EndServer(0);
  // Must follow EndServer, which may set serverGone; left true, it would make Read refuse the new
  // server's greeting.
  serverGone = false;
  initialized = false;
  return Initialize();
}

void Render3DClient::LimitNextDrawing(uint64_t fileBytes, uint64_t rasterBytes) {
  const pid_t pid = serverPid.load();
  if (pid == -1)
    return;
  const ChildLimits limits = ChildLimitsFor(fileBytes, rasterBytes);
  // Soft limits only: the hard ones stay as the server started, so that
  // the next drawing may have more.
  struct rlimit cpu;
  if (::prlimit(pid, RLIMIT_CPU, nullptr, &cpu) == 0) {
    // Processor time adds up over the server's whole life, so the share starts from the time
    // already used. With 12.3 seconds used and a share of 20, the limit becomes 33.
    const double used = ProcessorSecondsOf(pid);
    if (used >= 0) {
      // The system counts whole seconds of the server's life: the share
      // ends at the next whole second past it.
      cpu.rlim_cur = rlim_t(std::ceil(used + limits.processorSeconds));
      if (cpu.rlim_max != RLIM_INFINITY)
        cpu.rlim_cur = std::min(cpu.rlim_cur, cpu.rlim_max);
      ::prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
    }
  }
#if !defined(VELMIRA_SANITIZED_CHILDREN)
  struct rlimit space;
  if (baseAddressSpace > 0 && ::prlimit(pid, RLIMIT_AS, nullptr, &space) == 0) {
    space.rlim_cur = rlim_t(std::min<uint64_t>(baseAddressSpace + limits.addressSpaceBytes, space.rlim_max));
    ::prlimit(pid, RLIMIT_AS, &space, nullptr);
  }
#endif
}

// The first number in statm is the total size in pages: 25,000 pages of 4,096 bytes give
// 102,400,000. A result of 0 means unknown, and LimitNextDrawing then leaves the address space
// limit alone.
uint64_t AddressSpaceOf(pid_t pid) {
  FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
  if (file == nullptr)
    return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(file, "%llu", &pages) == 1;
  std::fclose(file);
  return read ? uint64_t(pages) * uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}


int32_t Render3DClient::ReadResult() {
  if (Read() != 0)
    return kRender3DFailed;
  const std::string line = replyLine;
  {
    Tarvo::CMutexLocker hold(lock);
    replyLine[0] = '\0';
  }
  // OK may stand anywhere in the line, so "Ostrevan 1.0 OK ready" and "OK loaded" both pass.
  return line.find("OK") != std::string::npos ? 0 : kRender3DFailed;
}

int32_t Render3DClient::Command(const std::string& line) {
  if (!AppendCommand(line))
    return kRender3DFailed;
  Flush(true);
  return ReadResult();
}

int32_t Render3DClient::LoadFile(const ZFileSpec& file) {
  Tarvo::CString path;
  file.GetFullPath(path, true, true, false);
  const std::string text = path.UTF8String();
  if (text.empty() || !Carryable(text))
    return kRender3DFailed;
  return Command("load \"" + text + "\"\n");
}

int32_t Render3DClient::Render(const Tarvo::CString& outputPath, int width, int height, bool movie) {
  const std::string text = outputPath.UTF8String();
  if (text.empty() || !Carryable(text))
    return kRender3DFailed;
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  return Command(movie ? "render movie " + size + " \"" + text + "\" 36 15 10\n"
                       : "render image " + size + " \"" + text + "\"\n");
}

int32_t Render3DClient::UnloadFile() {
  // The outcome is ignored, but the reply must still be read, or the next command would take it
  // for its own.
  Command("unload\n");
  return 0;
}

void Render3DClient::Quit() {
  if (serverGone)
    return;
  if (!ServerAlive())
    return;
  // Waits for neither a reply nor the exit; EndServer does the waiting.
  if (AppendCommand("quit\n"))
    Flush(true);
}

void Render3DClient::EndServer(int graceMs) {
  const pid_t pid = serverPid.load();
  if (pid == -1)
    return;
  // With a grace of 0 the server gets one check and is then killed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid)
      endStatus = status;
    if (done == pid || (done < 0 && errno != EINTR))
      break;
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      // Reaps the killed server so that no zombie remains. endStatus is not updated on this path.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  serverPid = -1;
  serverGone = true;
}

// --- Descriptors ----------------------------------------------------------------------------------

bool remap_pipe_stdin_stdout(int in, int out) {
  auto move = [](int from, int to) {
    if (::dup2(from, to) != to)
      return false;
    ::close(from);
    return true;
  };
  if (in == 0 && out == 1)
    return true;
  // The input moves first: with in 1 and out 5, moving the output first would overwrite the input.
  if (in > 0 && out > 1)
    return move(in, 0) && move(out, 1);
  if (in == 0 && out > 1)
    return move(out, 1);
  if (in > 0 && out == 1)
    return move(in, 0);
  // Here the output moves first, because it occupies the 0 that the input needs.
  if (in > 1 && out == 0)
    return move(out, 1) && move(in, 0);
  if (in == 1 && out == 0) {
    // The two are swapped, so neither can move first without overwriting the other. The output is
    // parked on a spare number, which is at least 2 because 0 and 1 are taken.
    const int saved = ::dup(out);
    if (saved < 2)
      return false;
    ::close(out);
    return move(in, 0) && move(saved, 1);
  }
  return false;
}

// --- Result images ------------------------------------------------------------------------------

PixelsPtr RawImageToPixelsRef(char* path) {
  if (path == nullptr)
    return PixelsPtr();
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
    return PixelsPtr();
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{file};

  char line[70];
  if (std::fgets(line, sizeof line, file) == nullptr)
    return PixelsPtr();
  long long numbers[3] = {0, 0, 0};
  int count = 0;
  // The three numbers may share a line or be spread over several, with blank and comment lines
  // between them. Reading stops with the line that holds the third, so the samples start right
  // after it.
  while (count < 3) {
    if (std::fgets(line, sizeof line, file) == nullptr)
      return PixelsPtr(); // the header ends before its three numbers
    if (line[0] == '#') {
      // A comment longer than the line buffer is skipped to its end.
      int c = 0;
      if (std::strchr(line, '\n') == nullptr)
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
      continue;
    }
    const char* p = line;
    while (count < 3) {
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
      if (*p < '0' || *p > '9')
        break;
      char* end = nullptr;
      // strtoll reports a number that is too large only through errno, which it does not reset on
      // success.
      errno = 0;
      const long long value = std::strtoll(p, &end, 10);
      if (errno != 0)
        return PixelsPtr();
      numbers[count++] = value;
      p = end;
    }
    if (count < 3 && *p != '\0' && *p != '\r' && *p != '\n' && *p != ' ' && *p != '\t')
      return PixelsPtr(); // not a number where one belongs
  }
  const long long width = numbers[0], height = numbers[1];
  // These bounds also keep the size check below from overflowing: the largest product, just under
  // 3 times 2 to the 62nd, still fits in 64 bits.
  if (width < 1 || height < 1 || width > 0x7fffffff || height > 0x7fffffff)
    return PixelsPtr();
  // A file shorter than its samples gives nothing, before memory is asked.
  const long start = std::ftell(file);
  struct stat info;
  if (start < 0 || ::fstat(::fileno(file), &info) != 0 ||
      uint64_t(info.st_size) - uint64_t(start) < uint64_t(width) * uint64_t(height) * 3)
    return PixelsPtr();
  PixelsPtr pixels;
  try {
    pixels = Pixels::Make(uint32_t(width), uint32_t(height), false, kRGB, Pixels::kChunky, false, 3, true);
  } catch (...) {
    return PixelsPtr();
  }
  if (!pixels || pixels->Base() == nullptr)
    return PixelsPtr();
  // Read row by row, since rowBytes may be larger than the 3 bytes a pixel that the file holds.
  for (long long y = 0; y < height; ++y)
    if (std::fread(pixels->Base() + uint64_t(y) * pixels->rowBytes, 1, size_t(width) * 3, file) !=
        size_t(width) * 3)
      return PixelsPtr();
  return pixels;
}

} // namespace Velmira
