//===- core/services/KeyValueTable.h - Table of text keys and values ------===//
//
// A chained hash table with a fixed bucket count that maps byte-string keys
// to texts. It is the in-memory form of the key/value map files
// (KeyValueMapFile.h): the file-system extension's per-user "Index.xml",
// the search and collection indexes, the labels of a folder.
//
// A key is a copied byte string with its length, compared byte for byte;
// its bucket is Tarvo::HashIndex of the key bytes. New entries go to the
// head of their bucket's chain, and ForEach walks bucket 0 upward and each
// chain from its head, so the walking order is fixed by the insertions.
//
// The table is not thread-safe: its owner keeps it to one thread at a time.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_KEYVALUETABLE_H
#define CORE_SERVICES_KEYVALUETABLE_H

#include <cstddef>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraCore {

class KeyValueTable {
public:
  /// Called by ForEach for every entry; answering false stops the walk.
  using EntryFunction = bool (*)(const char* key, std::size_t keyLength,
                                 const Tarvo::CString& value, void* context);

  /// A table of bucketCount buckets (at least 1).
  explicit KeyValueTable(unsigned long bucketCount = 1021) { Init(bucketCount); }

  /// Drops every entry and starts over with bucketCount empty buckets.
  void Init(unsigned long bucketCount);

  /// Inserts key with value. An existing key gets the value (answer true)
  /// only when replace is set; otherwise it keeps its value (answer false).
  bool Set(std::string_view key, const Tarvo::CString& value, bool replace);
  /// Drops the key's entry; answers whether it was there.
  bool Remove(std::string_view key);
  /// The value of key, or null. Valid until the entry changes.
  const Tarvo::CString* Find(std::string_view key) const;

  /// Walks every entry in bucket order; false when the function stopped it.
  bool ForEach(EntryFunction function, void* context) const;
  /// Frees every entry; the bucket count stays.
  void Clear();

  std::size_t Count() const { return fCount; }
  bool IsEmpty() const { return fCount == 0; }
  unsigned long BucketCount() const { return static_cast<unsigned long>(fBuckets.size()); }

private:
  struct Entry {
    std::string key;
    Tarvo::CString value;
  };
  using Chain = std::forward_list<Entry>;

  Chain& BucketOf(std::string_view key);
  const Chain& BucketOf(std::string_view key) const;

  std::vector<Chain> fBuckets;
  std::size_t fCount = 0;
};

} // namespace KelvraCore

#endif // CORE_SERVICES_KEYVALUETABLE_H
