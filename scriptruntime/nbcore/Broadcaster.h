//===- scriptruntime/nbcore/Broadcaster.h - Messages between live objects -===//
//
// A Broadcaster sends numbered messages to the Listeners that listen to it.
// Every live object is both: it broadcasts 'loIw' when it is invalidated and
// 'DELE' when it is destroyed, so that an object that keeps a pointer to
// another without holding a reference can let go of it in time.
//
// Neither side owns the other. Each keeps the pointers of the other side and
// takes itself out of them when it is destroyed, so a listener is never
// called through a freed broadcaster nor the reverse. A listener may stop
// listening, or start listening to others, while it is being notified.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_BROADCASTER_H
#define SCRIPTRUNTIME_NBCORE_BROADCASTER_H

#include <cstdint>
#include <vector>

namespace NbCore {

class Broadcaster;
class Listener;

/// Broadcast sent by a live object that is being destroyed.
constexpr uint32_t kMsgDeleted = 0x44454C45;     // 'DELE'
/// Broadcast sent by a live object that has been invalidated.
constexpr uint32_t kMsgInvalidated = 0x6C6F4977; // 'loIw'

struct Message {
  uint32_t id;
  Broadcaster* sender;
  void* data;
};

class Broadcaster {
public:
  Broadcaster() = default;
  Broadcaster(const Broadcaster&) = delete;
  Broadcaster& operator=(const Broadcaster&) = delete;
  virtual ~Broadcaster();

  /// Sends the message to every listener, in the order they came; one that
  /// stops listening before its turn is skipped.
  void broadcast(uint32_t id, void* data = nullptr);
  bool hasListener(const Listener* listener) const;
  std::size_t listenerCount() const { return fListeners.size(); }

private:
  friend class Listener;
  std::vector<Listener*> fListeners;
};

class Listener {
public:
  Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  virtual ~Listener();

  /// Listening twice to one broadcaster is listening once.
  void listenTo(Broadcaster* broadcaster);
  void stopListening(Broadcaster* broadcaster);
  void stopListeningToAll();
  bool isListeningTo(const Broadcaster* broadcaster) const;

  /// Called for each message of a broadcaster this listens to; answers
  /// whether the message was handled.
  virtual bool notify(const Message& message) = 0;

private:
  friend class Broadcaster;
  /// isListeningTo for a broadcaster that is alive.
  bool isListeningToLive(const Broadcaster* broadcaster) const;
  std::vector<Broadcaster*> fSources;
};

} // namespace NbCore

#endif
