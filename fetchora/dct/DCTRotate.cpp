// Lossless conversion and rotation of JPEG data through the coefficient
// raster: decode to coefficients, rotate or flip block by block, re-encode.
#include <cstring>
#include <utility>

#include "fetchora/dct/DCTInternal.h"
#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Flips the sign of the coefficients at 32 zigzag positions. A cosine of odd frequency is
// antisymmetric about the block centre, so negating the odd-column terms mirrors the 8x8 samples
// left to right and negating the odd-row terms mirrors them top to bottom, without requantising
// anything.
void Negate(DCTBlock& b, const uint8_t* positions) {
  for (int i = 0; i < 32; ++i) b.c[positions[i]] = static_cast<int16_t>(-b.c[positions[i]]);
}

// Swaps coefficients across the diagonal in place, then recomputes last, the highest nonzero
// zigzag position. A swap keeps a coefficient on its antidiagonal, so it can rise no further than
// that antidiagonal's end. With last = 3 the adjustment of 2 gives the bound 5, and the scan walks
// down from there over zeros, stopping at 0 even when that entry is zero as well.
void Transpose(DCTBlock& b) {
  for (const auto& pair : TransXYSubr) std::swap(b.c[pair[0]], b.c[pair[1]]);
  int last = b.last > 63 ? 63 : b.last;
  last += LastNonZeroAdjust[last];
  if (last > 63) last = 63;
  while (last > 0 && b.c[last] == 0) --last;
  b.last = static_cast<uint8_t>(last);
}

// Must agree with Destination for the same type: this turns the inside of a block, Destination
// moves the block. Order within a case matters, because transposing exchanges odd columns with odd
// rows. Case 5 therefore equals a transpose followed by negating both sets. In case 2 a term that
// is odd both ways, such as position 4, is negated twice and keeps its sign.
void TransformBlock(DCTBlock& b, int type) {
  switch (type) {
    case 1: Transpose(b), Negate(b, OddXSubr); break;
    case 2: Negate(b, OddXSubr), Negate(b, OddYSubr); break;
    case 3: Transpose(b), Negate(b, OddYSubr); break;
    case 4: Negate(b, OddXSubr); break;
    case 5: Negate(b, OddXSubr), Transpose(b), Negate(b, OddXSubr); break;
    case 6: Negate(b, OddYSubr); break;
    case 7: Transpose(b); break;
    default: break;
  }
}

// New index of the block at (row j, column i) of a grid a wide and b high.
uint64_t Destination(int type, uint64_t a, uint64_t b, uint64_t j, uint64_t i) {
  switch (type) {
    // Types 1, 3, 5 and the default index a grid that is b wide and a high. For a = 3, b = 2, the
    // block at row 0, column 1 goes to 1 * 2 + 1 = 3, which is row 1, column 1 of the turned grid.
    case 1: return i * b + (b - 1 - j);
    case 2: return (b - 1 - j) * a + (a - 1 - i);
    case 3: return (a - 1 - i) * b + j;
    case 4: return j * a + (a - 1 - i);
    case 5: return (a - 1 - i) * b + (b - 1 - j);
    case 6: return (b - 1 - j) * a + i;
    default: return i * b + j;
  }
}

void TransposeTable(uint16_t* t) {
  for (const auto& pair : TransXYSubr) std::swap(t[pair[0]], t[pair[1]]);
}

void TransposeTable(int32_t* t) {
  for (const auto& pair : TransXYSubr) std::swap(t[pair[0]], t[pair[1]]);
}

// Columns need trimming where Destination uses a - 1 - i, rows where it uses b - 1 - j. Type 7
// mirrors neither, so its partial MCUs stay on the trailing edges.
bool TrimsColumns(int type) { return type == 2 || type == 3 || type == 4 || type == 5; }
bool TrimsRows(int type) { return type == 1 || type == 2 || type == 5 || type == 6; }

// Drops a partial MCU column or row that the rotation would move to the
// leading edge, so that no padding becomes visible.
void Trim(DCTGlobals* g, uint16_t newLx, uint16_t newLy) {
  uint32_t oldBw[4];
  for (int i = 0; i < g->framecn; ++i) oldBw[i] = g->jpframe[i].bw;
  g->lx = newLx;
  g->ly = newLy;
  DCTDeriveGeometry(g);
  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    if (c.bw == oldBw[i]) continue;
    // Packs the rows to the narrower stride. Rising r is required so that no source row is
    // overwritten before it is read, and memmove because a row can overlap its own new place.
    // Going from 5 blocks to 4, row 1 moves from index 5 to 4. Row 0 already lies right, and a
    // change in height alone moves nothing.
    for (uint32_t r = 1; r < c.bh; ++r)
      std::memmove(c.raster + static_cast<uint64_t>(r) * c.bw, c.raster + static_cast<uint64_t>(r) * oldBw[i], sizeof(DCTBlock) * c.bw);
  }
}

int Rotate(DCTGlobals* g, DCTEncodeParams* params, int type) {
  if (type < 0 || type > 7) return -1;
  for (int i = 0; i < g->framecn; ++i) {
    const int blocks = g->jpframe[i].hs * g->jpframe[i].vs;
    if (blocks != 1 && blocks != 2 && blocks != 4) return -1;
    if (g->framecn == 1 && blocks != 1) return -1;
    if (g->jpframe[i].raster == nullptr) return -1;
  }
  const uint32_t unitW = 8u * g->maxh, unitH = 8u * g->maxv;
  uint32_t lx = g->lx, ly = g->ly;
  // With maxh = 2 a unit is 16 samples, so a width of 100 becomes 96, while a width of 10 becomes
  // 0 and is refused. The refusals up to that test come before any change to the raster or params.
  if (TrimsColumns(type)) lx -= lx % unitW;
  if (TrimsRows(type)) ly -= ly % unitH;
  if (lx == 0 || ly == 0) return -1;
  if (lx != g->lx || ly != g->ly) {
    Trim(g, static_cast<uint16_t>(lx), static_cast<uint16_t>(ly));
    params->comOpt.Columns = g->lx;
    params->comOpt.Rows = g->ly;
  }

  for (int i = 0; i < g->framecn; ++i) {
    DCTComponent& c = g->jpframe[i];
    const uint64_t a = c.bw, b = c.bh, n = a * b;
    for (uint64_t k = 0; k < n; ++k) TransformBlock(c.raster[k], type);
    // Holds the inverse mapping: for each new index, the old index whose block belongs there. An
    // entry turns to kDone once its place is settled.
    auto* source = static_cast<uint32_t*>(DCTZoneAlloc(g, g->zone, n * sizeof(uint32_t), false));
    for (uint64_t j = 0; j < b; ++j)
      for (uint64_t x = 0; x < a; ++x) source[Destination(type, a, b, j, x)] = static_cast<uint32_t>(j * a + x);
    // Follow each cycle of the permutation with one spare block.
    constexpr uint32_t kDone = UINT32_MAX;
    // For three blocks in a row and type 4, source is {2, 1, 0}. Start 0 saves block 0, copies
    // block 2 into place 0 and puts the spare into place 2; start 1 is a fixed point; start 2 is
    // already done.
    for (uint64_t start = 0; start < n; ++start) {
      if (source[start] == kDone) continue;
      if (source[start] == start) {
        source[start] = kDone;
        continue;
      }
      DCTBlock spare = c.raster[start];
      uint64_t cur = start;
      for (;;) {
        const uint64_t from = source[cur];
        source[cur] = kDone;
        if (from == start) {
          c.raster[cur] = spare;
          break;
        }
        c.raster[cur] = c.raster[from];
        cur = from;
      }
    }
    DCTZoneFree(g->zone, source);
  }

  // These types lay the blocks out with the old height as stride, so dimensions and sampling
  // factors must both be swapped before the geometry is derived again.
  if (type == 1 || type == 3 || type == 5 || type == 7) {
    std::swap(g->lx, g->ly);
    for (int i = 0; i < g->framecn; ++i) std::swap(g->jpframe[i].hs, g->jpframe[i].vs);
    DCTDeriveGeometry(g);
    // Each quantiser has to follow its coefficient across the diagonal. Looping over tables, not
    // components, transposes a table once even if components share it.
    for (int t = 0; t < 4; ++t) {
      TransposeTable(g->qtab[t]);
      TransposeTable(g->dequant[t]);
    }
    DCTCommonOptions& o = params->comOpt;
    std::swap(o.Columns, o.Rows);
    std::swap(params->JFIFXDensity, params->JFIFYDensity);
    for (int i = 0; i < 4; ++i) std::swap(o.HSamples[i], o.VSamples[i]);
  }
  return 0;
}

}  // namespace

_t_ZQStmRec* ZQDCTConvert1(_t_ZQStmRec* source, DCTKeepMarkerProc keepMarker, uint16_t colorTransform,
                           DCTEncodeParams* params, _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone) {
  ZQAssert(source != nullptr, "source != NULL");
  ZQAssert(params != nullptr, "params != NULL");
  DCTDecodeParams dp{};
  dp.ClientData = params->ClientData;
  dp.ErrorProc = params->ErrorProc;
  dp.reserved1 = params->reserved1;
  dp.KeepMarkerProc = keepMarker;
  dp.ColorTransform = colorTransform;
  dp.ConvertMode = kDCTConvertMode;
  DCTDecodeResults results;
  _t_ZQStmRec* stm = DCTOpenDecoder(source, &dp, &results, zone, bigZone, kDCTPrefixConvert);
  if (stm == nullptr) return nullptr;
  DCTGlobals* g = DCTFromStream(stm);
  _t_ZQZoneRec* recordZone = g->zone;
  bool ok = ZQGuard(
      [g] {
        DCTDecodeAllScans(g);
        return true;
      },
      [g, &results, recordZone](int32_t code, const char* message) {
        DCTFreeMarkerList(recordZone, results.comOpt.Markers);
        DCTZoneFree(recordZone, results.comOpt.Caption);
        g->closeSource = 0;
        DCTFromStream(&g->stm)->stm.procs->fClose(&g->stm);
        if (!DCTIsErrorReported(message)) ZQRaiseException(code, message);
        return false;
      });
  if (!ok) return nullptr;

  // Ready the record for encoding.
  g->customQTabs = true;
  // Detaches the record from its source. The returned stream now serves as a handle from which
  // DCTFromStream recovers the globals, not as something to read.
  g->source = nullptr;
  g->closeSource = 0;
  g->state = kDStateNothingRead;
  g->stm.procs = &ZQStmClosedProcs;
  g->stm.flags = 0;
  g->stm.base = g->stm.ptr = nullptr;
  g->stm.cnt = 0;
  if (params->Optimized == 0) params->Optimized = 1;

  DCTCommonOptions& o = params->comOpt;
  const DCTCommonOptions& d = results.comOpt;
  const uint16_t givenVersion = o.TovikAPPEVersion;
  // The decoded caption is adopted only if the caller gave a nonzero version and no caption of its
  // own; otherwise it is freed here.
  if (o.Caption != nullptr || givenVersion == 0) {
    DCTZoneFree(recordZone, d.Caption);
    if (o.Caption == nullptr) o.CaptionLen = 0;
  } else {
    o.Caption = d.Caption;
    o.CaptionLen = d.CaptionLen;
  }
  o.QFactor = d.QFactor;
  o.Columns = d.Columns;
  o.Rows = d.Rows;
  o.Colors = d.Colors;
  o.ColorTransform = d.ColorTransform;
  o.APPEFlag30 = d.APPEFlag30;
  std::memcpy(o.HSamples, d.HSamples, sizeof o.HSamples);
  std::memcpy(o.VSamples, d.VSamples, sizeof o.VSamples);
  o.TovikAPPEVersion = givenVersion != 0 ? givenVersion : d.TovikAPPEVersion;
  if (d.CreatorAppID != 0) o.CreatorAppID = d.CreatorAppID;
  o.BlendOption = d.BlendOption;
  DCTRawMarker* list = d.Markers;
  if (list != nullptr) {
    // Splices the lists without copying nodes: source markers A, B and a caller's marker C become
    // A, B, C.
    DCTRawMarker* tail = list;
    while (tail->next != nullptr) tail = tail->next;
    tail->next = o.Markers;
    o.Markers = list;
  }
  params->Continuation = kDCTContinuation;
  return stm;
}

int ZQDCTRotate(_t_ZQStmRec* record, DCTEncodeParams* params, int type, _t_ZQZoneRec*, _t_ZQZoneRec*) {
  if (record == nullptr) return -1;
  DCTGlobals* g = DCTFromStream(record);
  ZQAssert(g->lx >= 1 && g->ly >= 1 && g->framecn >= 1, "record has an image");
  ZQAssert(params != nullptr, "params != NULL");
  // Has to return before Rotate, whose range check admits 0 while Destination's default arm would
  // transpose the grid.
  if (type == 0) return 0;
  return ZQGuard([&] { return Rotate(g, params, type); },
                 [](int32_t code, const char* message) {
                   if (!DCTIsErrorReported(message)) ZQRaiseException(code, message);
                   return -1;
                 });
}

int ZQDCTConvert2(_t_ZQStmRec* record, _t_ZQStmRec* target, DCTEncodeParams* params, _t_ZQZoneRec* zone,
                  _t_ZQZoneRec* bigZone) {
  ZQAssert(record != nullptr && target != nullptr && params != nullptr, "record, target and params given");
  // The encoder is opened on the record, so the real target has to be stored in the globals first.
  DCTFromStream(record)->target = target;
  params->Continuation = kDCTContinuation;
  _t_ZQStmRec* filter = ZQDCTEOpen(record, params, zone, bigZone);
  if (filter == nullptr) {
    if (params->CloseTarget != 0) target->procs->fClose(target);
    return -1;
  }
  return filter->procs->fClose(filter);
}
