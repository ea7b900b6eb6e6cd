//===- formats/handlers/tests/ExifTestSupport.h - TIFF and JPEG builders --===//
#ifndef FORMATS_HANDLERS_TESTS_EXIFTESTSUPPORT_H
#define FORMATS_HANDLERS_TESTS_EXIFTESTSUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

namespace exif_test {

/// Little-endian TIFF bytes laid out by hand at chosen offsets.
class TiffBuilder {
public:
  struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value; // inline value or offset
  };

  explicit TiffBuilder(uint16_t magic = 42, uint32_t firstIFD = 8) {
    Put16(0, 0x4949);
    Put16(2, magic);
    Put32(4, firstIFD);
  }
  void Put8(std::size_t at, uint8_t v) {
    Grow(at + 1);
    bytes[at] = char(v);
  }
  void Put16(std::size_t at, uint16_t v) {
    Put8(at, uint8_t(v));
    Put8(at + 1, uint8_t(v >> 8));
  }
  void Put32(std::size_t at, uint32_t v) {
    Put16(at, uint16_t(v));
    Put16(at + 2, uint16_t(v >> 16));
  }
  void PutBytes(std::size_t at, const std::string& data) {
    Grow(at + data.size());
    bytes.replace(at, data.size(), data);
  }
  /// An IFD at offset with its entries and next-IFD offset.
  void IFD(std::size_t at, const std::vector<Entry>& entries, uint32_t next) {
    Put16(at, uint16_t(entries.size()));
    std::size_t p = at + 2;
    for (const Entry& e : entries) {
      Put16(p, e.tag);
      Put16(p + 2, e.type);
      Put32(p + 4, e.count);
      Put32(p + 8, e.value);
      p += 12;
    }
    Put32(p, next);
  }
  std::string bytes;

private:
  void Grow(std::size_t size) {
    if (bytes.size() < size)
      bytes.resize(size, '\0');
  }
};

inline std::string BigEndian16(uint16_t v) { return std::string{char(v >> 8), char(v)}; }
inline std::string BigEndian32(uint32_t v) { return BigEndian16(uint16_t(v >> 16)) + BigEndian16(uint16_t(v)); }

/// A JPEG segment: marker, big-endian length (payload + 2), payload.
inline std::string Segment(uint8_t marker, const std::string& payload) {
  return std::string{char(0xFF), char(marker)} + BigEndian16(uint16_t(payload.size() + 2)) + payload;
}

/// A JPEG of a baseline 4:2:0 frame header and no scan.
inline std::string HeaderOnlyJPEG(uint16_t width, uint16_t height) {
  const std::string table = std::string(1, '\0') + std::string(64, '\1');
  const std::string frame = std::string(1, '\x08') + BigEndian16(height) + BigEndian16(width) +
                            std::string("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
  return std::string("\xFF\xD8", 2) + Segment(0xDB, table) + Segment(0xC0, frame) +
         std::string("\xFF\xD9", 2);
}

/// An image-editor resource: "HWKN", id, name padded to even, size, data padded to even.
inline std::string Resource(int16_t id, const std::string& name, const std::string& data) {
  std::string r = "HWKN" + BigEndian16(uint16_t(id)) + char(name.size()) + name;
  if ((1 + name.size()) % 2)
    r += '\0';
  r += BigEndian32(uint32_t(data.size())) + data;
  if (data.size() % 2)
    r += '\0';
  return r;
}

/// The 28-byte thumbnail header of resources 1036 and 1033 and the JPEG.
inline std::string ThumbnailResourceData(const std::string& jpeg, uint16_t bitsPerPixel = 24, uint32_t format = 1) {
  return BigEndian32(format) + BigEndian32(16) + BigEndian32(8) + BigEndian32(48) + BigEndian32(384) +
         BigEndian32(uint32_t(jpeg.size())) + BigEndian16(bitsPerPixel) + BigEndian16(1) + jpeg;
}

} // namespace exif_test

#endif
