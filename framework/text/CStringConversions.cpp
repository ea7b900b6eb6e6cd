//===- framework/text/CStringConversions.cpp - CString in other forms -----===//
//
// UTF-16, UTF-32, wide, legacy-encoded and length-prefixed forms of a
// CString, and Unicode case mapping. Every conversion works in one pass
// into a scratch buffer sized for the worst case.
//
//===----------------------------------------------------------------------===//
#include "framework/text/CString.h"

#include <algorithm>
#include <cstring>

#include "framework/support/CException.h"
#include "framework/text/UTF8.h"
#include "platform/text/PlatEncoding.h"

namespace Tarvo {
namespace {

// The product sizes a scratch buffer that the encoders fill without a bounds check, so a wrapped
// product would let them write past its end. Testing a against ~0UL / b finds the overflow before
// multiplying, and the b != 0 test keeps the division defined.
unsigned long CheckedProduct(unsigned long a, unsigned long b) {
  if (b != 0 && a > ~0UL / b)
    throw CSystemError(kMemFullErr);
  return a * b;
}

} // namespace

// UTF-16 -------------------------------------------------------------------------

CString& CString::AssignUTF16(const unsigned short* zeroTerminated) {
  // A null pointer leaves count at 0, so it is passed on as empty text and never read.
  unsigned long count = 0;
  if (zeroTerminated != nullptr)
    while (zeroTerminated[count] != 0)
      ++count;
  return AssignUTF16(zeroTerminated, 0, count);
}

// Writes no terminator and returns the number of units. Room is checked against Bytes(), not the
// exact unit count: a character needing two units takes at least four bytes, so units never exceed
// bytes. The test can refuse a buffer that would do: "é" is two bytes and one unit, yet capacity 1
// gives -1. Empty text gives 0 whatever the capacity.
long CString::GetUTF16(unsigned short* buffer, long capacity) const {
  if (Bytes() == 0)
    return 0;
  if (capacity < 0 || static_cast<unsigned long>(capacity) < Bytes())
    return -1;
  return static_cast<long>(UTF8_UTF16Bounded(UTF8Bytes(), Bytes(), buffer, Count()));
}

// The pointer is into out's own storage, so it lasts only while out lives and is not changed.
const unsigned short* CString::AsUTF16(CArray<unsigned short>& out) const {
  GetUTF16(out);
  out.Append(0);
  return out.Base();
}

// UTF-32 -------------------------------------------------------------------------

unsigned long CString::GetUnicode(CArray<unsigned long>& out) const {
  if (Bytes() == 0) {
    out.BaseFree();
    return 0;
  }
  // Count() is the upper limit. Should the bytes run out sooner, the loop stops early and Resize
  // below trims the unused slots.
  out.Allocate(Count());
  const unsigned char* p = UTF8Bytes();
  unsigned long offset = 0, n = 0;
  while (n < Count() && offset < Bytes()) {
    unsigned long size;
    out[n++] = DecodeUTF8Bounded(p + offset, Bytes() - offset, size);
    // A byte that cannot start a sequence reports size 0; stepping over it by one keeps the loop
    // moving.
    offset += size == 0 ? 1 : size;
  }
  out.Resize(n);
  return n;
}

const unsigned long* CString::AsUTF32(CArray<unsigned long>& out) const {
  GetUnicode(out);
  out.Append(0);
  return out.Base();
}

// offset and count are in code points, not bytes. EncodeUTF8 writes at most six bytes for a value,
// hence the factor 6, and exactly one sequence for each, so count also serves as the character
// count given to AssignBytes.
CString& CString::AssignUTF32(const unsigned long* codePoints, unsigned long offset,
                              unsigned long count) {
  if (codePoints == nullptr || count == 0) {
    Clear();
    return *this;
  }
  CArray<unsigned char, CMemoryBlock> scratch(CheckedProduct(count, 6));
  unsigned long bytes = Unicode_UTF8(codePoints + offset, scratch.Base(), count);
  AssignBytes(scratch.Base(), bytes, count);
  return *this;
}

// Wide text ----------------------------------------------------------------------

CString::CString(const wchar_t* zeroTerminated) {
  unsigned long count = 0;
  if (zeroTerminated != nullptr)
    while (zeroTerminated[count] != 0)
      ++count;
  Assign(zeroTerminated, 0, count);
}

CString::CString(const wchar_t* units, unsigned long count) { Assign(units, 0, count); }

CString& CString::Assign(const wchar_t* units, unsigned long offset, unsigned long count) {
  if (units == nullptr || count == 0) {
    Clear();
    return *this;
  }
  // A 32-bit value takes at most six bytes.
  CArray<unsigned char, CMemoryBlock> scratch(CheckedProduct(count, 6));
  // points goes in as the number of units and comes back as the number of characters, because
  // WChar_UTF8 joins surrogate pairs. The units D83D DE00 go in as 2 and come back as 1, with four
  // bytes written.
  unsigned long points = count;
  unsigned long bytes = WChar_UTF8(units + offset, scratch.Base(), points);
  AssignBytes(scratch.Base(), bytes, points);
  return *this;
}

// Each element of out is one UTF-16 unit, even where wchar_t is 32 bits wide. U+1F600 therefore
// takes two elements and adds 2 to the result; Assign from wide text joins such a pair again.
unsigned long CString::GetWString(std::wstring& out) const {
  out.clear();
  if (Bytes() == 0)
    return 0;
  CArray<unsigned short> units;
  unsigned long n = GetUTF16(units);
  out.reserve(n);
  for (unsigned long i = 0; i < n; ++i)
    out.push_back(static_cast<wchar_t>(units[i]));
  return n;
}

// Legacy encodings -------------------------------------------------------------------

unsigned long CString::GetMultibyte(CArray<char>& out, unsigned long encoding) const {
  std::string bytes;
  if (Bytes() == 0 ||
      !plat::text::FromUTF8(static_cast<uint32_t>(encoding),
                            reinterpret_cast<const char*>(UTF8Bytes()), Bytes(), bytes) ||
      bytes.empty()) {
    out.BaseFree();
    return 0;
  }
  out.Assign(bytes.data(), 0, bytes.size());
  return bytes.size();
}

// The terminator is appended after GetMultibyte whether or not it converted anything, and it is
// not part of the length that GetMultibyte reports.
const char* CString::AsMultibyte(CArray<char>& out, unsigned long encoding) const {
  GetMultibyte(out, encoding);
  out.Append(0);
  return out.Base();
}

unsigned long CString::GetCString(std::string& out, unsigned long encoding) const {
  out.clear();
  if (Bytes() != 0)
    plat::text::FromUTF8(static_cast<uint32_t>(encoding),
                         reinterpret_cast<const char*>(UTF8Bytes()), Bytes(), out);
  return out.size();
}

std::string CString::GetCString(unsigned long encoding) const {
  std::string out;
  GetCString(out, encoding);
  return out;
}

// Stores as much of the encoded text as fits and returns whether all of it did. With no place even
// for the length byte, the answer is true only for empty text, which loses nothing.
bool CString::GetPString(unsigned char* buffer, unsigned long capacity,
                         unsigned long encoding) const {
  // capacity counts the length byte too, so the buffer is never overrun.
  if (buffer == nullptr || capacity == 0)
    return Bytes() == 0;
  std::string bytes;
  GetCString(bytes, encoding);
  // One byte of capacity goes to the length, and a length byte cannot exceed 255. With 300 encoded
  // bytes and capacity 400, room is 255: 255 bytes are stored and the result is false.
  const unsigned long room = std::min<unsigned long>(capacity - 1, 255);
  const unsigned long n = std::min<unsigned long>(bytes.size(), room);
  buffer[0] = static_cast<unsigned char>(n);
  if (n != 0)
    std::memcpy(buffer + 1, bytes.data(), n);
  return n == bytes.size();
}

// offset and length are in bytes of the source encoding. Null, empty or unconvertible input clears
// the string instead of keeping its old text.
CString& CString::AssignMultibyte(const char* bytes, unsigned long offset, unsigned long length,
                                  unsigned long encoding) {
  std::string utf8;
  if (bytes == nullptr || length == 0 ||
      !plat::text::ToUTF8(static_cast<uint32_t>(encoding), bytes + offset, length, utf8) ||
      utf8.empty()) {
    Clear();
    return *this;
  }
  AssignBytes(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), 0);
  // The character count is known only once the converted bytes are in place, so AssignBytes is
  // given 0 and the real count is set here. With repair off, counting stops at the first byte that
  // cannot start a sequence.
  fData->count = CountUTF8Chars(fData->bytes, fData->length, false, '?');
  return *this;
}

// strlen must not be given null, so null becomes length 0 and clears the string.
CString& CString::AssignMultibyte(const char* zeroTerminated, unsigned long encoding) {
  return AssignMultibyte(zeroTerminated, 0, zeroTerminated ? std::strlen(zeroTerminated) : 0,
                         encoding);
}

// The first byte holds the length, 0 to 255, and the text follows it, so no terminator is needed.
// Null is handled apart because pstring[0] could not be read.
CString& CString::SetPString(const unsigned char* pstring, unsigned long encoding) {
  if (pstring == nullptr)
    return AssignMultibyte(nullptr, 0, 0, encoding);
  return AssignMultibyte(reinterpret_cast<const char*>(pstring + 1), 0, pstring[0], encoding);
}

// Case mapping ------------------------------------------------------------------------

namespace {
// The mapping functions work on UTF-16, so the text is converted there and back. units and mapped
// are separate buffers, which lets s be overwritten at the end; the new length comes from mapped,
// not from n.
CString& MapCase(CString& s, bool upper) {
  if (s.IsEmpty())
    return s;
  CArray<unsigned short> units;
  unsigned long n = s.GetUTF16(units);
  const auto* text = reinterpret_cast<const char16_t*>(units.Base());
  std::u16string mapped = upper ? plat::text::ToUpper(text, n) : plat::text::ToLower(text, n);
  s.AssignUTF16(reinterpret_cast<const unsigned short*>(mapped.data()), 0, mapped.size());
  return s;
}
} // namespace

CString& CString::SetLowercase() { return MapCase(*this, false); }
CString& CString::SetUppercase() { return MapCase(*this, true); }

} // namespace Tarvo
