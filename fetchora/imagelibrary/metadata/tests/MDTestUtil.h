// Test helpers: a started support layer, byte builders for TIFF and JPEG data, and pools over
// memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"
#include "fetchora/support/ZQStream.h"

using Bytes = std::vector<uint8_t>;

// The path of a file kept beside the tests (in tests/data), wherever the
// program runs from.
inline std::string TestData(const std::string& name) { return std::string(METADATA_TEST_DATA "/") + name; }

// The bytes of such a file. One that cannot be read ends the test with its
// name (gtest reports the exception), rather than leave it to go on with
// nothing.
inline Bytes TestDataBytes(const std::string& name) {
  std::ifstream in(TestData(name), std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read the test file " + TestData(name));
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MetadataTest : public ::testing::Test {
protected:
  void SetUp() override {
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
    InitMDPool(&pool);
  }
  void TearDown() override {
    MDDestroyMetadata(&pool);
    if (stream != nullptr)
      stream->procs->fClose(stream);
    ZQShutdown();
  }

  // Reads `bytes` (kept by the fixture) with `reader` into `pool`.
  int Read(const Bytes& bytes, int (*reader)(_t_ZQStmRec*, _t_MetadataPool*, int32_t)) {
    MDDestroyMetadata(&pool);
    if (stream != nullptr)
      stream->procs->fClose(stream);
    data = bytes;
    stream = CharVecZQStmOpen(data.data(), static_cast<long>(data.size()), true);
    return reader(stream, &pool, static_cast<int32_t>(data.size()));
  }

  _t_MetadataItem* Find(const char* ns, const char* name) {
    _t_MetadataItem* item = nullptr;
    GetMDProp(&pool, ns, name, nullptr, nullptr, &item);
    return item;
  }

  std::string Text(const char* ns, const char* name) {
    _t_MetadataItem* item = Find(ns, name);
    return item != nullptr ? item->text : "<absent>";
  }

  _t_MetadataPool pool{};
  _t_ZQStmRec* stream = nullptr;
  Bytes data;
};

inline void Put16(Bytes& b, uint32_t v, bool be) {
  uint8_t x[2];
  SetEndian2T(x, v, be ? 1 : 0);
  b.insert(b.end(), x, x + 2);
}

inline void Put32(Bytes& b, uint32_t v, bool be) {
  uint8_t x[4];
  SetEndian4T(x, v, be ? 1 : 0);
  b.insert(b.end(), x, x + 4);
}

// One directory entry; `data` in file order. `ifdRef` >= 0 makes the value
// the offset of that directory.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  Bytes data;
  int ifdRef = -1;
};

struct TiffDir {
  std::vector<TiffEntry> entries;
  int next = -1;        // index of the next directory, or
  uint32_t rawNext = 0; // this raw next offset
};

inline TiffEntry Short(bool be, uint16_t tag, std::vector<uint32_t> values) {
  TiffEntry e{tag, 3, static_cast<uint32_t>(values.size()), {}};
  for (uint32_t v : values)
    Put16(e.data, v, be);
  return e;
}
inline TiffEntry Long(bool be, uint16_t tag, uint32_t value) {
  TiffEntry e{tag, 4, 1, {}};
  Put32(e.data, value, be);
  return e;
}
inline TiffEntry Ascii(uint16_t tag, const std::string& text) {
  TiffEntry e{tag, 2, static_cast<uint32_t>(text.size() + 1), Bytes(text.begin(), text.end())};
  e.data.push_back(0);
  return e;
}
inline TiffEntry Rational(bool be, uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values,
                          uint16_t type = 5) {
  TiffEntry e{tag, type, static_cast<uint32_t>(values.size()), {}};
  for (auto [n, d] : values) {
    Put32(e.data, n, be);
    Put32(e.data, d, be);
  }
  return e;
}
inline TiffEntry Undef(uint16_t tag, Bytes bytes) {
  return TiffEntry{tag, 7, static_cast<uint32_t>(bytes.size()), bytes};
}
inline TiffEntry Pointer(uint16_t tag, int ifd) { return TiffEntry{tag, 4, 1, Bytes(4, 0), ifd}; }

// A TIFF stream: header, `lead` (bytes no directory describes), then each directory
// followed by its out-of-line values.
inline Bytes BuildTiff(bool be, const std::vector<TiffDir>& dirs, const Bytes& lead = {}) {
  std::vector<uint32_t> at(dirs.size());
  uint32_t pos = 8 + static_cast<uint32_t>(lead.size());
  for (size_t i = 0; i < dirs.size(); ++i) {
    at[i] = pos;
    pos += 2 + 12 * static_cast<uint32_t>(dirs[i].entries.size()) + 4;
    for (const TiffEntry& e : dirs[i].entries)
      if (e.data.size() > 4)
        pos += (static_cast<uint32_t>(e.data.size()) + 1) & ~1u;
  }
  Bytes b;
  b.insert(b.end(), be ? "MM" : "II", (be ? "MM" : "II") + 2);
  Put16(b, 42, be);
  Put32(b, dirs.empty() ? 0 : at[0], be);
  b.insert(b.end(), lead.begin(), lead.end());
  for (size_t i = 0; i < dirs.size(); ++i) {
    const TiffDir& d = dirs[i];
    Put16(b, static_cast<uint32_t>(d.entries.size()), be);
    uint32_t dataPos = at[i] + 2 + 12 * static_cast<uint32_t>(d.entries.size()) + 4;
    Bytes tail;
    for (const TiffEntry& e : d.entries) {
      Put16(b, e.tag, be);
      Put16(b, e.type, be);
      Put32(b, e.count, be);
      if (e.ifdRef >= 0) {
        Put32(b, at[e.ifdRef], be);
      } else if (e.data.size() <= 4) {
        Bytes v = e.data;
        v.resize(4, 0);
        b.insert(b.end(), v.begin(), v.end());
      } else {
        Put32(b, dataPos, be);
        tail.insert(tail.end(), e.data.begin(), e.data.end());
        if (e.data.size() & 1)
          tail.push_back(0);
        dataPos += (static_cast<uint32_t>(e.data.size()) + 1) & ~1u;
      }
    }
    Put32(b, d.next >= 0 ? at[d.next] : d.rawNext, be);
    b.insert(b.end(), tail.begin(), tail.end());
  }
  return b;
}

// A JPEG marker segment with its length field.
inline Bytes Segment(uint8_t code, const Bytes& payload) {
  Bytes b = {0xFF, code};
  Put16(b, static_cast<uint32_t>(payload.size() + 2), true);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts)
    b.insert(b.end(), p.begin(), p.end());
  return b;
}

inline Bytes Chars(const char* s, size_t n) { return Bytes(s, s + n); }

// A luminance table (id 0) whose first and last zig-zag values are given.
inline Bytes Dqt(uint8_t first, uint8_t last, uint8_t precisionAndId = 0) {
  Bytes q(65, 10);
  q[0] = precisionAndId;
  q[1] = first;
  q[64] = last;
  return Segment(0xDB, q);
}

// A baseline frame header; `sampling` per component (0x22 = 2 x 2).
inline Bytes Sof(uint8_t code, uint16_t width, uint16_t height, std::vector<uint8_t> sampling) {
  Bytes p = {8};
  Put16(p, height, true);
  Put16(p, width, true);
  p.push_back(static_cast<uint8_t>(sampling.size()));
  for (size_t i = 0; i < sampling.size(); ++i) {
    p.push_back(static_cast<uint8_t>(i + 1));
    p.push_back(sampling[i]);
    p.push_back(i == 0 ? 0 : 1);
  }
  return Segment(code, p);
}

inline Bytes ExifApp1(const Bytes& tiff) {
  Bytes p = {'E', 'x', 'i', 'f', 0, 0};
  p.insert(p.end(), tiff.begin(), tiff.end());
  return Segment(0xE1, p);
}

// An image resource block.
// An image-resource block; our older files signed them "HWKN".
inline Bytes Resource(uint16_t id, const std::string& name, const Bytes& payload, const char* signature = "8BIM") {
  Bytes b(signature, signature + 4);
  Put16(b, id, true);
  b.push_back(static_cast<uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  if ((name.size() + 1) & 1)
    b.push_back(0);
  Put32(b, static_cast<uint32_t>(payload.size()), true);
  b.insert(b.end(), payload.begin(), payload.end());
  if (payload.size() & 1)
    b.push_back(0);
  return b;
}

inline Bytes IptcRecord(uint8_t record, uint8_t dataset, const std::string& value) {
  Bytes b = {0x1C, record, dataset};
  Put16(b, static_cast<uint32_t>(value.size()), true);
  b.insert(b.end(), value.begin(), value.end());
  return b;
}

// An image-resource segment; our older files named it "Tessaline 3.0".
inline Bytes Vq13App(const Bytes& resources, const char* identifier = "Photoshop 3.0") {
  Bytes p = Chars(identifier, 14);
  p.insert(p.end(), resources.begin(), resources.end());
  return Segment(0xED, p);
}

inline const Bytes kSoi = {0xFF, 0xD8};
inline const Bytes kSosEoi = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01,
                              0x00, 0x00, 0x3F, 0x00, 0xFF, 0xD9};

// The children of an item, as names.
inline std::vector<std::string> ChildNames(const _t_MetadataItem* item) {
  std::vector<std::string> names;
  for (const _t_MetadataItem* c = item != nullptr ? item->child : nullptr; c != nullptr;
       c = c->next)
    names.push_back(c->name != nullptr ? c->name : "<null>");
  return names;
}
