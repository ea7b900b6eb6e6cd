// XqvCacheable.cpp - the default cacheable and the factory list.
#include "fetchora/engine/xqvcache/XqvCacheable.h"

#include "fetchora/engine/xqvcache/XqvErrors.h"

// Supplies the default cacheable, whose size and validity come from the encoded form it holds, and
// a locked factory list searched by type name.
int XqvCacheable::size() { return encoded_ ? encoded_->count() : 0; }

bool XqvCacheable::verify() { return encoded_ && encoded_->count() != 0; }

PtSmartPointer<XqvBuffer> XqvCacheable::encode(bool) { return encoded_; }

void XqvFactoryManager::add(const PtSmartPointer<XqvCacheableFactory>& factory) {
  PtMutexLocker lock(lock_);
  factories_.push_back(factory);
}

PtSmartPointer<XqvCacheableFactory> XqvFactoryManager::find(const std::string& type) {
  {
    PtMutexLocker lock(lock_);
    for (const auto& factory : factories_)
      if (factory->type() == type)
        return factory;
  }
  // Reached only when no factory matched; the lock is already released at this point.
  throw XqvExFactoryClassNotFound(PT_WHERE, nullptr);
}
