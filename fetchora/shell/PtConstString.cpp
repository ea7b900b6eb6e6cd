// PtConstString.cpp - UTF-8 to owned UTF-16 constant strings.
#include "fetchora/shell/PtConstString.h"

#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cstring>

namespace {

// Converts UTF-8 text into a heap buffer that each string object owns alone. Copying goes through
// one helper that duplicates the units with their terminator and passes null through, so a copy of
// an empty string is empty too.
unsigned short* CopyUnits(const unsigned short* s)
{
  if (!s)
    return nullptr;
  const unsigned int n = ptucslen(s);
  auto* copy = new unsigned short[n + 1];
  std::memcpy(copy, s, (n + 1) * sizeof(unsigned short));
  return copy;
}

} // namespace

PtConstString::PtConstString(const char* utf8)
{
  if (!utf8)
    return;
  const unsigned int bytes = static_cast<unsigned int>(std::strlen(utf8));
  // Never more units than bytes, plus the terminator.
  mBuffer = new unsigned short[bytes + 1];
  UTF8ToUTF16HostEndian(reinterpret_cast<const unsigned char*>(utf8), bytes, mBuffer);
}

PtConstString::PtConstString(const PtConstString& other) : mBuffer(CopyUnits(other.mBuffer)) {}

PtConstString& PtConstString::operator=(const PtConstString& other)
{
  if (this != &other) {
    // The copy is made before the old buffer is freed, so this string keeps its text if the
    // allocation throws.
    unsigned short* copy = CopyUnits(other.mBuffer);
    delete[] mBuffer;
    mBuffer = copy;
  }
  return *this;
}

PtConstString::~PtConstString()
{
  delete[] mBuffer;
}
