//===- formats/handlers/tests/DocumentWriter.h - Editor documents for tests ===//
//
// Writes editor documents in the layout the document library reads (see
// KSQLibrary.h): header, colour-mode data, image resources, a layer section
// whose layer count marks a merged transparency, and the merged image raw,
// PackBits or zip (with or without prediction), version 1 or 2. Samples
// come from a function of plane, x and y (0 to 1).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_TESTS_DOCUMENTWRITER_H
#define FORMATS_HANDLERS_TESTS_DOCUMENTWRITER_H

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace document_test {

// Builds a complete editor document in memory from a plain description and can put it on disk.
// Bytes appends the sections in file order; a section of varying length is first gathered in its
// own string, so that its size can be written ahead of it. Pixels flow from the sample function
// through Row, then go out raw, through PackBits, or through Zip with Predict applied first for
// compression 3. The defaults give a small mid-grey PackBits document, so a test sets just the
// fields it cares about, and the caller keeps those fields consistent because they are written as
// given.
struct Document {
  int version = 1;
  int mode = 3;
  int depth = 8;
  // Counts the extra planes too: setting transparency or extraKinds does not raise it.
  int planes = 3;
  uint32_t width = 16, height = 12;
  // 0 is raw, 1 PackBits, 3 zip with prediction; other values give zip without prediction.
  int compression = 1;
  bool transparency = false;       // the first extra plane is the merged transparency
  std::vector<uint8_t> extraKinds; // display information: 0 alpha, 2 spot
  std::string icc, xmp, palette, thumbnailJPEG;
  double resolution = 0; // pixels per inch; 0: no resource
  std::function<float(int, uint32_t, uint32_t)> sample = [](int, uint32_t, uint32_t) {
    return 0.5f;
  };
};

// Keeps the low 16 bits: 0x12345 is written as 23 45.
inline void Put16(std::string& s, uint32_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v >> 16);
  Put16(s, v & 0xFFFF);
}
inline void Put64(std::string& s, uint64_t v) {
  Put32(s, uint32_t(v >> 32));
  Put32(s, uint32_t(v));
}

inline void Resource(std::string& section, uint16_t id, const std::string& data) {
  section += "HWKN";
  Put16(section, id);
  // The explicit length matters, as a bare literal would end at its first zero and append nothing.
  section += std::string("\0\0", 2);
  // The size leaves out the padding: 5 bytes of data are recorded as 5 and occupy 6.
  Put32(section, uint32_t(data.size()));
  section += data;
  if (data.size() & 1)
    section.push_back('\0');
}

/// One stored row of a plane, big-endian.
inline std::string Row(const Document& d, int plane, uint32_t y) {
  // Rounds up to whole bytes: 10 pixels of depth 1 take (10 + 7) / 8 = 2.
  const size_t rowBytes = (size_t(d.width) * size_t(d.depth) + 7) / 8;
  std::string row(rowBytes, '\0');
  for (uint32_t x = 0; x < d.width; ++x) {
    // Out-of-range samples are clamped, and a NaN becomes 0 because fmax returns its other
    // operand.
    const float v = std::fmin(1.f, std::fmax(0.f, d.sample(plane, x, y)));
    switch (d.depth) {
    case 1:
      // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
      if (v >= 0.5f)
        row[x >> 3] = char(uint8_t(row[x >> 3]) | (0x80 >> (x & 7)));
      break;
    case 16: {
      const uint16_t s = uint16_t(std::lround(v * 65535.f));
      row[x * 2] = char(s >> 8);
      row[x * 2 + 1] = char(s);
      break;
    }
    case 32: {
      uint32_t bits;
      // The float's bits are copied unchanged and shifted out high byte first, so the host's byte
      // order has no effect.
      std::memcpy(&bits, &v, 4);
      for (int b = 0; b < 4; ++b)
        row[x * 4 + size_t(b)] = char(bits >> (24 - 8 * b));
      break;
    }
    default: row[x] = char(uint8_t(std::lround(v * 255.f))); break;
    }
  }
  return row;
}

inline std::string PackBits(const std::string& row) {
  std::string out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i])
      ++run;
    // A run of 3 to 128 becomes 1 - run and the byte: five equal bytes give FC and that byte.
    // Pairs stay literal.
    if (run >= 3) {
      out.push_back(char(int8_t(1 - int(run))));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < row.size() && literal < 128) {
      // A literal stops where three equal bytes begin. As the run test above has ruled that out at
      // i, it holds at least one byte and the loop advances. A A B C C C packs to 02 A A B, FE C.
      if (i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
          row[i + literal] == row[i + literal + 2])
        break;
      ++literal;
    }
    out.push_back(char(literal - 1));
    out.append(row, i, literal);
    i += literal;
  }
  return out;
}

inline std::string Predict(std::string row, int depth, uint32_t width) {
  if (depth == 8) {
    // Going right to left keeps the left neighbour unchanged until it has been subtracted: 10 12
    // 15 becomes 10 2 3. The width must be at least 1.
    for (size_t x = width - 1; x >= 1; --x)
      row[x] = char(uint8_t(row[x]) - uint8_t(row[x - 1]));
  } else if (depth == 16) {
    for (size_t x = width - 1; x >= 1; --x) {
      const uint16_t a = uint16_t(uint8_t(row[x * 2]) << 8 | uint8_t(row[x * 2 + 1]));
      const uint16_t b = uint16_t(uint8_t(row[x * 2 - 2]) << 8 | uint8_t(row[x * 2 - 1]));
      // The subtraction takes whole samples, so a borrow crosses the bytes: 0x0100 - 0x00FF =
      // 0x0001.
      const uint16_t d = uint16_t(a - b);
      row[x * 2] = char(d >> 8);
      row[x * 2 + 1] = char(d);
    }
  } else if (depth == 32) {
    // Bytes are grouped by significance, all the high bytes first, and the differences then run
    // over the whole row, across the group borders too.
    std::string planes(row.size(), '\0');
    for (size_t x = 0; x < width; ++x)
      for (size_t b = 0; b < 4; ++b)
        planes[b * width + x] = row[x * 4 + b];
    for (size_t i = planes.size() - 1; i >= 1; --i)
      planes[i] = char(uint8_t(planes[i]) - uint8_t(planes[i - 1]));
    row = planes;
  }
  return row;
}

inline std::string Zip(const std::string& bytes) {
  // compressBound covers the worst case; compress2 then sets size to the bytes used, and the
  // string is cut to that.
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 6);
  out.resize(size);
  return out;
}

inline std::string Bytes(const Document& d) {
  // Version 2 widens the layer lengths and the zip table to 64 bits and the PackBits row counts to
  // 32; the other lengths keep 32 bits.
  const bool wide = d.version == 2;
  std::string s = "8BVQ";
  Put16(s, uint32_t(d.version));
  s += std::string(6, '\0');
  Put16(s, uint32_t(d.planes));
  Put32(s, d.height);
  Put32(s, d.width);
  Put16(s, uint32_t(d.depth));
  Put16(s, uint32_t(d.mode));
  Put32(s, uint32_t(d.palette.size()));
  s += d.palette;

  std::string resources;
  if (d.resolution > 0) {
    std::string res;
    // Fixed point with 16 fraction bits: 300 is stored as 0x012C0000.
    Put32(res, uint32_t(d.resolution * 65536));
    Put16(res, 1);
    Put16(res, 1);
    Put32(res, uint32_t(d.resolution * 65536));
    Put16(res, 1);
    Put16(res, 1);
    Resource(resources, 1005, res);
  }
  if (!d.icc.empty())
    Resource(resources, 1039, d.icc);
  if (!d.xmp.empty())
    Resource(resources, 1060, d.xmp);
  if (!d.thumbnailJPEG.empty()) {
    std::string t;
    Put32(t, 1);
    Put32(t, 8);
    Put32(t, 8);
    Put32(t, 24);
    Put32(t, 0);
    Put32(t, uint32_t(d.thumbnailJPEG.size()));
    Put16(t, 24);
    Put16(t, 1);
    Resource(resources, 1036, t + d.thumbnailJPEG);
  }
  if (!d.extraKinds.empty()) {
    std::string info;
    Put32(info, 1);
    for (uint8_t kind : d.extraKinds)
      info += std::string(12, '\0') + char(kind);
    Resource(resources, 1077, info);
  }
  Put32(s, uint32_t(resources.size()));
  s += resources;

  std::string layers;
  // The outer length also covers the inner length field: the 4 bytes of info give an outer length
  // of 8 in version 1 and 12 in version 2.
  if (d.transparency) {
    std::string info;
    Put16(info, uint16_t(-1));
    info += std::string(2, '\0');
    if (wide)
      Put64(layers, info.size());
    else
      Put32(layers, uint32_t(info.size()));
    layers += info;
  }
  if (wide)
    Put64(s, layers.size());
  else
    Put32(s, uint32_t(layers.size()));
  s += layers;

  Put16(s, uint32_t(d.compression));
  if (d.compression == 0) {
    for (int p = 0; p < d.planes; ++p)
      for (uint32_t y = 0; y < d.height; ++y)
        s += Row(d, p, y);
  } else if (d.compression == 1) {
    // The row counts of all planes come before the first packed row, hence two strings.
    std::string table, data;
    for (int p = 0; p < d.planes; ++p)
      for (uint32_t y = 0; y < d.height; ++y) {
        const std::string packed = PackBits(Row(d, p, y));
        if (wide)
          Put32(table, uint32_t(packed.size()));
        else
          Put16(table, uint32_t(packed.size()));
        data += packed;
      }
    s += table + data;
  } else {
    std::string table, data;
    for (int p = 0; p < d.planes; ++p) {
      // Each plane is one zip stream with one table entry, while prediction starts afresh on each
      // row.
      std::string plane;
      for (uint32_t y = 0; y < d.height; ++y)
        plane += d.compression == 3 ? Predict(Row(d, p, y), d.depth, d.width) : Row(d, p, y);
      const std::string zipped = Zip(plane);
      if (wide)
        Put64(table, zipped.size());
      else
        Put32(table, uint32_t(zipped.size()));
      data += zipped;
    }
    s += table + data;
  }
  return s;
}

inline void Write(const std::string& path, const Document& d) {
  const std::string bytes = Bytes(d);
  // The temporary stream closes at the end of the statement, so the bytes are handed over before
  // Write returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace document_test

#endif
