// JPEGEntropy.cpp - entropy-coded data: the byte source, restart markers and sequential block decoding.
#include "formats/jpeg/source/JPEGDecoder.h"
#include "formats/jpeg/source/JPEGEntropy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DexJPEG::Impl {

namespace {

// Clears one block's 64 coefficients in line: a call per block costs more
// than the stores.
inline void ClearBlock(int16_t* block) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * i), zero);
#else
  std::memset(block, 0, 64 * sizeof(int16_t));
#endif
}

// Buffered bytes that let a block be decoded without availability tests:
// far more than the longest block (about 430 bytes with every byte stuffed).
constexpr uint32_t kFastBlockBytes = 1024;
// A block that starts at least this far before the next marker, or before
// the end of the buffered bytes, cannot reach it: its codes and extra bits
// take at most 64 * 27 bits, twice that in bytes when every byte is stuffed
// (432), and the reservoir reads at most 24 bytes ahead of them. So it
// decodes on the fast road exactly as it would on the careful one, and the
// last kilobyte of a small image's data does not go byte by byte.
constexpr uint32_t kMarkerClearance = 512;

}  // namespace

const uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

uint8_t JPEGDecoder::NextEntropyByte() {
  if (fPendingMarker != kNoPendingMarker) return 0;
  fInput.Ensure(3);
  if (fInput.Available() == 0) {
    fBitsPastEnd += 8;
    return 0;
  }
  const uint8_t b = fInput.Cursor()[0];
  if (b != 0xFF) {
    fInput.Advance(1);
    return b;
  }
  fInput.Ensure(6);
  const uint8_t next = fInput.Available() >= 2 ? fInput.Cursor()[1] : uint8_t(kMarkerEOI);
  if (next == kMarkerStuffed) {
    fInput.Advance(2);
    return 0xFF;
  }
  fPendingMarker = IsRestartMarker(next) ? uint8_t(next & 7) : 0;
  return 0;
}

int JPEGDecoder::ReadRestartMarker() {
  fPendingMarker = kNoPendingMarker;
  if (!fInput.Ensure(2)) return -1;
  const uint8_t* p = fInput.Cursor();
  if (p[0] != 0xFF || !IsRestartMarker(p[1])) return -1;
  fInput.Advance(2);
  return p[1] & 7;
}

bool JPEGDecoder::HandleRestart() {
  if (--fRestartsToGo != 0) return true;
  fBitBuffer = 0;
  fBitCount = 0;
  fRestartsToGo = fRestartInterval;
  if (ReadRestartMarker() >= 0) {
    for (int c = 0; c < fScan.ns; ++c) fScan.components[c].dcPredictor = 0;
    return true;
  }
  return false;
}

// Decodes one sequential block. The reservoir (`state`) holds up to 64 bits
// and is refilled to at least 57 whenever fewer than 27 remain: enough for the
// longest code (16 bits) and its extra bits (11). The fast form reads the
// input buffer directly at state.p; the caller guarantees kFastBlockBytes
// buffered bytes, more than any block can use, and a marker is never
// consumed (it feeds 1-bits). The careful form takes the bytes before the
// next marker directly and the rest through NextEntropyByte, which feeds
// 0-bits at markers and past the end of the data.
template <bool kFast, bool kDCOnly, bool kMulti>
inline __attribute__((always_inline)) int JPEGDecoder::DecodeBlock(int16_t* coefficients, ScanComponent& component,
                                                                    BitState& state) {
  uint64_t bits = state.bits;
  int count = state.count;
  const uint8_t* p = state.p;
  auto fill = [&]() {
    // Eight bytes without a 0xFF (no stuffing, no marker) go in at once; the
    // bits of the byte that only partly fits are the stream's own, so the
    // next fill writes the same bits over them. The careful form does so
    // when the eight lie before the next marker, and takes as many whole
    // bytes as its loop below would: where a restart interval's data
    // stops short of its marker, the marker is then found or missed alike.
    const uint8_t* from = p;
    if constexpr (!kFast) {
      from = fInput.Cursor();
      if (fInput.MarkerAhead(from) - from < 8) from = nullptr;
    }
    if (from) {
      uint64_t word;
      std::memcpy(&word, from, 8);
      const uint64_t inverted = ~word;
      if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
        bits |= __builtin_bswap64(word) >> count;
        const int n = (kFast ? 63 - count : 64 - count) >> 3;
        if constexpr (kFast) {
          p += n;
        } else {
          fInput.Advance(uint32_t(n));
        }
        count += 8 * n;
        return;
      }
    }
    while (count <= 56) {
      uint32_t b;
      if constexpr (kFast) {
        b = p[0];
        if (b == 0xFF) {
          if (p[1] == 0) p += 2;
        } else {
          ++p;
        }
      } else {
        // Bytes before the next marker are data (a 0xFF there is stuffed),
        // taken as NextEntropyByte would take them.
        const uint8_t* q = fInput.Cursor();
        if (q < fInput.MarkerAhead(q)) {
          b = q[0];
          fInput.Advance(b == 0xFF ? 2 : 1);
        } else {
          b = NextEntropyByte();
        }
      }
      bits |= uint64_t(b) << (56 - count);
      count += 8;
    }
  };
  auto finish = [&]() {
    state.bits = bits;
    state.count = count;
    state.p = p;
  };

  // DC difference.
  if (count < 27) fill();
  const HuffmanTable& dc = *component.dcTable;
  LookaheadEntry e = dc.lookahead[LookaheadIndex(bits)];
  int32_t diff;
  if (IsCombined(e)) {
    bits <<= e.length;
    count -= e.length;
    diff = e.value;
  } else {
    int s;
    if (!(e.length & kLongCode)) {
      const int length = e.length & kLengthBits;
      bits <<= length;
      count -= length;
      s = e.symbol;
    } else {
      int length = 0;
      s = DecodeLongCode(dc, uint32_t(bits >> 48), &length);
      if (s < 0) {
        finish();
        fStatus = kDexJPEGErrHuffmanTable;
        return -1;
      }
      bits <<= length;
      count -= length;
    }
    diff = 0;
    if (s != 0) {
      diff = ExtendTop(bits, s);
      bits <<= s;
      count -= s;
    }
  }
  const int16_t dcValue = int16_t(component.dcPredictor + diff);
  component.dcPredictor = dcValue;
  coefficients[0] = dcValue;

  // AC coefficients.
  const HuffmanTable& ac = *component.acTable;
  int k = 1;
  if constexpr (!kDCOnly && kMulti) {
    // Many blocks hold their DC coefficient alone: the end of block comes
    // first, and the loop below is not entered.
    if (count < 27) fill();
    const PairEntry pair = ac.pairs[LookaheadIndex(bits)];
    if (pair.length & kPairEndOnly) {
      const int used = pair.length & kPairLengthBits;
      bits <<= used;
      count -= used;
      goto acDone;
    }
  }
  while (k <= 63) {
    if (count < 27) fill();
    if constexpr (kDCOnly && kMulti) {
      // Codes that are only passed over go several at a time where they
      // stay inside the block as the loop below would take them.
      const SkipEntry m = ac.skip[LookaheadIndex(bits)];
      const int advance = (m & kSkipAdvance) >> kSkipAdvanceShift;
      const int end = (m & kSkipEnd) ? 1 : 0;
      if ((m & kSkipBits) != 0 && k + advance + end <= 64) {
        const int used = m & kSkipBits;
        bits <<= used;
        count -= used;
        k += advance;
        if (end) break;
        continue;
      }
    }
    if constexpr (!kDCOnly && kMulti) {
      // One coefficient or two at a time where they lie inside the block; the
      // second is written first, as the first may lie where it does (when
      // there is none) and must win.
      const PairEntry pair = ac.pairs[LookaheadIndex(bits)];
      if (pair.length & kPairEndOnly) {
        const int used = pair.length & kPairLengthBits;
        bits <<= used;
        count -= used;
        break;
      }
      const int first = k + (pair.runs & 0x0F);
      const int second = first + (pair.runs >> 4);
      if (__builtin_expect((pair.length & (kPairEnd | kPairNone)) == 0 && second <= 63, 1)) {
        const int used = pair.length & kPairLengthBits;
        bits <<= used;
        count -= used;
        coefficients[kZigZag[second]] = pair.second;
        coefficients[kZigZag[first]] = pair.first;
        k = second + 1;
        continue;
      }
      // A coefficient and then the end of the block; a coefficient in the
      // block's last position is never followed by one.
      if ((pair.length & kPairEnd) && first <= 62) {
        const int used = pair.length & kPairLengthBits;
        bits <<= used;
        count -= used;
        coefficients[kZigZag[first]] = pair.first;
        k = first + 1;
        break;
      }
    }
    e = ac.lookahead[LookaheadIndex(bits)];
    if (IsCombined(e)) {
      bits <<= e.length;
      count -= e.length;
      k += e.symbol;
      if (k > 63) break;
      if constexpr (!kDCOnly) coefficients[kZigZag[k]] = e.value;
      ++k;
      continue;
    }
    int symbol;
    if (!(e.length & kLongCode)) {
      const int length = e.length & kLengthBits;
      bits <<= length;
      count -= length;
      symbol = e.symbol;
    } else {
      int length = 0;
      symbol = DecodeLongCode(ac, uint32_t(bits >> 48), &length);
      if (symbol < 0) {
        finish();
        if (!Warn(kDexJPEGErrDamagedData)) return -1;
        return k;
      }
      bits <<= length;
      count -= length;
    }
    if (symbol == 0) break;
    k += symbol >> 4;
    const int size = symbol & 0x0F;
    int32_t value = 0;
    if (size != 0) {
      value = ExtendTop(bits, size);
      bits <<= size;
      count -= size;
    }
    if (k > 63) break;
    if constexpr (!kDCOnly) coefficients[kZigZag[k]] = int16_t(value);
    ++k;
  }
acDone: __attribute__((unused));
  finish();
  if constexpr (!kFast) {
    if (count - fBitsPastEnd < 0 && !Warn(kDexJPEGErrPrematureEnd)) return -1;
  }
  if (fStatus != 0) return -1;
  return k > 64 ? 64 : k;
}

template <typename Destination>
bool JPEGDecoder::DecodeMCUs(const Destination& d, uint32_t count) {
  if (fStatus != 0) return false;
  const bool dcOnly = fReduced;
  // The reservoir and read position live here across blocks and go back to
  // the decoder (Sync) before anything else reads them.
  BitState state{fBitBuffer, fBitCount, fInput.Cursor()};
  const uint8_t* end = state.p + fInput.Available();
  auto sync = [&]() {
    fBitBuffer = state.bits;
    fBitCount = state.count;
    fInput.Advance(uint32_t(state.p - fInput.Cursor()));
  };
  auto reload = [&]() {
    state = {fBitBuffer, fBitCount, fInput.Cursor()};
    end = state.p + fInput.Available();
  };
  // Set once the source has nothing more to give and the next marker is too
  // near for the fast road: the careful road then takes every block up to
  // the next restart marker, without asking again.
  bool careful = false;
  bool multi[4] = {false, false, false, false};
  for (int c = 0; c < fScan.ns; ++c) {
    const HuffmanTable& ac = *fScan.components[c].acTable;
    multi[c] = dcOnly ? ac.windows : ac.paired;
  }
  for (uint32_t m = 0; m < count; ++m) {
    for (int c = 0; c < fScan.ns; ++c) {
      ScanComponent& sc = fScan.components[c];
      const int blocks = sc.h * sc.v;
      for (int b = 0; b < blocks; ++b) {
        int16_t* block = d.Block(c, m, b);
        bool fast = !careful && fPendingMarker == kNoPendingMarker &&
                    (end - state.p >= kFastBlockBytes || fInput.MarkerAhead(state.p) - state.p >= kMarkerClearance);
        if (!fast && !careful) {
          sync();
          fast = fPendingMarker == kNoPendingMarker &&
                 (fInput.Ensure(kFastBlockBytes) ||
                  fInput.MarkerAhead(fInput.Cursor()) - fInput.Cursor() >= kMarkerClearance);
          careful = !fast && !fInput.More();
          reload();
        }
        int last;
        if (multi[c] && dcOnly) {
          last = fast ? DecodeBlock<true, true, true>(block, sc, state) : DecodeBlock<false, true, true>(block, sc, state);
        } else if (multi[c]) {
          ClearBlock(block);
          last = fast ? DecodeBlock<true, false, true>(block, sc, state)
                      : DecodeBlock<false, false, true>(block, sc, state);
        } else if (dcOnly) {
          last = fast ? DecodeBlock<true, true, false>(block, sc, state)
                      : DecodeBlock<false, true, false>(block, sc, state);
        } else {
          ClearBlock(block);
          last = fast ? DecodeBlock<true, false, false>(block, sc, state)
                      : DecodeBlock<false, false, false>(block, sc, state);
        }
        if (!fast) {
          state.p = fInput.Cursor();
          end = state.p + fInput.Available();
        }
        if (last < 0) {
          sync();
          return false;
        }
        *d.LastIndex(c, m, b) = last;
      }
    }
    if (fRestartInterval != 0) {
      sync();
      const bool found = HandleRestart();
      reload();
      careful = false;
      if (!found) {
        // A missing restart marker: the rest of this unit stays flat.
        for (uint32_t r = m + 1; r < count; ++r) {
          for (int c = 0; c < fScan.ns; ++c) {
            const int blocks = fScan.components[c].h * fScan.components[c].v;
            for (int b = 0; b < blocks; ++b) {
              std::memset(d.Block(c, r, b), 0, (dcOnly ? 1 : 64) * sizeof(int16_t));
              *d.LastIndex(c, r, b) = 0;
            }
          }
        }
        return true;
      }
    }
  }
  sync();
  return true;
}

template bool JPEGDecoder::DecodeMCUs<ChunkBlocks>(const ChunkBlocks&, uint32_t);
template bool JPEGDecoder::DecodeMCUs<StoreMCUBlocks>(const StoreMCUBlocks&, uint32_t);
template bool JPEGDecoder::DecodeMCUs<StoreRowBlocks>(const StoreRowBlocks&, uint32_t);

}  // namespace DexJPEG::Impl
