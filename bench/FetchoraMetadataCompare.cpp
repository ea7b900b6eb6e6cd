// FetchoraMetadataCompare.cpp - the download program's metadata reader beside exiv2 on camera-like
// JPEGs.
//
// Once per build tree, 1,000 JPEGs are written to bench/md-files: IFD 0, an
// EXIF directory of about 40 tags, a maker note in a camera maker's layout
// (a signature, its own TIFF header and out-of-line values), GPS, and IFD 1
// with a decodable 160 x 120 thumbnail, then a 640 x 480 frame whose scan both readers
// stop at. exiftool then adds IPTC and XMP to all of them in one run. The
// APP13 segments are copied into a second set under this system's segment
// identifier and resource signature, which is what our reader looks for;
// exiv2 reads the first set. One iteration reads every file: ours opens a
// file stream, reads the JPEG's metadata and drops blank texts; exiv2 opens
// the image and reads its metadata.
#include "CompareMain.h"

#ifdef KELVRA_BENCH_MEDIA
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#endif

#include <exiv2/exiv2.hpp>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDThumb.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace {

// CameraJpeg assembles a file from the bottom up: small builders make directory entries, Tiff lays
// them out with their offsets, and Segment and Frame wrap the result into a JPEG. MakeFiles writes
// the two sets and leaves a marker, so later runs reuse them. The timed functions get their file
// names from Paths, which triggers that work before the loop starts. One iteration covers the
// whole set, and a failed call on our side aborts the program rather than counting as a quick
// file.
constexpr int kFiles = 1000;
using Bytes = std::vector<uint8_t>;

// High byte first; bits above the low 16 are dropped, so callers must pass values that fit.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}

// One TIFF directory entry, 12 bytes when written: tag, type, count, then four bytes holding the
// value or its offset. The count is in units of the type, so one rational has count 1 but 8 bytes
// of value.
struct Entry {
  uint16_t tag, type;
  uint32_t count;
  Bytes value;      // big-endian, file order
  // An index into the directories given to Tiff, or -1 for an ordinary value.
  int pointTo = -1; // value is the offset of directory n
};

// Nothing checks count against the length of value; the caller must keep them in step.
Entry E(uint16_t tag, uint16_t type, uint32_t count, Bytes value) {
  return Entry{tag, type, count, std::move(value)};
}
// Only two bytes are stored. Tiff pads on the right, so 200 is written as 00 C8 00 00,
// left-justified as TIFF wants it.
Entry Short(uint16_t tag, uint32_t v) {
  Bytes b;
  Put16(b, v);
  return E(tag, 3, 1, b);
}
Entry Long(uint16_t tag, uint32_t v) {
  Bytes b;
  Put32(b, v);
  return E(tag, 4, 1, b);
}
// Type 5 is an unsigned rational and type 10 a signed one. A negative numerator is passed as its
// two's complement bits.
Entry Rat(uint16_t tag, uint32_t n, uint32_t d, uint16_t type = 5) {
  Bytes b;
  Put32(b, n);
  Put32(b, d);
  return E(tag, type, 1, b);
}
// The closing zero byte counts too: "N" has count 2 and still fits inside the entry.
Entry Ascii(uint16_t tag, const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return E(tag, 2, static_cast<uint32_t>(b.size()), b);
}
// The zero is a placeholder of the right size; Tiff writes the directory's offset in its place.
Entry Ptr(uint16_t tag, int dir) {
  Entry e = Long(tag, 0);
  e.pointTo = dir;
  return e;
}

// Big-endian TIFF: directories in order, each followed by its values; the
// last `tail` bytes (a thumbnail) follow everything. `thumbDir` gets the
// thumbnail's offset in its 0x0201 entry.
Bytes Tiff(std::vector<std::vector<Entry>> dirs, std::vector<int> next, const Bytes& tail) {
  // Two passes: the first fixes where each directory starts, because pointers may refer to
  // directories further on; the second writes. Both must compute sizes the same way.
  std::vector<uint32_t> at(dirs.size());
  // The header takes 8 bytes: byte order, the number 42 and the offset of the first directory.
  uint32_t pos = 8;
  for (size_t i = 0; i < dirs.size(); ++i) {
    at[i] = pos;
    // Six bytes are the entry count (2) and the next-directory offset (4). A first directory of 14
    // entries takes 6 + 168 = 174 bytes, so its values start at 182.
    pos += 6 + 12 * static_cast<uint32_t>(dirs[i].size());
    // Values of up to four bytes sit in the entry and need no room here. Longer ones are rounded
    // up to an even length, 13 to 14, to keep offsets even.
    for (const Entry& e : dirs[i])
      if (e.value.size() > 4)
        pos += (static_cast<uint32_t>(e.value.size()) + 1) & ~1u;
  }
  const uint32_t tailAt = pos;
  Bytes b = {'M', 'M', 0, 42};
  Put32(b, 8);
  for (size_t i = 0; i < dirs.size(); ++i) {
    Put16(b, static_cast<uint32_t>(dirs[i].size()));
    uint32_t data = at[i] + 6 + 12 * static_cast<uint32_t>(dirs[i].size());
    Bytes values;
    for (Entry& e : dirs[i]) {
      // The new value is again four bytes, so the layout from the first pass still holds.
      if (e.tag == 0x0201 && e.type == 4) {
        e.value.clear();
        Put32(e.value, tailAt);
      }
      Put16(b, e.tag);
      Put16(b, e.type);
      Put32(b, e.count);
      // Tested before the size, because a pointer also carries a four-byte value, which must not
      // be written.
      if (e.pointTo >= 0) {
        Put32(b, at[e.pointTo]);
      } else if (e.value.size() <= 4) {
        Bytes v = e.value;
        v.resize(4, 0);
        b.insert(b.end(), v.begin(), v.end());
      } else {
        Put32(b, data);
        values.insert(values.end(), e.value.begin(), e.value.end());
        // The padding byte has to match the rounding of data below and of the first pass, or every
        // later offset would be off by one.
        if (e.value.size() & 1)
          values.push_back(0);
        data += (static_cast<uint32_t>(e.value.size()) + 1) & ~1u;
      }
    }
    // An offset of 0 ends the chain. The collected values follow directly, where data began
    // counting.
    Put32(b, next[i] >= 0 ? at[next[i]] : 0);
    b.insert(b.end(), values.begin(), values.end());
  }
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// The length field counts itself but not the marker: a 65-byte payload gives 67. The payload may
// have at most 65,533 bytes, as the field has 16 bits.
Bytes Segment(uint8_t code, const Bytes& payload) {
  Bytes b = {0xFF, code};
  Put16(b, static_cast<uint32_t>(payload.size() + 2));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

// A frame up to its scan: tables, frame header, scan header and a little
// entropy-coded data; neither reader goes past the scan header.
Bytes Frame(uint16_t width, uint16_t height, uint32_t seed, size_t scanBytes) {
  // One byte for precision and table number, then 64 steps rising from 2 to 18. The copy below
  // differs only in its table number, 1.
  Bytes q(65);
  for (int i = 0; i < 65; ++i)
    q[i] = static_cast<uint8_t>(i == 0 ? 0 : 2 + i / 4);
  Bytes q1 = q;
  q1[0] = 1;
  // Sample precision, then height before width. The three components follow as number, sampling
  // and quantiser table; 0x22 against 0x11 makes it 4:2:0.
  Bytes sof = {8};
  Put16(sof, height);
  Put16(sof, width);
  sof.insert(sof.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  Bytes dht(29, 0);
  dht[1] = 1;
  Bytes sos = {3, 1, 0, 2, 0x11, 3, 0x11, 0, 0x3F, 0};
  Bytes b;
  for (const Bytes& s : {Segment(0xDB, q), Segment(0xDB, q1), Segment(0xC0, sof),
                         Segment(0xC4, dht), Segment(0xDA, sos)})
    b.insert(b.end(), s.begin(), s.end());
  // 0xFF becomes 0xFE so that the made-up data cannot contain a marker. The seed makes the data
  // repeatable.
  for (size_t i = 0; i < scanBytes; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const uint8_t v = static_cast<uint8_t>(seed >> 24);
    b.push_back(v == 0xFF ? 0xFE : v);
  }
  // The end-of-image marker.
  b.push_back(0xFF);
  b.push_back(0xD9);
  return b;
}

// A decodable 160 x 120 thumbnail, made once with ImageMagick: the upright
// thumbnail of files whose orientation turns it is transformed losslessly.
Bytes gThumbnail;

// The same n always gives the same bytes as long as the thumbnail is the same; gThumbnail must be
// filled before the call. Date, orientation, exposure time, sensitivity, maker note and scan data
// vary with n.
Bytes CameraJpeg(int n) {
  Bytes thumb = gThumbnail;

  Bytes undef64(64);
  for (int i = 0; i < 64; ++i)
    undef64[i] = static_cast<uint8_t>(i * 3 + n);
  // The maker note: a signature, then its own TIFF with out-of-line values.
  Bytes noteTiff =
      Tiff({{E(0x0001, 7, 4, {'0', '2', '1', '0'}), Short(0x0002, 200), Ascii(0x0003, "COLOR"),
             Ascii(0x0004, "FINE  "), Ascii(0x0005, "AUTO        "), Ascii(0x0006, "NORMAL"),
             Ascii(0x0007, "AF-S  "), Rat(0x000A, 1, 1), E(0x0012, 7, 4, {1, 2, 3, 4}),
             Ascii(0x0081, "NORMAL"),
             E(0x0084, 5, 4, {0, 0, 0, 18, 0, 0, 0, 1,  0, 0, 0, 70, 0, 0, 0, 1,
                              0, 0, 0, 35, 0, 0, 0, 10, 0, 0, 0, 45, 0, 0, 0, 10}),
             E(0x0091, 7, 64, undef64), Ascii(0x0095, "OFF   "), E(0x0097, 7, 64, undef64)}},
           {-1}, {});
  // The note's offsets count from its own TIFF header, after these 10 bytes, not from the outer
  // one. The note can therefore move within the file without being rewritten.
  Bytes note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
  note.insert(note.end(), noteTiff.begin(), noteTiff.end());

  char date[32];
  // The remainders keep each field valid, with days stopping at 28. File 999 gets 2024:04:20
  // 15:39:33.
  std::snprintf(date, sizeof date, "2024:%02d:%02d %02d:%02d:%02d", 1 + n % 12, 1 + n % 28, n % 24,
                n % 60, (n * 7) % 60);
  // Tags must ascend within a directory. Orientation runs through 1 to 8, and the two pointers at
  // the end name directories 1 and 2 of the Tiff call below. The description is all spaces, giving
  // our reader a blank text to drop.
  std::vector<Entry> ifd0 = {Ascii(0x010E, "          "),
                             Ascii(0x010F, "NIKON CORPORATION"),
                             Ascii(0x0110, "NIKON D2X"),
                             Short(0x0112, 1 + n % 8),
                             Rat(0x011A, 300, 1),
                             Rat(0x011B, 300, 1),
                             Short(0x0128, 2),
                             Ascii(0x0131, "Ver.1.01"),
                             Ascii(0x0132, date),
                             Short(0x0213, 2),
                             Ptr(0x8769, 1),
                             Ptr(0x8825, 2)};
  // Rationals are numerator and denominator: 56/10 is f/5.6, and the exposure bias of -1/3 is a
  // signed one. The exposure time runs from 1/250 to 1/349.
  std::vector<Entry> exif = {
      Rat(0x829A, 1, 250 + n % 100),
      Rat(0x829D, 56, 10),
      Short(0x8822, 2),
      Short(0x8827, 100 + n),
      E(0x9000, 7, 4, {'0', '2', '2', '1'}),
      Ascii(0x9003, date),
      Ascii(0x9004, date),
      E(0x9101, 7, 4, {1, 2, 3, 0}),
      Rat(0x9102, 4, 1),
      Rat(0x9201, 8, 1, 10),
      Rat(0x9202, 5, 1),
      Rat(0x9203, 3, 1, 10),
      Rat(0x9204, static_cast<uint32_t>(-1), 3, 10),
      Rat(0x9205, 3, 1),
      Rat(0x9206, 25, 10),
      Short(0x9207, 5),
      Short(0x9208, 0),
      Short(0x9209, 25),
      Rat(0x920A, 500, 10),
      E(0x927C, 7, static_cast<uint32_t>(note.size()), note),
      E(0x9286, 7, 44,
        Bytes{'A', 'S', 'C', 'I', 'I', 0,   0,   0,   'A', ' ', 'c', 'o', 'm', 'm', 'e',
              'n', 't', ' ', 'f', 'r', 'o', 'm', ' ', 't', 'h', 'e', ' ', 'c', 'a', 'm',
              'e', 'r', 'a', ' ', 'b', 'e', 'n', 'c', 'h', ' ', ' ', ' ', ' ', ' '}),
      Ascii(0x9290, "10"),
      Ascii(0x9291, "10"),
      Ascii(0x9292, "10"),
      E(0xA000, 7, 4, {'0', '1', '0', '0'}),
      Short(0xA001, 1),
      Long(0xA002, 640),
      Long(0xA003, 480),
      Rat(0xA20E, 4000, 1),
      Rat(0xA20F, 4000, 1),
      Short(0xA210, 3),
      Short(0xA217, 2),
      E(0xA300, 7, 1, {3}),
      E(0xA301, 7, 1, {1}),
      E(0xA302, 7, 8, {0, 2, 0, 2, 0, 1, 1, 2}),
      Short(0xA401, 0),
      Short(0xA402, 0),
      Short(0xA403, 0),
      Rat(0xA404, 1, 1),
      Short(0xA405, 75),
      Short(0xA406, 0),
      Short(0xA407, 0),
      Short(0xA408, 0),
      Short(0xA409, 0),
      Short(0xA40A, 0),
      Short(0xA40C, 0)};
  // Latitude and longitude are three rationals each, 24 bytes. The latitude's seconds are 0x0BB8 /
  // 100 = 3000 / 100 = 30.
  std::vector<Entry> gps = {E(0x0000, 1, 4, {2, 2, 0, 0}),
                            Ascii(0x0001, "N"),
                            E(0x0002, 5, 3, {0, 0, 0, 48, 0, 0, 0,    1,    0, 0, 0, 51,
                                             0, 0, 0, 1,  0, 0, 0x0B, 0xB8, 0, 0, 0, 100}),
                            Ascii(0x0003, "E"),
                            E(0x0004, 5, 3, {0, 0, 0, 2, 0, 0, 0,    1,    0, 0, 0, 17,
                                             0, 0, 0, 1, 0, 0, 0x0F, 0xB4, 0, 0, 0, 100}),
                            E(0x0005, 1, 1, {0}),
                            Rat(0x0006, 355, 10),
                            Ascii(0x0012, "WGS-84")};
  // Compression 6 marks a JPEG thumbnail. The 0 for tag 0x0201 is replaced by Tiff with the
  // thumbnail's real offset; its length is already known here.
  std::vector<Entry> ifd1 = {Short(0x0103, 6),   Rat(0x011A, 72, 1),
                             Rat(0x011B, 72, 1), Short(0x0128, 2),
                             Long(0x0201, 0),    Long(0x0202, static_cast<uint32_t>(thumb.size()))};
  // Directory 0 is followed by directory 3, the thumbnail's. The EXIF and GPS directories end
  // their own chains and are reached only through the pointers in directory 0. Reordering this
  // list means changing those numbers too.
  Bytes tiff = Tiff({ifd0, exif, gps, ifd1}, {3, -1, -1, -1}, thumb);
  // TIFF offsets count from after these six bytes.
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());

  Bytes file = {0xFF, 0xD8};
  Bytes s = Segment(0xE1, app1);
  file.insert(file.end(), s.begin(), s.end());
  Bytes frame = Frame(640, 480, static_cast<uint32_t>(n) + 99, 20000);
  file.insert(file.end(), frame.begin(), frame.end());
  return file;
}

std::string Folder() { return std::string(KELVRA_BENCH_DIR) + "/md-files"; }
// Numbers are padded to four digits, so file 7 of "ours" is /ours/0007.jpg below the folder.
std::string Path(const char* set, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "/%s/%04d.jpg", set, n);
  return Folder() + name;
}

// The APP13 segment with this system's identifier and resource signature.
void Localise(Bytes& file) {
  // Starts after the two-byte start marker and steps from segment to segment. It stops at the scan
  // header, since the entropy-coded data behind it has no length fields to follow.
  for (size_t i = 2; i + 4 < file.size() && file[i] == 0xFF && file[i + 1] != 0xDA;) {
    const size_t length = static_cast<size_t>(file[i + 2]) << 8 | file[i + 3];
    // The identifier is 14 bytes with its closing zero, so the literal needs an explicit length.
    // Length includes its own two bytes; more than 16 means something follows the identifier.
    if (file[i + 1] == 0xED && length > 16 &&
        std::string(file.begin() + i + 4, file.begin() + i + 18) ==
            std::string("Photoshop 3.0\0", 14)) {
      // The replacement has the same 13 characters and leaves the zero byte alone. As no length
      // changes, the segment sizes and everything after them stay valid.
      std::copy_n("Tessaline 3.0", 13, file.begin() + i + 4);
      // The resources start after 4 bytes of marker and length and the 14-byte identifier. The
      // bound keeps the four-byte comparison inside this segment.
      for (size_t k = i + 18; k + 4 <= i + 2 + length; ++k)
        if (file[k] == '8' && file[k + 1] == 'B' && file[k + 2] == 'I' && file[k + 3] == 'M')
          std::copy_n("HWKN", 4, file.begin() + k);
    }
    i += 2 + length;
  }
}

// The static flag limits this to once per process, the marker file to once per build tree.
void MakeFiles() {
  static bool made = false;
  if (made)
    return;
  made = true;
  struct stat st;
  // After changing what the files contain, delete the folder or rename the marker here and at the
  // end; otherwise the old files stay in use.
  if (stat((Folder() + "/done2").c_str(), &st) == 0)
    return;
  const std::string cmd = "mkdir -p '" + Folder() + "/exiv2' '" + Folder() + "/ours'";
  if (std::system(cmd.c_str()) != 0)
    std::abort();
  const std::string thumb = Folder() + "/thumbnail.jpg";
  if (std::system(("convert -size 160x120 gradient:navy-orange -sampling-factor 2x2 -quality 85 -strip '" + thumb +
                   "'").c_str()) != 0)
    std::abort();
  std::ifstream thumbIn(thumb, std::ios::binary);
  gThumbnail.assign(std::istreambuf_iterator<char>(thumbIn), std::istreambuf_iterator<char>());
  // Catches a thumbnail that could not be read back, which would leave the vector empty.
  if (gThumbnail.size() < 100)
    std::abort();
  for (int n = 0; n < kFiles; ++n) {
    Bytes file = CameraJpeg(n);
    // The temporary stream closes at the end of the statement, so each file is complete before
    // exiftool runs.
    std::ofstream(Path("exiv2", n), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  // Given the folder, exiftool handles all the files in one start instead of a thousand. Keywords
  // appears twice to make a list of two values.
  const std::string tool =
      "exiftool -q -q -overwrite_original -IPTC:Keywords=bench -IPTC:Keywords=camera "
      "-IPTC:By-line='A Photographer' -IPTC:City=Somewhere -IPTC:Caption-Abstract='A test picture' "
      "-XMP:Title='A title' -XMP:Creator='A Photographer' -XMP:Rating=3 '" +
      Folder() + "/exiv2'";
  if (std::system(tool.c_str()) != 0)
    std::abort();
  // The second set is derived only now, so it carries the added IPTC and XMP as well. The two sets
  // differ in nothing but the APP13 names.
  for (int n = 0; n < kFiles; ++n) {
    std::ifstream in(Path("exiv2", n), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), {});
    Localise(file);
    std::ofstream(Path("ours", n), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  // Written last, so a run that breaks off earlier leaves no marker and the next one builds
  // everything again.
  std::ofstream(Folder() + "/done2") << "1\n";
}

std::vector<std::string> Paths(const char* set) {
  MakeFiles();
  std::vector<std::string> paths;
  for (int n = 0; n < kFiles; ++n)
    paths.push_back(Path(set, n));
  return paths;
}

void Ours(benchmark::State& state) {
  ZQZoneInitialize(PtZQHeapZone());
  const std::vector<std::string> paths = Paths("ours");
  size_t items = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      // Opening fills both variables, and closing needs both again.
      int32_t word;
      _t_ZQStmRec* stream;
      if (MDOpenStreamFromFilePath(path.c_str(), &word, &stream) != 0)
        std::abort();
      _t_MetadataPool pool;
      InitMDPool(&pool);
      if (MDGetJpegMetadata(stream, &pool, MDGetFileSize(stream)) != 0)
        std::abort();
      // Part of the timed work, and done before the pool is looked at: a pool left with no root
      // adds nothing to items.
      MDDeleteNullStrings(&pool);
      items += pool.root != nullptr;
      // The pool goes before the stream it was read from is closed.
      MDDestroyMetadata(&pool);
      MDCloseStream(word, stream);
    }
  }
  benchmark::DoNotOptimize(items);
  // Lets the library report files per second: 3 iterations are 3,000 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}

void Reference(benchmark::State& state) {
  // Keeps the library from printing warnings about the files, which would be timed along with the
  // reading.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  const std::vector<std::string> paths = Paths("exiv2");
  size_t count = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
      // Opening alone leaves the metadata containers empty; this call parses the file. The image
      // and its data are freed at the end of each pass, as our pool is.
      image->readMetadata();
      count += image->exifData().count() + image->iptcData().count();
    }
  }
  benchmark::DoNotOptimize(count);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}

} // namespace

// The metadata as the program uses it: the file read by one call and its XMP built from the
// native values, beside exiv2's open and read.
void OursXmp(benchmark::State& state) {
  ZQZoneInitialize(PtZQHeapZone());
  // Done before the loop, so the start-up cost of the XMP side is not charged to the files.
  if (!VandelithMetaLib::initialise())
    std::abort();
  const std::vector<std::string> paths = Paths("ours");
  size_t count = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      _t_MetadataPool pool;
      InitMDPool(&pool);
      if (MDGetMetadataFromFilePath(path.c_str(), &pool) != 0)
        std::abort();
      {
        // The inner block ends the interchange object before the pool it was built on is
        // destroyed.
        MDInterchange interchange(&pool);
        // Asking for a count means the XMP has to be obtained, and adding it to count keeps the
        // result in use.
        count += interchange.getXMP().CountArrayItems(kXMP_NS_DC, "subject");
      }
      MDDestroyMetadata(&pool);
    }
  }
  benchmark::DoNotOptimize(count);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}

// The EXIF thumbnail, upright, with the file read: ours beside exiv2's preview manager.
void OursThumbnail(benchmark::State& state) {
  ZQZoneInitialize(PtZQHeapZone());
  const std::vector<std::string> paths = Paths("ours");
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      _t_MetadataPool pool;
      InitMDPool(&pool);
      if (MDGetMetadataFromFilePath(path.c_str(), &pool) != 0)
        std::abort();
      const uint8_t* thumb;
      int32_t length, rotated, width, height;
      // The thumbnail is asked for in its upright form; orientations vary from file to file, so
      // the set mixes turned and unturned pictures.
      if (MDGetThumbnailEx(&pool, &thumb, &length, &rotated, &width, &height) != 0)
        std::abort();
      bytes += static_cast<size_t>(length);
      // A turned thumbnail is a buffer of its own that the caller must free. Otherwise the pointer
      // is not ours to release. Its length is taken before the pool is destroyed.
      if (rotated)
        MDBasicFree(const_cast<uint8_t*>(thumb));
      MDDestroyMetadata(&pool);
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}

void ReferenceThumbnail(benchmark::State& state) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  const std::vector<std::string> paths = Paths("exiv2");
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
      image->readMetadata();
      Exiv2::PreviewManager previews(*image);
      const Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
      // Also guards list.front(), which is undefined on an empty list.
      if (list.empty())
        std::abort();
      // The preview's bytes are fetched, not just its properties. Nothing here turns the picture
      // according to its orientation, unlike our side.
      bytes += previews.getPreviewImage(list.front()).size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}

KELVRA_BENCH_PAIR(Ours, Reference, "CameraJpegMetadata");
// The same reference function as in the pair above: one exiv2 open and read is the yardstick for
// both.
KELVRA_BENCH_PAIR(OursXmp, Reference, "CameraJpegXmp");
KELVRA_BENCH_PAIR(OursThumbnail, ReferenceThumbnail, "CameraJpegThumbnail");

#ifdef KELVRA_BENCH_MEDIA
// One media metadata object per file, as the image services and the download make them.
void OursMedia(benchmark::State& state) {
  ZQZoneInitialize(PtZQHeapZone());
  if (!VandelithMetaLib::initialise())
    std::abort();
  const std::vector<std::string> paths = Paths("ours");
  size_t count = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      // Built and destroyed once per file, so the time includes the object's whole life.
      PtMediaMetadata media(QString::fromStdString(path));
      if (!media.isValid())
        std::abort();
      count += media.getWidth() > 0;
    }
  }
  benchmark::DoNotOptimize(count);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFiles);
}
// Registered inside the #ifdef, because the class it measures is only included when
// KELVRA_BENCH_MEDIA is defined.
KELVRA_BENCH_PAIR(OursMedia, Reference, "CameraJpegMediaMetadata");
#endif
