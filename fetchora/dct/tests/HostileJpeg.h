// HostileJpeg.h - JPEG streams whose headers claim more than their bytes
// hold, built by hand: one quantisation table, Huffman tables of a single
// one-bit code, and entropy-coded data of zero bits, so that every block
// costs the least a stream can spend on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostile_jpeg {

struct Shape {
  int width = 0, height = 0, components = 1;
  bool progressive = false;
  size_t firstScanBytes = 0;  // entropy-coded bytes of the first scan
  int acScans = 0;            // progressive: scans of the first component's AC band, each one run of EOBs
  size_t padTo = 0;           // the stream's size, reached with a comment; 0: as small as it comes
};

inline void U16(std::vector<uint8_t>& b, unsigned v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

inline std::vector<uint8_t> Build(const Shape& s) {
  std::vector<uint8_t> b = {0xFF, 0xD8};
  b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
  b.insert(b.end(), 64, 1);
  b.insert(b.end(), {0xFF, uint8_t(s.progressive ? 0xC2 : 0xC0)});
  U16(b, 8 + 3 * s.components);
  b.push_back(8);
  U16(b, s.height);
  U16(b, s.width);
  b.push_back(uint8_t(s.components));
  for (int c = 1; c <= s.components; ++c)
    b.insert(b.end(), {uint8_t(c), 0x11, 0x00});
  // DC: category 0 alone; AC: end of block alone (baseline) or a run of
  // 2^14 ends of band, its 14 extra bits zero (progressive).
  for (int table = 0; table < 2; ++table) {
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, uint8_t(table << 4), 1});
    b.insert(b.end(), 15, 0);
    b.push_back(table == 1 && s.progressive ? 0xE0 : 0x00);
  }
  const size_t commentAt = b.size();
  b.insert(b.end(), {0xFF, 0xDA});
  U16(b, 6 + 2 * s.components);
  b.push_back(uint8_t(s.components));
  for (int c = 1; c <= s.components; ++c)
    b.insert(b.end(), {uint8_t(c), 0x00});
  b.insert(b.end(), {0x00, uint8_t(s.progressive ? 0 : 63), 0x00});
  b.insert(b.end(), s.firstScanBytes, 0x00);
  const uint64_t blocks = uint64_t((s.width + 7) / 8) * uint64_t((s.height + 7) / 8);
  const uint64_t runs = (blocks + 16383) / 16384;
  for (int scan = 0; scan < s.acScans; ++scan) {
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00});
    const uint64_t bits = runs * 15;
    b.insert(b.end(), size_t(bits / 8), 0x00);
    if (bits % 8)
      b.push_back(uint8_t(0xFF >> (bits % 8)));
  }
  b.insert(b.end(), {0xFF, 0xD9});
  if (s.padTo >= b.size() + 4) {
    const size_t pad = s.padTo - b.size();
    std::vector<uint8_t> comment = {0xFF, 0xFE, uint8_t((pad - 2) >> 8), uint8_t(pad - 2)};
    comment.resize(pad, ' ');
    b.insert(b.begin() + std::ptrdiff_t(commentAt), comment.begin(), comment.end());
  }
  return b;
}

} // namespace hostile_jpeg
