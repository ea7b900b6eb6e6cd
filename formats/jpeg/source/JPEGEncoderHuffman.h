// JPEGEncoderHuffman.h - the encoder's Huffman tables, symbol statistics and byte-stuffed bit output.
#pragma once

#include <cstdint>

namespace DexJPEG::Impl {

// One DC or AC table of the encoder: the symbol counts that feed the
// optimal-code construction, the table in DHT form and the code of every
// symbol. Symbol 256 is reserved: its count starts at 1 so that no real
// symbol receives the all-ones code.
struct EncoderHuffmanTable {
  bool present = false;
  uint32_t freq[257] = {};
  uint8_t bits[17] = {};  // bits[n]: number of codes of length n (1..16)
  uint8_t values[256] = {};
  uint16_t valueCount = 0;
  uint16_t code[256] = {};
  uint8_t size[256] = {};  // 0: the symbol has no code

  void ResetCounts();
  // Whether some real symbol was counted.
  bool HasCounts() const;
};

// Gives every symbol an 8-bit sequential scan can produce a count of at
// least one more (DC categories 0..11; AC run 0..15 with size 1..10, EOB, ZRL).
void AddSampledFloor(EncoderHuffmanTable* table, bool ac);
// Builds the optimal code lengths from the counts; needs HasCounts().
void BuildOptimalTable(EncoderHuffmanTable* table);
// Loads pre-built table `index` (0..3) of the DC or AC kind.
void LoadPrebuiltTable(EncoderHuffmanTable* table, bool ac, int index);
// Derives the canonical code and length of every symbol from bits and values.
void GenerateCodes(EncoderHuffmanTable* table);

// Bit length of v (0 for 0); v < 65536.
inline int BitLength(uint32_t v) { return v ? 32 - __builtin_clz(v) : 0; }

// A 64-bit mask with bit k set when coefficient k of the block is not zero.
uint64_t NonZeroMask(const int16_t* block);

// Counts the symbols of one sequentially coded block (zig-zag order).
void CountSequentialBlock(const int16_t* block, int16_t* predictor, EncoderHuffmanTable* dc,
                          EncoderHuffmanTable* ac);

// Writes bits most significant first into a byte buffer, stuffing 00 after
// every FF. Does not own the buffer; the caller makes sure `next` has room
// for what it puts (at most 1,024 bytes per block are ever needed).
struct BitSink {
  uint8_t* next = nullptr;
  uint64_t accumulator = 0;
  int count = 0;  // bits held, 0..31

  // Puts the low n bits of value (n <= 32; value < 2^n).
  inline void Put(uint32_t value, int n) {
    accumulator = (accumulator << n) | value;
    count += n;
    if (count >= 32) {
      count -= 32;
      Emit32(uint32_t(accumulator >> count));
    }
  }

  inline void Emit32(uint32_t w) {
    // A byte of w is FF exactly when that byte of ~w is zero.
    if (((~w - 0x01010101u) & w & 0x80808080u) == 0) {
      const uint32_t be = __builtin_bswap32(w);
      __builtin_memcpy(next, &be, 4);
      next += 4;
      return;
    }
    for (int shift = 24; shift >= 0; shift -= 8) EmitByte(uint8_t(w >> shift));
  }

  inline void EmitByte(uint8_t b) {
    *next++ = b;
    if (b == 0xFF) *next++ = 0;
  }

  // Emits every held bit, completing a last partial byte with 1-bits.
  void Flush();
};

// Codes one sequential block (zig-zag order) with its DC and AC tables.
void CodeSequentialBlock(BitSink& sink, const int16_t* block, int16_t* predictor, const EncoderHuffmanTable& dc,
                         const EncoderHuffmanTable& ac);

// Codes the DC difference of a block in a progressive first DC scan.
inline void CodeDC(BitSink& sink, int16_t dcValue, int16_t* predictor, const EncoderHuffmanTable& dc) {
  int32_t diff = int32_t(dcValue) - *predictor;
  *predictor = dcValue;
  int32_t bits = diff;
  if (diff < 0) {
    diff = -diff;
    bits -= 1;
  }
  const int n = BitLength(uint32_t(diff));
  sink.Put((uint32_t(dc.code[n]) << n) | (uint32_t(bits) & ((1u << n) - 1)), dc.size[n] + n);
}

}  // namespace DexJPEG::Impl
