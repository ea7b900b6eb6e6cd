//===- messaging/scripting/SocketDispatcher.h - TCP sockets for scripts ----===//
//
// The script class "Socket": a script connects to "host:port" (an IPv6
// address may stand in square brackets before the colon), or listens on a
// port on every interface, reads and writes text in a chosen encoding and
// takes incoming connections by polling. NbObjects::Socket wraps the BSD
// sockets (getaddrinfo, IPv4 and IPv6); MySocket is the script object
// over one; SocketDispatcher registers the class with the engine.
//
// Result codes: 0 success, 50 no connection, 52 a listening or closing
// step failed, 56 the address cannot be resolved or connected, 58 the
// time-out ran out, 59 receiving failed. No member throws: a failure is
// kept as the socket's error and read back as text through "error".
//
// read and write keep to the socket's timeout (seconds, 10 at first); with
// timeout 0 a read takes what one receive gives, and a write still gives
// up after 5 s of a full send buffer. Connecting blocks until the system
// gives up. Unread text is capped at 64 MiB per socket (beyond it a read
// fails with 59). Listening descriptors are kept in an array and visited
// in turn, one per poll, with poll(2); no descriptor number indexes a
// fixed set.
//
// Only the thread that runs scripts uses sockets; nothing is locked.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_SOCKETDISPATCHER_H
#define MESSAGING_SCRIPTING_SOCKETDISPATCHER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace NbObjects {

/// Result codes of socket operations.
enum SocketResult : int32_t {
  kSocketOK = 0,
  kSocketNotConnected = 50,
  kSocketListenFailed = 52,
  kSocketBadAddress = 56,
  kSocketTimedOut = 58,
  kSocketReceiveFailed = 59,
};

class Socket {
public:
  Socket();
  /// Over an accepted descriptor (made non-blocking).
  Socket(int descriptor, const NbCore::String& encodingName);
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  /// Connects to "host:port"; see the header comment.
  int32_t open(const NbCore::String& address);
  /// Listens on port on every interface with the encoding (ASCII when
  /// the name is unknown).
  int32_t listen(uint16_t port, const NbCore::String& encoding);
  /// Closes the connection and every listener; unread text stays. False
  /// when a shutdown failed.
  bool closeAll();
  /// count > 0: up to count characters; 0: what there is; -1: one line.
  int32_t receive(int32_t count, NbCore::String& out);
  /// Sends text; sent counts the bytes that went.
  int32_t send(const NbCore::String& text, int32_t& sent);
  /// One pending connection as a new socket; null when none.
  Socket* accept();
  bool isConnected();
  bool isAtEnd();

  /// Sets the encoding; an unknown name takes the library's default
  /// (UTF-8).
  void setEncoding(const NbCore::String& name);
  const NbCore::String& encodingName() const { return fEncodingName; }
  const NbCore::String& host() const { return fHost; }
  int32_t timeout() const { return fTimeout; }
  void setTimeout(int32_t seconds) { fTimeout = seconds < 0 ? 0 : seconds; }
  uint16_t port() const { return fPort; }
  std::size_t listenerCount() const { return fListeners.size(); }

  /// Unread text beyond which a read fails.
  static constexpr std::size_t kInputCap = 64u << 20;

private:
  bool binary() const;
  /// Forgets all received text.
  void clearInput();
  /// One recv into fInput; false when the loop must end (failure).
  bool receiveOnce(bool raw, bool& sawLineFeed, int32_t& result, bool& closed);

  NbCore::String fHost;
  NbCore::String fEncodingName{"ASCII"};
  NbCore::String fInput;
  /// Where the unread text of fInput starts: a read moves it on instead of
  /// copying what is left, which made reading a text line by line
  /// quadratic in its length.
  std::size_t fInputStart = 0;
  std::vector<bool> fReady; // by listener position: not yet tried this round
  const NbCore::Encoder* fEncoder;
  int fDescriptor = -1;
  std::vector<int> fListeners;
  int32_t fTimeout = 10;
  uint16_t fPort = 0;
};

/// A script object of class "Socket".
class MySocket : public NbCore::LiveObject {
public:
  enum MemberID : uint32_t {
    kHost = 1,
    kEncoding,
    kError,
    kEof,
    kConnected,
    kTimeout,
    kOpen,
    kListen,
    kClose,
    kRead,
    kReadln,
    kWrite,
    kWriteln,
    kPoll,
  };
  /// Over socket (owned); null makes a new one.
  explicit MySocket(Socket* socket = nullptr);
  ~MySocket() override;

  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  Socket* socket() const { return fSocket; }
  int32_t lastError() const { return fLastError; }

private:
  Socket* fSocket;
  int32_t fLastError = 0;
};

/// Gives every engine the class "Socket" (registered once, for all).
class SocketDispatcher final : public RiReravi::Dispatcher {
public:
  SocketDispatcher();
  ~SocketDispatcher() override;
  void install(RiReravi::Engine& engine) override;
};

} // namespace NbObjects

#endif
