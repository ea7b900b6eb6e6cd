//===- fetchora/ptplatform/gui/PtModelSharedMemoryBase.h ------------------===//
//
// Base of the models' shared data blocks: the selection list and the
// media-id lists share their data through it, copied on write.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTMODELSHAREDMEMORYBASE_H
#define FETCHORA_PTPLATFORM_GUI_PTMODELSHAREDMEMORYBASE_H

#include <atomic>

// A data block shared by copy-on-write values. The count starts at 0; each
// holder adds 1 atomically; the release that takes it from 1 deletes the
// block.
class PtModelSharedMemoryBase {
public:
  PtModelSharedMemoryBase() : mRefCount(0) {}
  PtModelSharedMemoryBase(const PtModelSharedMemoryBase&) : mRefCount(0) {}
  PtModelSharedMemoryBase& operator=(const PtModelSharedMemoryBase&) = delete;
  virtual ~PtModelSharedMemoryBase() = default;

  int incRefCount() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Returns the new count, 0 when the block was deleted.
  int decRefCount() {
    const int before = mRefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
      delete this;
      return 0;
    }
    return before - 1;
  }
  int getRefCount() const { return mRefCount.load(std::memory_order_acquire); }

private:
  std::atomic<int> mRefCount;
};

#endif
