//===- framework/runtime/ProcessEventQueue.cpp ----------------------------===//
#include "framework/runtime/ProcessEventQueue.h"

#include <algorithm>

#include "framework/runtime/CProcessEvent.h"

namespace Tarvo {

namespace {

/// Room for one more without giving up the doubling of the capacity.
template <typename T> void RoomForOne(std::vector<T>& v) {
  // Growing to 2n + 4 gives capacities 0, 4, 12, 28 and so on, so a run of posts copies each place
  // a constant number of times on average. The push_back that follows finds room and cannot throw.
  if (v.size() == v.capacity())
    v.reserve(v.size() * 2 + 4);
}

} // namespace

void ProcessEventQueue::Push(CProcessEvent* event) {
  CMessenger* held[CProcessEvent::kMaxHeld] = {};
  // A negative answer means the event cannot name its messengers. It passes through min unchanged,
  // the loop below does not run, and count stays 0.
  const int named = std::min(event->HeldMessengers(held), CProcessEvent::kMaxHeld);
  // Each messenger once; no null.
  int count = 0;
  // Compacts held in place: count never passes i, so no unread entry is overwritten. {A, null, A,
  // B} becomes A, B with count 2.
  for (int i = 0; i < named; ++i)
    if (held[i] != nullptr && std::find(held, held + count, held[i]) == held + count)
      held[count++] = held[i];

  // Everything that may throw comes before the first change.
  std::vector<Place>* lists[CProcessEvent::kMaxHeld] = {};
  if (named < 0) {
    RoomForOne(fUnnamed);
  } else {
    for (int i = 0; i < count; ++i) {
      // This may add an empty list. Pointers to an unordered_map's values survive later
      // insertions, so the earlier lists[i] stay good even when the table rehashes.
      lists[i] = &fByMessenger[held[i]];
      RoomForOne(*lists[i]);
    }
  }
  Line& line = fLines[event->Priority()];
  const int32_t listed = named < 0 ? 1 : count;
  // The last step that may throw. If it does, only empty lists, an empty line or spare capacity
  // remain, which the lookups and the sweep tolerate.
  line.slots.push_back(Slot{event, listed});

  // With front at 5 and three slots after the push, the new event gets sequence number 7.
  const Place place{event, line.front + line.slots.size() - 1, event->Priority()};
  if (named < 0)
    fUnnamed.push_back(place);
  for (int i = 0; i < count; ++i)
    lists[i]->push_back(place);
  ++fLive;
  fPlaces += listed;
  fLivePlaces += listed;
}

ProcessEventQueue::Line* ProcessEventQueue::FrontLine() {
  for (auto& [priority, line] : fLines) {
    // front moves with each dropped slot, so that seq - front remains the index of every slot
    // behind it.
    while (!line.slots.empty() && line.slots.front().event == nullptr) {
      line.slots.pop_front();
      ++line.front;
    }
    if (!line.slots.empty())
      return &line;
  }
  return nullptr;
}

CProcessEvent* ProcessEventQueue::Front() {
  Line* line = FrontLine();
  return line != nullptr ? line->slots.front().event : nullptr;
}

CProcessEvent* ProcessEventQueue::Pop() {
  Line* line = FrontLine();
  if (line == nullptr)
    return nullptr;
  const Slot slot = line->slots.front();
  line->slots.pop_front();
  ++line->front;
  --fLive;
  // The event's places stay in the index and turn stale here. listed already excludes those that
  // Void removed, so nothing is subtracted twice.
  fLivePlaces -= slot.listed;
  SweepWhenStale();
  return slot.event;
}

ProcessEventQueue::Slot* ProcessEventQueue::At(const Place& place) {
  auto found = fLines.find(place.priority);
  if (found == fLines.end())
    return nullptr;
  Line& line = found->second;
  // The first test must come first: the numbers are unsigned, and a seq below front would wrap to
  // a huge index.
  if (place.seq < line.front || place.seq - line.front >= line.slots.size())
    return nullptr;
  Slot& slot = line.slots[place.seq - line.front];
  return slot.event == place.event ? &slot : nullptr;
}

void ProcessEventQueue::Void(CMessenger* m, std::vector<std::unique_ptr<CProcessEvent>>& voided) {
  struct Told {
    Place place;
    Slot* slot;
  };
  std::vector<Told> told;

  // The places of m leave the index: m's address, reused, is another messenger.
  auto found = fByMessenger.find(m);
  if (found != fByMessenger.end()) {
    std::vector<Place> places = std::move(found->second);
    fByMessenger.erase(found);
    // Stale places count in fPlaces too, so the whole list is subtracted, while fLivePlaces falls
    // only for places that At still finds.
    fPlaces -= places.size();
    told.reserve(places.size() + fUnnamed.size());
    for (const Place& place : places) {
      if (Slot* slot = At(place)) {
        --slot->listed;
        --fLivePlaces;
        told.push_back(Told{place, slot});
      }
    }
  }
  // The unnamed stay listed while they are queued.
  size_t kept = 0;
  for (const Place& place : fUnnamed) {
    if (Slot* slot = At(place)) {
      told.push_back(Told{place, slot});
      fUnnamed[kept++] = place;
    }
  }
  fPlaces -= fUnnamed.size() - kept;
  fUnnamed.resize(kept);

  std::sort(told.begin(), told.end(), [](const Told& a, const Told& b) {
    if (a.place.priority != b.place.priority)
      return a.place.priority > b.place.priority;
    return a.place.seq < b.place.seq;
  });
  // Reserved ahead so that emplace_back cannot throw after a slot has given up its event, which
  // would leave the event without an owner.
  voided.reserve(voided.size() + told.size());
  for (const Told& t : told) {
    CProcessEvent* event = t.slot->event;
    event->VoidMessenger(m);
    if (!event->IsValid()) {
      // The slot itself stays in the deque; erasing it would shift the index of every later
      // sequence number.
      t.slot->event = nullptr;
      --fLive;
      fLivePlaces -= t.slot->listed;
      t.slot->listed = 0;
      voided.emplace_back(event);
    }
  }
  SweepWhenStale();
}

void ProcessEventQueue::SweepWhenStale() {
  // With 10 live places the sweep waits until the index holds more than 84. The 64 keeps a small
  // index from being swept over and over.
  if (fPlaces <= 2 * fLivePlaces + 64)
    return;
  const auto stale = [this](const Place& place) { return At(place) == nullptr; };
  for (auto it = fByMessenger.begin(); it != fByMessenger.end();) {
    std::vector<Place>& places = it->second;
    places.erase(std::remove_if(places.begin(), places.end(), stale), places.end());
    if (places.empty()) {
      it = fByMessenger.erase(it);
    } else {
      if (places.capacity() > 4 * places.size() + 4)
        places.shrink_to_fit();
      ++it;
    }
  }
  fUnnamed.erase(std::remove_if(fUnnamed.begin(), fUnnamed.end(), stale), fUnnamed.end());
  // The table's buckets shrink with it, so that the next sweep costs what
  // is in it.
  fByMessenger.rehash(0);
  fPlaces = fLivePlaces;
}

} // namespace Tarvo
