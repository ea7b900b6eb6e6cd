//===- framework/runtime/ProcessEventQueue.h - The process's event queue --===//
//
// The queue of process events that CProcess owns and guards with its lock.
//
// Events are taken highest priority first and, within one priority, in
// posting order: one first-in first-out line per priority seen. Posting
// and taking cost a constant amortised time whatever the length.
//
// A messenger going away (Void) is made known only to the queued events
// that named it when they were posted (CProcessEvent::HeldMessengers),
// found through an index by messenger, and to those that could not name
// theirs. An event left invalid is taken out at once: its slot is marked
// empty and skipped when its line reaches it. The index keeps the places
// of events already taken until a sweep drops them; a sweep runs once
// those outnumber the live ones, so its cost is paid by the posts.
//
// Not locked: the owner holds its lock around every call. Nothing here
// runs or deletes an event; taken and voided events go to the caller.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_PROCESSEVENTQUEUE_H
#define FRAMEWORK_RUNTIME_PROCESSEVENTQUEUE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Tarvo {

class CMessenger;
class CProcessEvent;

class ProcessEventQueue {
public:
  ProcessEventQueue() = default;
  ProcessEventQueue(const ProcessEventQueue&) = delete;
  ProcessEventQueue& operator=(const ProcessEventQueue&) = delete;

  /// Queues event behind its equals. When this throws, nothing was queued
  /// and the caller still owns event.
  void Push(CProcessEvent* event);
  /// The event taken next; null when none.
  CProcessEvent* Front();
  /// Takes the next event out; null when none. The caller owns it.
  CProcessEvent* Pop();
  /// Tells m's going away to every queued event that holds it, next to
  /// run first, and moves those left invalid to voided, in that order.
  void Void(CMessenger* m, std::vector<std::unique_ptr<CProcessEvent>>& voided);
  /// The events queued.
  size_t Count() const { return fLive; }

private:
  /// Where an event waits: its priority's line and its sequence number,
  /// which no other event of that line ever has.
  struct Place {
    CProcessEvent* event;
    uint64_t seq;
    signed char priority;
  };
  struct Slot {
    CProcessEvent* event; // null once voided
    int32_t listed;       // places of the index that name it
  };
  struct Line {
    std::deque<Slot> slots;
    uint64_t front = 0; // the sequence number of slots.front()
  };

  Line* FrontLine();
  /// The slot the place names while its event is queued; null otherwise.
  Slot* At(const Place& place);
  /// The index holds as many places again as live ones: drop the stale.
  void SweepWhenStale();

  std::map<signed char, Line, std::greater<>> fLines; // highest first; never erased
  std::unordered_map<const CMessenger*, std::vector<Place>> fByMessenger;
  std::vector<Place> fUnnamed; // events told of every messenger
  size_t fLive = 0;
  size_t fPlaces = 0;     // in the index, stale ones included
  size_t fLivePlaces = 0; // of those, naming a queued event
};

} // namespace Tarvo

#endif
