// JPEGHuffman.h - Huffman decoding tables with a 10-bit look-ahead, how they are built, and the zig-zag order.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <cstdint>

namespace DexJPEG::Impl {

// Bits of the stream one look-ahead slot covers.
constexpr int kLookaheadBits = 10;

// One look-ahead slot, indexed by the next kLookaheadBits bits of the stream.
// `length` holds the bits the slot consumes (kLengthBits) and its kind:
// - combined (no flag): a code and its extra bits within the slot's bits:
//   `value` = the coefficient or DC difference, already sign-extended;
//   `symbol` = the zero run (AC) or the size (DC);
// - kPlainCode: the code alone, `symbol` its symbol; its extra bits follow;
// - kLongCode: the code is longer than kLookaheadBits (DecodeLongCode).
// A combined slot's length is a shift count as it stands, which keeps the
// decoding loop's chain of dependent steps short.
struct LookaheadEntry {
  int16_t value;
  uint8_t symbol;
  uint8_t length;
};

constexpr uint8_t kLengthBits = 0x3F;
constexpr uint8_t kPlainCode = 0x40;
constexpr uint8_t kLongCode = 0x80;

constexpr bool IsCombined(LookaheadEntry e) { return (e.length & (kPlainCode | kLongCode)) == 0; }

// The slot for the stream bits left-aligned in `bits`.
inline uint32_t LookaheadIndex(uint64_t bits) { return uint32_t(bits >> (64 - kLookaheadBits)); }

// What the next kLookaheadBits bits of the stream hold when an AC table's
// codes are only passed over (one pixel per block): the complete codes that
// lie wholly inside them, in order, each with its extra bits, the last one's
// extra bits possibly running on past them, up to and with an end of block.
// kSkipBits: the bits they take (at most kLookaheadBits and a code's 11
// extra bits), 0 when not even the first code fits; kSkipAdvance (after a
// shift by kSkipAdvanceShift): the coefficient positions they move past,
// each code its zero run and 1; kSkipEnd: the last of them is the end of
// block.
using SkipEntry = uint16_t;
constexpr SkipEntry kSkipBits = 0x001F;
constexpr int kSkipAdvanceShift = 5;
constexpr SkipEntry kSkipAdvance = 0x0FE0;
constexpr SkipEntry kSkipEnd = 0x1000;

// What the next kLookaheadBits bits of the stream hold when an AC table's
// codes are decoded into coefficients (a sequential frame's full-size and
// scaled decodes): its first code with its extra bits and, where it also
// lies wholly inside them, the next, so that one look-up gives two
// coefficients. `length` holds the bits they take (kPairLengthBits) and
// their kind:
// - no flag: `first` (zero run: `runs` low 4 bits) and, unless the high 4
//   bits of `runs` are 0, `second`, that many positions after it (its own
//   zero run and 1);
// - kPairEnd: `first` and then the end of block; with kPairEndOnly, the end
//   of block alone;
// - kPairNone: none of these; the codes go one by one (a code longer than
//   the look-ahead, its extra bits past it, or a value beyond a byte's).
struct PairEntry {
  int8_t first;
  int8_t second;
  uint8_t runs;
  uint8_t length;
};

constexpr uint8_t kPairLengthBits = 0x0F;
constexpr uint8_t kPairEnd = 0x10;
constexpr uint8_t kPairEndOnly = 0x20;
constexpr uint8_t kPairNone = 0x40;

// A canonical Huffman table. Codes are kept left-aligned to 16 bits; index i
// stands for code length i + 1. All zero until defined.
// The skip and pair entries come last: most tables leave them unwritten and
// unread, and no table has both built.
struct HuffmanTable {
  LookaheadEntry lookahead[1 << kLookaheadBits];
  uint32_t nextCode[16];   // code after the last one of length i + 1
  uint16_t firstCode[16];  // first code of length i + 1
  uint16_t count[16];
  uint16_t offset[16];     // index of the first symbol of length i + 1 in `symbols`
  uint8_t symbols[256];
  uint8_t firstLength;     // shortest length index that has codes; 23 when none
  uint8_t lastLength;      // longest length index that has codes
  bool windows;            // `skip` holds built entries
  bool paired;             // `pairs` holds built entries
  SkipEntry skip[1 << kLookaheadBits];  // AC tables that are passed over only
  PairEntry pairs[1 << kLookaheadBits];  // AC tables decoded into coefficients
};

// What becomes of an AC table's `skip` and `pairs` entries: the skip entries
// built (kBuilt) when its codes will be passed over several at a time (one
// pixel per block), the pair entries (kPairs) when they will be decoded into
// coefficients two at a time (full and scaled decodes of a sequential
// frame); else both left as they were and not read, `windows` and `paired`
// false (progressive frames, and frames too small to repay building them,
// which take their codes one by one). A DC table's are never read.
enum class SkipEntries : uint8_t { kUnread, kBuilt, kPairs };

// A table kept on the thread that built it, for later decodes.
struct SharedHuffmanTable;
// Gives back a reference from LoadHuffmanTable; null is nothing.
void ReleaseHuffmanTable(SharedHuffmanTable* table);

// Makes the table (class `tc`: 0 DC, 1 AC) of a DHT's 16 code counts and the
// symbols that follow them, which the caller has checked are there (at most
// 256), and sets *use to it. Answers 0, or the code of what makes the table
// unusable, leaving `own` all zero and *use at it. From a thread's second
// decode on (CountThreadDecode), the table is kept on the thread, under the
// bytes it was built from, and used where it lies by every decode there that
// loads the same bytes: most files carry the same few tables, and building or
// copying the look-ahead costs more than a small image's decode can carry.
// *held then receives the reference the caller gives back with
// ReleaseHuffmanTable once it no longer uses the table; else the table is
// built into `own` and *held is null. A table of the standard's Annex K,
// which most files carry, is neither built nor kept: *use is set to the
// program's own copy (StandardHuffmanTable), *held to null.
DexJPEGResult LoadHuffmanTable(uint8_t tc, const uint8_t* counts, SkipEntries skip, HuffmanTable* own,
                               const HuffmanTable** use, SharedHuffmanTable** held);

// The table of the JPEG standard's example tables (Annex K) that a DHT's
// counts and symbols spell, for class `tc`, built with the program, its
// skip entries as `skip` says (an AC table); null when they spell another.
const HuffmanTable* StandardHuffmanTable(uint8_t tc, const uint8_t* counts, SkipEntries skip);

// Builds the table of class `tc` from 16 code counts and their symbols into
// `table`, its skip entries only when `skip` says so; answers as
// LoadHuffmanTable, leaving `table` all zero on failure.
DexJPEGResult BuildHuffmanTable(uint8_t tc, const uint8_t* counts, const uint8_t* symbols, SkipEntries skip,
                                HuffmanTable& table);

// Counts a decode begun on the calling thread.
void CountThreadDecode();

// The table of a class no DHT defined: all zero.
const HuffmanTable& EmptyHuffmanTable();

// Natural (row-major) index of the k-th coefficient in zig-zag order.
extern const uint8_t kZigZag[64];

// T.81 EXTEND: `bits` holds s bits read from the stream.
constexpr int32_t Extend(int32_t bits, int s) {
  if (s == 0) return 0;
  // A leading 0 bit marks a negative value; chosen by mask, since the sign of
  // a coefficient cannot be predicted.
  const int32_t negative = ((bits >> (s - 1)) & 1) - 1;
  return bits + (negative & int32_t(1 - (int64_t(1) << s)));
}

// EXTEND of the s (1..16) bits at the top of a left-aligned reservoir,
// without a branch on the sign: a leading 0 bit marks a negative value.
inline int32_t ExtendTop(uint64_t bits, int s) {
  const int64_t top = int64_t(bits >> (64 - s));
  const int64_t negative = ~(int64_t(bits) >> 63);
  return int32_t(top + (negative & (1 - (int64_t(1) << s))));
}

// Looks a code longer than the look-ahead up. `top16` holds the next 16 bits of the
// stream. Answers the symbol and stores the code length in *length, or
// answers -1 when no code matches.
inline int DecodeLongCode(const HuffmanTable& t, uint32_t top16, int* length) {
  for (int i = 8; i <= t.lastLength && i < 16; ++i) {
    if (top16 < t.nextCode[i]) {
      uint32_t index = (top16 - t.firstCode[i]) >> (15 - i);
      if (top16 < t.firstCode[i] || index >= t.count[i]) return -1;
      *length = i + 1;
      return t.symbols[t.offset[i] + index];
    }
  }
  return -1;
}

}  // namespace DexJPEG::Impl
