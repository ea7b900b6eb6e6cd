// JPEGHuffman.cpp - building the decoder's Huffman tables, and the tables each thread keeps built.
#include "formats/jpeg/source/JPEGHuffman.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DexJPEG::Impl {

namespace {

// Writes `count` copies of `entry` from `slot` on, four at a time where it
// can (one by one when the program is built).
constexpr void FillSlots(LookaheadEntry* slot, uint32_t count, LookaheadEntry entry) {
  uint32_t w = 0;
#if defined(__SSE2__)
  if (!std::is_constant_evaluated()) {
    uint32_t word;
    std::memcpy(&word, &entry, sizeof word);
    const __m128i four = _mm_set1_epi32(int32_t(word));
    for (; w + 4 <= count; w += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + w), four);
  }
#endif
  for (; w < count; ++w) slot[w] = entry;
}

// Fills `skip` from the look-ahead slots: each window is read code after
// code, every code looked up in the slot of the bits that follow it padded
// with zeros, which holds as long as the code lies within the window. The
// extra bits of the last code taken may run on past the window: they are
// passed over, not read, and the reservoir always holds them.
constexpr void BuildSkipEntries(HuffmanTable& t) {
  constexpr uint32_t kMask = (1u << kLookaheadBits) - 1;
  for (uint32_t w = 0; w <= kMask; ++w) {
    uint32_t used = 0, advance = 0;
    SkipEntry end = 0;
    while (used < uint32_t(kLookaheadBits) && advance <= 64) {
      const LookaheadEntry e = t.lookahead[(w << used) & kMask];
      const uint32_t left = uint32_t(kLookaheadBits) - used;
      if (IsCombined(e)) {
        if (e.length == 0) break;
        if (e.length <= left) {
          used += e.length;
          advance += uint32_t(e.symbol) + 1;
          continue;
        }
        // The slot's length holds the code and its extra bits, as many as
        // the bits of the value's magnitude.
        const uint32_t magnitude = uint32_t(e.value < 0 ? -e.value : e.value);
        const uint32_t size = magnitude == 0 ? 0 : 32 - uint32_t(std::countl_zero(magnitude));
        if (e.length - size > left) break;
        used += e.length;
        advance += uint32_t(e.symbol) + 1;
        break;
      }
      if (e.length & kLongCode) break;
      const uint32_t length = e.length & kLengthBits;
      if (length > left) break;
      if (e.symbol == 0) {
        used += length;
        end = kSkipEnd;
        break;
      }
      used += length + (e.symbol & 0x0F);
      advance += uint32_t(e.symbol >> 4) + 1;
      break;
    }
    // A window whose codes would move past the block's end is taken code by code.
    if (advance > 64) used = 0;
    t.skip[w] = used == 0 ? 0 : SkipEntry(used | (advance << kSkipAdvanceShift) | end);
  }
}

// Fills `pairs` from the look-ahead slots: a window's first code is looked
// up in its slot and the next in the slot of the bits that follow it padded
// with zeros, which holds as long as that code and its extra bits lie
// within the window.
constexpr void BuildPairEntries(HuffmanTable& t) {
  constexpr uint32_t kMask = (1u << kLookaheadBits) - 1;
  const auto byte = [](int16_t v) { return v >= -128 && v <= 127; };
  for (uint32_t w = 0; w <= kMask; ++w) {
    PairEntry p{0, 0, 0, kPairNone};
    const LookaheadEntry a = t.lookahead[w];
    if (IsCombined(a) && a.length != 0 && byte(a.value)) {
      p = {int8_t(a.value), 0, a.symbol, a.length};
      const uint32_t left = uint32_t(kLookaheadBits) - a.length;
      const LookaheadEntry b = t.lookahead[(w << a.length) & kMask];
      if (IsCombined(b)) {
        if (b.length != 0 && b.length <= left && byte(b.value) && b.symbol < 15) {
          p = {int8_t(a.value), int8_t(b.value), uint8_t(a.symbol | ((b.symbol + 1) << 4)),
               uint8_t(a.length + b.length)};
        }
      } else if (!(b.length & kLongCode) && b.symbol == 0 && (b.length & kLengthBits) <= left) {
        p = {int8_t(a.value), 0, a.symbol, uint8_t((a.length + (b.length & kLengthBits)) | kPairEnd)};
      }
    } else if (!IsCombined(a) && !(a.length & kLongCode) && a.symbol == 0) {
      p = {0, 0, 0, uint8_t((a.length & kLengthBits) | kPairEnd | kPairEndOnly)};
    }
    t.pairs[w] = p;
  }
}

constexpr DexJPEGResult BuildHuffmanCodes(uint8_t tc, const uint8_t* counts, const uint8_t* symbols,
                                          SkipEntries skip, HuffmanTable& t) {
  // Everything but the look-ahead and skip entries, which are written below
  // (the skip entries only where they are read).
  std::fill_n(t.nextCode, 16, 0u);
  std::fill_n(t.firstCode, 16, uint16_t(0));
  std::fill_n(t.count, 16, uint16_t(0));
  std::fill_n(t.offset, 16, uint16_t(0));
  std::fill_n(t.symbols, 256, uint8_t(0));
  t.lastLength = 0;
  t.firstLength = 23;
  uint32_t code = 0;
  uint32_t j = 0;
  for (int i = 0; i < 16; ++i) {
    t.firstCode[i] = uint16_t(code);
    t.offset[i] = uint16_t(j);
    t.count[i] = counts[i];
    if (counts[i]) {
      if (t.firstLength == 23) t.firstLength = uint8_t(i);
      t.lastLength = uint8_t(i);
    }
    for (uint32_t n = 0; n < counts[i]; ++n, ++j) {
      const uint8_t s = symbols[j];
      if ((s & 0x0F) > 11) return kDexJPEGErrDamagedData;
      // A DC symbol is a size; more than 11 bits cannot be a DC difference.
      if (tc == 0 && s > 11) return kDexJPEGErrHuffmanTable;
      t.symbols[j] = s;
      code += 1u << (15 - i);
    }
    if (code > 0x10000) return kDexJPEGErrHuffmanTable;  // more codes than the lengths allow
    t.nextCode[i] = code;
  }
  // The codes of up to kLookaheadBits bits fill the slots from 0 up to where
  // the longer ones begin, which take the rest.
  const uint32_t shortEnd = t.nextCode[kLookaheadBits - 1] >> (16 - kLookaheadBits);
  if (shortEnd < (1u << kLookaheadBits))
    FillSlots(t.lookahead + shortEnd, (1u << kLookaheadBits) - shortEnd, {0, 0, kLongCode});
  for (int i = kLookaheadBits - 1; i >= 0; --i) {
    const int codeLength = i + 1;
    for (uint32_t n = 0; n < t.count[i]; ++n) {
      const uint32_t codeBits = (uint32_t(t.firstCode[i]) + (n << (15 - i))) >> (16 - kLookaheadBits);
      const uint8_t s = t.symbols[t.offset[i] + n];
      const int size = s & 0x0F;
      const uint32_t windows = 1u << (kLookaheadBits - codeLength);
      // An AC symbol 0 (end of block) stays plain: it ends the block.
      const bool combined = (tc == 0 || s != 0) && codeLength + size <= kLookaheadBits;
      LookaheadEntry* slot = t.lookahead + codeBits;
      if (!combined) {
        FillSlots(slot, windows, {0, s, uint8_t(codeLength | kPlainCode)});
        continue;
      }
      // The windows run through the extra bits' values in order, each value
      // taking the same number of windows after it: one entry per value.
      const uint32_t run = windows >> size;
      const uint8_t symbol = uint8_t(tc == 0 ? s : s >> 4);
      for (uint32_t bits = 0; bits < (1u << size); ++bits, slot += run) {
        FillSlots(slot, run, {int16_t(Extend(int32_t(bits), size)), symbol, uint8_t(codeLength + size)});
      }
    }
  }
  // A table that replaces one built for passing over does not keep its windows.
  if (skip == SkipEntries::kBuilt) BuildSkipEntries(t);
  if (skip == SkipEntries::kPairs) BuildPairEntries(t);
  t.windows = skip == SkipEntries::kBuilt;
  t.paired = skip == SkipEntries::kPairs;
  return 0;
}

// The example tables of the JPEG standard (Annex K.3), in DHT form: luma
// DC, chroma DC, luma AC, chroma AC.
struct StandardSegment {
  uint8_t tc;
  uint8_t counts[16];
  uint8_t symbols[162];
};

constexpr StandardSegment kStandardSegments[4] = {
    {0, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {0, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {1,
     {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
     {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
      0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33,
      0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34,
      0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55,
      0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76,
      0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96,
      0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5,
      0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4,
      0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1,
      0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
    {1,
     {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
     {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
      0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62,
      0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29,
      0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54,
      0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75,
      0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94,
      0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3,
      0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2,
      0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA,
      0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
};

constexpr HuffmanTable BuildStandardTable(const StandardSegment& segment, SkipEntries skip) {
  HuffmanTable t{};
  BuildHuffmanCodes(segment.tc, segment.counts, segment.symbols, skip, t);
  return t;
}

// Built with the program, they lie in its read-only data: the first decode
// of a process finds them in pages the system maps in many at a time. Each
// AC table is there three times, with its skip entries, with its pair
// entries and with neither: a decode that takes its codes one by one is the
// quicker for not looking at them. The DC tables lie between the AC tables
// with skip entries and those with pair entries, so that the four a decode
// with one pixel per block or a full-size one uses lie together, on as few
// pages as they can.
constexpr HuffmanTable kStandardTables[8] = {
    BuildStandardTable(kStandardSegments[2], SkipEntries::kBuilt),
    BuildStandardTable(kStandardSegments[3], SkipEntries::kBuilt),
    BuildStandardTable(kStandardSegments[0], SkipEntries::kUnread),
    BuildStandardTable(kStandardSegments[1], SkipEntries::kUnread),
    BuildStandardTable(kStandardSegments[2], SkipEntries::kPairs),
    BuildStandardTable(kStandardSegments[3], SkipEntries::kPairs),
    BuildStandardTable(kStandardSegments[2], SkipEntries::kUnread),
    BuildStandardTable(kStandardSegments[3], SkipEntries::kUnread)};

}  // namespace

const HuffmanTable* StandardHuffmanTable(uint8_t tc, const uint8_t* counts, SkipEntries skip) {
  for (int i = 0; i < 4; ++i) {
    const StandardSegment& s = kStandardSegments[i];
    if (s.tc != tc || std::memcmp(s.counts, counts, 16) != 0) continue;
    const uint32_t total = tc == 0 ? 12 : 162;
    if (std::memcmp(s.symbols, counts + 16, total) != 0) continue;
    if (tc == 0) return &kStandardTables[2 + i];
    if (skip == SkipEntries::kBuilt) return &kStandardTables[i - 2];
    if (skip == SkipEntries::kPairs) return &kStandardTables[i + 2];
    return &kStandardTables[i + 4];
  }
  return nullptr;
}

// A table that cannot be used is left all zero.
DexJPEGResult BuildHuffmanTable(uint8_t tc, const uint8_t* counts, const uint8_t* symbols, SkipEntries skip,
                                HuffmanTable& t) {
  const DexJPEGResult result = BuildHuffmanCodes(tc, counts, symbols, skip, t);
  if (result != 0) std::memset(&t, 0, sizeof(t));
  return result;
}

// A table kept on the thread that built it. Decoders use it where it lies
// and hold a reference to it, so that it outlives its thread's store when a
// decoder does; it is not changed once stored.
struct SharedHuffmanTable {
  std::atomic<uint32_t> references{1};
  HuffmanTable table;
};

void ReleaseHuffmanTable(SharedHuffmanTable* table) {
  if (table && table->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete table;
}

namespace {

// The tables built on one thread, each under the bytes it was built from
// (class, counts, symbols). The least recently used one makes way for a new
// one. Lives until its thread ends; outside the host's memory, since it
// outlives every decoder.
class BuiltTables {
 public:
  BuiltTables() = default;
  BuiltTables(const BuiltTables&) = delete;
  BuiltTables& operator=(const BuiltTables&) = delete;
  ~BuiltTables() {
    for (SharedHuffmanTable* t : fTables) ReleaseHuffmanTable(t);
  }

  // Entries are filled from the first on and never emptied, so
  // the search ends at the first empty one.
  SharedHuffmanTable* Find(const uint8_t* key, uint32_t keyLength) {
    for (int i = 0; i < kEntries; ++i) {
      Key& k = fKeys[i];
      if (k.length == 0) break;
      if (k.length == keyLength && std::memcmp(k.bytes, key, keyLength) == 0) {
        k.lastUse = ++fClock;
        return fTables[i];
      }
    }
    return nullptr;
  }

  // Takes over one reference to `table`.
  void Add(const uint8_t* key, uint32_t keyLength, SharedHuffmanTable* table) {
    int oldest = 0;
    for (int i = 1; i < kEntries; ++i) {
      if (fKeys[i].lastUse < fKeys[oldest].lastUse) oldest = i;
    }
    Key& k = fKeys[oldest];
    std::memcpy(k.bytes, key, keyLength);
    k.length = uint16_t(keyLength);
    k.lastUse = ++fClock;
    ReleaseHuffmanTable(fTables[oldest]);
    fTables[oldest] = table;
  }

 private:
  // Enough for the two pairs of tables most files carry and those of a
  // progressive file that carries its own for each of its scans: ten or so
  // for three components, eighteen for four. A file with more tables than
  // entries would find none of them on its next decode, each one pushed
  // out before it is asked for again.
  static constexpr int kEntries = 32;
  static constexpr uint32_t kMaxKey = 1 + 16 + 256;
  // The keys lie together: a search reads only them.
  struct Key {
    uint64_t lastUse = 0;
    uint16_t length = 0;  // 0: empty
    uint8_t bytes[kMaxKey];
  };
  uint64_t fClock = 0;
  Key fKeys[kEntries];
  SharedHuffmanTable* fTables[kEntries] = {};
};

// This thread's tables, given back as the thread ends. The pointer and the
// flag have no destructor, so that a decode run after that (by an object
// that outlives them, such as one destroyed later as the thread ends) finds
// no tables rather than freed ones, and builds its own.
thread_local BuiltTables* tTables = nullptr;
thread_local bool tTablesEnded = false;

struct TablesEnd {
  ~TablesEnd() {
    delete tTables;
    tTables = nullptr;
    tTablesEnded = true;
  }
};

// Decodes begun on this thread, counted up to 2.
thread_local uint32_t tDecodes = 0;

// This thread's tables; null when there was no memory for them or the
// thread is ending, and during its first decode: a process or thread that
// decodes one picture would spend more on making and filling the store
// (fresh pages) than it saves.
BuiltTables* ThreadTables() {
  if (!tTables && !tTablesEnded && tDecodes > 1) {
    thread_local TablesEnd end;
    (void)end;
    tTables = new (std::nothrow) BuiltTables;
  }
  return tTables;
}

}  // namespace

void CountThreadDecode() {
  if (tDecodes < 2) ++tDecodes;
}

DexJPEGResult LoadHuffmanTable(uint8_t tc, const uint8_t* counts, SkipEntries skip, HuffmanTable* own,
                               const HuffmanTable** use, SharedHuffmanTable** held) {
  *held = nullptr;
  *use = own;
  uint32_t total = 0;
  for (int i = 0; i < 16; ++i) total += counts[i];
  if (tc != 1) skip = SkipEntries::kUnread;
  if (const HuffmanTable* standard = StandardHuffmanTable(tc, counts, skip)) {
    *use = standard;
    return 0;
  }
  BuiltTables* built = ThreadTables();
  if (built) {
    // The key: the class (and whether the skip or pair entries are built),
    // then the counts and symbols as they stand in the segment.
    uint8_t key[1 + 16 + 256];
    key[0] = uint8_t(tc | (skip == SkipEntries::kBuilt ? 2 : 0) | (skip == SkipEntries::kPairs ? 4 : 0));
    std::memcpy(key + 1, counts, 16 + total);
    const uint32_t keyLength = 17 + total;
    SharedHuffmanTable* table = built->Find(key, keyLength);
    if (table) {
      table->references.fetch_add(1, std::memory_order_relaxed);
    } else if ((table = new (std::nothrow) SharedHuffmanTable) != nullptr) {
      if (BuildHuffmanCodes(tc, counts, counts + 16, skip, table->table) == 0) {
        table->references.store(2, std::memory_order_relaxed);  // the store's and the caller's
        built->Add(key, keyLength, table);
      } else {
        delete table;
        table = nullptr;
      }
    }
    if (table) {
      *use = &table->table;
      *held = table;
      return 0;
    }
  }
  return BuildHuffmanTable(tc, counts, counts + 16, skip, *own);
}

const HuffmanTable& EmptyHuffmanTable() {
  static const HuffmanTable empty{};
  return empty;
}

}  // namespace DexJPEG::Impl
