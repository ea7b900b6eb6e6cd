//===- fetchora/ptplatform/gui/UnicodeRun.cpp -----------------------------===//
//
// Shared byte and UTF-16 runs of the string dictionary.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/UnicodeRun.h"

#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <algorithm>

namespace vantic_private {

ByteRunValue::ByteRunValue(const void* bytes, size_t length) : length_(length) {
  if (length) {
    data_.reset(new unsigned char[length]);
    std::memcpy(data_.get(), bytes, length);
  }
}

ByteRunValue* ByteRunValue::FindOrMake(const void* bytes, size_t length, bool) {
  return new ByteRunValue(bytes, length);
}

UnicodeRun::UnicodeRun() : ByteRun(EmptyRunInstance()) {}

ByteRunValue* UnicodeRun::EmptyRunInstance() {
  // Made on first use and held for the life of the process, so the shared
  // empty value is never released to 0.
  static const RefCountPtr<ByteRunValue> empty(ByteRunValue::FindOrMake(nullptr, 0, false));
  return empty.Get();
}

void ZString::BackDoorGetUnicode(unsigned short* destination, size_t capacity, bool strict) const {
  const size_t count = GetLength();
  if (capacity == 0) {
    if (strict)
      throw ZQErrException(ZQFourCC("BUFF"));
    return;
  }
  const size_t copied = std::min(count + 1, capacity) - 1;
  if (copied)
    std::memcpy(destination, GetData(), copied * 2);
  destination[copied] = 0;
  if (strict && capacity < count + 1)
    throw ZQErrException(ZQFourCC("BUFF"));
}

} // namespace vantic_private
