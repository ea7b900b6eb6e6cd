//===- framework/files/CFilePort.cpp - One open fork of a file ------------===//
#include "framework/files/CFilePort.h"

#include <climits>

#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "platform/fs/PlatFS.h"

namespace Tarvo {
namespace {

// Turns port calls into platform fork calls on one reference number, where -1 means closed.
// Statuses go through RSThrow, so a failed call leaves as an exception; only the status of closing
// is dropped. Read and Write work at the fork's own mark, so the At and Relative forms first move
// that mark and then call them. Absolute positions pass through FilePortOffset, which throws above
// INT64_MAX instead of letting the value turn into a negative offset.
int64_t FilePortOffset(uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX))
    RSThrow(plat::fs::kPosErr);
  return static_cast<int64_t>(position);
}

} // namespace

CFilePort::CFilePort(const CFile& file, EFileAccess access, EFilePort fork,
                     CFlags<unsigned long> flags)
    : fFlags(flags) {
  // A destructor does not run for an object whose constructor threw, so the port is closed here
  // before the exception goes on. Virtual calls made here reach CFilePort's own Open and Close,
  // not a subclass's.
  try {
    Open(file, access, fork);
  } catch (...) {
    Close();
    throw;
  }
}

CFilePort::~CFilePort() { CFilePort::Close(); }

uint16_t CFilePort::CacheBits() const {
  if (fFlags.Any(kDoNotCache))
    return plat::fs::kNoCache;
  if (fFlags.Any(kPleaseCache))
    return plat::fs::kPleaseCache;
  return 0;
}

void CFilePort::Open(const CFile& file, EFileAccess access, EFilePort fork) {
  Close();
  // The number goes into a local first. fRefNum changes only once RSThrow has returned, so a
  // failed open leaves the port closed.
  int16_t refNum = -1;
  RSThrow(plat::fs::OpenFork(file.Ref(), fork == kResourceFork,
                             access == kFileReadWrite ? plat::fs::kRdWrPerm : plat::fs::kRdPerm,
                             refNum));
  fRefNum = refNum;
}

void CFilePort::Close() {
  if (fRefNum == -1)
    return;
  plat::fs::CloseFork(fRefNum);
  fRefNum = -1;
}

uint64_t CFilePort::GetLength() {
  uint64_t size = 0;
  RSThrow(plat::fs::GetForkSize(fRefNum, size));
  return size;
}

void CFilePort::SetLength(uint64_t length) {
  RSThrow(plat::fs::SetForkSize(fRefNum, plat::fs::kFSFromStart, FilePortOffset(length)));
}

uint64_t CFilePort::GetPosition() {
  uint64_t position = 0;
  RSThrow(plat::fs::GetForkPosition(fRefNum, position));
  return position;
}

void CFilePort::SetReadPosition(uint64_t position) {
  RSThrow(plat::fs::SetForkPosition(fRefNum, plat::fs::kFSFromStart, FilePortOffset(position)));
}

void CFilePort::SetWritePosition(uint64_t position) {
  uint64_t size = 0;
  RSThrow(plat::fs::GetForkSize(fRefNum, size));
  // With a 60-byte fork, position 100 first sets the size to 100 and then the mark; position 60
  // extends nothing.
  if (position > size)
    RSThrow(plat::fs::SetForkSize(fRefNum, plat::fs::kFSFromStart, FilePortOffset(position)));
  RSThrow(plat::fs::SetForkPosition(fRefNum, plat::fs::kFSFromStart, FilePortOffset(position)));
}

void CFilePort::SetReadRelative(int64_t offset) {
  RSThrow(plat::fs::SetForkPosition(fRefNum, plat::fs::kFSFromMark, offset));
}

void CFilePort::SetWriteRelative(int64_t offset) {
  const uint64_t position = GetPosition();
  // The size of a negative offset is built as -(offset + 1) + 1 because negating INT64_MIN
  // directly would overflow. At position 10, an offset of -10 gives 10 and passes, while -11 gives
  // 11 and throws.
  if (offset < 0 && static_cast<uint64_t>(-(offset + 1)) + 1 > position)
    RSThrow(plat::fs::kPosErr);
  // Unsigned addition wraps, so a converted negative offset subtracts: 10 with -4 gives 6.
  SetWritePosition(position + static_cast<uint64_t>(offset));
}

void CFilePort::Write(const void* data, unsigned long count) {
  RSThrow(plat::fs::WriteFork(fRefNum, plat::fs::kFSAtMark | CacheBits(), 0, count, data, nullptr));
}

void CFilePort::WriteAt(const void* data, unsigned long count, uint64_t position) {
  SetWritePosition(position);
  Write(data, count);
}

void CFilePort::WriteRelative(const void* data, unsigned long count, int64_t offset) {
  SetWriteRelative(offset);
  Write(data, count);
}

void CFilePort::Read(void* data, unsigned long count) {
  RSThrow(plat::fs::ReadFork(fRefNum, plat::fs::kFSAtMark | CacheBits(), 0, count, data, nullptr));
}

void CFilePort::ReadAt(void* data, unsigned long count, uint64_t position) {
  SetReadPosition(position);
  Read(data, count);
}

void CFilePort::ReadRelative(void* data, unsigned long count, int64_t offset) {
  SetReadRelative(offset);
  Read(data, count);
}

} // namespace Tarvo
