// JPEGEncoderHuffman.cpp - optimal and pre-built Huffman tables, statistics and block coding.
#include "formats/jpeg/source/JPEGEncoderHuffman.h"

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#endif


namespace DexJPEG::Impl {

namespace {

// Holds four ready-made Huffman tables per coefficient class, builds optimal ones from symbol
// counts, and writes quantised blocks as Huffman-coded bits. On the optimal path, ResetCounts
// comes first, CountSequentialBlock or AddSampledFloor fills `freq`, and BuildOptimalTable turns
// the counts into `bits` and `values`; LoadPrebuiltTable fills those two directly. Either way
// GenerateCodes must then derive `code` and `size`, which are what the block coder reads. Counting
// and coding both advance the caller's DC predictor, so each pass over the blocks has to start
// from the same predictor value. BitSink::Flush ends a run of coded blocks on a byte boundary.
struct PrebuiltTable {
  // Entry i counts the codes of length i + 1, so the index is one less than in
  // EncoderHuffmanTable::bits.
  uint8_t bits[16];
  // Symbols in order of increasing code length. A DC table uses just the first 12 entries; an AC
  // table uses all 162, which is 16 runs times 10 sizes plus 0x00 and 0xF0.
  uint8_t values[162];
};

// The counts in each row must add up to the number of symbols listed, here 12, because
// LoadPrebuiltTable takes the number of bytes to copy from that sum.
const PrebuiltTable kPrebuiltDC[4] = {
    {{0, 0, 7, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {4, 5, 3, 2, 6, 1, 0, 7, 8, 9, 10, 11}},
    {{0, 2, 2, 3, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {{0, 0, 6, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {7, 8, 6, 5, 4, 9, 3, 10, 2, 1, 0, 11}},
    {{0, 0, 6, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {6, 5, 4, 3, 7, 2, 8, 1, 9, 0, 10, 11}},
};

// Each row's counts add up to 162, so every run with sizes 1 to 10 has a code, but an AC value of
// size 11 or more has none.
const PrebuiltTable kPrebuiltAC[4] = {
    {{0, 2, 1, 3, 3, 2, 4, 2, 6, 7, 3, 4, 2, 6, 2, 115},
        {0x01, 0x02, 0x03, 0x11, 0x04, 0x00, 0x05, 0x21, 0x12, 0x31, 0x41, 0x51, 0x06, 0x13, 0x61, 0x22,
         0x71, 0x81, 0x14, 0x32, 0x91, 0xA1, 0x07, 0x15, 0xB1, 0x42, 0x23, 0xC1, 0x52, 0xD1, 0xE1, 0x33,
         0x16, 0x62, 0xF0, 0x24, 0x72, 0x82, 0xF1, 0x25, 0x43, 0x34, 0x53, 0x92, 0xA2, 0xB2, 0x63, 0x73,
         0xC2, 0x35, 0x44, 0x27, 0x93, 0xA3, 0xB3, 0x36, 0x17, 0x54, 0x64, 0x74, 0xC3, 0xD2, 0xE2, 0x08,
         0x26, 0x83, 0x09, 0x0A, 0x18, 0x19, 0x84, 0x94, 0x45, 0x46, 0xA4, 0xB4, 0x56, 0xD3, 0x55, 0x28,
         0x1A, 0xF2, 0xE3, 0xF3, 0xC4, 0xD4, 0xE4, 0xF4, 0x65, 0x75, 0x85, 0x95, 0xA5, 0xB5, 0xC5, 0xD5,
         0xE5, 0xF5, 0x66, 0x76, 0x86, 0x96, 0xA6, 0xB6, 0xC6, 0xD6, 0xE6, 0xF6, 0x37, 0x47, 0x57, 0x67,
         0x77, 0x87, 0x97, 0xA7, 0xB7, 0xC7, 0xD7, 0xE7, 0xF7, 0x38, 0x48, 0x58, 0x68, 0x78, 0x88, 0x98,
         0xA8, 0xB8, 0xC8, 0xD8, 0xE8, 0xF8, 0x29, 0x39, 0x49, 0x59, 0x69, 0x79, 0x89, 0x99, 0xA9, 0xB9,
         0xC9, 0xD9, 0xE9, 0xF9, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A, 0x7A, 0x8A, 0x9A, 0xAA, 0xBA, 0xCA, 0xDA,
         0xEA, 0xFA}},
    {{0, 2, 2, 1, 2, 3, 5, 5, 4, 5, 6, 4, 8, 3, 3, 109},
        {0x01, 0x00, 0x02, 0x11, 0x03, 0x04, 0x21, 0x12, 0x31, 0x41, 0x05, 0x51, 0x13, 0x61, 0x22, 0x06,
         0x71, 0x81, 0x91, 0x32, 0xA1, 0xB1, 0xF0, 0x14, 0xC1, 0xD1, 0xE1, 0x23, 0x42, 0x15, 0x52, 0x62,
         0x72, 0xF1, 0x33, 0x24, 0x34, 0x43, 0x82, 0x16, 0x92, 0x53, 0x25, 0xA2, 0x63, 0xB2, 0xC2, 0x07,
         0x73, 0xD2, 0x35, 0xE2, 0x44, 0x83, 0x17, 0x54, 0x93, 0x08, 0x09, 0x0A, 0x18, 0x19, 0x26, 0x36,
         0x45, 0x1A, 0x27, 0x64, 0x74, 0x55, 0x37, 0xF2, 0xA3, 0xB3, 0xC3, 0x28, 0x29, 0xD3, 0xE3, 0xF3,
         0x84, 0x94, 0xA4, 0xB4, 0xC4, 0xD4, 0xE4, 0xF4, 0x65, 0x75, 0x85, 0x95, 0xA5, 0xB5, 0xC5, 0xD5,
         0xE5, 0xF5, 0x46, 0x56, 0x66, 0x76, 0x86, 0x96, 0xA6, 0xB6, 0xC6, 0xD6, 0xE6, 0xF6, 0x47, 0x57,
         0x67, 0x77, 0x87, 0x97, 0xA7, 0xB7, 0xC7, 0xD7, 0xE7, 0xF7, 0x38, 0x48, 0x58, 0x68, 0x78, 0x88,
         0x98, 0xA8, 0xB8, 0xC8, 0xD8, 0xE8, 0xF8, 0x39, 0x49, 0x59, 0x69, 0x79, 0x89, 0x99, 0xA9, 0xB9,
         0xC9, 0xD9, 0xE9, 0xF9, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A, 0x7A, 0x8A, 0x9A, 0xAA, 0xBA, 0xCA, 0xDA,
         0xEA, 0xFA}},
    {{0, 2, 1, 2, 5, 2, 3, 4, 6, 6, 5, 5, 1, 3, 6, 111},
        {0x01, 0x02, 0x03, 0x04, 0x11, 0x05, 0x06, 0x21, 0x12, 0x00, 0x07, 0x31, 0x41, 0x13, 0x08, 0x51,
         0x22, 0x61, 0x14, 0x71, 0x81, 0x32, 0x91, 0x09, 0xA1, 0x23, 0xF0, 0xC1, 0x42, 0xB1, 0x15, 0xD1,
         0x16, 0xE1, 0xF1, 0x52, 0x33, 0x17, 0x24, 0x62, 0x18, 0x43, 0x34, 0x25, 0x82, 0x0A, 0x19, 0x72,
         0x53, 0x26, 0x63, 0x92, 0x44, 0x35, 0xA2, 0x54, 0xB2, 0x1A, 0x73, 0x36, 0xC2, 0xD2, 0x27, 0x45,
         0x37, 0x46, 0xE2, 0xF2, 0x83, 0x93, 0xA3, 0xB3, 0x64, 0x55, 0x28, 0xC3, 0xD3, 0x29, 0x38, 0xE3,
         0xF3, 0x47, 0x48, 0x56, 0x65, 0x2A, 0x39, 0x3A, 0x49, 0x4A, 0x57, 0x58, 0x59, 0x5A, 0x66, 0x74,
         0x75, 0x84, 0x85, 0x67, 0x76, 0x77, 0x68, 0x86, 0x87, 0x94, 0x95, 0xA4, 0xA5, 0xB4, 0xB5, 0xC4,
         0xC5, 0xD4, 0xD5, 0xE4, 0xE5, 0xF4, 0xF5, 0x96, 0x97, 0xA6, 0xA7, 0xB6, 0xB7, 0xC6, 0xC7, 0xD6,
         0xD7, 0xE6, 0xE7, 0xF6, 0xF7, 0x69, 0x6A, 0x78, 0x79, 0x7A, 0x88, 0x89, 0x8A, 0x98, 0x99, 0x9A,
         0xA8, 0xA9, 0xAA, 0xB8, 0xB9, 0xBA, 0xC8, 0xC9, 0xCA, 0xD8, 0xD9, 0xDA, 0xE8, 0xE9, 0xEA, 0xF8,
         0xF9, 0xFA}},
    {{0, 1, 3, 2, 3, 4, 7, 6, 3, 4, 3, 6, 7, 7, 1, 105},
        {0x01, 0x02, 0x03, 0x11, 0x00, 0x04, 0x21, 0x05, 0x12, 0x31, 0x06, 0x41, 0xF0, 0x51, 0x61, 0x07,
         0x13, 0x22, 0x71, 0x81, 0x91, 0xA1, 0xB1, 0xC1, 0x08, 0x32, 0xD1, 0x14, 0xE1, 0x23, 0xF1, 0x42,
         0x15, 0x52, 0x09, 0x16, 0x33, 0x62, 0xD2, 0x72, 0x24, 0x82, 0xC2, 0x92, 0x93, 0x43, 0x17, 0x73,
         0x83, 0xA2, 0xB2, 0x63, 0x25, 0x34, 0x53, 0xE2, 0xB3, 0x35, 0x26, 0x44, 0x54, 0x64, 0x45, 0x55,
         0x27, 0x0A, 0x84, 0xB4, 0x18, 0x19, 0x1A, 0x28, 0x29, 0x2A, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x46,
         0x47, 0x48, 0x49, 0x4A, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x74,
         0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x94, 0x95, 0x96, 0x97,
         0x98, 0x99, 0x9A, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9,
         0xBA, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9,
         0xDA, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
         0xF9, 0xFA}},
};
}  // namespace

// Symbol 256 is a reserved entry that never occurs in a block. Its count of 1 makes it take part
// in the construction, where it ends up among the longest codes; BuildOptimalTable then gives up
// that place, so no real symbol gets the code made of ones alone.
void EncoderHuffmanTable::ResetCounts() {
  std::memset(freq, 0, sizeof freq);
  freq[256] = 1;
}

// Symbol 256 is left out of the search because ResetCounts makes it non-zero even when nothing has
// been counted.
bool EncoderHuffmanTable::HasCounts() const {
  for (int i = 0; i < 256; ++i)
    if (freq[i]) return true;
  return false;
}

// Gives every symbol in the covered range a non-zero count, so BuildOptimalTable assigns it a code
// even if the counted blocks never used it. The floor is added to existing counts rather than
// replacing them, so a second call raises it again. DC covers categories 0 to 11, AC sizes 1 to
// 10.
void AddSampledFloor(EncoderHuffmanTable* table, bool ac) {
  if (!ac) {
    for (int s = 0; s <= 11; ++s) table->freq[s] += 1;
    return;
  }
  for (int run = 0; run < 16; ++run)
    for (int size = 1; size <= 10; ++size) table->freq[(run << 4) | size] += 1;
  table->freq[0x00] += 1;
  table->freq[0xF0] += 1;
}

namespace {

// Code lengths of the optimal code for `freq` (Huffman's construction);
// among equal counts the larger symbol is merged first. Answers the longest.
int OptimalCodeLengths(const uint64_t* counts, uint8_t* codesize) {
  // A working copy, since merging overwrites the counts while the caller may need its own again to
  // halve them and retry.
  uint64_t freq[257];
  uint16_t active[257];  // symbols with a count, in increasing order
  int activeCount = 0;
  for (int i = 0; i <= 256; ++i) {
    freq[i] = counts[i];
    codesize[i] = 0;
    if (freq[i]) active[activeCount++] = uint16_t(i);
  }
  // Links the symbols of each merged subtree into a chain that starts at its surviving symbol; -1
  // ends a chain.
  int16_t others[257];
  for (int i = 0; i <= 256; ++i) others[i] = -1;
  while (activeCount > 1) {
    int p1 = -1, p2 = -1;
    uint64_t v = UINT64_MAX;
    // `p1` and `p2` are positions in `active`, not symbols. As `active` is in increasing order,
    // `<=` lets the last of several equal counts win, which is the larger symbol.
    for (int k = 0; k < activeCount; ++k)
      if (freq[active[k]] <= v) {
        v = freq[active[k]];
        p1 = k;
      }
    v = UINT64_MAX;
    for (int k = 0; k < activeCount; ++k)
      if (k != p1 && freq[active[k]] <= v) {
        v = freq[active[k]];
        p2 = k;
      }
    int c1 = active[p1], c2 = active[p2];
    // `c1` now stands for the whole merged subtree, and `c2` leaves the active list. Closing the
    // gap by shifting keeps the list sorted, which the tie rule depends on.
    freq[c1] += freq[c2];
    freq[c2] = 0;
    for (int k = p2; k + 1 < activeCount; ++k) active[k] = active[k + 1];
    --activeCount;
    // Every symbol in both subtrees moves one level deeper. The first walk leaves `c1` at the end
    // of its chain, where the second chain is attached. With counts 2, 1 and 1 for symbols 0, 1
    // and 256, the first round joins 256 and 1, the second adds 0, and the lengths become 1, 2 and
    // 2.
    ++codesize[c1];
    while (others[c1] >= 0) {
      c1 = others[c1];
      ++codesize[c1];
    }
    others[c1] = int16_t(c2);
    ++codesize[c2];
    while (others[c2] >= 0) {
      c2 = others[c2];
      ++codesize[c2];
    }
  }
  int longest = 0;
  for (int i = 0; i <= 256; ++i)
    if (codesize[i] > longest) longest = codesize[i];
  return longest;
}

}  // namespace

void BuildOptimalTable(EncoderHuffmanTable* table) {
  // Halving works on this copy, so `freq` keeps the real statistics. Rounding up keeps a count of
  // 1 at 1, and the loop must end: at worst all counts reach 1, and 257 equal counts need no more
  // than 9 bits.
  uint64_t counts[257];
  for (int i = 0; i <= 256; ++i) counts[i] = table->freq[i];
  uint8_t codesize[257];
  // Lengths above 32 need counts that grow like the Fibonacci numbers; halve
  // such counts (keeping every symbol) until the lengths fit.
  while (OptimalCodeLengths(counts, codesize) > 32)
    for (int i = 0; i <= 256; ++i)
      if (counts[i]) counts[i] = (counts[i] + 1) / 2;

  // Number of codes per length, with the reserved symbol still included.
  uint32_t bits[33] = {};
  for (int i = 0; i <= 256; ++i)
    if (codesize[i]) ++bits[codesize[i]];
  // Moves codes longer than 16 bits up the tree without changing the total code space. Two codes
  // of length i are siblings: one takes over their shared prefix at i - 1, and the other pairs
  // with a shorter code of length j, which is split into two of length j + 1. For i = 17 and j =
  // 15, two 17-bit codes and one 15-bit code become three 16-bit codes.
  for (int i = 32; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  // Stays at 0 when no real symbol was counted, since a lone reserved symbol gets length 0; the
  // table then comes out empty. Otherwise the entry given up here belongs to symbol 256, so its
  // count must be non-zero on entry, or a real symbol would lose its code.
  int longest = 16;
  while (longest > 0 && bits[longest] == 0) --longest;
  if (longest > 0) --bits[longest];  // the reserved symbol's code

  std::memset(table->bits, 0, sizeof table->bits);
  uint32_t total = 0;
  for (int i = 1; i <= 16; ++i) {
    table->bits[i] = uint8_t(bits[i]);
    total += bits[i];
  }
  // Symbols are sorted by their lengths before the limit to 16, hence the search up to 32. Only
  // their rank matters: `bits` now decides the final lengths, and the more frequent symbols still
  // come first. Stopping at 255 leaves out the reserved symbol.
  uint16_t p = 0;
  for (int size = 1; size <= 32 && p < total; ++size)
    for (int j = 0; j < 256 && p < total; ++j)
      if (codesize[j] == size) table->values[p++] = uint8_t(j);
  table->valueCount = p;
}

// Only the low two bits of `index` count, so 5 selects table 1. `code` and `size` are not touched
// and remain stale until GenerateCodes runs.
void LoadPrebuiltTable(EncoderHuffmanTable* table, bool ac, int index) {
  const PrebuiltTable& source = ac ? kPrebuiltAC[index & 3] : kPrebuiltDC[index & 3];
  std::memset(table->bits, 0, sizeof table->bits);
  uint16_t count = 0;
  for (int i = 0; i < 16; ++i) {
    table->bits[i + 1] = source.bits[i];
    count += source.bits[i];
  }
  std::memcpy(table->values, source.values, count);
  table->valueCount = count;
}

// Assigns consecutive codes within a length and appends a zero bit when moving to the next. In the
// first pre-built DC table, the seven 3-bit codes run from 000 to 110, then symbol 7 gets 1110 and
// symbol 8 gets 11110. A symbol not in `values` keeps size 0, meaning it has no code.
void GenerateCodes(EncoderHuffmanTable* table) {
  std::memset(table->code, 0, sizeof table->code);
  std::memset(table->size, 0, sizeof table->size);
  uint32_t code = 0;
  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < table->bits[length] && k < table->valueCount; ++i, ++k) {
      table->code[table->values[k]] = uint16_t(code);
      table->size[table->values[k]] = uint8_t(length);
      ++code;
    }
    code <<= 1;
  }
}

// Must count exactly the symbols CodeBlock will write for the same block; a symbol missed here
// could be left without a code in the optimal table.
void CountSequentialBlock(const int16_t* block, int16_t* predictor, EncoderHuffmanTable* dc,
                          EncoderHuffmanTable* ac) {
  int32_t diff = int32_t(block[0]) - *predictor;
  *predictor = block[0];
  ++dc->freq[BitLength(uint32_t(diff < 0 ? -diff : diff))];
  // Bit 0 is the DC coefficient, already counted through its difference.
  uint64_t mask = NonZeroMask(block) & ~uint64_t(1);
  int last = 0;
  while (mask) {
    const int k = __builtin_ctzll(mask);
    mask &= mask - 1;
    int run = k - last - 1;
    // Each full 16 zeros before a value costs one 0xF0 symbol. A run of 35 before the value -5
    // counts 0xF0 twice and then 0x33: 3 zeros left, size 3.
    ac->freq[0xF0] += uint32_t(run >> 4);
    run &= 15;
    const int v = block[k];
    ++ac->freq[(run << 4) | BitLength(uint32_t(v < 0 ? -v : v))];
    last = k;
  }
  // A block whose last coefficient is non-zero needs no end-of-block symbol. With no AC values at
  // all, `last` is still 0 and the symbol is counted.
  if (last != 63) ++ac->freq[0x00];
}

namespace {

// The magnitude category and value bits of every AC value of magnitude
// below 1024, which covers nearly all that blocks hold: looked up, they take
// fewer instructions than working them out.
struct ValueBitsTable {
  // Added to a value to form its index, so the tables cover -1024 to 1023.
  static constexpr int kOffset = 1024;
  uint16_t bits[2 * kOffset] = {};
  uint8_t size[2 * kOffset] = {};
  constexpr ValueBitsTable() {
    for (int i = 0; i < 2 * kOffset; ++i) {
      const int v = i - kOffset;
      const int magnitude = v < 0 ? -v : v;
      int n = 0;
      while ((magnitude >> n) != 0) ++n;
      size[i] = uint8_t(n);
      // Negative values are stored as the low n bits of v - 1, which makes their top bit 0, while
      // positive values start with 1. For n = 3, 5 gives 101 and -5 gives 010.
      bits[i] = uint16_t((v < 0 ? v - 1 : v) & ((1 << n) - 1));
    }
  }
};
constexpr ValueBitsTable kValueBits;

// The coder proper, compiled once per instruction set below.
__attribute__((always_inline)) inline void CodeBlock(BitSink& out, const int16_t* block, int16_t* predictor,
                                                     const EncoderHuffmanTable& dc, const EncoderHuffmanTable& ac) {
  // A local copy stays in registers: the byte stores could alias the
  // caller's sink.
  BitSink sink = out;
  CodeDC(sink, block[0], predictor, dc);
  // Bit 0 of `mask` stands for the coefficient at p, the one after the last
  // coded; the mask holds at most 63 bits, so a shift by run + 1 stays below 64.
  uint64_t mask = NonZeroMask(block) >> 1;
  const int16_t* p = block + 1;
  while (mask) {
    uint32_t run = uint32_t(__builtin_ctzll(mask));
    mask >>= run + 1;
    p += run;
    // Leaves `p` just past the coded coefficient, in step with bit 0 of the shifted mask.
    const int32_t v = *p++;
    while (run > 15) {
      sink.Put(ac.code[0xF0], ac.size[0xF0]);
      run -= 16;
    }
    uint32_t n, bits;
    // The unsigned sum lets one comparison check both ends: a value below -1024 wraps round to a
    // huge index and takes the other branch.
    const uint32_t at = uint32_t(v + ValueBitsTable::kOffset);
    if (at < 2 * ValueBitsTable::kOffset) [[likely]] {
      n = kValueBits.size[at];
      bits = kValueBits.bits[at];
    } else {
      // Without branches: the signs are unpredictable.
      const int32_t sign = v >> 31;
      const uint32_t magnitude = uint32_t((v ^ sign) - sign);
      // `magnitude` cannot be 0, for which the builtin is undefined, because the mask only leads
      // to non-zero coefficients. For -1500, n is 11 and the value bits are -1501 & 2047 = 547.
      n = uint32_t(32 - __builtin_clz(magnitude));
      bits = uint32_t(v + sign) & ((1u << n) - 1);
    }
    const uint32_t symbol = (run << 4) | n;
    // The code and its value bits go out in a single Put, with the value in the low n bits.
    sink.Put((uint32_t(ac.code[symbol]) << n) | bits, int(ac.size[symbol] + n));
  }
  // `p` reaches the end only if coefficient 63 was coded; otherwise the remaining zeros are
  // covered by one symbol.
  if (p != block + 64) sink.Put(ac.code[0x00], ac.size[0x00]);
  out = sink;
}

// A row of MCUs with the sink held in registers throughout.
__attribute__((always_inline)) inline void CodeRow(BitSink& out, const MCUBlockPlan* blocks, int count, uint32_t mcus,
                                                   CodeOutput& output) {
  BitSink sink = out;
  uint8_t* limit = output.limit;
  // Space for a whole MCU is secured before its first block, so the blocks are coded without
  // further checks against `limit`.
  const uint32_t room = uint32_t(count) * kBlockRoom;
  for (uint32_t m = 0; m < mcus; ++m) {
    // `more` returns the new write position and updates the local `limit`, which is stored back
    // after the loop. Bits still waiting in the accumulator stay in the sink across the change.
    if (uint64_t(limit - sink.next) < room) sink.next = output.more(output.user, sink.next, room, &limit);
    for (int b = 0; b < count; ++b) {
      const MCUBlockPlan& plan = blocks[b];
      // Widening `m` first keeps the offset from wrapping at 32 bits. The blocks have to be coded
      // in this order, since each one updates the predictor its plan points to.
      CodeBlock(sink, plan.first + uint64_t(m) * plan.step, plan.predictor, *plan.dc, *plan.ac);
    }
  }
  output.limit = limit;
  out = sink;
}

#if defined(__x86_64__)
// With BMI2 and LZCNT the shifts and bit counts take fewer instructions.
__attribute__((target("bmi,bmi2,lzcnt"))) void CodeBlockBMI2(BitSink& sink, const int16_t* block, int16_t* predictor,
                                                             const EncoderHuffmanTable& dc,
                                                             const EncoderHuffmanTable& ac) {
  // Inlining the shared body here is what compiles it for this function's instruction set; the
  // output is the same as in the plain form.
  CodeBlock(sink, block, predictor, dc, ac);
}

__attribute__((target("bmi,bmi2,lzcnt"))) void CodeRowBMI2(BitSink& sink, const MCUBlockPlan* blocks, int count,
                                                           uint32_t mcus, CodeOutput& output) {
  CodeRow(sink, blocks, count, mcus, output);
}
#endif

void CodeBlockPlain(BitSink& sink, const int16_t* block, int16_t* predictor, const EncoderHuffmanTable& dc,
                    const EncoderHuffmanTable& ac) {
  CodeBlock(sink, block, predictor, dc, ac);
}

void CodeRowPlain(BitSink& sink, const MCUBlockPlan* blocks, int count, uint32_t mcus, CodeOutput& output) {
  CodeRow(sink, blocks, count, mcus, output);
}

#if defined(__x86_64__)
// The LZCNT test matters because a processor without it runs the same encoding as BSR, giving
// wrong counts instead of a fault. The result is worked out once, on the first call.
bool HasBMI2() {
  static const bool bmi2 = [] {
    __builtin_cpu_init();
    // LZCNT is reported in the extended feature word (bit 5 of ECX), which
    // not every compiler's feature test names.
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool lzcnt = __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
    return __builtin_cpu_supports("bmi2") && lzcnt;
  }();
  return bmi2;
}
#endif

}  // namespace

// Returning a pointer lets a caller choose once and reuse the coder for many blocks.
SequentialBlockCoder SelectSequentialBlockCoder() {
#if defined(__x86_64__)
  if (HasBMI2()) return CodeBlockBMI2;
#endif
  return CodeBlockPlain;
}

SequentialRowCoder SelectSequentialRowCoder() {
#if defined(__x86_64__)
  if (HasBMI2()) return CodeRowBMI2;
#endif
  return CodeRowPlain;
}

// Selects the coder on every call, so it suits single blocks better than long loops.
void CodeSequentialBlock(BitSink& sink, const int16_t* block, int16_t* predictor, const EncoderHuffmanTable& dc,
                         const EncoderHuffmanTable& ac) {
  SelectSequentialBlockCoder()(sink, block, predictor, dc, ac);
}

// Writes whole bytes from the oldest bits down, then fills the last partial byte with ones. With
// 13 bits held, one full byte goes out, and the other 5 bits are followed by 111. Nothing is
// written when no bits are held.
void BitSink::Flush() {
  int held = Held();
  while (held >= 8) {
    held -= 8;
    EmitByte(uint8_t(accumulator >> held));
  }
  if (held > 0) {
    const int pad = 8 - held;
    EmitByte(uint8_t((accumulator << pad) | ((1u << pad) - 1)));
  }
  // An empty accumulator lets the sink continue with new codes from the byte boundary.
  freeBits = 64;
  accumulator = 0;
}

}  // namespace DexJPEG::Impl
