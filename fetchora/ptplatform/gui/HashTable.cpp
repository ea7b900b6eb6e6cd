//===- fetchora/ptplatform/gui/HashTable.cpp ------------------------------===//
//
// The dictionary's hash table, its keys, and the readers of the binary
// dictionary form.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/HashTable.h"

#include "fetchora/ptplatform/gui/DictionaryEntry.h"
#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

namespace vantic_private {

//===-- ByteRunKey ----------------------------------------------------------===//

ByteRunKey::ByteRunKey(const unsigned char* bytes, size_t length, bool copy)
    : mBytes(bytes), mLength(length), mOwned(copy) {
  if (copy) {
    unsigned char* own = length ? new unsigned char[length] : nullptr;
    if (length)
      std::memcpy(own, bytes, length);
    mBytes = own;
  }
}

ByteRunKey::ByteRunKey(const ByteRunKey& other)
    : HashItem(other), mBytes(nullptr), mLength(other.mLength), mOwned(true) {
  unsigned char* own = mLength ? new unsigned char[mLength] : nullptr;
  if (mLength)
    std::memcpy(own, other.mBytes, mLength);
  mBytes = own;
}

ByteRunKey::~ByteRunKey() {
  if (mOwned)
    delete[] mBytes;
}

void ByteRunKey::Serialize(std::ostream& out, bool, const vantic::EncodingInfo*) const {
  out.write(reinterpret_cast<const char*>(mBytes), std::streamsize(mLength));
}

uint32_t ByteRunKey::Hash(uint32_t modulus) const {
  const size_t step = mLength < 5 ? 1 : mLength / 5;
  uint32_t h = 0;
  for (size_t i = 0; i < mLength; i += step)
    h = (h * 32u + mBytes[i]) % modulus;
  return h;
}

bool ByteRunKey::operator==(const HashItem& other) const {
  const auto* key = dynamic_cast<const ByteRunKey*>(&other);
  return key && key->mLength == mLength &&
         (mLength == 0 || std::memcmp(key->mBytes, mBytes, mLength) == 0);
}

//===-- HashTableGeneric ----------------------------------------------------===//

HashTableGeneric::HashTableGeneric() {
  for (HashItem*& head : mBuckets)
    head = nullptr;
}

HashTableGeneric::~HashTableGeneric() {
  if (!mOwnsItems)
    return;
  for (HashItem* item : mBuckets) {
    while (item) {
      HashItem* next = item->mNext;
      delete item;
      item = next;
    }
  }
}

void HashTableGeneric::Insert(HashItem* item) { InsertInBucket(item, item->Hash(kBucketCount)); }

void HashTableGeneric::InsertInBucket(HashItem* item, uint32_t bucket) {
  item->mNext = mBuckets[bucket];
  mBuckets[bucket] = item;
}

HashItem* HashTableGeneric::Find(const HashItem& probe) {
  mFoundBucket = probe.Hash(kBucketCount);
  mFoundPrevious = nullptr;
  for (HashItem* item = mBuckets[mFoundBucket]; item; item = item->mNext) {
    if (*item == probe)
      return item;
    mFoundPrevious = item;
  }
  return nullptr;
}

const HashItem* HashTableGeneric::FindItem(const HashItem& probe) const {
  for (const HashItem* item = mBuckets[probe.Hash(kBucketCount)]; item; item = item->mNext)
    if (*item == probe)
      return item;
  return nullptr;
}

HashItem* HashTableGeneric::Remove(const HashItem& probe) {
  HashItem* item = Find(probe);
  if (!item)
    return nullptr;
  if (mFoundPrevious)
    mFoundPrevious->mNext = item->mNext;
  else
    mBuckets[mFoundBucket] = item->mNext;
  item->mNext = nullptr;
  return item;
}

size_t HashTableGeneric::CountItems() const {
  size_t n = 0;
  for (HashItem* item : mBuckets)
    for (; item; item = item->mNext)
      ++n;
  return n;
}

//===-- Binary readers ------------------------------------------------------===//

namespace {

// Pulls bytes from a stream and knows how many remain, so that no count or
// length read from the file is trusted beyond the bytes behind it.
class ByteSource {
public:
  explicit ByteSource(std::istream& in) : mBuf(in.rdbuf()) {
    const auto here = mBuf->pubseekoff(0, std::ios::cur, std::ios::in);
    const auto end =
        here == std::streampos(-1) ? here : mBuf->pubseekoff(0, std::ios::end, std::ios::in);
    if (here != std::streampos(-1) && end != std::streampos(-1) && end >= here &&
        mBuf->pubseekpos(here, std::ios::in) == here)
      mRemaining = uint64_t(std::streamoff(end) - std::streamoff(here));
    else
      mRemaining = kUnknownCap;
  }

  uint64_t Remaining() const { return mRemaining; }

  bool Read(void* dst, uint64_t n) {
    if (n > mRemaining)
      return false;
    if (n && mBuf->sgetn(static_cast<char*>(dst), std::streamsize(n)) != std::streamsize(n)) {
      mRemaining = 0;
      return false;
    }
    mRemaining -= n;
    return true;
  }
  bool U8(uint8_t& v) { return Read(&v, 1); }
  bool BE16(uint32_t& v) { return Int(v, 2, true); }
  bool BE32(uint32_t& v) { return Int(v, 4, true); }
  bool LE16(uint32_t& v) { return Int(v, 2, false); }
  bool LE32(uint32_t& v) { return Int(v, 4, false); }

private:
  // An unseekable stream is still bounded by what it yields; this only caps
  // single allocations.
  static constexpr uint64_t kUnknownCap = uint64_t(1) << 30;

  bool Int(uint32_t& v, int n, bool bigEndian) {
    unsigned char b[4];
    if (!Read(b, uint64_t(n)))
      return false;
    v = 0;
    for (int i = 0; i < n; ++i)
      v |= uint32_t(b[bigEndian ? i : n - 1 - i]) << (8 * (n - 1 - i));
    return true;
  }

  std::streambuf* mBuf;
  uint64_t mRemaining;
};

// Files one key and value in the stated bucket. Values in UTF-16 are turned
// into native order; 8-bit and UTF-8 values are decoded.
bool InsertDecoded(HashTableGeneric& table, uint32_t bucket, const std::vector<unsigned char>& key,
                   std::vector<unsigned char>& value, int encoding, bool utf16BigEndian) {
  if (bucket >= HashTableGeneric::kBucketCount)
    return false;
  std::unique_ptr<DictionaryEntry> entry;
  if (encoding == 0) {
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
      const unsigned short u = utf16BigEndian
                                   ? static_cast<unsigned short>((value[i] << 8) | value[i + 1])
                                   : static_cast<unsigned short>(value[i] | (value[i + 1] << 8));
      std::memcpy(&value[i], &u, 2);
    }
    entry.reset(new DictionaryEntry(key.data(), key.size(), value.data(), value.size()));
  } else {
    const vantic::EncodingInfo info(
        encoding == vantic::EncodingInfo::kUTF8 ? vantic::EncodingInfo::kUTF8 : 0);
    Buffer<unsigned short> units(value.size() ? value.size() : 1);
    UnicodeUtil::StringToUnicode(value.data(), value.size(), units, &info);
    entry.reset(new DictionaryEntry(key.data(), key.size(),
                                    reinterpret_cast<const unsigned char*>(units.Data()),
                                    units.Count() * 2));
  }
  table.InsertInBucket(entry.release(), bucket);
  return true;
}

} // namespace

template <class Key, class Entry>
bool HashTable<Key, Entry>::Read(std::istream& in, int major, int minor, int encoding) {
  if (major == 1 && minor == 0)
    return read_ver10(in, encoding);
  if (major == 1 && minor == 5)
    return read_ver15(in, encoding);
  return true;
}

template <class Key, class Entry>
bool HashTable<Key, Entry>::read_ver15(std::istream& in, int encoding) {
  ByteSource src(in);
  uint32_t n = 0;
  if (!src.BE32(n))
    return false;
  if (n == 0)
    return true;
  // Each bucket needs at least its cumulative count and its bucket number.
  if (uint64_t(n) * 6 > src.Remaining())
    return false;
  std::vector<uint32_t> cumulative(n);
  for (uint32_t& c : cumulative)
    if (!src.BE32(c))
      return false;
  uint32_t previous = 0;
  for (uint32_t c : cumulative) {
    if (c < previous || (c - previous) % 2 != 0)
      return false;
    previous = c;
  }
  const uint32_t words = cumulative.back();
  if (uint64_t(words) * 4 + uint64_t(n) * 2 > src.Remaining())
    return false;
  std::vector<uint32_t> lengths(words);
  for (uint32_t& w : lengths)
    if (!src.BE32(w))
      return false;
  std::vector<uint32_t> buckets(n);
  for (uint32_t& b : buckets)
    if (!src.BE16(b))
      return false;

  uint32_t word = 0;
  for (uint32_t i = 0; i < n; ++i) {
    for (; word < cumulative[i]; word += 2) {
      const uint32_t keyLength = lengths[word];
      const uint32_t valueLength = lengths[word + 1];
      if (uint64_t(keyLength) + valueLength > src.Remaining())
        return false;
      std::vector<unsigned char> key(keyLength);
      std::vector<unsigned char> value(valueLength);
      if (!src.Read(key.data(), keyLength) || !src.Read(value.data(), valueLength))
        return false;
      if (!InsertDecoded(*this, buckets[i], key, value, encoding, true))
        return false;
    }
  }
  return true;
}

template <class Key, class Entry>
bool HashTable<Key, Entry>::read_ver10(std::istream& in, int encoding) {
  ByteSource src(in);
  uint32_t n = 0;
  if (!src.LE16(n))
    return false;
  if (uint64_t(n) * 6 > src.Remaining())
    return false;
  std::vector<uint32_t> buckets(n);
  std::vector<uint32_t> offsets(n);
  for (uint32_t i = 0; i < n; ++i)
    if (!src.LE16(buckets[i]) || !src.LE32(offsets[i]))
      return false;

  // Bucket i holds the entries between its offset and the next record's.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const int64_t span = int64_t(offsets[i + 1]) - int64_t(offsets[i]);
    int64_t consumed = 0;
    while (consumed < span) {
      uint32_t keyLength = 0;
      if (!src.LE32(keyLength) || keyLength > src.Remaining())
        return false;
      // The key comes before its value's length, so it is read here.
      std::vector<unsigned char> key(keyLength);
      uint32_t valueLength = 0;
      if (!src.Read(key.data(), keyLength) || !src.LE32(valueLength))
        return false;
      if (buckets[i] >= kBucketCount || valueLength > src.Remaining())
        return false;
      std::vector<unsigned char> value(valueLength);
      if (!src.Read(value.data(), valueLength))
        return false;
      if (!InsertDecoded(*this, buckets[i], key, value, encoding, false))
        return false;
      consumed += 8 + int64_t(keyLength) + int64_t(valueLength);
    }
  }
  return true;
}

template class HashTable<ByteRunKey, DictionaryEntry>;

} // namespace vantic_private
