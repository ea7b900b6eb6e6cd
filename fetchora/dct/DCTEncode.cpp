// DCT encoder: row intake (colour conversion, downsampling, edge padding),
// forward transform and quantisation, and Huffman coding of sequential and
// progressive scans, with the statistics passes of optimal tables.
#include <cstring>

#include "fetchora/dct/DCTInternal.h"
#include "fetchora/support/ZQStream.h"

namespace {

// These four helpers scale by about 0.7070, 0.5411, 0.3827 and 1.3066, the same ratios as 46336,
// 35464, 25080 and 85632 over 65536 in the row pass. The column pass works on values already
// scaled by 65536, where such a multiplication would overflow int32_t. Mul707(256) gives (320 +
// 42) >> 1 = 181. Change one set only together with the other.
inline int32_t Mul707(int32_t a) { return (a + (a >> 2) + ((a + (a >> 2) + (a >> 4)) >> 3)) >> 1; }
inline int32_t Mul541(int32_t a) { return (a + (a >> 4) + ((a + ((a + (a >> 4)) >> 2)) >> 6)) >> 1; }
inline int32_t Mul383(int32_t a) { return ((a - (a >> 2)) >> 1) + ((a - (a >> 6)) >> 7); }
inline int32_t Mul1307(int32_t a) { return a + (a >> 2) + (a >> 4) - ((a - (a >> 2)) >> 7); }

// The zero test is needed because __builtin_clz is undefined for 0. The result is the JPEG size
// category of a magnitude: 5 is binary 101 and gives 3.
inline int BitLength(uint32_t v) { return v == 0 ? 0 : 32 - __builtin_clz(v); }

// Where each padded position of a partly covered block takes its sample,
// by the number n of real samples (1..7).
const uint8_t kPadSource[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1, 1, 0}, {0, 1, 2, 0, 0, 2, 1, 0},
    {0, 1, 2, 3, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 0},
};

// Forward transform and quantisation ------------------------------------------------------------

void ForwardBlock(const DCTEncoder* e, const uint8_t* src, uint32_t stride, int tq, int16_t* zz) {
  // Rows come first and scale the sums by 65536, then columns run in place. The DC sum can reach
  // 64 * 255 * 65536 = 1069547520, so int32_t has little headroom left. The outputs still carry
  // the per-position factors of this fast transform, which PrepareCodingTables folds into the
  // divisors.
  int32_t w[64];
  for (int r = 0; r < 8; ++r, src += stride) {
    const int32_t d0 = src[0], d1 = src[1], d2 = src[2], d3 = src[3];
    const int32_t d4 = src[4], d5 = src[5], d6 = src[6], d7 = src[7];
    const int32_t t0 = d0 + d7, t7 = d0 - d7, t1 = d1 + d6, t6 = d1 - d6;
    const int32_t t2 = d2 + d5, t5 = d2 - d5, t3 = d3 + d4, t4 = d3 - d4;
    int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    int32_t* o = w + 8 * r;
    o[0] = (t10 + t11) << 16;
    o[4] = (t10 - t11) << 16;
    const int32_t z1 = (t12 + t13) * 46336;
    o[2] = (t13 << 16) + z1;
    o[6] = (t13 << 16) - z1;
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    const int32_t z5 = (t10 - t12) * 25080;
    const int32_t z2 = t10 * 35464 + z5;
    const int32_t z4 = t12 * 85632 + z5;
    const int32_t z3 = t11 * 46336;
    const int32_t z11 = (t7 << 16) + z3, z13 = (t7 << 16) - z3;
    o[5] = z13 + z2;
    o[3] = z13 - z2;
    o[1] = z11 + z4;
    o[7] = z11 - z4;
  }
  for (int c = 0; c < 8; ++c) {
    int32_t* p = w + c;
    const int32_t t0 = p[0] + p[56], t7 = p[0] - p[56], t1 = p[8] + p[48], t6 = p[8] - p[48];
    const int32_t t2 = p[16] + p[40], t5 = p[16] - p[40], t3 = p[24] + p[32], t4 = p[24] - p[32];
    int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    p[0] = t10 + t11;
    p[32] = t10 - t11;
    const int32_t z1 = Mul707(t12 + t13);
    p[16] = t13 + z1;
    p[48] = t13 - z1;
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    const int32_t z5 = Mul383(t10 - t12);
    const int32_t z2 = Mul541(t10) + z5;
    const int32_t z4 = Mul1307(t12) + z5;
    const int32_t z3 = Mul707(t11);
    const int32_t z11 = t7 + z3, z13 = t7 - z3;
    p[40] = z13 + z2;
    p[24] = z13 - z2;
    p[8] = z11 + z4;
    p[56] = z11 - z4;
  }
  w[0] -= 0x20000000;  // level shift of 128 over 64 samples
  const int32_t* div = e->divisor[tq];
  const int32_t* thr = e->threshold[tq];
  // k walks the zigzag order and n is the matching natural index: zz comes out in coding order,
  // while w, div and thr are indexed naturally.
  for (int k = 0; k < 64; ++k) {
    const int n = kDCTNaturalOrder[k];
    const int32_t d = w[n];
    int32_t q = 0;
    // An AC coefficient under the threshold becomes zero before rounding is tried. With dv = 100
    // and a threshold of 133, d = 120 is dropped although it would round to 1. At the exact limit
    // the signs differ: 133 is kept, -133 is not.
    if (k == 0 || d >= thr[n] || d < -thr[n]) {
      const int32_t dv = div[n];
      // dv is half a quantising step, so this rounds to the nearest level, halves away from zero:
      // with dv = 100, 299 gives 399 / 200 = 1, 300 gives 2 and -300 gives -2.
      q = d >= 0 ? (d + dv) / (2 * dv) : (d - dv) / (2 * dv);
    }
    zz[k] = static_cast<int16_t>(q);
  }
}

// Bits and symbols -----------------------------------------------------------------------------------

void PutBits(DCTGlobals* g, uint32_t v, int n) {
  DCTEncoder* e = g->enc;
  // The early return leaves the accumulator untouched while symbols are being counted. In the
  // coding round whole bytes leave at once, so fewer than 8 bits stay pending between calls.
  if (e->statsPass || n == 0) return;
  // The mask lets callers pass a negative value minus one as a full word. For -5 they pass -6 with
  // n = 3, and the low bits 010 are the JPEG form of -5.
  e->bitAcc = (e->bitAcc << n) | (v & ((1u << n) - 1));
  e->bitCount += n;
  while (e->bitCount >= 8) {
    const int b = static_cast<int>((e->bitAcc >> (e->bitCount - 8)) & 0xFF);
    DCTPutByte(g, b);
    // Inside entropy-coded data an 0xFF byte must be followed by a zero, or a decoder would read
    // it as the start of a marker.
    if (b == 0xFF) DCTPutByte(g, 0);
    e->bitCount -= 8;
  }
}

// The statistics round only counts the symbol. The coding round must then ask for the same
// symbols, because a size of 0 means the table has no code for this one and raises an error.
void EmitDCSymbol(DCTGlobals* g, int table, int sym) {
  DCTEncoder* e = g->enc;
  if (e->statsPass) {
    ++e->dcStats[table][sym];
    return;
  }
  const DCTHuffEncode& t = e->dcCode[table];
  if (t.size[sym] == 0) DCTError(g, kMsgCodeNotInTable);
  PutBits(g, t.code[sym], t.size[sym]);
}

void EmitACSymbol(DCTGlobals* g, int table, int sym) {
  DCTEncoder* e = g->enc;
  if (e->statsPass) {
    // The slot index swaps the nibbles, size first and run second, so 11 sizes of 16 runs fill
    // exactly 176 slots. Symbol 0x31 (run 3, size 1) is counted in slot 19; DCTBuildOptimalTable
    // turns 19 back into 0x31.
    ++e->acStats[table][(sym & 15) * 16 + (sym >> 4)];
    return;
  }
  const DCTHuffEncode& t = e->acCode[table];
  if (t.size[sym] == 0) DCTError(g, kMsgCodeNotInTable);
  PutBits(g, t.code[sym], t.size[sym]);
}

void EmitDCDiff(DCTGlobals* g, int table, int32_t diff) {
  uint32_t mag = static_cast<uint32_t>(diff < 0 ? -diff : diff);
  int nbits = BitLength(mag);
  // Eleven bits is the largest DC category the statistics have a slot for: 12 slots, 0 to 11.
  if (nbits > 11) DCTError(g, kMsgCodeNotInTable);
  EmitDCSymbol(g, table, nbits);
  PutBits(g, static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), nbits);
}

void EncodeSequentialBlock(DCTGlobals* g, DCTComponent& c, const int16_t* zz) {
  EmitDCDiff(g, c.dcTable, zz[0] - c.pred);
  c.pred = zz[0];
  int r = 0;
  for (int k = 1; k < 64; ++k) {
    const int v = zz[k];
    if (v == 0) {
      ++r;
      continue;
    }
    // A symbol holds a run of at most 15, so longer runs are cut by 0xF0, which stands for sixteen
    // zeros. A run of 35 becomes two 0xF0 symbols and a run of 3. Trailing zeros never get here,
    // since only a nonzero coefficient triggers the loop.
    while (r > 15) {
      EmitACSymbol(g, c.acTable, 0xF0);
      r -= 16;
    }
    const uint32_t mag = static_cast<uint32_t>(v < 0 ? -v : v);
    const int nbits = BitLength(mag);
    if (nbits > 10) DCTError(g, kMsgCodeNotInTable);
    EmitACSymbol(g, c.acTable, (r << 4) | nbits);
    PutBits(g, static_cast<uint32_t>(v < 0 ? v - 1 : v), nbits);
    r = 0;
  }
  // The end-of-block symbol is left out when coefficient 63 is nonzero, as the decoder then knows
  // the block is full.
  if (r > 0) EmitACSymbol(g, c.acTable, 0x00);
}

void EmitRestart(DCTGlobals* g) {
  // The statistics round writes no marker but still clears the predictions, so that the DC
  // differences it counts are the ones coded later. The marker number cycles through 0 to 7.
  DCTEncoder* e = g->enc;
  if (!e->statsPass) {
    DCTFlushBits(g);
    DCTPutMarker(g, kDCTMarkerRST0 + e->nextRst);
  }
  e->nextRst = (e->nextRst + 1) & 7;
  for (int i = 0; i < g->framecn; ++i) g->jpframe[i].pred = 0;
  e->restartsToGo = g->restartInterval;
}

// Before each MCU: a restart when the interval is used up (never before the first).
void MCUStart(DCTGlobals* g, bool first) {
  // restartsToGo is the number of MCUs left in the interval. With an interval of 2, the first two
  // MCUs take it from 2 to 0, and the third finds 0, emits the restart, and starts again from 2.
  DCTEncoder* e = g->enc;
  if (g->restartInterval == 0) return;
  if (!first && e->restartsToGo == 0) EmitRestart(g);
  if (e->restartsToGo == 0) e->restartsToGo = g->restartInterval;
  --e->restartsToGo;
}

// Progressive coding ------------------------------------------------------------------------------------

void EmitEOBRun(DCTGlobals* g, int acTable) {
  // Codes the pending run of blocks that have nothing more to code in this band, then the
  // correction bits those blocks left behind. A run of 10 gives nbits = 3, symbol 0x30 and the low
  // bits 010, since 8 + 2 = 10. With no run pending there are no buffered bits either, because
  // EncodeACRefine adds to both together.
  DCTEncoder* e = g->enc;
  if (e->eobrun == 0) return;
  const int nbits = BitLength(e->eobrun) - 1;
  EmitACSymbol(g, acTable, nbits << 4);
  if (nbits != 0) PutBits(g, e->eobrun, nbits);
  e->eobrun = 0;
  for (uint32_t i = 0; i < e->correctionCount; ++i) PutBits(g, e->correctionBits[i], 1);
  e->correctionCount = 0;
}

void EncodeDCFirst(DCTGlobals* g, DCTComponent& c, const DCTBlock& b) {
  // DC is reduced by an arithmetic shift, which rounds down, unlike the AC scans, which shift the
  // magnitude: with al = 1, -5 becomes -3 here but -2 there. The prediction is kept in the shifted
  // scale.
  const int32_t v = static_cast<int32_t>(b.c[0]) >> g->al;
  EmitDCDiff(g, c.dcTable, v - c.pred);
  c.pred = v;
}

// A refinement of DC is one raw bit per block without a Huffman symbol, so the statistics round
// has nothing to count here.
void EncodeDCRefine(DCTGlobals* g, const DCTBlock& b) { PutBits(g, (static_cast<uint32_t>(b.c[0]) >> g->al) & 1, 1); }

void EncodeACFirst(DCTGlobals* g, int table, const DCTBlock& b) {
  DCTEncoder* e = g->enc;
  int r = 0;
  for (int k = g->ss; k <= g->se; ++k) {
    int v = b.c[k];
    if (v == 0) {
      ++r;
      continue;
    }
    int mag = v < 0 ? -v : v;
    mag >>= g->al;
    // A coefficient too small for this scan's precision counts as a zero and extends the run; a
    // later refinement scan brings it in.
    if (mag == 0) {
      ++r;
      continue;
    }
    const int bits = v < 0 ? ~mag : mag;
    // The pending run belongs to earlier blocks and must be written before the first symbol of
    // this one.
    EmitEOBRun(g, table);
    while (r > 15) {
      EmitACSymbol(g, table, 0xF0);
      r -= 16;
    }
    const int nbits = BitLength(static_cast<uint32_t>(mag));
    if (nbits > 10) DCTError(g, kMsgCodeNotInTable);
    EmitACSymbol(g, table, (r << 4) | nbits);
    PutBits(g, static_cast<uint32_t>(bits), nbits);
    r = 0;
  }
  if (r > 0) {
    ++e->eobrun;
    // The run is flushed at 0x7FFF, whose symbol is 0xE0. One more block would need symbol 0xF0,
    // which already means sixteen zeros.
    if (e->eobrun == 0x7FFF) EmitEOBRun(g, table);
  }
}

void EncodeACRefine(DCTGlobals* g, int table, const DCTBlock& b) {
  DCTEncoder* e = g->enc;
  int abs[64];
  int eob = 0;
  for (int k = g->ss; k <= g->se; ++k) {
    int v = b.c[k];
    // After the shift, 0 means still zero, 1 means nonzero for the first time in this scan, and
    // more than 1 means already nonzero in an earlier scan. eob ends up at the last coefficient of
    // the second kind.
    abs[k] = (v < 0 ? -v : v) >> g->al;
    if (abs[k] == 1) eob = k;
  }
  int r = 0;
  uint32_t br = 0;  // correction bits of this block, buffered after the run's
  // This block's bits go behind those of the pending run, which must be written first. Once
  // EmitEOBRun has emptied the buffer, bits is moved back to its start.
  uint8_t* bits = e->correctionBits + e->correctionCount;
  for (int k = g->ss; k <= g->se; ++k) {
    const int t = abs[k];
    if (t == 0) {
      ++r;
      continue;
    }
    // Past eob no new coefficient follows, so remaining zeros and correction bits can join an
    // end-of-band run and no 0xF0 is spent on them.
    while (r > 15 && k <= eob) {
      EmitEOBRun(g, table);
      EmitACSymbol(g, table, 0xF0);
      r -= 16;
      // The block's own bits still sit after where the run's were.
      for (uint32_t i = 0; i < br; ++i) PutBits(g, bits[i], 1);
      bits = e->correctionBits;
      br = 0;
    }
    // A coefficient known from earlier scans needs only its next lower bit: t = 5 sends 1, t = 6
    // sends 0. It does not count towards the zero run.
    if (t > 1) {
      bits[br++] = static_cast<uint8_t>(t & 1);
      continue;
    }
    EmitEOBRun(g, table);
    EmitACSymbol(g, table, (r << 4) | 1);
    PutBits(g, b.c[k] < 0 ? 0 : 1, 1);
    for (uint32_t i = 0; i < br; ++i) PutBits(g, bits[i], 1);
    bits = e->correctionBits;
    br = 0;
    r = 0;
  }
  if (r > 0 || br > 0) {
    ++e->eobrun;
    e->correctionCount += br;
    // One block adds at most 63 correction bits. Flushing above 193 means that the next block ends
    // at 193 + 63 = 256 at most.
    if (e->eobrun == 0x7FFF || e->correctionCount > 256 - 63) EmitEOBRun(g, table);
  }
}

// One scan of the raster: the script entry `s` (or the sequential scan when
// null), in the statistics round or the coding round.
void CodeRasterScan(DCTGlobals* g, const DCTScriptEntry* s, int index) {
  DCTEncoder* e = g->enc;
  if (s != nullptr) {
    g->cn = s->ncomp;
    for (int i = 0; i < s->ncomp; ++i) {
      const int comp = s->first + i;
      g->jpscan[i].comp = static_cast<uint8_t>(comp);
      g->jpscan[i].DCCodeTableId = s->ss == 0 ? g->jpframe[comp].dcTable : 0;
      g->jpscan[i].ACCodeTableId = s->ss == 0 ? 0 : s->acSlot;
    }
    g->ss = s->ss;
    g->se = s->se;
    g->ah = s->ah;
    g->al = s->al;
  } else {
    g->cn = g->framecn;
    for (int i = 0; i < g->framecn; ++i) g->jpscan[i] = {static_cast<uint8_t>(i), g->jpframe[i].dcTable, g->jpframe[i].acTable};
    g->ss = 0;
    g->se = 63;
    g->ah = g->al = 0;
  }
  if (!e->statsPass) {
    if (!e->dhtWritten) DCTWriteDHT(g);
    DCTWriteScanHeader(g);
  }
  // Each scan starts from clean prediction, run and restart state in both rounds; otherwise the
  // counted symbols would not match the coded ones.
  for (int i = 0; i < g->framecn; ++i) g->jpframe[i].pred = 0;
  e->eobrun = 0;
  e->correctionCount = 0;
  e->restartsToGo = g->restartInterval;
  e->nextRst = 0;
  const int acTable = s != nullptr ? s->acSlot : 0;

  auto codeBlock = [&](DCTComponent& c, const DCTBlock& b) {
    if (s == nullptr) {
      EncodeSequentialBlock(g, c, b.c);
    } else if (g->ss == 0) {
      if (g->ah == 0)
        EncodeDCFirst(g, c, b);
      else
        EncodeDCRefine(g, b);
    } else if (g->ah == 0) {
      EncodeACFirst(g, acTable, b);
    } else {
      EncodeACRefine(g, acTable, b);
    }
  };
  auto restart = [&](bool first) {
    if (g->restartInterval == 0) return;
    if (!first && e->restartsToGo == 0) {
      // An end-of-band run may not cross a restart, so it is written before EmitRestart pads the
      // bits and puts the marker.
      if (s != nullptr && g->ss != 0) EmitEOBRun(g, acTable);
      EmitRestart(g);
      e->eobrun = 0;
    }
    if (e->restartsToGo == 0) e->restartsToGo = g->restartInterval;
    --e->restartsToGo;
  };

  bool first = true;
  // A scan of a single component covers just its real blocks, rbw by rbh, but rows in the raster
  // are still bw blocks apart. An interleaved scan walks whole MCUs and so also codes the filler
  // blocks stored by ProcessStrip.
  if (g->cn == 1) {
    DCTComponent& c = g->jpframe[g->jpscan[0].comp];
    for (uint32_t by = 0; by < c.rbh; ++by)
      for (uint32_t bx = 0; bx < c.rbw; ++bx) {
        restart(first);
        first = false;
        codeBlock(c, c.raster[static_cast<uint64_t>(by) * c.bw + bx]);
      }
  } else {
    for (uint32_t my = 0; my < g->mcusPerCol; ++my)
      for (uint32_t mx = 0; mx < g->mcusPerRow; ++mx) {
        restart(first);
        first = false;
        for (int i = 0; i < g->cn; ++i) {
          DCTComponent& c = g->jpframe[g->jpscan[i].comp];
          for (int v = 0; v < c.vs; ++v)
            for (int h = 0; h < c.hs; ++h)
              codeBlock(c, c.raster[(static_cast<uint64_t>(my) * c.vs + v) * c.bw + static_cast<uint64_t>(mx) * c.hs + h]);
        }
      }
  }
  // The last run has to go out before the final bits are padded. In the statistics round this call
  // counts its symbol.
  if (s != nullptr && g->ss != 0) EmitEOBRun(g, acTable);
  if (!e->statsPass) {
    DCTFlushBits(g);
    if (s != nullptr && s->logged && e->loggedCount < kDCTMaxLoggedScans)
      e->loggedEnds[e->loggedCount++] = static_cast<uint32_t>(e->bytesSinceSOI);
    DCTCheckTarget(g);
  }
  (void)index;
}

// Turns the counts into code tables and leaves the encoder in the coding round. The counters are
// cleared so that they cannot leak into a later count. The slot numbers, 12 and 176, match the
// indexes used by EmitDCSymbol and EmitACSymbol.
void BuildOptimalTables(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  for (int t = 0; t < e->numDC; ++t) {
    DCTBuildOptimalTable(g, e->dcStats[t], 12, false, &e->dcSpec[t]);
    DCTMakeEncodeTable(&e->dcSpec[t], &e->dcCode[t]);
  }
  for (int t = 0; t < e->numAC; ++t) {
    DCTBuildOptimalTable(g, e->acStats[t], 176, true, &e->acSpec[t]);
    DCTMakeEncodeTable(&e->acSpec[t], &e->acCode[t]);
  }
  std::memset(e->dcStats, 0, sizeof e->dcStats);
  std::memset(e->acStats, 0, sizeof e->acStats);
  e->statsPass = false;
  e->tablesBuilt = true;
}

void CodeRasterImage(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  // Round 0 runs the scans only for counting and round 1 writes them; without optimised tables
  // round 0 is skipped. Both rounds read the same stored raster.
  for (int round = e->optimized != 0 ? 0 : 1; round < 2; ++round) {
    e->statsPass = round == 0;
    if (e->progressive) {
      for (int i = 0; i < e->scriptCount; ++i) CodeRasterScan(g, &e->script[i], i);
    } else {
      CodeRasterScan(g, nullptr, 0);
    }
    if (round == 0) BuildOptimalTables(g);
  }
}

// Row intake ----------------------------------------------------------------------------------------------

uint8_t* TempRow(DCTGlobals* g, int i) { return g->enc->rowBuf + (static_cast<uint64_t>(g->lx) + 3) * g->framecn + 16 + i * (static_cast<uint64_t>(g->lx) + 16); }

// Horizontal downsampling of a full-resolution row (with three replicated
// pixels past its end) into the component's group row.
void Downsample(const DCTGlobals* g, const uint8_t* s, const DCTComponent& c, uint8_t* dst, bool blend) {
  const uint32_t X = g->lx;
  const int maxh = g->maxh;
  if (c.hs == maxh) {
    std::memcpy(dst, s, X);
    return;
  }
  // The last group may reach past the row, which is why the replicated pixels are needed. With X =
  // 10 and maxh = 4 there are 3 groups, and the last reads pixels 8 to 11, of which 10 and 11 are
  // copies.
  const uint32_t groups = (X + maxh - 1) / maxh;
  if (maxh == 2) {
    for (uint32_t j = 0; j < groups; ++j)
      dst[j] = blend ? static_cast<uint8_t>((s[2 * j] + s[2 * j + 1] + 1) >> 1) : s[2 * j];
    return;
  }
  // For ratios of 3 and 4 samples are picked, not averaged, whatever blend says.
  for (uint32_t j = 0; j < groups; ++j) {
    const uint8_t* p = s + j * maxh;
    if (c.hs == 1) {
      dst[j] = p[1];
    } else if (c.hs == 2) {
      dst[2 * j] = p[0];
      dst[2 * j + 1] = p[2];
    } else {
      dst[3 * j] = p[0];
      dst[3 * j + 1] = p[1];
      dst[3 * j + 2] = p[3];
    }
  }
}

// The Y weights add up to 65536, so grey stays grey. The large chroma constants hold the offset of
// 128 and keep each shifted term from going negative: at r = 255 the first is still 11338240 -
// 11279415 = 58825.
void ConvertYCbCr(int r, int gr, int b, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  *y = static_cast<uint8_t>((32768 + 19595 * r + 38470 * gr + 7471 * b) >> 16);
  *cb = static_cast<uint8_t>((((11338240 - 44233 * r) >> 10) + ((22347264 - 86839 * gr) >> 10) + 128 * b) >> 8);
  *cr = static_cast<uint8_t>((128 * r + ((28179968 - 109756 * gr) >> 10) + ((5505536 - 21316 * b) >> 10)) >> 8);
}

// Chroma of a pixel pair from the summed samples.
void ChromaOfPair(int rs, int gs, int bs, uint8_t* cb, uint8_t* cr) {
  *cb = static_cast<uint8_t>((((11338240 - 22117 * rs) >> 10) + ((22347264 - 43419 * gs) >> 10) + 64 * bs) >> 8);
  *cr = static_cast<uint8_t>((64 * rs + ((28179968 - 54878 * gs) >> 10) + ((5505536 - 10658 * bs) >> 10)) >> 8);
}

void ConvertYcck(int c, int m, int yy, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  *y = static_cast<uint8_t>((0xFF8000 - 19595 * c - 38470 * m - 7471 * yy) >> 16);
  // Both chroma values are computed in one word, Cb in the upper half and Cr in the lower. The
  // constants keep each half between 255 and 65535, so neither carries into nor borrows from the
  // other. With no ink both come out as 32895 >> 8 = 128.
  uint32_t l = (static_cast<uint32_t>((512 + 44233 * c) >> 10) << 16) - 128u * c + 0x7FFFu +
               static_cast<uint32_t>((0x20200 + 109756 * m) >> 10) +
               (static_cast<uint32_t>((0x20200 + 86839 * m) >> 10) << 16) + static_cast<uint32_t>((512 + 21316 * yy) >> 10) -
               (static_cast<uint32_t>(yy) << 23) + 0x7FFF0000u;
  *cb = static_cast<uint8_t>(l >> 24);
  *cr = static_cast<uint8_t>(l >> 8);
}

// Same packing as ConvertYcck, with halved weights because the inputs are sums of two samples up
// to 510. Working from the sum avoids rounding an average first.
void YcckOfPair(int cs, int ms, int ys, uint8_t* cb, uint8_t* cr) {
  uint32_t l = (static_cast<uint32_t>((512 + 22117 * cs) >> 10) << 16) - 64u * cs + 0x7FFFu +
               static_cast<uint32_t>((0x20200 + 54878 * ms) >> 10) +
               (static_cast<uint32_t>((0x20200 + 43419 * ms) >> 10) << 16) + static_cast<uint32_t>((512 + 10658 * ys) >> 10) -
               (static_cast<uint32_t>(ys) << 22) + 0x7FFF0000u;
  *cb = static_cast<uint8_t>(l >> 24);
  *cr = static_cast<uint8_t>(l >> 8);
}

void VerticalDownsample(DCTGlobals* g, DCTComponent& c, const uint8_t* group, uint32_t gstride, uint8_t* out,
                        uint32_t ostride, bool blend) {
  const int maxv = g->maxv;
  const uint32_t n = c.sw;
  auto row = [&](int i) { return group + static_cast<uint64_t>(gstride) * i; };
  auto orow = [&](int i) { return out + static_cast<uint64_t>(ostride) * i; };
  if (c.vs == maxv) {
    for (int i = 0; i < maxv; ++i) std::memcpy(orow(i), row(i), n);
    return;
  }
  auto avg2 = [&](int a, int b, uint8_t* o) {
    const uint8_t *p = row(a), *q = row(b);
    for (uint32_t x = 0; x < n; ++x) o[x] = static_cast<uint8_t>((p[x] + q[x] + 1) >> 1);
  };
  if (!blend) {
    // Indexed by maxv, then vs - 1, then output row. With maxv = 4 and vs = 3, rows 0, 1 and 3 of
    // the group are kept.
    static const int8_t pick[5][4][4] = {
        {}, {}, {{0}}, {{1}, {0, 2}}, {{1}, {0, 2}, {0, 1, 3}},
    };
    for (int i = 0; i < c.vs; ++i) std::memcpy(orow(i), row(pick[maxv][c.vs - 1][i]), n);
    return;
  }
  if (maxv == 2) {
    avg2(0, 1, orow(0));
  } else if (maxv == 3 && c.vs == 1) {
    const uint8_t *r0 = row(0), *r1 = row(1), *r2 = row(2);
    uint8_t* o = orow(0);
    for (uint32_t x = 0; x < n; ++x) o[x] = static_cast<uint8_t>((r0[x] + 2 * r1[x] + r2[x] + 2) >> 2);
  } else if (maxv == 3) {
    const uint8_t *r0 = row(0), *r1 = row(1), *r2 = row(2);
    uint8_t *o0 = orow(0), *o1 = orow(1);
    for (uint32_t x = 0; x < n; ++x) {
      o0[x] = static_cast<uint8_t>((3 * r0[x] + r1[x] + 2) >> 2);
      o1[x] = static_cast<uint8_t>((r1[x] + 3 * r2[x] + 2) >> 2);
    }
  } else if (c.vs == 1) {
    const uint8_t *r0 = row(0), *r1 = row(1), *r2 = row(2), *r3 = row(3);
    uint8_t* o = orow(0);
    for (uint32_t x = 0; x < n; ++x) o[x] = static_cast<uint8_t>((r0[x] + r1[x] + r2[x] + r3[x] + 2) >> 2);
  } else if (c.vs == 2) {
    avg2(0, 1, orow(0));
    avg2(2, 3, orow(1));
  } else {
    std::memcpy(orow(0), row(0), n);
    avg2(1, 2, orow(1));
    std::memcpy(orow(2), row(3), n);
  }
}

// Converts and horizontally downsamples the row buffer into group row `slot`.
void TakeRow(DCTGlobals* g, int slot) {
  DCTEncoder* e = g->enc;
  const uint32_t X = g->lx;
  const int n = g->framecn;
  uint8_t* row = e->rowBuf;
  // Repeats the last pixel three times, the most that a group of four can read beyond the row.
  for (int i = 0; i < 3; ++i) std::memcpy(row + (static_cast<uint64_t>(X) + i) * n, row + (static_cast<uint64_t>(X) - 1) * n, n);
  auto dst = [&](int comp) { return e->groupRows[comp] + static_cast<uint64_t>(slot) * g->jpframe[comp].bw * 8; };
  if (g->ColorTransform == 0) {
    uint8_t* t = TempRow(g, 0);
    for (int i = 0; i < n; ++i) {
      if (n == 1) {
        Downsample(g, row, g->jpframe[0], dst(0), e->blend);
        break;
      }
      for (uint32_t x = 0; x < X + 3; ++x) t[x] = row[static_cast<uint64_t>(x) * n + i];
      Downsample(g, t, g->jpframe[i], dst(i), e->blend);
    }
    return;
  }
  uint8_t* ty = TempRow(g, 0);
  uint8_t* tb = TempRow(g, 1);
  uint8_t* tr = TempRow(g, 2);
  const bool ycck = n == 4;
  for (uint32_t x = 0; x < X + 3; ++x) {
    const uint8_t* p = row + static_cast<uint64_t>(x) * n;
    if (ycck)
      ConvertYcck(p[0], p[1], p[2], ty + x, tb + x, tr + x);
    else
      ConvertYCbCr(p[0], p[1], p[2], ty + x, tb + x, tr + x);
  }
  Downsample(g, ty, g->jpframe[0], dst(0), e->blend);
  for (int i = 1; i <= 2; ++i) {
    const DCTComponent& c = g->jpframe[i];
    // Here chroma comes straight from the pixel pairs in the row buffer, so it is rounded once,
    // not once per pixel and again in the average.
    if (g->maxh == 2 && c.hs == 1 && e->blend) {
      uint8_t* d = dst(i);
      const uint32_t groups = (X + 1) / 2;
      for (uint32_t j = 0; j < groups; ++j) {
        const uint8_t* a = row + static_cast<uint64_t>(2 * j) * n;
        const uint8_t* b = a + n;
        uint8_t cb, cr;
        if (ycck)
          YcckOfPair(a[0] + b[0], a[1] + b[1], a[2] + b[2], &cb, &cr);
        else
          ChromaOfPair(a[0] + b[0], a[1] + b[1], a[2] + b[2], &cb, &cr);
        d[j] = i == 1 ? cb : cr;
      }
    } else {
      Downsample(g, i == 1 ? tb : tr, c, dst(i), e->blend);
    }
  }
  if (ycck) {
    // The fourth component passes through unconverted. Its temporary row is the one that held Y,
    // so this must stay after Y has been downsampled.
    uint8_t* t = TempRow(g, 0);
    for (uint32_t x = 0; x < X + 3; ++x) t[x] = row[static_cast<uint64_t>(x) * 4 + 3];
    Downsample(g, t, g->jpframe[3], dst(3), e->blend);
  }
}

// Pads the strip's partly covered block column and block row.
void PadStrip(DCTComponent& c, uint32_t stripIndex) {
  const uint32_t stride = c.bw * 8;
  const uint32_t rows = 8u * c.vs;
  const uint64_t firstRow = static_cast<uint64_t>(stripIndex) * rows;
  // Number of rows in this strip that hold image data. With vs = 2 and 11 real rows, rows 11 to 15
  // are filled from rows 8, 8, 10, 9 and 8. Block rows wholly outside the image are left alone, as
  // ProcessStrip does not transform them.
  uint32_t realRows = c.sh > firstRow ? static_cast<uint32_t>(c.sh - firstRow) : 0;
  if (realRows > rows) realRows = rows;
  const uint32_t nx = c.sw % 8;
  if (nx != 0) {
    const uint32_t bx = c.sw / 8 * 8;
    for (uint32_t r = 0; r < rows; ++r) {
      uint8_t* p = c.strip + static_cast<uint64_t>(r) * stride + bx;
      for (uint32_t i = nx; i < 8; ++i) p[i] = p[kPadSource[nx][i]];
    }
  }
  const uint32_t ny = realRows % 8;
  if (realRows < rows && ny != 0) {
    uint8_t* base = c.strip + static_cast<uint64_t>(realRows / 8 * 8) * stride;
    for (uint32_t i = ny; i < 8; ++i) std::memcpy(base + static_cast<uint64_t>(i) * stride, base + static_cast<uint64_t>(kPadSource[ny][i]) * stride, stride);
  }
}

// Transforms and codes (or stores) the blocks of a full strip.
void ProcessStrip(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  const uint32_t strip = e->stripIndex;
  for (int i = 0; i < g->framecn; ++i) PadStrip(g->jpframe[i], strip);
  int16_t zz[64];
  auto block = [&](int comp, int v, uint32_t bx) {
    DCTComponent& c = g->jpframe[comp];
    const uint32_t by = strip * c.vs + v;
    const bool real = bx < c.rbw && by < c.rbh;
    if (real) {
      ForwardBlock(e, c.strip + static_cast<uint64_t>(v) * 8 * c.bw * 8 + bx * 8, c.bw * 8, c.tq & 3, zz);
      e->lastDC[comp] = zz[0];
    } else {
      std::memset(zz, 0, sizeof zz);
      // A filler block repeats the DC of the last real block and has no AC, which keeps its cost
      // in the scan small.
      zz[0] = static_cast<int16_t>(e->lastDC[comp]);
    }
    if (e->progressive) {
      DCTBlock& b = c.raster[static_cast<uint64_t>(by) * c.bw + bx];
      std::memcpy(b.c, zz, sizeof zz);
      b.last = real ? 63 : 0;
    } else {
      EncodeSequentialBlock(g, c, zz);
    }
  };
  // With one component an MCU is a single block, so no filler blocks are made and the loop stops
  // at the last real block row.
  if (g->framecn == 1) {
    DCTComponent& c = g->jpframe[0];
    for (int v = 0; v < c.vs; ++v) {
      if (strip * c.vs + v >= c.rbh) break;
      for (uint32_t bx = 0; bx < c.rbw; ++bx) {
        if (!e->progressive) MCUStart(g, strip == 0 && v == 0 && bx == 0);
        block(0, v, bx);
      }
    }
  } else {
    for (uint32_t mx = 0; mx < g->mcusPerRow; ++mx) {
      if (!e->progressive) MCUStart(g, strip == 0 && mx == 0);
      for (int i = 0; i < g->framecn; ++i) {
        const DCTComponent& c = g->jpframe[i];
        for (int v = 0; v < c.vs; ++v)
          for (int h = 0; h < c.hs; ++h) block(i, v, mx * c.hs + h);
      }
    }
  }
  ++e->stripIndex;
}

void FlushGroup(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    const uint32_t stride = c.bw * 8;
    // Each group of maxv input rows yields vs rows of the strip, so eight groups fill its 8 * vs
    // rows. With maxv = 2 and vs = 1, 16 image rows make 8 strip rows.
    VerticalDownsample(g, c, e->groupRows[i], stride, c.strip + static_cast<uint64_t>(e->groupsInStrip) * c.vs * stride, stride,
                       e->blend);
  }
  e->groupFill = 0;
  if (++e->groupsInStrip == 8) {
    ProcessStrip(g);
    e->groupsInStrip = 0;
  }
}

void ResetIntake(DCTGlobals* g) {
  // The coding pass must begin with the same counters, predictions and filler DC values as the
  // statistics pass before it.
  DCTEncoder* e = g->enc;
  e->rowsTaken = 0;
  e->groupFill = 0;
  e->groupsInStrip = 0;
  e->stripIndex = 0;
  for (int i = 0; i < g->framecn; ++i) {
    g->jpframe[i].pred = 0;
    e->lastDC[i] = 0;
  }
}

}  // namespace

void DCTFlushBits(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  if (e->statsPass) return;
  if (e->bitCount > 0) {
    // Fills the last byte with ones: 3 pending bits get 5 more, value 31. Going through PutBits
    // keeps the stuffing if the byte becomes 0xFF.
    const int pad = 8 - e->bitCount;
    PutBits(g, (1u << pad) - 1, pad);
  }
  e->bitCount = 0;
  e->bitAcc = 0;
}

void DCTStartSequentialScan(DCTGlobals* g) {
  // Runs once per pass over the rows. Headers are held back during the statistics pass because the
  // tables they announce do not exist yet.
  DCTEncoder* e = g->enc;
  g->cn = g->framecn;
  for (int i = 0; i < g->framecn; ++i) g->jpscan[i] = {static_cast<uint8_t>(i), g->jpframe[i].dcTable, g->jpframe[i].acTable};
  g->ss = 0;
  g->se = 63;
  g->ah = g->al = 0;
  if (!e->statsPass) {
    if (!e->dhtWritten) DCTWriteDHT(g);
    DCTWriteScanHeader(g);
  }
  ResetIntake(g);
  e->restartsToGo = g->restartInterval;
  e->nextRst = 0;
  e->state = kEStateTakingRows;
}

void DCTAllocateEncoderWork(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  uint64_t total = 0;
  // Offsets are collected first and become pointers after the single allocation. Rounding up to 16
  // keeps each part aligned.
  auto reserve = [&total](uint64_t bytes) {
    uint64_t at = total;
    total += (bytes + 15) & ~static_cast<uint64_t>(15);
    return at;
  };
  // Must agree with TempRow: the pixel row with its 3 extra pixels and 16 spare bytes, then three
  // rows of lx + 16 bytes.
  const uint64_t rowAt = reserve((static_cast<uint64_t>(g->lx) + 3) * g->framecn + 16 + 3 * (static_cast<uint64_t>(g->lx) + 16));
  uint64_t groupAt[4], stripAt[4], rasterAt[4];
  for (int i = 0; i < g->framecn; ++i) {
    const DCTComponent& c = g->jpframe[i];
    groupAt[i] = reserve(static_cast<uint64_t>(g->maxv) * c.bw * 8);
    stripAt[i] = reserve(static_cast<uint64_t>(c.bw) * 8 * 8 * c.vs);
    rasterAt[i] = e->progressive ? reserve(static_cast<uint64_t>(c.bw) * c.bh * sizeof(DCTBlock)) : 0;
  }
  uint8_t* work = static_cast<uint8_t*>(DCTZoneAlloc(g, g->bigZone, total, true));
  g->work = work;
  e->rowBuf = work + rowAt;
  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    e->groupRows[i] = work + groupAt[i];
    c.strip = work + stripAt[i];
    c.raster = e->progressive ? reinterpret_cast<DCTBlock*>(work + rasterAt[i]) : nullptr;
  }
  g->rowBytes = static_cast<uint32_t>(g->lx) * static_cast<uint32_t>(g->framecn);
}

void DCTEncodeRow(DCTGlobals* g) {
  // Expects the next image row in rowBuf and does all further work itself: it fills a group, the
  // group feeds the strip, and a full strip is transformed.
  DCTEncoder* e = g->enc;
  TakeRow(g, e->groupFill);
  if (++e->groupFill == g->maxv) FlushGroup(g);
  if (++e->rowsTaken < g->ly) return;

  // The last row: complete the sampling group with copies of it, then the strip.
  if (e->groupFill > 0) {
    for (int i = 0; i < g->framecn; ++i) {
      const uint32_t stride = g->jpframe[i].bw * 8;
      uint8_t* rows = e->groupRows[i];
      for (int r = e->groupFill; r < g->maxv; ++r)
        std::memcpy(rows + static_cast<uint64_t>(r) * stride, rows + static_cast<uint64_t>(e->groupFill - 1) * stride, stride);
    }
    e->groupFill = g->maxv;
    FlushGroup(g);
  }
  // With ly = 20 and maxv = 2 there are 10 groups: eight went out as a full strip and the last two
  // are handled here.
  if (e->groupsInStrip > 0) {
    ProcessStrip(g);
    e->groupsInStrip = 0;
  }
  // Sequential blocks are not stored, so after the statistics pass the caller has to deliver all
  // rows a second time. The early return keeps the state at taking rows.
  if (e->twoPassRows && e->pass == 0) {
    BuildOptimalTables(g);
    e->pass = 1;
    DCTStartSequentialScan(g);
    return;
  }
  e->state = kEStateAllRows;
}

void DCTEncodeClose(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  // Images held in the raster are coded only now, since their scans need the whole image. A
  // sequential image is already written except for its last bits.
  if (e->progressive || g->ConvertJPEG) {
    CodeRasterImage(g);
  } else {
    DCTFlushBits(g);
    DCTCheckTarget(g);
  }
  DCTFinishImage(g);
  e->state = kEStateFinished;
}
