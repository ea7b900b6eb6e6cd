// DCT encoder set-up: parameter checks, quantisation and Huffman tables,
// and the marker stream (SOI, kept markers, JFIF, COM, APP14, DQT, SOF, DRI,
// DHT, SOS, EOI).
#include <cstring>

#include "fetchora/dct/DCTInternal.h"
#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQStream.h"

namespace {

void ChooseQuantTables(DCTGlobals* g, const DCTCommonOptions& o, bool subsampled) {
  DCTEncoder* e = g->enc;
  // The larger dimension picks the base tables, and a QFactor above 1.31 moves each choice up by
  // one, to 4 at most. A 1000 by 700 image gets qLuma = 2 and qKroma = 3; subsampled chroma then
  // uses index 1.
  const unsigned big = g->lx > g->ly ? g->lx : g->ly;
  int qLuma = big > 1999 ? 4 : big > 1399 ? 3 : big > 949 ? 2 : 1;
  int qKroma = big > 1199 ? 4 : big > 599 ? 3 : 2;
  const double qf = o.QFactor;
  if (qf > 1.31) {
    if (qLuma < 4) ++qLuma;
    if (qKroma < 4) ++qKroma;
  }
  int kromaIndex = subsampled ? (qKroma - 2 < 0 ? 0 : qKroma - 2) : qKroma;
  const uint8_t* base[2] = {kDCTLumaQ[qLuma], kDCTKromaQ[kromaIndex]};
  const uint8_t* th[2] = {DCTLumaTh0, DCTKromaTh0};
  int maxQ = 85;
  // The upper limit for entries grows by 18 per unit of QFactor, so 2.0 gives 103, and it stops at
  // 255, the most an 8-bit table entry can hold.
  if (qf > 1.01) {
    double m = (qf - 1.0) * 18.0 + 85.0;
    maxQ = m >= 255.0 ? 255 : static_cast<int>(m);
  }
  for (int t = 0; t < e->numQ; ++t) {
    for (int k = 0; k < 64; ++k) {
      const int a = base[t][k];
      // Above 1.0 the DC entry grows at half the rate of the others. With a = 16 and qf = 2, DC
      // becomes 16 + 8 = 24 while an AC entry becomes 32.
      double cv = (k == 0 && qf > 1.0) ? a + static_cast<double>(static_cast<long>(a * (qf - 1.0) * 0.5 + 0.5))
                                       : static_cast<double>(static_cast<long>(a * qf + 0.5));
      int c = cv > 1e6 ? maxQ : static_cast<int>(cv);
      // An entry of 0 would make ForwardBlock divide by zero.
      if (c < 1) c = 1;
      if (c > maxQ) c = maxQ;
      const int t0 = th[t][k];
      int q = c;
      // The scaled entry c stays the threshold while the divisor may drop to three quarters of it,
      // but not below t0. With c = 20, t0 = 10 gives q = 15 and t0 = 18 gives q = 18. A
      // coefficient then survives from 20 / 30 of a step in the first case, not from half a step.
      if (t0 < c) {
        q = static_cast<int>(c * 0.75 + 0.5);
        if (q < t0) q = t0;
      }
      e->thresh[t][k] = static_cast<uint16_t>(c);
      g->qtab[t][k] = static_cast<uint16_t>(q);
    }
    g->qDefined[t] = true;
  }
  g->numQTabs = e->numQ;
}

void PrepareCodingTables(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  for (int t = 0; t < g->numQTabs; ++t)
    for (int k = 0; k < 64; ++k) {
      const int n = kDCTNaturalOrder[k];
      // Tables supplied from outside have no separate thresholds, so the divisor itself is used
      // and no coefficient is dropped that rounding would keep, save a negative one exactly at the
      // limit.
      const int c = g->customQTabs ? g->qtab[t][k] : e->thresh[t][k];
      e->divisor[t][n] = static_cast<int32_t>(g->qtab[t][k]) * DCTEQScale[n];
      e->threshold[t][n] = c * DCTEQScale[n];
    }
}

void ChooseBuiltInHuffman(DCTGlobals* g, float qf) {
  DCTEncoder* e = g->enc;
  // Smaller QFactors select higher levels. A value of 1.0 gives level 1 and dcRow 2, hence DC rows
  // 2 and 3 and AC tables 2 and 3, the first of each pair for table 0 and the second for table 1.
  int level, dcRow;
  if (qf < 0.03125f) {
    level = 4, dcRow = 6;
  } else if (qf < 0.125f) {
    level = 3, dcRow = 6;
  } else if (qf < 0.75f) {
    level = 2, dcRow = 4;
  } else if (qf < 1.453125f) {
    level = 1, dcRow = 2;
  } else {
    level = 0, dcRow = 0;
  }
  for (int t = 0; t < 2; ++t) {
    DCTHuffSpec& dc = e->dcSpec[t];
    std::memset(&dc, 0, sizeof dc);
    const uint8_t* row = DCTDefDCHTables[dcRow + t];
    int count = 0;
    // Each row holds 16 code counts, for lengths 1 to 16, followed by 12 values. The loop copies
    // the counts and adds them up in one go.
    for (int l = 1; l <= 16; ++l) count += dc.bits[l] = row[l - 1];
    std::memcpy(dc.values, row + 16, 12);
    dc.count = count;
    e->acSpec[t] = DCTDefACTable(level * 2 + t);
    DCTMakeEncodeTable(&e->dcSpec[t], &e->dcCode[t]);
    DCTMakeEncodeTable(&e->acSpec[t], &e->acCode[t]);
  }
}

void PutU32(DCTGlobals* g, uint32_t v) {
  DCTPutU16(g, v >> 16);
  DCTPutU16(g, v & 0xFFFF);
}

bool HasJFIFRecord(const DCTRawMarker* m) {
  for (; m != nullptr; m = m->next) {
    const uint8_t* b = DCTRawMarkerBytes(m);
    // The length test comes first so that b[8], the zero after the name, is within the record. A
    // match stops DCTWriteFrameHeaders from adding a second JFIF segment.
    if (m->byteCount >= 9 && b[1] == 0xE0 && std::memcmp(b + 4, "JFIF", 4) == 0 && b[8] == 0) return true;
  }
  return false;
}

}  // namespace

// Output -------------------------------------------------------------------------------------

void DCTPutByte(DCTGlobals* g, int byte) {
  ZQfputc(byte & 0xFF, g->target);
  // The counter must follow the output exactly, because scan ends and the directory position are
  // recorded from it.
  ++g->enc->bytesSinceSOI;
}

void DCTPutU16(DCTGlobals* g, unsigned value) {
  DCTPutByte(g, static_cast<int>(value >> 8));
  DCTPutByte(g, static_cast<int>(value & 0xFF));
}

void DCTPutMarker(DCTGlobals* g, int code) {
  DCTPutByte(g, 0xFF);
  DCTPutByte(g, code);
}

void DCTPutBytes(DCTGlobals* g, const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  g->target->procs->fWrite(bytes, 1, count, g->target);
  g->enc->bytesSinceSOI += count;
}

void DCTCheckTarget(DCTGlobals* g) {
  // Output calls do not test for failure themselves; the stream flags are looked at here after a
  // scan and at the end of the image.
  if (g->target->flags & (kZQStmError | kZQStmEOF)) DCTError(g, kMsgWriteFailed);
}

void DCTMakeEncodeTable(const DCTHuffSpec* spec, DCTHuffEncode* table) {
  // Clearing matters: size 0 is how the emit functions recognise a symbol without a code.
  std::memset(table, 0, sizeof *table);
  unsigned code = 0;
  int k = 0;
  // Codes of one length are consecutive, and going to the next length appends a zero. One code of
  // length 2 and two of length 3 give 00, 010 and 011.
  for (int l = 1; l <= 16; ++l) {
    for (int i = 0; i < spec->bits[l]; ++i, ++k) {
      const int v = spec->values[k];
      table->code[v] = static_cast<uint16_t>(code);
      table->size[v] = static_cast<uint8_t>(l);
      ++code;
    }
    code <<= 1;
  }
}

void DCTBuildOptimalTable(DCTGlobals* g, const uint32_t* counts, int slots, bool ac, DCTHuffSpec* spec) {
  uint64_t freq[178];
  int codesize[178];
  int others[178];
  for (int i = 0; i < slots; ++i) freq[i] = counts[i];
  // Slots 1 to 14 are the symbols 0x10 to 0xE0. Slot 0, end of block, and slot 15, sixteen zeros,
  // stay in use.
  if (ac) {
    // Outside progressive coding the EOB-run slots carry nothing.
    if (!g->enc->progressive)
      for (int i = 1; i < 15; ++i) freq[i] = 0;
  }
  freq[slots] = 1;  // reserved: keeps every code from being all ones
  for (int i = 0; i <= slots; ++i) {
    codesize[i] = 0;
    others[i] = -1;
  }
  // Each turn joins the two rarest trees until one is left. Equal counts go to the higher slot, so
  // the reserved entry, with count 1 and the highest index, is taken first and ends up among the
  // longest codes.
  for (;;) {
    int c1 = -1, c2 = -1;
    uint64_t v = UINT64_MAX;
    for (int i = slots; i >= 0; --i)
      if (freq[i] != 0 && freq[i] < v) {
        v = freq[i];
        c1 = i;
      }
    v = UINT64_MAX;
    for (int i = slots; i >= 0; --i)
      if (freq[i] != 0 && freq[i] < v && i != c1) {
        v = freq[i];
        c2 = i;
      }
    if (c2 < 0) break;
    freq[c2] += freq[c1];
    if (freq[c2] > 0xFFFFFFFFull) DCTError(g, kMsgTooBigForOptimized);
    freq[c1] = 0;
    ++codesize[c1];
    int end1 = c1;
    // others links the members of a tree, and all of them sink one level when it is joined. At the
    // end of the second chain the first tree is hooked on.
    while (others[end1] >= 0) {
      end1 = others[end1];
      ++codesize[end1];
    }
    ++codesize[c2];
    int end2 = c2;
    while (others[end2] >= 0) {
      end2 = others[end2];
      ++codesize[end2];
    }
    others[end2] = c1;
  }
  int bits[200] = {};
  for (int i = 0; i <= slots; ++i)
    if (codesize[i] != 0) ++bits[codesize[i]];
  // JPEG allows at most 16 bits. Two codes of length i are removed: one moves up to i - 1, the
  // other pairs with a shorter code from length j, making two of length j + 1. The number of codes
  // stays the same.
  for (int i = 199; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      ++bits[i - 1];
      bits[j + 1] += 2;
      --bits[j];
    }
  }
  int i = 16;
  while (i > 0 && bits[i] == 0) --i;
  // With no symbols counted the loop above reaches 0, nothing is dropped and the table stays
  // empty.
  if (i > 0) --bits[i];  // drop the reserved code
  std::memset(spec, 0, sizeof *spec);
  int total = 0;
  for (int l = 1; l <= 16; ++l) total += spec->bits[l] = static_cast<uint8_t>(bits[l]);
  // Symbols are listed by their length before the limit was applied, so frequent ones still get
  // the short codes. The reserved slot is outside the loop.
  int n = 0;
  for (int l = 1; l < 200 && n < total; ++l)
    for (int s = 0; s < slots && n < total; ++s)
      if (codesize[s] == l) spec->values[n++] = static_cast<uint8_t>(ac ? (s % 16) * 16 + s / 16 : s);
  spec->count = total;
}

// Set-up ----------------------------------------------------------------------------------------

void DCTEncoderSetup(DCTGlobals* g, DCTEncodeParams* p) {
  DCTEncoder* e = g->enc;
  const DCTCommonOptions& o = p->comOpt;
  const bool conversion = g->ConvertJPEG;

  // Parameter checks, in this order.
  e->jfif = p->WriteJFIF != 0 && o.Encoding == 0 &&
            (o.Colors == 1 || (o.Colors == 3 && o.ColorTransform == 1));
  if (e->jfif && p->JFIFUnits > 2) DCTError(g, kMsgBadJFIFUnits);
  // The segment length is 16 bits and includes its own 2 bytes, so 65533 is the most that fits.
  if (p->CommentLen > 65533) DCTError(g, kMsgCommentTooLong);
  if (o.Caption != nullptr && o.TovikAPPEVersion == 0) DCTError(g, kMsgCaptionWithoutAPPE);
  if (o.CaptionLen > 32767) DCTError(g, kMsgCaptionTooLong);
  if (o.QFactor < 0.0f) DCTError(g, kMsgQFactorNegative);
  if (o.Encoding > 2) DCTError(g, kMsgBadEncoding);
  ZQAssert(p->CommentLen == 0 || p->Comment != nullptr, "CommentLen == 0 || Comment != NULL");
  ZQAssert(p->EstimateSize == 0, "EstimateSize == 0");
  ZQAssert(p->Optimized <= 2, "Optimized <= 2");
  ZQAssert(o.Encoding != 2 || (p->progressiveScanOption >= 1 && p->progressiveScanOption <= 4),
           "progressiveScanOption in 1..4");

  // Derived settings.
  e->progressive = o.Encoding == 2;
  e->optimized = p->Optimized;
  // Progressive scans need more tables than the two pairs ChooseBuiltInHuffman fills, so their
  // tables are built from statistics.
  if (e->progressive && e->optimized == 0) e->optimized = 1;
  e->blend = o.BlendOption <= 1;
  e->scriptOption = p->progressiveScanOption;

  if (!conversion) {
    if (o.Columns == 0) DCTError(g, kMsgWidthZero);
    if (o.Rows == 0) DCTError(g, kMsgHeightZero);
    if (o.Colors < 1 || o.Colors > 4) DCTError(g, kMsgColorCount);
    g->lx = o.Columns;
    g->ly = o.Rows;
    g->framecn = o.Colors;
    for (int i = 0; i < g->framecn; ++i) {
      DCTComponent& c = g->jpframe[i];
      c.id = static_cast<uint8_t>(i + 1);
      // A zero in the first HSamples entry means that no sampling was given, and all components
      // get 1 by 1.
      c.hs = o.HSamples[0] == 0 ? 1 : o.HSamples[i];
      c.vs = o.HSamples[0] == 0 ? 1 : o.VSamples[i];
    }
    g->colorTransformParam = o.ColorTransform;
    g->appeFlags = e->blend ? 0x80000000u : 0;
  } else {
    g->colorTransformParam = static_cast<uint16_t>(g->ColorTransform);
    for (int i = 0; i < g->framecn; ++i) g->jpframe[i].id = static_cast<uint8_t>(i + 1);
  }
  g->Encoding = e->progressive ? 2 : 0;
  g->allowBigSampling = o.Encoding == 1;
  DCTSetupFrame(g);
  e->encoding = g->Encoding;

  if (e->progressive) {
    e->script = DCTProgScript(e->scriptOption, g->framecn, &e->scriptCount);
    if (e->script == nullptr) DCTError(g, kMsgBadEncoding);
  }

  // Restart interval: one MCU row for sequential images.
  if (!e->progressive) {
    // A single component is coded block by block, so its interval counts blocks across the width:
    // lx = 100 gives 13.
    g->restartInterval = p->NoRestart != 0 ? 0
                         : g->framecn > 1  ? g->mcusPerRow
                                           : (g->lx + 7u) / 8u;
  } else if (!conversion) {
    g->restartInterval = 0;
  }

  // Chroma components and table assignment.
  bool subsampled = g->maxh + g->maxv > 2;
  e->numQ = 1;
  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    // Without a colour transform, a component counts as chroma when it is sampled below the
    // maximum. If none is, everything shares table 0.
    bool chroma = g->ColorTransform != 0 ? (i == 1 || i == 2) : (c.hs < g->maxh || c.vs < g->maxv);
    if (!conversion) {
      c.tq = chroma ? 1 : 0;
      if (chroma) e->numQ = 2;
    }
    c.dcTable = c.acTable = chroma ? 1 : 0;
  }
  // Gives each component its own Huffman tables. Baseline permits only two of each class, so the
  // frame type is raised from 0 to 1.
  if (e->optimized == 2 && g->framecn >= 3) {
    if (o.Encoding == 0) DCTError(g, kMsgOptimized2Baseline);
    if (e->encoding == 0) e->encoding = 1;
    for (int i = 0; i < g->framecn; ++i) g->jpframe[i].dcTable = g->jpframe[i].acTable = static_cast<uint8_t>(i);
  }
  e->numDC = e->numAC = 1;
  for (int i = 0; i < g->framecn; ++i) {
    if (g->jpframe[i].dcTable + 1 > e->numDC) e->numDC = g->jpframe[i].dcTable + 1;
    if (g->jpframe[i].acTable + 1 > e->numAC) e->numAC = g->jpframe[i].acTable + 1;
  }
  if (e->progressive) {
    // These counts set how many AC tables are built and written, so they must cover each acSlot
    // used by the chosen script.
    if (g->framecn == 1)
      e->numAC = e->scriptOption == 1 ? 2 : e->scriptOption == 4 ? 4 : 3;
    else
      e->numAC = e->scriptOption == 1 ? 3 : 4;
    if (g->framecn == 1) e->numDC = 1;
  }

  // Quantisation.
  if (!g->customQTabs) ChooseQuantTables(g, o, subsampled);
  // Reads qtab and thresh, so it must follow the choice of the quantisation tables.
  PrepareCodingTables(g);

  // Huffman.
  if (e->optimized == 0) ChooseBuiltInHuffman(g, o.QFactor);
  e->twoPassRows = !e->progressive && !conversion && e->optimized != 0;
  e->statsPass = e->optimized != 0;
}

// Markers ----------------------------------------------------------------------------------------

void DCTWriteFrameHeaders(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  const DCTEncodeParams* p = e->params;
  const DCTCommonOptions& o = p->comOpt;
  // Recorded positions are relative to the SOI marker, so the count starts right before it.
  e->bytesSinceSOI = 0;
  DCTPutMarker(g, kDCTMarkerSOI);

  if (e->jfif && !HasJFIFRecord(o.Markers)) {
    DCTPutMarker(g, kDCTMarkerAPP0);
    DCTPutU16(g, 16);
    DCTPutBytes(g, reinterpret_cast<const uint8_t*>("JFIF"), 5);
    DCTPutByte(g, 1);
    DCTPutByte(g, 2);
    // If either density is missing, units 0 with 100 by 100 is written, which states only square
    // pixels.
    const bool density = p->JFIFXDensity != 0 && p->JFIFYDensity != 0;
    DCTPutByte(g, density ? p->JFIFUnits : 0);
    DCTPutU16(g, density ? p->JFIFXDensity : 100);
    DCTPutU16(g, density ? p->JFIFYDensity : 100);
    DCTPutByte(g, 0);
    DCTPutByte(g, 0);
  }
  for (const DCTRawMarker* m = o.Markers; m != nullptr; m = m->next) DCTPutBytes(g, DCTRawMarkerBytes(m), m->byteCount);
  if (p->CommentLen != 0) {
    DCTPutMarker(g, kDCTMarkerCOM);
    DCTPutU16(g, p->CommentLen + 2u);
    DCTPutBytes(g, reinterpret_cast<const uint8_t*>(p->Comment), p->CommentLen);
  }

  if (o.TovikAPPEVersion != 0) {
    int logged = 0;
    if (e->progressive)
      for (int i = 0; i < e->scriptCount; ++i) logged += e->script[i].logged;
    // A directory is written only for two or more logged scans.
    e->directoryCount = logged > 1 ? logged : 0;
    const bool caption = o.Caption != nullptr && o.CaptionLen != 0;
    // The fixed part is 2 length bytes, 5 for the name, 2 for the number, 4 for the flags and 1
    // for the transform, 14 in all. Each addition below must match what is written later: a
    // directory of 3 scans takes 3 * 5 + 4 = 19 bytes.
    unsigned length = 14;
    if (caption) length += o.CaptionLen + 3u;
    if (e->directoryCount) length += 5u * e->directoryCount + 4u;
    if (o.CreatorAppID != 0) length += 5;
    DCTPutMarker(g, kDCTMarkerAPP14);
    DCTPutU16(g, length);
    DCTPutBytes(g, reinterpret_cast<const uint8_t*>("Tovik"), 5);
    DCTPutU16(g, 100);
    PutU32(g, g->appeFlags);
    DCTPutByte(g, g->ColorTransform);
    if (caption) {
      DCTPutByte(g, 4);
      DCTPutU16(g, o.CaptionLen);
      DCTPutBytes(g, reinterpret_cast<const uint8_t*>(o.Caption), o.CaptionLen);
    }
    if (e->directoryCount) {
      DCTPutByte(g, 3);
      DCTPutU16(g, 5u * e->directoryCount + 1u);
      DCTPutByte(g, e->directoryCount);
      for (int i = 0; i < e->scriptCount; ++i)
        if (e->script[i].logged) DCTPutByte(g, i);
      // The scan ends are not known yet, so zeros hold their place until DCTFinishImage overwrites
      // them.
      e->directoryPosition = e->bytesSinceSOI;
      for (int i = 0; i < e->directoryCount; ++i) PutU32(g, 0);
    }
    if (o.CreatorAppID != 0) {
      DCTPutByte(g, 5);
      DCTPutU16(g, 2);
      DCTPutU16(g, o.CreatorAppID);
    }
  }

  // DQT: 16-bit entries only for tables a conversion brought with larger values.
  unsigned length = 2;
  bool wide[4] = {};
  for (int t = 0; t < g->numQTabs; ++t) {
    for (int k = 0; k < 64; ++k)
      if (g->qtab[t][k] > 255) wide[t] = true;
    length += wide[t] ? 129 : 65;
  }
  DCTPutMarker(g, kDCTMarkerDQT);
  DCTPutU16(g, length);
  for (int t = 0; t < g->numQTabs; ++t) {
    DCTPutByte(g, (wide[t] ? 0x10 : 0) | t);
    for (int k = 0; k < 64; ++k) {
      if (wide[t]) DCTPutByte(g, g->qtab[t][k] >> 8);
      DCTPutByte(g, g->qtab[t][k]);
    }
  }

  // Encodings 0, 1 and 2 give SOF0, SOF1 and SOF2: baseline, extended sequential and progressive.
  DCTPutMarker(g, kDCTMarkerSOF0 + e->encoding);
  DCTPutU16(g, 8u + 3u * g->framecn);
  DCTPutByte(g, 8);
  DCTPutU16(g, g->ly);
  DCTPutU16(g, g->lx);
  DCTPutByte(g, g->framecn);
  for (int i = 0; i < g->framecn; ++i) {
    const DCTComponent& c = g->jpframe[i];
    DCTPutByte(g, c.id);
    DCTPutByte(g, c.hs * 16 + c.vs);
    DCTPutByte(g, c.tq);
  }
  if (g->restartInterval != 0) {
    DCTPutMarker(g, kDCTMarkerDRI);
    DCTPutU16(g, 4);
    DCTPutU16(g, g->restartInterval);
  }
}

void DCTWriteDHT(DCTGlobals* g) {
  // Puts all tables into one segment before the first scan, so they must be final by then. Each
  // takes one byte for class and slot, 16 counts and its values, hence 17 plus count.
  DCTEncoder* e = g->enc;
  unsigned length = 2;
  for (int t = 0; t < e->numDC; ++t) length += 17u + e->dcSpec[t].count;
  for (int t = 0; t < e->numAC; ++t) length += 17u + e->acSpec[t].count;
  DCTPutMarker(g, kDCTMarkerDHT);
  DCTPutU16(g, length);
  for (int cls = 0; cls < 2; ++cls) {
    const int n = cls == 0 ? e->numDC : e->numAC;
    for (int t = 0; t < n; ++t) {
      const DCTHuffSpec& s = cls == 0 ? e->dcSpec[t] : e->acSpec[t];
      DCTPutByte(g, cls * 16 + t);
      // bits is indexed by code length, so entry 0 is skipped.
      DCTPutBytes(g, s.bits + 1, 16);
      DCTPutBytes(g, s.values, static_cast<size_t>(s.count));
    }
  }
  e->dhtWritten = true;
}

void DCTWriteScanHeader(DCTGlobals* g) {
  // Writes the scan as set up in jpscan and ss, se, ah and al, which the caller must have filled.
  DCTPutMarker(g, kDCTMarkerSOS);
  DCTPutU16(g, 6u + 2u * g->cn);
  DCTPutByte(g, g->cn);
  for (int i = 0; i < g->cn; ++i) {
    const DCTScanComponent& s = g->jpscan[i];
    DCTPutByte(g, g->jpframe[s.comp].id);
    DCTPutByte(g, s.DCCodeTableId * 16 + s.ACCodeTableId);
  }
  DCTPutByte(g, g->ss);
  DCTPutByte(g, g->se);
  DCTPutByte(g, g->ah * 16 + g->al);
}

void DCTFinishImage(DCTGlobals* g) {
  DCTEncoder* e = g->enc;
  _t_ZQStmRec* t = g->target;
  if (e->directoryCount > 0) {
    long end = t->procs->fTell(t);
    if (end >= 0) {
      // Works backwards from the current position, so the image need not start at offset 0 of the
      // target. With end = 5000, 4900 bytes since SOI and the directory at 60, at is 5000 - 4840 =
      // 160.
      long at = end - static_cast<long>(e->bytesSinceSOI - e->directoryPosition);
      if (t->procs->fSeek(t, at, 0) == 0) {
        for (int i = 0; i < e->directoryCount; ++i) {
          uint32_t v = i < e->loggedCount ? e->loggedEnds[i] : 0;
          // Written past DCTPutByte, because overwriting does not lengthen the image.
          for (int s = 24; s >= 0; s -= 8) ZQfputc(static_cast<int>((v >> s) & 0xFF), t);
        }
        // If the position cannot be read or the first seek fails, the zeros simply stay. Failing
        // to return is an error, since EOI would land inside the image.
        if (t->procs->fSeek(t, end, 0) != 0) DCTError(g, kMsgRepositionFailed);
      }
    }
  }
  DCTPutMarker(g, kDCTMarkerEOI);
  DCTCheckTarget(g);
}
