//===- core/nodes/cache/CacheRelayTable.h - The relay's elements by path ---===//
//
// CacheRelayTable is the cache relay's table of live elements keyed by
// path. Its entries (the path and the element) lie packed in one run of
// blocks, and an open-addressed index of slots (linear probing), each the
// path's HashCode32 and the entry's place, finds them: a search reads
// slots of 8 bytes and compares only the paths whose hash matches. An
// entry taken out leaves its place to the last one, and the index shrinks
// as the table empties, so the table takes room for the entries it holds.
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
  size_t SlotCount() const { return fSlots.size(); }

private:
  struct Entry {
    Tarvo::CString path;
    ElementRef element;
  };
  struct Slot {
    uint32_t hash = 0;
    /// The entry's place plus one; 0 for an empty slot.
    uint32_t place = 0;
  };
  static constexpr size_t kFirstSlots = 64;

  size_t Mask() const { return fSlots.size() - 1; }
  /// Where a search for the hash starts: its bits mixed, as paths of one
  /// folder differ in few of them.
  size_t Home(uint32_t hash) const {
    return static_cast<size_t>((hash * UINT64_C(0x9E3779B97F4A7C15)) >> 32) & Mask();
  }
  /// The slot of the path, or SIZE_MAX.
  size_t FindSlot(const Tarvo::CString& path, uint32_t hash) const;
  /// Empties the slot, moving later slots of its run back into the gap.
  void EraseSlot(size_t slot);
  void PutSlot(uint32_t hash, uint32_t place);
  /// Moves the slots into an index of that many (a power of two, or 0).
  void Resize(size_t slots);

  std::deque<Entry> fEntries;
  std::vector<Slot> fSlots;
};

} // namespace KelvraCore

#endif
