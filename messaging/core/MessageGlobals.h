//===- messaging/core/MessageGlobals.h - Message authentication ----------===//
//
// Messages between the suite's programs of one user carry a keyed digest,
// so that a receiver can tell a text written by a process that can read
// the user's key from any other text put on its port. The key is 16
// random bytes written with "%X" each, kept in $HOME/.tovik/md5: the first
// messaging process of the user makes it, every other one reads it.
//
// The key folder is made 0700 and the key file 0600, created exclusively
// without following links and published whole, so a process that loses
// the race to make it reads the winner's key. A key file of another owner
// is refused; one of ours open to others is tightened to 0600. No key
// (HOME empty, no file, no random bytes) gives no digest at all, and a
// receiver that verifies rejects what comes without one.
//
// The digest of a text is SHA-1 of key "+" text "+" key, each byte written
// with "%X". The first key of 1 to 40 characters stays in memory for the
// life of the process; others are read again at every digest.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_CORE_MESSAGEGLOBALS_H
#define MESSAGING_CORE_MESSAGEGLOBALS_H

#include <cstdint>

#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"

namespace NbObjects::KelvraTalkData {

/// The digest of text under the user's key; empty without a key.
SoString digest(const SoString& text);
/// The same for the length bytes at text.
SoString digest(const char* text, int length);
/// The digest of text under key; empty for an empty key.
SoString digestWithKey(const SoString& key, const char* text, int length);
/// Reads or makes the key file called name in $HOME/.tovik; empty when
/// HOME is empty or the key cannot be read or made.
SoString readKey(const char* name);
/// Compares a received digest text with a computed one in constant time;
/// false when either is empty.
bool digestsMatch(const char* received, int receivedLength, const SoString& computed);

/// The process-wide switches: verify the digests of received messages,
/// add a digest line to written ones. Both on by default.
class MessageGlobals : public SoLockable {
public:
  /// The process-wide object, made on first call.
  static MessageGlobals& get();
  /// Deletes the process-wide object.
  static void shutdown();

  bool isVerifying() const;
  void setVerifying(bool on);
  bool isAddingDigest() const;
  void setAddingDigest(bool on);

  uint8_t verify = 1;
  uint8_t addDigest = 1;
};

} // namespace NbObjects::KelvraTalkData

#endif
