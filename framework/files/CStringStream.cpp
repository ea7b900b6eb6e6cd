//===- framework/files/CStringStream.cpp - CString in a stream ------------===//
//
// The stream form of a CString: its byte length, then (unless empty) its
// character count and its UTF-8 bytes, read back in slices.
//
//===----------------------------------------------------------------------===//
#include "framework/text/CString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/files/CContainer.h"
#include "framework/support/CException.h"

namespace Tarvo {

void CString::PutStream(CStream& stream) const {
  // The form holds 32-bit sizes; a longer text cannot be written faithfully.
  if (Bytes() > UINT32_MAX)
    throw CSystemError(kMemFullErr);
  stream.Put_unum32(static_cast<uint32_t>(Bytes()));
  if (Bytes() == 0)
    return;
  stream.Put_unum32(static_cast<uint32_t>(Count()));
  stream.Put(UTF8Bytes(), Bytes());
}

void CString::GetStream(CStream& stream) {
  Clear();
  const uint32_t length = stream.Get_unum32();
  if (length == 0)
    return;
  const uint32_t count = stream.Get_unum32();
  // The length comes from outside data: the bytes are read in slices so
  // memory only grows with what the stream really holds.
  constexpr unsigned long kSlice = 64 * 1024;
  std::vector<unsigned char> bytes;
  while (bytes.size() < length) {
    const unsigned long n = std::min<unsigned long>(kSlice, length - bytes.size());
    const std::size_t at = bytes.size();
    bytes.resize(at + n);
    stream.Get(bytes.data() + at, n);
  }
  // Every character takes at least one byte: a count outside 1..length
  // cannot be true, and the text is counted instead of trusted.
  if (count == 0 || count > length)
    AssignUTF8(bytes.data(), length);
  else
    AssignBytes(bytes.data(), length, count);
}

} // namespace Tarvo
