//===- framework/runtime/PlaceIndex.h - Places of packed entries by hash ---===//
//
// PlaceIndex finds entries that lie packed in an array of their owner's (a
// vector or deque whose removed entry takes the last one's place) by a
// 32-bit hash of their key. It is an open-addressed table (linear probing)
// of 8-byte slots, each the hash and the entry's place plus one (0 for an
// empty slot): a search reads slots and asks the owner to compare only the
// entries whose hash matches. Removal moves the later slots of a run back
// into the gap, so no search stops short; the table grows at three
// quarters full and shrinks when under an eighth, so it never resizes back
// and forth and takes room for the entries it holds.
//
// The owner keeps the entries and tells the index of every change: Add
// after appending, Remove before letting go, Move when the last entry
// fills a freed place. Not synchronised.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_PLACEINDEX_H
#define FRAMEWORK_RUNTIME_PLACEINDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarvo {

class PlaceIndex {
public:
  static constexpr uint32_t kNone = UINT32_MAX;

  /// The place of the entry of the hash for which same(place) holds, or
  /// kNone.
  template <typename Same>
  uint32_t Find(uint32_t hash, Same&& same) const {
    const size_t slot = SlotOf(hash, same);
    return slot == SIZE_MAX ? kNone : fSlots[slot].place - 1;
  }
  /// An entry appended at place under the hash; count: how many entries
  /// there are now.
  void Add(uint32_t hash, uint32_t place, size_t count) {
    if (count * 4 > fSlots.size() * 3)
      Resize(fSlots.empty() ? kFirstSlots : fSlots.size() * 2);
    Put(hash, place + 1);
  }
  /// The entry at place (under the hash) goes; count: how many entries
  /// there are once it has gone.
  void Remove(uint32_t hash, uint32_t place, size_t count) {
    const size_t slot = SlotOf(hash, [place](uint32_t p) { return p == place; });
    if (slot != SIZE_MAX)
      EraseSlot(slot);
    if (count == 0)
      Resize(0);
    else if (fSlots.size() > kFirstSlots && count * 8 < fSlots.size())
      Resize(fSlots.size() / 4);
  }
  /// The entry at from (under the hash) now lies at to.
  void Move(uint32_t hash, uint32_t from, uint32_t to) {
    size_t slot = SlotOf(hash, [from](uint32_t p) { return p == from; });
    if (slot == SIZE_MAX) {
      // Indexed under another hash than the one given: found by its place.
      for (slot = 0; slot < fSlots.size() && fSlots[slot].place != from + 1; ++slot) {
      }
      if (slot == fSlots.size())
        return;
    }
    fSlots[slot].place = to + 1;
  }
  /// Starts fetching the slot where a search for the hash starts, for a
  /// Find or Add to come; no other effect.
  void Prefetch(uint32_t hash) const {
    if (!fSlots.empty())
      __builtin_prefetch(&fSlots[Home(hash)]);
  }
  void Clear() { std::vector<Slot>().swap(fSlots); }
  size_t SlotCount() const { return fSlots.size(); }

private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t place = 0;
  };
  static constexpr size_t kFirstSlots = 16;

  size_t Mask() const { return fSlots.size() - 1; }
  /// Where a search for the hash starts: the top bits of its mixed value,
  /// as keys of one kind differ in few bits.
  size_t Home(uint32_t hash) const {
    return static_cast<size_t>((hash * UINT64_C(0x9E3779B97F4A7C15)) >> 32) & Mask();
  }
  template <typename Same>
  size_t SlotOf(uint32_t hash, const Same& same) const {
    if (fSlots.empty())
      return SIZE_MAX;
    for (size_t slot = Home(hash);; slot = (slot + 1) & Mask()) {
      const Slot& at = fSlots[slot];
      if (at.place == 0)
        return SIZE_MAX;
      if (at.hash == hash && same(at.place - 1))
        return slot;
    }
  }
  void Put(uint32_t hash, uint32_t place) {
    size_t slot = Home(hash);
    while (fSlots[slot].place != 0)
      slot = (slot + 1) & Mask();
    fSlots[slot] = Slot{hash, place};
  }
  void EraseSlot(size_t gap) {
    fSlots[gap] = Slot{};
    for (size_t next = (gap + 1) & Mask(); fSlots[next].place != 0; next = (next + 1) & Mask()) {
      const size_t home = Home(fSlots[next].hash);
      // The slot may fill the gap when its home is not in (gap, next].
      const bool homeAfterGap = gap <= next ? (home > gap && home <= next) : (home > gap || home <= next);
      if (homeAfterGap)
        continue;
      fSlots[gap] = fSlots[next];
      fSlots[next] = Slot{};
      gap = next;
    }
  }
  /// Moves the slots into a table of that many (a power of two, or 0).
  void Resize(size_t size) {
    std::vector<Slot> old;
    old.swap(fSlots);
    if (size == 0)
      return;
    fSlots.assign(size, Slot{});
    for (const Slot& slot : old)
      if (slot.place != 0)
        Put(slot.hash, slot.place);
  }

  std::vector<Slot> fSlots;
};

} // namespace Tarvo

#endif
