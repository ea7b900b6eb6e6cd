// DCT codec interface: the decoding and encoding filters on support-layer
// streams, their opens and closes, the error path and the codec's memory.
#include <cstdarg>
#include <cstring>

#include "fetchora/dct/DCTInternal.h"
#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"

namespace {

// Work memory beyond this is refused as an allocation failure.
constexpr uint64_t kMaxAllocation = static_cast<uint64_t>(2) << 30;

// Error classes per message: (while encoding, while decoding); 0 for messages
// no operation raises.
const uint8_t kClasses[kDCTMessageCount][2] = {
    {7, 7},   {16, 12}, {16, 12}, {17, 13}, {1, 12},  {1, 1},   {1, 12},  {16, 12}, {17, 13}, {12, 12},
    {12, 12}, {12, 12}, {12, 12}, {10, 10}, {12, 12}, {12, 12}, {12, 12}, {12, 12}, {12, 12}, {13, 13},
    {13, 13}, {12, 12}, {0, 0},   {12, 12}, {12, 12}, {12, 12}, {12, 12}, {13, 13}, {13, 13}, {12, 12},
    {12, 12}, {12, 12}, {12, 12}, {12, 12}, {12, 12}, {12, 12}, {12, 12}, {0, 0},   {12, 12}, {12, 12},
    {12, 12}, {5, 5},   {5, 5},   {5, 5},   {5, 5},   {12, 12}, {12, 12}, {0, 0},   {12, 12}, {0, 0},
    {0, 0},   {4, 4},   {16, 16}, {14, 14}, {15, 15}, {3, 3},   {14, 14}, {0, 0},   {0, 0},   {0, 0},
    {1, 1},   {2, 2},   {3, 3},   {1, 1},   {1, 1},   {0, 0},   {0, 0},   {0, 0},
};

// The class column follows the direction: kMsgInvalidSampling (4) is raised as class 1 while
// encoding and 12 while decoding. The variadic arguments reach the formatter unchecked, so callers
// must pass exactly the types the message format expects.
[[noreturn]] void Report(DCTGlobals* g, int message, ...) {
  va_list args;
  va_start(args, message);
  FErrorStop1(&g->err, kClasses[message][g->encoding ? 0 : 1], DCTErrStrTab[message], args);
}

// An explicit zone wins, then the system zone if one is set, then the heap zone.
_t_ZQZoneRec* ZoneOr(_t_ZQZoneRec* zone) {
  if (zone != nullptr) return zone;
  return sysZQZone != nullptr ? sysZQZone : PtZQHeapZone();
}

void FreeEncoder(DCTGlobals* g) {
  if (g->enc != nullptr) {
    DCTZoneFree(g->zone, g->enc);
    g->enc = nullptr;
  }
}

// Frees the record and everything it still owns.
void DisposeRecord(DCTGlobals* g) {
  // Work memory goes first because DCTFreeWork also clears pointers inside g->enc. The record goes
  // last because its zone field is needed for every other free. The stream is embedded in the
  // record, so the stream pointer dies here too.
  DCTFreeWork(g);
  FreeEncoder(g);
  DCTFreeMarkerList(g->zone, g->markers);
  g->markers = nullptr;
  DCTZoneFree(g->zone, g->caption);
  g->caption = nullptr;
  DCTZoneFree(g->zone, g);
}

// The record itself survives until the client closes the stream, so the client's pointer stays
// valid. An encoder keeps its state in g->enc, which is still null if opening failed before it was
// allocated.
void EnterErrorState(DCTGlobals* g) {
  ZQStmSetError(&g->stm);
  if (g->encoding) {
    if (g->enc != nullptr) g->enc->state = kEStateError;
  } else {
    g->state = kDStateError;
  }
  DCTFreeWork(g);
}

// Runs codec work in a guarded region. A reported error puts the filter into
// its error state and yields `failure`; any other raise does the same and
// travels on to the enclosing frame.
template <typename Body, typename Result>
Result Guarded(DCTGlobals* g, Body&& body, Result failure) {
  // The error state is set before the decision to re-raise, so the filter is unusable afterwards
  // whichever way the error leaves.
  return ZQGuard(std::forward<Body>(body), [g, failure](int32_t code, const char* message) -> Result {
    EnterErrorState(g);
    if (!DCTIsErrorReported(message)) ZQRaiseException(code, message);
    return failure;
  });
}

// Decoding filter ---------------------------------------------------------------------------

// Makes sure rows can be delivered: false when the image has none.
bool StartRows(DCTGlobals* g) {
  // A filter already delivering rows skips this block and goes straight to the final test, which
  // also turns down the finished and error states.
  if (g->state == kDStateNothingRead || g->state == kDStateHeaders) {
    if (g->scanByScan == 0) {
      // Steps run while they return 0. The loop also stops as soon as streaming begins, because a
      // streamed scan has no raster and its strips must be decoded as rows are requested.
      while (g->state != kDStateStreaming && DCTScanStep(g) == 0) {
      }
    } else if (g->state == kDStateNothingRead) {
      // In scan-by-scan mode the client drives the steps, so a read takes one itself only if none
      // has been taken. Rows then come from whatever the raster holds so far.
      DCTScanStep(g);
    }
    if (g->state == kDStateStreaming) return true;
    if (!g->haveQCoefRaster || !g->anyScan) return false;
    g->state = kDStateRasterRows;
    g->stripIndex = 0;
    g->rowInStrip = 0;
    g->rowsOut = 0;
  }
  return g->state == kDStateStreaming || g->state == kDStateRasterRows;
}

int EndOfRows(DCTGlobals* g) {
  if (g->state == kDStateStreaming) {
    // Whatever follows the scan is read now: another scan is refused.
    g->state = kDStateHeaders;
    // DCTParseHeaders returns true when it finds another SOS, which a streamed image may not have.
    if (DCTParseHeaders(g)) DCTError(g, kMsgExtraSequentialScans);
  }
  g->state = kDStateFinished;
  // Conversion keeps the work block because the components' coefficient rasters are released with
  // it.
  if (!g->ConvertJPEG) DCTFreeWork(g);
  ZQStmSetEOF(&g->stm);
  return -1;
}

int FillRow(DCTGlobals* g) {
  if (!StartRows(g)) {
    g->state = kDStateFinished;
    ZQStmSetEOF(&g->stm);
    return -1;
  }
  // Rows are counted against the image height, not against strips, so padding rows are not
  // delivered. With ly = 20 and maxv = 2 a strip has 16 rows; the second yields 4, and the next
  // call ends the image.
  if (g->rowsOut >= g->ly) return EndOfRows(g);
  if (g->rowInStrip == 0) {
    if (g->state == kDStateStreaming)
      DCTDecodeStreamStrip(g);
    else
      DCTStripFromRaster(g, g->stripIndex);
  }
  // Splits the row into a group of maxv rows and a position within it: with maxv = 2, row 5 is
  // group 2, position 1.
  DCTProduceRow(g, g->rowInStrip / g->maxv, g->rowInStrip % g->maxv);
  // Wrapping to 0 makes the next call fetch a new strip. Decoding waits until that row is
  // requested.
  if (++g->rowInStrip == 8 * g->maxv) {
    g->rowInStrip = 0;
    ++g->stripIndex;
  }
  ++g->rowsOut;
  // The first byte is handed over as the return value, so the stream is left pointing at the
  // second. A 300-byte row leaves cnt at 299.
  g->stm.base = g->rowBuf;
  g->stm.ptr = g->rowBuf + 1;
  g->stm.cnt = static_cast<int32_t>(g->rowBytes) - 1;
  return g->rowBuf[0];
}

int DCTDFilBufX(_t_ZQStmRec* stm) {
  DCTGlobals* g = DCTFromStream(stm);
  // The flags are tested before the codec state, so a stream that has failed or ended does no
  // further codec work.
  if (stm->flags & (kZQStmError | kZQStmEOF)) {
    stm->cnt = 0;
    return -1;
  }
  if (g->state == kDStateError || g->state == kDStateFinished) {
    ZQStmSetEOF(stm);
    return -1;
  }
  // A reported error also yields -1, the same value as end of data; the stream's flags tell the
  // two apart.
  return Guarded(g, [g] { return FillRow(g); }, -1);
}

int DCTDCloseX(_t_ZQStmRec* stm) {
  DCTGlobals* g = DCTFromStream(stm);
  int result = 0;
  // The source pointer must be fetched before DisposeRecord frees the record that holds it.
  _t_ZQStmRec* source = g->closeSource != 0 ? g->source : nullptr;
  DisposeRecord(g);
  if (source != nullptr) result = source->procs->fClose(source);
  return result;
}

// The initialiser is positional and must follow the member order of ZQStmProcs. Operations a
// decoding stream doesn't offer are filled with error stubs.
const ZQStmProcs DCTDStmProcs = {
    DCTDFilBufX,   ZQStmFlsBufErr, ZQStmFRead,   ZQStmFReadWriteErr, ZQStmUnGetc,
    ZQStmFFlush,   DCTDCloseX,     ZQStmErrLong, ZQStmErr,           ZQStmErr,
    ZQStmFSeekErr, ZQStmErrLong,   ZQStmNullStr, "!DCTDecodeFilter",
};

// Encoding filter -----------------------------------------------------------------------------

bool BufferFull(const DCTGlobals* g) {
  // A null base means no row buffer is attached, as in a conversion, and counts as not full. A
  // full row stays in the buffer until the next byte, a flush or the close encodes it.
  return g->stm.base != nullptr && g->stm.ptr == g->stm.base + g->rowBytes;
}

// Gives the whole row as free space; a caller that stores a byte itself must also decrement cnt.
void ResetRowBuffer(DCTGlobals* g) {
  g->stm.ptr = g->stm.base;
  g->stm.cnt = static_cast<int32_t>(g->rowBytes);
}

// Reads g->enc without a check, so callers must know that the encoder exists.
bool AllRowsTaken(const DCTGlobals* g) { return g->enc->state == kEStateAllRows; }

// Encodes a full row when the byte after it arrives. With rowBytes = 300, byte 301 triggers
// DCTEncodeRow, then lands at the start of the buffer and leaves cnt at 299.
int DCTEFlsBuf(int c, _t_ZQStmRec* stm) {
  DCTGlobals* g = DCTFromStream(stm);
  if ((stm->flags & (kZQStmError | kZQStmEOF)) || g->enc == nullptr || g->enc->state != kEStateTakingRows)
    return ZQStmSetError(stm);
  return Guarded(
      g,
      [g, c, stm] {
        if (BufferFull(g)) DCTEncodeRow(g);
        // Must be tested after DCTEncodeRow, which can move the state on when it takes the last
        // row.
        if (AllRowsTaken(g)) {
          stm->flags |= kZQStmEOF;
          return ZQStmSetError(stm);  // a byte past the last row
        }
        ResetRowBuffer(g);
        --stm->cnt;
        *stm->ptr++ = static_cast<uint8_t>(c);
        // The mask keeps a data byte of 0xFF distinct from failure: it returns 255, not -1.
        return c & 0xFF;
      },
      -1);
}

// Encodes a row only if it is complete. A partial row stays in the buffer and the call still
// returns 0, since the encoder works on whole rows.
int DCTEStmFlush(_t_ZQStmRec* stm) {
  DCTGlobals* g = DCTFromStream(stm);
  if (stm->flags & kZQStmError) return -1;
  if (g->enc == nullptr || g->enc->state != kEStateTakingRows || !BufferFull(g)) return 0;
  return Guarded(
      g,
      [g, stm] {
        DCTEncodeRow(g);
        if (AllRowsTaken(g)) {
          stm->flags |= kZQStmEOF;
          // With no room left, the next byte written must go through DCTEFlsBuf, which rejects it
          // because the state is no longer kEStateTakingRows.
          stm->cnt = 0;
        } else {
          ResetRowBuffer(g);
        }
        return 0;
      },
      -1);
}

int DCTEStmClose(_t_ZQStmRec* stm) {
  DCTGlobals* g = DCTFromStream(stm);
  int result = 0;
  // After an error, or once the image is finished, nothing more is coded and the close just
  // releases memory.
  if (!(stm->flags & kZQStmError) && g->enc != nullptr && g->enc->state != kEStateFinished &&
      g->enc->state != kEStateError) {
    result = Guarded(
        g,
        [g] {
          // The last row is normally still waiting here, because no later byte came to push it
          // out. It must be encoded before the completeness test below, or a full image would be
          // reported as closed too early.
          if (g->enc->state == kEStateTakingRows && BufferFull(g)) DCTEncodeRow(g);
          if (!AllRowsTaken(g)) DCTError(g, kMsgCloseBeforeRaster);
          DCTEncodeClose(g);
          return 0;
        },
        -1);
  }
  if (stm->flags & kZQStmError) result = -1;
  // Both closeTarget and target live in memory that DisposeRecord frees, so the decision is made
  // first.
  _t_ZQStmRec* target = g->enc != nullptr && g->enc->closeTarget != 0 ? g->target : nullptr;
  DisposeRecord(g);
  // The target is closed even after an encoding error, and a failure to close it makes the whole
  // close fail.
  if (target != nullptr && target->procs->fClose(target) == -1) result = -1;
  return result;
}

const ZQStmProcs DCTEStmProcs = {
    ZQStmErr,      DCTEFlsBuf,   ZQStmFReadWriteErr, ZQStmFWrite, ZQStmFlsBufErr,
    DCTEStmFlush,  DCTEStmClose, ZQStmErrLong,       ZQStmErr,    ZQStmErr,
    ZQStmFSeekErr, ZQStmErrLong, ZQStmNullStr,       "!DCTEncodeFilter",
};

// Calls the error procedure of a record that could not be allocated.
void ReportNoRecord(DCTErrorProc proc, void* clientData, size_t size) {
  // There is no DCTGlobals to report through, so a temporary error record on the stack stands in
  // for g->err.
  DCTErrorRec rec{proc != nullptr ? proc : FDefaultErrorStop, clientData, DCTErrStrTab, kDCTPrefixOpen};
  ZQGuard(
      [&] {
        // Calls FErrorStop1 through a variadic helper for its argument list.
        struct Local {
          [[noreturn]] static void Stop(const DCTErrorRec* r, const char* format, ...) {
            va_list args;
            va_start(args, format);
            // Class 7 matches both columns of kClasses for kMsgCannotAllocate.
            FErrorStop1(r, 7, format, args);
          }
        };
        Local::Stop(&rec, DCTErrStrTab[kMsgCannotAllocate], static_cast<long>(size));
      },
      [](int32_t code, const char* message) {
        // A reported error is absorbed so that the open can return null; anything else travels on.
        if (!DCTIsErrorReported(message)) ZQRaiseException(code, message);
      });
}

}  // namespace

// Error path ---------------------------------------------------------------------------------------

void DCTError(DCTGlobals* g, int message) { Report(g, message); }
void DCTErrorLong(DCTGlobals* g, int message, long value) { Report(g, message, value); }
void DCTErrorHex(DCTGlobals* g, int message, unsigned value) { Report(g, message, value); }
void DCTErrorInScan(DCTGlobals* g, int message) {
  Report(g, message, static_cast<long>(g->scansCompleted), static_cast<long>(g->blocksInScan));
}
// The marker comes first in the argument list, ahead of the scan and block counts that
// DCTErrorInScan passes alone.
void DCTErrorMarkerInScan(DCTGlobals* g, int message, unsigned marker) {
  Report(g, message, marker, static_cast<long>(g->scansCompleted), static_cast<long>(g->blocksInScan));
}

// Memory ---------------------------------------------------------------------------------------------

void* DCTZoneAlloc(DCTGlobals* g, _t_ZQZoneRec* zone, uint64_t size, bool cleared) {
  // Callers need no null check: failure raises an error instead of returning. The block belongs to
  // the caller and must go back to the same zone.
  void* p = nullptr;
  // The limit is tested in 64 bits, before the size is narrowed to size_t, so an oversized request
  // cannot wrap to a small one. Exactly 2147483648 bytes is still allowed.
  if (size <= kMaxAllocation) {
    // An empty request asks for one byte, so that a null result can mean failure alone.
    const size_t n = static_cast<size_t>(size == 0 ? 1 : size);
    p = cleared ? zone->procs->allocateZeroed(zone, 1, n) : zone->procs->allocate(zone, n);
  }
  if (p == nullptr) DCTErrorLong(g, kMsgCannotAllocate, static_cast<long>(size));
  return p;
}

void DCTZoneFree(_t_ZQZoneRec* zone, void* block) {
  if (block != nullptr) zone->procs->free(zone, block);
}

// Safe to repeat, since a null work pointer returns at once. The strips, rasters and row buffers
// are parts of the one block, so their pointers are cleared rather than freed one by one.
void DCTFreeWork(DCTGlobals* g) {
  if (g->work == nullptr) return;
  DCTZoneFree(g->bigZone, g->work);
  g->work = nullptr;
  for (int i = 0; i < kDCTMaxComponents; ++i) {
    g->jpframe[i].strip = nullptr;
    g->jpframe[i].raster = nullptr;
  }
  g->rowBuf = nullptr;
  g->chromaBuf = nullptr;
  if (g->enc != nullptr) {
    g->enc->rowBuf = nullptr;
    for (auto& r : g->enc->groupRows) r = nullptr;
  }
}

void DCTFreeMarkerList(_t_ZQZoneRec* zone, DCTRawMarker* list) {
  while (list != nullptr) {
    // The link must be read before the marker holding it is freed.
    DCTRawMarker* next = list->next;
    DCTZoneFree(zone, list);
    list = next;
  }
}

// Decoding -------------------------------------------------------------------------------------------

_t_ZQStmRec* DCTOpenDecoder(_t_ZQStmRec* source, const DCTDecodeParams* params, DCTDecodeResults* results,
                            _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone, const char* prefix) {
  DCTDecodeParams defaults{};
  defaults.ColorTransform = 1;
  const DCTDecodeParams* p = params != nullptr ? params : &defaults;
  ZQAssert(source != nullptr, "source != NULL");
  ZQAssert(p->ColorTransform <= 2 || p->ColorTransform == kDCTColorTransformByColors, "ColorTransform valid");
  ZQAssert(p->ChromaUpsampling >= -3 && p->ChromaUpsampling <= 3, "ChromaUpsampling valid");
  zone = ZoneOr(zone);
  bigZone = bigZone != nullptr ? bigZone : zone;
  // Zeroed memory matters: null work, enc, markers and caption let DisposeRecord run at any later
  // point. The zone is called directly because DCTZoneAlloc needs a record to report through.
  auto* g = static_cast<DCTGlobals*>(zone->procs->allocateZeroed(zone, 1, sizeof(DCTGlobals)));
  if (g == nullptr) {
    ReportNoRecord(p->ErrorProc, p->ClientData, sizeof(DCTGlobals));
    return nullptr;
  }
  g->stm.procs = &DCTDStmProcs;
  g->stm.flags = kZQStmReadable;
  g->source = source;
  g->zone = zone;
  g->bigZone = bigZone;
  g->err = {p->ErrorProc != nullptr ? p->ErrorProc : FDefaultErrorStop, p->ClientData, DCTErrStrTab, prefix};
  g->closeSource = p->CloseSource;
  g->keepMarker = p->KeepMarkerProc;
  g->colorTransformParam = p->ColorTransform;
  g->convertMode = p->ConvertMode;
  g->scanByScan = p->ScanByScan;
  g->chromaUpsampling = p->ChromaUpsampling;
  g->blueFirst = p->BlueFirst != 0;
  // Maps 2 to mode 0, 3 to mode 2, and everything else, negative values included, to mode 1.
  g->defaultChromaMode = p->ChromaUpsampling == 2 ? 0 : p->ChromaUpsampling == 3 ? 2 : 1;
  g->chromaMode = -1;
  // Sets bits 31, 29, 28 and 26. If header parsing leaves this value alone, the results below
  // report APPEFlag30 as 0 and BlendOption as 0.
  g->appeFlags = 0xB4000000u;
  g->state = kDStateNothingRead;
  // Without a results record nothing is read yet; the first read or scan step does it.
  if (results == nullptr) return &g->stm;

  std::memset(results, 0, sizeof *results);
  int step = -1;
  // ZQDCTDScan already turns reported errors into -1, so this handler sees just the other raises
  // and must free the record before passing them on.
  ZQGuard([&] { step = ZQDCTDScan(&g->stm); },
          [g](int32_t code, const char* message) {
            DisposeRecord(g);
            ZQRaiseException(code, message);
          });
  // Any nonzero step fails the open, not just an error. The source stays open for the caller, even
  // if CloseSource was set.
  if (step != 0) {
    DisposeRecord(g);
    return nullptr;
  }
  DCTCommonOptions& o = results->comOpt;
  o.QFactor = DCTEstimateQFactor(g->qtab[0]);
  o.Columns = g->lx;
  o.Rows = g->ly;
  o.Colors = static_cast<uint8_t>(g->framecn);
  o.ColorTransform = static_cast<uint8_t>(g->ColorTransform);
  o.Encoding = static_cast<uint8_t>(g->Encoding);
  o.APPEFlag30 = (g->appeFlags >> 30) & 1;
  for (int i = 0; i < g->framecn; ++i) {
    o.HSamples[i] = g->jpframe[i].hs;
    o.VSamples[i] = g->jpframe[i].vs;
  }
  o.TovikAPPEVersion = g->appeVersion;
  o.CreatorAppID = g->creatorAppID;
  // Bit 29 set forces 0; otherwise bit 31 is the value. For example, 0x80000000 gives 1 and
  // 0xA0000000 gives 0.
  o.BlendOption = (g->appeFlags & (1u << 29)) ? 0 : static_cast<uint8_t>(g->appeFlags >> 31);
  o.Markers = g->markers;
  // The list now belongs to the caller. Clearing the field keeps DisposeRecord from freeing it a
  // second time; the caption below is handed over the same way.
  g->markers = nullptr;
  o.Caption = g->caption;
  o.CaptionLen = g->captionLen;
  g->caption = nullptr;
  results->numLoggedScans = g->numLoggedScans;
  std::memcpy(results->scanOffsets, g->loggedScanOffsets, sizeof results->scanOffsets);
  std::memcpy(results->scanNumbers, g->loggedScanNumbers, sizeof results->scanNumbers);
  return &g->stm;
}

_t_ZQStmRec* ZQDCTDOpen(_t_ZQStmRec* source, const DCTDecodeParams* params, DCTDecodeResults* results,
                        _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone) {
  return DCTOpenDecoder(source, params, results, zone, bigZone, kDCTPrefixOpen);
}

int ZQDCTDScan(_t_ZQStmRec* filter) {
  DCTGlobals* g = DCTFromStream(filter);
  if (filter->flags & kZQStmError) return -1;
  return Guarded(g, [g] { return DCTScanStep(g); }, -1);
}

// Encoding -------------------------------------------------------------------------------------------

_t_ZQStmRec* ZQDCTEOpen(_t_ZQStmRec* target, DCTEncodeParams* params, _t_ZQZoneRec* zone, _t_ZQZoneRec* bigZone) {
  ZQAssert(target != nullptr, "target != NULL");
  ZQAssert(params != nullptr, "params != NULL");
  zone = ZoneOr(zone);
  bigZone = bigZone != nullptr ? bigZone : zone;
  const bool continuation = params->Continuation == kDCTContinuation;
  DCTGlobals* g;
  if (continuation) {
    // In a continuation the target argument is itself a codec stream. Its record is reused with
    // its zones, error record and work memory, so the zone arguments have no effect.
    g = DCTFromStream(target);
  } else {
    g = static_cast<DCTGlobals*>(zone->procs->allocateZeroed(zone, 1, sizeof(DCTGlobals)));
    if (g == nullptr) {
      ReportNoRecord(params->ErrorProc, params->ClientData, sizeof(DCTGlobals));
      return nullptr;
    }
    g->target = target;
    g->zone = zone;
    g->bigZone = bigZone;
    g->err = {params->ErrorProc != nullptr ? params->ErrorProc : FDefaultErrorStop, params->ClientData, DCTErrStrTab,
              kDCTPrefixOpen};
  }
  g->encoding = true;
  g->stm.procs = &DCTEStmProcs;
  g->stm.flags = kZQStmWritable;
  // A null base keeps BufferFull false until a row buffer is attached at the end of the open.
  g->stm.base = g->stm.ptr = nullptr;
  g->stm.cnt = 0;

  bool failed = false;
  ZQGuard(
      [&] {
        g->enc = static_cast<DCTEncoder*>(DCTZoneAlloc(g, g->zone, sizeof(DCTEncoder), true));
        DCTEncoder* e = g->enc;
        // The pointer is kept, not a copy, so the caller's parameters must outlive any later use
        // through the encoder.
        e->params = params;
        e->closeTarget = params->CloseTarget;
        DCTEncoderSetup(g, params);
        if (!continuation) DCTAllocateEncoderWork(g);
        DCTWriteFrameHeaders(g);
        if (g->ConvertJPEG) {
          // A conversion takes no rows from the client: written bytes are refused, and the close
          // goes straight to DCTEncodeClose.
          e->state = kEStateAllRows;
        } else if (e->progressive) {
          e->state = kEStateTakingRows;
        } else {
          DCTStartSequentialScan(g);
        }
        if (!g->ConvertJPEG) {
          // From here on, errors are reported as writing errors rather than opening errors.
          g->err.prefix = kDCTPrefixWrite;
          // Must precede ResetRowBuffer, which copies base into ptr.
          g->stm.base = e->rowBuf;
          ResetRowBuffer(g);
        }
      },
      [&](int32_t code, const char* message) {
        // In a continuation this frees the reused record as well, so the stream passed as target
        // is gone after a failed open.
        DisposeRecord(g);
        if (!DCTIsErrorReported(message)) ZQRaiseException(code, message);
        failed = true;
      });
  return failed ? nullptr : &g->stm;
}
