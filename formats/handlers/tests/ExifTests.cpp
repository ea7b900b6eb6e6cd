// Tests of the EXIF and TIFF walker and the thumbnail extraction from files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/BinaryStream.h"
#include "formats/handlers/ExifParser.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/handlers/tests/ExifTestSupport.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/files/CContainer.h"
#include "platform/xmp/TXMPUtils.h"

using namespace Velmira;
using namespace exif_test;
using namespace handlers_test;

namespace {

// Feeds hand-laid TIFF, JPEG and XMP bytes to the EXIF walker and the thumbnail extractors and
// checks what they find. Parser tests lay out directories with TiffBuilder and pass them to Parse,
// which lets one function set the wants before the walk and another inspect the parser after it.
// The extraction tests call the functions that take files, on stored samples or files they write.
// Builder offsets are absolute and picked by hand: a directory takes 2 + 12 × entries + 4 bytes
// and must end before the next block begins.
enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kUndefined = 7 };

const std::string& RedJPEG() { // 16 × 8, RGB (200, 40, 20)
  // Read from disk on the first call and kept, so the reference stays valid for later calls.
  static const std::string bytes = ReadWholeFile(DataPath("red.jpg"));
  return bytes;
}

/// Parses bytes with a parser set up by configure; answers what check sees.
void Parse(const std::string& bytes, bool wantThumbnail, bool wantPreview, bool allowUncompressed,
           const std::function<void(ParseExifData&)>& configure, const std::function<void(ParseExifData&)>& check) {
  Tarvo::CMemoryContainer container(4096);
  if (!bytes.empty())
    container.Put(bytes.data(), bytes.size());
  // The walk must begin at the first byte, where the byte-order mark is.
  container.SetReadPosition(0);
  KelvraCommon::TReadStream stream(&container, false);
  ParseExifData parser(wantThumbnail, wantPreview);
  // With no function given, the parser keeps the wants it starts with.
  if (configure)
    configure(parser);
  parser.ParseExifStream(&stream, allowUncompressed);
  // The parser ends with this call, so check must finish with it here and keep no pointer to it.
  check(parser);
}

/// Entries of a 2 × 2 RGB strip at stripAt, optionally marked reduced.
std::vector<TiffBuilder::Entry> StripEntries(uint32_t stripAt, int reducedBy, uint32_t stripBytes = 12,
                                             uint32_t side = 2) {
  std::vector<TiffBuilder::Entry> e;
  // 254 and 255 name the tag that marks a reduced image; 0 adds neither. Either tag goes in front,
  // which keeps the entries in ascending order as TIFF requires.
  if (reducedBy == 254)
    e.push_back({254, kLong, 1, 1});
  if (reducedBy == 255)
    e.push_back({255, kShort, 1, 2});
  // The defaults agree with each other: 2 × 2 pixels of 3 samples are 12 bytes. Passing other
  // values for stripBytes or side makes the strip contradict its image. Little-endian order puts a
  // short value in the first half of its field, so it can be given as a plain number.
  e.insert(e.end(), {{256, kLong, 1, side},
                     {257, kLong, 1, side},
                     {258, kShort, 1, 8},
                     {259, kShort, 1, 1},
                     {262, kShort, 1, 2},
                     {273, kLong, 1, stripAt},
                     {277, kShort, 1, 3},
                     {278, kLong, 1, side},
                     {279, kLong, 1, stripBytes},
                     {284, kShort, 1, 1}});
  return e;
}

/// jpeg with its frame header declaring width × height.
std::string WithFrame(std::string jpeg, uint16_t width, uint16_t height) {
  const std::size_t sof = jpeg.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  // Marker, length and precision take 2 + 2 + 1 = 5 bytes, and the height comes before the width.
  // The compressed data stays as it was.
  jpeg.replace(sof + 5, 4, BigEndian16(height) + BigEndian16(width));
  return jpeg;
}

// All twelve bytes differ, so a swapped sample or row would be noticed.
const std::string kStrip = std::string("\x0A\x14\x1E\x28\x32\x3C\x46\x50\x5A\x64\x6E\x78", 12);

} // namespace

TEST(ExifParser, IFD1WithJPEGCompressionGivesItsThumbnail) {
  TiffBuilder t;
  // This directory ends at 8 + 2 + 12 + 4 = 26, well before the next one at 100.
  t.IFD(8, {{274, kShort, 1, 6}}, 100);
  // Tags 513 and 514 give the offset and length of the JPEG data.
  t.IFD(100, {{259, kShort, 1, 6}, {513, kLong, 1, 300}, {514, kLong, 1, uint32_t(RedJPEG().size())}}, 0);
  t.PutBytes(300, RedJPEG());
  Parse(
      t.bytes, true, false, false, [](ParseExifData& p) { p.wantOrientation = true; },
      [](ParseExifData& p) {
        ASSERT_TRUE(p.thumbnail);
        EXPECT_EQ(p.thumbnail->width, 16u);
        EXPECT_EQ(p.thumbnail->height, 8u);
        EXPECT_EQ(p.thumbnail->channels, 4);
        // Pixels are stored alpha first, so red is byte 1. The tolerance covers the loss of JPEG
        // coding.
        EXPECT_NEAR(p.thumbnail->Base()[1], 200, 8);
        // The orientation comes from the first directory although the thumbnail comes from the
        // second.
        EXPECT_EQ(p.orientation, 6);
      });
}

TEST(ExifParser, UncompressedThumbnailNeedsReducedResolutionAndPermission) {
  // A strip in the second directory needs the reduced mark alone; one in the first needs the mark
  // and the caller's permission. In the last case 40000 × 40000 × 3 is 4,800,000,000 bytes, which
  // does not fit in 32 bits and would wrap to 505,032,704.
  struct Case {
    const char* name;
    bool inFirstIFD;
    int reducedBy;
    bool allow;
    uint32_t stripBytes;
    uint32_t side;
    bool expected;
  } cases[] = {
      {"IFD1 NewSubfileType bit 0", false, 254, false, 12, 2, true},
      {"IFD1 SubfileType 2", false, 255, false, 12, 2, true},
      {"IFD1 not reduced", false, 0, true, 12, 2, false},
      {"IFD0 reduced, not allowed", true, 254, false, 12, 2, false},
      {"IFD0 reduced, allowed", true, 254, true, 12, 2, true},
      {"strip shorter than the pixels", false, 254, false, 11, 2, false},
      {"pixels beyond the data", false, 254, false, 0xFFFFFFFF, 40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffBuilder t;
    if (c.inFirstIFD) {
      t.IFD(8, StripEntries(400, c.reducedBy, c.stripBytes, c.side), 0);
    } else {
      // An ordinary first directory puts the strip into the second one.
      t.IFD(8, {{274, kShort, 1, 1}}, 100);
      t.IFD(100, StripEntries(400, c.reducedBy, c.stripBytes, c.side), 0);
    }
    t.PutBytes(400, kStrip);
    Parse(t.bytes, true, false, c.allow, nullptr, [&](ParseExifData& p) {
      // A failed ASSERT leaves just this lambda; the loop goes on with the next case.
      ASSERT_EQ(bool(p.thumbnail), c.expected);
      if (!c.expected)
        return;
      EXPECT_EQ(p.thumbnail->width, 2u);
      EXPECT_EQ(p.thumbnail->channels, 4);
      const uint8_t* row0 = p.thumbnail->Base();
      // Stepping by rowBytes stays right even if rows are padded.
      const uint8_t* row1 = row0 + p.thumbnail->rowBytes;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(row0), 8),
                std::string("\xFF\x0A\x14\x1E\xFF\x28\x32\x3C", 8));
      // The last sample of the second row is the last byte of the strip, so the whole strip was
      // used.
      EXPECT_EQ(row1[7], 0x78);
    });
  }
}

TEST(ExifParser, ByteOrderAndMagic) {
  // The first three values are accepted and the last two refused; 43 shows that a near miss of 42
  // is not enough.
  for (uint16_t magic : {uint16_t(42), uint16_t(0x4F52), uint16_t(0x5352), uint16_t(43), uint16_t(0)}) {
    SCOPED_TRACE(magic);
    TiffBuilder t(magic);
    t.IFD(8, {{274, kShort, 1, 5}}, 0);
    const bool parses = magic == 42 || magic == 0x4F52 || magic == 0x5352;
    Parse(t.bytes, false, false, false, [](ParseExifData& p) { p.wantOrientation = true; },
          [&](ParseExifData& p) { EXPECT_EQ(p.orientation, parses ? 5 : 0); });
  }
  TiffBuilder other;
  // Everything after the byte-order mark stays well formed, so the mark alone must cause the
  // refusal.
  other.Put16(0, 0x4A4A);
  other.IFD(8, {{274, kShort, 1, 5}}, 0);
  Parse(other.bytes, false, false, false, nullptr, [](ParseExifData& p) { EXPECT_EQ(p.orientation, 0); });

  // Big-endian data, as written by "MM" cameras.
  std::string mm = std::string("MM\0\x2A", 4) + BigEndian32(8) + BigEndian16(1) + BigEndian16(274) +
                   BigEndian16(kShort) + BigEndian32(1) + BigEndian16(7) + BigEndian16(0) + BigEndian32(0);
  // A short value fills the first two bytes of its field in this byte order too, hence the 7
  // followed by a zero. The orientation is reported here without having been asked for.
  Parse(mm, false, false, false, nullptr, [](ParseExifData& p) { EXPECT_EQ(p.orientation, 7); });
}

TEST(ExifParser, LoopsOfIFDsEndTheWalk) {
  // The thumbnail is never found, so every walk runs until the loop stops it.
  TiffBuilder self;
  // The next-directory offset is the directory's own, the shortest loop there is.
  self.IFD(8, {{274, kShort, 1, 3}}, 8);
  TiffBuilder chain; // A → B → A
  chain.IFD(8, {{274, kShort, 1, 3}}, 100);
  chain.IFD(100, {{256, kLong, 1, 9}}, 8);
  TiffBuilder subBack; // a sub-IFD pointing at its parent, and at itself
  // Two sub-directory offsets do not fit in the entry, so 200 is where the list of them starts.
  subBack.IFD(8, {{274, kShort, 1, 3}, {330, kLong, 2, 200}}, 0);
  subBack.Put32(200, 8);
  subBack.Put32(204, 100);
  // Loops in two ways: its sub-directory is itself, and its next directory is the parent.
  subBack.IFD(100, {{330, kLong, 1, 100}}, 8);
  TiffBuilder deep; // a long chain of distinct IFDs
  // Each directory takes 2 + 12 + 4 = 18 bytes and is placed 20 after the one before. None
  // repeats, so a check for repeats alone would not shorten this walk.
  for (uint32_t i = 0; i < 600; ++i)
    deep.IFD(8 + i * 20, {{274, kShort, 1, 3}}, i + 1 < 600 ? 8 + (i + 1) * 20 : 0);
  // Everything is wanted, so the walk cannot end early by being satisfied. The orientation must
  // survive however the walk ends.
  for (const std::string* bytes : {&self.bytes, &chain.bytes, &subBack.bytes, &deep.bytes})
    Parse(*bytes, true, true, true, [](ParseExifData& p) { p.wantSize = true; },
          [](ParseExifData& p) {
            EXPECT_FALSE(p.thumbnail);
            EXPECT_EQ(p.orientation, 3);
          });
}

TEST(ExifParser, ColourSpaceAndInteroperabilityIndex) {
  // The text must match in case and include its closing zero: r03 and the 3-byte R98 both give 0.
  struct Case {
    std::string text;
    int32_t expected;
  } cases[] = {{std::string("R03\0", 4), 1}, {std::string("R98\0", 4), 2}, {std::string("r03\0", 4), 0},
               {std::string("R98", 3), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TiffBuilder t;
    // The width comes after the EXIF pointer: with the two wants met, the
    // walk stops before it.
    t.IFD(8, {{34665, kLong, 1, 100}, {256, kLong, 1, 77}}, 0);
    // The second entry leads on to the interoperability directory at 200, so the text is reached
    // through two pointers.
    t.IFD(100, {{40961, kShort, 1, 1}, {40965, kLong, 1, 200}}, 0);
    uint32_t inlineText = 0;
    // Up to four characters sit in the entry itself, first character in the lowest byte: R03 with
    // its zero becomes 0x00333052.
    for (std::size_t i = 0; i < c.text.size(); ++i)
      inlineText |= uint32_t(uint8_t(c.text[i])) << (8 * i);
    t.IFD(200, {{1, kAscii, uint32_t(c.text.size()), inlineText}}, 0);
    Parse(
        t.bytes, false, false, false,
        [](ParseExifData& p) {
          p.wantColorSpace = true;
          p.wantInterop = true;
        },
        [&](ParseExifData& p) {
          EXPECT_EQ(p.GetInteroperabilityTag(), c.expected);
          EXPECT_EQ(p.colorSpace, 1);
          // A width of 77 here would mean that the walk went on past the point where both wants
          // were met.
          EXPECT_EQ(p.width, 0);
        });
  }
}

TEST(ExifParser, ImageEditorThumbnailResource) {
  struct Case {
    const char* name;
    int16_t id;
    uint16_t bits;
    bool found;
    // Index of the byte holding red in an alpha-first pixel: 1 in normal order, 3 once red and
    // blue have changed places.
    int redByte;
  } cases[] = {
      {"1036 in normal order", 1036, 24, true, 1},
      {"1033 with red and blue exchanged", 1033, 24, true, 3},
      {"16 bits per pixel", 1036, 16, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The resource in front must be stepped over correctly: its 5 bytes of data are followed by a
    // padding byte, and missing that would lose the thumbnail behind it.
    const std::string block =
        Resource(1005, "abc", "12345") + Resource(c.id, "", ThumbnailResourceData(RedJPEG(), c.bits));
    TiffBuilder t;
    t.IFD(8, {{34377, kUndefined, uint32_t(block.size()), 100}}, 0);
    t.PutBytes(100, block);
    Parse(t.bytes, true, false, false, nullptr, [&](ParseExifData& p) {
      ASSERT_EQ(bool(p.thumbnail), c.found);
      if (c.found) {
        EXPECT_NEAR(p.thumbnail->Base()[c.redByte], 200, 8);
      }
    });
  }
}

TEST(ExifParser, EmbeddedThumbnailsDeclaringHugeFramesAreNotDecoded) {
  // A few hundred bytes may declare a frame the decoder fills from nothing,
  // at the cost of seconds and gigabytes; one pixel above the limit is not
  // decoded, the small image is in every carrier.
  PixelsPtr grey = Pixels::Make(8, 8, false, kGrayscale, Pixels::kChunky, false, -1, true);
  // A flat grey picture compresses to very little, whatever frame is declared later.
  std::fill(grey->Base(), grey->Base() + grey->ByteCount(), uint8_t(128));
  Tarvo::CMemoryContainer encoded(4096);
  ASSERT_TRUE(grey->ToJPEGStream(&encoded, 6, false));
  const std::string small(static_cast<const char*>(encoded.Block().Data()), encoded.GetLength());
  // Just the declared frame changes; the coded picture is still 8 × 8.
  const std::string huge = WithFrame(small, 10241, 10240);
  // Ties the test to the limit: it is 10240 × 10240 pixels, and one more column adds 10240. If the
  // limit changes, this line fails first.
  ASSERT_EQ(10241ull * 10240, kMaxEmbeddedJPEGPixels + 10240);
  for (const std::string* jpeg : {&small, &huge}) {
    const bool decodes = jpeg == &small;
    SCOPED_TRACE(decodes ? "8 x 8" : "10241 x 10240");
    TiffBuilder exif;
    exif.IFD(8, {{274, kShort, 1, 1}}, 100);
    exif.IFD(100, {{259, kShort, 1, 6}, {513, kLong, 1, 300}, {514, kLong, 1, uint32_t(jpeg->size())}}, 0);
    exif.PutBytes(300, *jpeg);
    Parse(exif.bytes, true, false, false, nullptr,
          [&](ParseExifData& p) { EXPECT_EQ(bool(p.thumbnail), decodes) << "EXIF"; });

    const std::string block = Resource(1036, "", ThumbnailResourceData(*jpeg));
    TiffBuilder resource;
    resource.IFD(8, {{34377, kUndefined, uint32_t(block.size()), 100}}, 0);
    resource.PutBytes(100, block);
    Parse(resource.bytes, true, false, false, nullptr,
          [&](ParseExifData& p) { EXPECT_EQ(bool(p.thumbnail), decodes) << "image-editor resource"; });

    // Hides the container of the same name outside the loop; jpeg points to separate strings, so
    // nothing is lost.
    std::string encoded;
    TXMPUtils<std::string>::EncodeToBase64(jpeg->data(), unsigned(jpeg->size()), &encoded);
    TXMPMeta<std::string> xmp;
    // Creates the array with one empty structure. XMP arrays count from 1, hence the index in the
    // calls that fill it.
    xmp.AppendArrayItem(kXMP_NS_XMP, "Thumbnails", kXMP_PropArrayIsAlternate, nullptr, kXMP_PropValueIsStruct);
    xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[1]", kXMP_NS_XMP_Image, "format", "JPEG");
    xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[1]", kXMP_NS_XMP_Image, "image", encoded.c_str());
    EXPECT_EQ(bool(GrabXMPThumbnail(xmp)), decodes) << "XMP";
  }
}

TEST(ExifParser, DamagedCountsAndOffsetsEndQuietly) {
  TiffBuilder t;
  // An entry count far beyond the data, a sub-IFD count of 2^30 offsets,
  // an ASCII text of 4 GB, offsets past the end.
  t.IFD(8, {{274, kShort, 1, 2}, {330, kLong, 0x40000000, 60}, {34665, kLong, 1, 0x7FFFFFF0}}, 0x00FFFFF0);
  // Overwrites the directory's true count of 3 with 32767 and leaves the entries in place.
  t.Put16(8, 0x7FFF);
  Parse(t.bytes, true, true, true, [](ParseExifData& p) { p.wantOrientation = true; },
        [](ParseExifData& p) { EXPECT_EQ(p.orientation, 2); }); // the entries within the data are read
  TiffBuilder u;
  // The count is honest this time, so the walk can follow the pointer at 34665. The sub-directory
  // list claims 0x40000000 × 4 = 2^32 bytes, which would be 0 in 32-bit arithmetic.
  u.IFD(8, {{274, kShort, 1, 2}, {330, kLong, 0x40000000, 60}, {34665, kLong, 1, 100}}, 0x00FFFFF0);
  u.IFD(100, {{40965, kLong, 1, 200}}, 0);
  // The text claims nearly 4 GB from offset 8 and must yield no index instead of being read.
  u.IFD(200, {{1, kAscii, 0xFFFFFFFF, 8}}, 0);
  Parse(u.bytes, true, true, true, [](ParseExifData& p) { p.wantOrientation = true; },
        [](ParseExifData& p) {
          EXPECT_EQ(p.orientation, 2);
          EXPECT_EQ(p.GetInteroperabilityTag(), 0);
        });
}

TEST(ExifExtract, JPEGFilesWithThumbnailsFromExiftoolAndExiv2) {
  struct Case {
    const char* file;
    short orientation;
  } cases[] = {{"ex-exiftool.jpg", 6}, {"ex-exiv2.jpg", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::pair<unsigned, unsigned> size;
    // Starts at -1 so that a call which leaves it alone is noticed.
    short orientation = -1;
    PixelsPtr thumb = ExtractEXIFThumbnailFromJPEGFile(SpecFor(DataPath(c.file)), size, orientation);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width, 160u);
    EXPECT_EQ(thumb->height, 120u);
    EXPECT_NEAR(thumb->Base()[2], 220, 8); // green
    // This is the size of the full picture, not of the thumbnail checked above.
    EXPECT_EQ(size, std::make_pair(640u, 480u));
    EXPECT_EQ(orientation, c.orientation);
  }
  std::pair<unsigned, unsigned> size;
  short orientation = -1;
  EXPECT_FALSE(ExtractEXIFThumbnailFromJPEGFile(SpecFor(DataPath("cjpeg-200x150.jpg")), size, orientation));
  // Without a thumbnail the call still reports the frame's size, and the orientation becomes 0.
  EXPECT_EQ(size, std::make_pair(200u, 150u));
  EXPECT_EQ(orientation, 0);
}

TEST(ExifExtract, SegmentsAtTheEndOfTheFileAndShortFiles) {
  TiffBuilder t;
  t.IFD(8, {{274, kShort, 1, 8}}, 100);
  // No entry gives the JPEG's length, yet the thumbnail is expected all the same.
  t.IFD(100, {{513, kLong, 1, 200}}, 0);
  t.PutBytes(200, RedJPEG());
  // The EXIF segment is the last thing in the file: its own bytes suffice.
  const std::string soi("\xFF\xD8", 2);
  // The TIFF offsets count from the first byte after the Exif mark, so the bytes go in unchanged.
  const std::string exif = soi + Segment(0xE1, std::string("Exif\0\0", 6) + t.bytes);
  std::pair<unsigned, unsigned> size;
  short orientation = 0;
  PixelsPtr thumb = ExtractEXIFThumbnailFromJPEGFile(SpecFor(WriteFile("exif-last.jpg", exif)), size, orientation);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->width, 16u);
  EXPECT_EQ(orientation, 8);
  // The file has no frame header, so there is no size to report.
  EXPECT_EQ(size, std::make_pair(0u, 0u));

  // An image-resource segment, in the form other programs write and in the
  // form of our older files.
  const std::string block = Resource(1036, "", ThumbnailResourceData(RedJPEG()));
  // The two forms differ in the 4-byte signature of the block and in the text ahead of it; the
  // rest is the same.
  const std::string standard = "8BIM" + block.substr(4);
  for (const auto& [name, payload] : {std::pair{"app13.jpg", std::string("Photoshop 3.0\0", 14) + standard},
                                      std::pair{"app13-old.jpg", std::string("Tessaline 3.0\0", 14) + block}}) {
    SCOPED_TRACE(name);
    // The frame header breaks off after its component count, which is enough for the size: height
    // 30, then width 40.
    const std::string app13 = soi + Segment(0xED, payload) +
                              Segment(0xC0, std::string("\x08", 1) + BigEndian16(30) + BigEndian16(40) + "\x03");
    // Cleared so that a size left from the round before cannot pass the check.
    size = {};
    thumb = ExtractEXIFThumbnailFromJPEGFile(SpecFor(WriteFile(name, app13)), size, orientation);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(size, std::make_pair(40u, 30u));
  }

  EXPECT_FALSE(ExtractEXIFThumbnailFromJPEGFile(SpecFor(WriteFile("short.jpg", exif.substr(0, 8))), size, orientation));
  // Two bytes in front push the start marker away from the beginning of the file.
  EXPECT_FALSE(ExtractEXIFThumbnailFromJPEGFile(SpecFor(WriteFile("notjpeg.jpg", "MM" + exif)), size, orientation));
  EXPECT_FALSE(ExtractEXIFThumbnailFromJPEGFile(SpecFor(SandboxRoot() + "/missing.jpg"), size, orientation));
}

TEST(ExifExtract, TIFFThumbnailsAndPreviews) {
  std::pair<unsigned, unsigned> size;
  short orientation = 0;
  // tiffcp output: the image, then a reduced-resolution RGB strip of 16 × 12.
  PixelsPtr thumb = ExtractEXIFThumbnailFromTIFFFile(SpecFor(DataPath("tiff-thumb.tif")), size, orientation, false);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->width, 16u);
  EXPECT_EQ(thumb->height, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(thumb->Base()), 4), std::string("\xFF\xC8\x1E\x3C", 4));
  // The size describes the main image, while the pixels come from the reduced one.
  EXPECT_EQ(size, std::make_pair(64u, 48u));
  EXPECT_EQ(orientation, 8);

  // A raw-like file whose first strip holds a JPEG preview.
  TiffBuilder t;
  // Tag 273 points at JPEG bytes, but nothing marks the image as reduced and tags 513 and 514 are
  // absent. The preview function decodes it; the thumbnail function finds none, even when
  // uncompressed ones are allowed, and still reports 16 × 8.
  t.IFD(8, {{256, kLong, 1, 16}, {257, kLong, 1, 8}, {273, kLong, 1, 100}}, 0);
  t.PutBytes(100, RedJPEG());
  const ZFileSpec raw = SpecFor(WriteFile("preview.tif", t.bytes));
  PixelsPtr preview = ExtractEXIFPreviewFromTIFFFile(raw);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 16u);
  EXPECT_FALSE(ExtractEXIFThumbnailFromTIFFFile(raw, size, orientation, true));
  EXPECT_EQ(size, std::make_pair(16u, 8u));
  // Nine bytes hold the 8-byte header and half of the entry count, so the directory cannot be
  // read.
  EXPECT_FALSE(ExtractEXIFPreviewFromTIFFFile(SpecFor(WriteFile("nine.tif", t.bytes.substr(0, 9)))));
}
