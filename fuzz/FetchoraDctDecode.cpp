// FetchoraDctDecode.cpp - feeds any bytes to the download program's JPEG decoding filter.
//
// The first byte picks the decoder's options (colour transform, chroma
// upsampling, scan-by-scan, raster mode); the rest is the JPEG stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace {

// Work memory above this is refused, as a small machine would.
constexpr size_t kBigZoneLimit = size_t{256} << 20;

void* LimitedAllocate(_t_ZQZoneRec*, size_t size) { return size > kBigZoneLimit ? nullptr : std::malloc(size); }
void* LimitedAllocateZeroed(_t_ZQZoneRec*, size_t count, size_t size) {
  return count * size > kBigZoneLimit ? nullptr : std::calloc(count, size);
}
void LimitedFree(_t_ZQZoneRec*, void* p) { std::free(p); }
void* LimitedReallocate(_t_ZQZoneRec*, void* p, size_t size) { return size > kBigZoneLimit ? nullptr : std::realloc(p, size); }
void* NoAligned(_t_ZQZoneRec*, size_t, size_t) { return nullptr; }
const ZQZoneProcs kLimitedProcs = {LimitedAllocate,   LimitedAllocateZeroed, LimitedFree, LimitedAllocate, LimitedAllocateZeroed,
                                   LimitedReallocate, LimitedReallocate,     NoAligned,   NoAligned};
_t_ZQZoneRec gLimitedZone = {&kLimitedProcs};

int KeepAll(const uint8_t*, int, long) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ZQZoneInitialize(PtZQHeapZone());
  const uint8_t options = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  _t_ZQStmRec* source = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (source == nullptr) return 0;

  static const uint16_t kTransforms[4] = {0, 1, 2, kDCTColorTransformByColors};
  DCTDecodeParams params{};
  params.ColorTransform = kTransforms[options & 3];
  params.ChromaUpsampling = static_cast<int16_t>(((options >> 2) & 7) - 3);
  if (params.ChromaUpsampling > 3) params.ChromaUpsampling = 3;
  params.ScanByScan = (options >> 5) & 1;
  params.ConvertMode = (options >> 6) & 1;
  params.KeepMarkerProc = (options & 0x80) ? KeepAll : nullptr;
  params.CloseSource = 1;

  DCTDecodeResults results;
  const bool withResults = (options & 0x10) != 0;
  _t_ZQStmRec* filter = ZQDCTDOpen(source, &params, withResults ? &results : nullptr, nullptr, &gLimitedZone);
  if (filter == nullptr) {
    source->procs->fClose(source);
    return 0;
  }
  if (params.ScanByScan)
    while (ZQDCTDScan(filter) == 0) {
    }
  uint8_t row[4096];
  while (filter->procs->fRead(row, 1, sizeof row, filter) == sizeof row) {
  }
  filter->procs->fClose(filter);
  if (withResults) {
    for (DCTRawMarker* m = results.comOpt.Markers; m != nullptr;) {
      DCTRawMarker* next = m->next;
      std::free(m);
      m = next;
    }
    std::free(results.comOpt.Caption);
  }
  return 0;
}
