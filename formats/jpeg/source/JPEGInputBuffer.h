// JPEGInputBuffer.h - the read-ahead buffer through which the decoder reads every byte.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <cstdint>

namespace DexJPEG::Impl {

// A buffer over a DexJPEGReader. Refills in whole-capacity reads; larger
// reads go straight to the reader. Does not own the reader's source. The
// block carries 3 bytes of slack past `capacity` for the bit reader.
class JPEGInputBuffer {
 public:
  explicit JPEGInputBuffer(const DexJPEGReader& reader) : fReader(reader) {}
  JPEGInputBuffer(const JPEGInputBuffer&) = delete;
  JPEGInputBuffer& operator=(const JPEGInputBuffer&) = delete;
  ~JPEGInputBuffer() { Free(); }

  // Sets the capacity and makes the block; a failed allocation leaves it null.
  void Allocate(uint32_t capacity);
  void Free();
  // Raises the capacity, keeping the buffered bytes; a failed allocation
  // keeps the block as it is.
  void Grow(uint32_t capacity);

  uint32_t Available() const { return uint32_t(fCount - (fCursor - fBuffer)); }
  const uint8_t* Cursor() const { return fCursor; }
  void Advance(uint32_t n) { fCursor += n; }
  bool More() const { return fMore; }

  // True when at least n bytes are buffered, refilling if the source may still
  // deliver them. Once a refill falls short, requests that the buffered bytes
  // cannot satisfy fail without asking the reader again.
  bool Ensure(uint32_t n);
  // Skips n bytes, asking the reader to skip what is not buffered.
  void Skip(uint32_t n);
  // Copies n bytes out, reading straight from the reader what is not buffered.
  bool Read(uint8_t* destination, uint32_t n);

 private:
  uint8_t* fBuffer = nullptr;
  const uint8_t* fCursor = nullptr;
  DexJPEGReader fReader;
  uint32_t fCapacity = 0;
  uint32_t fCount = 0;
  bool fMore = true;
};

}  // namespace DexJPEG::Impl
