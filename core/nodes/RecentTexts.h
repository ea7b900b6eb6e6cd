//===- core/nodes/RecentTexts.h - The last distinct texts a thread saw ----===//
//
// RecentTexts<N> keeps the last N distinct texts it was given or made, so
// that a text equal to one of them takes the kept one's shared record
// rather than keeping bytes of its own. The items of a folder repeat many
// texts (a path, a format, cookies of a few modification seconds, mixed in
// the directory's order), and each listed item would otherwise keep its
// own copy. Not locked: each thread keeps its own (thread_local).
//
// The slots stay where they are; each notes when it was last used, and a
// new text takes the one used longest ago. No two slots hold equal texts,
// so the order they are searched in picks the same one. A folder's names
// and paths mostly have one length and differ near their end: each slot
// keeps its text's length and last eight bytes, compared before the rest.
//
//===----------------------------------------------------------------------===//
#ifndef KELVRA_CORE_NODES_RECENTTEXTS_H
#define KELVRA_CORE_NODES_RECENTTEXTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/text/CString.h"

namespace KelvraCore {

template <std::size_t kSlots> class RecentTexts {
public:
  /// A text equal to a kept one becomes that one (answering true); any
  /// other is kept.
  bool Share(Tarvo::CString& text) {
    const unsigned long bytes = text.Bytes();
    if (bytes == 0)
      return false;
    const unsigned char* given = text.UTF8Bytes();
    const uint64_t tail = Tail(given, bytes);
    const std::size_t found = Find(given, bytes, tail);
    if (found < kSlots) {
      text = fSlots[found];
      return true;
    }
    Keep(text, bytes, tail);
    return false;
  }

  /// The text of the bytes: the kept one when there is one, else a new one,
  /// then kept. Empty bytes give an empty text.
  Tarvo::CString Share(std::string_view bytes) {
    if (bytes.empty())
      return Tarvo::CString();
    const auto* given = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint64_t tail = Tail(given, bytes.size());
    const std::size_t found = Find(given, bytes.size(), tail);
    if (found < kSlots)
      return fSlots[found];
    Tarvo::CString made(bytes.data(), static_cast<unsigned long>(bytes.size()));
    Keep(made, bytes.size(), tail);
    return made;
  }

private:
  /// The last eight bytes of a text of bytes bytes (fewer: all of them).
  static uint64_t Tail(const unsigned char* text, std::size_t bytes) {
    uint64_t tail = 0;
    if (bytes >= 8)
      std::memcpy(&tail, text + bytes - 8, 8);
    else
      std::memcpy(&tail, text, bytes);
    return tail;
  }

  /// The slot holding the bytes (marked used), else kSlots; notes the slot
  /// used longest ago for Keep.
  std::size_t Find(const unsigned char* given, std::size_t bytes, uint64_t tail) {
    ++fClock;
    fOldest = 0;
    for (std::size_t i = 0; i < kSlots; ++i) {
      if (fBytes[i] == bytes && fTails[i] == tail &&
          std::memcmp(fSlots[i].UTF8Bytes(), given, bytes) == 0) {
        fUsed[i] = fClock;
        return i;
      }
      if (fUsed[i] < fUsed[fOldest])
        fOldest = i;
    }
    return kSlots;
  }

  void Keep(const Tarvo::CString& text, std::size_t bytes, uint64_t tail) {
    fSlots[fOldest] = text;
    fBytes[fOldest] = bytes;
    fTails[fOldest] = tail;
    fUsed[fOldest] = fClock;
  }

  std::array<Tarvo::CString, kSlots> fSlots;
  std::array<std::size_t, kSlots> fBytes{}; // 0 for an empty slot
  std::array<uint64_t, kSlots> fTails{};
  std::array<uint64_t, kSlots> fUsed{};
  uint64_t fClock = 0;
  std::size_t fOldest = 0;
};

} // namespace KelvraCore

#endif
