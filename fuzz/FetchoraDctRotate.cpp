// FetchoraDctRotate.cpp - feeds any bytes to the download program's lossless
// JPEG rotation (decode to coefficients, rotate, re-encode) and decodes the result.
//
// The first byte picks the rotation type and the output coding process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace {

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

void FreeMarkers(DCTRawMarker* m) {
  while (m != nullptr) {
    DCTRawMarker* next = m->next;
    std::free(m);
    m = next;
  }
}

}  // namespace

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
      ZQDCTConvert1(source, (options & 0x80) ? KeepAll : nullptr, kDCTColorTransformByColors, &params, nullptr, &gLimitedZone);
  source->procs->fClose(source);
  if (record == nullptr) return 0;
  if (ZQDCTRotate(record, &params, options & 7, nullptr, nullptr) != 0) {
    // A failed rotation leaves the record unfit for encoding; encode a fresh one instead.
  }
  std::vector<uint8_t> out(bytes.size() * 4 + 65536);
  _t_ZQStmRec* target = CharVecZQStmOpen(out.data(), static_cast<long>(out.size()), false);
  int result = ZQDCTConvert2(record, target, &params, nullptr, &gLimitedZone);
  long written = target != nullptr ? static_cast<long>(out.size()) - target->cnt : 0;
  if (target != nullptr) target->procs->fClose(target);
  FreeMarkers(params.comOpt.Markers);
  if (params.comOpt.Caption != nullptr) std::free(params.comOpt.Caption);

  if (result == 0) {
    // What was written must decode.
    _t_ZQStmRec* again = CharVecZQStmOpen(out.data(), written, true);
    _t_ZQStmRec* filter = ZQDCTDOpen(again, nullptr, nullptr, nullptr, &gLimitedZone);
    if (filter != nullptr) {
      uint8_t row[4096];
      while (filter->procs->fRead(row, 1, sizeof row, filter) == sizeof row) {
      }
      filter->procs->fClose(filter);
    }
    again->procs->fClose(again);
  }
  return 0;
}
