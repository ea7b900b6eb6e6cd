// Writing author, copyright and keywords into photos through both write paths (the
// interchange with MDApplyMetadataToFile, and the XMP library's file handlers) leaves
// everything else as it was: a generated set of JPEG and TIFF files with makers' notes
// holding offsets, entries of unknown types, strip and JPEG thumbnails, segments before
// EXIF and broken or doubled XMP is written and compared entry by entry, by a TIFF walker
// of the test's own, by the library's reader and by exiftool where it is installed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XmpFileFormats.h"

namespace fs = std::filesystem;

namespace {

// Building the files --------------------------------------------------------------------------

uint32_t Rd32(const Bytes& b, size_t at, bool be) { return Endian4P(b.data() + at, be ? 1 : 0); }
uint16_t Rd16(const Bytes& b, size_t at, bool be) { return static_cast<uint16_t>(Endian2P(b.data() + at, be ? 1 : 0)); }

// The offset of the value field of `tag` in the directory at `dir`, or 0.
size_t ValueField(const Bytes& tiff, bool be, size_t dir, uint16_t tag) {
  const uint16_t n = Rd16(tiff, dir, be);
  for (uint16_t i = 0; i < n; ++i)
    if (Rd16(tiff, dir + 2 + 12 * i, be) == tag)
      return dir + 2 + 12 * i + 8;
  return 0;
}

// The offset of the k-th directory BuildTiff laid out.
size_t DirAt(const std::vector<TiffDir>& dirs, size_t k, size_t lead = 0) {
  size_t pos = 8 + lead;
  for (size_t i = 0; i < k; ++i) {
    pos += 2 + 12 * dirs[i].entries.size() + 4;
    for (const TiffEntry& e : dirs[i].entries)
      if (e.data.size() > 4)
        pos += (e.data.size() + 1) & ~size_t{1};
  }
  return pos;
}

void Patch32(Bytes& b, size_t at, uint32_t v, bool be) { SetEndian4T(b.data() + at, v, be ? 1 : 0); }

// A bare directory with its values behind it, offsets counted from `origin`
// (the note's place in its TIFF structure, or 0 for offsets from the note).
Bytes BareIfd(bool be, const std::vector<TiffEntry>& entries, uint32_t origin, uint32_t start = 0) {
  Bytes b;
  Put16(b, static_cast<uint32_t>(entries.size()), be);
  uint32_t data = start + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  Bytes tail;
  for (const TiffEntry& e : entries) {
    Put16(b, e.tag, be);
    Put16(b, e.type, be);
    Put32(b, e.count, be);
    if (e.data.size() <= 4) {
      Bytes v = e.data;
      v.resize(4, 0);
      b.insert(b.end(), v.begin(), v.end());
    } else {
      Put32(b, origin + data, be);
      tail.insert(tail.end(), e.data.begin(), e.data.end());
      if (e.data.size() & 1)
        tail.push_back(0);
      data += (static_cast<uint32_t>(e.data.size()) + 1) & ~1u;
    }
  }
  Put32(b, 0, be);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

Bytes Shorts(bool be, std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values)
    Put16(b, v, be);
  return b;
}

TiffEntry Raw(uint16_t tag, uint16_t type, uint32_t count, Bytes data) { return TiffEntry{tag, type, count, std::move(data)}; }

// A small JPEG stream of about `size` bytes that the reader takes for one.
Bytes SmallJpeg(size_t size, uint8_t seed) {
  Bytes scan;
  for (size_t i = 0; scan.size() + 120 < size; ++i)
    scan.push_back(static_cast<uint8_t>((i * 37 + seed) % 251));
  Bytes sos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  sos.insert(sos.end(), scan.begin(), scan.end());
  return Concat({kSoi, Dqt(3, 9), Sof(0xC0, 16, 12, {0x11}), sos, {0xFF, 0xD9}});
}

Bytes Pixels(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = static_cast<uint8_t>(i * 13 + seed);
  return b;
}

// A maker note in the manner of one maker: a bare directory whose offsets count from the
// TIFF header, the note standing at `at` in it.
Bytes CanonNote(bool be, uint32_t at) {
  return BareIfd(be,
                 {Raw(0x0001, 3, 20, Shorts(be, {40, 2, 0, 3, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 6, 255, 0, 9})),
                  Ascii(0x0006, "Canon EOS TEST IMAGE"), Ascii(0x0007, "Firmware Version 1.0.0"),
                  Ascii(0x0009, "Someone Who Owns It"), Long(be, 0x000C, 1234567), Long(be, 0x0010, 0x80000001)},
                 at);
}

// A note with a TIFF header of its own: a preview directory inside it points to a preview
// stream, all counted from that header.
Bytes NikonNote(const Bytes& preview) {
  const bool be = true;
  std::vector<TiffDir> dirs = {
      {{Undef(0x0001, Chars("0210", 4)), Short(be, 0x0002, {0, 200}), Ascii(0x0004, "FINE  "),
        Ascii(0x0005, "AUTO        "), Pointer(0x0011, 1), Raw(0x0083, 1, 1, {6}),
        Rational(be, 0x0084, {{180, 10}, {700, 10}, {35, 10}, {45, 10}})},
       -1},
      {{Short(be, 0x0103, {6}), Long(be, 0x0201, 0), Long(be, 0x0202, static_cast<uint32_t>(preview.size()))}, -1}};
  Bytes tiff = BuildTiff(be, dirs);
  Patch32(tiff, ValueField(tiff, be, DirAt(dirs, 1), 0x0201), static_cast<uint32_t>(tiff.size()), be);
  tiff.insert(tiff.end(), preview.begin(), preview.end());
  Bytes note = Chars("Nikon\0\x02\x10\0\0", 10);
  note.insert(note.end(), tiff.begin(), tiff.end());
  return note;
}

// A note whose offsets count from its own first byte.
Bytes FujiNote() {
  const bool be = false;
  Bytes note = Chars("FUJIFILM", 8);
  Put32(note, 12, be);
  const Bytes ifd = BareIfd(be,
                            {Undef(0x0000, Chars("0130", 4)), Ascii(0x1000, "NORMAL "), Short(be, 0x1001, {3}),
                             Short(be, 0x1010, {1}), Rational(be, 0x1011, {{static_cast<uint32_t>(-1), 3}}, 10),
                             Ascii(0x1031, "PICTURE MODE TEXT"), Short(be, 0x1100, {0})},
                            0, 12);
  note.insert(note.end(), ifd.begin(), ifd.end());
  return note;
}

// The EXIF entries after an entry of an unknown type, which the reader does not take in.
std::vector<TiffEntry> AfterUnknownType(bool be) {
  return {Undef(0x9101, {1, 2, 3, 0}),
          Rational(be, 0x9201, {{static_cast<uint32_t>(-2050), 1000}}, 10),
          Rational(be, 0x9202, {{4, 1}}),
          Rational(be, 0x9203, {{static_cast<uint32_t>(-205), 100}}, 10),
          Rational(be, 0x9204, {{0, 3}}, 10),
          Rational(be, 0x9205, {{3, 1}}),
          Short(be, 0x9207, {5}),
          Short(be, 0x9208, {0}),
          Short(be, 0x9209, {16}),
          Rational(be, 0x920A, {{350, 10}}),
          Ascii(0x9290, "42"),
          Undef(0xA000, Chars("0100", 4)),
          Short(be, 0xA001, {1}),
          Long(be, 0xA002, 640),
          Long(be, 0xA003, 480),
          Short(be, 0xA217, {2}),
          Undef(0xA300, {3}),
          Undef(0xA301, {1}),
          Short(be, 0xA401, {0}),
          Short(be, 0xA402, {0}),
          Short(be, 0xA403, {0}),
          Ascii(0xA420, "0123456789abcdef0123456789abcdef")};
}

Bytes XmpSegment(const std::string& packet) {
  Bytes p = Chars("http://ns.adobe.com/xap/1.0/", 29);
  p.insert(p.end(), packet.begin(), packet.end());
  return Segment(0xE1, p);
}

std::string Packet(const std::string& keyword) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:subject><rdf:Bag><rdf:li>" +
         keyword +
         "</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>"
         "<?xpacket end=\"w\"?>";
}

const std::string kBrokenPacket = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF";

Bytes MainImage() {
  Bytes sos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  for (int i = 0; i < 600; ++i)
    sos.push_back(static_cast<uint8_t>((i * 7 + 3) % 250));
  return Concat({Dqt(2, 9), Sof(0xC0, 64, 48, {0x11}), sos, {0xFF, 0xD9}});
}

struct Sample {
  std::string name;
  Bytes bytes;
};

// An EXIF block: IFD0, the EXIF directory with a maker note and more, the
// interoperability directory, and IFD1 with a JPEG or a strip thumbnail behind all of it.
Bytes ExifBlock(bool be, const std::string& make, const std::string& model, int note, bool unknownType, bool stripThumb) {
  const Bytes thumb = SmallJpeg(700, 5);
  const Bytes strip = Pixels(4 * 3 * 3, 9);
  const Bytes preview = SmallJpeg(3000, 11);
  std::vector<TiffEntry> exif = {Rational(be, 0x829A, {{1, 125}}), Rational(be, 0x829D, {{28, 10}}),
                                 Short(be, 0x8827, {200}), Undef(0x9000, Chars("0230", 4)),
                                 Ascii(0x9003, "2021:02:03 04:05:06")};
  if (unknownType) {
    exif.push_back(Raw(0x9010, 14, 1, {0, 0, 0, 0}));
    for (const TiffEntry& e : AfterUnknownType(be))
      exif.push_back(e);
  }
  if (note == 1)
    exif.push_back(Undef(0x927C, CanonNote(be, 0)));
  else if (note == 2)
    exif.push_back(Undef(0x927C, NikonNote(preview)));
  else if (note == 3)
    exif.push_back(Undef(0x927C, FujiNote()));
  exif.push_back(Undef(0x9286, Concat({Chars("ASCII\0\0\0", 8), Chars("a user comment", 14)})));
  if (!unknownType)
    exif.push_back(Short(be, 0xA001, {1}));
  exif.push_back(Pointer(0xA005, 2));
  std::sort(exif.begin(), exif.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  std::vector<TiffEntry> ifd1;
  if (stripThumb)
    ifd1 = {Raw(0x00FE, 14, 1, {0, 0, 0, 0}), Short(be, 0x0100, {4}), Short(be, 0x0101, {3}), Short(be, 0x0102, {8, 8, 8}), Short(be, 0x0103, {1}),
            Short(be, 0x0106, {2}), Long(be, 0x0111, 0), Short(be, 0x0115, {3}), Short(be, 0x0116, {3}),
            Long(be, 0x0117, static_cast<uint32_t>(strip.size()))};
  else
    ifd1 = {Short(be, 0x0103, {6}), Long(be, 0x0201, 0), Long(be, 0x0202, static_cast<uint32_t>(thumb.size()))};
  std::vector<TiffDir> dirs = {
      {{Ascii(0x010F, make), Ascii(0x0110, model), Short(be, 0x0112, {1}), Rational(be, 0x011A, {{72, 1}}),
        Rational(be, 0x011B, {{72, 1}}), Short(be, 0x0128, {2}), Ascii(0x0131, "Camera firmware"),
        Ascii(0x013B, "Old"), Pointer(0x8769, 1)},
       3},
      {exif, -1},
      {{Ascii(0x0001, "R98"), Undef(0x0002, Chars("0100", 4))}, -1},
      {ifd1, -1}};
  Bytes tiff = BuildTiff(be, dirs);
  if (note == 1) {
    // Offsets of this note count from the TIFF header: build it again where it landed.
    const size_t field = ValueField(tiff, be, DirAt(dirs, 1), 0x927C);
    const uint32_t noteAt = Rd32(tiff, field, be);
    const Bytes real = CanonNote(be, noteAt);
    std::copy(real.begin(), real.end(), tiff.begin() + noteAt);
  }
  const size_t ifd1At = DirAt(dirs, 3);
  Patch32(tiff, ValueField(tiff, be, ifd1At, stripThumb ? 0x0111 : 0x0201), static_cast<uint32_t>(tiff.size()), be);
  const Bytes& tail = stripThumb ? strip : thumb;
  tiff.insert(tiff.end(), tail.begin(), tail.end());
  return tiff;
}

Bytes Jfif() { return Segment(0xE0, Concat({Chars("JFIF\0", 5), {1, 1, 0, 0, 1, 0, 1, 0, 0}})); }

// A colour profile of one chunk: a header and no tags.
Bytes IccSegment() {
  Bytes profile(132, 0);
  SetEndian4T(profile.data(), 132, 1);
  std::memcpy(profile.data() + 12, "mntrRGB XYZ ", 12);
  std::memcpy(profile.data() + 36, "acsp", 4);
  profile[8] = 2;
  profile[10] = 0x10;
  return Segment(0xE2, Concat({Chars("ICC_PROFILE\0", 12), {1, 1}, profile}));
}

std::vector<Sample> JpegSamples() {
  std::vector<Sample> out;
  // A note counting from the TIFF header, a JPEG thumbnail after it, a comment first.
  out.push_back({"canon.jpg", Concat({kSoi, Segment(0xFE, Chars("a comment before everything", 27)),
                                      ExifApp1(ExifBlock(false, "Canon", "Canon EOS TEST", 1, false, false)),
                                      XmpSegment(Packet("old-keyword")), IccSegment(), MainImage()})});
  // A note with its own TIFF header and a preview directory; a comment before EXIF.
  out.push_back({"nikon.jpg", Concat({kSoi, Jfif(), Segment(0xFE, Chars("comment", 7)),
                                      ExifApp1(ExifBlock(true, "NIKON CORPORATION", "NIKON D70", 2, false, false)),
                                      MainImage()})});
  // A note counting from itself; another application segment before EXIF.
  out.push_back({"fuji.jpg", Concat({kSoi, Segment(0xE3, Chars("Other\0segment payload", 21)),
                                     ExifApp1(ExifBlock(false, "FUJIFILM", "FinePix TEST", 3, false, false)),
                                     MainImage()})});
  // An entry of an unknown type with twenty-two entries after it, a strip thumbnail, and
  // two XMP packets.
  out.push_back({"unknown-type.jpg",
                 Concat({kSoi, ExifApp1(ExifBlock(false, "Kodak", "DC210 TEST", 0, true, true)),
                         XmpSegment(Packet("first-packet")), XmpSegment(Packet("second-packet")), MainImage()})});
  // XMP that does not parse, before EXIF, with a note counting from the TIFF header.
  out.push_back({"broken-xmp.jpg", Concat({kSoi, XmpSegment(kBrokenPacket),
                                           ExifApp1(ExifBlock(true, "Canon", "Canon BE TEST", 1, true, false)),
                                           MainImage()})});
  return out;
}

// A TIFF file: IFD0 with two strips and an EXIF directory, image resources holding only
// IPTC, and an XMP packet (broken when asked); IFD1 a strip thumbnail. The strips of IFD0
// come first or last.
Bytes TiffFile(bool be, int note, bool brokenXmp, bool pixelsFirst = false) {
  const Bytes pixels = Pixels(8 * 6 * 3, 1);
  const Bytes thumb = Pixels(4 * 3 * 3, 77);
  const Bytes preview = SmallJpeg(2500, 3);
  Bytes iptc = Concat({IptcRecord(2, 0, std::string("\0\x02", 2)), IptcRecord(2, 25, "tiff-keyword")});
  const Bytes resources = Resource(1028, "", iptc);
  std::vector<TiffEntry> exif = {Rational(be, 0x829A, {{1, 60}}), Undef(0x9000, Chars("0230", 4)),
                                 Raw(0x9010, 14, 1, {0, 0, 0, 0})};
  for (const TiffEntry& e : AfterUnknownType(be))
    exif.push_back(e);
  exif.push_back(Undef(0x927C, note == 1 ? CanonNote(be, 0) : NikonNote(preview)));
  std::sort(exif.begin(), exif.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  const std::string packet = brokenXmp ? kBrokenPacket : Packet("tiff-xmp");
  std::vector<TiffEntry> ifd0 = {Long(be, 0x00FE, 0),
                                 Short(be, 0x0100, {8}),
                                 Short(be, 0x0101, {6}),
                                 Short(be, 0x0102, {8, 8, 8}),
                                 Short(be, 0x0103, {1}),
                                 Short(be, 0x0106, {2}),
                                 Ascii(0x010F, note == 1 ? "Canon" : "NIKON CORPORATION"),
                                 Ascii(0x0110, note == 1 ? "Canon TIFF TEST" : "NIKON D70"),
                                 Short(be, 0x0111, {0, 0}),
                                 Short(be, 0x0112, {1}),
                                 Short(be, 0x0115, {3}),
                                 Short(be, 0x0116, {3}),
                                 Short(be, 0x0117, {72, 72}),
                                 Rational(be, 0x011A, {{72, 1}}),
                                 Rational(be, 0x011B, {{72, 1}}),
                                 Short(be, 0x011C, {1}),
                                 Short(be, 0x0128, {2}),
                                 Ascii(0x013B, "Old"),
                                 Undef(0x02BC, Bytes(packet.begin(), packet.end())),
                                 Undef(0x8649, resources),
                                 Pointer(0x8769, 1)};
  ifd0[18].type = 1; // XMP as bytes
  std::vector<TiffDir> dirs = {{ifd0, 2},
                               {exif, -1},
                               {{Long(be, 0x00FE, 1), Short(be, 0x0100, {4}), Short(be, 0x0101, {3}),
                                 Short(be, 0x0102, {8, 8, 8}), Short(be, 0x0103, {1}), Short(be, 0x0106, {2}),
                                 Long(be, 0x0111, 0), Short(be, 0x0115, {3}), Short(be, 0x0116, {3}),
                                 Long(be, 0x0117, static_cast<uint32_t>(thumb.size()))},
                                -1}};
  // Unused bytes after the strips put the note far behind the new metadata's end.
  const Bytes lead = pixelsFirst ? Concat({pixels, Bytes(12000, 0xEE)}) : Bytes();
  Bytes tiff = BuildTiff(be, dirs, lead);
  if (note == 1) {
    const uint32_t noteAt = Rd32(tiff, ValueField(tiff, be, DirAt(dirs, 1, lead.size()), 0x927C), be);
    const Bytes real = CanonNote(be, noteAt);
    std::copy(real.begin(), real.end(), tiff.begin() + noteAt);
  }
  // Strips of IFD0 (inline shorts), then the thumbnail's strip.
  const uint32_t first = pixelsFirst ? 8 : static_cast<uint32_t>(tiff.size());
  const size_t strips = ValueField(tiff, be, DirAt(dirs, 0, lead.size()), 0x0111);
  SetEndian2T(tiff.data() + strips, first, be);
  SetEndian2T(tiff.data() + strips + 2, first + 72, be);
  if (!pixelsFirst)
    tiff.insert(tiff.end(), pixels.begin(), pixels.end());
  Patch32(tiff, ValueField(tiff, be, DirAt(dirs, 2, lead.size()), 0x0111), static_cast<uint32_t>(tiff.size()), be);
  tiff.insert(tiff.end(), thumb.begin(), thumb.end());
  return tiff;
}

std::vector<Sample> TiffSamples() {
  return {{"canon.tif", TiffFile(false, 1, false)},
          {"nikon-broken-xmp.tif", TiffFile(true, 2, true)},
          // The note far behind where the new metadata ends: the strips keep clear of it.
          {"canon-pixels-first.tif", TiffFile(true, 1, false, true)}};
}

// Walking TIFF structures -----------------------------------------------------------------------

// Every entry reached from a TIFF header, by path, with its type, count and value (out-of-line
// values read at their offsets); pointers are followed instead of recorded, thumbnails and
// strips recorded as their bytes. Makers' notes are read in their makers' layouts.
struct Walk {
  std::map<std::string, std::string> entries;
  std::vector<std::string> problems;
};

int TypeBytes(uint32_t type) {
  static const int kSizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < 14 ? kSizes[type] : 0;
}

class Walker {
public:
  Walker(const uint8_t* bytes, size_t size, Walk& out) : b(bytes), n(size), w(out) {}

  void Tiff(size_t base, const std::string& path) {
    if (base + 8 > n)
      return Problem(path + ": no header");
    const bool be = b[base] == 'M';
    size_t at = U32(base + 4, be);
    for (int k = 0; k < 8 && at != 0; ++k) {
      size_t next = 0;
      Dir(base, base + at, be, path + "/IFD" + std::to_string(k), 0, &next);
      at = next;
    }
  }

private:
  uint32_t U16(size_t at, bool be) const { return at + 2 <= n ? Endian2P(b + at, be) : 0; }
  uint32_t U32(size_t at, bool be) const { return at + 4 <= n ? Endian4P(b + at, be) : 0; }
  void Problem(const std::string& p) { w.problems.push_back(p); }
  std::string Take(size_t at, uint64_t length, const std::string& path) {
    if (at > n || length > n - at) {
      Problem(path + ": outside the data");
      return "<outside>";
    }
    return std::string(reinterpret_cast<const char*>(b + at), length);
  }

  void Dir(size_t base, size_t at, bool be, const std::string& path, int depth, size_t* next = nullptr) {
    if (depth > 6 || at + 2 > n)
      return Problem(path + ": directory outside the data");
    const uint32_t count = U16(at, be);
    if (at + 2 + 12 * uint64_t{count} + 4 > n)
      return Problem(path + ": directory cut short");
    uint32_t last = 0;
    std::map<uint32_t, std::vector<uint32_t>> offsets, lengths;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t e = at + 2 + 12 * i;
      const uint32_t tag = U16(e, be), type = U16(e + 2, be), c = U32(e + 4, be), value = U32(e + 8, be);
      if (i > 0 && tag <= last)
        Problem(path + ": tags not in ascending order");
      last = tag;
      char name[8];
      std::snprintf(name, sizeof name, "%04x", tag);
      const std::string key = path + "/" + name;
      const uint64_t bytes = uint64_t{c} * TypeBytes(type);
      if (tag == 0x8769 || tag == 0x8825 || tag == 0xA005 || (tag == 0x0011 && path.find("Nikon") != std::string::npos)) {
        Dir(base, base + value, be, key, depth + 1);
        continue;
      }
      if (tag == 0x0201 || tag == 0x0111 || tag == 0x0144) {
        offsets[tag] = Numbers(base, e, be, key);
        continue;
      }
      if (tag == 0x0202 || tag == 0x0117 || tag == 0x0145)
        lengths[tag == 0x0202 ? 0x0201 : tag == 0x0117 ? 0x0111 : 0x0144] = Numbers(base, e, be, key);
      std::string v = std::to_string(type) + "/" + std::to_string(c) + ":";
      if (TypeBytes(type) == 0)
        v += Take(e + 8, 4, key);
      else if (bytes <= 4)
        v += Take(e + 8, bytes, key);
      else
        v += Take(base + value, bytes, key);
      if (tag == 0x927C && path.find("/8769") != std::string::npos)
        Note(base, base + value, c, be, key);
      w.entries[key] = v;
    }
    for (const auto& [tag, starts] : offsets) {
      char name[8];
      std::snprintf(name, sizeof name, "%04x", tag);
      const std::vector<uint32_t>& counts = lengths[tag];
      if (counts.size() != starts.size())
        Problem(path + ": offsets without their lengths");
      std::string bytes;
      for (size_t i = 0; i < starts.size() && i < counts.size(); ++i)
        bytes += Take(base + starts[i], counts[i], path) + "|";
      w.entries[path + "/" + name + "-bytes"] = bytes;
    }
    if (next != nullptr)
      *next = U32(at + 2 + 12 * count, be);
  }

  // The numbers of a short or long entry.
  std::vector<uint32_t> Numbers(size_t base, size_t e, bool be, const std::string& path) {
    const uint32_t type = U16(e + 2, be), count = U32(e + 4, be);
    std::vector<uint32_t> out;
    if ((type != 3 && type != 4) || count > 4096) {
      Problem(path + ": not a list of numbers");
      return out;
    }
    const size_t size = type == 3 ? 2 : 4;
    size_t at = e + 8;
    if (size * count > 4)
      at = base + U32(e + 8, be);
    if (at + size * count > n) {
      Problem(path + ": numbers outside the data");
      return out;
    }
    for (uint32_t i = 0; i < count; ++i)
      out.push_back(size == 2 ? U16(at + 2 * i, be) : U32(at + 4 * i, be));
    return out;
  }

  void Note(size_t base, size_t at, uint32_t length, bool be, const std::string& path) {
    if (at + length > n || length < 12)
      return Problem(path + ": note outside the data");
    if (std::memcmp(b + at, "Nikon\0", 6) == 0)
      return Tiff(at + 10, path + "/Nikon");
    if (std::memcmp(b + at, "FUJIFILM", 8) == 0)
      return Dir(at, at + U32(at + 8, false), false, path + "/Fuji", 1);
    Dir(base, at, be, path + "/Canon", 1);
  }

  const uint8_t* b;
  size_t n;
  Walk& w;
};

// JPEG segments before the scan and the bytes from the scan on.
struct Jpeg {
  std::vector<Bytes> segments; // whole, marker included
  Bytes image;                 // from the first segment that is not APPn or COM, to the end
};

Jpeg Split(const Bytes& file) {
  Jpeg j;
  size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const uint8_t code = file[at + 1];
    if (!(code == 0xFE || (code >= 0xE0 && code <= 0xEF)))
      break;
    const size_t length = file[at + 2] << 8 | file[at + 3];
    j.segments.emplace_back(file.begin() + at, file.begin() + at + 2 + length);
    at += 2 + length;
  }
  j.image.assign(file.begin() + std::min(at, file.size()), file.end());
  return j;
}

bool StartsWith(const Bytes& segment, const char* text, size_t length) {
  return segment.size() >= 4 + length && std::memcmp(segment.data() + 4, text, length) == 0;
}

Walk WalkFile(const Bytes& file) {
  Walk w;
  if (file.size() > 2 && file[0] == 0xFF) {
    for (const Bytes& s : Split(file).segments)
      if (s[1] == 0xE1 && StartsWith(s, "Exif\0\0", 6))
        Walker(s.data() + 10, s.size() - 10, w).Tiff(0, "Exif");
  } else {
    Walker(file.data(), file.size(), w).Tiff(0, "Tiff");
  }
  return w;
}

// Entries a write of author, copyright and keywords changes on purpose: the artist and the
// copyright, and the XMP, IPTC and image resource blocks.
bool Intended(const std::string& key) {
  static const char* const kChanged[] = {"/IFD0/013b", "/IFD0/8298", "/IFD0/02bc", "/IFD0/83bb", "/IFD0/8649"};
  for (const char* c : kChanged)
    if (key.size() >= std::strlen(c) && key.compare(key.size() - std::strlen(c), std::string::npos, c) == 0)
      return true;
  return false;
}

// The library's reader: every leaf item but the intended ones, by its path of names.
std::map<std::string, Bytes> ReaderItems(const std::string& path) {
  std::map<std::string, Bytes> out;
  _t_MetadataPool pool;
  InitMDPool(&pool);
  EXPECT_EQ(MDGetMetadataFromFilePath(path.c_str(), &pool), 0) << path;
  std::function<void(_t_MetadataItem*, const std::string&)> walk = [&](_t_MetadataItem* i, const std::string& at) {
    std::map<std::string, int> seen;
    for (; i != nullptr; i = i->next) {
      if (i->flags & kMDDeleted)
        continue;
      const std::string ns = i->ns != nullptr ? i->ns : "-";
      const std::string name = i->name != nullptr ? i->name : "-";
      if (ns == "xmp" || ns == "iptc" || ns == "vq" || name == "Artist" || name == "Copyright" ||
          name == "XMPMetadata" || name == "IptcNaa" || name == "TessalineMetadata" || name == "StripOffsets" ||
          name == "TileOffsets" || name == "JPEGInterchangeFormat")
        continue;
      // Segments by their identifiers, which keep while their order may not.
      const std::string id = ns == "jpeg" && i->text != nullptr ? name + "[" + i->text + "]" : name;
      const std::string key = at + "/" + ns + ":" + id + "#" + std::to_string(seen[ns + id]++);
      if (i->child != nullptr)
        walk(i->child, key);
      else if (i->data != nullptr && i->length > 0 && !(ns == "jpeg" && name == "APP1") &&
               !(ns == "tiffh" && name == "IFD")) // a directory's own bytes hold offsets
        out[key] = Bytes(i->data, i->data + i->length);
    }
  };
  walk(pool.root, "");
  MDDestroyMetadata(&pool);
  return out;
}

Bytes WriteSafetyReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSafetyWriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool WriteSafetyHasTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string WriteSafetyShell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
      out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// exiftool's lines for each of the files, run once over all of them.
std::map<std::string, std::set<std::string>> Exiftool(const std::string& options,
                                                      const std::vector<std::string>& files) {
  std::string command = "exiftool " + options;
  for (const std::string& f : files)
    command += " '" + f + "'";
  std::map<std::string, std::set<std::string>> out;
  std::string current = files.size() == 1 ? files[0] : std::string();
  std::istringstream in(WriteSafetyShell(command + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 9, "======== ") == 0)
      current = line.substr(9);
    else if (!line.empty() && line[0] == '[')
      out[current].insert(line);
  }
  return out;
}

// exiftool's tags but those a write changes on purpose or that describe the file or
// give offsets. A TIFF's IPTC moves from its image resources ("IPTC2") into its own tag.
std::map<std::string, std::set<std::string>> ExiftoolTags(const std::vector<std::string>& files) {
  static const char* const kSkip[] = {"[XMP",          "[File]",           "[System]",        "[ExifTool]",
                                      "[IPTC]",        "[IPTC2]",          " Artist ",         " Copyright ",     " StripOffsets ",
                                      " TileOffsets ", " ThumbnailOffset ", " PreviewImageStart "};
  auto all = Exiftool("-a -G1 -n -s -u", files);
  for (auto& [file, lines] : all)
    for (auto it = lines.begin(); it != lines.end();) {
      bool skip = false;
      for (const char* k : kSkip)
        skip = skip || it->find(k) != std::string::npos;
      it = skip ? lines.erase(it) : std::next(it);
    }
  return all;
}

// exiftool's warnings, without its count of them.
std::map<std::string, std::set<std::string>> ExiftoolWarnings(const std::vector<std::string>& files) {
  auto all = Exiftool("-validate -warning -error -a -s -G1", files);
  for (auto& [file, lines] : all)
    for (auto it = lines.begin(); it != lines.end();)
      it = it->find("Validate") != std::string::npos ? lines.erase(it) : std::next(it);
  return all;
}

// The two write paths --------------------------------------------------------------------------

const char* const kAuthor = "A. New Author";
const char* const kRights = "(c) 2024 A. New Author";
const char* const kKeyword = "written-keyword";

void Edit(SXMPMeta& x) {
  x.DeleteProperty(kXMP_NS_DC, "creator");
  x.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, kAuthor);
  x.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", kRights);
  x.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, kKeyword);
}

// Fetchora: the pool's XMP through the interchange, then the write in place.
int WriteThroughInterchange(const std::string& path) {
  _t_MetadataPool pool;
  InitMDPool(&pool);
  int status = MDGetMetadataFromFilePath(path.c_str(), &pool);
  if (status == 0) {
    MDInterchange interchange(&pool);
    SXMPMeta& xmp = interchange.getXMP();
    Edit(xmp);
    interchange.setXMP(xmp);
    status = MDApplyMetadataToFile(&pool, path.c_str());
  }
  MDDestroyMetadata(&pool);
  return status;
}

// Kelvra: the file's packet through the XMP library's handlers.
int WriteThroughXmpFiles(const std::string& path) {
  try {
    TXMPFiles<std::string> files;
    if (!files.OpenFile(path.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler))
      return -1;
    SXMPMeta xmp;
    try {
      files.GetXMP(&xmp);
    } catch (const XMP_Error&) {
      xmp = SXMPMeta(); // a packet that does not parse is replaced
    }
    Edit(xmp);
    files.PutXMP(xmp);
    files.CloseFile();
    return 0;
  } catch (const XMP_Error& error) {
    return static_cast<int>(error.GetID());
  }
}

// The XMP packets a file holds.
std::vector<std::string> Packets(const Bytes& file) {
  std::vector<std::string> out;
  if (file.size() > 2 && file[0] == 0xFF) {
    for (const Bytes& s : Split(file).segments)
      if (s[1] == 0xE1 && StartsWith(s, "http://ns.adobe.com/xap/1.0/", 29))
        out.emplace_back(s.begin() + 33, s.end());
    return out;
  }
  Walk w = WalkFile(file);
  for (const auto& [key, value] : w.entries)
    if (key.size() > 10 && key.compare(key.size() - 10, 10, "/IFD0/02bc") == 0)
      out.push_back(value.substr(value.find(':') + 1));
  return out;
}

class WriteSafetyTest : public MetadataTest, public ::testing::WithParamInterface<int> {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(VandelithMetaLib::initialise()); }
  void SetUp() override {
    MetadataTest::SetUp();
    dir = fs::temp_directory_path() / ("mdsafety." + std::to_string(getpid()) + "." + std::to_string(GetParam()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    MetadataTest::TearDown();
  }

  // What the write did, by the test's walker and the library's reader: every entry, note
  // entry, thumbnail and strip it did not mean to change is as it was; one XMP packet holds
  // the new values; a JPEG keeps its image data and every other segment byte for byte,
  // EXIF the first APP1 and the XMP right behind it.
  void Compare(const Sample& sample, const std::string& path, const std::map<std::string, Bytes>& itemsBefore) {
    const Walk before = WalkFile(sample.bytes);
    ASSERT_TRUE(before.problems.empty()) << before.problems.front();
    const Bytes after = WriteSafetyReadAll(path);
    const Walk walked = WalkFile(after);
    for (const std::string& p : walked.problems)
      ADD_FAILURE() << p;
    for (const auto& [key, value] : before.entries) {
      if (Intended(key))
        continue;
      const auto it = walked.entries.find(key);
      if (it == walked.entries.end())
        ADD_FAILURE() << key << " is gone";
      else if (it->second != value)
        ADD_FAILURE() << key << " changed";
    }
    for (const auto& [key, value] : walked.entries)
      if (!Intended(key) && before.entries.count(key) == 0)
        ADD_FAILURE() << key << " is new";

    const std::map<std::string, Bytes> itemsAfter = ReaderItems(path);
    for (const auto& [key, value] : itemsBefore) {
      const auto it = itemsAfter.find(key);
      if (it == itemsAfter.end())
        ADD_FAILURE() << "reader: " << key << " is gone";
      else if (it->second != value)
        ADD_FAILURE() << "reader: " << key << " changed";
    }

    const std::vector<std::string> packets = Packets(after);
    ASSERT_EQ(packets.size(), 1u);
    SXMPMeta xmp;
    ASSERT_NO_THROW(xmp.ParseFromBuffer(packets[0].data(), static_cast<unsigned>(packets[0].size()), 0));
    std::string value;
    EXPECT_TRUE(xmp.GetArrayItem(kXMP_NS_DC, "creator", 1, &value, nullptr));
    EXPECT_EQ(value, kAuthor);
    bool found = false;
    for (int i = 1; xmp.GetArrayItem(kXMP_NS_DC, "subject", i, &value, nullptr); ++i)
      found = found || value == kKeyword;
    EXPECT_TRUE(found);

    if (after[0] != 0xFF)
      return;
    const Jpeg a = Split(sample.bytes), b = Split(after);
    EXPECT_EQ(a.image, b.image);
    size_t exif = b.segments.size(), xmpAt = b.segments.size(), firstApp1 = b.segments.size();
    for (size_t i = 0; i < b.segments.size(); ++i) {
      if (b.segments[i][1] == 0xE1 && firstApp1 == b.segments.size())
        firstApp1 = i;
      if (StartsWith(b.segments[i], "Exif\0", 5))
        exif = i;
      if (StartsWith(b.segments[i], "http://ns.adobe.com/xap/1.0/", 29))
        xmpAt = i;
    }
    EXPECT_EQ(firstApp1, exif);
    EXPECT_EQ(xmpAt, exif + 1);
    for (const Bytes& seg : a.segments) {
      if (seg[1] == 0xE1 || seg[1] == 0xED)
        continue;
      EXPECT_NE(std::find(b.segments.begin(), b.segments.end(), seg), b.segments.end())
          << "segment " << std::hex << int{seg[1]} << " changed or gone";
    }
  }

  fs::path dir;
};

TEST_P(WriteSafetyTest, WritingLeavesEverythingElseAsItWas) {
  std::vector<Sample> samples = JpegSamples();
  for (const Sample& s : TiffSamples())
    samples.push_back(s);
  std::vector<std::string> paths;
  std::vector<std::map<std::string, Bytes>> items;
  // MD_WRITE_SAFETY_SAMPLES names a folder that keeps the samples and what was written.
  for (const Sample& s : samples) {
    if (const char* keep = std::getenv("MD_WRITE_SAFETY_SAMPLES"))
      WriteSafetyWriteAll(std::string(keep) + "/" + s.name, s.bytes);
    paths.push_back((dir / s.name).string());
    WriteSafetyWriteAll(paths.back(), s.bytes);
    items.push_back(ReaderItems(paths.back()));
  }
  const bool exiftool = WriteSafetyHasTool("exiftool");
  const auto tagsBefore = exiftool ? ExiftoolTags(paths) : decltype(ExiftoolTags(paths))();
  const auto warningsBefore = exiftool ? ExiftoolWarnings(paths) : decltype(ExiftoolWarnings(paths))();

  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].name + (GetParam() == 0 ? " through the interchange" : " through the XMP file handlers"));
    ASSERT_EQ(GetParam() == 0 ? WriteThroughInterchange(paths[i]) : WriteThroughXmpFiles(paths[i]), 0);
    if (const char* keep = std::getenv("MD_WRITE_SAFETY_SAMPLES"))
      WriteSafetyWriteAll(std::string(keep) + "/written-" + std::to_string(GetParam()) + "-" + samples[i].name, WriteSafetyReadAll(paths[i]));
    Compare(samples[i], paths[i], items[i]);
  }
  if (!exiftool)
    return;
  const auto tagsAfter = ExiftoolTags(paths);
  const auto warningsAfter = ExiftoolWarnings(paths);
  const auto creators = Exiftool("-a -G1 -s -XMP-dc:Creator", paths);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (const std::string& t : tagsBefore.at(path))
      if (tagsAfter.count(path) == 0 || tagsAfter.at(path).count(t) == 0)
        ADD_FAILURE() << "exiftool: " << t << " changed or gone";
    if (warningsAfter.count(path) != 0)
      for (const std::string& w : warningsAfter.at(path))
        if (warningsBefore.count(path) == 0 || warningsBefore.at(path).count(w) == 0)
          ADD_FAILURE() << "exiftool: new warning " << w;
    ASSERT_EQ(creators.count(path), 1u);
    EXPECT_NE(creators.at(path).begin()->find(kAuthor), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, WriteSafetyTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Interchange") : std::string("XmpFiles");
                         });

// The reader takes in eight directories of a chain, and no entry after one of an unknown
// type: a TIFF of nine pages, or one whose strips stand after such an entry, is refused by
// the write in place rather than cut, and left as it was; the file handlers keep every page.
TEST_F(MetadataTest, TiffPixelsTheReaderLeftOutAreNotLost) {
  ASSERT_TRUE(VandelithMetaLib::initialise());
  const bool be = false;
  std::vector<TiffDir> dirs;
  for (int k = 0; k < 9; ++k)
    dirs.push_back({{Short(be, 0x0100, {2}), Short(be, 0x0101, {2}), Short(be, 0x0103, {1}), Short(be, 0x0106, {1}),
                     Long(be, 0x0111, 0), Short(be, 0x0116, {2}), Long(be, 0x0117, 4), Ascii(0x013B, "Old")},
                    k + 1 < 9 ? k + 1 : -1});
  Bytes tiff = BuildTiff(be, dirs);
  for (size_t k = 0; k < 9; ++k) {
    Patch32(tiff, ValueField(tiff, be, DirAt(dirs, k), 0x0111), static_cast<uint32_t>(tiff.size()), be);
    const Bytes page = Pixels(4, static_cast<uint8_t>(k));
    tiff.insert(tiff.end(), page.begin(), page.end());
  }
  const fs::path dir = fs::temp_directory_path() / ("mdpages." + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "pages.tif").string();
  WriteSafetyWriteAll(path, tiff);
  EXPECT_EQ(WriteThroughInterchange(path), kMDBadArgument);
  EXPECT_EQ(WriteSafetyReadAll(path), tiff);
  EXPECT_EQ(WriteThroughXmpFiles(path), 0);
  const Bytes after = WriteSafetyReadAll(path);
  EXPECT_TRUE(plat::xmp::files::SameTIFFImage(plat::xmp::files::MemorySource(tiff.data(), tiff.size()),
                                              plat::xmp::files::MemorySource(after.data(), after.size())));

  std::vector<TiffDir> one = {dirs[0]};
  one[0].next = -1;
  one[0].entries.insert(one[0].entries.begin() + 2, Raw(0x0102, 14, 1, {8, 0, 0, 0}));
  Bytes skipped = BuildTiff(be, one);
  Patch32(skipped, ValueField(skipped, be, DirAt(one, 0), 0x0111), static_cast<uint32_t>(skipped.size()), be);
  skipped.insert(skipped.end(), {1, 2, 3, 4});
  WriteSafetyWriteAll(path, skipped);
  EXPECT_EQ(WriteThroughInterchange(path), kMDBadArgument);
  EXPECT_EQ(WriteSafetyReadAll(path), skipped);
  fs::remove_all(dir);
}

} // namespace
