// JPEGProgressive.cpp - progressive scans: spectral bands and successive approximation into the whole-image stores.
#include "formats/jpeg/source/JPEGDecoder.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace DexJPEG::Impl {

// Decodes one progressive scan into the decoder's whole-image stores. Keeps
// the bit reservoir and the read position in its own fields while it runs and
// hands them back to the decoder at the end. Owns nothing.
//
// Bits past the scan's data (at a marker or the end of the stream) read as
// zero. Once a unit has used such bits the scan's data is spent: the units up
// to the next restart marker, or to the end of the scan when there are none,
// keep what earlier scans gave them, so damaged or cut-off data costs no more
// work than the data there is.
class ProgressiveScan {
 public:
  explicit ProgressiveScan(JPEGDecoder& decoder)
      : fD(decoder),
        fScan(decoder.fScan),
        fBits(decoder.fBitBuffer),
        fCount(decoder.fBitCount),
        fDeposit(FastDeposit()) {
    Reload();
  }
  ProgressiveScan(const ProgressiveScan&) = delete;
  ProgressiveScan& operator=(const ProgressiveScan&) = delete;

  void Run(bool reduced);

 private:
  // Scan walks.
  void DCScan();
  template <bool kRefine>
  void ACScan();
  // After each unit: answers false when the scan ends here.
  bool EndOfUnit();
  bool Restart();

  // Block decoders.
  bool DCFirst(int16_t* block, ScanComponent& component);
  void DCRefine(int16_t* block) { block[0] = int16_t(block[0] + (int32_t(GetBit()) << fScan.al)); }
  // `nonZero` holds the block's non-zero positions (zig-zag bits) and gets
  // those the scan adds.
  uint32_t ACFirst(int16_t* block, uint64_t& nonZero, uint32_t eobRun, const HuffmanTable& table);
  uint32_t ACRefine(int16_t* block, uint64_t& nonZero, uint32_t eobRun, const HuffmanTable& table);
  // Whether ACRefine finds its positions by bit deposits.
  static bool FastDeposit();
  // ACRefine's work, its positions found by bit deposits when kDeposit is
  // set; ACRefineByDeposit holds that form, built for processors that have
  // the deposit instruction, so that it is inlined there.
  template <bool kDeposit>
  uint32_t RefineBand(int16_t* block, uint64_t& nonZero, uint32_t eobRun, const HuffmanTable& table);
  uint32_t ACRefineByDeposit(int16_t* block, uint64_t& nonZero, uint32_t eobRun, const HuffmanTable& table);

  // Bit reading.
  void Sync();
  void Reload() {
    fP = fD.fInput.Cursor();
    fEnd = fP + fD.fInput.Available();
  }
  void Fill();
  // Fill's byte-by-byte road: near a 0xFF, a marker or the buffer's end.
  void FillBytes();
  uint32_t NextByte();
  void Skip(int n) {
    fBits <<= n;
    fCount -= n;
  }
  // n <= 16 bits; the caller has filled the reservoir for them.
  uint32_t Get(int n) {
    const uint32_t v = n ? uint32_t(fBits >> (64 - n)) : 0;
    Skip(n);
    return v;
  }
  uint32_t GetBit() {
    if (fCount == 0) Fill();
    const uint32_t v = uint32_t(fBits >> 63);
    Skip(1);
    return v;
  }
  // Consumes one Huffman code; answers its symbol, or -1 when no code matches
  // (nothing is consumed then).
  int Symbol(const HuffmanTable& table);
  // The unit just decoded used bits from past the scan's data.
  bool Spent() const { return fCount < fPastEnd; }

  JPEGDecoder& fD;
  ScanHeader& fScan;
  uint64_t fBits;   // valid bits left-aligned
  int32_t fCount;   // valid bits in fBits
  int32_t fPastEnd = 0;  // of those, the trailing zero bits made up past the data
  bool fAtMarker = false;
  bool fSkipping = false;  // data spent: units pass undecoded up to the next restart
  uint32_t fEOBRun = 0;    // blocks left in the current end-of-band run
  const uint8_t* fP = nullptr;
  const uint8_t* fEnd = nullptr;
  const bool fDeposit;
};

// ---------------------------------------------------------------------------
// Bit reading

void ProgressiveScan::Sync() {
  fD.fInput.Advance(uint32_t(fP - fD.fInput.Cursor()));
  fD.fBitBuffer = fBits;
  fD.fBitCount = fCount;
}

uint32_t ProgressiveScan::NextByte() {
  if (!fAtMarker) {
    if (fEnd - fP < 2) {
      Sync();
      fD.fInput.Ensure(2);
      Reload();
    }
    if (fP < fEnd) {
      const uint8_t b = fP[0];
      if (b != 0xFF) {
        ++fP;
        return b;
      }
      if (fEnd - fP >= 2 && fP[1] == kMarkerStuffed) {
        fP += 2;
        return 0xFF;
      }
      // A marker (or a 0xFF the stream ends on) ends the scan's data; it is
      // left for the marker loop.
      const uint8_t code = fEnd - fP >= 2 ? fP[1] : 0;
      fD.fPendingMarker = IsRestartMarker(code) ? uint8_t(code & 7) : 0;
    }
    fAtMarker = true;
  }
  fPastEnd += 8;
  return 0;
}

// Tops the reservoir up to at least 56 bits.
inline __attribute__((always_inline)) void ProgressiveScan::Fill() {
  // Eight bytes without a 0xFF (no stuffing, no marker) go in at once; the
  // bits of the byte that only partly fits are the stream's own, so the next
  // fill writes the same bits over them.
  if (fEnd - fP >= 8 && fCount <= 48) {
    uint64_t word;
    std::memcpy(&word, fP, 8);
    const uint64_t inverted = ~word;
    if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
      fBits |= __builtin_bswap64(word) >> fCount;
      const int n = (63 - fCount) >> 3;
      fP += n;
      fCount += 8 * n;
      return;
    }
  }
  FillBytes();
}

void ProgressiveScan::FillBytes() {
  while (fCount <= 56) {
    fBits |= uint64_t(NextByte()) << (56 - fCount);
    fCount += 8;
  }
}

int ProgressiveScan::Symbol(const HuffmanTable& table) {
  if (fCount < 32) Fill();
  const LookaheadEntry e = table.lookahead[LookaheadIndex(fBits)];
  if (e.length & kLongCode) {
    int length = 0;
    const int symbol = DecodeLongCode(table, uint32_t(fBits >> 48), &length);
    if (symbol >= 0) Skip(length);
    return symbol;
  }
  if (e.length & kPlainCode) {
    Skip(e.length & kLengthBits);
    return e.symbol;
  }
  // A code with its extra bits in one entry: only the code is consumed here.
  const int magnitude = e.value < 0 ? -e.value : e.value;
  const int size = magnitude == 0 ? 0 : 32 - __builtin_clz(uint32_t(magnitude));
  Skip(e.length - size);
  return (e.symbol << 4) | size;
}

// ---------------------------------------------------------------------------
// Block decoders

bool ProgressiveScan::DCFirst(int16_t* block, ScanComponent& component) {
  const HuffmanTable& table = *component.dcTable;
  if (fCount < 32) Fill();
  const LookaheadEntry e = table.lookahead[LookaheadIndex(fBits)];
  int32_t diff;
  if (IsCombined(e)) {
    Skip(e.length);
    diff = e.value;
  } else {
    int size;
    if (!(e.length & kLongCode)) {
      Skip(e.length & kLengthBits);
      size = e.symbol & 0x0F;
    } else {
      int length = 0;
      size = DecodeLongCode(table, uint32_t(fBits >> 48), &length);
      if (size < 0) {
        fD.fStatus = kDexJPEGErrHuffmanTable;
        return false;
      }
      Skip(length);
      size &= 0x0F;
    }
    diff = Extend(int32_t(Get(size)), size);
  }
  component.dcPredictor = int16_t(component.dcPredictor + diff);
  block[0] = int16_t(int32_t(component.dcPredictor) * (1 << fScan.al));
  return true;
}

// First pass over a spectral band: answers the end-of-band run that remains
// after this block.
uint32_t ProgressiveScan::ACFirst(int16_t* block, uint64_t& nonZeroBits, uint32_t eobRun,
                                  const HuffmanTable& table) {
  if (eobRun > 0) return eobRun - 1;
  const int se = fScan.se;
  const int32_t scale = 1 << fScan.al;
  // A local copy, as in ACRefine.
  uint64_t nonZero = nonZeroBits;
  auto put = [&](int k, int32_t value) {
    const int16_t v = int16_t(value * scale);
    block[kZigZag[k]] = v;
    nonZero |= uint64_t(v != 0) << k;
  };
  auto done = [&](uint32_t run) {
    nonZeroBits = nonZero;
    return run;
  };
  int k = fScan.ss;
  while (k <= se) {
    if (fCount < 32) Fill();
    const LookaheadEntry e = table.lookahead[LookaheadIndex(fBits)];
    if (IsCombined(e) && e.value != 0) {  // code, run and coefficient in one entry
      Skip(e.length);
      k += e.symbol;
      if (k > se) return done(0);
      put(k, e.value);
      ++k;
      continue;
    }
    const int symbol = Symbol(table);
    if (symbol <= 0) return done(0);  // end of block, or no code
    const int run = symbol >> 4, size = symbol & 0x0F;
    if (size == 0 && run < 15) {
      const uint32_t count = (1u << run) + Get(run);
      return done(count - 1);
    }
    k += run;
    if (k > se) return done(0);
    if (size != 0) put(k, Extend(int32_t(Get(size)), size));
    ++k;
  }
  return done(0);
}

namespace {

// Zig-zag positions from..to-1 (0 <= from <= to <= 64) as bits.
inline uint64_t Positions(int from, int to) {
  const uint64_t below = to >= 64 ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
  return below & ~((uint64_t(1) << from) - 1);
}

// kSelectInByte[b][n]: the position of set bit n (from 0) of byte b.
struct SelectInByteTable {
  uint8_t at[256][8];
};
constexpr SelectInByteTable MakeSelectInByte() {
  SelectInByteTable t{};
  for (int b = 0; b < 256; ++b) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      if (b & (1 << i)) t.at[b][n++] = uint8_t(i);
    }
  }
  return t;
}
constexpr SelectInByteTable kSelectInByte = MakeSelectInByte();

// The position of set bit n (from 0, n < 64) of x, or 64 when x has no more
// than n set bits. Without a loop over the bits, whose length would be as
// hard to predict as the coefficients.
inline int SelectBit(uint64_t x, int n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  uint64_t counts = x - ((x >> 1) & 0x5555555555555555ull);
  counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
  counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  // Byte i: the set bits of bytes 0..i (at most 64, so no byte overflows).
  const uint64_t prefix = counts * kOnes;
  // High bit of byte i: prefix_i > n.
  const uint64_t past = ((prefix | (kOnes << 7)) - uint64_t(n + 1) * kOnes) & (kOnes << 7);
  if (past == 0) return 64;
  const int byte = __builtin_ctzll(past) >> 3;
  const int before = byte == 0 ? 0 : int((prefix >> (8 * byte - 8)) & 0xFF);
  return 8 * byte + kSelectInByte.at[(x >> (8 * byte)) & 0xFF][n - before];
}

// SelectBit by a bit deposit, on processors that do one in a few cycles.
#if defined(__x86_64__)
__attribute__((target("bmi,bmi2"))) int DepositSelectBit(uint64_t x, int n) {
  return int(_tzcnt_u64(_pdep_u64(uint64_t(1) << n, x)));
}
#else
int DepositSelectBit(uint64_t x, int n) { return SelectBit(x, n); }
#endif

}  // namespace

// Deposits go with the AVX2 form, whose processors all have them, except
// those before the 19h family of one maker, which take tens to hundreds of
// cycles for one.
bool ProgressiveScan::FastDeposit() {
#if defined(__x86_64__)
  static const bool fast = !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
  return fast && CurrentDecoderForm() == DecoderForm::kAVX2;
#else
  return false;
#endif
}

// Refinement of a spectral band: one correction bit for every coefficient
// already non-zero, and new coefficients of +-1 at this bit. The non-zero
// positions come from the block's bits, not from walking its coefficients.
template <bool kDeposit>
inline __attribute__((always_inline)) uint32_t ProgressiveScan::RefineBand(int16_t* block, uint64_t& nonZeroBits,
                                                                           uint32_t eobRun,
                                                                           const HuffmanTable& table) {
  const int se = fScan.se;
  const int p1 = 1 << fScan.al;
  // A local copy, written back at the end: stores through the reference
  // could alias the reservoir and keep it out of registers.
  uint64_t nonZero = nonZeroBits;
  // Corrects the non-zero coefficients at positions from..to-1, in order:
  // their bits are taken together, and each one set moves its coefficient
  // away from zero, without a branch on bits that cannot be predicted.
  auto correct = [&](int from, int to) {
    uint64_t m = nonZero & Positions(from, to);
    while (m != 0) {
      if (fCount < 32) Fill();
      uint64_t bits = fBits;
      int used = 0;
      for (; m != 0 && used < 32; ++used, m &= m - 1, bits <<= 1) {
        int16_t& c = block[kZigZag[__builtin_ctzll(m)]];
        const int32_t add = int32_t(bits >> 63) * p1;
        const int32_t sign = c >> 15;  // 0 or -1
        c = int16_t(c + ((add ^ sign) - sign));
      }
      Skip(used);
    }
  };
  int k = fScan.ss;
  if (eobRun == 0) {
    for (; k <= se; ++k) {
      int run;
      int value = 0;
      if (fCount < 32) Fill();
      const LookaheadEntry e = table.lookahead[LookaheadIndex(fBits)];
      if (IsCombined(e) && (e.value == 1 || e.value == -1)) {
        // The code and its one sign bit.
        Skip(e.length);
        run = e.symbol;
        value = e.value * p1;
      } else {
        int symbol = Symbol(table);
        if (symbol < 0) symbol = 0;
        run = symbol >> 4;
        const int size = symbol & 0x0F;
        if (size != 0) {
          value = GetBit() ? p1 : -p1;
        } else if (run != 15) {
          eobRun = (1u << run) + Get(run);
          break;
        }
      }
      // Pass `run` zero coefficients, correcting the non-zero ones on the
      // way; the new value goes to the zero after them.
      const uint64_t zeros = ~nonZero & Positions(k, se + 1);
      const int at = std::min(kDeposit ? DepositSelectBit(zeros, run) : SelectBit(zeros, run), se + 1);
      correct(k, at);
      k = at;
      if (value != 0 && k <= se) {
        block[kZigZag[k]] = int16_t(value);
        nonZero |= uint64_t(1) << k;
      }
    }
  }
  if (eobRun > 0) {
    if (k <= se) correct(k, se + 1);
    --eobRun;
  }
  nonZeroBits = nonZero;
  return eobRun;
}

uint32_t ProgressiveScan::ACRefine(int16_t* block, uint64_t& nonZeroBits, uint32_t eobRun,
                                   const HuffmanTable& table) {
  return fDeposit ? ACRefineByDeposit(block, nonZeroBits, eobRun, table)
                  : RefineBand<false>(block, nonZeroBits, eobRun, table);
}

#if defined(__x86_64__)
__attribute__((target("bmi,bmi2")))
#endif
uint32_t ProgressiveScan::ACRefineByDeposit(int16_t* block, uint64_t& nonZeroBits, uint32_t eobRun,
                                            const HuffmanTable& table) {
  return RefineBand<true>(block, nonZeroBits, eobRun, table);
}

// ---------------------------------------------------------------------------
// Scan walks

bool ProgressiveScan::Restart() {
  fBits = 0;
  fCount = 0;
  fPastEnd = 0;
  fAtMarker = false;
  fSkipping = false;
  Sync();
  fD.fRestartsToGo = fD.fRestartInterval;
  const bool found = fD.ReadRestartMarker() >= 0;
  Reload();
  if (!found) return false;
  for (int c = 0; c < fScan.ns; ++c) fScan.components[c].dcPredictor = 0;
  fEOBRun = 0;
  return true;
}

inline bool ProgressiveScan::EndOfUnit() {
  if (fD.fRestartInterval == 0) return !Spent();
  if (Spent()) {
    fSkipping = true;
  }
  if (--fD.fRestartsToGo != 0) return true;
  return Restart();
}

void ProgressiveScan::DCScan() {
  const uint32_t mcusX = (uint32_t(fD.fWidth) + 8u * fD.fMaxH - 1) / (8u * fD.fMaxH);
  const uint32_t mcusY = (uint32_t(fD.fHeight) + 8u * fD.fMaxV - 1) / (8u * fD.fMaxV);
  auto decode = [&](int16_t* block, ScanComponent& component) {
    if (fScan.ah == 0) return DCFirst(block, component);
    DCRefine(block);
    return true;
  };
  if (fScan.ns > 1) {
    for (uint32_t my = 0; my < mcusY; ++my) {
      for (uint32_t mx = 0; mx < mcusX; ++mx) {
        if (!fSkipping) {
          for (int c = 0; c < fScan.ns; ++c) {
            ScanComponent& sc = fScan.components[c];
            const CoefficientStore& store = fD.fStores[sc.index];
            for (uint32_t v = 0; v < sc.v; ++v) {
              for (uint32_t h = 0; h < sc.h; ++h) {
                if (!decode(store.Block(mx * sc.h + h, my * sc.v + v), sc)) return;
              }
            }
          }
        }
        if (!EndOfUnit()) return;
      }
    }
    return;
  }
  // One component: its own block grid, one block per unit.
  ScanComponent& sc = fScan.components[0];
  const FrameComponent& fc = fD.fComponents[sc.index];
  const CoefficientStore& store = fD.fStores[sc.index];
  const uint32_t across = ((uint32_t(fD.fWidth) * fc.h + fD.fMaxH - 1) / fD.fMaxH + 7) / 8;
  const uint32_t down = ((uint32_t(fD.fHeight) * fc.v + fD.fMaxV - 1) / fD.fMaxV + 7) / 8;
  for (uint32_t by = 0; by < down; ++by) {
    for (uint32_t bx = 0; bx < across; ++bx) {
      if (!fSkipping && !decode(store.Block(bx, by), sc)) return;
      if (!EndOfUnit()) return;
    }
  }
}

template <bool kRefine>
void ProgressiveScan::ACScan() {
  // An AC scan codes one component; further ones named in its header are
  // passed over.
  const ScanComponent& sc = fScan.components[0];
  const FrameComponent& fc = fD.fComponents[sc.index];
  const CoefficientStore& store = fD.fStores[sc.index];
  if (store.blockSize != 64) return;
  const HuffmanTable& table = *sc.acTable;
  const uint32_t across = ((uint32_t(fD.fWidth) * fc.h + fD.fMaxH - 1) / fD.fMaxH + 7) / 8;
  const uint32_t down = ((uint32_t(fD.fHeight) * fc.v + fD.fMaxV - 1) / fD.fMaxV + 7) / 8;
  for (uint32_t by = 0; by < down; ++by) {
    int16_t* block = store.Block(0, by);
    uint64_t* nonZero = store.NonZero(0, by);
    for (uint32_t bx = 0; bx < across; ++bx, block += 64, ++nonZero) {
      if (!fSkipping) {
        fEOBRun = kRefine ? ACRefine(block, *nonZero, fEOBRun, table) : ACFirst(block, *nonZero, fEOBRun, table);
      }
      if (!EndOfUnit()) return;
    }
  }
}

void ProgressiveScan::Run(bool reduced) {
  if (fScan.ns > 0) {
    for (int c = 0; c < fScan.ns; ++c) fScan.components[c].dcPredictor = 0;
    fD.fRestartsToGo = fD.fRestartInterval;
    if (fScan.ss == 0) {
      DCScan();
    } else if (!reduced) {
      // One pixel per block needs coefficient 0 only: AC scans are passed
      // over, their data skipped by the marker search.
      if (fScan.ah == 0) {
        ACScan<false>();
      } else {
        ACScan<true>();
      }
    }
  }
  Sync();
}

// ---------------------------------------------------------------------------

bool JPEGDecoder::ValidProgressiveScan(const ScanHeader& scan) const {
  // A DC scan carries coefficient 0 alone; a refinement sends the one bit
  // below those already sent.
  if (scan.ss == 0 && scan.se != 0) return false;
  if (scan.ah != 0 && scan.al + 1 != scan.ah) return false;
  return true;
}

void JPEGDecoder::DecodeProgressiveScan(int32_t flags) {
  fScanHeaderRead = false;
  // Stores made for a sequential frame that a progressive one followed have
  // no non-zero bits yet: they are worked out from the coefficients.
  for (int c = 0; c < fComponentCount; ++c) {
    CoefficientStore& s = fStores[c];
    if (s.blockSize != 64 || !s.nonZero.empty()) continue;
    const uint64_t blocks = uint64_t(s.blocksAcross) * s.blocksDown;
    s.nonZero.Allocate(blocks);
    for (uint64_t b = 0; b < blocks; ++b) {
      const int16_t* block = s.coefficients.data() + b * 64;
      uint64_t bits = 0;
      for (int k = 0; k < 64; ++k) bits |= uint64_t(block[kZigZag[k]] != 0) << k;
      s.nonZero[b] = bits;
    }
  }
  ProgressiveScan scan(*this);
  scan.Run(flags & kDecodeReduced);
}

}  // namespace DexJPEG::Impl
