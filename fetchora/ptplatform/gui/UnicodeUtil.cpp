//===- fetchora/ptplatform/gui/UnicodeUtil.cpp ----------------------------===//
//
// Encoding conversion of the string dictionary over Qt's codecs.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantic_private {

namespace {

bool IsUTF8(const vantic::EncodingInfo* encoding) {
  return encoding && encoding->Get() == vantic::EncodingInfo::kUTF8;
}

// Qt sizes are signed; the dictionary never holds a text near that bound.
bool FitsQt(size_t n) { return n <= size_t(std::numeric_limits<int>::max()); }

QString Decode(const unsigned char* bytes, size_t length, const vantic::EncodingInfo* encoding) {
  const char* p = reinterpret_cast<const char*>(bytes);
  return IsUTF8(encoding) ? QString::fromUtf8(p, qsizetype(length))
                          : QString::fromLocal8Bit(p, qsizetype(length));
}

QByteArray Encode(const unsigned short* units, size_t count, const vantic::EncodingInfo* encoding) {
  const QString text(reinterpret_cast<const QChar*>(units), qsizetype(count));
  if (!IsUTF8(encoding))
    return text.toLocal8Bit();
  // Characters that UTF-8 cannot carry (unpaired surrogates) become "?".
  QString clean;
  clean.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      clean.append(c);
      clean.append(text.at(++i));
    } else if (c.isSurrogate()) {
      clean.append(QLatin1Char('?'));
    } else {
      clean.append(c);
    }
  }
  return clean.toUtf8();
}

const int32_t kParm = ZQFourCC("PARM");

} // namespace

namespace UnicodeConversion {

int32_t ToUnicodeSize(const unsigned char* bytes, size_t length,
                      const vantic::EncodingInfo* encoding, size_t* units) {
  if (!FitsQt(length))
    return kParm;
  *units = length ? size_t(Decode(bytes, length, encoding).size()) : 0;
  return 0;
}

int32_t ConvertToUnicode(const unsigned char* bytes, size_t length, unsigned short* destination,
                         size_t capacity, const vantic::EncodingInfo* encoding, size_t* written) {
  if (!FitsQt(length))
    return kParm;
  const QString text = length ? Decode(bytes, length, encoding) : QString();
  if (size_t(text.size()) > capacity)
    return kParm;
  if (!text.isEmpty())
    std::memcpy(destination, text.utf16(), size_t(text.size()) * 2);
  *written = size_t(text.size());
  return 0;
}

int32_t FromUnicodeSize(const unsigned short* units, size_t count,
                        const vantic::EncodingInfo* encoding, size_t* bytes) {
  if (!FitsQt(count))
    return kParm;
  *bytes = (units ? size_t(Encode(units, count, encoding).size()) : 0) + 1;
  return 0;
}

int32_t ConvertFromUnicode(const unsigned short* units, size_t count, char* destination,
                           size_t capacity, const vantic::EncodingInfo* encoding, size_t* written) {
  *written = 0;
  if (!units || capacity == 0)
    return 0;
  if (!FitsQt(count))
    return kParm;
  const QByteArray encoded = Encode(units, count, encoding);
  const size_t n = std::min(size_t(encoded.size()), capacity - 1);
  std::memcpy(destination, encoded.constData(), n);
  *written = n;
  return 0;
}

} // namespace UnicodeConversion

const vantic::EncodingInfo* UnicodeUtil::sDefaultEncoding = nullptr;
UnicodeUtil::ToUnicodeSizeProc UnicodeUtil::sToUnicodeSizeProc = &UnicodeConversion::ToUnicodeSize;
UnicodeUtil::ConvertToUnicodeProc UnicodeUtil::sConvertToUnicodeProc =
    &UnicodeConversion::ConvertToUnicode;
UnicodeUtil::FromUnicodeSizeProc UnicodeUtil::sFromUnicodeSizeProc =
    &UnicodeConversion::FromUnicodeSize;
UnicodeUtil::ConvertFromUnicodeProc UnicodeUtil::sConvertFromUnicodeProc =
    &UnicodeConversion::ConvertFromUnicode;

namespace {

const vantic::EncodingInfo* Effective(const vantic::EncodingInfo* encoding) {
  return encoding ? encoding : UnicodeUtil::sDefaultEncoding;
}

void Check(int32_t status) {
  if (status != 0)
    throw ZQErrException(status);
}

} // namespace

size_t UnicodeUtil::StringLength(const unsigned short* units) {
  size_t n = 0;
  if (units)
    while (units[n])
      ++n;
  return n;
}

size_t UnicodeUtil::ToUnicodeSize(const unsigned char* bytes, size_t length,
                                  const vantic::EncodingInfo* encoding) {
  size_t units = 0;
  Check(sToUnicodeSizeProc(bytes, length, Effective(encoding), &units));
  return units;
}

void UnicodeUtil::StringToUnicode(const unsigned char* bytes, size_t length,
                                  Buffer<unsigned short>& buffer,
                                  const vantic::EncodingInfo* encoding) {
  const size_t size = ToUnicodeSize(bytes, length, encoding);
  buffer.SetCount(0);
  buffer.Reserve(size);
  size_t written = 0;
  Check(sConvertToUnicodeProc(bytes, length, buffer.Data(), buffer.Capacity(), Effective(encoding),
                              &written));
  buffer.SetCount(written);
}

size_t UnicodeUtil::FromUnicodeSize(const unsigned short* units, size_t count,
                                    const vantic::EncodingInfo* encoding) {
  size_t bytes = 0;
  Check(sFromUnicodeSizeProc(units, count, Effective(encoding), &bytes));
  return bytes;
}

size_t UnicodeUtil::UnicodeToCString(const unsigned short* units, size_t count, char* destination,
                                     size_t capacity, const vantic::EncodingInfo* encoding) {
  if (capacity == 0)
    return 0;
  size_t written = 0;
  Check(
      sConvertFromUnicodeProc(units, count, destination, capacity, Effective(encoding), &written));
  destination[written] = '\0';
  return written;
}

} // namespace vantic_private
