//===- messaging/runtime/SoString.cpp -------------------------------------===//
#include "messaging/runtime/SoString.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace NbObjects {
namespace {

/// The next multiple of 128 strictly above n, in 64 bits.
int64_t StepAbove(int64_t n) { return (n + 128) & ~int64_t(127); }

// Length and capacity are 32-bit fields, so a size beyond INT32_MAX has to fail here as out of
// memory; cast unchecked, it would become a wrong buffer size.
int32_t CheckedCapacity(int64_t capacity) {
  if (capacity > INT32_MAX)
    throw std::bad_alloc();
  return static_cast<int32_t>(capacity);
}

} // namespace

SoString::SoString() {
  data = static_cast<char*>(allocate(128));
  data[0] = 0;
  capacity = 128;
}

SoString::SoString(const char* text, int length) { assign(text, length); }

SoString::SoString(const SoString& other) : SoHeap() { assign(other.data, other.length); }

SoString& SoString::operator=(const SoString& other) {
  if (this != &other)
    assign(other.data, other.length);
  return *this;
}

SoString::~SoString() { release(data); }

char* SoString::assign(const char* text, int n) {
  if (text == nullptr)
    text = "";
  if (n < 0)
    n = static_cast<int>(std::strlen(text));
  // The extra byte is for the final zero: 127 bytes still fit a capacity of 128, while 128 bytes
  // grow it to StepAbove(128) = 256.
  if (int64_t(capacity) < int64_t(n) + 1) {
    const int32_t grown = CheckedCapacity(StepAbove(n));
    // Allocated before the old buffer is released, so a thrown std::bad_alloc leaves the string
    // unchanged.
    char* buffer = static_cast<char*>(allocate(static_cast<std::size_t>(grown)));
    release(data);
    data = buffer;
    capacity = grown;
  }
  // The source may overlap this string's own buffer, which memcpy does not allow.
  std::memmove(data, text, static_cast<std::size_t>(n));
  data[n] = 0;
  length = n;
  return data;
}

void SoString::append(const char* text, int n) {
  if (text == nullptr)
    text = "";
  if (n < 0)
    n = static_cast<int>(std::strlen(text));
  const int64_t total = int64_t(length) + n;
  // A total equal to capacity grows too, since the final zero needs a byte of its own.
  if (total >= capacity) {
    const int32_t grown = CheckedCapacity(StepAbove(total));
    char* buffer = static_cast<char*>(allocate(static_cast<std::size_t>(grown)));
    if (length != 0)
      std::memcpy(buffer, data, static_cast<std::size_t>(length) + 1);
    else
      buffer[0] = 0;
    // The text may lie in the old buffer: copy it before that goes.
    if (n > 0)
      std::memcpy(buffer + length, text, static_cast<std::size_t>(n));
    release(data);
    data = buffer;
    capacity = grown;
  } else if (n > 0) {
    std::memmove(data + length, text, static_cast<std::size_t>(n));
  }
  if (n > 0) {
    length = static_cast<int32_t>(total);
    data[length] = 0;
  }
}

SoString& SoString::operator+=(long n) {
  // The digits "%lu" gives, without the cost of formatting.
  char text[16];
  // The cast keeps the low 32 bits, at most ten digits, so 16 bytes hold any result and to_chars
  // cannot run out of room.
  const char* end = std::to_chars(text, text + sizeof text, static_cast<uint32_t>(n)).ptr;
  append(text, static_cast<int>(end - text));
  return *this;
}

SoString& SoString::operator+=(double x) {
  char text[400];
  const int written = std::snprintf(text, sizeof text, "%.0f", x);
  // snprintf answers the length it wanted, not the length it stored, hence the clamp to the bytes
  // really in the array.
  if (written > 0)
    append(text, written < int(sizeof text) ? written : int(sizeof text) - 1);
  return *this;
}

void SoString::truncate(int position) {
  if (position >= 0 && position < length) {
    length = position;
    data[position] = 0;
  }
}

int SoString::compare(const char* text) const { return std::strcmp(data ? data : "", text ? text : ""); }

int SoString::getUTF16(unsigned short* out, int count) const {
  static constexpr uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                           0x03C82080u, 0xFA082080u, 0x82082080u};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  int32_t at = 0;
  int written = 0;
  for (int decoded = 0; decoded < count; ++decoded) {
    // When at reaches length, the closing zero is read and ends the loop below through code == 0.
    const unsigned char lead = at <= length ? bytes[at] : 0;
    int extra;
    if (lead < 0x80)
      extra = 0;
    else if (lead < 0xC0)
      extra = -1;
    else if (lead < 0xE0)
      extra = 1;
    else if (lead < 0xF0)
      extra = 2;
    else if (lead < 0xF8)
      extra = 3;
    else if (lead < 0xFC)
      extra = 4;
    else
      extra = 5;
    // A lead byte whose sequence would run past the text counts as invalid.
    if (extra < 0 || (extra > 0 && int64_t(at) + extra >= length)) {
      // Only this one byte is skipped, so decoding resumes at the very next byte.
      out[written++] = 0xFFFD;
      ++at;
      continue;
    }
    // The bytes are added up in base 64, marker bits included, and one constant per sequence
    // length then removes all the markers at once. C3 A9: 195 * 64 + 169 = 12649, less 0x3080
    // (12416), gives 233, which is U+00E9.
    uint32_t code = 0;
    for (int k = 0; k <= extra; ++k)
      code = code * 64u + bytes[at + k];
    code -= kOffsets[extra];
    at += extra + 1;
    if (code == 0) {
      out[written++] = 0;
      break;
    }
    if (code <= 0xFFFF) {
      out[written++] = static_cast<unsigned short>(code);
    } else if (code <= 0x10FFFF) {
      // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
      // give 0xDE00.
      code -= 0x10000;
      out[written++] = static_cast<unsigned short>(0xD800 + (code >> 10));
      out[written++] = static_cast<unsigned short>(0xDC00 + (code & 0x3FF));
    } else {
      out[written++] = 0xFFFD;
    }
  }
  return written;
}

SoString SoString::toLower() const {
  // The explicit length keeps zero bytes inside the text, where -1 would stop at the first.
  SoString copy(data, length);
  for (int32_t i = 0; i < copy.length; ++i)
    if (copy.data[i] >= 'A' && copy.data[i] <= 'Z')
      copy.data[i] = static_cast<char>(copy.data[i] - 'A' + 'a');
  return copy;
}

} // namespace NbObjects
