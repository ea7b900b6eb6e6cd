// JPEGEncoderHuffman.h - the encoder's Huffman tables, symbol statistics and byte-stuffed bit output.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
inline uint64_t NonZeroMask(const int16_t* block) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeros = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
    const __m128i eq = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    zeros |= uint64_t(uint32_t(_mm_movemask_epi8(eq))) << (16 * i);
  }
  return ~zeros;
#else
  uint64_t mask = 0;
  for (int k = 0; k < 64; ++k)
    if (block[k]) mask |= uint64_t(1) << k;
  return mask;
#endif
}

// Counts the symbols of one sequentially coded block (zig-zag order).
void CountSequentialBlock(const int16_t* block, int16_t* predictor, EncoderHuffmanTable* dc,
                          EncoderHuffmanTable* ac);

// Writes bits most significant first into a byte buffer, stuffing 00 after
// every FF. Holds up to 64 bits and writes them 8 bytes at a time. Does not
// own the buffer; the caller makes sure `next` has room for what it puts (at
// most 1,024 bytes per block are ever needed).
struct BitSink {
  uint8_t* next = nullptr;
  uint64_t accumulator = 0;  // the held bits are its low 64 - freeBits bits
  int freeBits = 64;

  int Held() const { return 64 - freeBits; }

  // Puts the low n bits of value (n <= 32; value < 2^n).
  inline void Put(uint32_t value, int n) {
    freeBits -= n;
    if (freeBits >= 0) {
      accumulator = (accumulator << n) | value;
      return;
    }
    // Complete the 64 bits with the top of value; its low bits stay held
    // (the bits above them are shifted out before they are written).
    accumulator = (accumulator << (n + freeBits)) | (uint64_t(value) >> -freeBits);
    Emit64(accumulator);
    freeBits += 64;
    accumulator = value;
  }

  inline void Emit64(uint64_t w) {
    // A byte of w is FF exactly when that byte of ~w is zero.
    if (((~w - 0x0101010101010101ull) & w & 0x8080808080808080ull) == 0) {
      const uint64_t be = __builtin_bswap64(w);
      __builtin_memcpy(next, &be, 8);
      next += 8;
      return;
    }
    for (int shift = 56; shift >= 0; shift -= 8) EmitByte(uint8_t(w >> shift));
  }

  inline void EmitByte(uint8_t b) {
    *next++ = b;
    if (b == 0xFF) *next++ = 0;
  }

  // Emits every held bit, completing a last partial byte with 1-bits.
  void Flush();
};

// Room asked of the output before each block: more than one block can take,
// so a coder writes a block without further checks.
constexpr uint32_t kBlockRoom = 1024;

// One block of an MCU, for a coder that takes a whole row of MCUs: the
// block of MCU m starts at first + m * step, in zig-zag order.
struct MCUBlockPlan {
  const int16_t* first = nullptr;
  uint32_t step = 0;  // coefficients from one MCU's block to the next MCU's
  int16_t* predictor = nullptr;
  const EncoderHuffmanTable* dc = nullptr;
  const EncoderHuffmanTable* ac = nullptr;
};

// Where a row coder writes: bytes before `limit` at the sink's position.
// When an MCU might not fit, `more` takes the bytes written up to `end` and
// answers the new position, with at least `bytes` of room before the new
// *limit. It may throw.
struct CodeOutput {
  uint8_t* limit = nullptr;
  void* user = nullptr;
  uint8_t* (*more)(void* user, uint8_t* end, uint32_t bytes, uint8_t** limit) = nullptr;
};

// Codes `mcus` MCUs of `count` blocks each (count <= 10), every block as
// CodeSequentialBlock would, asking for count x kBlockRoom bytes before each MCU.
using SequentialRowCoder = void (*)(BitSink& sink, const MCUBlockPlan* blocks, int count, uint32_t mcus,
                                    CodeOutput& output);
// The form best for this processor.
SequentialRowCoder SelectSequentialRowCoder();

// Codes one sequential block (zig-zag order) with its DC and AC tables.
void CodeSequentialBlock(BitSink& sink, const int16_t* block, int16_t* predictor, const EncoderHuffmanTable& dc,
                         const EncoderHuffmanTable& ac);
// The form of CodeSequentialBlock best for this processor, to call per block.
using SequentialBlockCoder = void (*)(BitSink& sink, const int16_t* block, int16_t* predictor,
                                      const EncoderHuffmanTable& dc, const EncoderHuffmanTable& ac);
SequentialBlockCoder SelectSequentialBlockCoder();

// Codes the DC difference of a block in a progressive first DC scan.
inline void CodeDC(BitSink& sink, int16_t dcValue, int16_t* predictor, const EncoderHuffmanTable& dc) {
  const int32_t diff = int32_t(dcValue) - *predictor;
  *predictor = dcValue;
  const int32_t sign = diff >> 31;
  const int n = BitLength(uint32_t((diff ^ sign) - sign));
  sink.Put((uint32_t(dc.code[n]) << n) | (uint32_t(diff + sign) & ((1u << n) - 1)), dc.size[n] + n);
}

}  // namespace DexJPEG::Impl
