// DCT decoder: marker parsing, table building, and entropy decoding of
// baseline, extended sequential and progressive scans.
#include <cstring>
#include <new>

#include "fetchora/dct/DCTInternal.h"
#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQStream.h"

namespace {

// The next byte of the source, or -1 at its end. Marker segments and the
// marker search read through it; entropy-coded data has its own refill
// (FillBits).
inline int ReadByte(DCTGlobals* g) { return ZQfgetc(g->source); }

// Marker segments -----------------------------------------------------------------------

struct Segment {
  DCTGlobals* g;
  int marker;
  long remaining;  // data bytes left in the segment
};

// Joins prefix and code for the message, so marker DB is reported as FFDB. It does not return, so
// the readers below need no failure result.
[[noreturn]] void TooShort(const Segment& s) { DCTErrorHex(s.g, kMsgMarkerTooShort, static_cast<unsigned>((kDCTMarkerPrefix << 8) | s.marker)); }

// The segment's declared length and the real end of the source are both checked here, so the
// parsers can read field after field without tests of their own.
int SegByte(Segment& s) {
  if (s.remaining <= 0) TooShort(s);
  int c = ReadByte(s.g);
  if (c < 0) TooShort(s);
  --s.remaining;
  return c;
}

unsigned SegU16(Segment& s) {
  // Separate statements fix the order of the two reads; within a single expression the low byte
  // might be read first. The bytes 01 2C give 300.
  unsigned hi = static_cast<unsigned>(SegByte(s));
  return (hi << 8) | static_cast<unsigned>(SegByte(s));
}

uint32_t SegU32(Segment& s) {
  uint32_t hi = SegU16(s);
  return (hi << 16) | SegU16(s);
}

void SegRead(Segment& s, uint8_t* dst, long n) {
  // Tested before the read, so a count larger than the segment never writes to dst.
  if (n > s.remaining) TooShort(s);
  if (n <= 0) return;
  size_t got = s.g->source->procs->fRead(dst, 1, static_cast<size_t>(n), s.g->source);
  if (got != static_cast<size_t>(n)) TooShort(s);
  s.remaining -= n;
}

// Surplus bytes are skipped; an end of the source here is met again by the
// marker search, where it counts as the end of the image.
void SegSkipRest(Segment& s) {
  while (s.remaining > 0) {
    if (ReadByte(s.g) < 0) break;
    --s.remaining;
  }
  s.remaining = 0;
}

Segment BeginSegment(DCTGlobals* g, int marker) {
  // Two bytes are granted at first so that the length field can be read through the same checked
  // reader.
  Segment s{g, marker, 2};
  long length = static_cast<long>(SegU16(s));
  if (length < 2) TooShort(s);
  // The length includes its own two bytes: 67 leaves 65, which is one table number and 64
  // eight-bit quantisers.
  s.remaining = length - 2;
  return s;
}

// Finding markers -----------------------------------------------------------------------

// The next marker code, or -1 at the end of the source.
int NextMarker(DCTGlobals* g, int contextMessage) {
  // FillBits may already have taken a marker out of the source while reading ahead; it must be
  // handed out first, and only once.
  if (g->pendingMarker != 0) {
    int m = g->pendingMarker;
    g->pendingMarker = 0;
    return m;
  }
  if (g->sourceEnded) return -1;
  long skipped = 0;
  for (;;) {
    int c = ReadByte(g);
    if (c < 0) return -1;
    if (c == kDCTMarkerPrefix) {
      // A marker may be preceded by any number of fill bytes.
      do c = ReadByte(g);
      while (c == kDCTMarkerPrefix);
      if (c < 0) return -1;
      // FF 00 is a stuffed data byte and not a marker, so the search goes on and counts both
      // bytes.
      if (c != 0) return c;
      skipped += 2;
    } else {
      ++skipped;
    }
    if (skipped > kDCTMarkerSearchLimit) {
      if (contextMessage == kMsgMissingMarkerBeforeScan) DCTErrorInScan(g, contextMessage);
      DCTError(g, contextMessage);
    }
  }
}

// Chooses the message for a failed search by what the decoder has reached: a progressive image
// waits for another scan, a sequential one with decoded blocks for its end, anything else for its
// first data.
int HeaderSearchMessage(const DCTGlobals* g) {
  if (g->Encoding == 2 && g->frameSeen) return kMsgMissingMarkerBeforeScan;
  if (g->blocksInScan > 0) return kMsgMissingEOI;
  return kMsgMissingMarkerBeforeData;
}

// Tables ----------------------------------------------------------------------------------

void ParseDQT(DCTGlobals* g, Segment& s) {
  if (g->Encoding == 2 && g->scansCompleted > 0) DCTError(g, kMsgDQTAfterFirstScan);
  if (!g->soiSeen) DCTError(g, kMsgNoSOI);
  // One segment may carry several tables: 65 bytes for one with 8-bit entries, 129 for one with
  // 16-bit entries.
  while (s.remaining > 0) {
    int pq = SegByte(s);
    int tq = pq & 15;
    pq >>= 4;
    if (tq > 3) DCTError(g, kMsgQuantTableNumber);
    // Filled aside and copied when complete, so that a segment ending early or a zero entry leaves
    // the earlier table untouched.
    uint16_t table[64];
    for (int k = 0; k < 64; ++k) {
      unsigned v = pq == 0 ? static_cast<unsigned>(SegByte(s)) : SegU16(s);
      if (v == 0) DCTError(g, kMsgQuantizerZero);
      table[k] = static_cast<uint16_t>(v);
    }
    std::memcpy(g->qtab[tq], table, sizeof table);
    g->qDefined[tq] = true;
    // The highest table number plus one, not a count: table 2 alone gives 3. ParseSOS therefore
    // looks at qDefined as well.
    if (tq + 1 > g->numQTabs) g->numQTabs = tq + 1;
  }
}

void ParseDHT(DCTGlobals* g, Segment& s, bool* dhtSeen) {
  if (!g->soiSeen) DCTError(g, kMsgNoSOI);
  while (s.remaining > 0) {
    int tcth = SegByte(s);
    int tc = tcth >> 4, th = tcth & 15;
    // The high half of the byte is the class, 0 for DC and 1 for AC; a baseline frame may use
    // table numbers 0 and 1 only.
    if (tc > 1 || th > 3 || (g->frameSeen && g->Encoding == 0 && th > 1)) DCTError(g, kMsgDHTTableNumber);
    uint8_t bits[17];
    bits[0] = 0;
    int count = 0;
    for (int l = 1; l <= 16; ++l) count += bits[l] = static_cast<uint8_t>(SegByte(s));
    // Over-commitment and the entry limit are checked before the values are read.
    long code = 0;
    for (int l = 1; l <= 16; ++l) {
      code += bits[l];
      // `code` is the first unused code of length l. Equality is refused too, because it means
      // that the code made of ones alone was given out: at length 2, three codes pass and four do
      // not.
      if (code >= (1L << l)) DCTError(g, kMsgOvercommittedHuffman);
      code <<= 1;
    }
    // DC has 12 size categories, 0 to 11. Sequential AC has 16 runs of 10 sizes plus two special
    // symbols, 162; progressive AC has 16 runs of 11 sizes, 176.
    int limit = tc == 0 ? 12 : (g->frameSeen && g->Encoding == 2 ? 176 : 162);
    // Must come before SegRead: sixteen counts of up to 255 could add up to far more than the 256
    // bytes of `values`.
    if (count > limit) DCTErrorLong(g, kMsgHuffTableTooBig, limit);
    uint8_t values[256];
    SegRead(s, values, count);
    DCTBuildDecodeTable(g, bits, values, count, tc == 0, tc == 0 ? &g->dcDec[th] : &g->acDec[th]);
    *dhtSeen = true;
  }
}

// Frame -------------------------------------------------------------------------------------

void ParseSOF(DCTGlobals* g, Segment& s, int marker) {
  // A second frame header would change the geometry under buffers already laid out for the first.
  if (g->frameSeen) DCTError(g, kMsgSecondSOI);
  int precision = SegByte(s);
  unsigned rows = SegU16(s);
  unsigned cols = SegU16(s);
  int n = SegByte(s);
  if (precision != 8) DCTError(g, kMsgPrecision);
  if (rows == 0) DCTError(g, kMsgHeightZero);
  if (cols == 0) DCTError(g, kMsgWidthZero);
  if (n < 1 || n > 4) DCTError(g, kMsgColorCount);
  g->lx = static_cast<uint16_t>(cols);
  g->ly = static_cast<uint16_t>(rows);
  g->framecn = n;
  for (int i = 0; i < n; ++i) {
    DCTComponent& c = g->jpframe[i];
    c.id = static_cast<uint8_t>(SegByte(s));
    int hv = SegByte(s);
    c.hs = static_cast<uint8_t>(hv >> 4);
    c.vs = static_cast<uint8_t>(hv & 15);
    c.tq = static_cast<uint8_t>(SegByte(s));
  }
  // The distance from SOF0 gives 0 for baseline, 1 for extended sequential and 2 for progressive;
  // the rest of the decoder branches on these numbers.
  g->Encoding = marker - kDCTMarkerSOF0;
  g->frameSeen = true;
  // Lets DCTSetupFrame treat a baseline frame with a large sampling sum as extended instead of
  // refusing it.
  g->allowBigSampling = true;
  DCTSetupFrame(g);
}

// The maker's APP14 marker --------------------------------------------------------------------

void ParseMakerAPP14(DCTGlobals* g, Segment& s) {
  if (!g->soiSeen) DCTError(g, kMsgNoSOI);
  // Version, flags and transform take 2 + 4 + 1 = 7 bytes, which the caller has made sure of by
  // asking for 12 including the name.
  g->appeVersion = static_cast<uint16_t>(SegU16(s));
  g->appeFlags = SegU32(s);
  g->appeTransform = static_cast<uint8_t>(SegByte(s));
  if (!(g->appeFlags & (1u << 29))) g->defaultChromaMode = (g->appeFlags & (1u << 31)) ? 1 : 0;
  if (!(g->appeFlags & (1u << 26))) g->colorTransformParam = g->appeTransform;
  // A record needs a type byte and a two-byte length; a shorter remainder is skipped at the end.
  while (s.remaining > 3) {
    int type = SegByte(s);
    // Types below 3 are passed over as single bytes, with no length read after them.
    if (type < 3) continue;
    long length = static_cast<long>(SegU16(s));
    if (length > s.remaining) DCTError(g, kMsgAPPEInvalid);
    // What will remain once this record is done. The loop at the bottom reads down to it, so
    // unknown types and surplus bytes are stepped over.
    long end = s.remaining - length;
    if (type == 4) {
      if (length > 32767) DCTError(g, kMsgCaptionTooLong);
      // A later caption replaces the earlier one. The pointer is cleared before the new allocation
      // so that an error there cannot leave it pointing at freed memory.
      DCTZoneFree(g->zone, g->caption);
      g->caption = nullptr;
      g->captionLen = 0;
      // Owned by the record at once, so that a short segment frees it with the record.
      char* caption = static_cast<char*>(DCTZoneAlloc(g, g->zone, static_cast<uint64_t>(length) + 1, false));
      caption[length] = '\0';
      g->caption = caption;
      SegRead(s, reinterpret_cast<uint8_t*>(caption), length);
      // Set after the read, so a caption cut short keeps length 0.
      g->captionLen = static_cast<uint16_t>(length);
    } else if (type == 5) {
      if (length != 2) DCTError(g, kMsgAPPECreatorLength);
      g->creatorAppID = static_cast<uint16_t>(SegU16(s));
    } else if (type == 3) {
      if (length < 5) DCTError(g, kMsgAPPEInvalid);
      int count = SegByte(s);
      // Both bounds are checked before the arrays are written: the first for the arrays' size, the
      // next for the record's.
      if (count > kDCTMaxLoggedScans) DCTError(g, kMsgAPPEScanDirectory);
      // One count byte, then a number byte and a four-byte offset per scan: 3 scans need 16 bytes.
      if (1 + 5L * count > length) DCTError(g, kMsgAPPEInvalid);
      for (int i = 0; i < count; ++i) g->loggedScanNumbers[i] = static_cast<uint8_t>(SegByte(s));
      for (int i = 0; i < count; ++i) g->loggedScanOffsets[i] = SegU32(s);
      g->numLoggedScans = static_cast<uint32_t>(count);
    }
    while (s.remaining > end) SegByte(s);
  }
  SegSkipRest(s);
}

void ParseAPPOrCOM(DCTGlobals* g, Segment& s, int marker) {
  uint8_t head[5];
  int headLen = 0;
  // Five bytes of name and seven of fixed fields; a shorter segment is handled like any other
  // application marker.
  if (marker == kDCTMarkerAPP14 && s.remaining >= 12) {
    SegRead(s, head, 5);
    headLen = 5;
    if (std::memcmp(head, "Tovik", 5) == 0) {
      ParseMakerAPP14(g, s);
      return;
    }
  }
  if (g->keepMarker == nullptr) {
    SegSkipRest(s);
    return;
  }
  // The five bytes already read to test the name count as data again and are copied back in front
  // of the rest.
  long dataLen = headLen + s.remaining;
  // The four extra bytes hold the marker and its length field, so the record is a complete
  // segment.
  auto* rec = static_cast<DCTRawMarker*>(
      DCTZoneAlloc(g, g->zone, sizeof(DCTRawMarker) + 4 + static_cast<uint64_t>(dataLen), false));
  rec->next = nullptr;
  rec->byteCount = static_cast<uint32_t>(4 + dataLen);
  uint8_t* b = DCTRawMarkerBytes(rec);
  b[0] = kDCTMarkerPrefix;
  b[1] = static_cast<uint8_t>(marker);
  // The stored length counts itself: 14 data bytes give 16.
  b[2] = static_cast<uint8_t>((dataLen + 2) >> 8);
  b[3] = static_cast<uint8_t>(dataLen + 2);
  std::memcpy(b + 4, head, static_cast<size_t>(headLen));
  long rest = s.remaining;
  // The record is ours until the keep procedure accepts it.
  size_t got = rest > 0 ? g->source->procs->fRead(b + 4 + headLen, 1, static_cast<size_t>(rest), g->source) : 0;
  if (got != static_cast<size_t>(rest > 0 ? rest : 0)) {
    DCTZoneFree(g->zone, rec);
    TooShort(s);
  }
  s.remaining = 0;
  // The procedure is shown the data without the four header bytes. A non-zero answer keeps the
  // record, which goes to the tail so that the list stays in stream order.
  if (g->keepMarker(b + 4, marker, dataLen) != 0) {
    DCTRawMarker** tail = &g->markers;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = rec;
  } else {
    DCTZoneFree(g->zone, rec);
  }
}

// Scan header -----------------------------------------------------------------------------------

void CheckTableId(DCTGlobals* g, int id, bool dc) {
  const DCTHuffDecode* tables = dc ? g->dcDec : g->acDec;
  // An id above 3 is refused before the tables are indexed with it.
  if ((g->Encoding == 0 && id > 1) || id > 3 || !tables[id].defined)
    DCTError(g, dc ? kMsgSOSDCTable : kMsgSOSACTable);
}

void ParseSOS(DCTGlobals* g, Segment& s) {
  int n = SegByte(s);
  if (n < 1 || n > g->framecn) DCTError(g, kMsgSOSColors);
  for (int i = 0; i < n; ++i) {
    int id = SegByte(s);
    int tables = SegByte(s);
    int found = -1;
    // Scans name components by id, while the rest of the decoder uses the index in the frame; the
    // first match wins.
    for (int c = 0; c < g->framecn; ++c)
      if (g->jpframe[c].id == id) {
        found = c;
        break;
      }
    if (found < 0) DCTError(g, kMsgSOSComponentID);
    // Checked at the scan and not at the frame header, since quantisation tables may follow the
    // frame header.
    if (g->jpframe[found].tq >= g->numQTabs || !g->qDefined[g->jpframe[found].tq]) DCTError(g, kMsgSOFQuantTable);
    g->jpscan[i].comp = static_cast<uint8_t>(found);
    g->jpscan[i].DCCodeTableId = static_cast<uint8_t>(tables >> 4);
    g->jpscan[i].ACCodeTableId = static_cast<uint8_t>(tables & 15);
  }
  int ss = SegByte(s);
  int se = SegByte(s);
  int a = SegByte(s);
  SegSkipRest(s);
  g->cn = n;
  // A sequential scan always covers the whole block, so the range and bit positions read above are
  // replaced by fixed values.
  if (g->Encoding != 2) {
    g->ss = 0;
    g->se = 63;
    g->ah = g->al = 0;
    for (int i = 0; i < n; ++i) {
      CheckTableId(g, g->jpscan[i].DCCodeTableId, true);
      CheckTableId(g, g->jpscan[i].ACCodeTableId, false);
    }
    return;
  }
  int ah = a >> 4, al = a & 15;
  // A refinement must lower the bit position: ah 2 with al 1 passes, ah 1 with al 1 does not.
  if (se > 63 || se < ss || (ah != 0 && al >= ah) || al > 11) DCTError(g, kMsgSOSFields);
  // A progressive scan carries either DC alone or AC alone; DecodeRasterBlock relies on this when
  // it chooses by ss.
  if (ss == 0 && se != 0) DCTError(g, kMsgSOSFields);
  // Progressive AC scans hold one component, which also lets a single eobrun serve the scan.
  if (ss > 0 && n != 1) DCTError(g, kMsgSOSProgressiveACColors);
  g->ss = ss;
  g->se = se;
  g->ah = ah;
  g->al = al;
  for (int i = 0; i < n; ++i) CheckTableId(g, ss == 0 ? g->jpscan[i].DCCodeTableId : g->jpscan[i].ACCodeTableId, ss == 0);
}

// First scan: raster decision, work memory, output preparation.
void SetupFirstScan(DCTGlobals* g) {
  // Coefficients are kept for the whole image when one pass cannot finish a block: progressive
  // scans, conversion, or components sent in separate scans. Otherwise blocks are transformed as
  // they are read.
  g->haveQCoefRaster = g->Encoding == 2 || g->convertMode != 0 || (g->cn == 1 && g->framecn > 1);
  g->ConvertJPEG = g->convertMode == kDCTConvertMode;
  DCTSetupFrame(g);  // the transform may have changed since the frame header
  uint64_t total = 0;
  // Lays out one allocation: gives back the offset of a part and rounds its size up to 16, so 20
  // bytes take 32 and the next part starts at a multiple of 16.
  auto reserve = [&total](uint64_t bytes) {
    uint64_t at = total;
    total += (bytes + 15) & ~static_cast<uint64_t>(15);
    return at;
  };
  uint64_t stripAt[4], rasterAt[4];
  for (int i = 0; i < g->framecn; ++i) {
    const DCTComponent& c = g->jpframe[i];
    // One MCU row of samples: bw blocks of 8 columns by vs blocks of 8 rows.
    stripAt[i] = reserve(static_cast<uint64_t>(c.bw) * 8 * 8 * c.vs);
    rasterAt[i] = g->haveQCoefRaster ? reserve(static_cast<uint64_t>(c.bw) * c.bh * sizeof(DCTBlock)) : 0;
  }
  uint64_t rowAt = reserve(static_cast<uint64_t>(g->lx) * g->framecn + 16);
  uint64_t chromaAt = reserve(8 * (static_cast<uint64_t>(g->lx) + 16));
  uint8_t* work = static_cast<uint8_t*>(DCTZoneAlloc(g, g->bigZone, total, g->haveQCoefRaster));
  g->work = work;
  for (int i = 0; i < g->framecn; ++i) {
    // Pointers can be set only now, as the offsets were gathered before the block's total size was
    // known.
    DCTComponent& c = g->jpframe[i];
    c.strip = work + stripAt[i];
    c.raster = g->haveQCoefRaster ? reinterpret_cast<DCTBlock*>(work + rasterAt[i]) : nullptr;
  }
  g->rowBuf = work + rowAt;
  g->rowBytes = static_cast<uint32_t>(g->lx) * static_cast<uint32_t>(g->framecn);
  g->chromaBuf = work + chromaAt;
  DCTBuildDequant(g);
  g->chromaMode = g->defaultChromaMode;
  // These three settings override the mode taken from the APP14 flags; any other value leaves it
  // in place.
  switch (g->chromaUpsampling) {
    case -3: g->chromaMode = 2; break;
    case -2: g->chromaMode = 0; break;
    case -1: g->chromaMode = 1; break;
    default: break;
  }
  DCTPrepareOutput(g);
}

// Entropy decoding ----------------------------------------------------------------------------

// Refills the bit buffer to more than 56 bits, removing stuffed zero bytes.
// Once a marker or the end of the source stops the refill, `bits` counts
// down past 0 as zero padding bits are consumed; a block that needed them is
// reported (CheckBits).
void FillBits(DCTGlobals* g) {
  _t_ZQStmRec* src = g->source;
  while (g->bits <= 56) {
    // Stands inside the loop because a marker can appear at any byte. `bits` goes below 0 only
    // after such a stop, so returning here also keeps the shift below within 56.
    if (g->pendingMarker != 0 || g->sourceEnded) return;
    int c;
    if (src->cnt > 0) {
      --src->cnt;
      c = *src->ptr++;
    } else {
      c = ZQfgetc(src);
      if (c < 0) {
        g->sourceEnded = true;
        return;
      }
    }
    if (c == kDCTMarkerPrefix) {
      int c2;
      // Fill bytes before a marker are dropped. A zero after them means that the FF was data: it
      // is added once and the zero is not.
      do c2 = ZQfgetc(src);
      while (c2 == kDCTMarkerPrefix);
      if (c2 < 0) {
        g->sourceEnded = true;
        return;
      }
      if (c2 != 0) {
        // The marker has left the source by now, so it is remembered for ProcessRestart or
        // NextMarker.
        g->pendingMarker = c2;
        return;
      }
    }
    // The buffer is filled from the top: with 20 bits held, the new byte is shifted by 36 and
    // lands right below them.
    g->acc |= static_cast<uint64_t>(c) << (56 - g->bits);
    g->bits += 8;
  }
}

// n must be at least 1, as a shift by 64 is undefined; callers therefore skip the call for size 0.
inline int GetBits(DCTGlobals* g, int n) {
  if (g->bits < n) FillBits(g);
  int v = static_cast<int>(g->acc >> (64 - n));
  g->acc <<= n;
  g->bits -= n;
  return v;
}

// Without a branch: the sign of a coefficient is as good as random.
inline int Extend(int v, int n) { return v - ((((v >> (n - 1)) & 1) - 1) & ((1 << n) - 1)); }

inline int DecodeSymbol(DCTGlobals* g, const DCTHuffDecode* t) {
  if (g->bits < 16) FillBits(g);
  // The top bits index a table whose entries hold length and symbol. An entry of 0 means a code
  // longer than the lookup, or no code.
  unsigned e = t->lookup[g->acc >> (64 - kDCTHuffLookBits)];
  if (e != 0) {
    int len = static_cast<int>(e >> 8);
    g->acc <<= len;
    g->bits -= len;
    return static_cast<int>(e & 0xFF);
  }
  int32_t code16 = static_cast<int32_t>(g->acc >> 48);
  // Tries longer codes one length at a time. A length without codes has maxcode -1, so the search
  // passes it.
  int l = kDCTHuffLookBits + 1;
  while (l <= 16 && (code16 >> (16 - l)) > t->maxcode[l]) ++l;
  if (l > 16) DCTErrorInScan(g, kMsgHuffcodeTooBig);
  int code = code16 >> (16 - l);
  g->acc <<= l;
  g->bits -= l;
  // The offset turns a code into its position in `values`; the mask keeps the index inside the 256
  // entries.
  return t->values[(code + t->valoffset[l]) & 0xFF];
}

// Padding bits were consumed: the marker or the end that stopped the refill
// comes too early.
[[noreturn]] void ReportPaddingUsed(DCTGlobals* g) {
  // The pending marker tells why the data ran out: a restart marker is reported by its number 0 to
  // 7, another marker by its code, none as the end of the source.
  int m = g->pendingMarker;
  if (DCTIsRestartMarker(m)) DCTErrorMarkerInScan(g, kMsgInvalidRST, static_cast<unsigned>(m - kDCTMarkerRST0));
  if (m != 0) DCTErrorMarkerInScan(g, kMsgInvalidMarkerInScan, static_cast<unsigned>(m));
  DCTErrorInScan(g, kMsgSourceEndInScan);
}

inline void CheckBits(DCTGlobals* g) {
  // Zero bits were made up for missing data when the count is below 0. Testing once after a block
  // spares a test at every read.
  if (g->bits < 0) ReportPaddingUsed(g);
}

void ProcessRestart(DCTGlobals* g) {
  // Bits left before the marker are padding and must not run into the next interval.
  g->acc = 0;
  g->bits = 0;
  int m = g->pendingMarker;
  // Reading ahead has often met the marker already; otherwise the source is searched for it.
  if (m != 0) {
    g->pendingMarker = 0;
  } else {
    if (g->sourceEnded) DCTErrorInScan(g, kMsgSourceEndInScan);
    m = NextMarker(g, kMsgMissingRST);
    if (m < 0) {
      g->sourceEnded = true;
      DCTErrorInScan(g, kMsgSourceEndInScan);
    }
  }
  // Any RST number is accepted; another marker stays pending and stops the
  // next block.
  if (!DCTIsRestartMarker(m)) g->pendingMarker = m;
  // The DC differences after a restart count from 0 again.
  for (int i = 0; i < g->framecn; ++i) g->jpframe[i].pred = 0;
  g->eobrun = 0;
  g->restartsToGo = g->restartInterval;
}

inline void RestartCheck(DCTGlobals* g, bool first) {
  if (g->restartInterval == 0) return;
  // Called before each MCU. With interval 4 the counter runs from 4 to 0 over MCUs 0 to 3, and the
  // marker is taken before MCU 4; the scan's first MCU never expects one.
  if (!first && g->restartsToGo == 0) ProcessRestart(g);
  if (g->restartsToGo == 0) g->restartsToGo = g->restartInterval;
  --g->restartsToGo;
}


// The bit buffer of the streaming decoder, held in locals across a strip.
struct LocalBits {
  // While this object is in use the copies in `g` are out of date. Anything that works on them,
  // such as FillBits or RestartCheck, has to be called between Store and Load.
  DCTGlobals* g;
  uint64_t acc;
  int bits;

  explicit LocalBits(DCTGlobals* owner) : g(owner), acc(owner->acc), bits(owner->bits) {}
  void Store() {
    g->acc = acc;
    g->bits = bits;
  }
  void Load() {
    acc = g->acc;
    bits = g->bits;
  }

  // Tops the buffer up to at least 57 bits unless a marker or the end stops it.
  void Refill() {
    _t_ZQStmRec* src = g->source;
    if (g->pendingMarker == 0 && !g->sourceEnded) {
      // Takes up to eight bytes at once while the source's buffer has them, instead of FillBits'
      // byte at a time.
      while (bits <= 56 && src->cnt >= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, src->ptr, 8);
        // Puts the first byte of the stream at the top, where the next bits are taken from.
        chunk = __builtin_bswap64(chunk);
        const uint64_t inverted = ~chunk;
        // Any 0xFF byte (stuffing or a marker) takes the byte-wise path.
        if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0) break;
        // The whole bytes that fit: with 20 bits held, 44 are free, so 5 bytes are taken and 60
        // bits are held.
        const int n = (64 - bits) >> 3;
        // Cuts off the bytes not taken, so that the buffer below `bits` stays zero for the later
        // ORs and for padding. Eight bytes are a case of their own because a shift by 64 is
        // undefined.
        const uint64_t take = n == 8 ? chunk : chunk & ~(~0ull >> (8 * n));
        acc |= take >> bits;
        bits += 8 * n;
        src->ptr += n;
        src->cnt -= n;
      }
    }
    // Still short after the fast loop: a byte FF is near, the buffer is nearly empty, or a marker
    // or the end was met. FillBits handles these.
    if (bits <= 56) {
      Store();
      FillBits(g);
      Load();
    }
  }

  int Get(int n) {
    if (bits < n) Refill();
    const int v = static_cast<int>(acc >> (64 - n));
    acc <<= n;
    bits -= n;
    return v;
  }

  int Symbol(const DCTHuffDecode* t) {
    if (bits < 16) Refill();
    const unsigned e = t->lookup[acc >> (64 - kDCTHuffLookBits)];
    if (e != 0) {
      const int len = static_cast<int>(e >> 8);
      acc <<= len;
      bits -= len;
      return static_cast<int>(e & 0xFF);
    }
    // Codes longer than the lookup are rare enough to be left to DecodeSymbol, which works on the
    // bits in `g`.
    Store();
    const int v = DecodeSymbol(g, t);
    Load();
    return v;
  }
};

// Sequential block of a streamed scan: dequantised into natural order and
// transformed into the strip.
inline void DecodeStreamBlock(LocalBits& in, DCTComponent& comp, const DCTHuffDecode* dc, const DCTHuffDecode* ac,
                              const int32_t* dq, uint8_t* out, uint32_t stride, int32_t* coef) {
  const int s = in.Symbol(dc);
  // The stream holds the difference to the component's previous block. With size 3, the bits 101
  // add 5, while 010 is 2 - 7 = -5.
  if (s != 0) comp.pred += Extend(in.Get(s), s);
  coef[0] = comp.pred * dq[0];
  int last = 0;
  for (int k = 1; k < 64;) {
    if (in.bits < 32) in.Refill();
    // One entry gives value, run and bits used for a short code together with its value bits; 0
    // sends the symbol to the general path below.
    const int32_t f = ac->fast[in.acc >> (64 - kDCTHuffLookBits)];
    if (f != 0) {
      const int used = f & 0xFF;
      in.acc <<= used;
      in.bits -= used;
      k += (f >> 8) & 0xFF;
      // A run that leads past the block ends it before anything is written outside the 64
      // coefficients.
      if (k > 63) break;
      // dq is indexed in stream order like k, while the coefficient goes to its natural place for
      // the transform.
      coef[kDCTNaturalOrder[k]] = (f >> 16) * dq[k];
      last = k++;
      continue;
    }
    const int rs = in.Symbol(ac);
    const int r = rs >> 4, size = rs & 15;
    if (size != 0) {
      k += r;
      const int v = Extend(in.Get(size), size);
      if (k > 63) break;
      coef[kDCTNaturalOrder[k]] = v * dq[k];
      last = k++;
    } else {
      // With size 0, run 15 stands for sixteen zeros; any other run ends the block.
      if (r != 15) break;
      k += 16;
    }
  }
  // The local count must be tested here, since CheckBits would look at the old one in `g`.
  if (in.bits < 0) {
    in.Store();
    ReportPaddingUsed(in.g);
  }
  ++in.g->blocksInScan;
  // The position of the last coefficient chooses the row and column bounds handed to the
  // transform.
  DCTInverseTransform(coef, kDCTRowBound[last], kDCTColBound[last], out, stride);
}

void DecodeBlockToRaster(DCTGlobals* g, DCTComponent& comp, const DCTScanComponent& sc, DCTBlock* b) {
  const DCTHuffDecode* dc = &g->dcDec[sc.DCCodeTableId];
  const DCTHuffDecode* ac = &g->acDec[sc.ACCodeTableId];
  int s = DecodeSymbol(g, dc);
  if (s != 0) comp.pred += Extend(GetBits(g, s), s);
  // Stored as read, neither dequantised nor reordered, unlike in DecodeStreamBlock.
  b->c[0] = static_cast<int16_t>(comp.pred);
  int last = 0;
  for (int k = 1; k < 64; ++k) {
    int rs = DecodeSymbol(g, ac);
    int r = rs >> 4;
    s = rs & 15;
    if (s != 0) {
      k += r;
      int v = Extend(GetBits(g, s), s);
      if (k > 63) break;
      b->c[k] = static_cast<int16_t>(v);
      last = k;
    } else {
      if (r != 15) break;
      // Fifteen here and one from the loop's own step make the sixteen zeros.
      k += 15;
    }
  }
  b->last = static_cast<uint8_t>(last);
  CheckBits(g);
  ++g->blocksInScan;
}

void DecodeDCFirst(DCTGlobals* g, DCTComponent& comp, const DCTScanComponent& sc, DCTBlock* b) {
  int s = DecodeSymbol(g, &g->dcDec[sc.DCCodeTableId]);
  if (s != 0) comp.pred += Extend(GetBits(g, s), s);
  // The predictor stays unshifted for the next difference. The shift goes through an unsigned type
  // because the value may be negative: -3 with al 1 is stored as -6.
  b->c[0] = static_cast<int16_t>(static_cast<uint32_t>(comp.pred) << g->al);
  CheckBits(g);
  ++g->blocksInScan;
}

void DecodeDCRefine(DCTGlobals* g, DCTBlock* b) {
  // A DC refinement is a single raw bit per block, without a Huffman code: 6 with al 0 and bit 1
  // becomes 7.
  if (GetBits(g, 1)) b->c[0] = static_cast<int16_t>(b->c[0] | (1 << g->al));
  CheckBits(g);
  ++g->blocksInScan;
}

void DecodeACFirst(DCTGlobals* g, const DCTScanComponent& sc, DCTBlock* b) {
  ++g->blocksInScan;
  // Blocks inside an end-of-band run take no bits from the stream.
  if (g->eobrun > 0) {
    --g->eobrun;
    return;
  }
  const DCTHuffDecode* ac = &g->acDec[sc.ACCodeTableId];
  for (int k = g->ss; k <= g->se; ++k) {
    int rs = DecodeSymbol(g, ac);
    int r = rs >> 4, s = rs & 15;
    if (s != 0) {
      k += r;
      int v = Extend(GetBits(g, s), s);
      if (k > 63) break;
      b->c[k] = static_cast<int16_t>(static_cast<uint32_t>(v) << g->al);
      if (k > b->last) b->last = static_cast<uint8_t>(k);
    } else if (r == 15) {
      k += 15;
    } else {
      // Run r stands for 2^r blocks plus an r-bit number: r 2 with bits 11 gives 4 + 3 = 7. This
      // block is one of them, hence the decrement below.
      g->eobrun = 1u << r;
      if (r != 0) g->eobrun += static_cast<uint32_t>(GetBits(g, r));
      --g->eobrun;
      break;
    }
  }
  CheckBits(g);
}

void DecodeACRefine(DCTGlobals* g, const DCTScanComponent& sc, DCTBlock* b) {
  ++g->blocksInScan;
  // The one magnitude bit this scan adds, with either sign.
  const int p1 = 1 << g->al;
  const int m1 = -p1;
  int k = g->ss;
  const int se = g->se;
  if (g->eobrun == 0) {
    const DCTHuffDecode* ac = &g->acDec[sc.ACCodeTableId];
    for (; k <= se; ++k) {
      int rs = DecodeSymbol(g, ac);
      int r = rs >> 4, s = rs & 15;
      int v = 0;
      if (s != 0) {
        // A coefficient that first appears in a refinement can only be plus or minus p1; the size
        // just says that there is one.
        v = GetBits(g, 1) ? p1 : m1;
      } else if (r != 15) {
        g->eobrun = 1u << r;
        if (r != 0) g->eobrun += static_cast<uint32_t>(GetBits(g, r));
        break;
      }
      // Moves over r coefficients that are still zero and reads a correction bit for each non-zero
      // one on the way. Correction bits lie between the codes, so leaving one out would shift the
      // rest of the scan.
      do {
        int16_t& coef = b->c[k];
        if (coef != 0) {
          // Grows the magnitude away from zero, and only where this bit is not yet set.
          if (GetBits(g, 1) && (coef & p1) == 0) coef = static_cast<int16_t>(coef >= 0 ? coef + p1 : coef + m1);
        } else {
          // Stops at the zero place that takes the new coefficient. For run 15 with size 0 this is
          // the sixteenth zero, which the outer loop steps over.
          if (r == 0) break;
          --r;
        }
        ++k;
      } while (k <= se);
      if (s != 0) {
        if (k > se) DCTErrorInScan(g, kMsgMissingEOB);
        b->c[k] = static_cast<int16_t>(v);
        if (k > b->last) b->last = static_cast<uint8_t>(k);
      }
    }
  }
  // The band ended for this block, but coefficients already non-zero from k onwards still have
  // their correction bits.
  if (g->eobrun > 0) {
    for (; k <= se; ++k) {
      int16_t& coef = b->c[k];
      if (coef != 0 && GetBits(g, 1) && (coef & p1) == 0)
        coef = static_cast<int16_t>(coef >= 0 ? coef + p1 : coef + m1);
    }
    --g->eobrun;
  }
  CheckBits(g);
}

void DecodeRasterBlock(DCTGlobals* g, DCTComponent& comp, const DCTScanComponent& sc, DCTBlock* b) {
  if (g->Encoding != 2) {
    DecodeBlockToRaster(g, comp, sc, b);
  } else if (g->ss == 0) {
    if (g->ah == 0)
      DecodeDCFirst(g, comp, sc, b);
    else
      DecodeDCRefine(g, b);
  } else if (g->ah == 0) {
    DecodeACFirst(g, sc, b);
  } else {
    DecodeACRefine(g, sc, b);
  }
}

void StartScan(DCTGlobals* g) {
  // HeaderSearchMessage reads this count between scans, so it is cleared when a scan starts and
  // not when one ends.
  g->blocksInScan = 0;
  for (int i = 0; i < g->framecn; ++i) g->jpframe[i].pred = 0;
  g->eobrun = 0;
  g->acc = 0;
  g->bits = 0;
  g->restartsToGo = g->restartInterval;
}

void EndScan(DCTGlobals* g) {
  // Drops the padding of the last byte. A pending marker is left alone, as it is the next one
  // DCTParseHeaders has to see.
  g->acc = 0;
  g->bits = 0;
  ++g->scansCompleted;
}

void DecodeRasterScan(DCTGlobals* g) {
  StartScan(g);
  bool first = true;
  if (g->cn == 1) {
    // A scan of one component runs over the rbw by rbh blocks that hold picture, while rows in the
    // raster are bw blocks apart, padding included.
    DCTComponent& c = g->jpframe[g->jpscan[0].comp];
    for (uint32_t by = 0; by < c.rbh; ++by)
      for (uint32_t bx = 0; bx < c.rbw; ++bx) {
        RestartCheck(g, first);
        first = false;
        DecodeRasterBlock(g, c, g->jpscan[0], &c.raster[static_cast<uint64_t>(by) * c.bw + bx]);
      }
  } else {
    for (uint32_t my = 0; my < g->mcusPerCol; ++my)
      for (uint32_t mx = 0; mx < g->mcusPerRow; ++mx) {
        RestartCheck(g, first);
        first = false;
        for (int i = 0; i < g->cn; ++i) {
          DCTComponent& c = g->jpframe[g->jpscan[i].comp];
          // An MCU holds vs rows of hs blocks. For MCU row 1, column 3, factors 2 by 2, bw 20, v 0
          // and h 1 the block is 2 * 20 + 6 + 1 = 47.
          for (int v = 0; v < c.vs; ++v)
            for (int h = 0; h < c.hs; ++h)
              DecodeRasterBlock(g, c, g->jpscan[i],
                                &c.raster[(static_cast<uint64_t>(my) * c.vs + v) * c.bw + static_cast<uint64_t>(mx) * c.hs + h]);
        }
      }
  }
  EndScan(g);
}

}  // namespace

// Frame set-up ------------------------------------------------------------------------------------

void DCTDeriveGeometry(DCTGlobals* g) {
  int maxh = 1, maxv = 1;
  for (int i = 0; i < g->framecn; ++i) {
    if (g->jpframe[i].hs > maxh) maxh = g->jpframe[i].hs;
    if (g->jpframe[i].vs > maxv) maxv = g->jpframe[i].vs;
  }
  g->maxh = maxh;
  g->maxv = maxv;
  g->mcusPerRow = (g->lx + 8u * maxh - 1) / (8u * maxh);
  g->mcusPerCol = (g->ly + 8u * maxv - 1) / (8u * maxv);
  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    // Padded and real sizes differ: width 100 with maxh 2 gives 7 MCUs, so a component with hs 2
    // has bw 14 but rbw 13, and one with hs 1 has 50 samples and 7 blocks either way.
    c.bw = g->mcusPerRow * c.hs;
    c.bh = g->mcusPerCol * c.vs;
    c.sw = static_cast<uint32_t>((static_cast<uint64_t>(g->lx) * c.hs + maxh - 1) / maxh);
    c.sh = static_cast<uint32_t>((static_cast<uint64_t>(g->ly) * c.vs + maxv - 1) / maxv);
    c.rbw = (c.sw + 7) / 8;
    c.rbh = (c.sh + 7) / 8;
  }
}

void DCTSetupFrame(DCTGlobals* g) {
  int sum = 0;
  for (int i = 0; i < g->framecn; ++i) {
    const DCTComponent& c = g->jpframe[i];
    // Runs before DCTDeriveGeometry, whose block counts and divisions depend on factors from 1 to
    // 4.
    if (c.hs < 1 || c.hs > 4 || c.vs < 1 || c.vs > 4) DCTError(g, kMsgInvalidSampling);
    sum += c.hs * c.vs;
  }
  if (sum > kDCTMaxSamplingSum) {
    if (!g->allowBigSampling) DCTError(g, kMsgSamplingSumTooBig);
    if (g->Encoding == 0) g->Encoding = 1;
  }
  int ct = g->colorTransformParam;
  // Settles the transform in order: the automatic choice first, then 1 becomes 2 for four
  // components and 0 for fewer than three. What still does not match the component count is an
  // error.
  if (ct == kDCTColorTransformByColors) ct = g->framecn == 3 ? 1 : 0;
  if (ct == 1 && g->framecn == 4) ct = 2;
  if (ct == 1 && g->framecn < 3) ct = 0;
  if (ct == 2 && g->framecn != 4) DCTErrorLong(g, kMsgBadColorTransform, ct);
  if (ct > 2) DCTErrorLong(g, kMsgBadColorTransform, ct);
  g->ColorTransform = ct;
  DCTDeriveGeometry(g);
}

namespace {

// The decode tables last built on this thread, each under the bytes it was
// built from: a card's thumbnails are thousands of small pictures that carry
// the same few tables, and building one costs more than a small picture's
// decode can carry. Only tables that were built without an error are kept.
struct KeptDecodeTables {
  static constexpr int kEntries = 8;
  // Two bytes of flags and count, 16 code counts and up to 256 values.
  static constexpr int kMaxKey = 2 + 16 + 256;
  struct Entry {
    uint64_t lastUse = 0;
    int keyLength = 0; // 0: empty
    uint8_t key[kMaxKey];
    DCTHuffDecode table;
  };
  Entry entries[kEntries];
  // Counts uses, not time; each hit or store takes the next number, so the smallest lastUse marks
  // the entry unused for longest.
  uint64_t clock = 0;
};

thread_local KeptDecodeTables* tKeptTables = nullptr;
thread_local bool tKeptTablesEnded = false;

// Frees the tables when their thread ends. The flag makes a build that runs still later in that
// thread do without them instead of allocating them again.
struct KeptTablesEnd {
  ~KeptTablesEnd() {
    delete tKeptTables;
    tKeptTables = nullptr;
    tKeptTablesEnded = true;
  }
};

// Null when there is no memory for them or the thread is ending.
KeptDecodeTables* ThreadKeptTables() {
  if (!tKeptTables && !tKeptTablesEnded) {
    // Constructing this object is what registers the clean-up for the current thread.
    thread_local KeptTablesEnd end;
    (void)end;
    tKeptTables = new (std::nothrow) KeptDecodeTables;
  }
  return tKeptTables;
}

}  // namespace

void DCTBuildDecodeTable(DCTGlobals* g, const uint8_t* bits, const uint8_t* values, int count, bool dc,
                         DCTHuffDecode* t) {
  // The key: what the table and its checks depend on.
  uint8_t key[KeptDecodeTables::kMaxKey];
  int keyLength = 0;
  KeptDecodeTables* kept = count >= 0 && count <= 256 ? ThreadKeptTables() : nullptr;
  if (kept) {
    // The value checks below differ between DC and AC and between sequential and progressive, so a
    // table accepted for one must not be found for another.
    key[0] = static_cast<uint8_t>((dc ? 1 : 0) | (g->Encoding == 2 ? 2 : 0));
    // A count of 256 becomes 0 in this byte, but the key lengths, 274 and 18, still tell the two
    // apart.
    key[1] = static_cast<uint8_t>(count);
    std::memcpy(key + 2, bits + 1, 16);
    std::memcpy(key + 18, values, static_cast<size_t>(count));
    keyLength = 18 + count;
    for (KeptDecodeTables::Entry& e : kept->entries)
      if (e.keyLength == keyLength && std::memcmp(e.key, key, static_cast<size_t>(keyLength)) == 0) {
        e.lastUse = ++kept->clock;
        std::memcpy(t, &e.table, sizeof *t);
        return;
      }
  }
  for (int i = 0; i < count; ++i) {
    int v = values[i];
    if (dc) {
      if (v > 11) DCTErrorHex(g, kMsgBadDCValue, static_cast<unsigned>(v));
    } else {
      // Outside progressive scans a size of 0 is allowed with run 0 or 15 only; progressive scans
      // use the other runs for end-of-band runs.
      int size = v & 15, run = v >> 4;
      if (size > 10 || (g->Encoding != 2 && size == 0 && run != 0 && run != 15))
        DCTErrorHex(g, kMsgBadACValue, static_cast<unsigned>(v));
    }
  }
  std::memset(t, 0, sizeof *t);
  std::memcpy(t->values, values, static_cast<size_t>(count));
  // Codes are consecutive within a length and doubled on the way to the next: two codes of length
  // 2 and one of length 3 are 00, 01 and 100.
  int code = 0, index = 0;
  for (int l = 1; l <= 16; ++l) {
    if (bits[l] != 0) {
      // In that example length 3 starts at code 4 with index 2, so the offset is -2 and code 4
      // finds value 2.
      t->valoffset[l] = index - code;
      for (int i = 0; i < bits[l]; ++i) {
        if (l <= kDCTHuffLookBits) {
          int shift = kDCTHuffLookBits - l;
          int first = code << shift;
          // A code shorter than the lookup owns every index that begins with it, whatever bits
          // follow.
          for (int j = 0; j < (1 << shift); ++j)
            t->lookup[first + j] = static_cast<uint16_t>((l << 8) | values[index]);
        }
        ++code;
        ++index;
      }
      t->maxcode[l] = code - 1;
    } else {
      t->maxcode[l] = -1;
    }
    code <<= 1;
  }
  t->maxcode[17] = 0x7FFFFFFF;
  if (!dc) {
    for (int peek = 0; peek < (1 << kDCTHuffLookBits); ++peek) {
      const unsigned e = t->lookup[peek];
      if (e == 0) continue;
      const int len = static_cast<int>(e >> 8), rs = static_cast<int>(e & 0xFF);
      const int run = rs >> 4, size = rs & 15;
      // A fast entry needs the code and its value bits to fit in the lookup together; symbols
      // without value bits keep the general path.
      if (size == 0 || len + size > kDCTHuffLookBits) continue;
      int v = (peek >> (kDCTHuffLookBits - len - size)) & ((1 << size) - 1);
      v = Extend(v, size);
      // Multiplied and not shifted because v may be negative. For v -3, run 1 and 6 bits the entry
      // is -196346, from which the shifts in DecodeStreamBlock get back -3, 1 and 6.
      t->fast[peek] = v * 65536 + run * 256 + len + size;
    }
  }
  t->defined = true;
  if (kept) {
    // Empty entries have lastUse 0 and are taken first; after that the least recently used one is
    // replaced.
    KeptDecodeTables::Entry* oldest = &kept->entries[0];
    for (KeptDecodeTables::Entry& e : kept->entries)
      if (e.lastUse < oldest->lastUse)
        oldest = &e;
    std::memcpy(oldest->key, key, static_cast<size_t>(keyLength));
    oldest->keyLength = keyLength;
    oldest->lastUse = ++kept->clock;
    std::memcpy(&oldest->table, t, sizeof *t);
  }
}

// Header parsing ---------------------------------------------------------------------------------

bool DCTParseHeaders(DCTGlobals* g) {
  // Reads segments until a scan is ready, with the source at its entropy-coded data (true), or
  // until the image ends (false).
  for (;;) {
    int m = NextMarker(g, HeaderSearchMessage(g));
    if (m < 0) {
      // A source that ends without an end marker counts as a finished image, provided that it had
      // a start marker.
      if (!g->soiSeen) DCTError(g, kMsgNoSOI);
      g->sourceEnded = true;
      g->eoiDecoded = true;
      return false;
    }
    switch (m) {
      case kDCTMarkerSOI:
        if (g->soiSeen) DCTError(g, kMsgSecondSOI);
        g->soiSeen = true;
        g->restartInterval = 0;
        g->restartsToGo = 0;
        g->state = kDStateHeaders;
        break;
      case kDCTMarkerSOF0:
      case kDCTMarkerSOF1:
      case kDCTMarkerSOF2: {
        Segment s = BeginSegment(g, m);
        ParseSOF(g, s, m);
        SegSkipRest(s);
        break;
      }
      // The error calls do not return, so these cases need no break.
      case kDCTMarkerSOF3: DCTError(g, kMsgLossless);
      case kDCTMarkerSOF5:
      case kDCTMarkerSOF6:
      case kDCTMarkerSOF7: DCTError(g, kMsgDifferential);
      case kDCTMarkerSOF9:
      case kDCTMarkerSOF10:
      case kDCTMarkerSOF11:
      case kDCTMarkerDAC:
      case kDCTMarkerSOF13:
      case kDCTMarkerSOF14:
      case kDCTMarkerSOF15: DCTError(g, kMsgArithmetic);
      case kDCTMarkerDHT: {
        if (!g->soiSeen) DCTError(g, kMsgNoSOI);
        Segment s = BeginSegment(g, m);
        bool seen = false;
        ParseDHT(g, s, &seen);
        if (seen) g->anyDHT = true;
        break;
      }
      case kDCTMarkerDQT: {
        if (g->Encoding == 2 && g->scansCompleted > 0) DCTError(g, kMsgDQTAfterFirstScan);
        if (!g->soiSeen) DCTError(g, kMsgNoSOI);
        Segment s = BeginSegment(g, m);
        ParseDQT(g, s);
        break;
      }
      case kDCTMarkerDRI: {
        Segment s = BeginSegment(g, m);
        g->restartInterval = SegU16(s);
        g->restartsToGo = g->restartInterval;
        SegSkipRest(s);
        break;
      }
      case kDCTMarkerSOS: {
        if (!g->soiSeen) DCTError(g, kMsgNoSOI);
        if (!g->frameSeen || g->numQTabs == 0 || !g->anyDHT) DCTError(g, kMsgMissingTablesBeforeSOS);
        Segment s = BeginSegment(g, m);
        ParseSOS(g, s);
        // Done once, and after ParseSOS, because the layout depends on how many components the
        // first scan holds.
        if (!g->anyScan) {
          SetupFirstScan(g);
          g->anyScan = true;
        }
        // Streaming has no coefficient store to gather components in, so its single scan must hold
        // them all; two of three are refused here.
        if (!g->haveQCoefRaster && g->cn != g->framecn) DCTError(g, kMsgExtraSequentialScans);
        return true;
      }
      case kDCTMarkerEOI:
        if (!g->soiSeen) DCTError(g, kMsgNoSOI);
        g->eoiDecoded = true;
        return false;
      default:
        // A restart marker outside a scan has no length field and is passed over.
        if (DCTIsRestartMarker(m)) break;
        if ((m >= kDCTMarkerAPP0 && m <= kDCTMarkerAPP15) || m == kDCTMarkerCOM) {
          Segment s = BeginSegment(g, m);
          ParseAPPOrCOM(g, s, m);
          break;
        }
        if (m >= kDCTMarkerJPG0 && m <= kDCTMarkerJPG13) DCTErrorHex(g, kMsgExtensionMarker, static_cast<unsigned>(m));
        DCTErrorHex(g, kMsgUnknownMarker, static_cast<unsigned>(m));
    }
  }
}

// Advances by one scan: 0 when a scan was decoded or opened for streaming, -1 when the state does
// not allow it or no scan is left.
int DCTScanStep(DCTGlobals* g) {
  switch (g->state) {
    case kDStateNothingRead:
    case kDStateHeaders:
      break;
    default:
      return -1;
  }
  if (g->rasterDecoded) return -1;
  if (!DCTParseHeaders(g)) {
    g->state = kDStateHeaders;
    // No more scans will add to the coefficients; this also ends the loop in DCTDecodeAllScans.
    if (g->haveQCoefRaster) g->rasterDecoded = true;
    return -1;
  }
  if (g->haveQCoefRaster) {
    DecodeRasterScan(g);
    g->state = kDStateHeaders;
  } else {
    if (g->scansCompleted > 0) DCTError(g, kMsgExtraSequentialScans);
    // Only opens the scan; the blocks are read strip by strip in DCTDecodeStreamStrip.
    StartScan(g);
    g->stripIndex = 0;
    g->rowInStrip = 0;
    g->rowsOut = 0;
    g->state = kDStateStreaming;
  }
  return 0;
}

void DCTDecodeAllScans(DCTGlobals* g) {
  while (g->haveQCoefRaster && !g->rasterDecoded && DCTScanStep(g) == 0) {
  }
}

void DCTDecodeStreamStrip(DCTGlobals* g) {
  // DecodeStreamBlock writes the coefficients it meets and clears none, so it relies on the array
  // being zero again for each block.
  alignas(32) int32_t coef[64] = {};
  const uint32_t strip = g->stripIndex;
  LocalBits in(g);
  // RestartCheck works on the bits in `g`, so the local copy is written back before it and fetched
  // again after it.
  auto restart = [&](bool first) {
    if (g->restartInterval == 0) return;
    in.Store();
    RestartCheck(g, first);
    in.Load();
  };
  if (g->cn == 1) {
    DCTComponent& c = g->jpframe[g->jpscan[0].comp];
    const uint32_t stride = c.bw * 8;
    const DCTHuffDecode* dc = &g->dcDec[g->jpscan[0].DCCodeTableId];
    const DCTHuffDecode* ac = &g->acDec[g->jpscan[0].ACCodeTableId];
    for (int v = 0; v < c.vs; ++v) {
      uint32_t by = strip * c.vs + v;
      // A component alone in its scan has no padding rows in the stream, so the last strip may
      // hold fewer than vs block rows.
      if (by >= c.rbh) break;
      for (uint32_t bx = 0; bx < c.rbw; ++bx) {
        restart(strip == 0 && v == 0 && bx == 0);
        DecodeStreamBlock(in, c, dc, ac, g->dequant[c.tq & 3], c.strip + static_cast<uint64_t>(v) * 8 * stride + bx * 8,
                          stride, coef);
      }
    }
  } else {
    for (uint32_t mx = 0; mx < g->mcusPerRow; ++mx) {
      // The scan's first MCU is the first one of strip 0; later strips carry on with the same
      // restart count.
      restart(strip == 0 && mx == 0);
      for (int i = 0; i < g->cn; ++i) {
        DCTComponent& c = g->jpframe[g->jpscan[i].comp];
        const uint32_t stride = c.bw * 8;
        const DCTHuffDecode* dc = &g->dcDec[g->jpscan[i].DCCodeTableId];
        const DCTHuffDecode* ac = &g->acDec[g->jpscan[i].ACCodeTableId];
        const int32_t* dq = g->dequant[c.tq & 3];
        for (int v = 0; v < c.vs; ++v)
          for (int h = 0; h < c.hs; ++h)
            DecodeStreamBlock(in, c, dc, ac, dq,
                              c.strip + static_cast<uint64_t>(v) * 8 * stride + (mx * c.hs + h) * 8, stride, coef);
      }
    }
  }
  // The next strip starts from these bits, so they must be back in `g` before this call ends.
  in.Store();
  if (strip + 1 == g->mcusPerCol) EndScan(g);
}

float DCTEstimateQFactor(const uint16_t* q) {
  // Judges by the table's last entry while that is below 64 and by its first entry otherwise.
  int t = q[63], u = q[0];
  if (t < 64) {
    switch (t) {
      case 1: return 0.0f;
      case 3: return 0.025f;
      case 8: return 0.075f;
      case 12: return 0.15f;
      case 20: return 0.25f;
      case 31: return 0.4f;
      case 39: return 0.5f;
      case 50: return 0.65f;
      case 59: return 0.76f;
      // Between the listed values, 30 gives (4 * 30 + 1) / 3 = 40 in whole numbers, then 40 / 103,
      // about 0.39.
      default: return static_cast<float>(t < 12 ? t : (4 * t + 1) / 3) / 103.0f;
    }
  }
  switch (u) {
    case 16: return 1.0f;
    case 18: return 1.3f;
    case 20: return 1.5f;
    case 27: return 2.4f;
    case 32: return 3.0f;
    // A first entry of 8 gives 0.5 and one of 24 gives 2.0.
    default: return u < 16 ? static_cast<float>(u) / 16.0f : static_cast<float>(u - 8) / 8.0f;
  }
}
