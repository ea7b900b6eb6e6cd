// JPEGInputBuffer.cpp - read-ahead buffer over the caller's reader.
#include "formats/jpeg/source/JPEGInputBuffer.h"

#include "formats/jpeg/source/JPEGAllocator.h"

#include <cstring>

namespace DexJPEG::Impl {

void JPEGInputBuffer::Allocate(uint32_t capacity) {
  Changed();
  fCapacity = capacity;
  if (capacity > 0 && !fBuffer) {
    fBuffer = static_cast<uint8_t*>(HostTryAllocate(uint64_t(capacity) + 3, true));
    if (fBuffer) std::memset(fBuffer + capacity, 0, 3);
    fCursor = fBuffer;
    fCount = 0;
  }
}

void JPEGInputBuffer::Grow(uint32_t capacity) {
  if (!fBuffer || capacity <= fCapacity || fSourceEnded) return;
  auto* block = static_cast<uint8_t*>(HostTryAllocate(uint64_t(capacity) + 3, true));
  if (!block) return;
  std::memset(block + capacity, 0, 3);
  Changed();
  const uint32_t available = Available();
  if (available) std::memcpy(block, fCursor, available);
  HostRelease(fBuffer, true);
  fBuffer = block;
  fCursor = block;
  fCount = available;
  fCapacity = capacity;
}

void JPEGInputBuffer::Free() {
  Changed();
  HostRelease(fBuffer, true);
  fBuffer = nullptr;
  fCursor = nullptr;
  fCount = 0;
}

bool JPEGInputBuffer::Refill(uint32_t n) {
  uint32_t available = fBuffer ? Available() : 0;
  if (available >= n) return true;
  if (!fMore || !fBuffer) return false;
  Changed();
  if (available) std::memmove(fBuffer, fCursor, available);
  bool readOk = true;
  while (available < fCapacity && readOk) {
    uint32_t got = 0;
    readOk = fReader.read && fReader.read(fReader.userData, fBuffer + available, fCapacity - available, &got) != 0;
    if (got > fCapacity - available) got = fCapacity - available;  // a reader that overstates its count
    available += got;
  }
  fCursor = fBuffer;
  fCount = available;
  fMore = available >= n;
  fSourceEnded = !readOk;
  return fMore;
}

void JPEGInputBuffer::Skip(uint32_t n) {
  uint32_t available = fBuffer ? Available() : 0;
  if (available >= n) {
    fCursor += n;
    return;
  }
  if (fReader.skip) fReader.skip(fReader.userData, n - available);
  Changed();
  fCursor = fBuffer;
  fCount = 0;
}

bool JPEGInputBuffer::Read(uint8_t* destination, uint32_t n) {
  uint32_t available = fBuffer ? Available() : 0;
  if (available >= n) {
    std::memcpy(destination, fCursor, n);
    fCursor += n;
    return true;
  }
  if (available) std::memcpy(destination, fCursor, available);
  uint32_t done = available;
  bool ok = fReader.read != nullptr;
  while (ok && done < n) {
    uint32_t got = 0;
    ok = fReader.read(fReader.userData, destination + done, n - done, &got) != 0;
    if (got > n - done) got = n - done;
    if (got == 0) break;
    done += got;
  }
  Changed();
  fCursor = fBuffer;
  fCount = 0;
  return done == n;
}

const uint8_t* JPEGInputBuffer::FindMarker(const uint8_t* from) {
  const uint8_t* end = fBuffer + fCount;
  const uint8_t* q = from;
  while (q < end) {
    const void* ff = std::memchr(q, 0xFF, size_t(end - q));
    if (!ff) {
      q = end;
      break;
    }
    q = static_cast<const uint8_t*>(ff);
    if (q + 1 == end || q[1] != 0) break;
    q += 2;  // a stuffed data byte
  }
  if (q > end) q = end;
  fMarkerFrom = from;
  fMarker = q;
  return q;
}

}  // namespace DexJPEG::Impl
