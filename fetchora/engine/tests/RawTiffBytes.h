// RawTiffBytes.h - the bytes of a small TIFF-based raw file (as a DNG, CR2 or NEF starts) for tests.
#ifndef FETCHORA_ENGINE_TESTS_RAWTIFFBYTES_H
#define FETCHORA_ENGINE_TESTS_RAWTIFFBYTES_H

#include <cstdint>
#include <string>
#include <vector>

// A little-endian TIFF of one 1 x 1 grey pixel whose first directory has
// DateTime (when dateTime is not null) and an EXIF directory with
// DateTimeOriginal (when original is not null); each text is written in
// 20 bytes as EXIF keeps it.
inline std::string RawTiffBytes(const char* dateTime, const char* original)
{
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  std::vector<Entry> ifd0 = {{0x0100, 3, 1, 1}, {0x0101, 3, 1, 1}, {0x0102, 3, 1, 8}, {0x0103, 3, 1, 1},
                             {0x0106, 3, 1, 1}, {0x0111, 4, 1, 0}, {0x0115, 3, 1, 1}, {0x0116, 3, 1, 1},
                             {0x0117, 4, 1, 1}};
  if (dateTime)
    ifd0.push_back({0x0132, 2, 20, 0});
  if (original)
    ifd0.push_back({0x8769, 4, 1, 0});
  const uint32_t ifd0Size = 2 + 12 * static_cast<uint32_t>(ifd0.size()) + 4;
  const uint32_t exifAt = 8 + ifd0Size;
  const uint32_t exifSize = original ? 2 + 12 + 4 : 0;
  uint32_t next = exifAt + exifSize;
  const uint32_t dateAt = next;
  next += dateTime ? 20 : 0;
  const uint32_t originalAt = next;
  next += original ? 20 : 0;
  const uint32_t pixelAt = next;
  for (Entry& e : ifd0) {
    if (e.tag == 0x0111)
      e.value = pixelAt;
    else if (e.tag == 0x0132)
      e.value = dateAt;
    else if (e.tag == 0x8769)
      e.value = exifAt;
  }
  std::string out("II\x2a\x00\x08\x00\x00\x00", 8);
  auto u16 = [&](uint32_t v) { out.push_back(char(v & 0xFF)), out.push_back(char(v >> 8 & 0xFF)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  auto entry = [&](const Entry& e) {
    u16(e.tag), u16(e.type), u32(e.count);
    if (e.type == 3)
      u16(e.value), u16(0);
    else
      u32(e.value);
  };
  u16(static_cast<uint32_t>(ifd0.size()));
  for (const Entry& e : ifd0)
    entry(e);
  u32(0);
  if (original) {
    u16(1);
    entry({0x9003, 2, 20, originalAt});
    u32(0);
  }
  auto text = [&](const char* t) {
    std::string s(t);
    s.resize(20, '\0');
    out += s;
  };
  if (dateTime)
    text(dateTime);
  if (original)
    text(original);
  out.push_back('\x80');
  return out;
}

#endif
