// XqvCacheFile.cpp - encoding the cache file's headers and reading a file back with every field checked.
#include "fetchora/engine/xqvcache/XqvCacheFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace XqvCacheFile {

// Encodes the headers of the cache file and loads an existing file into Contents through a
// caller's Reader. Read checks the file header, then follows the chain of extents from offset 16
// and files each slot under free headers or decoded entries. Extents and non-empty data blocks are
// noted in one list of ranges; after the chain ends that list is sorted to find overlaps and
// derive the free space. The first failed check ends the load with a reason, and out may then be
// partly filled.
const unsigned char kMagic[8] = {'X', 'Q', 'V', 'C', 'A', 'C', 'H', 'E'};

uint32_t Get32(const unsigned char* p) {
  // Widened before the shift, since a top byte of 0x80 or more shifted by 24 would not fit an int.
  // Bytes 10 00 04 00 give 0x40010, which is 262160.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

void Put32(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

void MakeFileHeader(unsigned char out[kFileHeaderSize]) {
  std::memcpy(out, kMagic, 8);
  Put32(out + 8, kVersion);
  Put32(out + 12, 0);
}

void MakeExtentHeader(unsigned char out[kExtentHeaderSize], uint32_t firstEntry, uint32_t next) {
  Put32(out, kEntryHeaderSize);
  Put32(out + 4, kEntriesPerExtent);
  Put32(out + 8, firstEntry);
  Put32(out + 12, next);
}

void EntryHeader::encode(unsigned char out[kEntryHeaderSize]) const {
  // Clears the first two bytes, which decode requires to be zero. Both keys are copied at full
  // width, as XqvCacheKey keeps the bytes past its length zero.
  std::memset(out, 0, kEntryHeaderSize);
  out[2] = static_cast<unsigned char>(key.length());
  out[3] = static_cast<unsigned char>(secondary.length());
  std::memcpy(out + 4, key.bytes(), 32);
  std::memcpy(out + 36, secondary.bytes(), 16);
  Put32(out + 52, dataOffset);
  Put32(out + 56, dataLength);
  Put32(out + 60, allocated);
}

namespace {

bool AllZero(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i])
      return false;
  return true;
}

bool Fail(std::string* why, const std::string& reason) {
  if (why)
    *why = reason;
  return false;
}

} // namespace

bool EntryHeader::decode(const unsigned char in[kEntryHeaderSize]) {
  const int keyLength = in[2];
  const int secondaryLength = in[3];
  // Lengths are checked first because the next test uses them as offsets and in the count 32 -
  // keyLength.
  if (Get16(in) != 0 || keyLength > 32 || secondaryLength > 16)
    return false;
  if (!AllZero(in + 4 + keyLength, 32 - keyLength) || !AllZero(in + 36 + secondaryLength, 16 - secondaryLength))
    return false;
  key.setKey_(keyLength, in + 4);
  secondary.setKey_(secondaryLength, in + 36);
  dataOffset = Get32(in + 52);
  dataLength = Get32(in + 56);
  allocated = Get32(in + 60);
  return dataLength <= allocated;
}

// An entry that Read accepts cannot look free, as its data offset must be at least 16.
bool IsFreeSlot(const unsigned char slot[kEntryHeaderSize]) { return AllZero(slot, kEntryHeaderSize); }

bool Read(int64_t fileSize, const Reader& read, Contents& out, std::string* why) {
  out = Contents();
  if (fileSize < kFileHeaderSize)
    return Fail(why, "shorter than the file header");
  if (fileSize > kMaxFileSize)
    return Fail(why, "larger than 32-bit offsets reach");
  unsigned char fileHeader[kFileHeaderSize];
  if (!read(0, kFileHeaderSize, fileHeader))
    return Fail(why, "file header unreadable");
  if (std::memcmp(fileHeader, kMagic, 8) != 0 || Get32(fileHeader + 8) != kVersion || Get32(fileHeader + 12) != 0)
    return Fail(why, "not a cache file of this version");

  // Ranges that extents and data blocks occupy, to find overlaps and gaps.
  std::vector<std::pair<int64_t, int64_t>> used;
  std::map<XqvCacheKey<32>, int> seen;
  std::unique_ptr<unsigned char[]> extent(new unsigned char[kExtentSize]);
  // A file of only the 16-byte header is valid and empty; with one byte more, a whole extent must
  // follow at 16.
  int64_t offset = fileSize > kFileHeaderSize ? kFileHeaderSize : 0;
  while (offset != 0) {
    if (offset + kExtentSize > fileSize)
      return Fail(why, "extent beyond the end of the file");
    if (!read(offset, kExtentSize, extent.get()))
      return Fail(why, "extent unreadable");
    const unsigned char* h = extent.get();
    const uint32_t next = Get32(h + 12);
    if (Get32(h) != kEntryHeaderSize || Get32(h + 4) != kEntriesPerExtent || Get32(h + 8) != offset + kExtentHeaderSize)
      return Fail(why, "bad extent header");
    // Extents only chain forwards, so the walk ends.
    if (next != 0 && (int64_t(next) < offset + kExtentSize || int64_t(next) + kExtentSize > fileSize))
      return Fail(why, "bad next-extent offset");
    out.extents.push_back({int(offset), Get32(h + 8), next});
    used.emplace_back(offset, offset + kExtentSize);
    for (int i = 0; i < kEntriesPerExtent; ++i) {
      const unsigned char* slot = h + kExtentHeaderSize + i * kEntryHeaderSize;
      const int slotOffset = int(offset + kExtentHeaderSize + i * kEntryHeaderSize);
      if (IsFreeSlot(slot)) {
        out.freeHeaders.push_back(slotOffset);
        continue;
      }
      EntryHeader entry;
      if (!entry.decode(slot))
        return Fail(why, "bad entry header");
      // 64-bit sums, because offset and length may each be near 2^32 and would wrap in 32 bits.
      const int64_t start = entry.dataOffset;
      const int64_t end = start + int64_t(entry.allocated);
      if (start < kFileHeaderSize || end > fileSize)
        return Fail(why, "data block outside the file");
      if (!seen.emplace(entry.key, slotOffset).second)
        return Fail(why, "primary key recorded twice");
      // An empty block takes no space; recorded, it would count as an overlap if its offset lay
      // inside another range.
      if (end > start)
        used.emplace_back(start, end);
      out.entries.emplace_back(slotOffset, entry);
    }
    offset = next;
  }

  // The sweep compares a range only with the end of the one before, which works only in offset
  // order.
  std::sort(used.begin(), used.end());
  int64_t covered = kFileHeaderSize;
  for (const auto& [start, end] : used) {
    if (start < covered)
      return Fail(why, "overlapping extents or data blocks");
    // With an extent at 16 to 262176 and a block at 262276 to 262376 in a file of 262400 bytes,
    // the gaps are (262176, 100) and, after the loop, (262376, 24).
    if (start > covered)
      out.freeSpace.emplace_back(int(covered), int(start - covered));
    covered = end;
  }
  if (fileSize > covered)
    out.freeSpace.emplace_back(int(covered), int(fileSize - covered));
  out.endOfFile = fileSize;
  return true;
}

} // namespace XqvCacheFile
