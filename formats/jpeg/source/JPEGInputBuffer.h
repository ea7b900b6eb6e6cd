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
  // keeps the block as it is, and so does a source that has already
  // given its last byte (a small file read whole by the first refill).
  void Grow(uint32_t capacity);

  uint32_t Available() const { return uint32_t(fCount - (fCursor - fBuffer)); }
  const uint8_t* Cursor() const { return fCursor; }
  void Advance(uint32_t n) { fCursor += n; }
  bool More() const { return fMore; }

  // True when at least n bytes are buffered, refilling if the source may still
  // deliver them. Once a refill falls short, requests that the buffered bytes
  // cannot satisfy fail without asking the reader again.
  bool Ensure(uint32_t n) { return Available() >= n || Refill(n); }
  // The first marker among the buffered bytes from `from` (a position at or
  // after the cursor) on: a 0xFF followed by anything but 0, or a 0xFF that
  // is the last byte buffered; the end of the buffered bytes when there is
  // none. Kept until the buffered bytes change, so asking again as the
  // cursor moves towards it costs nothing.
  const uint8_t* MarkerAhead(const uint8_t* from) {
    return fMarker && from >= fMarkerFrom && from <= fMarker ? fMarker : FindMarker(from);
  }
  // Skips n bytes, asking the reader to skip what is not buffered.
  void Skip(uint32_t n);
  // Copies n bytes out, reading straight from the reader what is not buffered.
  bool Read(uint8_t* destination, uint32_t n);

 private:
  bool Refill(uint32_t n);
  const uint8_t* FindMarker(const uint8_t* from);
  void Changed() { fMarker = nullptr; }

  uint8_t* fBuffer = nullptr;
  const uint8_t* fCursor = nullptr;
  DexJPEGReader fReader;
  uint32_t fCapacity = 0;
  uint32_t fCount = 0;
  bool fMore = true;
  bool fSourceEnded = false;  // a read answered that nothing is left
  // What MarkerAhead found, scanning from fMarkerFrom; null when unknown.
  const uint8_t* fMarkerFrom = nullptr;
  const uint8_t* fMarker = nullptr;
};

}  // namespace DexJPEG::Impl
