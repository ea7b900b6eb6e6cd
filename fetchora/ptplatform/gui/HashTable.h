//===- fetchora/ptplatform/gui/HashTable.h --------------------------------===//
//
// The fixed-size chained hash table of the string dictionary.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_HASHTABLE_H
#define FETCHORA_PTPLATFORM_GUI_HASHTABLE_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace vantic {
class EncodingInfo;
}

namespace vantic_private {

// An item of a bucket chain. Serialising writes the item in the dictionary's
// text form (UTF-16 units in native order) or binary form.
class HashItem {
public:
  HashItem() = default;
  HashItem(const HashItem&) : mNext(nullptr) {}
  HashItem& operator=(const HashItem&) = delete;

  virtual void Serialize(std::ostream& out, bool binary,
                         const vantic::EncodingInfo* encoding) const = 0;
  virtual void SerializeKey(std::ostream& out, bool binary,
                            const vantic::EncodingInfo* encoding) const {
    Serialize(out, binary, encoding);
  }
  virtual void SerializeValue(std::ostream& out, bool binary,
                              const vantic::EncodingInfo* encoding) const {
    Serialize(out, binary, encoding);
  }
  virtual ~HashItem() = default;
  virtual uint32_t Hash(uint32_t modulus) const = 0;
  virtual bool operator==(const HashItem& other) const = 0;

  HashItem* mNext = nullptr;
};

// A key of bytes. With copy false it borrows the caller's bytes, which must
// outlive it (lookup probes); every copy owns its bytes.
class ByteRunKey : public HashItem {
public:
  ByteRunKey(const unsigned char* bytes, size_t length, bool copy);
  ByteRunKey(const ByteRunKey& other);
  ~ByteRunKey() override;

  void Serialize(std::ostream& out, bool binary,
                 const vantic::EncodingInfo* encoding) const override;
  uint32_t Hash(uint32_t modulus) const override;
  bool operator==(const HashItem& other) const override;

  const unsigned char* KeyData() const { return mBytes; }
  size_t KeyLength() const { return mLength; }

private:
  const unsigned char* mBytes;
  size_t mLength;
  bool mOwned;
};

// 1021 bucket heads; never grows. Owns its items (deleted with the table).
class HashTableGeneric {
public:
  static constexpr uint32_t kBucketCount = 1021;

  HashTableGeneric();
  HashTableGeneric(const HashTableGeneric&) = delete;
  HashTableGeneric& operator=(const HashTableGeneric&) = delete;
  virtual ~HashTableGeneric();

  // Puts the item at the head of its key's bucket, without looking for an
  // equal key.
  void Insert(HashItem* item);
  // Puts the item at the head of a stated bucket without hashing (binary
  // files name the bucket). bucket must be below kBucketCount.
  void InsertInBucket(HashItem* item, uint32_t bucket);
  // The first stored item equal to the probe, or null.
  HashItem* Find(const HashItem& probe);
  // The same search without recording where it stopped, so that readers on
  // several threads may share the table.
  const HashItem* FindItem(const HashItem& probe) const;
  // Unlinks and returns what Find gives; the caller deletes it.
  HashItem* Remove(const HashItem& probe);

  size_t CountItems() const;
  HashItem* BucketHead(uint32_t bucket) const { return mBuckets[bucket]; }

private:
  HashItem* mBuckets[kBucketCount];
  uint32_t mFoundBucket = 0;
  HashItem* mFoundPrevious = nullptr;
  bool mOwnsItems = true;
};

// The typed table with the readers of the binary dictionary form.
template <class Key, class Entry> class HashTable : public HashTableGeneric {
public:
  // Reads the body of a binary dictionary of the given version, the stream
  // positioned after the header's three bytes. False on a read error, a
  // short read or an impossible count; entries read before stay.
  bool Read(std::istream& in, int major, int minor, int encoding);

private:
  bool read_ver10(std::istream& in, int encoding);
  bool read_ver15(std::istream& in, int encoding);
};

} // namespace vantic_private

#endif
