//===- application/webpanels/TbConnection.cpp -----------------------------===//
#include "application/webpanels/TbConnection.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "application/shell/CoreNotifications.h"
#include "application/shell/PApplication.h"
#include "application/webpanels/AppHandler.h"
#include "application/webpanels/RemotePanelRecord.h"
#include "application/webpanels/RequestManager.h"
#include "core/nodes/MessageData.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CThread.h"
#include "framework/runtime/KelvraLog.h"
#include "messaging/transport/InterAppStream.h"
#include "platform/app/PlatSocketAddress.h"

namespace KelvraUI {

namespace {

// Carries records between this process and remote panels over local packet sockets. Initialize
// binds the listener and starts an IoThread, whose loop accepts peers, joins their packets into
// records and hands non-empty bodies to RequestManager. SendMessage runs on the caller's thread
// and writes straight to the connection bound to the target name. Both sides share the LinkState
// from GetLink: its mutex guards the connection list, while a connection's sendMutex keeps writes
// and the close apart. Terminate has to end the thread before it closes the descriptors that the
// thread polls.
constexpr int kSendTimeoutMilliseconds = 10000;

// Held by shared reference from the list, the current poll round and a sender, so the object
// outlives its removal from the list for as long as one of them still uses it.
struct Connection {
  // The number stays here after the close, so a writer must check closed under sendMutex before
  // using it.
  int fd = -1;
  std::string name; // bound by the first record
  // Keeps the packets of a partly received record between poll rounds; touched by the I/O thread
  // alone.
  RecordAssembler assembler;
  std::mutex sendMutex;
  bool closed = false; // under sendMutex
};
using ConnectionRef = std::shared_ptr<Connection>;

class IoThread : public Tarvo::CThread {
public:
  long Run() override;
};

struct LinkState {
  std::mutex mutex; // guards connections, listenFd, wakeFd, thread
  std::vector<ConnectionRef> connections;
  int listenFd = -1;
  // An eventfd. Terminate writes to it to bring the thread out of a poll that has no time-out.
  int wakeFd = -1;
  ino_t socketInode = 0;
  std::string socketPath;
  std::unique_ptr<IoThread> thread;
  // Set once the thread has started and cleared at the beginning of Terminate, so SendMessage can
  // turn callers away without taking the mutex.
  std::atomic<bool> listening{false};
  std::atomic<bool> stopping{false};
  std::atomic<bool> alertPosted{false};
  std::atomic<int> rejectedPeers{0};
  std::atomic<TbConnection::PeerUidSource> peerUidSource{nullptr};
  // Counts over all connections, so the numbers one client sees can have gaps; the first reply is
  // number 1.
  std::atomic<int32_t> replyNumber{0};
};

// The state is never deleted, so a thread still running during static destruction cannot meet a
// destroyed mutex.
LinkState& GetLink() {
  static LinkState* link = new LinkState(); // lives until the process ends
  return *link;
}

// May be called repeatedly: the first call closes, later ones return at the flag. The two locks
// are taken one after the other, not nested, so they impose no lock order on other code.
void CloseConnection(LinkState& link, const ConnectionRef& connection) {
  {
    std::lock_guard<std::mutex> hold(connection->sendMutex);
    if (connection->closed)
      return;
    // Set under the same lock as the close, so a sender cannot write to a descriptor number that
    // the system has meanwhile given to something else.
    connection->closed = true;
    ::close(connection->fd);
  }
  KelvraCommon::LogEvent(Tarvo::CString("CLOSED"));
  std::lock_guard<std::mutex> hold(link.mutex);
  auto& list = link.connections;
  // Callers pass a reference from their own copy of the list; one into link.connections would
  // change while remove shifts the elements.
  list.erase(std::remove(list.begin(), list.end(), connection), list.end());
}

void PostNoCommunicationAlert() {
  LinkState& link = GetLink();
  // exchange returns the former value, so when several threads fail at once exactly one goes on to
  // post.
  if (link.alertPosted.exchange(true))
    return;
  Tarvo::CString text(kNoCommunicationText);
  text.ConvertZString();
  KelvraCore::NoticeRef notice(new KelvraCore::MessageData(text, boost::shared_ptr<void>()));
  if (PApplication* app = PApplication::Get())
    Tarvo::CMessageEvent::Post(CoreAppMessage(1, notice), app, Tarvo::CMessageEvent::kRouteTarget, 0);
}

// Takes one pending peer per poll round. Further ones keep the listener readable, so the next poll
// returns at once for them.
void Accept(LinkState& link) {
  const int fd = ::accept4(link.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0)
    return;
  uid_t uid = 0;
  TbConnection::PeerUidSource source = link.peerUidSource.load();
  const bool known = source != nullptr ? source(fd, &uid) : NbObjects::transport::PeerUid(fd, &uid);
  // Failing to learn the user id refuses the peer just as a different id does: with effective uid
  // 1000, a peer running as 1001 is closed and counted.
  if (!known || uid != ::geteuid()) {
    ++link.rejectedPeers;
    ::close(fd);
    KelvraCommon::LogString("Remote panel connection of another user refused\n");
    return;
  }
  std::lock_guard<std::mutex> hold(link.mutex);
  // Checked under the same hold of the mutex as the insertion. With 32 connections listed the next
  // one is closed; rejectedPeers does not count it.
  if (link.connections.size() >= kMaxRemoteClients) {
    ::close(fd);
    KelvraCommon::LogString("Remote panel connection refused: too many clients\n");
    return;
  }
  auto connection = std::make_shared<Connection>();
  connection->fd = fd;
  link.connections.push_back(connection);
  KelvraCommon::LogEvent(Tarvo::CString("OPENED"));
}

/// Reads what one connection has; false when it is to be closed.
bool ReadConnection(LinkState& link, Connection& connection) {
  // One byte larger than the biggest packet allowed, so an oversized packet shows up as
  // kMaxRecordPacket + 1 bytes or as MSG_TRUNC and cannot pass for a full-sized one.
  static thread_local std::vector<char> buffer(kMaxRecordPacket + 1);
  for (;;) {
    iovec io{buffer.data(), buffer.size()};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    const ssize_t got = ::recvmsg(connection.fd, &header, MSG_DONTWAIT);
    // An empty queue is the normal way out of this loop and keeps the connection; errors other
    // than these three close it.
    if (got < 0)
      return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0)
      return false; // the peer closed
    if ((header.msg_flags & MSG_TRUNC) != 0 || static_cast<size_t>(got) > kMaxRecordPacket)
      return false;
    // Inside the switch, continue goes on to the next packet of the outer loop, while break leaves
    // just the switch and falls to the complete record below.
    switch (connection.assembler.AddPacket(buffer.data(), static_cast<size_t>(got))) {
    case RecordAssembler::Result::Error: return false;
    case RecordAssembler::Result::Incomplete: continue;
    case RecordAssembler::Result::Complete: break;
    }
    RemotePanelRecord record = connection.assembler.Take();
    // An empty name is the mark of an unbound connection, so no record may carry one.
    if (record.name.empty())
      return false;
    if (connection.name.empty()) {
      // Search and binding share one hold of the mutex, because SendMessage reads the names under
      // it from other threads.
      std::lock_guard<std::mutex> hold(link.mutex);
      for (const ConnectionRef& other : link.connections)
        if (other.get() != &connection && other->name == record.name)
          return false; // the name belongs to another connection
      connection.name = record.name;
    } else if (connection.name != record.name) {
      return false;
    }
    // A record without a body has done its work by binding or confirming the name.
    if (record.body.empty())
      continue;
    RemotePanelMessage message;
    message.sender = Tarvo::CString::FromUTF8(record.name);
    message.number = record.number;
    message.mkStart = (record.flags & kRecordMKStart) != 0;
    message.relaunchKV = (record.flags & kRecordRelaunchKV) != 0;
    message.body = std::move(record.body);
    // An exception escaping here would leave Run and stop service for every client, so it is
    // logged and reading goes on.
    try {
      RequestManager::DispatchClientMessage(message);
    } catch (...) {
      KelvraCommon::LogString("Remote panel message failed\n");
    }
  }
}

// Builds the poll set anew each round. Slot 0 is the wake-up, slot 1 the listener, and polled[i]
// sits at fds[i + 2]: with three connections, polled[2] is fds[4].
long IoThread::Run() {
  LinkState& link = GetLink();
  while (!link.stopping.load()) {
    std::vector<pollfd> fds;
    std::vector<ConnectionRef> polled;
    {
      std::lock_guard<std::mutex> hold(link.mutex);
      fds.push_back({link.wakeFd, POLLIN, 0});
      fds.push_back({link.listenFd, POLLIN, 0});
      for (const ConnectionRef& connection : link.connections) {
        fds.push_back({connection->fd, POLLIN, 0});
        polled.push_back(connection);
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (fds[0].revents != 0) {
      // Reading sets the eventfd's counter back to zero; left unread, it would make every later
      // poll return at once.
      uint64_t count = 0;
      (void)!::read(link.wakeFd, &count, sizeof count);
    }
    if (link.stopping.load())
      break;
    // Accept appends to link.connections and not to polled, so the indexes used below still match
    // and the new peer is polled from the next round.
    if ((fds[1].revents & POLLIN) != 0)
      Accept(link);
    for (size_t i = 0; i < polled.size(); ++i) {
      const short events = fds[i + 2].revents;
      if (events == 0)
        continue;
      // POLLIN is served first even when POLLHUP comes with it, so records sent just before the
      // peer hung up are still read; the end of the stream then closes the connection.
      const bool keep = (events & POLLIN) != 0 ? ReadConnection(link, *polled[i]) : false;
      if (!keep || (events & (POLLERR | POLLNVAL)) != 0 ||
          ((events & POLLHUP) != 0 && (events & POLLIN) == 0))
        CloseConnection(link, polled[i]);
    }
  }
  return 0;
}

/// Writes one packet within the send time-out; false when it cannot be.
bool WritePacket(int fd, const std::string& packet) {
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE, which by default
    // would end the process.
    const ssize_t sent = ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(packet.size()))
      return true;
    // A packet goes out whole or not at all, so a short count is treated as failure and the rest
    // is not sent after it.
    if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
      return false;
    // The peer's queue is full; wait up to 10 seconds for room, then try the same packet again.
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, kSendTimeoutMilliseconds) <= 0 || (p.revents & POLLOUT) == 0)
      return false;
  }
}

/// Another process listens on the socket at path.
bool SomebodyListens(const std::string& path) {
  const plat::app::SocketAddress address(path);
  if (!address.Ok())
    return false;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  // A socket file left by a process that is gone refuses the connection, which tells it from one
  // that is being served.
  const bool listening = ::connect(fd, address.Get(), address.Size()) == 0;
  ::close(fd);
  return listening;
}

} // namespace

std::string TbConnection::SocketPath() {
  const std::string folder = NbObjects::transport::PortFolder();
  // Passed on as empty; joining it would give "/remote-panel" in the root folder.
  if (folder.empty())
    return std::string();
  return folder + "/" + kRemotePanelSocketName;
}

// Holds the mutex to the end, so two calls cannot both bind, and the new thread waits for it in
// its first round until the state is complete. A call while a listener exists changes nothing.
void TbConnection::Initialize() {
  LinkState& link = GetLink();
  std::lock_guard<std::mutex> hold(link.mutex);
  if (link.listenFd >= 0)
    return;
  const std::string path = SocketPath();
  if (path.empty()) {
    KelvraCommon::LogString("Cannot create Client from tollbox");
    return;
  }
  struct stat st;
  // lstat judges a symbolic link itself, which is no socket and is therefore left in place.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || SomebodyListens(path)) {
      KelvraCommon::LogString("Cannot open host connection");
      return;
    }
    ::unlink(path.c_str()); // a stale socket of an earlier run
  }
  // A runtime folder too deep for sun_path is reached through a descriptor
  // of the folder, as the messaging ports are.
  const plat::app::SocketAddress address(path);
  const int fd = address.Ok() ? ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
  // The order matters: chmod comes before listen, so nobody can connect until the mode is 0600,
  // and the closing lstat fills st with the new socket's inode for Terminate to compare.
  if (fd < 0 || ::bind(fd, address.Get(), address.Size()) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0 || ::lstat(path.c_str(), &st) != 0) {
    if (fd >= 0)
      ::close(fd);
    KelvraCommon::LogString("Cannot open host connection");
    return;
  }
  link.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  link.listenFd = fd;
  link.socketInode = st.st_ino;
  link.socketPath = path;
  // An earlier Terminate leaves this true, and Run would then return at once.
  link.stopping.store(false);
  link.thread = std::make_unique<IoThread>();
  try {
    link.thread->Start(0);
  } catch (...) {
    link.thread.reset();
    ::close(fd);
    // Back to -1, so a later Initialize tries again instead of taking the link for running.
    link.listenFd = -1;
    ::unlink(path.c_str());
    return;
  }
  link.listening.store(true);
  KelvraCommon::LogEvent(Tarvo::CString("started"));
}

void TbConnection::Terminate() {
  LinkState& link = GetLink();
  std::unique_ptr<IoThread> thread;
  {
    std::lock_guard<std::mutex> hold(link.mutex);
    if (link.listenFd < 0)
      return;
    link.listening.store(false);
    link.stopping.store(true);
    const uint64_t one = 1;
    (void)!::write(link.wakeFd, &one, sizeof one);
    // Moved out so that the thread is ended without the mutex held, as its loop takes that mutex
    // in each round.
    thread = std::move(link.thread);
  }
  if (thread)
    thread->Terminate(0, true);
  std::vector<ConnectionRef> connections;
  {
    std::lock_guard<std::mutex> hold(link.mutex);
    // A copy, because CloseConnection locks the mutex itself and erases from the list.
    connections = link.connections;
  }
  for (const ConnectionRef& connection : connections)
    CloseConnection(link, connection);
  std::lock_guard<std::mutex> hold(link.mutex);
  struct stat st;
  // Only our own socket goes: a later run may have replaced it.
  if (::lstat(link.socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == link.socketInode)
    ::unlink(link.socketPath.c_str());
  ::close(link.listenFd);
  ::close(link.wakeFd);
  // With -1 a second Terminate returns early and Initialize may start the link again.
  link.listenFd = link.wakeFd = -1;
  KelvraCommon::LogEvent(Tarvo::CString("stopped"));
}

bool TbConnection::IsLinkUp() { return GetLink().listening.load(); }

void TbConnection::SendMessage(const Tarvo::CString& target, const Tarvo::CString& text) {
  if (text.IsEmpty() || !IsLinkUp())
    return;
  LinkState& link = GetLink();
  const std::string name = target.UTF8String();
  ConnectionRef connection;
  {
    // The reference taken here keeps the connection alive once the mutex is released, so a slow
    // write does not hold up the list. Names are unique among bound connections, so at most one
    // matches.
    std::lock_guard<std::mutex> hold(link.mutex);
    for (const ConnectionRef& candidate : link.connections)
      if (candidate->name == name)
        connection = candidate;
  }
  if (!connection) {
    KelvraCommon::LogString("Failed to send message");
    return;
  }
  RemotePanelRecord record;
  record.number = ++link.replyNumber;
  record.name = name;
  record.body = text.UTF8String();
  bool written = true;
  {
    // Held over all packets of the record, so replies from two threads to one client cannot
    // interleave.
    std::lock_guard<std::mutex> hold(connection->sendMutex);
    // The I/O thread may have closed it since the lookup; the reply is then dropped without an
    // alert.
    if (connection->closed)
      return;
    for (const std::string& packet : EncodeRecord(record))
      if (!(written = WritePacket(connection->fd, packet)))
        break;
    // A record broken off midway cannot be continued, so the connection is given up. shutdown
    // makes the poll report it, whereas a close here would take the descriptor away beneath that
    // poll.
    if (!written)
      ::shutdown(connection->fd, SHUT_RDWR); // the I/O thread closes it
  }
  if (!written) {
    KelvraCommon::LogString("Failed to send message");
    PostNoCommunicationAlert();
  }
}

// A null source brings back the transport's own lookup; the change applies to peers accepted
// afterwards.
void TbConnection::SetPeerUidSource(PeerUidSource source) { GetLink().peerUidSource.store(source); }

int TbConnection::RejectedPeerCount() { return GetLink().rejectedPeers.load(); }

} // namespace KelvraUI
