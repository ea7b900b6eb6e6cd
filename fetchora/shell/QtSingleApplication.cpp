// QtSingleApplication.cpp - single-instance lock and local message socket.
#include "fetchora/shell/QtSingleApplication.h"

#include "fetchora/ptplatform/public/includes/PtTempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A message larger than this is not one of ours.
const quint32 kMaxMessage = 64 * 1024;
const char kAnswer = 'A';

bool IsPrivateFolder(const QByteArray& path)
{
  struct stat st;
  return !path.isEmpty() && path.startsWith('/') && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool MakeAddress(const QString& path, sockaddr_un& address)
{
  const QByteArray bytes = QFile::encodeName(path);
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

// Waits for fd to become ready for events until the deadline.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
  for (;;) {
    pollfd p = {fd, events, 0};
    const qint64 left = deadline.remainingTime();
    if (left == 0)
      return false;
    const int r = ::poll(&p, 1, static_cast<int>(qMin<qint64>(left, 1000)));
    if (r > 0)
      return true;
    if (r < 0 && errno != EINTR)
      return false;
  }
}

bool WriteAll(int fd, const char* data, size_t size, const QDeadlineTimer& deadline)
{
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLOUT, deadline))
        return false;
    } else {
      return false;
    }
  }
  return true;
}

} // namespace

struct QtSingleApplication::Private {
  struct Connection {
    QSocketNotifier* notifier = nullptr;
    QByteArray received;
  };

  QString id;
  QString folder;
  std::unique_ptr<QLockFile> lock;
  bool lockHeld = false;
  int listenFd = -1;
  QSocketNotifier* listenNotifier = nullptr;
  std::map<int, Connection> connections;

  QString socketPath() const { return folder + QLatin1Char('/') + id; }

  bool tryLock()
  {
    if (lockHeld)
      return true;
    if (!lock) {
      lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + id + QStringLiteral(".lock"));
      // Only a dead owner makes the lock stale, never its age.
      lock->setStaleLockTime(0);
    }
    lockHeld = lock->tryLock(0);
    return lockHeld;
  }
};

QtSingleApplication::QtSingleApplication(const QString& id, int& argc, char** argv)
    : QApplication(argc, argv), d(new Private)
{
  d->id = id;
  d->folder = socketFolder();
}

QtSingleApplication::~QtSingleApplication()
{
  for (auto& [fd, connection] : d->connections) {
    delete connection.notifier;
    ::close(fd);
  }
  d->connections.clear();
  if (d->listenFd >= 0) {
    delete d->listenNotifier;
    ::close(d->listenFd);
    ::unlink(QFile::encodeName(d->socketPath()).constData());
  }
  if (d->lockHeld)
    d->lock->unlock();
}

const QString& QtSingleApplication::id() const
{
  return d->id;
}

QString QtSingleApplication::socketFolder()
{
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (IsPrivateFolder(runtime))
    return QFile::decodeName(runtime);

  QByteArray base = qgetenv("TMPDIR");
  if (!base.startsWith('/'))
    base = "/tmp";
  const QByteArray shared = base + "/fetchora-" + QByteArray::number(static_cast<qulonglong>(::geteuid()));
  ::mkdir(shared.constData(), 0700);
  if (IsPrivateFolder(shared))
    return QFile::decodeName(shared);

  try {
    return QFile::decodeName(PtPrivateTempFolder().c_str());
  } catch (...) {
    return QString();
  }
}

bool QtSingleApplication::isRunning()
{
  if (d->folder.isEmpty())
    return false;
  return !d->tryLock();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
  if (!isRunning())
    return false;
  sockaddr_un address;
  if (!MakeAddress(d->socketPath(), address))
    return false;

  const QByteArray text = message.toUtf8();
  QByteArray packet(4, '\0');
  const quint32 size = static_cast<quint32>(text.size());
  for (int i = 0; i < 4; ++i)
    packet[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  packet += text;

  const QDeadlineTimer deadline(timeout);
  // The running copy may be between taking the lock and listening: try
  // again until the deadline.
  while (!deadline.hasExpired()) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline))) {
      char answer = 0;
      const bool answered = WriteAll(fd, packet.constData(), static_cast<size_t>(packet.size()), deadline) &&
                            WaitFor(fd, POLLIN, deadline) && ::recv(fd, &answer, 1, 0) == 1 && answer == kAnswer;
      ::close(fd);
      if (answered)
        return true;
    } else {
      ::close(fd);
    }
    QThread::msleep(static_cast<unsigned long>(qBound<qint64>(1, deadline.remainingTime(), qint64(25))));
  }
  return false;
}

void QtSingleApplication::initialize(bool)
{
  if (d->listenFd >= 0 || d->folder.isEmpty() || !d->tryLock())
    return;
  sockaddr_un address;
  if (!MakeAddress(d->socketPath(), address))
    return;
  // The lock is ours: a socket left by a copy that died is stale.
  ::unlink(address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return;
  }
  d->listenFd = fd;
  d->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(d->listenNotifier, &QSocketNotifier::activated, this, [this] { acceptConnections(); });
}

bool QtSingleApplication::isListening() const
{
  return d->listenFd >= 0;
}

void QtSingleApplication::acceptConnections()
{
  for (;;) {
    const int fd = ::accept4(d->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
      return;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
      ::close(fd);
      continue;
    }
    Private::Connection& connection = d->connections[fd];
    connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(connection.notifier, &QSocketNotifier::activated, this, [this, fd] { readConnection(fd); });
  }
}

void QtSingleApplication::readConnection(int fd)
{
  const auto it = d->connections.find(fd);
  if (it == d->connections.end())
    return;
  QByteArray& received = it->second.received;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      received.append(buffer, n);
      if (received.size() > static_cast<qsizetype>(kMaxMessage) + 4) {
        closeConnection(fd);
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN)
      break;
    // End of stream or an error before the message was whole.
    closeConnection(fd);
    return;
  }
  if (received.size() < 4)
    return;
  quint32 size = 0;
  for (int i = 0; i < 4; ++i)
    size |= static_cast<quint32>(static_cast<unsigned char>(received[i])) << (8 * i);
  if (size > kMaxMessage) {
    closeConnection(fd);
    return;
  }
  if (received.size() < static_cast<qsizetype>(size) + 4)
    return;
  const QString message = QString::fromUtf8(received.constData() + 4, static_cast<qsizetype>(size));
  ::send(fd, &kAnswer, 1, MSG_NOSIGNAL);
  closeConnection(fd);
  emit messageReceived(message);
}

void QtSingleApplication::closeConnection(int fd)
{
  const auto it = d->connections.find(fd);
  if (it == d->connections.end())
    return;
  // Deleted later: this may run inside the notifier's own signal.
  it->second.notifier->setEnabled(false);
  it->second.notifier->deleteLater();
  d->connections.erase(it);
  ::close(fd);
}
