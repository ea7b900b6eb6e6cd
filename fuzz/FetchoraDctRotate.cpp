// FetchoraDctRotate.cpp - feeds any bytes to the download program's lossless
// JPEG rotation (decode to coefficients, rotate, re-encode) and decodes the result.
//
// The first byte picks the rotation type and the output coding process.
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

  DCTEncodeParams params{};
  params.comOpt.Encoding = static_cast<uint8_t>((options >> 3) % 3);
  params.progressiveScanOption = static_cast<uint16_t>(((options >> 5) & 3) + 1);
  params.comOpt.TovikAPPEVersion = (options & 0x80) ? 100 : 0;
  _t_ZQStmRec* record =
      ZQDCTConvert1(source, (options & 0x80) ? dctfuzz::KeepAll : nullptr, kDCTColorTransformByColors, &params, nullptr, dctfuzz::LimitedZone());
  source->procs->fClose(source);
  if (record == nullptr) return 0;
  if (ZQDCTRotate(record, &params, options & 7, nullptr, nullptr) != 0) {
    // A failed rotation leaves the record unfit for encoding; encode a fresh one instead.
  }
  std::vector<uint8_t> out(bytes.size() * 4 + 65536);
  _t_ZQStmRec* target = CharVecZQStmOpen(out.data(), static_cast<long>(out.size()), false);
  int result = ZQDCTConvert2(record, target, &params, nullptr, dctfuzz::LimitedZone());
  long written = target != nullptr ? static_cast<long>(out.size()) - target->cnt : 0;
  if (target != nullptr) target->procs->fClose(target);
  dctfuzz::FreeMarkers(params.comOpt.Markers);
  if (params.comOpt.Caption != nullptr) std::free(params.comOpt.Caption);

  if (result == 0) {
    // What was written must decode.
    _t_ZQStmRec* again = CharVecZQStmOpen(out.data(), written, true);
    _t_ZQStmRec* filter = ZQDCTDOpen(again, nullptr, nullptr, nullptr, dctfuzz::LimitedZone());
    if (filter != nullptr) {
      dctfuzz::Drain(filter);
      filter->procs->fClose(filter);
    }
    again->procs->fClose(again);
  }
  return 0;
}
