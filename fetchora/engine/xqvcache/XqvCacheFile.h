// XqvCacheFile.h - the object cache file's layout, and the checked reader that loads an existing file.
//
// All integers are 32-bit little-endian; offsets and lengths count bytes
// from the start of the file. The file begins with a 16-byte file header
// ("XQVCACHE", version 1, 0), then holds chained extents of entry headers
// and the data blocks of the entries, in any order:
//
//   extent (262160 bytes): entry header size 64, headers in the extent 4096,
//   offset of its first entry header (its own offset + 16), offset of the
//   next extent (0 for the last), then 4096 entry header slots.
//
//   entry header (64 bytes): 0 (2 bytes), primary key length (1 byte, 0 to
//   32), secondary key length (1 byte, 0 to 16), primary key (32 bytes) and
//   secondary key (16 bytes) each zero after its length, data offset, data
//   length, allocated length. A slot of 64 zero bytes is free.
//
// The reader trusts nothing: every extent and entry header, offset and
// length is checked against the file's size, extents must chain forwards,
// data blocks may overlap neither an extent nor each other, and a primary
// key may occur once. Space that no extent or block covers is free.
#ifndef FETCHORA_ENGINE_XQVCACHE_XQVCACHEFILE_H
#define FETCHORA_ENGINE_XQVCACHE_XQVCACHEFILE_H

#include "fetchora/engine/xqvcache/XqvCacheKey.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace XqvCacheFile {

constexpr int kFileHeaderSize = 16;
constexpr int kEntryHeaderSize = 64;
constexpr int kEntriesPerExtent = 4096;
constexpr int kExtentHeaderSize = 16;
constexpr int kExtentSize = kExtentHeaderSize + kEntriesPerExtent * kEntryHeaderSize; // 262160
constexpr uint32_t kVersion = 1;
// Offsets are 32-bit in the file and int in memory.
constexpr int64_t kMaxFileSize = INT32_MAX;
extern const unsigned char kMagic[8];

uint32_t Get32(const unsigned char* p);
uint16_t Get16(const unsigned char* p);
void Put32(unsigned char* p, uint32_t value);

// The 16 bytes that open a cache file.
void MakeFileHeader(unsigned char out[kFileHeaderSize]);
// The 16-byte header of an extent.
void MakeExtentHeader(unsigned char out[kExtentHeaderSize], uint32_t firstEntry, uint32_t next);

// One entry header as stored.
struct EntryHeader {
  XqvCacheKey<32> key;
  XqvCacheKey<16> secondary;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  uint32_t allocated = 0;

  void encode(unsigned char out[kEntryHeaderSize]) const;
  // False when the bytes are not a well-formed header (a free slot is not one).
  bool decode(const unsigned char in[kEntryHeaderSize]);
};

bool IsFreeSlot(const unsigned char slot[kEntryHeaderSize]);

// What the reader found in a valid file.
struct Contents {
  struct Extent {
    int offset;
    uint32_t firstEntry;
    uint32_t next;
  };
  std::vector<Extent> extents;                     // in chain order
  std::vector<std::pair<int, EntryHeader>> entries; // (header offset, header)
  std::vector<int> freeHeaders;                     // free slots in file order
  std::vector<std::pair<int, int>> freeSpace;       // (offset, length) in offset order
  int64_t endOfFile = 0;
};

// Reads length bytes at offset into out; false when it cannot.
typedef std::function<bool(int64_t offset, int length, unsigned char* out)> Reader;

// Loads a file of fileSize bytes. False, with the reason, when it is not a
// valid cache file.
bool Read(int64_t fileSize, const Reader& read, Contents& out, std::string* why);

} // namespace XqvCacheFile

#endif
