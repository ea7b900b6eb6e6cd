//===- platform/app/PlatSingleInstance.cpp - One copy of a program per user ===//

#include "platform/app/PlatSingleInstance.h"
#include "platform/app/PlatSocketAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::app {
namespace {

// A message larger than this is not one of ours.
const uint32_t kMaxCopyMessage = 64 * 1024;
const char kCopyAnswer = 'A';

// Uses lstat, so a symbolic link fails even when it leads to a good folder. Group and other bits
// must all be clear: 0700 passes, while 0750 leaves 050 and fails.
bool IsPrivateSocketFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && path[0] == '/' && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Waits for fd to become ready for events until the deadline.
bool WaitForSocket(int fd, short events, const QDeadlineTimer& deadline) {
  // Polls in slices of at most one second and looks at the deadline before each. A negative
  // remaining time means a deadline that never comes, so it too waits a full slice. An interrupted
  // poll just goes round again.
  for (;;) {
    pollfd p = {fd, events, 0};
    const qint64 left = deadline.remainingTime();
    if (left == 0)
      return false;
    const int r = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left < 0 ? 1000 : left, 1000)));
    // An error or hang-up also counts as ready; the caller's next send or recv then reports it.
    if (r > 0)
      return true;
    if (r < 0 && errno != EINTR)
      return false;
  }
}

bool SendWhole(int fd, const char* data, size_t size, const QDeadlineTimer& deadline) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, a peer that has closed its end would raise SIGPIPE, which by default
    // ends the process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitForSocket(fd, POLLOUT, deadline))
        return false;
    } else {
      return false;
    }
  }
  return true;
}

} // namespace

struct SingleInstance::Private {
  struct Connection {
    QSocketNotifier* notifier = nullptr;
    std::string received;
  };

  std::string id;
  std::string folder;
  std::unique_ptr<QLockFile> lock;
  bool lockHeld = false;
  int listenFd = -1;
  QSocketNotifier* listenNotifier = nullptr;
  // Keyed by descriptor. Each entry keeps the bytes received so far, since one message may arrive
  // over several notifier signals.
  std::map<int, Connection> connections;
  std::function<void(const std::string&)> onMessage;

  std::string SocketPath() const { return folder + "/" + id; }

  bool TryLock() {
    // QLockFile must not be locked again while held, so a lock once taken is remembered and later
    // calls stop here.
    if (lockHeld)
      return true;
    if (!lock) {
      lock = std::make_unique<QLockFile>(QFile::decodeName((folder + "/" + id + ".lock").c_str()));
      // Only a dead owner makes the lock stale, never its age.
      lock->setStaleLockTime(0);
    }
    lockHeld = lock->tryLock(0);
    return lockHeld;
  }

  void AcceptConnections();
  void ReadConnection(int fd);
  void CloseConnection(int fd);
};

SingleInstance::SingleInstance(std::string id, std::string folder) : d(new Private) {
  d->id = std::move(id);
  d->folder = std::move(folder);
}

SingleInstance::~SingleInstance() {
  for (auto& [fd, connection] : d->connections) {
    delete connection.notifier;
    ::close(fd);
  }
  d->connections.clear();
  // The socket file is removed while the lock is still held. Once the lock is free another copy
  // may bind its own socket at this path, and a later unlink would remove that one.
  if (d->listenFd >= 0) {
    delete d->listenNotifier;
    ::close(d->listenFd);
    ::unlink(d->SocketPath().c_str());
  }
  if (d->lockHeld)
    d->lock->unlock();
}

const std::string& SingleInstance::Id() const { return d->id; }
const std::string& SingleInstance::Folder() const { return d->folder; }

std::string SingleInstance::UserFolder(const std::string& prefix) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && IsPrivateSocketFolder(runtime))
    return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  const std::string shared = base + "/" + prefix + "-" + std::to_string(static_cast<unsigned long>(::geteuid()));
  ::mkdir(shared.c_str(), 0700);
  // The result of mkdir is not needed: the folder may exist already, and this check decides in
  // either case whether it will do.
  return IsPrivateSocketFolder(shared) ? shared : std::string();
}

bool SingleInstance::IsRunning() {
  if (d->folder.empty())
    return false;
  // A free lock is taken and kept until this object goes, so other copies see this one as running
  // even before it calls Listen.
  return !d->TryLock();
}

// Sends a four-byte length and the text, then waits for the one-byte answer. Each attempt uses a
// new socket and starts the packet from the beginning; all attempts share one deadline.
bool SingleInstance::SendMessage(const std::string& message, int timeoutMs) {
  if (!IsRunning())
    return false;
  const SocketAddress address(d->SocketPath());
  if (!address.Ok())
    return false;

  std::string packet(4, '\0');
  const uint32_t size = static_cast<uint32_t>(message.size());
  // Lowest byte first, as ReadConnection puts it together: a length of 300 goes out as 2C 01 00
  // 00.
  for (int i = 0; i < 4; ++i)
    packet[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  packet += message;

  const QDeadlineTimer deadline(timeoutMs);
  // The running copy may be between taking the lock and listening: try
  // again until the deadline.
  while (!deadline.hasExpired()) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return false;
    if (::connect(fd, address.Get(), address.Size()) == 0 ||
        (errno == EINPROGRESS && WaitForSocket(fd, POLLOUT, deadline))) {
      char answer = 0;
      const bool answered = SendWhole(fd, packet.data(), packet.size(), deadline) && WaitForSocket(fd, POLLIN, deadline) &&
                            ::recv(fd, &answer, 1, 0) == 1 && answer == kCopyAnswer;
      ::close(fd);
      if (answered)
        return true;
    } else {
      ::close(fd);
    }
    // Pauses 25 ms between attempts, or less near the end: with 10 ms left it sleeps 10.
    QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 25)));
  }
  return false;
}

bool SingleInstance::Listen(std::function<void(const std::string&)> onMessage) {
  // Messages are read on the main loop, which must exist first.
  if (QCoreApplication::instance() == nullptr)
    return false;
  // When already listening this answers true and keeps the first callback; the new one is dropped.
  if (d->listenFd >= 0 || d->folder.empty() || !d->TryLock())
    return d->listenFd >= 0;
  const SocketAddress address(d->SocketPath());
  if (!address.Ok())
    return false;
  // The lock is ours: a socket left by a copy that died is stale.
  ::unlink(d->SocketPath().c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return false;
  if (::bind(fd, address.Get(), address.Size()) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  d->onMessage = std::move(onMessage);
  d->listenFd = fd;
  d->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  // The bare pointer stays good because the destructor deletes the notifier before Private goes.
  Private* p = d.get();
  QObject::connect(d->listenNotifier, &QSocketNotifier::activated, [p] { p->AcceptConnections(); });
  return true;
}

bool SingleInstance::IsListening() const { return d->listenFd >= 0; }

void SingleInstance::Private::AcceptConnections() {
  // Takes every waiting connection until accept4 fails, normally with EAGAIN as the listening
  // socket does not block.
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
      return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
      ::close(fd);
      continue;
    }
    Connection& connection = connections[fd];
    connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(connection.notifier, &QSocketNotifier::activated, [this, fd] { ReadConnection(fd); });
  }
}

void SingleInstance::Private::ReadConnection(int fd) {
  const auto it = connections.find(fd);
  if (it == connections.end())
    return;
  std::string& received = it->second.received;
  char buffer[4096];
  // Reads until the socket is empty. The sender must keep its end open until the answer comes,
  // because end of stream here drops the connection and whatever it has sent.
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      received.append(buffer, static_cast<size_t>(n));
      // Checked while reading, so a peer that keeps sending cannot grow the buffer without end.
      // The 4 is the length prefix.
      if (received.size() > size_t(kMaxCopyMessage) + 4) {
        CloseConnection(fd);
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN)
      break;
    // End of stream or an error before the message was whole.
    CloseConnection(fd);
    return;
  }
  // Too little for the length yet; the bytes stay in the entry until the next signal.
  if (received.size() < 4)
    return;
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i)
    size |= static_cast<uint32_t>(static_cast<unsigned char>(received[i])) << (8 * i);
  if (size > kMaxCopyMessage) {
    CloseConnection(fd);
    return;
  }
  // A 300-byte message is whole at 304 bytes; until then the connection stays open.
  if (received.size() < size_t(size) + 4)
    return;
  // Copied out because CloseConnection erases the entry that received refers to. The answer goes
  // out before onMessage runs, so a slow handler does not use up the sender's timeout.
  const std::string message = received.substr(4, size);
  ::send(fd, &kCopyAnswer, 1, MSG_NOSIGNAL);
  CloseConnection(fd);
  if (onMessage)
    onMessage(message);
}

void SingleInstance::Private::CloseConnection(int fd) {
  const auto it = connections.find(fd);
  if (it == connections.end())
    return;
  // Deleted later: this may run inside the notifier's own signal.
  it->second.notifier->setEnabled(false);
  it->second.notifier->deleteLater();
  // The entry must go along with its descriptor, since the system may give the same number to the
  // next connection.
  connections.erase(it);
  ::close(fd);
}

} // namespace plat::app
