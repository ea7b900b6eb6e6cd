//===- fetchora/ptplatform/gui/DictionaryReader.cpp -----------------------===//
//
// Line readers of UTF-16 and 8-bit dictionary files.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/DictionaryReader.h"

#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <istream>

namespace vantic_private {

DictionaryReader* DictionaryReader::Make(std::istream& stream) {
  std::streambuf* buf = stream.rdbuf();
  const auto start = buf->pubseekoff(0, std::ios::cur, std::ios::in);
  unsigned char bom[2] = {0, 0};
  const std::streamsize got = buf->sgetn(reinterpret_cast<char*>(bom), 2);
  if (got == 2 && bom[0] == 0xFF && bom[1] == 0xFE)
    return new UnicodeReader(stream);
  if (got == 2 && bom[0] == 0xFE && bom[1] == 0xFF)
    return new ByteSwapUnicodeReader(stream);
  if (start != std::streampos(-1))
    buf->pubseekpos(start, std::ios::in);
  return new MultibyteReader(stream);
}

bool UnicodeReader::ReadACharacter(unsigned short& unit) {
  unsigned char b[2];
  if (mStream.rdbuf()->sgetn(reinterpret_cast<char*>(b), 2) != 2)
    return false;
  unit = static_cast<unsigned short>(b[0] | (b[1] << 8));
  return true;
}

bool ByteSwapUnicodeReader::ReadACharacter(unsigned short& unit) {
  if (!UnicodeReader::ReadACharacter(unit))
    return false;
  unit = UnicodeChar::ByteSwap(unit);
  return true;
}

const unsigned short* UnicodeReader::ReadALine() {
  mLine.Clear();
  unsigned short u = 0;
  while (!mEnded) {
    if (!ReadACharacter(u) || u == 0) {
      mEnded = true;
      break;
    }
    if (u == 0x000A || u == 0x000D || u == 0x2028 || u == 0x2029) {
      mLine.Append(0);
      mLine.SetCount(mLine.Count() - 1);
      return mLine.Data();
    }
    mLine.Append(u);
  }
  if (mLine.Count() == 0)
    return nullptr;
  mLine.Append(0);
  mLine.SetCount(mLine.Count() - 1);
  return mLine.Data();
}

const unsigned short* MultibyteReader::ReadALine() {
  mBytes.Clear();
  std::streambuf* buf = mStream.rdbuf();
  while (!mEnded) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      mEnded = true;
      break;
    }
    if (c == '\n' || c == '\r')
      break;
    if (c == 0) {
      if (mBytes.Count())
        break;
      mEnded = true;
      break;
    }
    mBytes.Append(static_cast<unsigned char>(c));
  }
  if (mEnded && mBytes.Count() == 0)
    return nullptr;
  UnicodeUtil::StringToUnicode(mBytes.Data(), mBytes.Count(), mLine, nullptr);
  mLine.Append(0);
  mLine.SetCount(mLine.Count() - 1);
  return mLine.Data();
}

} // namespace vantic_private
