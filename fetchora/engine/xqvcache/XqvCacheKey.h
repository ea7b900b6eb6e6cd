// XqvCacheKey.h - the fixed-size keys of the object cache: 32-byte primary and 16-byte secondary keys.
#ifndef FETCHORA_ENGINE_XQVCACHE_XQVCACHEKEY_H
#define FETCHORA_ENGINE_XQVCACHE_XQVCACHEKEY_H

#include <algorithm>
#include <cstring>

// A key of at most N bytes: a length and N bytes, zero after the length.
// Keys are equal when length and bytes are; a shorter key orders first, keys
// of one length order bytewise (unsigned). This order is the one of every
// map of the cache and of the key lists it hands out.
template <int N> class XqvCacheKey {
public:
  enum { kCapacity = N };

  XqvCacheKey() { std::memset(bytes_, 0, N); }
  XqvCacheKey(int length, const unsigned char* bytes) { setKey_(length, bytes); }

  // Copies length bytes (at most N; a negative length counts as 0) and zeroes the rest.
  void setKey_(int length, const unsigned char* bytes) {
    length_ = std::clamp(length, 0, N);
    for (int i = 0; i < N; ++i)
      bytes_[i] = i < length_ && bytes ? bytes[i] : 0;
  }

  int length() const { return length_; }
  const unsigned char* bytes() const { return bytes_; }

  bool operator==(const XqvCacheKey& other) const {
    return length_ == other.length_ && std::memcmp(bytes_, other.bytes_, static_cast<size_t>(length_)) == 0;
  }
  bool operator!=(const XqvCacheKey& other) const { return !(*this == other); }
  bool operator<(const XqvCacheKey& other) const {
    if (length_ != other.length_)
      return length_ < other.length_;
    return std::memcmp(bytes_, other.bytes_, static_cast<size_t>(length_)) < 0;
  }

private:
  int length_ = 0;
  unsigned char bytes_[N];
};

#endif
