// FetchoraDctDecode.cpp - feeds any bytes to the download program's JPEG decoding filter.
//
// The first byte picks the decoder's options (colour transform, chroma
// upsampling, scan-by-scan, raster mode); the rest is the JPEG stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FetchoraDctFuzz.h"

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
  params.KeepMarkerProc = (options & 0x80) ? dctfuzz::KeepAll : nullptr;
  params.CloseSource = 1;

  DCTDecodeResults results;
  const bool withResults = (options & 0x10) != 0;
  _t_ZQStmRec* filter = ZQDCTDOpen(source, &params, withResults ? &results : nullptr, nullptr, dctfuzz::LimitedZone());
  if (filter == nullptr) {
    source->procs->fClose(source);
    return 0;
  }
  if (params.ScanByScan)
    while (ZQDCTDScan(filter) == 0) {
    }
  dctfuzz::Drain(filter);
  filter->procs->fClose(filter);
  if (withResults) {
    dctfuzz::FreeMarkers(results.comOpt.Markers);
    std::free(results.comOpt.Caption);
  }
  return 0;
}
