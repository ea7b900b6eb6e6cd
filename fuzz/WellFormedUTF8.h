//===- fuzz/WellFormedUTF8.h - Telling well-formed UTF-8 apart -------------===//
//
// The program's strings take malformed UTF-8 as it comes: a lead byte takes
// the bytes after it into one character, whatever they are. Targets that
// ask a text to come back whole ask it only of well-formed input.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstddef>
#include <string>

inline bool WellFormedUTF8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size())
      return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    i += n;
  }
  return true;
}
