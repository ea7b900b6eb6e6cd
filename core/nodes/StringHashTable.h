//===- core/nodes/StringHashTable.h - Fixed-bucket tables keyed by text ---===//
//
// StringHashTable<V> is a chained hash table keyed by Tarvo::CString with a
// bucket count fixed at construction; it never grows or rehashes. The cache
// relay's live elements (8191, shared pointers), each container's index of
// its children by name (2039, child records) and its table of stored record
// numbers (2039, integers) are all instances.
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
      : fBucketCount(bucketCount == 0 ? 1 : bucketCount),
        fModMagic(UINT64_C(0xFFFFFFFFFFFFFFFF) / fBucketCount + 1),
        fBuckets(new Chain*[fBucketCount]()) {}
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
    const uint32_t bucket = BucketOf(hash);
    if (bucketOut)
      *bucketOut = bucket;
    const Chain* c = fBuckets[bucket];
    const uint32_t at = IndexOf(c, key, hash);
    if (previousOut)
      *previousOut = at != kAbsent && at + 1 < c->count ? c->Entries()[at + 1] : nullptr;
    return at != kAbsent ? c->Entries()[at] : nullptr;
  }

  /// Starts fetching the bucket of a key with this HashCode32, for a
  /// PrefetchChain to come; no other effect.
  void PrefetchBucket(uint32_t hash) const { __builtin_prefetch(&fBuckets[BucketOf(hash)]); }

  /// Starts fetching the chain of a key with this HashCode32, for a Find,
  /// Insert, Detach or Adopt to come; no other effect.
  void PrefetchChain(uint32_t hash) const {
    // The chain's first two lines, without reading it.
    if (const Chain* c = fBuckets[BucketOf(hash)]) {
      const auto at = reinterpret_cast<uintptr_t>(c);
      __builtin_prefetch(reinterpret_cast<const void*>(at));
      __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
    }
  }

  /// Adds the key with the value. When the key is there: false, unless
  /// replace is set, which assigns the value in place and answers true.
  bool Insert(const Tarvo::CString& key, const V& value, bool replace) {
    return Insert(key, key.HashCode32(), value, replace);
  }
  /// The same with the key's HashCode32 already known.
  bool Insert(const Tarvo::CString& key, uint32_t hash, const V& value, bool replace) {
    Chain*& c = fBuckets[BucketOf(hash)];
    const uint32_t at = IndexOf(c, key, hash);
    if (at != kAbsent) {
      if (!replace)
        return false;
      c->Entries()[at]->value = value;
      return true;
    }
    Append(c, hash, new Entry{key, hash, value});
    return true;
  }

  /// Adds the key, whose HashCode32 is hash, with the value, for a caller
  /// that found the key absent: it heads its chain without a search.
  void InsertAbsent(const Tarvo::CString& key, uint32_t hash, const V& value) {
    Append(fBuckets[BucketOf(hash)], hash, new Entry{key, hash, value});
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
    Chain* c = fBuckets[BucketOf(hash)];
    const uint32_t at = IndexOf(c, key, hash);
    if (at == kAbsent)
      return DetachedEntry();
    DetachedEntry detached(c->Entries()[at]);
    Unlink(c, at);
    return detached;
  }

  /// Insert with replace of a detached entry's key and value, reusing the
  /// entry: where the key is there its value is assigned in place and the
  /// entry released, else the entry heads its chain.
  void Adopt(DetachedEntry detached) {
    if (!detached)
      return;
    Chain*& c = fBuckets[BucketOf(detached->hash)];
    const uint32_t at = IndexOf(c, detached->key, detached->hash);
    if (at != kAbsent) {
      c->Entries()[at]->value = std::move(detached->value);
      return;
    }
    const uint32_t hash = detached->hash;
    Append(c, hash, detached.release());
  }

  /// Adopt of an entry whose key the table is known not to hold: it heads
  /// its chain without a search.
  void AdoptAbsent(DetachedEntry detached) {
    if (!detached)
      return;
    const uint32_t hash = detached->hash;
    Append(fBuckets[BucketOf(hash)], hash, detached.release());
  }

  /// Moves the key's value into out and removes the entry; false, leaving
  /// out alone, when the key is absent.
  bool Take(const Tarvo::CString& key, V& out) {
    const uint32_t hash = key.HashCode32();
    Chain* c = fBuckets[BucketOf(hash)];
    const uint32_t at = IndexOf(c, key, hash);
    if (at == kAbsent)
      return false;
    Entry* entry = c->Entries()[at];
    out = std::move(entry->value);
    Unlink(c, at);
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
    // The buckets after the last entry's are not read.
    int32_t left = fCount;
    for (uint32_t bucket = 0; left > 0 && bucket < fBucketCount; ++bucket) {
      const Chain* c = fBuckets[bucket];
      for (uint32_t i = c ? c->count : 0; i-- > 0;) {
        --left;
        Entry* entry = c->Entries()[i];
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
  // A chain's block: this header, then its keys' hashes and its entries'
  // addresses in two arrays, newest last.
  struct Chain {
    uint32_t count;
    uint32_t capacity;

    uint32_t* Hashes() const {
      return reinterpret_cast<uint32_t*>(const_cast<Chain*>(this) + 1);
    }
    Entry** Entries() const {
      return reinterpret_cast<Entry**>(reinterpret_cast<unsigned char*>(Hashes()) +
                                       HashBytes(capacity));
    }
  };
  static_assert(sizeof(Chain) % alignof(Entry*) == 0, "entry addresses follow aligned");
  static constexpr uint32_t kAbsent = ~0u;
  static constexpr uint32_t kFirstCapacity = 4;

  static size_t HashBytes(uint32_t capacity) {
    return (capacity * sizeof(uint32_t) + sizeof(Entry*) - 1) / sizeof(Entry*) * sizeof(Entry*);
  }

  static uint32_t IndexOf(const Chain* c, const Tarvo::CString& key, uint32_t hash) {
    if (c == nullptr)
      return kAbsent;
    const uint32_t* hashes = c->Hashes();
    for (uint32_t i = c->count; i-- > 0;)
      if (hashes[i] == hash && SameKey(c->Entries()[i]->key, key))
        return i;
    return kAbsent;
  }

  // A key that is a copy of the one asked for (a listing that reports the
  // strings it reported before) matches without its text being compared.
  static bool SameKey(const Tarvo::CString& a, const Tarvo::CString& b) {
    // (Every string's record owns its bytes: the same bytes are the same
    // record, or both strings are empty.)
    const unsigned char* bytes = a.UTF8Bytes();
    if (bytes == b.UTF8Bytes())
      return true;
    return a.Bytes() == b.Bytes() &&
           (a.Bytes() == 0 || std::memcmp(a.UTF8Bytes(), b.UTF8Bytes(), a.Bytes()) == 0);
  }

  /// Adds the entry at the head of the chain; the entry is deleted if the
  /// chain cannot grow.
  void Append(Chain*& c, uint32_t hash, Entry* entry) {
    if (c == nullptr || c->count == c->capacity) {
      std::unique_ptr<Entry> owned(entry);
      Grow(c);
      owned.release();
    }
    c->Hashes()[c->count] = hash;
    c->Entries()[c->count] = entry;
    ++c->count;
    ++fCount;
  }

  static void Grow(Chain*& c) {
    const uint32_t capacity = c == nullptr ? kFirstCapacity : c->capacity * 2;
    auto* grown = static_cast<Chain*>(
        ::operator new(sizeof(Chain) + HashBytes(capacity) + capacity * sizeof(Entry*)));
    grown->count = c == nullptr ? 0 : c->count;
    grown->capacity = capacity;
    if (grown->count != 0) {
      std::memcpy(grown->Hashes(), c->Hashes(), grown->count * sizeof(uint32_t));
      std::memcpy(grown->Entries(), c->Entries(), grown->count * sizeof(Entry*));
    }
    ::operator delete(c);
    c = grown;
  }

  /// Takes the entry at index out of its chain, keeping the others' order.
  void Unlink(Chain* c, uint32_t index) {
    const uint32_t after = c->count - index - 1;
    if (after != 0) {
      std::memmove(c->Hashes() + index, c->Hashes() + index + 1, after * sizeof(uint32_t));
      std::memmove(c->Entries() + index, c->Entries() + index + 1, after * sizeof(Entry*));
    }
    --c->count;
    --fCount;
  }

  // Each chain is unhooked before its entries go, head first, so a value's
  // destructor finds its bucket already empty.
  // Emptied chains whose storage is kept need nothing once the last entry
  // is gone: the buckets after it are not read.
  void Empty(bool freeStorage) {
    for (uint32_t bucket = 0; bucket < fBucketCount; ++bucket) {
      if (!freeStorage && fCount == 0)
        return;
      Chain* c = fBuckets[bucket];
      if (c == nullptr)
        continue;
      const uint32_t count = c->count;
      fCount -= static_cast<int32_t>(count);
      c->count = 0;
      if (freeStorage)
        fBuckets[bucket] = nullptr;
      for (uint32_t i = count; i-- > 0;)
        delete c->Entries()[i];
      if (freeStorage)
        ::operator delete(c);
    }
  }

  /// hash % fBucketCount without a division (exact for every 32-bit hash
  /// and count).
  uint32_t BucketOf(uint32_t hash) const {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(fModMagic * hash) * fBucketCount) >> 64);
  }

  uint32_t fBucketCount;
  uint64_t fModMagic; // 2^64 / fBucketCount, rounded up
  std::unique_ptr<Chain*[]> fBuckets;
  int32_t fCount = 0;
};

} // namespace KelvraCore

#endif
