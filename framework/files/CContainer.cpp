//===- framework/files/CContainer.cpp - Typed streams over bytes ----------===//
#include "framework/files/CContainer.h"

#include <cstring>

#include "framework/files/CVolEntry.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/Memory.h"

namespace Tarvo {
namespace {

void Reverse(unsigned char* p, unsigned long size) {
  for (unsigned long i = 0, j = size - 1; i < j; ++i, --j) {
    unsigned char t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

// Reads or writes bytes of a block at a position, growing it for writes.
void BlockRead(const CBlock& block, uint64_t position, void* data, unsigned long count) {
  std::memcpy(data, static_cast<const unsigned char*>(block.Data()) + position, count);
}

void BlockWrite(CBlock& block, uint64_t position, const void* data, unsigned long count) {
  const uint64_t end = position + count;
  if (end < position || end > ~0UL)
    throw CSystemError(kMemFullErr);
  if (block.Size() < end)
    block.BaseAlloc(static_cast<unsigned long>(end), true);
  MoveData(data, static_cast<unsigned char*>(block.Data()) + position, count);
}

void BlockResize(CBlock& block, uint64_t length) {
  if (length > ~0UL)
    throw CSystemError(kMemFullErr);
  if (length == 0)
    block.BaseFree();
  else
    block.BaseAlloc(static_cast<unsigned long>(length), true);
}

} // namespace

const char* const kEndOfDataError = "$$$/Tarvo/Container/Error/EndOfData=The end of data was "
                                    "reached while reading from a container.";

void ThrowEndOfData() { throw CError(kEndOfDataError, false, true); }

void MemSwap8(void* p) { Reverse(static_cast<unsigned char*>(p), 8); }

// CStream ------------------------------------------------------------------------------

void CStream::GetSwapped(void* value, unsigned long size) {
  Get(value, size);
  if (fByteSwap)
    Reverse(static_cast<unsigned char*>(value), size);
}

void CStream::PutSwapped(const void* value, unsigned long size) {
  unsigned char copy[8];
  std::memcpy(copy, value, size);
  if (fByteSwap)
    Reverse(copy, size);
  Put(copy, size);
}

CStream& CStream::PutByte(uint8_t value) {
  Put(&value, 1);
  return *this;
}

int8_t CStream::Get_num8() { return static_cast<int8_t>(Get_unum8()); }

uint8_t CStream::Get_unum8() {
  uint8_t v;
  Get(&v, 1);
  return v;
}

CStream& CStream::operator>>(unsigned char& value) {
  Get(&value, 1);
  return *this;
}

CStream& CStream::Put_bool8(bool value) { return PutByte(value ? 1 : 0); }

int16_t CStream::Get_num16() { return static_cast<int16_t>(Get_unum16()); }

uint16_t CStream::Get_unum16() {
  uint16_t v;
  GetSwapped(&v, 2);
  return v;
}

CStream& CStream::operator>>(unsigned short& value) {
  GetSwapped(&value, 2);
  return *this;
}

CStream& CStream::Put_num16(int16_t value) {
  PutSwapped(&value, 2);
  return *this;
}

CStream& CStream::Put_unum16(uint16_t value) {
  PutSwapped(&value, 2);
  return *this;
}

int32_t CStream::Get_num32() { return static_cast<int32_t>(Get_unum32()); }

uint32_t CStream::Get_unum32() {
  uint32_t v;
  GetSwapped(&v, 4);
  return v;
}

CStream& CStream::operator>>(uint32_t& value) {
  GetSwapped(&value, 4);
  return *this;
}

CStream& CStream::Put_num32(int32_t value) {
  PutSwapped(&value, 4);
  return *this;
}

CStream& CStream::Put_unum32(uint32_t value) {
  PutSwapped(&value, 4);
  return *this;
}

double CStream::Get_float64() {
  double v;
  GetSwapped(&v, 8);
  return v;
}

template <int N> CStream& CStream::GetType(void* value) {
  GetSwapped(value, N);
  return *this;
}

template <int N> CStream& CStream::PutType(const void* value) {
  PutSwapped(value, N);
  return *this;
}

template CStream& CStream::GetType<2>(void*);
template CStream& CStream::GetType<4>(void*);
template CStream& CStream::GetType<8>(void*);
template CStream& CStream::PutType<2>(const void*);
template CStream& CStream::PutType<4>(const void*);
template CStream& CStream::PutType<8>(const void*);

CStream& CStream::GetArrayN2(void* values, unsigned long count) {
  if (count == 0)
    return *this;
  if (count > ~0UL / 2)
    ThrowEndOfData();
  Get(values, count * 2);
  if (fByteSwap) {
    auto* p = static_cast<unsigned char*>(values);
    for (unsigned long i = 0; i < count; ++i)
      Reverse(p + 2 * i, 2);
  }
  return *this;
}

CStream& CStream::PutArrayN2(const void* values, unsigned long count) {
  if (count == 0)
    return *this;
  if (count > ~0UL / 2)
    throw CSystemError(kMemFullErr);
  if (!fByteSwap) {
    Put(values, count * 2);
    return *this;
  }
  const auto* p = static_cast<const unsigned char*>(values);
  for (unsigned long i = 0; i < count; ++i)
    PutSwapped(p + 2 * i, 2);
  return *this;
}

CStream& CStream::GetBlock(CBlock& block, unsigned long offset, unsigned long size) {
  Get(static_cast<unsigned char*>(block.Data()) + offset, size);
  return *this;
}

CStream& CStream::GetBuffer(CMemoryContainer& target, unsigned long size) {
  // A size read from outside data is checked before anything is allocated.
  if (size > Remaining())
    ThrowEndOfData();
  target.SetLength(size);
  if (size != 0)
    Get(target.Block().Data(), size);
  target.SetReadPosition(0);
  target.fByteSwap = fByteSwap;
  return *this;
}

// CContainer ------------------------------------------------------------------------------

void CContainer::Get(void* data, unsigned long count) {
  if (count == 0)
    return;
  if (count > fLength - fPosition)
    ThrowEndOfData();
  Read(data, count);
  fPosition += count;
}

void CContainer::Put(const void* data, unsigned long count) {
  if (count == 0)
    return;
  if (fPosition + count < fPosition)
    throw CSystemError(kMemFullErr);
  Write(data, count);
  fPosition += count;
  if (fPosition > fLength)
    fLength = fPosition;
}

void CContainer::SetReadPosition(uint64_t position) {
  if (position == fPosition)
    return;
  if (position > fLength)
    ThrowEndOfData();
  AdjustPosition(position);
  fPosition = position;
}

void CContainer::Skip(uint64_t count) {
  if (count > fLength - fPosition)
    ThrowEndOfData();
  SetReadPosition(fPosition + count);
}

void CContainer::SetWritePosition(uint64_t position) {
  if (position == fPosition)
    return;
  if (position > fLength) {
    AdjustLength(position);
    fLength = position;
  }
  AdjustPosition(position);
  fPosition = position;
}

void CContainer::Pad(uint64_t count) {
  if (fPosition + count < fPosition)
    throw CSystemError(kMemFullErr);
  SetWritePosition(fPosition + count);
}

void CContainer::SetLength(uint64_t length) {
  if (length == fLength)
    return;
  AdjustLength(length);
  fLength = length;
  if (fPosition > length)
    fPosition = length;
}

// Memory and block containers ---------------------------------------------------------------

CMemoryContainer::CMemoryContainer(unsigned long granularity) : fBlock(0, granularity) {}

void CMemoryContainer::AdjustLength(uint64_t length) { BlockResize(fBlock, length); }
void CMemoryContainer::Read(void* data, unsigned long count) {
  BlockRead(fBlock, fPosition, data, count);
}
void CMemoryContainer::Write(const void* data, unsigned long count) {
  BlockWrite(fBlock, fPosition, data, count);
}

CBlockContainer::CBlockContainer(CBlock& block) : fBlock(&block) { fLength = block.Size(); }

void CBlockContainer::AdjustLength(uint64_t length) { BlockResize(*fBlock, length); }
void CBlockContainer::Read(void* data, unsigned long count) {
  BlockRead(*fBlock, fPosition, data, count);
}
void CBlockContainer::Write(const void* data, unsigned long count) {
  BlockWrite(*fBlock, fPosition, data, count);
}

// File containers --------------------------------------------------------------------------------

CFileContainer::CFileContainer(const CFile& file, EFileAccess access, EFilePort fork,
                               CFlags<unsigned long> flags)
    : fPort(new CFilePort(file, access, fork, flags)), fOwnsPort(true) {
  try {
    Start();
  } catch (...) {
    delete fPort;
    throw;
  }
}

CFileContainer::CFileContainer(CFilePort& port) : fPort(&port), fOwnsPort(false) { Start(); }

CFileContainer::~CFileContainer() {
  if (fOwnsPort)
    delete fPort;
}

void CFileContainer::Start() {
  fLength = fPort->GetLength();
  fPosition = 0;
  fPort->SetReadPosition(0);
}

void CFileContainer::AdjustLength(uint64_t length) { fPort->SetLength(length); }
void CFileContainer::AdjustPosition(uint64_t position) { fPort->SetReadPosition(position); }
void CFileContainer::Read(void* data, unsigned long count) {
  fPort->ReadAt(data, count, fPosition);
}
void CFileContainer::Write(const void* data, unsigned long count) {
  fPort->WriteAt(data, count, fPosition);
}

short GetModuleResourcePort() { return GetResourceRefNum(); }

} // namespace Tarvo
