//===- messaging/core/MessageGlobals.cpp ----------------------------------===//
#include "messaging/core/MessageGlobals.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "messaging/core/PlatformServices.h"
#include "messaging/runtime/Sha1.h"

namespace NbObjects::KelvraTalkData {
namespace {

// Makes and keeps the user's message key, computes keyed digests with it and holds the two digest
// switches. digest uses the key in memory when there is one; otherwise CachedOrReadKey asks
// readKey, which reads the key file or makes a random key and publishes it. digestWithKey hashes
// the text, and digestsMatch compares the result with a received one. gKeyLock covers the kept key
// and gGlobalsLock the MessageGlobals object. An empty key stands for failure along this path and
// ends as an empty digest, which digestsMatch rejects.
constexpr off_t kLongestKeyFile = 4096;

std::mutex gKeyLock;
SoString* gCachedKey = nullptr;

std::mutex gGlobalsLock;
MessageGlobals* gGlobals = nullptr;

/// Writes each byte in upper-case hex without a leading zero ("%X") at
/// out, which holds 2 * count; answers the characters written.
std::size_t WriteHex(const unsigned char* bytes, std::size_t count, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A byte below 16 gives one digit and a larger one two: 0x0A becomes "A" and 0x1F becomes
    // "1F", so 16 bytes make 16 to 32 characters.
    if (bytes[i] >= 16)
      out[n++] = kDigits[bytes[i] >> 4];
    out[n++] = kDigits[bytes[i] & 15];
  }
  return n;
}

std::string ToHex(const unsigned char* bytes, std::size_t count) {
  std::string text(count * 2, '\0');
  text.resize(WriteHex(bytes, count, text.data()));
  return text;
}

/// The whole content of an existing key file; false when it is missing.
/// A file of another owner gives an empty key; one of ours open to others
/// is tightened first.
bool ReadKeyFile(const std::string& path, std::string& key) {
  key.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A failure other than a missing file, such as a link refused by O_NOFOLLOW, answers true with
  // an empty key, so readKey gives up instead of making a new key.
  if (fd < 0)
    return errno != ENOENT;
  struct stat st;
  // These checks use the open descriptor, so they apply to the very file that is read below, even
  // if the path is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_size <= kLongestKeyFile;
  if (ok && (st.st_mode & 077) != 0)
    ok = ::fchmod(fd, 0600) == 0;
  if (ok) {
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) {
        if (n < 0 && errno == EINTR)
          continue;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    // A file that shrank during the read leaves the key empty instead of cut short.
    if (got == bytes.size())
      key = bytes;
  }
  ::close(fd);
  return true;
}

/// Writes key as a new file at path, whole or not at all: written to a
/// fresh private file first and linked into place, which fails when
/// another process got there first.
bool PublishKeyFile(const std::string& folder, const std::string& path, const std::string& key) {
  std::string temp = folder + "/.md5-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t put = 0;
  while (ok && put < key.size()) {
    const ssize_t n = ::write(fd, key.data() + put, key.size() - put);
    if (n < 0 && errno == EINTR)
      continue;
    ok = n > 0;
    if (ok)
      put += static_cast<std::size_t>(n);
  }
  // The content is flushed before the link below gives it its final name, so no reader finds a key
  // file that is still being written.
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  ok = ok && ::link(temp.c_str(), path.c_str()) == 0;
  ::unlink(temp.c_str());
  return ok;
}

// Holds gKeyLock during the file access too: threads that arrive without a kept key wait, and the
// first one in can fill gCachedKey for the others.
SoString CachedOrReadKey() {
  std::lock_guard<std::mutex> guard(gKeyLock);
  if (gCachedKey)
    return *gCachedKey;
  SoString key = readKey("md5");
  if (key.length >= 1 && key.length <= 40)
    gCachedKey = new SoString(key);
  return key;
}

} // namespace

SoString readKey(const char* name) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == 0 || name == nullptr || *name == 0 || std::strchr(name, '/'))
    return SoString();
  const std::string folder = std::string(home) + "/.tovik";
  const std::string path = folder + "/" + name;
  std::string key;
  if (ReadKeyFile(path, key))
    return SoString(key.data(), static_cast<int>(key.size()));
  if (!makeFolder(folder.c_str()))
    return SoString();
  unsigned char random[16];
  if (!RandomBytes(random, sizeof random))
    return SoString();
  key = ToHex(random, sizeof random);
  // Losing the race makes the link fail; the second read then takes the winner's key, so both
  // processes end up with the same one.
  if (!PublishKeyFile(folder, path, key) && !(ReadKeyFile(path, key) && !key.empty()))
    return SoString();
  return SoString(key.data(), static_cast<int>(key.size()));
}

SoString digestWithKey(const SoString& key, const char* text, int length) {
  if (key.length == 0)
    return SoString();
  const std::size_t keySize = static_cast<std::size_t>(key.length);
  const std::size_t textSize = length > 0 ? static_cast<std::size_t>(length) : 0;
  unsigned char sha[20];
  // With key "AB" and text "hi" the hashed bytes are "AB+hi+AB". A negative length counts as an
  // empty text.
  if (!Sha1({{key.data, keySize}, {"+", 1}, {text, textSize}, {"+", 1}, {key.data, keySize}}, sha))
    return SoString();
  char hex[2 * sizeof sha];
  return SoString(hex, static_cast<int>(WriteHex(sha, sizeof sha, hex)));
}

SoString digest(const char* text, int length) {
  // The lock covers just the fetch of the pointer, so threads can hash their texts at the same
  // time.
  const SoString* kept;
  {
    std::lock_guard<std::mutex> guard(gKeyLock);
    kept = gCachedKey; // once kept, never replaced or freed
  }
  return kept ? digestWithKey(*kept, text, length) : digestWithKey(CachedOrReadKey(), text, length);
}

SoString digest(const SoString& text) { return digest(text.data, text.length); }

bool digestsMatch(const char* received, int receivedLength, const SoString& computed) {
  // Digests vary in length, from 20 to 40 characters, because leading zeros are dropped; the
  // lengths must agree before the bytes are compared.
  return computed.length > 0 && receivedLength == computed.length &&
         SameBytes(received, computed.data, static_cast<std::size_t>(computed.length));
}

MessageGlobals& MessageGlobals::get() {
  std::lock_guard<std::mutex> guard(gGlobalsLock);
  if (gGlobals == nullptr)
    gGlobals = new MessageGlobals;
  return *gGlobals;
}

// References handed out by get() end here. A later get() makes a fresh object with both switches
// on again.
void MessageGlobals::shutdown() {
  std::lock_guard<std::mutex> guard(gGlobalsLock);
  delete gGlobals;
  gGlobals = nullptr;
}

bool MessageGlobals::isVerifying() const {
  ObjectLock hold(*this);
  return verify != 0;
}

void MessageGlobals::setVerifying(bool on) {
  ObjectLock hold(*this);
  verify = on;
}

bool MessageGlobals::isAddingDigest() const {
  ObjectLock hold(*this);
  return addDigest != 0;
}

void MessageGlobals::setAddingDigest(bool on) {
  ObjectLock hold(*this);
  addDigest = on;
}

} // namespace NbObjects::KelvraTalkData
