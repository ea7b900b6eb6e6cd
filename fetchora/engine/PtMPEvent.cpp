// PtMPEvent.cpp - setting, waiting for and closing an event.
#include "fetchora/engine/PtMPEvent.h"

// The waiter is woken with the lock held: it cannot return from wait (and
// destroy an event of its own, on its stack) before the notification is over.
void PtMPEvent::set(uint32_t flags)
{
  std::lock_guard<std::mutex> guard(mLock);
  if (mClosed)
    return;
  mFlags |= flags;
  mWake.notify_one();
}

int PtMPEvent::wait(uint32_t* flags)
{
  std::unique_lock<std::mutex> guard(mLock);
  mWake.wait(guard, [this] { return mFlags != 0 || mClosed; });
  if (mClosed)
    return kDeleted;
  if (flags)
    *flags = mFlags;
  mFlags = 0;
  return 0;
}

void PtMPEvent::close()
{
  std::lock_guard<std::mutex> guard(mLock);
  mClosed = true;
  mWake.notify_all();
}
