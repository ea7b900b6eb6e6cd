//===- platform/sys/FourCC.h - Four-character codes -----------------------===//
//
// The system names types, creators, selectors and folders by four
// characters packed big-end first into 32 bits ('sysv' is 0x73797376).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_SYS_FOURCC_H
#define PLATFORM_SYS_FOURCC_H

#include <cstdint>

namespace plat {

constexpr uint32_t FourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

} // namespace plat

#endif
