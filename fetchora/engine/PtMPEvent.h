// PtMPEvent.h - an event that threads set and wait for, with flag bits and a closed state.
//
// Takes the place of the system's multiprocessing events: set ORs flag bits
// in and wakes a waiter; wait takes all bits and clears them. Closing the
// event (what deleting it did) ends every wait, present and future, with a
// non-zero result, so no thread stays blocked on an event whose owner is
// going away.
#ifndef FETCHORA_ENGINE_PTMPEVENT_H
#define FETCHORA_ENGINE_PTMPEVENT_H

#include <condition_variable>
#include <cstdint>
#include <mutex>

class PtMPEvent {
public:
  // The result of a wait on a closed event.
  enum { kDeleted = -29295 };

  PtMPEvent() = default;
  PtMPEvent(const PtMPEvent&) = delete;
  PtMPEvent& operator=(const PtMPEvent&) = delete;

  // Adds the bits; nothing once closed.
  void set(uint32_t flags = 1);
  // Waits without limit until bits are set or the event is closed. 0 with
  // the bits taken (in *flags when given), or kDeleted once closed.
  int wait(uint32_t* flags = nullptr);
  // Ends every wait; the event stays closed.
  void close();

private:
  mutable std::mutex mLock;
  std::condition_variable mWake;
  uint32_t mFlags = 0;
  bool mClosed = false;
};

#endif
