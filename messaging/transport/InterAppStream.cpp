//===- messaging/transport/InterAppStream.cpp -----------------------------===//
#include "messaging/transport/InterAppStream.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "framework/runtime/KelvraLog.h"
#include "messaging/runtime/Sha1.h"
#include "platform/app/PlatSocketAddress.h"
#include "platform/fs/PlatPrivateFolder.h"

namespace NbObjects {

struct MacInterAppStream::Connection : SoHeap {
  int fd = -1;
  DatagramReader reader;
  std::chrono::steady_clock::time_point lastProgress;
};

namespace {

constexpr char kPortPrefix[] = "\\\\.\\port\\Orvel_and_Nim_";
constexpr auto kSendTimeout = std::chrono::seconds(10);
constexpr auto kStallTimeout = std::chrono::seconds(10);

std::atomic<MacInterAppStream::PeerUidSource> gPeerUidSource{nullptr};

std::string EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] == '/' ? std::string(v) : std::string();
}

/// Makes folder 0700 when missing; true when it is then private to us.
bool EnsurePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  return plat::fs::IsPrivateFolder(folder);
}

bool IsSpecifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '#';
}

enum class Probe { Listening, Stale, Missing, Other };

/// Whether anybody accepts on the socket at path. A full backlog counts as
/// listening: the owner is alive, only busy.
Probe ProbeSocket(const std::string& path) {
  const plat::app::SocketAddress address(path);
  if (!address.Ok())
    return Probe::Other;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return Probe::Other;
  Probe result;
  if (::connect(fd, address.Get(), address.Size()) == 0 || errno == EAGAIN ||
      errno == EINPROGRESS)
    result = Probe::Listening;
  else if (errno == ECONNREFUSED)
    result = Probe::Stale;
  else if (errno == ENOENT)
    result = Probe::Missing;
  else
    result = Probe::Other;
  ::close(fd);
  return result;
}

std::string SocketPathIn(const std::string& folder, const std::string& name) {
  return folder.empty() ? std::string() : folder + "/" + transport::PortFileName(folder, name);
}

std::string SocketPathFor(const std::string& name) { return SocketPathIn(transport::PortFolder(), name); }

/// The socket path of the port of name that a send of a port of user
/// owner reaches: the folder is checked, not made, since a port lives only
/// in a folder that is already there. As ExistingPortFolder, the folder
/// must be a real folder of that user that nobody else may enter.
std::string TargetSocketPathFor(const std::string& name, uid_t owner);

/// Holds the claim lock of one socket file for a scope.
class ClaimLock {
public:
  explicit ClaimLock(const std::string& socketPath) {
    fd = ::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~ClaimLock() {
    if (fd >= 0)
      ::close(fd); // releases the flock
  }
  ClaimLock(const ClaimLock&) = delete;
  ClaimLock& operator=(const ClaimLock&) = delete;
  bool held() const { return fd >= 0; }

private:
  int fd;
};

void CloseQuietly(int fd) {
  if (fd >= 0)
    ::close(fd);
}

} // namespace

// Datagram reader ---------------------------------------------------------------

DatagramReader::State DatagramReader::add(const char* bytes, std::size_t count) {
  if (tooLong)
    return State::TooLong;
  if (count > cap || buffer.size() > cap - count) {
    tooLong = true;
    std::string().swap(buffer);
    return State::TooLong;
  }
  buffer.append(bytes, count);
  return State::Reading;
}

// Port names and folder ------------------------------------------------------------

namespace transport {

namespace {
/// The folder that holds the port folder; runtime tells whether it is the
/// runtime folder (made by the system) or a cache folder (made on demand).
std::string PortBase(bool& runtime) {
  std::string base = EnvFolder("XDG_RUNTIME_DIR");
  runtime = !base.empty();
  if (runtime)
    return base;
  base = EnvFolder("XDG_CACHE_HOME");
  if (!base.empty())
    return base;
  const std::string home = EnvFolder("HOME");
  return home.empty() ? std::string() : home + "/.cache";
}
} // namespace

std::string PortFolder() {
  bool runtime = false;
  const std::string base = PortBase(runtime);
  if (base.empty())
    return std::string();
  if (!runtime && ::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
    return std::string();
  const std::string folder = base + "/kelvra-talk";
  return EnsurePrivateFolder(folder) ? folder : std::string();
}

} // namespace transport

namespace {
std::string TargetSocketPathFor(const std::string& name, uid_t owner) {
  bool runtime = false;
  std::string path = transport::PortBase(runtime);
  if (path.empty())
    return std::string();
  path += "/kelvra-talk";
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != owner || (st.st_mode & 077) != 0)
    return std::string();
  const std::string file = transport::PortFileName(path, name);
  path += '/';
  path += file;
  return path;
}
} // namespace

namespace transport {

std::string ExistingPortFolder() {
  bool runtime = false;
  const std::string base = PortBase(runtime);
  if (base.empty())
    return std::string();
  const std::string folder = base + "/kelvra-talk";
  return plat::fs::IsPrivateFolder(folder) ? folder : std::string();
}

std::string PortFileName(const std::string& folder, const std::string& name) {
  bool plain = !name.empty() && name[0] != '.' && name.compare(0, 2, "h-") != 0 &&
               !(name.size() >= 5 && name.compare(name.size() - 5, 5, ".lock") == 0) &&
               folder.size() + 1 + name.size() < sizeof(sockaddr_un::sun_path);
  for (char c : name)
    plain = plain && IsSpecifierCharacter(c);
  if (plain)
    return name;
  const std::string prefixed = std::string(kPortPrefix) + name;
  unsigned char digest[20];
  if (!Sha1(prefixed.data(), prefixed.size(), digest))
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string file = "h-";
  for (unsigned char b : digest) {
    file += kHex[b >> 4];
    file += kHex[b & 15];
  }
  return file;
}

bool PeerUid(int fd, uid_t* uid) {
  struct ucred cred = {};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
    return false;
  *uid = cred.uid;
  return true;
}

namespace {
std::mutex gSignalsLock;
std::vector<int> gSignals;
} // namespace

TrafficSignal::TrafficSignal() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd < 0)
    return;
  std::lock_guard<std::mutex> hold(gSignalsLock);
  gSignals.push_back(fd);
}

TrafficSignal::~TrafficSignal() {
  if (fd < 0)
    return;
  {
    std::lock_guard<std::mutex> hold(gSignalsLock);
    std::erase(gSignals, fd);
  }
  ::close(fd);
}

void TrafficSignal::drain() {
  uint64_t count = 0;
  if (fd >= 0)
    (void)!::read(fd, &count, sizeof count);
}

void SignalTraffic() {
  const uint64_t one = 1;
  std::lock_guard<std::mutex> hold(gSignalsLock);
  for (const int fd : gSignals)
    (void)!::write(fd, &one, sizeof one);
}

bool IsListening(const std::string& name) {
  const std::string path = SocketPathFor(name);
  return !path.empty() && ProbeSocket(path) == Probe::Listening;
}

} // namespace transport

// BaseInterAppStream ----------------------------------------------------------------

BaseInterAppStream::BaseInterAppStream(const SoString& streamName)
    : name(streamName), portPrefix(kPortPrefix), portName(streamName) {
  readBuffer = static_cast<char*>(allocate(4096));
  readBufferSize = 4096;
}

BaseInterAppStream::~BaseInterAppStream() {
  ObjectLock hold(*this);
  release(readBuffer);
  readBuffer = nullptr;
}

bool BaseInterAppStream::isEmpty() {
  ObjectLock hold(*this);
  return inputText.length == 0;
}

SoString BaseInterAppStream::readAll() {
  ObjectLock hold(*this);
  SoString text(inputText);
  inputText.assign("", 0);
  return text;
}

bool BaseInterAppStream::isNameFree(const SoString& other) {
  return !transport::IsListening(std::string(other.data, static_cast<std::size_t>(other.length)));
}

// MacInterAppStream -------------------------------------------------------------------

void MacInterAppStream::setPeerUidSource(PeerUidSource source) { gPeerUidSource = source; }

MacInterAppStream::MacInterAppStream(const SoString& streamName) : BaseInterAppStream(streamName) {
  const std::string path = SocketPathFor(std::string(portName.data, static_cast<std::size_t>(portName.length)));
  const plat::app::SocketAddress address(path);
  if (!address.Ok())
    return;
  ClaimLock claim(path);
  if (!claim.held())
    return;
  switch (ProbeSocket(path)) {
  case Probe::Listening:
    return; // another stream, in this or another process, owns the name
  case Probe::Stale: {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || ::unlink(path.c_str()) != 0)
      return;
    break;
  }
  case Probe::Missing:
    break;
  case Probe::Other:
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return;
  struct stat st;
  if (::bind(fd, address.Get(), address.Size()) != 0 || ::listen(fd, 64) != 0 ||
      ::lstat(path.c_str(), &st) != 0) {
    ::close(fd);
    return;
  }
  listenFd = fd;
  ownerUid = ::geteuid();
  socketInode = st.st_ino;
  socketPath = path;
  transport::SignalTraffic(); // a waiter for traffic takes the new port in
}

MacInterAppStream::~MacInterAppStream() {
  ObjectLock hold(*this);
  while (DataRef* ref = queue.removeAt(queue.count - 1)) {
    release(ref->bytes);
    delete ref;
  }
  dropConnections();
  if (listenFd >= 0) {
    ClaimLock claim(socketPath);
    struct stat st;
    // Only our own socket goes: a stale claimant may have replaced it.
    if (::lstat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == socketInode)
      ::unlink(socketPath.c_str());
    ::close(listenFd);
    listenFd = -1;
    transport::SignalTraffic(); // a waiter for traffic lets the port go
  }
}

void MacInterAppStream::dropConnections() {
  while (Connection* c = connections.removeAt(connections.count - 1)) {
    CloseQuietly(c->fd);
    delete c;
  }
}

int MacInterAppStream::rejectedPeerCount() const {
  ObjectLock hold(*this);
  return rejectedPeers;
}

int MacInterAppStream::droppedDatagramCount() const {
  ObjectLock hold(*this);
  return droppedDatagrams;
}

void MacInterAppStream::enqueue(const char* bytes, std::size_t count) {
  if (listenFd < 0 || count == 0 || count > DatagramReader::kMaxDatagram)
    return;
  ObjectLock hold(*this);
  auto* ref = new DataRef;
  ref->bytes = static_cast<char*>(std::malloc(count));
  if (ref->bytes == nullptr) {
    delete ref;
    return;
  }
  std::memcpy(ref->bytes, bytes, count);
  ref->length = static_cast<int32_t>(count);
  queue.append(ref);
}

bool MacInterAppStream::send(const SoString& target, const SoString& text) {
  if (listenFd < 0)
    return false;
  const std::string path =
      TargetSocketPathFor(std::string(target.data, static_cast<std::size_t>(target.length)), ownerUid);
  const plat::app::SocketAddress address(path);
  if (!address.Ok())
    return false;
  ObjectLock serialise(sendLock);
  const auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return false;
  // A full backlog answers EAGAIN: the owner is alive but has not accepted
  // yet, so try again until the time runs out.
  while (::connect(fd, address.Get(), address.Size()) != 0) {
    if (errno != EAGAIN && errno != EINTR) {
      ::close(fd);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const char* at = text.data;
  std::size_t left = static_cast<std::size_t>(text.length);
  while (left > 0) {
    const ssize_t n = ::send(fd, at, left, MSG_NOSIGNAL);
    if (n > 0) {
      at += n;
      left -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno != EAGAIN)
      break;
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (remaining <= 0)
      break;
    pollfd p = {fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(remaining));
  }
  ::close(fd);
  return left == 0;
}

int32_t MacInterAppStream::takeNextDatagram() {
  ObjectLock hold(*this);
  DataRef* ref = queue.removeAt(0);
  if (ref == nullptr)
    return 0;
  char* bytes = ref->bytes;
  const int64_t length = ref->length;
  delete ref;
  if (length > readBufferSize) {
    release(readBuffer);
    readBuffer = nullptr;
    readBufferSize = 0;
    const int64_t size = (length + 1024) & ~int64_t(1023);
    readBuffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
    if (readBuffer == nullptr) {
      release(bytes);
      return 0;
    }
    readBufferSize = static_cast<int32_t>(size);
  }
  for (int64_t i = 0; i < length; ++i)
    readBuffer[i] = bytes[i] == 0 ? '\n' : bytes[i];
  release(bytes);
  return static_cast<int32_t>(length);
}

bool MacInterAppStream::receive() {
  if (listenFd < 0)
    return false;
  ObjectLock hold(*this);
  const int32_t length = takeNextDatagram();
  if (length == 0)
    return false;
  inputText.append(readBuffer, length);
  return true;
}

void MacInterAppStream::collectDescriptors(std::vector<pollfd>& fds, bool& busy) {
  busy = busy || queue.count > 0 || connections.count > 0;
  fds.push_back({listenFd, POLLIN, 0});
  for (int i = 0; i < connections.count; ++i)
    fds.push_back({connections[i]->fd, POLLIN, 0});
}

void MacInterAppStream::addWaitDescriptors(std::vector<pollfd>& fds, bool& busy) {
  ObjectLock hold(*this);
  if (listenFd < 0)
    return;
  watcher = std::this_thread::get_id();
  collectDescriptors(fds, busy);
}

void MacInterAppStream::noteReadiness(const pollfd* fds, std::size_t count) {
  answerBy = std::thread::id();
  // The connections may have changed while the poll ran outside the lock:
  // an answer over other descriptors says nothing of these.
  bool same = listenFd >= 0 && count == std::size_t(connections.count) + 1 && fds[0].fd == listenFd;
  for (int i = 0; same && i < connections.count; ++i)
    same = fds[i + 1].fd == connections[i]->fd;
  if (!same)
    return;
  answer.assign(fds, fds + count);
  answerBy = std::this_thread::get_id();
}

void MacInterAppStream::takeWaitResults(const pollfd* fds, std::size_t count) {
  ObjectLock hold(*this);
  noteReadiness(fds, count);
}

bool MacInterAppStream::waitReadable(int milliseconds) {
  std::vector<pollfd> fds;
  {
    ObjectLock hold(*this);
    if (listenFd < 0)
      return false;
    if (queue.count > 0)
      return true;
    bool busy = false;
    collectDescriptors(fds, busy);
  }
  // Polled outside the lock, so that a pump on another thread goes on; a
  // descriptor it closes meanwhile only ends the wait early.
  int rc;
  do
    rc = ::poll(fds.data(), fds.size(), milliseconds < 0 ? 0 : milliseconds);
  while (rc < 0 && errno == EINTR);
  if (rc >= 0) {
    ObjectLock hold(*this);
    noteReadiness(fds.data(), fds.size());
  }
  return rc > 0;
}

bool MacInterAppStream::pump() { return pumpRounds(true); }

bool MacInterAppStream::pumpOnce() { return pumpRounds(false); }

bool MacInterAppStream::pumpRounds(bool again) {
  if (listenFd < 0)
    return false;
  ObjectLock hold(*this);
  char chunk[65536];
  bool accepted = false;
  // Each round asks which of the port and the open connections have
  // something, without waiting, and takes only from those: an accept that
  // finds nothing costs the kernel a socket made and freed again, many
  // times the question. The first round takes instead the answer of this
  // thread's wait just before over the same descriptors, when there is
  // one: asking again would only repeat it. Any pump uses it up.
  const bool answered = answerBy == std::this_thread::get_id();
  answerBy = std::thread::id();
  for (bool progress = true, first = true; progress && (first || again); first = false) {
    progress = false;
    if (first && answered) {
      ready.swap(answer);
    } else {
      ready.clear();
      ready.push_back({listenFd, POLLIN, 0});
      for (int i = 0; i < connections.count; ++i)
        ready.push_back({connections[i]->fd, POLLIN, 0});
      int rc;
      do
        rc = ::poll(ready.data(), ready.size(), 0);
      while (rc < 0 && errno == EINTR);
      if (rc < 0) // unanswered: try everything, as without the question
        for (pollfd& p : ready)
          p.revents = POLLIN;
    }
    const int known = connections.count; // those polled; any later is new
    if (ready[0].revents != 0) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        progress = true;
        PeerUidSource source = gPeerUidSource.load();
        if (source == nullptr)
          source = &transport::PeerUid;
        uid_t peer = 0;
        if (!source(fd, &peer) || peer != ownerUid) {
          ::close(fd);
          ++rejectedPeers;
        } else {
          auto* c = new Connection;
          c->fd = fd;
          c->lastProgress = std::chrono::steady_clock::now();
          connections.append(c);
          accepted = true;
        }
      }
    }
    const auto now = std::chrono::steady_clock::now();
    // In order of acceptance, so datagrams queue in the order they came.
    for (int i = 0, polled = 0; i < connections.count; ++polled) {
      Connection* c = connections[i];
      // A connection just accepted is read at once: its peer has most
      // often written and closed it already.
      const bool readable = polled >= known || ready[std::size_t(polled) + 1].revents != 0;
      bool done = false;
      bool drop = false;
      for (;;) {
        if (!readable) {
          if (now - c->lastProgress >= kStallTimeout) {
            KelvraCommon::LogString("KelvraTalk: a stalled peer of %s was dropped", name.data);
            drop = true;
          }
          break;
        }
        const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
          progress = true;
          c->lastProgress = now;
          if (c->reader.add(chunk, static_cast<std::size_t>(n)) == DatagramReader::State::TooLong) {
            KelvraCommon::LogString("KelvraTalk: a datagram for %s over %zu bytes was dropped", name.data,
                                    DatagramReader::kMaxDatagram);
            drop = true;
            break;
          }
          continue;
        }
        if (n == 0) {
          done = true;
        } else if (errno == EINTR) {
          continue;
        } else if (errno != EAGAIN) {
          drop = true;
        } else if (now - c->lastProgress >= kStallTimeout) {
          KelvraCommon::LogString("KelvraTalk: a stalled peer of %s was dropped", name.data);
          drop = true;
        }
        break;
      }
      if (!done && !drop) {
        ++i;
        continue;
      }
      if (done) {
        progress = true;
        enqueue(c->reader.bytes().data(), c->reader.bytes().size());
      } else {
        ++droppedDatagrams;
      }
      ::close(c->fd);
      delete connections.removeAt(i);
    }
  }
  // A thread that waits for this port's traffic on a signal (see
  // addWaitDescriptors) now watches what was accepted too. The waiter
  // itself, pumping, gathers its descriptors afresh after the pump.
  if (accepted && watcher != std::thread::id() && watcher != std::this_thread::get_id())
    transport::SignalTraffic();
  return queue.count > 0;
}

} // namespace NbObjects
