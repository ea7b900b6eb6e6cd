//===- framework/files/CFilePort.h - One open fork of a file --------------===//
//
// CFilePort is one open fork (the data fork, or the resource fork kept in
// extended attributes) of one file, read and written at 64-bit positions.
// It is the one place where the framework opens a file for reading or
// writing. The port keeps no position of its own: the current position is
// the open fork's mark.
//
// Every failure throws CSystemError with the File Manager code; only Close
// and the destructor are silent. A read that runs past the end throws -39
// (after moving what it could); positioning past the end throws -40
// except through SetWritePosition, which first extends the fork with
// zero bytes. A write moves every byte or throws.
//
// Flags: 2 asks the system not to cache (wins over 1), 1 asks it to cache;
// other bits have no effect.
//
// Not synchronised: one port is used by one thread at a time.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_CFILEPORT_H
#define FRAMEWORK_FILES_CFILEPORT_H

#include <cstdint>

#include "framework/runtime/CFlags.h"

namespace Tarvo {

class CFile;

/// 1 opens for reading and writing; anything else for reading only.
enum EFileAccess : int {
  kFileRead = 0,
  kFileReadWrite = 1,
};

/// 1 is the resource fork; anything else the data fork.
enum EFilePort : int {
  kDataFork = 0,
  kResourceFork = 1,
};

class CFilePort {
public:
  enum : unsigned long { kPleaseCache = 1, kDoNotCache = 2 };

  CFilePort() = default;
  /// Opens at once; a failure leaves nothing open and propagates.
  CFilePort(const CFile& file, EFileAccess access, EFilePort fork, CFlags<unsigned long> flags = 0);
  CFilePort(const CFilePort&) = delete;
  CFilePort& operator=(const CFilePort&) = delete;
  virtual ~CFilePort();

  short ForkRefNum() const { return fRefNum; }
  CFlags<unsigned long> Flags() const { return fFlags; }

  // Operations, in slot order
  virtual bool IsOpen() const { return fRefNum != -1; }
  /// Closes any open fork first, then opens.
  virtual void Open(const CFile& file, EFileAccess access, EFilePort fork);
  virtual void Close();
  virtual uint64_t GetLength();
  /// Shortens or extends (with zero bytes).
  virtual void SetLength(uint64_t length);
  virtual uint64_t GetPosition();
  virtual void SetReadPosition(uint64_t position);
  /// Past the end, the fork is first extended to position.
  virtual void SetWritePosition(uint64_t position);
  virtual void SetReadRelative(int64_t offset);
  virtual void SetWriteRelative(int64_t offset);
  virtual void Write(const void* data, unsigned long count);
  virtual void WriteAt(const void* data, unsigned long count, uint64_t position);
  virtual void WriteRelative(const void* data, unsigned long count, int64_t offset);
  virtual void Read(void* data, unsigned long count);
  virtual void ReadAt(void* data, unsigned long count, uint64_t position);
  virtual void ReadRelative(void* data, unsigned long count, int64_t offset);

private:
  uint16_t CacheBits() const;

  short fRefNum = -1;
  CFlags<unsigned long> fFlags;
};

} // namespace Tarvo

#endif
