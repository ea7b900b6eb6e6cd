// PtImageCacheable.cpp - cached pictures and their keys.
#include "fetchora/engine/thumbnailcache/PtImageCacheable.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>

XqvCacheKey<32> PtImageCacheable::CreatePrimaryKey(int mediaId, int width, int height, bool quick) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%d+%d+%d (%d)", mediaId, width, height, quick ? 1 : 0);
  return XqvCacheKey<32>(n < 0 ? 0 : n, reinterpret_cast<const unsigned char*>(text));
}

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
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t(INT32_MAX) + 1);
  value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
  out = static_cast<int>(value);
  return true;
}

bool Expect(const char*& p, const char* end, const char* literal) {
  const size_t n = std::strlen(literal);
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
  static const char* const kSeparators[4] = {"", "+", "+", " ("};
  for (int i = 0; i < 4; ++i)
    if (!Expect(p, end, kSeparators[i]) || !ReadInt(p, end, values[i]))
      break;
  if (mediaId)
    *mediaId = values[0];
  if (width)
    *width = values[1];
  if (height)
    *height = values[2];
  if (quick)
    *quick = values[3];
}
