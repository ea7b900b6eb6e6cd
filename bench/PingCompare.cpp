// PingCompare.cpp - a ping round trip between two processes, beside a
// plain AF_UNIX echo of the same bytes.
//
// A child process runs messaging as tessaline-12.0 (its messaging thread
// answers pings on tessaline-12.0#thread) and an echo server on a socket
// of its own. "Ping/ours" asks it "ECHO_REQUEST" through the ping
// protocol (request and answer with their digests, one connection each
// way); "Ping/reference" writes the request's bytes to the echo server on
// one connection and reads them back.
//
// "PingOneConnectionEachWay" times ours again beside the transport's share
// of the same work done with bare sockets: the request's bytes go to the
// child on one connection, and the child sends them back on a connection
// of its own to a socket of the parent; each side accepts with its peer's
// credentials asked for, as the ports do. Neither it nor the echo writes,
// parses or digests a message.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "CompareMain.h"
#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/ThreadHandlers.h"
#include "messaging/transport/InterAppStream.h"

using namespace NbObjects;

namespace {

std::string gEchoPath;
std::string gBackPath;   // the child's socket that sends the bytes back
std::string gAnswerPath; // the parent's socket that takes them
std::string gRequest;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  return address;
}

int Listen(const std::string& path) {
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path);
  ::unlink(path.c_str());
  if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 64) != 0)
    return -1;
  return server;
}

/// Writes bytes whole to a new connection to path and closes it.
bool SendOver(const std::string& path, const std::string& bytes) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  for (std::size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    ok = n > 0;
    at += ok ? std::size_t(n) : 0;
  }
  ::close(fd);
  return ok;
}

/// Accepts one connection of our own user and reads it to its end.
bool TakeOne(int server, std::string& bytes) {
  bytes.clear();
  const int fd = ::accept(server, nullptr, nullptr);
  if (fd < 0)
    return false;
  struct ucred cred = {};
  socklen_t size = sizeof cred;
  const bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::geteuid();
  char chunk[65536];
  for (ssize_t n; ours && (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, std::size_t(n));
  ::close(fd);
  return ours;
}

void Echo(int fd) {
  std::string bytes;
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, std::size_t(n));
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0)
      break;
    at += std::size_t(n);
  }
  ::close(fd);
}

[[noreturn]] void Child(pid_t parent) {
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", gEchoPath.c_str());
  ::unlink(gEchoPath.c_str());
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 64) != 0)
    std::_Exit(2);
  std::thread([server] {
    for (int fd; (fd = ::accept(server, nullptr, nullptr)) >= 0;)
      Echo(fd);
  }).detach();
  const int back = Listen(gBackPath); // listening before the thread port, which the parent waits for
  if (back < 0)
    std::_Exit(2);
  std::thread([back] {
    for (std::string bytes;;)
      if (TakeOne(back, bytes))
        SendOver(gAnswerPath, bytes);
  }).detach();
  auto* endpoint = new KelvraTalk("tessaline-12.0", nullptr, true, nullptr);
  while (::getppid() == parent) {
    if (!KelvraTalk::pump(3, nullptr))
      ::usleep(1000);
  }
  delete endpoint;
  std::_Exit(0);
}

struct Setup;
void EnsureSetup();

void PingOurs(benchmark::State& state) {
  EnsureSetup();
  for (auto _ : state) {
    const SoString answer = pingApplication(SoString("tessaline-12.0"), "ECHO_REQUEST", 10, "");
    if (!(answer == "ECHO_RESPONSE"))
      state.SkipWithError(answer.data);
  }
}

void PingReference(benchmark::State& state) {
  EnsureSetup();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", gEchoPath.c_str());
  std::string back;
  char chunk[65536];
  for (auto _ : state) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      state.SkipWithError("no echo server");
      ::close(fd);
      break;
    }
    (void)!::write(fd, gRequest.data(), gRequest.size());
    ::shutdown(fd, SHUT_WR);
    back.clear();
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
      back.append(chunk, std::size_t(n));
    ::close(fd);
    benchmark::DoNotOptimize(back);
  }
}

int gAnswerServer = -1;

void PingOneConnectionEachWay(benchmark::State& state) {
  EnsureSetup();
  std::string back;
  for (auto _ : state) {
    if (!SendOver(gBackPath, gRequest) || !TakeOne(gAnswerServer, back) || back.size() != gRequest.size()) {
      state.SkipWithError("no answer");
      break;
    }
    benchmark::DoNotOptimize(back);
  }
}

KELVRA_BENCH_PAIR(PingOurs, PingReference, "Ping");
KELVRA_BENCH_PAIR(PingOurs, PingOneConnectionEachWay, "PingOneConnectionEachWay");

struct Setup {
  Setup() {
    const std::string folder = KELVRA_BENCH_DIR;
    const std::string pid = std::to_string(::getpid());
    gEchoPath = folder + "/kelvra-ping-echo-" + pid;
    gBackPath = folder + "/kelvra-ping-back-" + pid;
    gAnswerPath = folder + "/kelvra-ping-answer-" + pid;
    gAnswerServer = Listen(gAnswerPath);
    const pid_t parent = ::getpid();
    child = ::fork();
    if (child == 0)
      Child(parent);
    main = new KelvraTalk("kelvra-4.0", nullptr, true, nullptr);
    for (int i = 0; i < 100000 && !transport::IsListening("tessaline-12.0#thread"); ++i)
      ::usleep(100);
    KelvraTalk::Message request;
    request.target.assign("tessaline-12.0#thread");
    request.sender.assign("kelvra-4.0#ping");
    request.type.assign("ping");
    request.serialNumber = 12345;
    request.timeout = 10;
    request.setHeader("ECHO_REQUEST", "ECHO_REQUEST");
    SoString text;
    request.toString(text);
    gRequest.assign(text.data, std::size_t(text.length));
  }
  ~Setup() {
    delete main;
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    ::close(gAnswerServer);
    for (const std::string* path : {&gEchoPath, &gBackPath, &gAnswerPath})
      ::unlink(path->c_str());
  }
  pid_t child = 0;
  KelvraTalk* main = nullptr;
};

// Made on first use, not while the program's statics are made: the child
// is forked from here.
void EnsureSetup() { static Setup setup; }
} // namespace
