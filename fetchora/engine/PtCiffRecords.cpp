// PtCiffRecords.cpp - the shot date and ISO speed of a Canon CRW from its CIFF heaps.
//
// A CRW is a heap of records: the header (byte order "II" or "MM", its
// length, "HEAPCCDR") is followed by the root heap, which runs to the end
// of the file. A heap ends with the offset of its record table (from the
// heap's start); the table is a 16-bit count and 10-byte entries: a tag,
// a size and an offset. Bits 0xC000 of a tag say where the data lie: 0 in
// the heap (at offset, size bytes), 0x4000 in the entry's own 8 bytes.
// Bits 0x3800 are the data type; types 0x2800 and 0x3000 are heaps
// themselves. The records read: 0x180E (TimeStamp, whose first 32-bit word
// is the camera's clock as seconds since 1970 read as universal time) and
// 0x101C (BaseISO, a 16-bit ISO speed).
#include "fetchora/engine/PtRawBytes.h"
#include "fetchora/engine/PtRawShotDate.h"

namespace {

constexpr int kMaxCiffDepth = 8;
// Entries visited over all heaps: a heap may name one sub-heap many times.
constexpr int kMaxCiffEntries = 1 << 16;

constexpr uint16_t kCiffTimeStamp = 0x180E;
constexpr uint16_t kCiffBaseIso = 0x101C;

struct CiffWalk {
  const PtRawBytes& bytes;
  bool bigEndian;
  int entries = 0;
  unsigned long long stamp = 0;
  long iso = 0;
};

void ReadCiffHeap(CiffWalk& w, uint64_t start, uint64_t length, int depth)
{
  if (depth > kMaxCiffDepth || length < 6 || start > w.bytes.size() || length > w.bytes.size() - start)
    return;
  uint32_t table = 0;
  uint16_t count = 0;
  if (!w.bytes.u32(start + length - 4, w.bigEndian, table) || uint64_t(table) + 2 > length - 4 ||
      !w.bytes.u16(start + table, w.bigEndian, count) || uint64_t(table) + 2 + 10ull * count > length - 4)
    return;
  for (uint32_t i = 0; i < count && w.entries < kMaxCiffEntries; ++i, ++w.entries) {
    const uint64_t entry = start + table + 2 + 10ull * i;
    uint16_t tag = 0;
    uint32_t size = 0, offset = 0;
    if (!w.bytes.u16(entry, w.bigEndian, tag) || !w.bytes.u32(entry + 2, w.bigEndian, size) ||
        !w.bytes.u32(entry + 6, w.bigEndian, offset))
      return;
    const uint16_t place = tag & 0xC000, type = tag & 0x3800, id = tag & 0x3FFF;
    uint64_t data = 0, dataLength = 0;
    if (place == 0x4000) {
      data = entry + 2;
      dataLength = 8;
    } else if (place == 0 && uint64_t(offset) + size <= length) {
      data = start + offset;
      dataLength = size;
    } else {
      continue;
    }
    if (place == 0 && (type == 0x2800 || type == 0x3000)) {
      ReadCiffHeap(w, data, dataLength, depth + 1);
    } else if (id == kCiffTimeStamp && dataLength >= 4 && w.stamp == 0) {
      uint32_t stamp = 0;
      if (w.bytes.u32(data, w.bigEndian, stamp))
        w.stamp = stamp;
    } else if (id == kCiffBaseIso && dataLength >= 2 && w.iso == 0) {
      uint16_t iso = 0;
      if (w.bytes.u16(data, w.bigEndian, iso))
        w.iso = iso;
    }
  }
}

} // namespace

bool PtReadCiffFacts(const PtRawBytes& bytes, PtRawFacts& facts)
{
  char head[14];
  if (!bytes.read(0, head, sizeof head))
    return false;
  const bool big = head[0] == 'M' && head[1] == 'M';
  if (!big && !(head[0] == 'I' && head[1] == 'I'))
    return false;
  uint32_t headerLength = 0;
  if (!bytes.u32(2, big, headerLength) || headerLength < sizeof head || headerLength >= bytes.size())
    return false;
  CiffWalk w{bytes, big};
  ReadCiffHeap(w, headerLength, bytes.size() - headerLength, 0);
  bool found = false;
  long long seconds = 0;
  if (facts.shotDate == 0 && w.stamp != 0 && PtRawShotDate::clockSeconds(w.stamp, seconds)) {
    facts.shotDate = seconds;
    found = true;
  }
  if (facts.isoSpeed == 0 && w.iso != 0) {
    facts.isoSpeed = w.iso;
    found = true;
  }
  return found;
}
