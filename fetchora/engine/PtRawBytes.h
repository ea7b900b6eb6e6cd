// PtRawBytes.h - bounded reads of a raw file's records, for the raw readers (internal).
#ifndef FETCHORA_ENGINE_PTRAWBYTES_H
#define FETCHORA_ENGINE_PTRAWBYTES_H

#include <cstddef>
#include <cstdint>
#include <string>

struct PtRawFacts;

// An open file read at given offsets; every read is checked against its
// size and fails rather than read short. Does not own the descriptor.
class PtRawBytes {
public:
  PtRawBytes(int fd, uint64_t size) : mFd(fd), mSize(size) {}
  uint64_t size() const { return mSize; }
  // n bytes at offset into out; false when they are not all in the file.
  bool read(uint64_t offset, void* out, std::size_t n) const;
  bool u16(uint64_t offset, bool bigEndian, uint16_t& v) const;
  bool u32(uint64_t offset, bool bigEndian, uint32_t& v) const;

private:
  int mFd;
  uint64_t mSize;
};

// The records of a TIFF structure whose header starts at base and whose
// offsets count from there (the whole file, or a block inside it up to
// end): IFD0 and its EXIF directory. Fills what facts lack; true when it
// found a date or an ISO speed.
bool PtReadTiffFacts(const PtRawBytes& bytes, uint64_t base, uint64_t end, PtRawFacts& facts);

// The records of a Canon CRW: the CIFF heaps from the file's header on
// (PtCiffRecords.cpp). True when it found a date or an ISO speed.
bool PtReadCiffFacts(const PtRawBytes& bytes, PtRawFacts& facts);

#endif
