//===- core/services/KeyValueTable.cpp - Table of text keys and values ----===//

#include "core/services/KeyValueTable.h"

#include <algorithm>

#include "framework/runtime/CSymbolTable.h"

namespace KelvraCore {

// Entries live in singly linked chains, one per bucket. A lookup, insertion or removal first picks
// a chain from the key's hash and the number of buckets, then compares whole keys along it.
// Because the index depends on that number, only Init changes it, and it empties the table first.
// fCount is adjusted beside each insertion and removal, so counting never walks the chains.
void KeyValueTable::Init(unsigned long bucketCount) {
  fBuckets.clear();
  // At least one bucket must exist for BucketOf to index; a request for 0 gives one chain that
  // holds every key.
  fBuckets.resize(std::max(bucketCount, 1ul));
  fCount = 0;
}

KeyValueTable::Chain& KeyValueTable::BucketOf(std::string_view key) {
  return fBuckets[Tarvo::HashIndex(key.data(), key.size(), fBuckets.size())];
}

const KeyValueTable::Chain& KeyValueTable::BucketOf(std::string_view key) const {
  return fBuckets[Tarvo::HashIndex(key.data(), key.size(), fBuckets.size())];
}

bool KeyValueTable::Set(std::string_view key, const Tarvo::CString& value, bool replace) {
  Chain& chain = BucketOf(key);
  for (Entry& entry : chain) {
    if (entry.key == key) {
      if (!replace)
        return false;
      entry.value = value;
      return true;
    }
  }
  // Reached only when no entry matched, so a key appears at most once in its chain.
  chain.push_front(Entry{std::string(key), value});
  ++fCount;
  return true;
}

bool KeyValueTable::Remove(std::string_view key) {
  Chain& chain = BucketOf(key);
  // A forward_list can only erase the node after a given one, so before trails it by one step;
  // starting at before_begin lets the head be removed too.
  for (auto before = chain.before_begin(), it = chain.begin(); it != chain.end(); before = it++) {
    if (it->key == key) {
      chain.erase_after(before);
      --fCount;
      return true;
    }
  }
  return false;
}

const Tarvo::CString* KeyValueTable::Find(std::string_view key) const {
  for (const Entry& entry : BucketOf(key))
    if (entry.key == key)
      return &entry.value;
  return nullptr;
}

bool KeyValueTable::ForEach(EntryFunction function, void* context) const {
  for (const Chain& chain : fBuckets)
    for (const Entry& entry : chain)
      if (!function(entry.key.data(), entry.key.size(), entry.value, context))
        return false;
  return true;
}

void KeyValueTable::Clear() {
  for (Chain& chain : fBuckets)
    chain.clear();
  fCount = 0;
}

} // namespace KelvraCore
