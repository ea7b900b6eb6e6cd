//===- messaging/transport/InterAppStream.h - Named local message ports ---===//
//
// The transport under the messaging layer: a stream owns one named port
// for receiving, posts text to another port by name, queues what arrives
// and hands the queued text to its owner. It knows nothing of the message
// format: datagrams are simply concatenated into the input text.
//
// A port is an AF_UNIX stream socket in the user's private folder
// $XDG_RUNTIME_DIR/kelvra-talk (made 0700; a folder that is a symbolic
// link, of another owner or open to others is refused), or
// $XDG_CACHE_HOME/kelvra-talk without a runtime folder: a fixed place a
// peer of the same user can find. The socket's file is the port name when
// it fits and holds only specifier characters, else "h-" and the hex SHA-1
// of the prefixed port name. One owner per name: the socket is bound under
// an flock on "<file>.lock"; a socket file nobody accepts on is stale and
// is claimed.
//
// One connection is one datagram: send connects, writes the bytes and
// closes within 10 seconds. pump accepts and reads without waiting, so
// datagrams arrive only inside the owner's pump. Every connection is asked
// for its peer's credentials, and one of another user than the one that
// opened the port (its effective user then) is closed unread. A
// datagram longer than 64 MiB is dropped and logged, and a peer that makes
// no progress for 10 seconds is dropped.
//
// Locks: the object's lock guards the queue, the input text and the read
// buffer; sendLock alone serialises sends through one stream.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_TRANSPORT_INTERAPPSTREAM_H
#define MESSAGING_TRANSPORT_INTERAPPSTREAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <poll.h>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"

namespace NbObjects {

/// The bytes of one datagram as they arrive over a connection, cut off at
/// a cap (64 MiB by default).
class DatagramReader {
public:
  static constexpr std::size_t kMaxDatagram = std::size_t(64) << 20;
  enum class State { Reading, TooLong };

  explicit DatagramReader(std::size_t cap = kMaxDatagram) : cap(cap) {}
  /// Adds bytes; TooLong (and nothing kept) once the total passes the cap.
  State add(const char* bytes, std::size_t count);
  State state() const { return tooLong ? State::TooLong : State::Reading; }
  std::string& bytes() { return buffer; }

private:
  std::size_t cap;
  std::string buffer;
  bool tooLong = false;
};

class BaseInterAppStream : public SoLockable {
public:
  explicit BaseInterAppStream(const SoString& name);
  ~BaseInterAppStream() override;

  /// True when the input text is empty.
  virtual bool isEmpty();
  /// A copy of the input text, which is emptied.
  virtual SoString readAll();
  /// True when the stream owns its port.
  virtual bool isOpen() = 0;
  /// Posts text as one datagram to the port of target; true when it was
  /// delivered whole.
  virtual bool send(const SoString& target, const SoString& text) = 0;
  /// Moves the oldest queued datagram into the input text, every NUL byte
  /// turned into a line feed; true when one with bytes was moved.
  virtual bool receive() = 0;
  /// Takes what has arrived without waiting; true when datagrams are queued.
  virtual bool pump() = 0;
  /// True when nobody accepts on the port of name.
  virtual bool isNameFree(const SoString& name);

  SoString inputText;
  SoString name;
  char* readBuffer = nullptr;
  int32_t readBufferSize = 0;
  SoString portPrefix;
  SoString portName;
};

class MacInterAppStream : public BaseInterAppStream {
public:
  class DataRef : public SoHeap {
  public:
    char* bytes = nullptr; // malloc'd; whoever takes the DataRef frees it
    int32_t length = 0;
  };
  struct Connection;

  explicit MacInterAppStream(const SoString& name);
  ~MacInterAppStream() override;

  bool isOpen() override { return listenFd >= 0; }
  bool send(const SoString& target, const SoString& text) override;
  bool receive() override;
  bool pump() override;
  /// One pass of pump for a thread that waits on the port between pumps:
  /// what its wait just found (without one, what a question without
  /// waiting finds) is taken, at most one connection accepted and the open
  /// ones read, and the port is not asked again. A connection still in
  /// the backlog keeps the port readable, so the next wait ends at once
  /// and the next pass takes it. True when datagrams are queued.
  bool pumpOnce();
  /// Waits up to milliseconds for a connection or bytes to come (without
  /// taking them); true when something is there to pump.
  bool waitReadable(int milliseconds);
  /// Adds the descriptors a wait for this stream's traffic polls; sets
  /// busy while a connection is open or datagrams are queued. The calling
  /// thread becomes the stream's watcher: a pump on another thread that
  /// accepts a connection then signals traffic (transport::SignalTraffic),
  /// so that the watcher's next wait covers that connection too.
  void addWaitDescriptors(std::vector<pollfd>& fds, bool& busy);
  /// Hands back what the caller's poll found on the count descriptors
  /// that addWaitDescriptors added at fds: the same thread's next pump
  /// takes from those found readable without asking the kernel again.
  /// Ignored when the stream's descriptors changed meanwhile.
  void takeWaitResults(const pollfd* fds, std::size_t count);

  /// Queues one datagram as if it had arrived (what pump does with each
  /// complete connection); ignored for a closed stream.
  void enqueue(const char* bytes, std::size_t count);
  /// Connections closed unread because their peer was another user.
  int rejectedPeerCount() const;
  /// Datagrams dropped for their size or a stalled peer.
  int droppedDatagramCount() const;

  /// Where the peer's user id of an accepted connection comes from;
  /// SO_PEERCRED unless a test sets another source (null: back to it).
  using PeerUidSource = bool (*)(int fd, uid_t* uid);
  static void setPeerUidSource(PeerUidSource source);

  SoVector<DataRef> queue;
  SoLockable sendLock;

private:
  /// The length of the next datagram, copied into readBuffer; 0 for none.
  int32_t takeNextDatagram();
  /// pump's rounds; after the first only while again and a round made
  /// progress.
  bool pumpRounds(bool again);
  void dropConnections();
  void collectDescriptors(std::vector<pollfd>& fds, bool& busy);
  /// Keeps a poll's results over the port and connections for the next
  /// pump on this thread when they still name the same descriptors.
  void noteReadiness(const pollfd* fds, std::size_t count);

  int listenFd = -1;
  uid_t ownerUid = 0;  // the effective user that opened the port
  ino_t socketInode = 0;
  std::string socketPath;
  SoVector<Connection> connections;
  std::vector<pollfd> ready;   // pump's scratch: what each round polls
  std::vector<pollfd> answer;  // a wait's answer over the port and connections
  std::thread::id answerBy;    // the thread whose next pump uses it (none: unused)
  std::thread::id watcher;     // the last thread to wait on a signal for this port
  int rejectedPeers = 0;
  int droppedDatagrams = 0;
};

class InterAppStream : public MacInterAppStream {
public:
  explicit InterAppStream(const SoString& name) : MacInterAppStream(name) {}
  ~InterAppStream() override = default;
};

namespace transport {

/// The private folder of the ports ("" when it cannot be made safely).
std::string PortFolder();
/// The same folder when it is there and private, without making it ("").
std::string ExistingPortFolder();
/// The socket file's name in folder for a port name (without the prefix).
std::string PortFileName(const std::string& folder, const std::string& name);
/// True when somebody accepts on the port of name.
bool IsListening(const std::string& name);
/// The user id of the peer of a connected local socket (SO_PEERCRED);
/// false when it cannot be had.
bool PeerUid(int fd, uid_t* uid);

/// What a thread that waits for traffic also polls: its descriptor turns
/// readable when another thread has changed what the wait should cover (a
/// connection accepted, a message queued, a stop asked for). SignalTraffic
/// wakes every live signal; the waiter drains its own after each wait.
class TrafficSignal {
public:
  TrafficSignal();
  ~TrafficSignal();
  TrafficSignal(const TrafficSignal&) = delete;
  TrafficSignal& operator=(const TrafficSignal&) = delete;
  int descriptor() const { return fd; }
  void drain();

private:
  int fd;
};
void SignalTraffic();

} // namespace transport

} // namespace NbObjects

#endif
