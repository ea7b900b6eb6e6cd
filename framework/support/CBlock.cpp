//===- framework/support/CBlock.cpp - Growable runs of bytes --------------===//
#include "framework/support/CBlock.h"

#include <cstring>

#include "framework/support/CException.h"
#include "framework/support/Memory.h"

namespace Tarvo {
namespace {

// A private copy of bytes that may live inside the block being changed.
class ScratchCopy {
public:
  // Allocates only for a non-zero length; otherwise Bytes() answers null. Assign and Insert build
  // the copy before they resize, so a throw from MemAlloc here leaves the block untouched.
  ScratchCopy(const void* bytes, unsigned long length) {
    if (length != 0) {
      fBytes = MemAlloc(length, false);
      std::memcpy(fBytes, bytes, length);
    }
  }
  ~ScratchCopy() { MemFree(fBytes); }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  const void* Bytes() const { return fBytes; }

private:
  void* fBytes = nullptr;
};

// Tests where the source begins, against the half-open range from data to data + size. An empty
// block never matches, and neither does a pointer just past the last byte.
bool Overlaps(const void* bytes, const void* data, unsigned long size) {
  auto b = reinterpret_cast<const unsigned char*>(bytes);
  auto d = reinterpret_cast<const unsigned char*>(data);
  return data != nullptr && b >= d && b < d + size;
}

// Compares a with the room left above b, because a + b would already have wrapped by the time it
// could be tested.
unsigned long AddSizes(unsigned long a, unsigned long b) {
  if (a > ~0UL - b)
    throw CSystemError(kMemFullErr);
  return a + b;
}

} // namespace

// Rounds up to a multiple of the granularity: with 16, size 20 has rest 4 and gives 32, while size
// 32 stays 32. The old capacity is recomputed from fSize this way, so fGranularity must not change
// while storage is held.
unsigned long CBlock::CapacityFor(unsigned long size) const {
  if (fGranularity < 2)
    return size;
  unsigned long rest = size % fGranularity;
  return rest == 0 ? size : AddSizes(size, fGranularity - rest);
}

// With granularity 16, going from 20 to 30 bytes only updates fSize, since both need 32; going to
// 33 asks BlockAlloc for 48. fSize is written last, so a throw leaves it describing the old
// storage. Bytes gained by growing are not set to any value here.
void CBlock::BaseAlloc(unsigned long size, bool keep) {
  if (size == 0) {
    BaseFree();
    return;
  }
  if (size == fSize)
    return;
  if (fGranularity < 2) {
    fData = BlockAlloc(size, fSize, keep);
  } else {
    unsigned long oldCapacity = CapacityFor(fSize);
    unsigned long newCapacity = CapacityFor(size);
    if (newCapacity != oldCapacity)
      fData = BlockAlloc(newCapacity, oldCapacity, keep);
  }
  fSize = size;
}

void CBlock::BaseFree() {
  // A non-zero size is the sign that storage is held, so a second call does nothing. The capacity
  // has to be worked out before fSize is cleared.
  if (fSize != 0) {
    BlockFree(CapacityFor(fSize));
    fSize = 0;
  }
}

// The comparison keeps the unsigned subtraction from wrapping: 10 bytes shrunk by 4 leave 6, and
// shrunk by 12 leave 0, which frees the storage.
void CBlock::Shrink(unsigned long length) { BaseAlloc(length >= fSize ? 0 : fSize - length, true); }

void CBlock::Allocate(unsigned long size, unsigned char value) {
  // Nothing needs keeping, as the memset overwrites every byte, including when the size is
  // unchanged and BaseAlloc returns early.
  BaseAlloc(size, false);
  if (size != 0)
    std::memset(fData, value, size);
}

void CBlock::Fill(unsigned long offset, unsigned long count, unsigned char value) {
  if (count != 0)
    std::memset(static_cast<unsigned char*>(fData) + offset, value, count);
}

void CBlock::Assign(const void* bytes, unsigned long offset, unsigned long length) {
  // The offset is added only to a real pointer, so null stays null for the tests below. With a
  // null source the block still takes the new length.
  const unsigned char* src = bytes ? static_cast<const unsigned char*>(bytes) + offset : nullptr;
  if (src != nullptr && Overlaps(src, fData, fSize)) {
    // Reallocating without keep may free the source.
    ScratchCopy copy(src, length);
    BaseAlloc(length, false);
    if (length != 0)
      std::memcpy(fData, copy.Bytes(), length);
    return;
  }
  BaseAlloc(length, false);
  if (src != nullptr && length != 0)
    std::memcpy(fData, src, length);
}

void CBlock::Assign(const CBlock& from, unsigned long offset, unsigned long length) {
  // Passing a part of this same block is allowed: the pointer version detects the overlap and goes
  // through a scratch copy.
  Assign(from.fData, offset, length);
}

void CBlock::Insert(unsigned long at, const CBlock& from, unsigned long fromOffset,
                    unsigned long length) {
  if (length == 0)
    return;
  const unsigned char* src = static_cast<const unsigned char*>(from.fData) + fromOffset;
  // Inserting a block into itself needs the copy, since the resize may move the source and the
  // shift below may overwrite it. For another block the copy has length 0 and allocates nothing.
  ScratchCopy copy(&from == this ? src : nullptr, &from == this ? length : 0);
  if (&from == this)
    src = static_cast<const unsigned char*>(copy.Bytes());
  // Saved because BaseAlloc replaces fSize, and the tail to shift is measured by the old size.
  unsigned long oldSize = fSize;
  BaseAlloc(AddSizes(oldSize, length), true);
  auto* data = static_cast<unsigned char*>(fData);
  // MoveData takes the source first, unlike memmove. Inserting 3 bytes at 2 into 6 moves the 4
  // bytes at 2 up to 5 and opens the gap 2 to 4.
  MoveData(data + at, data + at + length, oldSize - at);
  std::memcpy(data + at, src, length);
}

void CBlock::Remove(unsigned long at, unsigned long length) {
  if (length == 0)
    return;
  auto* data = static_cast<unsigned char*>(fData);
  // The tail moves down before the size drops, or the resize would cut it off. Removing 3 bytes at
  // 2 from 10 moves 5 bytes from 5 to 2 and leaves 7.
  MoveData(data + at + length, data + at, fSize - at - length);
  BaseAlloc(fSize - length, true);
}

void CBlock::Extract(unsigned long at, unsigned long length, CBlock& out) {
  // The copy comes first, so if it throws, nothing has been removed from this block.
  out.Assign(*this, at, length);
  Remove(at, length);
}

// CObjectBlock --------------------------------------------------------------

CObjectBlock::CObjectBlock(unsigned long size) { BaseAlloc(size, false); }
CObjectBlock::CObjectBlock(unsigned long size, unsigned long granularity) : CBlock(granularity) {
  BaseAlloc(size, false);
}
CObjectBlock::CObjectBlock(unsigned long count, unsigned char value, unsigned long granularity)
    : CBlock(granularity) {
  Allocate(count, value);
}
CObjectBlock::CObjectBlock(const void* bytes, unsigned long offset, unsigned long length,
                           unsigned long granularity)
    : CBlock(granularity) {
  Assign(bytes, offset, length);
}
CObjectBlock::CObjectBlock(const CObjectBlock& other) : CBlock(other) {
  // The base constructor took only the granularity, so this block starts empty and gets storage of
  // its own here.
  Assign(other, 0, other.Size());
}
// Must run here: once the base destructor is reached, this class's BlockFree can no longer be
// dispatched to.
CObjectBlock::~CObjectBlock() { BaseFree(); }
// Copies size and bytes, but the target keeps its own granularity, so the two capacities may
// differ.
CObjectBlock& CObjectBlock::operator=(const CObjectBlock& other) {
  if (this != &other)
    Assign(other, 0, other.Size());
  return *this;
}
// The object heap is told the old capacity at each call, so the value passed must be the rounded
// one, not fSize.
void* CObjectBlock::BlockAlloc(unsigned long newCapacity, unsigned long oldCapacity, bool keep) {
  return keep ? ObjResize(fData, oldCapacity, newCapacity)
              : ObjReallocate(fData, oldCapacity, newCapacity);
}
void CObjectBlock::BlockFree(unsigned long capacity) {
  ObjFree(fData, capacity);
  fData = nullptr;
}

// CMemoryBlock --------------------------------------------------------------

CMemoryBlock::CMemoryBlock(unsigned long size) { BaseAlloc(size, false); }
CMemoryBlock::CMemoryBlock(unsigned long size, unsigned long granularity) : CBlock(granularity) {
  BaseAlloc(size, false);
}
CMemoryBlock::CMemoryBlock(const CMemoryBlock& other) : CBlock(other) {
  Assign(other, 0, other.Size());
}
CMemoryBlock::~CMemoryBlock() { BaseFree(); }
CMemoryBlock& CMemoryBlock::operator=(const CMemoryBlock& other) {
  if (this != &other)
    Assign(other, 0, other.Size());
  return *this;
}
// The memory family takes no old size, so that parameter stays unnamed.
void* CMemoryBlock::BlockAlloc(unsigned long newCapacity, unsigned long, bool keep) {
  return keep ? MemResize(fData, newCapacity) : MemReallocate(fData, newCapacity);
}
void CMemoryBlock::BlockFree(unsigned long) {
  MemFree(fData);
  fData = nullptr;
}

// CPointerBlock -------------------------------------------------------------

CPointerBlock::CPointerBlock(unsigned long size) { BaseAlloc(size, false); }
CPointerBlock::CPointerBlock(unsigned long size, unsigned long granularity) : CBlock(granularity) {
  BaseAlloc(size, false);
}
CPointerBlock::CPointerBlock(const CPointerBlock& other) : CBlock(other) {
  Assign(other, 0, other.Size());
}
CPointerBlock::~CPointerBlock() { BaseFree(); }
// Accepts a block of any storage class, since only bytes are copied; the copy assignment in the
// header forwards here.
CPointerBlock& CPointerBlock::operator=(const CBlock& other) {
  if (this != &other)
    Assign(other, 0, other.Size());
  return *this;
}
void* CPointerBlock::BlockAlloc(unsigned long newCapacity, unsigned long, bool keep) {
  return keep ? PtrResize(fData, newCapacity) : PtrReallocate(fData, newCapacity);
}
void CPointerBlock::BlockFree(unsigned long) {
  PtrFree(fData);
  fData = nullptr;
}

} // namespace Tarvo
