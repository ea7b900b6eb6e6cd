//===- fetchora/ptplatform/source/PtIoDevice.cpp --------------------------===//
//
// Request queues, admission by priority and completion of asynchronous I/O.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtIoDevice.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtSysLog.h"

#include <cerrno>
#include <exception>
#include <new>

//===-- PtIoQueue ----------------------------------------------------------===//

PtIoQueue::PtIoQueue() : count(0) {
  // The list is circular and an empty queue is a sentinel linked to itself, so insertion and
  // removal need no special case for the ends.
  sentinel.next = &sentinel;
  sentinel.prev = &sentinel;
}

void PtIoQueue::push_back(Link* link) {
  link->prev = sentinel.prev;
  link->next = &sentinel;
  sentinel.prev->next = link;
  sentinel.prev = link;
  ++count;
}

// The queue must not be empty; issueNext_ tests empty() under the same lock before it calls this.
PtIoQueue::Link* PtIoQueue::pop_front() {
  Link* link = sentinel.next;
  remove(link);
  return link;
}

bool PtIoQueue::remove(Link* link) {
  // A null next marks a link that is in no queue, which is why removal clears both pointers below.
  if (!link || link == &sentinel || !link->next)
    return false;
  // A link is in at most one queue; make sure it is in this one.
  bool found = false;
  for (Link* l = sentinel.next; l != &sentinel; l = l->next) {
    if (l == link) {
      found = true;
      break;
    }
  }
  if (!found)
    return false;
  link->prev->next = link->next;
  link->next->prev = link->prev;
  link->next = nullptr;
  link->prev = nullptr;
  --count;
  return true;
}

//===-- PtIoRequest --------------------------------------------------------===//

namespace {
// The largest size accepted, 1073741824 bytes; Create refuses one byte more.
const int MaxRequestSize = 1 << 30;
}

// The buffer starts right behind the header, so this constructor is valid only in a block
// allocated with room for both, as Create does.
PtIoRequest::PtIoRequest(PtIoNotify* notify, int size, ReqPri priority)
    : offset(0), notify(notify), capacity(static_cast<unsigned int>(size)),
      length(static_cast<unsigned int>(size)), priority(priority), done(false), isRead(false),
      isWrite(false), isControl(false), issued(false), cancelled(false),
      data(reinterpret_cast<unsigned char*>(this + 1)) {
  if (notify)
    notify->incRefCount();
}

PtIoRequest::~PtIoRequest() {
  if (notify)
    notify->decRefCount();
}

// The block is larger than the object and came from the global operator new, so it goes back
// through the unsized global delete.
void PtIoRequest::operator delete(void* block) { ::operator delete(block); }

PtSmartPointer<PtIoRequest> PtIoRequest::Create(PtIoNotify* notify, int size, ReqPri priority) {
  if (size < 0 || size > MaxRequestSize || priority < PriorityLow || priority > PriorityHigh)
    throw PtExSystem(EINVAL, PT_WHERE, nullptr);
  // Header, buffer and 2 spare bytes in one block.
  void* block = ::operator new(sizeof(PtIoRequest) + static_cast<std::size_t>(size) + 2);
  PtIoRequest* request;
  try {
    request = new (block) PtIoRequest(notify, size, priority);
  } catch (...) {
    ::operator delete(block);
    throw;
  }
  return PtSmartPointer<PtIoRequest>(request);
}

//===-- PtIoDevice ---------------------------------------------------------===//

PtIoDevice::PtIoDevice(int maxActiveReads, int maxActiveWrites)
    : handle(-1), maxActiveReads(maxActiveReads), maxActiveWrites(maxActiveWrites) {}

PtIoDevice::~PtIoDevice() = default;

void PtIoDevice::read(const PtSmartPointer<PtIoRequest>& request) { submit(request, true); }

void PtIoDevice::write(const PtSmartPointer<PtIoRequest>& request) { submit(request, false); }

// Either issues the request at once or parks it under its priority when the active queue is full.
// With a limit of 2 reads, a third read waits in pendingReads until completeRequest_ frees a
// place.
void PtIoDevice::submit(const PtSmartPointer<PtIoRequest>& request, bool reads) {
  PtIoRequest* r = request.get();
  if (!r)
    throw PtExSystem(EINVAL, PT_WHERE, nullptr);
  // These two references live until completeRequest_.
  incRefCount();
  bool issueNow = false;
  {
    PtMutexLocker lock(mutex);
    r->incRefCount();
    r->isRead = reads;
    r->isWrite = !reads;
    PtIoQueue& active = reads ? activeReads : activeWrites;
    // The size test and the insertion happen under one lock, so two threads cannot both take the
    // last place.
    if (active.size() < (reads ? maxActiveReads : maxActiveWrites)) {
      r->issued = true;
      active.push_back(r);
      issueNow = true;
    } else {
      (reads ? pendingReads : pendingWrites)[r->priority].push_back(r);
    }
  }
  if (!issueNow)
    return;
  // The lock is released by now, because completion takes the same mutex.
  try {
    if (reads)
      issueRead_(r);
    else
      issueWrite_(r);
  } catch (...) {
    {
      PtMutexLocker lock(mutex);
      (reads ? activeReads : activeWrites).remove(r);
      r->issued = false;
    }
    // completeRequest_ will not run for this request, so its two references are dropped here; the
    // caller learns of the failure from the exception, not through notify.
    r->decRefCount();
    decRefCount();
    throw;
  }
}

// Moves at most one parked request into the active queue and issues it. Control requests set
// neither flag and admit nothing.
void PtIoDevice::issueNext_(bool reads, bool writes) {
  if (!reads && !writes)
    return;
  PtIoRequest* next = nullptr;
  {
    PtMutexLocker lock(mutex);
    PtIoQueue& active = reads ? activeReads : activeWrites;
    PtIoQueue* pending = reads ? pendingReads : pendingWrites;
    if (active.size() >= (reads ? maxActiveReads : maxActiveWrites))
      return;
    // Higher priorities go first, and requests of equal priority leave in the order they came.
    // Create has checked the priority range that indexes these queues.
    for (int priority = 2; priority >= 0 && !next; --priority) {
      if (!pending[priority].empty())
        next = static_cast<PtIoRequest*>(pending[priority].pop_front());
    }
    if (!next)
      return;
    next->issued = true;
    active.push_back(next);
  }
  try {
    if (reads)
      issueRead_(next);
    else
      issueWrite_(next);
  } catch (const PtExSystem& e) {
    // Completing it admits the next one in its turn.
    completeRequest_(next, e.error, 0);
  }
}

void PtIoDevice::completeRequest_(PtIoRequest* request, int error, int bytes) {
  // Hold both for the call, then drop the references of the submission.
  PtSmartPointer<PtIoDevice> self(this);
  PtSmartPointer<PtIoRequest> held(request);
  // The smart pointers above keep both objects alive to the end of the call, although these may be
  // the last other references.
  request->decRefCount();
  decRefCount();

  // The finished request leaves its active queue before the next one is
  // admitted, so a request parked meanwhile is never left behind with
  // nothing in flight to admit it.
  bool wasCancelled;
  {
    PtMutexLocker lock(mutex);
    if (request->isRead)
      activeReads.remove(request);
    if (request->isWrite)
      activeWrites.remove(request);
    if (request->isControl)
      activeControls.remove(request);
    wasCancelled = request->cancelled;
  }
  // This runs before the notification below, so a next request that fails at once is notified
  // ahead of this one.
  issueNext_(request->isRead, request->isWrite);

  PtSmartPointer<PtIoNotify> notify(request->notify);
  try {
    if (notify) {
      // Cancellation wins over the result: a cancelled request that finished with error 0 is still
      // reported as cancelled.
      if (wasCancelled) {
        notify->cancelled(request);
      } else if (error == 0) {
        notify->completed(request, bytes);
      } else {
        PtExSystem failure(error, PT_WHERE, nullptr);
        notify->failed(request, failure);
      }
    }
  } catch (const PtException& e) {
    // Exceptions of the notification end here in the log, so they cannot skip the last step or
    // reach the code that reported the completion.
    PtSysLogEvent(PtEventIoNotifyException, e.what());
  } catch (const std::exception& e) {
    PtSysLogEvent(PtEventIoNotifyException, e.what());
  } catch (...) {
    PtSysLogEvent(PtEventIoNotifyException, "UNHANDLED EXCEPTION IN I/O COMPLETION NOTIFICATION!");
  }
  // Set last, so done means that the notification has returned too.
  request->done = true;
}
