// What the folder cache tests share: a temporary folder per test, files
// written and read whole, bytes put together by hand in a given byte order,
// and a small JPEG image.
#ifndef CORE_SERVICES_FOLDERCACHE_TESTS_FOLDERCACHETESTSUPPORT_H
#define CORE_SERVICES_FOLDERCACHE_TESTS_FOLDERCACHETESTSUPPORT_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/pixels/Pixels.h"
#include "framework/support/CBlock.h"
#include "framework/text/CString.h"

namespace KelvraCore::test {

using Bytes = std::vector<uint8_t>;

#ifndef CORE_CACHEDB_TESTS_STORETESTSUPPORT_H // which has the same two
inline Tarvo::CString C(const std::string& s) { return Tarvo::CString::FromUTF8(s); }
inline std::string S(const Tarvo::CString& s) { return s.UTF8String(); }
#endif

// A file that can't be opened gives an empty vector, the same as a file of no bytes, so callers
// that care about existence have to test for it separately.
inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes on return, so a cache opened on the next line
// reads these bytes.
inline void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Grows the buffer with zero bytes when the value would end past it, so a field can be patched or
// laid down ahead of the rest. 0x0102 becomes 01 02 when big, else 02 01.
inline void Put16(Bytes& b, size_t at, uint16_t v, bool big) {
  if (b.size() < at + 2)
    b.resize(at + 2);
  b[at + (big ? 0 : 1)] = uint8_t(v >> 8);
  b[at + (big ? 1 : 0)] = uint8_t(v);
}

inline void Put32(Bytes& b, size_t at, uint32_t v, bool big) {
  if (b.size() < at + 4)
    b.resize(at + 4);
  // Byte i counts from the low end of v: when big, the low byte lands at offset 3 and the high
  // byte at 0.
  for (int i = 0; i < 4; ++i)
    b[at + size_t(big ? 3 - i : i)] = uint8_t(v >> (8 * i));
}

// The inverse of Put32, but it doesn't grow the buffer: at + 4 must not exceed the size.
inline uint32_t Get32(const Bytes& b, size_t at, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= uint32_t(b[at + size_t(big ? 3 - i : i)]) << (8 * i);
  return v;
}

// Putting at b.size() forces the growth. Big-endian is the default here because ImageRecord relies
// on it.
inline void Append32(Bytes& b, uint32_t v, bool big = true) { Put32(b, b.size(), v, big); }
inline void Append16(Bytes& b, uint16_t v, bool big = true) { Put16(b, b.size(), v, big); }

/// The 18-byte index header.
inline Bytes IndexHeader(uint32_t version, bool big, uint32_t count, uint32_t size) {
  Bytes b;
  // The first two fields are little-endian whatever big says; the byte at 8 then gives the order
  // of the count and record size after it.
  Put32(b, 0, 0x63616368, false);
  Put32(b, 4, version, false);
  b.resize(10);
  b[8] = big ? 1 : 0;
  b[9] = 0;
  Put32(b, 10, count, big);
  Put32(b, 14, size, big);
  return b;
}

/// A version-21 record at the end of index: UTF-16 name, blocks, in use.
inline void AppendRecord21(Bytes& index, const std::string& name, bool inUse, uint32_t off0,
                           uint32_t size0, uint32_t off1 = 0, uint32_t size1 = 0,
                           bool big = false) {
  // The count in the header isn't touched, so the caller must have passed it to IndexHeader or
  // patch it at offset 10 afterwards.
  const size_t at = index.size();
  index.resize(at + 646);
  Put32(index, at, uint32_t(name.size()), big);
  // Each byte becomes one 16-bit unit, so names should be ASCII. At most 126 fit: 4 + 2 * 126 =
  // 256, where the first block offset starts.
  for (size_t i = 0; i < name.size(); ++i)
    Put16(index, at + 4 + 2 * i, uint8_t(name[i]), big);
  Put32(index, at + 256, off0, big);
  Put32(index, at + 260, off1, big);
  Put32(index, at + 264, size0, big);
  Put32(index, at + 268, size1, big);
  index[at + 324] = inUse ? 1 : 0;
  index[at + 339] = 1;
}

inline Bytes DataHeader() { return Bytes{0x6C, 0x6E, 0x62, 0x74, 0x02, 0x00, 0x00, 0x00}; }

/// A w x h RGB image encoded as JPEG.
inline Bytes MakeJpeg(uint32_t width, uint32_t height) {
  Velmira::PixelsPtr pixels = Velmira::Pixels::Make(width, height, false, Velmira::kRGB,
                                                    Velmira::Pixels::kChunky, false, 0, true);
  EXPECT_TRUE(pixels && pixels->Base());
  // The product wraps at 256, giving varied pixels instead of a flat image.
  for (uint64_t i = 0; i < pixels->ByteCount(); ++i)
    pixels->Base()[i] = uint8_t(i * 7);
  Tarvo::CMemoryBlock block;
  EXPECT_TRUE(pixels->ToJPEGBlock(block));
  const uint8_t* p = static_cast<const uint8_t*>(block.Data());
  return Bytes(p, p + block.Size());
}

/// An image record of kind 2 (or 1) around the JPEG bytes.
inline Bytes ImageRecord(uint32_t width, uint32_t height, const Bytes& jpeg, uint32_t kind = 2) {
  Bytes b;
  Append32(b, kind);
  // Counts what follows this field up to the end of the JPEG, without the closing marker. For 100
  // JPEG bytes, kind 2 stores 120 (five 32-bit fields) and kind 1 stores 128 (six of them and two
  // 16-bit ones).
  Append32(b, uint32_t(jpeg.size()) + (kind == 2 ? 20 : 28));
  Append32(b, 1);
  Append32(b, width);
  Append32(b, height);
  if (kind == 2) {
    Append32(b, uint32_t(jpeg.size()));
    Append32(b, 0);
  } else {
    Append32(b, 0);
    Append32(b, 0);
    Append32(b, uint32_t(jpeg.size()));
    Append16(b, 24);
    Append16(b, 1);
  }
  b.insert(b.end(), jpeg.begin(), jpeg.end());
  Append32(b, 0x08675309);
  return b;
}

/// A temporary folder for one test.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Must be a writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kelvra-foldercache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }

  std::string folder;
};

} // namespace KelvraCore::test

#endif
