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
// A chain is kept as an array of its keys' hashes beside an array of its
// entries' addresses, so a search reads one short run of hashes and then
// only the entry whose hash matches.
//
// Not synchronised: every user guards its table with its owner's lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_STRINGHASHTABLE_H
#define CORE_NODES_STRINGHASHTABLE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "framework/text/CString.h"

namespace KelvraCore {

constexpr uint32_t kNodeRegistryBuckets = 4093;
constexpr uint32_t kCacheRelayBuckets = 8191;
constexpr uint32_t kChildrenIndexBuckets = 2039;

template <class V> class StringHashTable {
public:
  struct Entry {
    Tarvo::CString key;
    uint32_t hash = 0; // the key's HashCode32
    V value;
  };

  /// Called with each key, its value and the user data; true continues.
  using ForEachFunction = bool (*)(const Tarvo::CString& key, V& value, void* userData);

  /// A bucket count of 0 is taken as 1.
  explicit StringHashTable(uint32_t bucketCount)
      : fBucketCount(bucketCount == 0 ? 1 : bucketCount), fBuckets(new Bucket[fBucketCount]()) {}
  StringHashTable(const StringHashTable&) = delete;
  StringHashTable& operator=(const StringHashTable&) = delete;
  ~StringHashTable() { RemoveAll(); }

  uint32_t BucketCount() const { return fBucketCount; }
  int32_t Count() const { return fCount; }

  /// The entry of the key, or null; also the bucket and the entry before
  /// it in the chain (null when it is the first).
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
    const Bucket& b = fBuckets[bucket];
    const uint32_t at = IndexOf(b, key, hash);
    if (previousOut)
      *previousOut = at != kAbsent && at + 1 < b.count ? b.Entries()[at + 1] : nullptr;
    return at != kAbsent ? b.Entries()[at] : nullptr;
  }

  /// Starts fetching the chain of a key with this HashCode32, for a Find,
  /// Insert, Detach or Adopt to come; no other effect.
  void PrefetchChain(uint32_t hash) const {
    const Bucket& b = fBuckets[hash % fBucketCount];
    if (b.count != 0) {
      __builtin_prefetch(b.Hashes());
      __builtin_prefetch(b.Entries());
    }
  }

  /// Adds the key with the value. When the key is there: false, unless
  /// replace is set, which assigns the value in place and answers true.
  bool Insert(const Tarvo::CString& key, const V& value, bool replace) {
    const uint32_t hash = key.HashCode32();
    Bucket& b = fBuckets[hash % fBucketCount];
    const uint32_t at = IndexOf(b, key, hash);
    if (at != kAbsent) {
      if (!replace)
        return false;
      b.Entries()[at]->value = value;
      return true;
    }
    Append(b, hash, new Entry{key, hash, value});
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
    Bucket& b = fBuckets[hash % fBucketCount];
    const uint32_t at = IndexOf(b, key, hash);
    if (at == kAbsent)
      return DetachedEntry();
    DetachedEntry detached(b.Entries()[at]);
    Unlink(b, at);
    return detached;
  }

  /// Insert with replace of a detached entry's key and value, reusing the
  /// entry: where the key is there its value is assigned in place and the
  /// entry released, else the entry heads its chain.
  void Adopt(DetachedEntry detached) {
    if (!detached)
      return;
    Bucket& b = fBuckets[detached->hash % fBucketCount];
    const uint32_t at = IndexOf(b, detached->key, detached->hash);
    if (at != kAbsent) {
      b.Entries()[at]->value = std::move(detached->value);
      return;
    }
    const uint32_t hash = detached->hash;
    Append(b, hash, detached.release());
  }

  /// Moves the key's value into out and removes the entry; false, leaving
  /// out alone, when the key is absent.
  bool Take(const Tarvo::CString& key, V& out) {
    const uint32_t hash = key.HashCode32();
    Bucket& b = fBuckets[hash % fBucketCount];
    const uint32_t at = IndexOf(b, key, hash);
    if (at == kAbsent)
      return false;
    Entry* entry = b.Entries()[at];
    out = std::move(entry->value);
    Unlink(b, at);
    delete entry;
    return true;
  }
  /// The key's value, removed from the table; a default V when absent.
  V Take(const Tarvo::CString& key) {
    V out{};
    Take(key, out);
    return out;
  }

  /// Buckets in order, each chain from its head. The function may change
  /// the value it is given but must not add or remove entries.
  void ForEach(ForEachFunction function, void* userData) {
    for (uint32_t bucket = 0; bucket < fBucketCount; ++bucket) {
      const Bucket& b = fBuckets[bucket];
      for (uint32_t i = b.count; i-- > 0;) {
        Entry* entry = b.Entries()[i];
        if (!function(entry->key, entry->value, userData))
          return;
      }
    }
  }

  /// Empties every bucket, releasing keys and values and the buckets'
  /// storage.
  void RemoveAll() { Empty(true); }
  /// The same, keeping the buckets' storage for the entries to come; the
  /// values' destructors must not change this table.
  void RemoveAllKeepingStorage() { Empty(false); }

private:
  // A chain: its keys' hashes and its entries' addresses in two arrays of
  // one block, newest last.
  struct Bucket {
    unsigned char* block = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    uint32_t* Hashes() const { return reinterpret_cast<uint32_t*>(block); }
    Entry** Entries() const { return reinterpret_cast<Entry**>(block + HashBytes(capacity)); }
  };
  static constexpr uint32_t kAbsent = ~0u;
  static constexpr uint32_t kFirstCapacity = 4;

  static size_t HashBytes(uint32_t capacity) {
    return (capacity * sizeof(uint32_t) + sizeof(Entry*) - 1) / sizeof(Entry*) * sizeof(Entry*);
  }

  static uint32_t IndexOf(const Bucket& b, const Tarvo::CString& key, uint32_t hash) {
    const uint32_t* hashes = b.Hashes();
    for (uint32_t i = b.count; i-- > 0;)
      if (hashes[i] == hash && SameKey(b.Entries()[i]->key, key))
        return i;
    return kAbsent;
  }

  static bool SameKey(const Tarvo::CString& a, const Tarvo::CString& b) {
    return a.Bytes() == b.Bytes() &&
           (a.Bytes() == 0 || std::memcmp(a.UTF8Bytes(), b.UTF8Bytes(), a.Bytes()) == 0);
  }

  /// Adds the entry at the head of the chain; the entry is deleted if the
  /// chain cannot grow.
  void Append(Bucket& b, uint32_t hash, Entry* entry) {
    if (b.count == b.capacity) {
      std::unique_ptr<Entry> owned(entry);
      Grow(b);
      owned.release();
    }
    b.Hashes()[b.count] = hash;
    b.Entries()[b.count] = entry;
    ++b.count;
    ++fCount;
  }

  static void Grow(Bucket& b) {
    const uint32_t capacity = b.capacity == 0 ? kFirstCapacity : b.capacity * 2;
    Bucket grown;
    grown.block = static_cast<unsigned char*>(
        ::operator new(HashBytes(capacity) + capacity * sizeof(Entry*)));
    grown.capacity = capacity;
    grown.count = b.count;
    if (b.count != 0) {
      std::memcpy(grown.Hashes(), b.Hashes(), b.count * sizeof(uint32_t));
      std::memcpy(grown.Entries(), b.Entries(), b.count * sizeof(Entry*));
    }
    ::operator delete(b.block);
    b = grown;
  }

  /// Takes the entry at index out of its chain, keeping the others' order.
  void Unlink(Bucket& b, uint32_t index) {
    const uint32_t after = b.count - index - 1;
    if (after != 0) {
      std::memmove(b.Hashes() + index, b.Hashes() + index + 1, after * sizeof(uint32_t));
      std::memmove(b.Entries() + index, b.Entries() + index + 1, after * sizeof(Entry*));
    }
    --b.count;
    --fCount;
  }

  // Each chain is unhooked before its entries go, head first, so a value's
  // destructor finds its bucket already empty.
  void Empty(bool freeStorage) {
    for (uint32_t bucket = 0; bucket < fBucketCount; ++bucket) {
      Bucket& b = fBuckets[bucket];
      if (b.count == 0 && !freeStorage)
        continue;
      Bucket unhooked = b;
      fCount -= static_cast<int32_t>(b.count);
      b.count = 0;
      if (freeStorage)
        b = Bucket();
      for (uint32_t i = unhooked.count; i-- > 0;)
        delete unhooked.Entries()[i];
      if (freeStorage)
        ::operator delete(unhooked.block);
    }
  }

  uint32_t fBucketCount;
  std::unique_ptr<Bucket[]> fBuckets;
  int32_t fCount = 0;
};

} // namespace KelvraCore

#endif
