//===- framework/support/CBlock.h - Growable runs of bytes ----------------===//
//
// A block is a growable run of bytes with a growth granularity. Its
// capacity (what is actually allocated) is the size rounded up to the
// granularity; it is never stored but recomputed from size and
// granularity, which is how the object heap learns what it frees. Storage
// is reallocated only when the capacity changes.
//
// The three storage classes differ only in the allocation family behind
// them: CObjectBlock (small objects, the default of arrays and lists),
// CMemoryBlock (memory blocks: scratch buffers and queues) and
// CPointerBlock (pointers). Allocation failures throw the memory-full
// error and leave the block's data and size as they were.
//
// Offsets and lengths given to the operations must lie within the block.
// Not synchronised: the owner guards a block shared between threads.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_SUPPORT_CBLOCK_H
#define FRAMEWORK_SUPPORT_CBLOCK_H

namespace Tarvo {

class CBlock {
public:
  virtual ~CBlock() = default;

  // Accessors
  void* Data() { return fData; }
  const void* Data() const { return fData; }
  unsigned long Size() const { return fSize; }
  unsigned long Granularity() const { return fGranularity; }
  /// Bytes allocated for the current size.
  unsigned long Capacity() const { return CapacityFor(fSize); }

  // Sizing
  /// Sets the size; with keep the first min(old, new) bytes survive.
  void BaseAlloc(unsigned long size, bool keep);
  /// Frees the storage; the size becomes 0.
  void BaseFree();
  /// Removes length bytes from the end, at most all of them.
  void Shrink(unsigned long length);

  // Contents
  /// Sets the size to size and every byte to value.
  void Allocate(unsigned long size, unsigned char value);
  void Fill(unsigned long offset, unsigned long count, unsigned char value);
  /// Replaces the contents by length bytes from bytes + offset (none are
  /// copied from a null pointer).
  void Assign(const void* bytes, unsigned long offset, unsigned long length);
  void Assign(const CBlock& from, unsigned long offset, unsigned long length);
  /// Inserts length bytes of from (starting at fromOffset) at offset at.
  void Insert(unsigned long at, const CBlock& from, unsigned long fromOffset, unsigned long length);
  void Remove(unsigned long at, unsigned long length);
  /// Moves length bytes at offset at into out (replacing its contents).
  void Extract(unsigned long at, unsigned long length, CBlock& out);

protected:
  CBlock() = default;
  explicit CBlock(unsigned long granularity) : fGranularity(granularity == 0 ? 1 : granularity) {}
  /// Takes only the granularity; the storage classes copy the bytes.
  CBlock(const CBlock& other) : fGranularity(other.fGranularity) {}
  CBlock& operator=(const CBlock&) = delete;

  // Storage, in slot order
  /// (Re)allocates to newCapacity bytes and answers the new data pointer;
  /// with keep the first min(old, new) bytes survive.
  virtual void* BlockAlloc(unsigned long newCapacity, unsigned long oldCapacity, bool keep) = 0;
  /// Frees capacity bytes of storage; the data pointer becomes null.
  virtual void BlockFree(unsigned long capacity) = 0;

  unsigned long CapacityFor(unsigned long size) const;

  void* fData = nullptr;
  unsigned long fSize = 0;
  unsigned long fGranularity = 1;
};

/// Block storage from the small-object heap.
class CObjectBlock : public CBlock {
public:
  CObjectBlock() = default;
  explicit CObjectBlock(unsigned long size);
  CObjectBlock(unsigned long size, unsigned long granularity);
  CObjectBlock(unsigned long count, unsigned char value, unsigned long granularity);
  CObjectBlock(const void* bytes, unsigned long offset, unsigned long length,
               unsigned long granularity);
  CObjectBlock(const CObjectBlock& other);
  ~CObjectBlock() override;
  CObjectBlock& operator=(const CObjectBlock& other);

protected:
  void* BlockAlloc(unsigned long newCapacity, unsigned long oldCapacity, bool keep) override;
  void BlockFree(unsigned long capacity) override;
};

/// Block storage from the memory family.
class CMemoryBlock : public CBlock {
public:
  CMemoryBlock() = default;
  explicit CMemoryBlock(unsigned long size);
  CMemoryBlock(unsigned long size, unsigned long granularity);
  CMemoryBlock(const CMemoryBlock& other);
  ~CMemoryBlock() override;
  CMemoryBlock& operator=(const CMemoryBlock& other);

protected:
  void* BlockAlloc(unsigned long newCapacity, unsigned long oldCapacity, bool keep) override;
  void BlockFree(unsigned long capacity) override;
};

/// Block storage from the pointer family.
class CPointerBlock : public CBlock {
public:
  CPointerBlock() = default;
  explicit CPointerBlock(unsigned long size);
  CPointerBlock(unsigned long size, unsigned long granularity);
  CPointerBlock(const CPointerBlock& other);
  ~CPointerBlock() override;
  CPointerBlock& operator=(const CBlock& other);
  CPointerBlock& operator=(const CPointerBlock& other) {
    return *this = static_cast<const CBlock&>(other);
  }

protected:
  void* BlockAlloc(unsigned long newCapacity, unsigned long oldCapacity, bool keep) override;
  void BlockFree(unsigned long capacity) override;
};

} // namespace Tarvo

#endif
