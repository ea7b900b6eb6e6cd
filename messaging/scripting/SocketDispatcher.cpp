//===- messaging/scripting/SocketDispatcher.cpp - TCP sockets for scripts --===//

#include "messaging/scripting/SocketDispatcher.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/runtime/CSystemTime.h"

namespace NbObjects {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// Gives scripts TCP connections and listeners as objects. A script's access reaches MySocket::get,
// put or call by member ID, goes on to the Socket that object owns, and leaves a result code in
// fLastError until a later operation or a put to "error" replaces it. Connected and accepted
// descriptors are non-blocking, so send and receive try first and then wait in WaitFor until a
// deadline. receiveOnce decodes incoming bytes into fInput, and receive hands them out from
// fInputStart on. open and listen both start with closeAll and clearInput, so a Socket holds
// either one connection or a set of listeners, not both.
const NbCore::Encoder* Ascii() {
  return NbCore::Encoder::get("ASCII");
}

double Now() {
  return Tarvo::CSystemTime::Now().Seconds();
}

// Adds O_NONBLOCK to the flags already set instead of replacing them. If the flags cannot be read,
// the descriptor stays as it was.
void MakeNonBlocking(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL, 0);
  if (flags >= 0) {
    ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
  }
}

/// Waits up to seconds for events on descriptor; false when none came.
bool WaitFor(int descriptor, short events, double seconds) {
  pollfd entry{descriptor, events, 0};
  // The added millisecond keeps a short positive wait from rounding to 0, which would turn the
  // callers' loops into busy polling: 0.0004 s gives 0 + 1 = 1 ms, 0.25 s gives 251 ms. Zero or a
  // negative time, as when a deadline has just passed, polls once without waiting.
  const int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1;
  return ::poll(&entry, 1, ms) > 0;
}

} // namespace

// Socket ----------------------------------------------------------------------------------------

Socket::Socket() : fEncoder(Ascii()) {}

// Takes ownership of descriptor: closeAll, run by the destructor at the latest, closes it. The
// delegated default constructor sets fEncoder first, so it is never left uninitialised.
Socket::Socket(int descriptor, const String& encodingName) : Socket() {
  fDescriptor = descriptor;
  MakeNonBlocking(descriptor);
  setEncoding(encodingName);
}

Socket::~Socket() {
  closeAll();
}

// The stored name follows the encoder really chosen, so after an unknown name encodingName() reads
// "UTF-8" and not the text passed in. listen has a different fallback, ASCII.
void Socket::setEncoding(const String& name) {
  if (const NbCore::Encoder* encoder = NbCore::Encoder::get(name.encode().c_str())) {
    fEncoder = encoder;
    fEncodingName = name;
  } else {
    fEncoder = NbCore::Encoder::get("UTF-8");
    fEncodingName = String("UTF-8");
  }
}

bool Socket::binary() const {
  return fEncoder == NbCore::Encoder::get("BINARY");
}

// Also resets host and port, so open and listen must call it before they store their own values.
// fInput is left alone on purpose of the readers: receive calls this through receiveOnce when the
// peer closes, and the text that came before must still be readable. With nothing open it returns
// true.
bool Socket::closeAll() {
  bool ok = true;
  if (fDescriptor != -1) {
    // shutdown stands before "&& ok" so that it runs even when an earlier step has failed; in the
    // other order short-circuiting would skip it.
    ok = ::shutdown(fDescriptor, SHUT_WR) == 0 && ok;
    ::close(fDescriptor);
    fDescriptor = -1;
  }
  for (int listener : fListeners) {
    ok = ::shutdown(listener, SHUT_WR) == 0 && ok;
    ::close(listener);
  }
  fListeners.clear();
  fReady.clear();
  fPort = 0;
  fHost = String();
  return ok;
}

int32_t Socket::open(const String& address) {
  closeAll();
  clearInput();
  fHost = address;
  fPort = 0;
  const std::u16string& text = address.units();
  // A bracketed IPv6 address has colons of its own, so "]:" is looked for first. In "[::1]:80" it
  // is found at 4, which makes colon 5, the host "[::1]" and the port "80". Without brackets the
  // first colon splits, so "host:80" gives 4.
  std::size_t colon = text.find(u"]:");
  colon = colon != std::u16string::npos ? colon + 1 : text.find(u':');
  if (colon == std::u16string::npos) {
    return kSocketBadAddress;
  }
  String host = address.substr(0, colon);
  // getaddrinfo takes an IPv6 address without brackets, so "[::1]" becomes "::1".
  if (!host.empty() && host[0] == u'[') {
    host = host.substr(1);
    if (!host.empty() && host[host.length() - 1] == u']') {
      host = host.substr(0, host.length() - 1);
    }
  }
  const std::string port = address.substr(colon + 1).encode();
  if (port.size() > 30) {
    return kSocketBadAddress;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.encode().c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    return kSocketBadAddress;
  }
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int descriptor = ::socket(a->ai_family, SOCK_STREAM, 0);
    if (descriptor < 0) {
      continue;
    }
    if (::connect(descriptor, a->ai_addr, a->ai_addrlen) == 0) {
      // Set after connect, which therefore blocks until the connection stands or fails; a
      // non-blocking connect would return before its outcome is known.
      MakeNonBlocking(descriptor);
      fDescriptor = descriptor;
    } else {
      ::close(descriptor);
    }
    break;
  }
  ::freeaddrinfo(found);
  return fDescriptor != -1 ? kSocketOK : kSocketBadAddress;
}

int32_t Socket::listen(uint16_t port, const String& encoding) {
  closeAll();
  clearInput();
  fPort = port;
  // An empty name skips the lookup and takes the ASCII branch, as an unknown one does. The choice
  // replaces an encoding set earlier, and accepted sockets inherit it.
  if (const NbCore::Encoder* encoder = encoding.empty() ? nullptr : NbCore::Encoder::get(encoding.encode().c_str())) {
    fEncoder = encoder;
    fEncodingName = encoding;
  } else {
    fEncoder = Ascii();
    fEncodingName = String("ASCII");
  }
  addrinfo hints{};
  // With a null node name, AI_PASSIVE makes getaddrinfo return the wildcard addresses, which is
  // what puts the listeners on every interface.
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(static_cast<unsigned long>(port));
  if (::getaddrinfo(nullptr, service.c_str(), &hints, &found) != 0 || !found) {
    closeAll();
    return kSocketListenFailed;
  }
  // All or nothing: if one address of a usable family cannot get its listener, the loop ends and
  // closeAll below also closes those already opened. Families other than IPv4 and IPv6 are passed
  // over and do not count as failures.
  bool failed = false;
  for (addrinfo* a = found; a && !failed; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) {
      continue;
    }
    const int descriptor = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (descriptor < 0) {
      failed = true;
      break;
    }
    if (a->ai_family == AF_INET6) {
      // Both families listen side by side, as the addresses come.
      const int only = 1;
      ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    // Lets the port be bound again while connections of an earlier listener are still in
    // TIME_WAIT. It has to be set before bind to have an effect.
    const int reuse = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (::bind(descriptor, a->ai_addr, a->ai_addrlen) != 0 || ::listen(descriptor, 5) != 0) {
      ::close(descriptor);
      failed = true;
      break;
    }
    // fListeners and fReady grow together, because accept uses one index for both.
    fListeners.push_back(descriptor);
    fReady.push_back(false);
  }
  ::freeaddrinfo(found);
  if (failed || fListeners.empty()) {
    closeAll();
    return kSocketListenFailed;
  }
  fPort = port;
  return kSocketOK;
}

// Tries one listener per call and returns null at once if nothing is pending there, so a
// connection on another listener is found by a later call. The caller owns the returned socket.
Socket* Socket::accept() {
  if (fListeners.empty()) {
    return nullptr;
  }
  std::size_t chosen = fListeners.size();
  for (std::size_t i = 0; i < fReady.size(); ++i) {
    if (fReady[i]) {
      chosen = i;
      break;
    }
  }
  // No flag is left, so a new round starts. With two listeners the flags go from {false, false} to
  // {false, true} as the first is tried, then to {false, false} as the second is tried, and the
  // third call starts over with the first.
  if (chosen == fListeners.size()) {
    fReady.assign(fListeners.size(), true);
    chosen = 0;
  }
  fReady[chosen] = false;
  const int listener = fListeners[chosen];
  // A pending connection can vanish between poll and accept; on a blocking listener accept would
  // then hang the script thread.
  MakeNonBlocking(listener);
  if (!WaitFor(listener, POLLIN, 0)) {
    return nullptr;
  }
  sockaddr_storage address{};
  socklen_t length = 128;
  const int descriptor = ::accept(listener, reinterpret_cast<sockaddr*>(&address), &length);
  if (descriptor < 0) {
    return nullptr;
  }
  char name[1024];
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, name, sizeof name, nullptr, 0, 0) == 0) {
    fHost = String(name);
  }
  auto* accepted = new Socket(descriptor, fEncodingName);
  // Copies the encoder itself, so the new socket uses the same one as the listener whatever the
  // lookup by name in the constructor returned.
  accepted->fEncoder = fEncoder;
  return accepted;
}

// Asking can change the state: if getpeername fails, the connection is closed and host and port
// are reset. A socket that only listens has no fDescriptor, so it answers false early and keeps
// its listeners.
bool Socket::isConnected() {
  if (fDescriptor == -1) {
    return false;
  }
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fDescriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    return true;
  }
  closeAll();
  return false;
}

void Socket::clearInput() {
  fInput = String();
  fInputStart = 0;
}

// Unread text counts as not at the end, even after the connection has closed. Otherwise MSG_PEEK
// looks at one byte without taking it from the next receive; 0 means the peer has finished
// sending, while -1, as when no data has come yet, gives false.
bool Socket::isAtEnd() {
  if (fInputStart < fInput.length()) {
    return false;
  }
  if (fDescriptor == -1) {
    return true;
  }
  char byte = 0;
  return ::recv(fDescriptor, &byte, 1, MSG_PEEK) == 0;
}

int32_t Socket::send(const String& text, int32_t& sent) {
  sent = 0;
  // A binary socket sends the text untouched; for other encodings convertLF works on a copy, so
  // the caller's text does not change.
  const String converted = binary() ? text : String(text).convertLF(3);
  if (fDescriptor == -1) {
    return kSocketNotConnected;
  }
  // Here 0 stands for "no deadline yet". With timeout 0 it is set to five seconds after the first
  // attempt.
  double deadline = fTimeout > 0 ? Now() + fTimeout : 0;
  const std::string bytes = fEncoder->encode(converted);
  std::size_t done = 0;
  while (true) {
    // send may take part of the data, so the next attempt starts at done: if 1000 of 3000 bytes
    // went, it offers the 2000 from offset 1000. MSG_NOSIGNAL turns a write to a closed connection
    // into an error instead of a SIGPIPE, which by default ends the process.
    const ssize_t n = ::send(fDescriptor, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += std::size_t(n);
      sent += int32_t(n);
    }
    if (deadline == 0) {
      deadline = Now() + 5;
    }
    // Tested before the deadline, so a text that went completely is a success even if time has run
    // out. An empty text succeeds here on the first pass.
    if (done >= bytes.size()) {
      return kSocketOK;
    }
    if (Now() >= deadline) {
      return kSocketTimedOut;
    }
    // A full buffer: wait until it drains a little or the deadline comes.
    WaitFor(fDescriptor, POLLOUT, deadline - Now());
  }
}

// True means that receive may go on judging what it has, which includes the peer's close and an
// attempt that found no data. Unless raw is set, every carriage return is dropped, so "a\r\nb" is
// stored as "a\nb".
bool Socket::receiveOnce(bool raw, bool& sawLineFeed, int32_t& result, bool& closed) {
  char buffer[1024];
  const ssize_t n = ::recv(fDescriptor, buffer, sizeof buffer, 0);
  if (n == 0) {
    closeAll();
    closed = true;
    return true;
  }
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      return true;
    }
    result = kSocketReceiveFailed;
    return false;
  }
  std::string bytes;
  bytes.reserve(std::size_t(n));
  for (ssize_t i = 0; i < n; ++i) {
    if (!raw && buffer[i] == '\r') {
      continue;
    }
    if (!raw && buffer[i] == '\n') {
      sawLineFeed = true;
    }
    bytes += buffer[i];
  }
  // Compares unread characters plus the new undecoded bytes with the cap. On failure fInput keeps
  // what it had, so that text can still be read.
  if (fInput.length() - fInputStart + bytes.size() > kInputCap) {
    result = kSocketReceiveFailed;
    return false;
  }
  // The text already read goes once it is half of what is kept, so that
  // each character is copied a bounded number of times.
  if (fInputStart > 0 && fInputStart >= fInput.length() - fInputStart) {
    // With 1000 characters held and 600 of them read, 600 >= 400 holds: the 400 unread ones move
    // to the front and the start returns to 0.
    fInput = fInput.substr(fInputStart);
    fInputStart = 0;
  }
  fInput += fEncoder->decode(bytes);
  return true;
}

// Makes at least one receive attempt while connected, even if fInput already holds enough, then
// cuts the answer from fInput. Text that came before a failure or time-out is still handed out, so
// out can be non-empty with a non-zero result. After a close, kept text is served until it is used
// up; then the answer is kSocketNotConnected.
int32_t Socket::receive(int32_t count, String& out) {
  out = String();
  if (fInputStart >= fInput.length() && fDescriptor == -1) {
    return kSocketNotConnected;
  }
  const bool hasDeadline = fTimeout > 0;
  const double deadline = hasDeadline ? Now() + fTimeout : 0;
  // A line read needs line feeds without carriage returns, so it filters its input even on a
  // binary socket.
  const bool raw = binary() && count != -1;
  bool sawLineFeed = count == -1 && fInput.find(u'\n', fInputStart) != String::npos;
  int32_t result = kSocketOK;
  while (fDescriptor != -1) {
    bool closed = false;
    if (!receiveOnce(raw, sawLineFeed, result, closed)) {
      break;
    }
    const std::size_t unread = fInput.length() - fInputStart;
    if ((count > 0 && unread >= std::size_t(count)) || (count == 0 && unread != 0) ||
        (count == -1 && sawLineFeed)) {
      break;
    }
    if (closed || !hasDeadline || Now() >= deadline) {
      break;
    }
    WaitFor(fDescriptor, POLLIN, deadline - Now());
  }
  const std::size_t lineFeed = fInput.find(u'\n', fInputStart);
  bool met = true;
  if (count == -1 && lineFeed != String::npos) {
    // The line feed is consumed but not returned: "ab\ncd" gives "ab" and moves the start to 3,
    // leaving "cd".
    out = fInput.substr(fInputStart, lineFeed - fInputStart);
    fInputStart = lineFeed + 1;
  } else {
    const std::size_t unread = fInput.length() - fInputStart;
    const std::size_t take = count > 0 && unread > std::size_t(count) ? std::size_t(count) : unread;
    out = fInput.substr(fInputStart, take);
    fInputStart += take;
    // A count of 0 is met by whatever there is, a positive count by exactly that many characters,
    // and a line read that arrives here found no line feed, so it is not met.
    met = count <= 0 ? count == 0 : out.length() == std::size_t(count);
  }
  if (fInputStart >= fInput.length()) {
    clearInput();
  }
  if (result == kSocketOK && hasDeadline && count != 0 && !met) {
    result = kSocketTimedOut;
  }
  return result;
}

// MySocket ----------------------------------------------------------------------------------

namespace {

// Ties each script name to the MemberID under which get, put and call receive it, so a new member
// needs a row here and a case there.
constexpr NbCore::LivePropertyInfo kSocketRows[] = {
    {"host", MySocket::kHost, 0x41, "string"},
    {"encoding", MySocket::kEncoding, 0x42, "string"},
    {"error", MySocket::kError, 0x42, "string"},
    {"eof", MySocket::kEof, 0x41, "boolean"},
    {"connected", MySocket::kConnected, 0x41, "boolean"},
    {"timeout", MySocket::kTimeout, 0x42, "number"},
    {"open", MySocket::kOpen, 0x45, "boolean,host:string"},
    {"listen", MySocket::kListen, 0x45, "boolean,port:number"},
    {"close", MySocket::kClose, 0x45, "boolean"},
    {"read", MySocket::kRead, 0x45, "string,count:number"},
    {"readln", MySocket::kReadln, 0x45, "string,count:number"},
    {"write", MySocket::kWrite, 0x45, "boolean,text:string"},
    {"writeln", MySocket::kWriteln, 0x45, "boolean,text:string"},
    {"poll", MySocket::kPoll, 0x45, "Socket"},
    {nullptr, 0, 0, nullptr}};

// One table serves all MySocket objects. It is built on first use and not owned by them, which is
// why their destructor drops the pointer without deleting it.
NbCore::LivePropertyManager& SocketTable() {
  static NbCore::LivePropertyManager table(kSocketRows);
  return table;
}

// Joins without a separator, so write("a", "b") sends "ab".
String Joined(const Array& arguments) {
  String text;
  for (uint32_t i = 0; i < arguments.length(); ++i) {
    text += arguments[i].toString();
  }
  return text;
}

} // namespace

MySocket::MySocket(Socket* socket) : LiveObject(String("Socket"), true), fSocket(socket ? socket : new Socket()) {
  fProperties = &SocketTable();
}

MySocket::~MySocket() {
  delete fSocket;
  fProperties = nullptr;
}

// The copy gets a fresh, unconnected socket. Sharing fSocket would make both destructors delete
// it.
int32_t MySocket::clone(LiveObject*& out) {
  try {
    out = new MySocket();
  } catch (const std::bad_alloc&) {
    return -28;
  }
  return 0;
}

int32_t MySocket::get(uint32_t id, Variant& result, Error* error) {
  switch (id) {
  case kHost: result.setString(fSocket->host()); return 0;
  case kEncoding: result.setString(fSocket->encodingName()); return 0;
  case kError: {
    NbCore::Error e;
    const Variant host(fSocket->host());
    // The host goes along as an argument for the error text. Reading does not reset fLastError; a
    // put of any value does.
    e.push(fLastError, &host);
    String text;
    e.getFullText(text);
    result.setString(text);
    return 0;
  }
  case kEof: result.setBool(fSocket->isAtEnd()); return 0;
  case kConnected: result.setBool(fSocket->isConnected()); return 0;
  case kTimeout: result.setInteger(fSocket->timeout()); return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t MySocket::put(uint32_t id, const Variant& value, Error* error) {
  switch (id) {
  case kEncoding: fSocket->setEncoding(value.toString()); return 0;
  case kError: fLastError = 0; return 0;
  case kTimeout: fSocket->setTimeout(value.getInteger()); return 0;
  default: return LiveObject::put(id, value, error);
  }
}

int32_t MySocket::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  switch (id) {
  case kOpen:
    fLastError = fSocket->open(arguments[0].toString());
    // The encoding is applied after a successful open, so a failed one leaves the earlier encoding
    // in place.
    if (fLastError == 0 && arguments.length() > 1) {
      fSocket->setEncoding(arguments[1].toString());
    }
    result.setBool(fLastError == 0);
    return 0;
  case kListen: {
    const int32_t wanted = arguments[0].getInteger();
    // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 here instead of
    // 4464, and 0 becomes 1.
    const uint16_t port = static_cast<uint16_t>(wanted < 1 ? 1 : wanted > 65535 ? 65535 : wanted);
    fLastError = fSocket->listen(port, arguments.length() > 1 ? arguments[1].toString() : String());
    result.setBool(fLastError == 0);
    return 0;
  }
  case kClose:
    fLastError = fSocket->closeAll() ? 0 : kSocketListenFailed;
    result.setBool(fLastError == 0);
    return 0;
  case kRead:
  case kReadln: {
    // read without an argument takes what there is, and any negative count reads a line like
    // readln, which ignores its own argument. The result is text even on failure; the code is
    // found through "error".
    int32_t count = id == kReadln ? -1 : arguments.length() > 0 ? arguments[0].getInteger() : 0;
    if (count < 0) {
      count = -1;
    }
    String text;
    fLastError = fSocket->receive(count, text);
    result.setString(text);
    return 0;
  }
  case kWrite:
  case kWriteln: {
    String text = Joined(arguments);
    if (id == kWriteln) {
      text += u'\n';
    }
    int32_t sent = 0;
    fLastError = fSocket->send(text, sent);
    result.setInteger(sent);
    return 0;
  }
  case kPoll:
    if (Socket* accepted = fSocket->accept()) {
      auto* object = new MySocket(accepted);
      result.setLiveObject(object);
      // Gives up the creating reference once result has the object. The accepted socket now
      // belongs to that object and is deleted with it.
      object->release();
    } else {
      result.setNull();
    }
    return 0;
  default: return LiveObject::call(id, arguments, result, error);
  }
}

// SocketDispatcher ------------------------------------------------------------------------------

SocketDispatcher::SocketDispatcher() = default;

SocketDispatcher::~SocketDispatcher() {
  // The cast checks that the registered factory is a MySocket; a different class under the same
  // name, or none, is left alone.
  if (dynamic_cast<MySocket*>(LiveObject::getFactory(String("Socket")))) {
    RiReravi::Engine::invalidateClassAll(String("Socket"));
    LiveObject::removeFactory(String("Socket"));
  }
}

// Can run for any number of engines: once a MySocket prototype is registered, further calls change
// nothing.
void SocketDispatcher::install(RiReravi::Engine&) {
  if (!dynamic_cast<MySocket*>(LiveObject::getFactory(String("Socket")))) {
    auto* prototype = new MySocket();
    LiveObject::addFactory(prototype, 0x10000);
    prototype->release();
  }
}

} // namespace NbObjects
