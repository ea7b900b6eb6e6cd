// PtImageCacheable.cpp - cached pictures, their keys, the generation records and the picture factory.
#include "fetchora/engine/thumbnailcache/PtImageCacheable.h"

#include "fetchora/imagelibrary/imaging/PtImageFile.h"
#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <map>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>

// ParseKey reads this text back, so the two must change together. The longest text, three
// 11-character numbers plus separators and the flag, takes 39 characters, so 64 bytes never
// truncate it. Should formatting fail, the length is 0 and the key is empty rather than built from
// unset bytes.
XqvCacheKey<32> PtImageCacheable::CreatePrimaryKey(int mediaId, int width, int height, bool quick) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%d+%d+%d (%d)", mediaId, width, height, quick ? 1 : 0);
  return XqvCacheKey<32>(n < 0 ? 0 : n, reinterpret_cast<const unsigned char*>(text));
}

// Shifting an unsigned copy fixes the byte order whatever the machine's own is, and keeps negative
// ids well defined. Media 258 gives the bytes 2, 1, 0, 0.
XqvCacheKey<16> PtImageCacheable::CreateSecondaryKey(int mediaId) {
  const uint32_t id = static_cast<uint32_t>(mediaId);
  const unsigned char bytes[4] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                                  static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 24)};
  return XqvCacheKey<16>(4, bytes);
}

namespace {

// Reads an optionally signed decimal at *p, saturated to the range of int;
// false when no digit follows.
bool ReadInt(const char*& p, const char* end, int& out) {
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  if (p >= end || *p < '0' || *p > '9')
    return false;
  int64_t value = 0;
  // The clamp at 2147483648 in each step keeps the next multiplication by 10 well inside 64 bits,
  // however many digits follow. The loop still consumes the whole number, so the separator after
  // it can match.
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t(INT32_MAX) + 1);
  // The running limit is one above INT32_MAX so that -2147483648 survives; a positive 2147483648
  // is cut to 2147483647 here.
  value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
  out = static_cast<int>(value);
  return true;
}

bool Expect(const char*& p, const char* end, const char* literal) {
  const size_t n = std::strlen(literal);
  // The remaining length is compared first because the key has no terminator and memcmp must not
  // read past its end. On a mismatch p stays where it was.
  if (size_t(end - p) < n || std::memcmp(p, literal, n) != 0)
    return false;
  p += n;
  return true;
}

} // namespace

void PtImageCacheable::ParseKey(const XqvCacheKey<32>& key, int* mediaId, int* width, int* height, int* quick) {
  const char* p = reinterpret_cast<const char*>(key.bytes());
  const char* end = p + key.length();
  int values[4] = {0, 0, 0, 0};
  // Each literal stands before its number; the empty first one lets the media id start the key.
  // The loop stops at the first mismatch and the later numbers stay 0: "7+320" gives 7, 320, 0, 0.
  // The closing parenthesis is not examined.
  static const char* const kSeparators[4] = {"", "+", "+", " ("};
  for (int i = 0; i < 4; ++i)
    if (!Expect(p, end, kSeparators[i]) || !ReadInt(p, end, values[i]))
      break;
  // A caller passes null for the numbers it does not want.
  if (mediaId)
    *mediaId = values[0];
  if (width)
    *width = values[1];
  if (height)
    *height = values[2];
  if (quick)
    *quick = values[3];
}

//===-- Pictures ----------------------------------------------------------------===//

PtImageCacheable::PtImageCacheable(const std::string& type) : XqvCacheable(type) {}

PtImageCacheable::PtImageCacheable(const std::string& type, const PtSmartPointer<XqvBuffer>& jpeg) : XqvCacheable(type) {
  encoded_ = jpeg;
  // The result is not examined here: a buffer that does not decode leaves the picture empty, and
  // verify() then returns false.
  PtImageFile::loadJPEGFromBuffer(jpeg, picture_);
}

PtSmartPointer<PtImageCacheable> PtImageCacheable::Create() {
  return PtSmartPointer<PtImageCacheable>(new PtImageCacheable(ObjectType));
}

PtSmartPointer<PtImageCacheable> PtImageCacheable::Create(const PtSmartPointer<XqvBuffer>& jpeg) {
  return PtSmartPointer<PtImageCacheable>(new PtImageCacheable(ObjectType, jpeg));
}

int PtImageCacheable::size() {
  // Rows are rounded up to whole 32-bit words: 161 pixels at 24 bits are 3864 bits, which make 121
  // words or 484 bytes.
  const int64_t rowBytes = (int64_t(picture_.width()) * picture_.getBitsPerPixel() + 31) / 32 * 4;
  // The product is formed in 64 bits and capped, so a huge picture reports INT32_MAX instead of a
  // negative size.
  return int(std::min<int64_t>(rowBytes * picture_.height() * 3, INT32_MAX));
}

bool PtImageCacheable::verify() { return !picture_.isNull(); }

PtSmartPointer<XqvBuffer> PtImageCacheable::encode(bool keep) {
  PtSmartPointer<XqvBuffer> buffer;
  // A picture that is empty or cannot be encoded yields a null buffer, and encoded_ keeps its
  // former value.
  if (!PtImageFile::saveJPEGToBuffer(picture_, buffer))
    return PtSmartPointer<XqvBuffer>();
  if (keep)
    encoded_ = buffer;
  return buffer;
}

//===-- Generation records --------------------------------------------------------===//

namespace {

// Guarded by g_genLock_; never destroyed (see PtImage's pending map).
std::map<XqvCacheKey<32>, PtCacheGenInfo>& KeyInfo() {
  // The map is created on first use and deliberately left allocated, so calls made while statics
  // are being destroyed still find it.
  static auto* map = new std::map<XqvCacheKey<32>, PtCacheGenInfo>;
  return *map;
}

} // namespace

// The record has to be in place before the cache generates the key, because generate() returns
// null without one.
void PtImageThumbnailGenerator::InsertInfo(const XqvCacheKey<32>& key, const PtCacheGenInfo& info) {
  PtMutexLocker lock(PtImageThumbnailGeneratorStatics::g_genLock_);
  KeyInfo()[key] = info;
}

void PtImageThumbnailGenerator::RemoveInfo(const XqvCacheKey<32>& key) {
  PtMutexLocker lock(PtImageThumbnailGeneratorStatics::g_genLock_);
  if (!KeyInfo().empty())
    KeyInfo().erase(key);
}

bool PtImageThumbnailGenerator::FindInfo(const XqvCacheKey<32>& key, PtCacheGenInfo& info) {
  PtMutexLocker lock(PtImageThumbnailGeneratorStatics::g_genLock_);
  auto found = KeyInfo().find(key);
  if (found == KeyInfo().end())
    return false;
  // The record is copied out under the lock, so the caller can go on using it after RemoveInfo has
  // dropped the entry.
  info = found->second;
  return true;
}

//===-- Factory -------------------------------------------------------------------===//

PtSmartPointer<XqvCacheable> PtImageCacheableFactory::generate(const XqvCacheKey<32>& key) {
  PtCacheGenInfo info;
  if (!PtImageThumbnailGenerator::FindInfo(key, info) || info.type != kMediaPicture)
    return PtSmartPointer<XqvCacheable>();
  int mediaId = 0, width = 0, height = 0, quick = 0;
  // Size and quality come from the key, while the record supplies only the path and type.
  PtImageCacheable::ParseKey(key, &mediaId, &width, &height, &quick);
  PtPixmap picture;
  // getThumbnailQuick may write 160 back into a zero width or height. That changes only these
  // locals; the key remains as it was.
  const bool made = quick ? PtImageFile::getThumbnailQuick(info.path, picture, width, height)
                          : PtImageFile::loadImageForDisplay(info.path, width, height, picture);
  if (!made)
    return PtSmartPointer<XqvCacheable>();
  PtSmartPointer<PtImageCacheable> object = PtImageCacheable::Create();
  object->setPicture(picture);
  // Wrapping the raw pointer a second time relies on the reference count living in the object
  // itself.
  return PtSmartPointer<XqvCacheable>(object.get());
}

PtSmartPointer<XqvCacheable> PtImageCacheableFactory::create(const XqvCacheKey<32>&,
                                                             const PtSmartPointer<XqvBuffer>& encoded) {
  // The key is not needed, since the encoded bytes alone determine the picture.
  PtSmartPointer<PtImageCacheable> object = PtImageCacheable::Create(encoded);
  return PtSmartPointer<XqvCacheable>(object.get());
}

std::string PtImageCacheableFactory::type() { return ObjectType; }
