//===- platform/app/PlatSingleInstance.h - One copy of a program per user -===//
//
// The first copy of a program with a given id holds a lock file and listens
// on a local (AF_UNIX) socket named by the id; later copies find the lock
// taken, send their message through the socket and wait for the answer.
// Both live in a folder private to the user (see UserFolder), so no other
// user can answer for the running copy or block it, and the running copy
// accepts only peers of its own user. Messages are read on the main loop.
//
//===----------------------------------------------------------------------===//

#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat::app {

class SingleInstance {
public:
  /// The instance of id, with its lock and socket in folder (an empty folder:
  /// copies cannot find each other, and each runs alone).
  SingleInstance(std::string id, std::string folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  const std::string& Id() const;
  const std::string& Folder() const;

  /// True when another copy holds the lock. Takes the lock when it is free.
  bool IsRunning();
  /// Sends message to the running copy and waits at most timeoutMs for its
  /// answer. False when this is the first copy or nobody answered in time.
  bool SendMessage(const std::string& message, int timeoutMs = 5000);
  /// Becomes the running copy (takes the lock and listens); each message a
  /// later copy sends reaches onMessage on the main loop. Does nothing, and
  /// answers false, when another copy holds the lock, the socket cannot be
  /// made or the main loop has not been made yet.
  bool Listen(std::function<void(const std::string&)> onMessage);
  bool IsListening() const;

  /// The user's private folder for locks and sockets: $XDG_RUNTIME_DIR when
  /// it is a folder of this user with mode 0700, else a "<prefix>-<uid>"
  /// folder in $TMPDIR or /tmp that this user owns with mode 0700 (made when
  /// missing); empty when neither will do.
  static std::string UserFolder(const std::string& prefix);

private:
  struct Private;
  std::unique_ptr<Private> d;
};

} // namespace plat::app
