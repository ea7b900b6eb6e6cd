// Crc32Test.cpp - the copy's CRC-32 gives zlib's value at every length, start and continuation.
#include "fetchora/engine/copy/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

uint32_t Zlib(uint32_t crc, const unsigned char* data, std::size_t size)
{
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

// Lengths about the folding's steps (16 and 64 bytes), each from every
// start within a vector's alignment, from 0 and continued from a value.
TEST(CopyCrc32, GivesZlibsValueAtEveryLengthAndStart)
{
  std::mt19937 random(7);
  std::vector<unsigned char> data(3 * 1024 * 1024 + 64);
  for (unsigned char& b : data)
    b = static_cast<unsigned char>(random());
  const std::size_t lengths[] = {0,   1,   15,  16,  17,  63,  64,  65,   79,   80,   127,
                                 128, 129, 191, 255, 256, 257, 1000, 4095, 4096, 65537, 3 * 1024 * 1024};
  for (std::size_t length : lengths)
    for (std::size_t start = 0; start < 16; ++start)
      for (uint32_t from : {0u, 0xdeadbeefu}) {
        const unsigned char* at = data.data() + start;
        ASSERT_EQ(VerifiedCopy::Crc32(from, at, length), Zlib(from, at, length))
            << "length " << length << " start " << start << " from " << from;
      }
  // All ones and all zeros, where a slip in the register's complement shows.
  for (unsigned char fill : {0x00, 0xff}) {
    const std::vector<unsigned char> same(4096 + 7, fill);
    EXPECT_EQ(VerifiedCopy::Crc32(0, same.data(), same.size()), Zlib(0, same.data(), same.size()));
  }
  // Pieces of any size continue one another.
  uint32_t pieces = 0;
  std::size_t done = 0;
  for (std::size_t piece : {3u, 64u, 100u, 1u, 70000u, 16u, 1048576u})
    pieces = VerifiedCopy::Crc32(pieces, data.data() + done, piece), done += piece;
  EXPECT_EQ(pieces, Zlib(0, data.data(), done));
}

} // namespace
