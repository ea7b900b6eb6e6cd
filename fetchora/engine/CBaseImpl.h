// CBaseImpl.h - the reference counting that the plug-in objects of the engine and the dialog share.
#ifndef FETCHORA_ENGINE_CBASEIMPL_H
#define FETCHORA_ENGINE_CBASEIMPL_H

#include "fetchora/engine/QuixInterfaces.h"

#include <atomic>
#include <cstdint>

// Implements the three IFxBase operations over the interface I: the object
// starts with one reference, held by its maker; AddRef and Release change
// the count atomically and the release that reaches 0 deletes the object
// once. QueryInterface offers no further interface and leaves out alone.
//
// The virtual destructor is declared here, after every slot of I, so that
// the interface's slots keep the positions a plug-in calls them by.
template <class I> class CBaseImpl : public I {
public:
  CBaseImpl() = default;
  CBaseImpl(const CBaseImpl& other) : I(), mRefCount(other.mRefCount.load()) {}
  // Copies the count, as the objects' assignment does.
  CBaseImpl& operator=(const CBaseImpl& other) {
    mRefCount.store(other.mRefCount.load());
    return *this;
  }
  virtual ~CBaseImpl() = default;

  bool QueryInterface(int32_t, void**) override { return false; }
  int32_t AddRef() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t Release() override {
    const int32_t now = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0) {
      delete this;
      return 0;
    }
    return now;
  }

  int32_t refCount() const { return mRefCount.load(std::memory_order_relaxed); }

private:
  std::atomic<int32_t> mRefCount{1};
};

#endif
