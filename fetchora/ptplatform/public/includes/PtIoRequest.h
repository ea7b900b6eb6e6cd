//===- fetchora/ptplatform/public/includes/PtIoRequest.h ------------------===//
//
// Asynchronous I/O requests, their completion receivers and queues.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTIOREQUEST_H
#define FETCHORA_PTPLATFORM_PTIOREQUEST_H

#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <atomic>
#include <cstdint>

class PtExSystem;
class PtIoRequest;

// An intrusive, circular, doubly linked list with a sentinel. It owns none of
// its entries; the caller guards it.
class PtIoQueue {
public:
  class Link {
  public:
    Link() : next(nullptr), prev(nullptr) {}
    virtual ~Link() = default;
    Link* next;
    Link* prev;
  };

  PtIoQueue();
  PtIoQueue(const PtIoQueue&) = delete;
  PtIoQueue& operator=(const PtIoQueue&) = delete;

  void push_back(Link* link);
  // Unlinks the first entry; only when count is positive.
  Link* pop_front();
  // Unlinks link when it is in this queue; returns whether it was.
  bool remove(Link* link);
  int size() const { return count; }
  bool empty() const { return count == 0; }

private:
  Link sentinel;
  int count;
};

// Receives the end of a request, on an I/O thread. Several notifications may
// run at once, so a receiver guards its own shared state.
class PtIoNotify : public PtSmartPointerBase {
public:
  PtIoNotify() = default;
  ~PtIoNotify() override = default;
  // The transfer succeeded with bytes bytes (a short count is not retried).
  virtual void completed(PtIoRequest* request, int bytes) = 0;
  // The request was marked cancelled before it completed.
  virtual void cancelled(PtIoRequest* request) = 0;
  // The transfer failed with an operating-system error.
  virtual void failed(PtIoRequest* request, const PtExSystem& error) = 0;
};

// One positioned read or write with its data buffer, allocated as one block.
// The request holds a reference on its notification.
class PtIoRequest : public PtSmartPointerBase, public PtIoQueue::Link {
public:
  enum ReqPri { PriorityLow = 0, PriorityNormal = 1, PriorityHigh = 2 };

  // A request with a size-byte buffer (size 0 to 1 GiB; otherwise
  // PtExSystem EINVAL), priority 2 served first.
  static PtSmartPointer<PtIoRequest> Create(PtIoNotify* notify, int size, ReqPri priority);
  ~PtIoRequest() override;
  static void operator delete(void* block);

  std::int64_t offset; // file position, set by the caller
  PtIoNotify* notify;
  unsigned int capacity; // size of data
  unsigned int length;   // bytes to transfer, capacity at creation
  ReqPri priority;
  std::atomic<bool> done; // set after the notification ran
  bool isRead;
  bool isWrite;
  bool isControl;
  bool issued; // admitted to the active queue
  std::atomic<bool> cancelled;
  unsigned char* data; // capacity bytes directly behind the header

private:
  PtIoRequest(PtIoNotify* notify, int size, ReqPri priority);
};

#endif
