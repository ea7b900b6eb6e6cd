//===- common/BinaryStream.h - Binary read and write streams --------------===//
//
// TReadStream and TWriteStream read and write bytes, 16- and 32-bit
// integers, doubles and UTF-16 strings over a framework container, in the
// machine's byte order (little-endian here) or, with byte swapping on,
// reversed (big-endian). A UTF-16 string is a 32-bit count of units that
// includes one terminating 0 unit, the units, and the 0 unit; the empty
// string is a count of 0 alone. On reading, all trailing 0 units are
// dropped, so a count without a terminator reads correctly too.
//
// A stream owns its container only when told so. The streams add no checks
// of their own: reading past the data throws the container's end-of-data
// error, and a string count larger than the bytes that remain ends in that
// error before anything is allocated. One stream belongs to one thread.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_BINARYSTREAM_H
#define COMMON_BINARYSTREAM_H

#include <cstdint>

#include "framework/text/CString.h"

namespace Tarvo {
class CContainer;
class CFile;
class CMemoryBlock;
} // namespace Tarvo

namespace KelvraCommon {

class TReadStream {
public:
  TReadStream(Tarvo::CContainer* container, bool ownsContainer);
  TReadStream(const TReadStream&) = delete;
  TReadStream& operator=(const TReadStream&) = delete;
  virtual ~TReadStream();

  /// Answers the previous setting.
  bool SetByteSwap(bool swap);
  void SeekTo(long long position);
  void SkipBytes(long long count);
  uint64_t GetPosition() const;
  uint64_t GetLength() const;

  void GetBytes(long count, void* data);
  uint8_t GetByte();
  short GetWord();
  long GetLong();
  double GetDouble();
  Tarvo::CString GetUTF16String();

  Tarvo::CContainer* Container() const { return fContainer; }

private:
  bool fByteSwap = false;
  bool fOwnsContainer;
  Tarvo::CContainer* fContainer;
};

class TWriteStream {
public:
  TWriteStream(Tarvo::CContainer* container, bool ownsContainer);
  TWriteStream(const TWriteStream&) = delete;
  TWriteStream& operator=(const TWriteStream&) = delete;
  virtual ~TWriteStream();

  bool SetByteSwap(bool swap);
  uint64_t GetPosition() const;
  /// Past the end, the container grows to the position first.
  void SeekTo(long long position);
  /// The stream keeps no buffer.
  void FlushBuffer() {}

  void PutBytes(long count, const void* data);
  void PutWord(short value);
  /// The low 32 bits of value.
  void PutLong(long value);
  void PutUTF16String(const Tarvo::CString& text);

  Tarvo::CContainer* Container() const { return fContainer; }

private:
  bool fByteSwap = false;
  bool fOwnsContainer;
  Tarvo::CContainer* fContainer;
};

/// A write stream over the caller's block, which grows as it is written
/// and must outlive the stream. The caller deletes the stream.
TWriteStream* MakeWriteMemoryStream(Tarvo::CMemoryBlock& block);
/// A read stream over the file's data fork, read only; a fork that cannot
/// be opened throws its error and leaves nothing allocated. The caller
/// deletes the stream, which closes the file.
TReadStream* MakeReadFileStream(Tarvo::CFile& file);

} // namespace KelvraCommon

#endif
