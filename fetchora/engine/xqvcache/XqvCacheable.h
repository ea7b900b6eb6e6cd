// XqvCacheable.h - what the object cache keeps, who receives it and who makes it.
#ifndef FETCHORA_ENGINE_XQVCACHE_XQVCACHEABLE_H
#define FETCHORA_ENGINE_XQVCACHE_XQVCACHEABLE_H

#include "fetchora/engine/xqvcache/XqvCacheKey.h"
#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtSmartPointer.h"

#include <string>
#include <vector>

class PtException;

// A reference-counted object the cache keeps, with its type name and its
// encoded form (the bytes kept in the cache file; null until encoded).
class XqvCacheable : public PtSmartPointerBase {
public:
  explicit XqvCacheable(const std::string& type) : type_(type) {}
  ~XqvCacheable() override = default;

  // Bytes counted against the memory limit: here the encoded length.
  virtual int size();
  // True when an encoded form of a length other than 0 is held.
  virtual bool verify();
  // The encoded form: here the one held.
  virtual PtSmartPointer<XqvBuffer> encode(bool keep);

  const std::string& type() const { return type_; }
  const PtSmartPointer<XqvBuffer>& encoded() const { return encoded_; }
  void setEncoded(const PtSmartPointer<XqvBuffer>& encoded) { encoded_ = encoded; }

protected:
  std::string type_;
  PtSmartPointer<XqvBuffer> encoded_;
};

// Implemented by users of the cache. A hit of find is reported from within
// find on the caller's thread; everything else from the thread that
// finished the work.
class XqvCacheableReceiver : public PtSmartPointerBase {
public:
  virtual void notify(int id, const XqvCacheKey<32>& key, const PtSmartPointer<XqvCacheable>& object) = 0;
  virtual void cancelled(int id, const XqvCacheKey<32>& key) = 0;
  virtual void failed(int id, const XqvCacheKey<32>& key, const PtException& error) = 0;
};

struct XqvPendingReceiver {
  int id;
  XqvCacheKey<32> key;
  PtSmartPointer<XqvCacheableReceiver> receiver;
};

// Makes the objects of one type.
class XqvCacheableFactory : public PtSmartPointerBase {
public:
  // A new object for the key, or null when it cannot be made.
  virtual PtSmartPointer<XqvCacheable> generate(const XqvCacheKey<32>& key) = 0;
  // The object of the key from its encoded form read back from the cache file.
  virtual PtSmartPointer<XqvCacheable> create(const XqvCacheKey<32>& key, const PtSmartPointer<XqvBuffer>& encoded) = 0;
  virtual std::string type() = 0;
};

// The factories of a cache, searched in the order they were added.
class XqvFactoryManager : public PtSmartPointerBase {
public:
  void add(const PtSmartPointer<XqvCacheableFactory>& factory);
  // The first factory of the type; throws XqvExFactoryClassNotFound.
  PtSmartPointer<XqvCacheableFactory> find(const std::string& type);

private:
  PtMutex lock_;
  std::vector<PtSmartPointer<XqvCacheableFactory>> factories_;
};

#endif
