//===- core/nodes/StringHashTable.h - Fixed-bucket tables keyed by text ---===//
//
// StringHashTable<V> is a chained hash table keyed by Tarvo::CString with a
// bucket count fixed at construction; it never grows or rehashes. The node
// registry (4093 buckets, plain node pointers), the cache relay's live
// elements (8191, shared pointers), each container's index of its children
// by name (2039, shared pointers) and its table of stored record numbers
// (2039, integers) are all instances.
//
// Bucket: the key's HashCode32, unsigned, modulo the bucket count. Keys are
// equal when they have the same bytes (letter case matters). New entries
// go to the head of their chain; replacing a value keeps the entry's place.
//
// Not synchronised: every user guards its table with its owner's lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_STRINGHASHTABLE_H
#define CORE_NODES_STRINGHASHTABLE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "framework/runtime/CBlock.h"
#include "framework/text/CString.h"

namespace KelvraCore {

constexpr uint32_t kNodeRegistryBuckets = 4093;
constexpr uint32_t kCacheRelayBuckets = 8191;
constexpr uint32_t kChildrenIndexBuckets = 2039;

template <class V> class StringHashTable {
public:
  struct Entry {
    Entry* next;
    Tarvo::CString key;
    V value;
    uint32_t hash = 0; // the key's HashCode32, compared before the bytes
  };

  /// Called with each key, its value and the user data; true continues.
  using ForEachFunction = bool (*)(const Tarvo::CString& key, V& value, void* userData);

  /// A bucket count of 0 is taken as 1.
  explicit StringHashTable(uint32_t bucketCount)
      : fBucketCount(bucketCount == 0 ? 1 : bucketCount),
        fBuckets(static_cast<unsigned long>(fBucketCount) * sizeof(Entry*), 0, 1) {}
  StringHashTable(const StringHashTable&) = delete;
  StringHashTable& operator=(const StringHashTable&) = delete;
  ~StringHashTable() { RemoveAll(); }

  uint32_t BucketCount() const { return fBucketCount; }
  int32_t Count() const { return fCount; }

  /// The entry of the key, or null; also the bucket and the entry before
  /// it in the chain (null when it is the first), for removal.
  Entry* Find(const Tarvo::CString& key, uint32_t* bucketOut = nullptr,
              Entry** previousOut = nullptr) const {
    return Find(key, key.HashCode32(), bucketOut, previousOut);
  }
  /// The same with the key's HashCode32 already known.
  Entry* Find(const Tarvo::CString& key, uint32_t hash, uint32_t* bucketOut,
              Entry** previousOut) const {
    const uint32_t bucket = hash % fBucketCount;
    if (bucketOut)
      *bucketOut = bucket;
    Entry* previous = nullptr;
    for (Entry* entry = Buckets()[bucket]; entry != nullptr;
         previous = entry, entry = entry->next) {
      if (entry->hash == hash && SameKey(entry->key, key)) {
        if (previousOut)
          *previousOut = previous;
        return entry;
      }
    }
    if (previousOut)
      *previousOut = nullptr;
    return nullptr;
  }

  /// Adds the key with the value. When the key is there: false, unless
  /// replace is set, which assigns the value in place and answers true.
  bool Insert(const Tarvo::CString& key, const V& value, bool replace) {
    const uint32_t hash = key.HashCode32();
    uint32_t bucket = 0;
    if (Entry* entry = Find(key, hash, &bucket, nullptr)) {
      if (!replace)
        return false;
      entry->value = value;
      return true;
    }
    Entry* entry = new Entry{Buckets()[bucket], key, value, hash};
    Buckets()[bucket] = entry;
    ++fCount;
    return true;
  }

  /// An entry taken out of a table with Detach, owned by the caller.
  struct EntryDeleter {
    void operator()(Entry* entry) const { delete entry; }
  };
  using DetachedEntry = std::unique_ptr<Entry, EntryDeleter>;

  /// Removes the key's entry (hash: the key's HashCode32) and hands it
  /// over whole, key and value, for Adopt by this or another table of the
  /// same kind; null when the key is absent.
  DetachedEntry Detach(const Tarvo::CString& key, uint32_t hash) {
    uint32_t bucket = 0;
    Entry* previous = nullptr;
    Entry* entry = Find(key, hash, &bucket, &previous);
    if (entry == nullptr)
      return DetachedEntry();
    if (previous != nullptr)
      previous->next = entry->next;
    else
      Buckets()[bucket] = entry->next;
    --fCount;
    entry->next = nullptr;
    return DetachedEntry(entry);
  }

  /// Insert with replace of a detached entry's key and value, reusing the
  /// entry: where the key is there its value is assigned in place and the
  /// entry released, else the entry heads its chain.
  void Adopt(DetachedEntry detached) {
    if (!detached)
      return;
    uint32_t bucket = 0;
    if (Entry* entry = Find(detached->key, detached->hash, &bucket, nullptr)) {
      entry->value = std::move(detached->value);
      return;
    }
    Entry* entry = detached.release();
    entry->next = Buckets()[bucket];
    Buckets()[bucket] = entry;
    ++fCount;
  }

  /// Moves the key's value into out and removes the entry; false, leaving
  /// out alone, when the key is absent.
  bool Take(const Tarvo::CString& key, V& out) {
    uint32_t bucket = 0;
    Entry* previous = nullptr;
    Entry* entry = Find(key, &bucket, &previous);
    if (entry == nullptr)
      return false;
    out = std::move(entry->value);
    Unlink(bucket, previous, entry);
    return true;
  }
  /// The key's value, removed from the table; a default V when absent.
  V Take(const Tarvo::CString& key) {
    V out{};
    Take(key, out);
    return out;
  }

  /// Buckets in order, each chain from its head. The function may change
  /// the value it is given but must not remove entries.
  void ForEach(ForEachFunction function, void* userData) {
    for (uint32_t bucket = 0; bucket < fBucketCount; ++bucket) {
      Entry* entry = Buckets()[bucket];
      while (entry != nullptr) {
        Entry* next = entry->next;
        if (!function(entry->key, entry->value, userData))
          return;
        entry = next;
      }
    }
  }

  /// Empties every bucket, releasing keys and values.
  void RemoveAll() {
    for (uint32_t bucket = 0; bucket < fBucketCount; ++bucket) {
      Entry* entry = Buckets()[bucket];
      Buckets()[bucket] = nullptr;
      while (entry != nullptr) {
        Entry* next = entry->next;
        delete entry;
        entry = next;
      }
    }
    fCount = 0;
  }

private:
  Entry** Buckets() const {
    return static_cast<Entry**>(const_cast<Tarvo::CObjectBlock&>(fBuckets).Data());
  }

  uint32_t BucketOf(const Tarvo::CString& key) const { return key.HashCode32() % fBucketCount; }

  static bool SameKey(const Tarvo::CString& a, const Tarvo::CString& b) {
    return a.Bytes() == b.Bytes() &&
           (a.Bytes() == 0 || std::memcmp(a.UTF8Bytes(), b.UTF8Bytes(), a.Bytes()) == 0);
  }

  void Unlink(uint32_t bucket, Entry* previous, Entry* entry) {
    if (previous != nullptr)
      previous->next = entry->next;
    else
      Buckets()[bucket] = entry->next;
    --fCount;
    delete entry;
  }

  uint32_t fBucketCount;
  Tarvo::CObjectBlock fBuckets;
  int32_t fCount = 0;
};

} // namespace KelvraCore

#endif
