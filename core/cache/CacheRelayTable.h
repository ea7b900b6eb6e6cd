//===- core/cache/CacheRelayTable.h - The relay's elements by path ---===//
//
// CacheRelayTable is the cache relay's table of live elements keyed by
// path. Its entries (the path and the element) lie packed in one run of
// blocks, found by their path's HashCode32 through a Tarvo::PlaceIndex,
// which compares only the paths whose hash matches. An entry taken out
// leaves its place to the last one, and the index shrinks as the table
// empties, so the table takes room for the entries it holds.
//
// Keys are equal when they have the same bytes (letter case matters); the
// caller works out each key's HashCode32. No order of the entries is kept.
//
// Not synchronised: the relay guards it with its table lock. Nothing here
// releases an element: the ones taken out go to the caller.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_CACHERELAYTABLE_H
#define CORE_NODES_CACHE_CACHERELAYTABLE_H

#include <cstdint>
#include <deque>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/runtime/PlaceIndex.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class CacheElement;

class CacheRelayTable {
public:
  using ElementRef = boost::shared_ptr<CacheElement>;

  CacheRelayTable() = default;
  CacheRelayTable(const CacheRelayTable&) = delete;
  CacheRelayTable& operator=(const CacheRelayTable&) = delete;

  int32_t Count() const { return static_cast<int32_t>(fEntries.size()); }

  /// The path's element (hash: the path's HashCode32), to read or replace
  /// in place; null when the path is absent. Good until the table changes.
  ElementRef* Find(const Tarvo::CString& path, uint32_t hash);
  /// Adds the path, which the caller found absent, with its element.
  void InsertAbsent(const Tarvo::CString& path, uint32_t hash, const ElementRef& element);
  /// Takes the path's entry out, its key into pathOut and its element into
  /// elementOut, for the caller to let go of; false when the path is
  /// absent, leaving both alone.
  bool Take(const Tarvo::CString& path, uint32_t hash, Tarvo::CString& pathOut, ElementRef& elementOut);
  /// Appends every element to out and empties the table.
  void TakeAll(std::vector<ElementRef>& out);

  /// Slots of the index (for tests).
  size_t SlotCount() const { return fIndex.SlotCount(); }

private:
  struct Entry {
    Tarvo::CString path;
    ElementRef element;
  };
  /// The place of the path's entry, or PlaceIndex::kNone.
  uint32_t PlaceOf(const Tarvo::CString& path, uint32_t hash) const;

  std::deque<Entry> fEntries;
  Tarvo::PlaceIndex fIndex;
};

} // namespace KelvraCore

#endif
