//===- fetchora/ptplatform/gui/UnicodeUtil.h ------------------------------===//
//
// 8-bit and UTF-8 text to and from UTF-16 for the string dictionary.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_UNICODEUTIL_H
#define FETCHORA_PTPLATFORM_GUI_UNICODEUTIL_H

#include "fetchora/ptplatform/gui/UnicodeRun.h"

#include <cstddef>
#include <cstdint>

namespace vantic {

// The text encoding of 8-bit data: 1 is UTF-8, every other value the
// system's 8-bit encoding (on this platform the locale's encoding).
class EncodingInfo {
public:
  enum { kUTF8 = 1 };
  explicit EncodingInfo(int encoding = 0) : mEncoding(encoding) {}
  int Get() const { return mEncoding; }

private:
  int mEncoding;
};

} // namespace vantic

// A failure of the dictionary library, named by a four-character code such
// as 'BUFF' or 'PARM'.
class ZQErrException {
public:
  explicit ZQErrException(int32_t code) : mCode(code) {}
  int32_t Code() const { return mCode; }

private:
  int32_t mCode;
};

constexpr int32_t ZQFourCC(const char (&c)[5]) {
  return static_cast<int32_t>((uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
                              (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3])));
}

namespace vantic_private {

// An operating-system status raised when no text converter can be made.
class OSStatusException {
public:
  explicit OSStatusException(int32_t status) : mStatus(status) {}
  int32_t Status() const { return mStatus; }

private:
  int32_t mStatus;
};

// The conversions behind UnicodeUtil. Each answers a status, 0 on success.
namespace UnicodeConversion {
int32_t ToUnicodeSize(const unsigned char* bytes, size_t length,
                      const vantic::EncodingInfo* encoding, size_t* units);
int32_t ConvertToUnicode(const unsigned char* bytes, size_t length, unsigned short* destination,
                         size_t capacity, const vantic::EncodingInfo* encoding, size_t* written);
int32_t FromUnicodeSize(const unsigned short* units, size_t count,
                        const vantic::EncodingInfo* encoding, size_t* bytes);
int32_t ConvertFromUnicode(const unsigned short* units, size_t count, char* destination,
                           size_t capacity, const vantic::EncodingInfo* encoding, size_t* written);
} // namespace UnicodeConversion

// Encoding conversion through replaceable procedures. A null encoding means
// sDefaultEncoding, and a null default means the system's 8-bit encoding. A
// non-zero status from a procedure is raised as ZQErrException.
class UnicodeUtil {
public:
  using ToUnicodeSizeProc = int32_t (*)(const unsigned char*, size_t, const vantic::EncodingInfo*,
                                        size_t*);
  using ConvertToUnicodeProc = int32_t (*)(const unsigned char*, size_t, unsigned short*, size_t,
                                           const vantic::EncodingInfo*, size_t*);
  using FromUnicodeSizeProc = int32_t (*)(const unsigned short*, size_t,
                                          const vantic::EncodingInfo*, size_t*);
  using ConvertFromUnicodeProc = int32_t (*)(const unsigned short*, size_t, char*, size_t,
                                             const vantic::EncodingInfo*, size_t*);

  static size_t StringLength(const unsigned short* units);
  static size_t ToUnicodeSize(const unsigned char* bytes, size_t length,
                              const vantic::EncodingInfo* encoding);
  // Grows buffer to the decoded size, decodes into it and sets its count.
  static void StringToUnicode(const unsigned char* bytes, size_t length,
                              Buffer<unsigned short>& buffer, const vantic::EncodingInfo* encoding);
  // Bytes of the encoded text plus a terminator.
  static size_t FromUnicodeSize(const unsigned short* units, size_t count,
                                const vantic::EncodingInfo* encoding);
  // Encodes at most capacity - 1 bytes and terminates them; returns the
  // bytes written before the terminator.
  static size_t UnicodeToCString(const unsigned short* units, size_t count, char* destination,
                                 size_t capacity, const vantic::EncodingInfo* encoding);

  static const vantic::EncodingInfo* sDefaultEncoding;
  static ToUnicodeSizeProc sToUnicodeSizeProc;
  static ConvertToUnicodeProc sConvertToUnicodeProc;
  static FromUnicodeSizeProc sFromUnicodeSizeProc;
  static ConvertFromUnicodeProc sConvertFromUnicodeProc;
};

} // namespace vantic_private

#endif
