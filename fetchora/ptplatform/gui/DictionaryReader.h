//===- fetchora/ptplatform/gui/DictionaryReader.h -------------------------===//
//
// Splits a text dictionary file into lines of UTF-16 units.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_DICTIONARYREADER_H
#define FETCHORA_PTPLATFORM_GUI_DICTIONARYREADER_H

#include "fetchora/ptplatform/gui/UnicodeRun.h"

#include <iosfwd>

namespace vantic_private {

// Reads lines from a stream it does not own. A line is handed out without
// its terminator as a zero-terminated buffer that the reader owns and that
// stays valid until the next call.
class DictionaryReader {
public:
  // Reads the byte-order mark: FF FE gives a reader of little-endian
  // UTF-16, FE FF one of big-endian UTF-16; anything else rewinds the
  // stream and gives a reader of 8-bit text. The caller owns the reader.
  static DictionaryReader* Make(std::istream& stream);

  virtual ~DictionaryReader() = default;
  // The next line, or null at the end of input.
  virtual const unsigned short* ReadALine() = 0;
  // Units of the line last returned.
  size_t LineLength() const { return mLine.Count(); }

protected:
  explicit DictionaryReader(std::istream& stream) : mStream(stream), mLine(256) {}

  std::istream& mStream;
  Buffer<unsigned short> mLine;
};

// UTF-16 in little-endian order, the host's order here. The input ends when
// fewer than two bytes remain or at a zero unit.
class UnicodeReader : public DictionaryReader {
public:
  explicit UnicodeReader(std::istream& stream) : DictionaryReader(stream) {}
  const unsigned short* ReadALine() override;
  // One unit; false at the end of input.
  virtual bool ReadACharacter(unsigned short& unit);

private:
  bool mEnded = false;
};

// UTF-16 in big-endian order.
class ByteSwapUnicodeReader : public UnicodeReader {
public:
  explicit ByteSwapUnicodeReader(std::istream& stream) : UnicodeReader(stream) {}
  bool ReadACharacter(unsigned short& unit) override;
};

// 8-bit text in the system's encoding.
class MultibyteReader : public DictionaryReader {
public:
  explicit MultibyteReader(std::istream& stream) : DictionaryReader(stream), mBytes(256) {}
  const unsigned short* ReadALine() override;

private:
  Buffer<unsigned char> mBytes;
  bool mEnded = false;
};

} // namespace vantic_private

#endif
