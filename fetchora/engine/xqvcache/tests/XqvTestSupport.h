// XqvTestSupport.h - test cacheables, factories and a recording receiver for the object cache's tests.
#ifndef FETCHORA_ENGINE_XQVCACHE_TESTS_XQVTESTSUPPORT_H
#define FETCHORA_ENGINE_XQVCACHE_TESTS_XQVTESTSUPPORT_H

#include "fetchora/engine/xqvcache/XqvManager.h"
#include "fetchora/ptplatform/public/includes/PtException.h"

#include <QString>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The key takes the string's size as its length and needs no terminator.
inline XqvCacheKey<32> Key(const std::string& text) {
  return XqvCacheKey<32>(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
}
inline XqvCacheKey<16> Secondary(const std::string& text) {
  return XqvCacheKey<16>(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
}

// An object whose encoded form is n bytes of one value (n 0 fails to verify).
inline PtSmartPointer<XqvCacheable> Object(int n, unsigned char value = 7, const std::string& type = "t") {
  // The default type "t" is the one the ObjectCache fixture registers its factory under.
  PtSmartPointer<XqvCacheable> object(new XqvCacheable(type));
  std::vector<unsigned char> bytes(size_t(n), value);
  // With n 0 the object has no encoded buffer at all, which is what makes verification fail.
  if (n > 0)
    object->setEncoded(XqvBuffer::Create(n, bytes.data()));
  return object;
}

inline std::string Bytes(const PtSmartPointer<XqvCacheable>& object) {
  // A null object and one without a buffer both read as empty, so a test that expects bytes fails
  // cleanly.
  if (!object || !object->encoded())
    return std::string();
  return std::string(reinterpret_cast<const char*>(object->encoded()->bytes()), size_t(object->encoded()->count()));
}

// Makes objects of its type: generate answers what the function says, create
// wraps the bytes read back.
class TestFactory : public XqvCacheableFactory {
public:
  explicit TestFactory(std::string type) : type_(std::move(type)) {}
  PtSmartPointer<XqvCacheable> generate(const XqvCacheKey<32>& key) override {
    {
      // Workers may generate at the same time, so the count is locked. make runs outside the lock
      // and must be set before a worker can reach it.
      std::lock_guard<std::mutex> g(lock);
      ++generated;
    }
    // Without a make function the result is 40 bytes of value 1, which verifies.
    return make ? make(key) : Object(40, 1, type_);
  }
  // The key is ignored, and objects read back are not counted in generated.
  PtSmartPointer<XqvCacheable> create(const XqvCacheKey<32>&, const PtSmartPointer<XqvBuffer>& encoded) override {
    PtSmartPointer<XqvCacheable> object(new XqvCacheable(type_));
    object->setEncoded(encoded);
    return object;
  }
  std::string type() override { return type_; }

  std::function<PtSmartPointer<XqvCacheable>(const XqvCacheKey<32>&)> make;
  std::mutex lock;
  int generated = 0;

private:
  std::string type_;
};

// One call to a receiver. The object is set only for "notify" and the text only for "failed".
struct Heard {
  std::string kind;
  int id;
  XqvCacheKey<32> key;
  PtSmartPointer<XqvCacheable> object;
  QString text;
};

// Keeps every call in order of arrival. Calls may come from worker threads while the test reads,
// so both sides take the lock and readers get a copy.
class Recorder : public XqvCacheableReceiver {
public:
  void notify(int id, const XqvCacheKey<32>& key, const PtSmartPointer<XqvCacheable>& object) override {
    add({"notify", id, key, object, {}});
  }
  void cancelled(int id, const XqvCacheKey<32>& key) override { add({"cancelled", id, key, {}, {}}); }
  void failed(int id, const XqvCacheKey<32>& key, const PtException& e) override {
    // The text is copied here, since the exception is only lent for the length of the call.
    add({"failed", id, key, {}, QString::fromUtf16(reinterpret_cast<const char16_t*>(e.what()))});
  }
  // Waits without a time limit, so a call that never comes hangs the test. The result holds
  // everything heard so far, which may be more than n.
  std::vector<Heard> waitFor(size_t n) {
    std::unique_lock<std::mutex> g(lock_);
    changed_.wait(g, [&] { return heard_.size() >= n; });
    return heard_;
  }
  // Never waits, so it shows what was heard on the calling thread, or that nothing more has come.
  std::vector<Heard> now() {
    std::lock_guard<std::mutex> g(lock_);
    return heard_;
  }

private:
  void add(Heard h) {
    {
      std::lock_guard<std::mutex> g(lock_);
      heard_.push_back(std::move(h));
    }
    // Signalled after the lock is released, so a woken waiter can take it at once.
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Heard> heard_;
};

#endif
