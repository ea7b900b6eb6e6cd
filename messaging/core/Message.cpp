//===- messaging/core/Message.cpp -----------------------------------------===//
#include "messaging/core/Message.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <pthread.h>
#include <unistd.h>

#include "messaging/core/MessageGlobals.h"
#include "messaging/core/PlatformServices.h"

namespace NbObjects {
namespace {

constexpr const char* kReservedTypes[] = {"Calyxo", "Debug",  "Receive", "Received",  "Result",  "Error",
                                          "Idle",   "Timeout", "Log",    "Ignore",    "Processed", "Launched"};

/// Names that a custom header may not take plainly in a 2.05 text.
constexpr const char* kEscapedNames[] = {"Sender",        "Sender-ID",     "Target",   "Timeout",
                                         "Type",          "Response-Request", "Timestamp", "Content-Length",
                                         "Serial-Number", "Received",      "Result",   "Error",
                                         "Error-Code",    "@KT>Version"};

/// A text gathered in one buffer that grows by doubling, then copied into
/// a string once: grown in the string's steps of 128 bytes, the text of a
/// message of 40,000 headers was copied anew at each of 3,750 steps (900 MB
/// copied and allocated for 480 KB). The operators add what a string's do.
struct GatheredText {
  std::string bytes;
  GatheredText& operator+=(const char* text) {
    bytes += text;
    return *this;
  }
  GatheredText& operator+=(char c) {
    bytes += c;
    return *this;
  }
  GatheredText& operator+=(const SoString& text) {
    append(text.data, text.length);
    return *this;
  }
  GatheredText& operator+=(long n) {
    SoString written;
    written += n;
    return *this += written;
  }
  void append(const char* text, int length) {
    if (length > 0)
      bytes.append(text, static_cast<std::size_t>(length));
  }
};

template <class Text>
void Line(Text& out, const char* name, const SoString& value) {
  out += name;
  out += ':';
  out += value;
  out += '\n';
}

template <class Text>
void Line(Text& out, const char* name, long value) {
  out += name;
  out += ':';
  out += value;
  out += '\n';
}

bool Equals(const char* a, std::size_t aLength, const char* b) {
  return std::strlen(b) == aLength && std::memcmp(a, b, aLength) == 0;
}

/// Unsigned decimal: leading white space skipped, stops at the first
/// other character, 0 without a digit; kept to 32 bits.
uint32_t ReadNumber(const char* at, const char* end) {
  while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\v' || *at == '\f'))
    ++at;
  uint32_t n = 0;
  for (; at < end && *at >= '0' && *at <= '9'; ++at)
    n = n * 10u + uint32_t(*at - '0');
  return n;
}

std::string KeyOf(const SoString& name) {
  return name.data != nullptr && name.length > 0 ? std::string(name.data, std::size_t(name.length)) : std::string();
}

bool HoldsAny(const char* text, const char* characters) {
  return text != nullptr && std::strpbrk(text, characters) != nullptr;
}

std::atomic<pid_t> gProcessId{0};

/// The process id for the Sender-ID line, asked of the system once (a
/// forked child asks again) rather than for every message written.
long ProcessId() {
  static const bool forgetInChild = pthread_atfork(nullptr, nullptr, [] { gProcessId.store(0); }) == 0;
  pid_t pid = gProcessId.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = ::getpid();
    if (forgetInChild)
      gProcessId.store(pid, std::memory_order_relaxed);
  }
  return static_cast<long>(pid);
}

} // namespace

KelvraTalk::Message::Message()
    : type("Calyxo"), timestamp(static_cast<int32_t>(KelvraTalkUtils::now())), version("2.05") {}

KelvraTalk::Message::Message(const Message& other)
    : SoLockable(), target(other.target), sender(other.sender), timeout(other.timeout), type(other.type),
      responseRequest(other.responseRequest), timestamp(other.timestamp), contentLength(other.contentLength),
      serialNumber(other.serialNumber), received(other.received), result(other.result), error(other.error),
      body(other.body), version(other.version), digestStatus(other.digestStatus),
      digestVerified(other.digestVerified) {
  if (type.length == 0)
    type.assign("Calyxo");
  ObjectLock hold(other);
  Header** tail = &headers;
  for (const Header* h = other.headers; h; h = h->next) {
    *tail = new Header(h->name, h->value);
    headerIndex.emplace(KeyOf(h->name), *tail);
    tail = &(*tail)->next;
  }
}

KelvraTalk::Message::~Message() { clearHeaders(); }

void KelvraTalk::Message::clear() {
  ObjectLock hold(*this);
  clearHeaders();
  target.assign("");
  sender.assign("");
  timeout = 0;
  type.assign("Calyxo");
  responseRequest.assign("");
  timestamp = static_cast<int32_t>(KelvraTalkUtils::now());
  contentLength = 0;
  serialNumber = 0;
  received = result = error = -1;
  body.assign("");
  version.assign("2.05");
  digestStatus.assign("");
  digestVerified = false;
}

void KelvraTalk::Message::clearHeaders() {
  headerIndex.clear();
  while (Header* h = headers) {
    headers = h->next;
    delete h;
  }
}

void KelvraTalk::Message::storeHeader(const char* name, std::size_t nameLength, const char* value,
                                      int valueLength) {
  ObjectLock hold(*this);
  auto [at, added] = headerIndex.try_emplace(std::string(name, nameLength), nullptr);
  if (!added) {
    at->second->value.assign(value, valueLength);
    return;
  }
  auto* h = new Header(name, static_cast<int>(nameLength), value, valueLength);
  h->next = headers;
  headers = h;
  at->second = h;
}

bool KelvraTalk::Message::setHeader(const char* name, const char* value) {
  if (name == nullptr || *name == 0 || HoldsAny(name, ":\r\n") || HoldsAny(value, "\r\n"))
    return false;
  storeHeader(name, std::strlen(name), value, -1);
  return true;
}

bool KelvraTalk::Message::setHeader(const char* name, long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  return setHeader(name, text);
}

SoString KelvraTalk::Message::getHeader(const char* name) const {
  ObjectLock hold(*this);
  if (name == nullptr)
    return SoString();
  const auto at = headerIndex.find(std::string(name));
  return at != headerIndex.end() ? at->second->value : SoString();
}

void KelvraTalk::Message::removeHeader(const char* name) {
  ObjectLock hold(*this);
  for (Header** link = &headers; *link; link = &(*link)->next)
    if ((*link)->name.compare(name) == 0) {
      Header* gone = *link;
      *link = gone->next;
      headerIndex.erase(KeyOf(gone->name));
      delete gone;
      return;
    }
}

bool KelvraTalk::Message::isCustomType(const SoString& type) {
  for (const char* reserved : kReservedTypes)
    if (type.compare(reserved) == 0)
      return false;
  return true;
}

bool KelvraTalk::Message::isCustomType() const { return isCustomType(type); }

bool KelvraTalk::Message::isExpired() const {
  if (timeout > 0 && timestamp > 0)
    return int64_t(KelvraTalkUtils::now()) >= int64_t(timestamp) + timeout;
  return timeout == 0 && type.compare("Ignore") == 0;
}

bool KelvraTalk::Message::isRejected() const {
  return digestStatus.compare("REJECTED") == 0 || digestStatus.compare("NODIGEST") == 0;
}

bool KelvraTalk::Message::toString(SoString& out) const {
  if (target.length == 0 || sender.length == 0)
    return false;
  ObjectLock hold(*this);
  GatheredText text;
  Line(text, "@KT>Version", version);
  Line(text, "Target", target);
  Line(text, "Sender", sender);
  text += "Sender-ID:localhost:mac";
  text += ProcessId();
  text += '\n';
  if (timeout != 0)
    Line(text, "Timeout", static_cast<long>(timeout));
  if (type.length != 0)
    Line(text, "Type", type);
  if (responseRequest.length != 0)
    Line(text, "Response-Request", responseRequest);
  const bool escape = version.length != 0 && version.compare("1.0") != 0 && version.compare("2.0") != 0;
  for (const Header* h = headers; h; h = h->next) {
    bool reserved = false;
    for (const char* name : kEscapedNames)
      reserved = reserved || h->name.compare(name) == 0;
    if (escape && reserved)
      text += "@HDR>";
    Line(text, h->name.data, h->value);
  }
  text += "Timestamp: ";
  text += static_cast<long>(KelvraTalkUtils::now());
  text += '\n';
  Line(text, "Serial-Number", static_cast<long>(serialNumber));
  if (received != -1)
    Line(text, "Received", static_cast<long>(received));
  if (result != -1)
    Line(text, "Result", static_cast<long>(result));
  if (error != -1)
    Line(text, "Error", static_cast<long>(error));
  Line(text, "Content-Length", static_cast<long>(body.length));
  text += '\n';
  text.append(body.data, body.length);
  if (text.bytes.size() > std::size_t(INT32_MAX) - 128)
    throw std::bad_alloc(); // as a string that long would
  const int length = static_cast<int>(text.bytes.size());
  if (KelvraTalkData::MessageGlobals::get().isAddingDigest()) {
    const SoString digest = KelvraTalkData::digest(text.bytes.data(), length);
    // Without a key there is no digest to give, rather than one anybody could make.
    if (digest.length != 0)
      Line(out, "@KT>MD5", digest);
  }
  out.append(text.bytes.data(), length);
  return true;
}

const char* KelvraTalk::Message::fromString(const char* text) {
  ObjectLock hold(*this);
  if (text == nullptr)
    text = "";
  const char* const end = text + std::strlen(text);
  version.assign("1.0");
  if (target.length != 0) {
    clearHeaders();
    timeout = 0;
    contentLength = 0;
    serialNumber = 0;
    received = result = error = -1;
    target.assign("");
    sender.assign("");
    type.assign("");
    responseRequest.assign("");
    body.assign("");
  }
  digestStatus.assign("NODIGEST");
  digestVerified = false;
  bool unescape = true;
  bool digestLine = false; // a "@KT>Digest" line came
  bool md5Taken = false;
  const char* expected = nullptr;
  int expectedLength = 0;
  const char* digested = text;

  const char* at = text;
  bool bodyFollows = false;
  while (at < end) {
    if (*at == '\n') {
      ++at;
      bodyFollows = true;
      break;
    }
    const char* colon = static_cast<const char*>(std::memchr(at, ':', std::size_t(end - at)));
    if (colon == nullptr) {
      at = end;
      break;
    }
    const char* nameStart = at;
    const std::size_t nameLength = std::size_t(colon - at);
    const char* value = colon + 1;
    const char* valueEnd = static_cast<const char*>(std::memchr(value, '\n', std::size_t(end - value)));
    if (valueEnd == nullptr)
      valueEnd = end;
    at = valueEnd < end ? valueEnd + 1 : end;
    const int valueLength = static_cast<int>(valueEnd - value);
    const char* n = nameStart;
    auto is = [&](const char* name) { return Equals(n, nameLength, name); };
    if (is("Version")) {
      version.assign("@KT>");
      version.append(value, valueLength);
    } else if (is("@KT>Version")) {
      version.assign(value, valueLength);
      if (version.length == 0 || version.compare("1.0") == 0 || version.compare("2.0") == 0)
        unescape = false;
    } else if (is("Sender")) {
      sender.assign(value, valueLength);
    } else if (is("Target")) {
      target.assign(value, valueLength);
    } else if (is("Type")) {
      type.assign(value, valueLength);
    } else if (is("Response-Request")) {
      responseRequest.assign(value, valueLength);
    } else if (is("Timeout")) {
      timeout = static_cast<int32_t>(ReadNumber(value, valueEnd));
    } else if (is("Timestamp")) {
      timestamp = static_cast<int32_t>(ReadNumber(value, valueEnd));
    } else if (is("Content-Length")) {
      contentLength = static_cast<int32_t>(ReadNumber(value, valueEnd));
    } else if (is("Serial-Number")) {
      serialNumber = ReadNumber(value, valueEnd);
    } else if (is("Received")) {
      received = static_cast<int32_t>(ReadNumber(value, valueEnd));
    } else if (is("Result")) {
      result = static_cast<int32_t>(ReadNumber(value, valueEnd));
    } else if (is("Error")) {
      error = static_cast<int32_t>(ReadNumber(value, valueEnd));
    } else if (is("@KT>Digest")) {
      digestLine = true;
      digested = at;
    } else if (is("@KT>MD5")) {
      if (!digestLine) {
        md5Taken = true;
        expected = value;
        expectedLength = valueLength;
        digested = at;
      }
    } else {
      const char* headerName = n;
      std::size_t headerLength = nameLength;
      if (unescape && headerLength >= 5 && std::memcmp(headerName, "@HDR>", 5) == 0) {
        headerName += 5;
        headerLength -= 5;
      }
      // A name that ran on over a line cannot be written back as one line.
      if (headerLength != 0 && std::memchr(headerName, '\n', headerLength) == nullptr)
        storeHeader(headerName, headerLength, value, valueLength);
    }
  }
  const char* bodyEnd = at;
  if (bodyFollows) {
    const std::size_t left = std::size_t(end - at);
    const std::size_t wanted = contentLength > 0 ? static_cast<std::size_t>(uint32_t(contentLength)) : 0;
    const std::size_t take = wanted < left ? wanted : left;
    body.assign(at, static_cast<int>(take));
    bodyEnd = at + take;
  }
  if (md5Taken) {
    digestVerified = KelvraTalkData::digestsMatch(
        expected, expectedLength, KelvraTalkData::digest(digested, static_cast<int>(bodyEnd - digested)));
  }
  if (KelvraTalkData::MessageGlobals::get().isVerifying())
    digestStatus.assign(digestVerified ? "" : "REJECTED");
  const char* next = bodyEnd;
  while (next < end && *next == '\n')
    ++next;
  if (timeout > 0 && timestamp == 0)
    timestamp = static_cast<int32_t>(KelvraTalkUtils::now());
  if (type.compare("debug") != 0) {
    struct Notice {
      int32_t* field;
      const char* name;
    };
    const Notice notices[] = {{&received, "Received"}, {&result, "Result"}, {&error, "Error"}};
    for (const Notice& notice : notices) {
      if (*notice.field == -1)
        continue;
      serialNumber = static_cast<uint32_t>(*notice.field);
      *notice.field = -1;
      if (type.compare(notice.name) != 0) {
        SoString folded(notice.name);
        if (isCustomType(type))
          folded += type;
        type = folded;
      }
    }
  }
  return next;
}

} // namespace NbObjects
