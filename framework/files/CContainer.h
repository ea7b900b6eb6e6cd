//===- framework/files/CContainer.h - Typed streams over bytes ------------===//
//
// CStream is the typed layer: numbers of 1, 2, 4 and 8 bytes read and
// written through the virtual Get and Put, in the machine's own byte order
// unless the byte-swap flag is set, in which case every multi-byte value is
// reversed on the way in and out. The stream has no notion of big- or
// little-endian; the owner sets the flag.
//
// CContainer adds one 64-bit position (for reading and writing) and a
// 64-bit length over some storage, with the rule that the position never
// passes the length: reading past the end throws the end-of-data error and
// moves nothing; writing past the end grows the storage. Three storages:
// memory the container owns (CMemoryContainer), a block the caller owns
// and keeps alive (CBlockContainer), an open file fork (CFileContainer).
// Storage failures pass through unchanged and leave position and length
// as they were.
//
// Not synchronised.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CCONTAINER_H
#define FRAMEWORK_FILES_CCONTAINER_H

#include <cstdint>

#include "framework/files/CFilePort.h"
#include "framework/support/CBlock.h"

namespace Tarvo {

class CFile;
class CMemoryContainer;

/// Reverses 8 bytes in place.
void MemSwap8(void* p);
template <int N> void MemSwap(void* p);
template <> inline void MemSwap<8>(void* p) { MemSwap8(p); }

/// The localised key of the end-of-data error.
extern const char* const kEndOfDataError;
/// Throws the end-of-data error.
[[noreturn]] void ThrowEndOfData();

class CStream {
public:
  CStream() = default;
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;
  virtual ~CStream() = default;

  // Storage, in slot order
  virtual void Get(void* data, unsigned long count) = 0;
  virtual void Put(const void* data, unsigned long count) = 0;
  virtual void Skip(uint64_t count) = 0;
  virtual void Pad(uint64_t count) = 0;

  // Bytes and booleans
  int8_t Get_num8();
  uint8_t Get_unum8();
  CStream& operator>>(unsigned char& value);
  bool Get_bool8() { return Get_unum8() != 0; }
  CStream& Put_bool8(bool value);
  CStream& Put_num8(int8_t value) { return PutByte(static_cast<uint8_t>(value)); }
  CStream& Put_unum8(uint8_t value) { return PutByte(value); }

  // 16 bits
  int16_t Get_num16();
  uint16_t Get_unum16();
  CStream& operator>>(unsigned short& value);
  CStream& Put_num16(int16_t value);
  CStream& Put_unum16(uint16_t value);

  // 32 bits
  int32_t Get_num32();
  uint32_t Get_unum32();
  /// A four-character code.
  uint32_t Get_sig32() { return Get_unum32(); }
  CStream& operator>>(uint32_t& value);
  bool Get_bool32() { return Get_unum32() != 0; }
  CStream& Put_num32(int32_t value);
  CStream& Put_unum32(uint32_t value);
  CStream& operator<<(const uint32_t& value) { return Put_unum32(value); }

  // 64 bits
  double Get_float64();

  // One value of N bytes into or from caller memory (the caller's memory
  // is never changed by a write)
  template <int N> CStream& GetType(void* value);
  template <int N> CStream& PutType(const void* value);
  /// One Get of all bytes, then each 16-bit element swapped in place.
  CStream& GetArrayN2(void* values, unsigned long count);
  CStream& PutArrayN2(const void* values, unsigned long count);
  template <int N> CStream& GetArrayN(void* values, unsigned long count) {
    static_assert(N == 2, "arrays of 16-bit elements only");
    return GetArrayN2(values, count);
  }
  template <int N> CStream& PutArrayN(const void* values, unsigned long count) {
    static_assert(N == 2, "arrays of 16-bit elements only");
    return PutArrayN2(values, count);
  }

  // Blocks
  /// size bytes into the block's data at offset (which must fit).
  CStream& GetBlock(CBlock& block, unsigned long offset, unsigned long size);
  /// size bytes into target, which then reads from 0 with this stream's
  /// byte-swap flag.
  CStream& GetBuffer(CMemoryContainer& target, unsigned long size);

  /// Read and written directly by the owner.
  bool fByteSwap = false;

protected:
  /// Bytes left to read, for streams that know it (the maximum otherwise).
  virtual uint64_t Remaining() const { return UINT64_MAX; }

private:
  CStream& PutByte(uint8_t value);
  void GetSwapped(void* value, unsigned long size);
  void PutSwapped(const void* value, unsigned long size);
};

class CContainer : public CStream {
public:
  uint64_t GetLength() const { return fLength; }
  uint64_t GetPosition() const { return fPosition; }

  // CStream
  void Get(void* data, unsigned long count) override;
  void Put(const void* data, unsigned long count) override;
  void Skip(uint64_t count) override;
  void Pad(uint64_t count) override;

  // Storage, in slot order: the storage holds exactly the new length /
  // learns the new position; Read and Write move bytes at the current
  // position without moving it.
  virtual void AdjustLength(uint64_t length) = 0;
  virtual void AdjustPosition(uint64_t position) = 0;
  virtual void Read(void* data, unsigned long count) = 0;
  virtual void Write(const void* data, unsigned long count) = 0;

  /// Shortens or grows; the position follows a shortening.
  void SetLength(uint64_t length);
  /// Past the length: the end-of-data error.
  void SetReadPosition(uint64_t position);
  /// Past the length: the container grows first.
  void SetWritePosition(uint64_t position);

protected:
  CContainer() = default;
  uint64_t Remaining() const override { return fLength - fPosition; }

  uint64_t fLength = 0;
  uint64_t fPosition = 0;
};

class CMemoryContainer : public CContainer {
public:
  explicit CMemoryContainer(unsigned long granularity);

  /// The bytes; its size equals the length between operations.
  CMemoryBlock& Block() { return fBlock; }
  const CMemoryBlock& Block() const { return fBlock; }

  void AdjustLength(uint64_t length) override;
  void AdjustPosition(uint64_t) override {}
  void Read(void* data, unsigned long count) override;
  void Write(const void* data, unsigned long count) override;

private:
  CMemoryBlock fBlock;
};

/// Over a block the caller owns; the block must outlive the container.
class CBlockContainer : public CContainer {
public:
  explicit CBlockContainer(CBlock& block);

  void AdjustLength(uint64_t length) override;
  void AdjustPosition(uint64_t) override {}
  void Read(void* data, unsigned long count) override;
  void Write(const void* data, unsigned long count) override;

private:
  CBlock* fBlock;
};

class CFileContainer : public CContainer {
public:
  /// Opens its own port (a failure propagates and leaves nothing open).
  CFileContainer(const CFile& file, EFileAccess access, EFilePort fork,
                 CFlags<unsigned long> flags = 0);
  /// Over the caller's open port, which it does not own.
  explicit CFileContainer(CFilePort& port);
  ~CFileContainer() override;

  CFilePort& Port() { return *fPort; }

  void AdjustLength(uint64_t length) override;
  void AdjustPosition(uint64_t position) override;
  void Read(void* data, unsigned long count) override;
  void Write(const void* data, unsigned long count) override;

private:
  void Start();

  CFilePort* fPort;
  bool fOwnsPort;
};

/// The reference number of the resource file holding the framework's own
/// resources.
short GetModuleResourcePort();

} // namespace Tarvo

#endif
