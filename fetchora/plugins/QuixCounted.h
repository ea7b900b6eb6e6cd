//===- fetchora/plugins/QuixCounted.h - Counted plug-in objects -----------===//
//
// The reference counting and base-interface answer every object a source or
// sink plug-in hands to the engine shares. A class derives from
// Counted<Interface> and overrides answer() for the further interface ids it
// gives; objects start at count 0 and are handed out through Counted1().
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PLUGINS_QUIXCOUNTED_H
#define FETCHORA_PLUGINS_QUIXCOUNTED_H

#include "fetchora/engine/QuixInterfaces.h"

#include <atomic>
#include <cstdint>

namespace QuixPlugins {

template <class I> class Counted : public I {
public:
  virtual ~Counted() = default;
  bool QueryInterface(int32_t id, void** out) override
  {
    if (!out)
      return false;
    if (id == kIdFxBase) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return true;
    }
    *out = nullptr;
    return answer(id, out);
  }
  int32_t AddRef() override { return mRefs.fetch_add(1) + 1; }
  int32_t Release() override
  {
    const int32_t now = mRefs.fetch_sub(1) - 1;
    if (now == 0)
      delete this;
    return now;
  }

protected:
  virtual bool answer(int32_t, void**) { return false; }
  template <class T> static bool give(T* object, void** out)
  {
    object->AddRef();
    *out = object;
    return true;
  }

private:
  std::atomic<int32_t> mRefs{0};
};

/// Takes the first reference of a new object for the caller.
template <class T> T* Counted1(T* object)
{
  object->AddRef();
  return object;
}

} // namespace QuixPlugins

#endif // FETCHORA_PLUGINS_QUIXCOUNTED_H
