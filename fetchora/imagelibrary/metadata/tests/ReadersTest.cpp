/*
 * Builds small image files in memory, hands them to the metadata readers through Read, and checks
 * what lands in the shared pool: the item tree under pool.root, the summary fields such as width
 * and colorMode, and the text Text formats for an item. The trees are compared through ChildNames,
 * so the order of items counts as well as their presence. Several tests call Read more than once;
 * a later Read replaces the tree, so item pointers are looked up again after it. The last group
 * reads fixture files written by other programs and checks values known in advance.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "MDTestUtil.h"

namespace {

using ::testing::ElementsAre;

// Adds a short way to load a fixture file. The pool and the helpers Read, Find and Text come with
// MDTestUtil.h and its MetadataTest base.
class ReadersTest : public MetadataTest {
protected:
  static Bytes File(const char* name) { return TestDataBytes(name); }
};

// JPEG -------------------------------------------------------------------------------------------

TEST_F(ReadersTest, JpegTreeWithExif) {
  const bool be = false;
  // Orientation value 6 is the one that must come back as kMDRot90CW at the end of the test.
  Bytes tiff = BuildTiff(be, {{{Ascii(0x010F, "Canon"), Short(be, 0x0112, {6})}}});
  // The explicit lengths keep the bytes behind an embedded NUL: "Other\0xx" is 5 + 1 + 2 = 8
  // bytes. The second APP1 thus has an identifier ended by NUL, while the third has twelve bytes
  // with no NUL at all, and the comment segment is empty.
  Bytes file =
      Concat({kSoi, ExifApp1(tiff), Segment(0xFE, {}), Segment(0xE1, Chars("Other\0xx", 8)),
              Segment(0xE1, Chars("noterminator", 12)), Dqt(2, 5),
              Sof(0xC0, 640, 480, {0x22, 0x11, 0x11}), kSosEoi});
  ASSERT_EQ(Read(file, MDGetJpegMetadata), 0);
  _t_MetadataItem* soi = pool.root;
  EXPECT_STREQ(soi->ns, "jpegh");
  // The SOI item is the root and the segments are its children in file order. SOS is the last of
  // them; nothing behind it becomes an item.
  EXPECT_THAT(ChildNames(soi), ElementsAre("APP1", "COM", "APP1", "APP1", "DQT", "SOF0", "SOS"));
  _t_MetadataItem* app1 = soi->child;
  EXPECT_STREQ(app1->text, "Exif");
  // The parsed TIFF block is not counted in its segment's length. The 8 is made of the two length
  // bytes and the six of "Exif\0\0"; the rest belongs to the IFDHeader child.
  EXPECT_EQ(app1->length, 8);
  EXPECT_THAT(ChildNames(app1), ElementsAre("IFDHeader"));
  EXPECT_EQ(app1->next->text[0], '\0'); // empty comment
  _t_MetadataItem* other = app1->next->next;
  EXPECT_STREQ(other->text, "Other");
  // A segment with an unknown identifier keeps its text but gets no children, and it is not marked
  // deleted, so it still counts as part of the file.
  EXPECT_EQ(other->child, nullptr);
  EXPECT_FALSE(other->flags & kMDDeleted);
  // Without a NUL no identifier is taken from the segment, and text is then an empty string, not a
  // null pointer.
  EXPECT_STREQ(other->next->text, "");
  EXPECT_EQ(pool.width, 640);
  EXPECT_EQ(pool.height, 480);
  EXPECT_EQ(pool.channels, 3);
  EXPECT_EQ(pool.colorMode, kMDColorRGB);
  // The first component's sampling byte 0x22 means 2 across and 2 down, so one MCU covers 2 * 8 =
  // 16 pixels each way.
  EXPECT_EQ(pool.mcuWidth, 16);
  EXPECT_EQ(pool.mcuHeight, 16);
  // The tables from Dqt(2, 5) with a 16 by 16 MCU give the same 13 as the values 2 and 5 do in
  // QualityEstimate.
  EXPECT_EQ(pool.compression, 13);
  EXPECT_EQ(Text("tiff", "Make"), "Canon");
  EXPECT_EQ(MDGetOrientation(&pool), kMDRot90CW);
}

TEST_F(ReadersTest, JpegSizeIsTheFramesNotWholeMcus) {
  struct Case {
    uint16_t width, height;
  };
  // Neither size is a multiple of 16. Rounded up to whole MCUs, 65000 would read as 65008, and
  // 1001 by 667 as 1008 by 672. The first case also shows that sizes above 32767 do not turn
  // negative.
  for (const Case c : {Case{65000, 65000}, Case{1001, 667}}) {
    // The end marker follows the frame directly, with no scan between them, and the read still has
    // to succeed.
    Bytes file = Concat(
        {kSoi, Dqt(2, 5), Sof(0xC0, c.width, c.height, {0x22, 0x11, 0x11}), Bytes{0xFF, 0xD9}});
    ASSERT_EQ(Read(file, MDGetJpegMetadata), 0) << c.width;
    EXPECT_EQ(pool.width, c.width);
    EXPECT_EQ(pool.height, c.height);
    EXPECT_EQ(pool.mcuWidth, 16);
  }
}

TEST_F(ReadersTest, BrokenExifIsMarkedAndLosslessFramesFail) {
  // "XX" stands where the TIFF byte order mark belongs, so the block cannot be parsed as EXIF. The
  // frame marker 0xC3 is the lossless one, and that is what makes the whole read fail.
  Bytes file = Concat({kSoi, Segment(0xE1, Chars("Exif\0\0XX\0\0\0\0", 12)), Dqt(2, 5),
                       Sof(0xC3, 8, 8, {0x11}), kSosEoi});
  EXPECT_EQ(Read(file, MDGetJpegMetadata), kMDBadFile);
  // The failed read leaves the tree it had built so far, with all four segments in it.
  ASSERT_NE(pool.root, nullptr);
  // A broken EXIF segment stays in the child list and only carries the flag, so code that walks
  // the list has to test kMDDeleted itself.
  EXPECT_TRUE(pool.root->child->flags & kMDDeleted);
  EXPECT_THAT(ChildNames(pool.root), ElementsAre("APP1", "DQT", "SOF3", "SOS"));
  // The same progressive frame is refused without a quantization table and accepted with one in
  // the next read.
  EXPECT_EQ(Read(Concat({kSoi, Sof(0xC2, 8, 8, {0x11}), kSosEoi}), MDGetJpegMetadata), kMDBadFile);
  EXPECT_EQ(Read(Concat({kSoi, Dqt(7, 45), Sof(0xC2, 8, 8, {0x11}), kSosEoi}), MDGetJpegMetadata),
            0);
  // The pair 7 and 45 is estimated as 7, and the 8 by 8 MCU of a single unsampled component adds
  // one.
  EXPECT_EQ(pool.compression, 7 + 1);
  EXPECT_EQ(pool.colorMode, kMDColorGray);
  // These bytes start with the end marker instead of SOI. Nothing is built here, and the tree of
  // the read before is gone too.
  EXPECT_EQ(Read(Bytes{0xFF, 0xD9}, MDGetJpegMetadata), kMDBadFile);
  EXPECT_EQ(pool.root, nullptr);
}

TEST_F(ReadersTest, QualityEstimate) {
  // The layout is that of a DQT segment's payload: byte 0 holds the precision in its high half and
  // the table number in its low half, and bytes 1 to 64 hold the values in zigzag order. The test
  // varies the last value while the first stays at 2: 5 gives 13, 12 gives 11 and 45 gives 7 or 8.
  Bytes q(65, 10);
  q[0] = 0;
  q[1] = 2;
  q[64] = 5;
  EXPECT_EQ(GetJpegCompressionEstimate(65, q.data(), 16, 16), 13);
  q[64] = 12;
  EXPECT_EQ(GetJpegCompressionEstimate(65, q.data(), 16, 16), 10 + 1);
  q[64] = 45; // estimate 7
  // Only the MCU size differs between these two calls: the same table gives 7 for 16 by 8 and one
  // more for 8 by 8.
  EXPECT_EQ(GetJpegCompressionEstimate(65, q.data(), 16, 8), 7);
  EXPECT_EQ(GetJpegCompressionEstimate(65, q.data(), 8, 8), 8);
  // A high half of 1 announces 16-bit values, which would need 128 bytes behind the first one. The
  // result is 0, which stands for no estimate.
  q[0] = 0x10;
  EXPECT_EQ(GetJpegCompressionEstimate(65, q.data(), 8, 8), 0);
  q[0] = 0x01; // no table 0
  EXPECT_EQ(GetJpegCompressionEstimate(65, q.data(), 8, 8), 0);
  // A very coarse pair still gives 1, so it stays distinct from the 0 of a table that could not be
  // used.
  EXPECT_EQ(GetEstimateFromQuant(40, 100), 1);
}

// A thumbnail can be read only once both its offset and its length are known, and the directory
// may name them in either order. Both orders have to give the same SOI item under the second
// directory.
TEST_F(ReadersTest, ThumbnailPairsInEitherOrder) {
  const bool be = true;
  Bytes thumb = Concat({kSoi, Dqt(2, 5), Sof(0xC0, 16, 16, {0x11}), kSosEoi});
  for (bool lengthFirst : {false, true}) {
    // IFD1 with the offset and length; the thumbnail follows the TIFF data.
    TiffEntry offset = Long(be, 0x0201, 0),
              length = Long(be, 0x0202, static_cast<uint32_t>(thumb.size()));
    std::vector<TiffEntry> entries = lengthFirst ? std::vector<TiffEntry>{length, offset}
                                                 : std::vector<TiffEntry>{offset, length};
    // The number after a directory's entries is the index of the next one, so directory 0 links to
    // directory 1, where the thumbnail entries are.
    Bytes tiff = BuildTiff(be, {{{Short(be, 0x0100, {1})}, 1}, {entries}});
    // Offsets in a TIFF block count from its header, so the size before the thumbnail is appended
    // is exactly the thumbnail's offset. Appending first would make it too large.
    const uint32_t at = static_cast<uint32_t>(tiff.size());
    // Patch the offset value now that the size is known.
    for (size_t i = 0; i + 12 <= tiff.size(); ++i)
      if (tiff[i] == 0x02 && tiff[i + 1] == 0x01 && tiff[i + 2] == 0 && tiff[i + 3] == 4) {
        // The pattern matched is tag 0x0201 with type 4 in big-endian order. An entry is tag,
        // type, count and value in 2 + 2 + 4 + 4 bytes, so the value starts at byte 8; the last
        // argument 1 asks for big-endian order.
        SetEndian4T(&tiff[i + 8], at, 1);
        break;
      }
    tiff.insert(tiff.end(), thumb.begin(), thumb.end());
    ASSERT_EQ(Read(Concat({kSoi, ExifApp1(tiff), Dqt(2, 5), Sof(0xC0, 8, 8, {0x11}), kSosEoi}),
                   MDGetJpegMetadata),
              0);
    _t_MetadataItem *ifd0 = nullptr, *ifd1 = nullptr, *start = nullptr;
    ASSERT_EQ(GetMDMatch(pool.root, "tiffh", "IFD", nullptr, nullptr, &ifd0), 0);
    ASSERT_EQ(GetMDNextMatch(ifd0, "tiffh", "IFD", nullptr, nullptr, &ifd1), 0);
    // The search starts in the child list of the second directory, so the file's own SOI at the
    // root cannot be taken for the thumbnail's.
    ASSERT_EQ(GetMDMatch(ifd1->child, "jpegh", "SOI", nullptr, nullptr, &start), 0) << lengthFirst;
    EXPECT_EQ(start->length, static_cast<int32_t>(thumb.size())) << lengthFirst;
    EXPECT_EQ(Bytes(start->data, start->data + start->length), thumb);
    EXPECT_THAT(ChildNames(start), ElementsAre("DQT", "SOF0", "SOS"));
    // Segments inside a thumbnail have the namespace "jpegt", while those of the file have "jpeg".
    // A search for the file's segments therefore does not stop at the thumbnail's.
    EXPECT_STREQ(start->child->ns, "jpegt");
  }
}

// TIFF -------------------------------------------------------------------------------------------

TEST_F(ReadersTest, TiffDirectoryEnds) {
  const bool be = false;
  // An entry of type 0 ends its directory: ImageWidth before it is kept and the 0x0101 entry
  // behind it is not read. The directory's link is still followed, so a second IFD appears.
  TiffEntry zero{0x0111, 0, 1, {}};
  // The second directory's next offset 0xF0000000 lies far behind the end of the file. It ends the
  // chain without failing the read.
  Bytes tiff = BuildTiff(be, {{{Short(be, 0x0100, {10}), zero, Short(be, 0x0101, {20})}, 1},
                              {{Short(be, 0x0100, {5})}, -1, 0xF0000000u}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  EXPECT_THAT(ChildNames(pool.root), ElementsAre("IFD", "IFD"));
  EXPECT_THAT(ChildNames(pool.root->child), ElementsAre("ImageWidth"));
  // Neither directory has entries for the channel count, the bit depth or the compression, so the
  // values are TIFF's defaults: one sample of one bit, uncompressed.
  EXPECT_EQ(pool.channels, 1);
  EXPECT_EQ(pool.bitsPerChannel, 1);
  EXPECT_EQ(pool.compression, kMDCompressNone);

  // A count of 1001 ends the chain after an empty directory item.
  Bytes big = BuildTiff(be, {{{Short(be, 0x0100, {10})}}});
  // The first directory starts at offset 8, right behind the header, with its entry count. The
  // bytes E9 03 are 0x03E9 = 1001 in little-endian order.
  big[8] = 0xE9;
  big[9] = 0x03;
  ASSERT_EQ(Read(big, MDGetTiffMetadata), 0);
  EXPECT_THAT(ChildNames(pool.root), ElementsAre("IFD"));
  EXPECT_EQ(pool.root->child->child, nullptr);

  // A huge value keeps its item without data; the entries after it are read.
  TiffEntry huge{0x9999, 4, 0x20000000, {0, 0, 0, 0}};
  // 0x20000000 longs of four bytes make 0x80000000 bytes, one more than a signed 32-bit length can
  // hold. The placeholder's length must nevertheless stay positive and large, and its tag is kept
  // so that the entry can still be recognized.
  ASSERT_EQ(Read(BuildTiff(be, {{{huge, Short(be, 0x0101, {7})}}}), MDGetTiffMetadata), 0);
  _t_MetadataItem* placeholder = pool.root->child->child;
  EXPECT_STREQ(placeholder->name, "");
  EXPECT_EQ(placeholder->data, nullptr);
  EXPECT_GT(placeholder->length, 0x10000000);
  EXPECT_EQ(placeholder->tag, 0x9999);
  EXPECT_EQ(pool.height, 7);
}

TEST_F(ReadersTest, TiffChainIsCutAtEightAndLoopsEnd) {
  const bool be = true;
  std::vector<TiffDir> dirs;
  // Directory i links to i + 1 and the last one, marked with -1, links nowhere. Ten are written,
  // but the reader stops after eight and reports no error.
  for (int i = 0; i < 10; ++i)
    dirs.push_back({{Short(be, 0x0100, {static_cast<uint32_t>(i)})}, i + 1 < 10 ? i + 1 : -1});
  ASSERT_EQ(Read(BuildTiff(be, dirs), MDGetTiffMetadata), 0);
  EXPECT_EQ(MDCountList(pool.root->child), 8);

  // Directory 1 points back at 0 through its next offset and a SubIFDs
  // entry, and at itself through its GPS pointer.
  std::vector<TiffDir> loop = {{{Short(be, 0x0100, {1})}, 1},
                               {{Pointer(0x014A, 0), Pointer(0x8825, 1)}, 0}};
  ASSERT_EQ(Read(BuildTiff(be, loop), MDGetTiffMetadata), 0);
  EXPECT_EQ(MDCountList(pool.root->child), 2);
  // Counting the top directories would miss a loop deeper in the tree. Walking all the items shows
  // that the nested pointers end as well: with a cycle the loop would not finish, and with
  // repeated reading the count would pass 20.
  MDPropIter* iter = InitMDPropIter(&pool);
  _t_MetadataItem* item;
  int count = 0;
  while (MDPropIterNext(iter, &item, 0) == 0)
    ++count;
  DestroyMDPropIter(iter);
  EXPECT_LT(count, 20);
}

TEST_F(ReadersTest, UnknownTagsAndMakerNotesWithASignature) {
  // A note with a 10-byte signature and its own big-endian TIFF header.
  Bytes note = Chars("Nikon\0\x02\x10\0\0", 10);
  // Offsets in this block count from its own header, which is byte 10 of the note, and not from
  // the header of the file around it.
  Bytes inner = BuildTiff(true, {{{Short(true, 0x0002, {0, 200}), Short(true, 0x0099, {3})}}});
  note.insert(note.end(), inner.begin(), inner.end());
  const bool be = false;
  Bytes tiff = BuildTiff(
      be, {{{Ascii(0x010F, "NIKON CORPORATION"), Ascii(0x0110, "NIKON D2X"), Pointer(0x8769, 1)}},
           {{Undef(0x927C, note), Short(be, 0x9C40, {1}), Short(be, 0xA001, {1})}}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  _t_MetadataItem* header = nullptr;
  ASSERT_EQ(GetMDProp(&pool, "makerh", "MakerNoteHeader", nullptr, nullptr, &header), 0);
  // The header item covers just the signature; the note's own TIFF header and its directory hang
  // below it.
  EXPECT_EQ(header->length, 10);
  EXPECT_THAT(ChildNames(header), ElementsAre("IFDHeader"));
  _t_MetadataItem* nikon = nullptr;
  // Null arguments match anything, so this finds the first item of the namespace whatever its name
  // is.
  ASSERT_EQ(GetMDMatch(header, "nikon", nullptr, nullptr, nullptr, &nikon), 0);
  EXPECT_TRUE(nikon->flags & kMDBigEndian);
  // The entries after the note are read in the file's order again.
  EXPECT_EQ(Text("exif", "ColorSpace"), "sRGB");
  // A tag with no known name is named by a space and its four lowercase hex digits.
  EXPECT_EQ(Text("exif", " 9c40"), "1");
}

TEST_F(ReadersTest, CanonNotesWithNoteRelativeOffsetsMoveTheBase) {
  const bool be = false;
  // A bare directory whose out-of-line values are counted from the note's start.
  Bytes note;
  Put16(note, 2, be);
  // The entry count takes 2 bytes, the two entries 12 each and the next offset 4, so the first
  // value starts at 30 and the second at 46, counted from the note's first byte.
  const uint32_t dataAt = 2 + 12 * 2 + 4;
  // Writes one 12-byte directory entry. Type 2 is ASCII, and a count of 16 does not fit into the
  // four value bytes, so value is an offset.
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(note, tag, be);
    Put16(note, type, be);
    Put32(note, count, be);
    Put32(note, value, be);
  };
  entry(0x0006, 2, 16, dataAt);
  entry(0x0007, 2, 16, dataAt + 16);
  Put32(note, 0, be);
  const std::string a = "Canon EOS TEST\0\0", b = "Firmware 1.0.0\0\0";
  note.insert(note.end(), a.begin(), a.begin() + 16);
  note.insert(note.end(), b.begin(), b.begin() + 16);
  // Counted from the file's TIFF header, 30 and 46 would fall into directory 0, which takes 2 + 3
  // * 12 + 4 = 42 bytes from offset 8 to 50. The texts come out right only if the reader counts
  // from the note's start.
  Bytes tiff =
      BuildTiff(be, {{{Ascii(0x010F, "Canon"), Ascii(0x0110, "Canon Other"), Pointer(0x8769, 1)}},
                     {{Undef(0x927C, note)}}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  EXPECT_EQ(Text("canon", "ImageType"), "Canon EOS TEST");
  EXPECT_EQ(Text("canon", "FirmwareVersion"), "Firmware 1.0.0");
}

TEST_F(ReadersTest, MakerNotesNeedAMake) {
  const bool be = false;
  // No directory has a Make entry, so nothing says how the forty bytes of the note are laid out.
  // The note must stay as one binary item, neither parsed nor marked deleted.
  Bytes tiff = BuildTiff(be, {{{Pointer(0x8769, 1)}}, {{Undef(0x927C, Bytes(40, 1))}}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  _t_MetadataItem* note = Find("exif", "MakerNote");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->child, nullptr);
  EXPECT_TRUE(note->flags & kMDBinary);
  EXPECT_FALSE(note->flags & kMDDeleted);
  EXPECT_EQ(LookupMDName("NIKON", MakerNotePTagTable)->sub, &MDMAKERNOTENikonNameSpace);
  // An unknown maker gives an entry with an empty name, not null; null comes back only for the
  // null name in the next check. Callers can read the result's name for a string that is not
  // listed.
  EXPECT_STREQ(LookupMDName("Leica", MakerNotePTagTable)->name, "");
  EXPECT_EQ(LookupMDName(nullptr, MakerNotePTagTable), nullptr);
  EXPECT_EQ(LookupMDName("SIGMA SD10", MakerNoteSigmaPTagTable)->sub,
            &MDMAKERNOTESigmaSD9NameSpace);
  // "ratl" is the table's word for TIFF type 5. A word that is not in the table gives 0xFFFF.
  EXPECT_EQ(LookupMDType("ratl", MDTypeName), 5);
  EXPECT_EQ(LookupMDType("rational", MDTypeName), 0xFFFF);
}

TEST_F(ReadersTest, TiffSummaryAndApexInDirectoryZero) {
  const bool be = true;
  // The three bit depths take six bytes and are stored outside their entry. The exposure time and
  // the f-number stand in directory 0 here, not in an EXIF directory, and are therefore looked up
  // in the "tiff" namespace below.
  Bytes tiff = BuildTiff(
      be, {{{Short(be, 0x0100, {300}), Short(be, 0x0101, {200}), Short(be, 0x0102, {16, 16, 16}),
             Short(be, 0x0103, {7}), Short(be, 0x0106, {2}), Short(be, 0x0115, {3}),
             Rational(be, 0x829A, {{1, 125}}), Rational(be, 0x829D, {{56, 10}})}}});
  ASSERT_EQ(Read(tiff, MDGetTiffMetadata), 0);
  EXPECT_EQ(pool.width, 300);
  EXPECT_EQ(pool.height, 200);
  EXPECT_EQ(pool.channels, 3);
  EXPECT_EQ(pool.bitsPerChannel, 16);
  EXPECT_EQ(pool.colorMode, kMDColorRGB);
  // Compression 7 is JPEG inside a TIFF. The item's text says so, while the summary field stays 0.
  EXPECT_EQ(pool.compression, 0);
  EXPECT_EQ(Text("tiff", "ExposureTime"), "1/125s");
  EXPECT_EQ(Text("tiff", "FNumber"), "f5.6");
  EXPECT_EQ(Text("tiff", "Compression"), "TIFFJPEG");
}

// Resources, IPTC and simple headers --------------------------------------------------------------

TEST_F(ReadersTest, App13ResourcesIptcAndThumbnail) {
  // Record 1 is the envelope and record 2 the application record. Dataset 240 has no known name,
  // and the repeated dataset 25 must give two items in order, not one that replaces the other.
  Bytes iptc =
      Concat({IptcRecord(1, 90, "\x1b%G"), IptcRecord(2, 0, std::string("\0\x02", 2)),
              IptcRecord(2, 25, "one"), IptcRecord(2, 25, "two"), IptcRecord(2, 240, "x")});
  // A thumbnail resource has a 28-byte header before its JPEG stream.
  Bytes thumb(28, 0);
  Bytes jpeg = Concat({kSoi, Dqt(2, 5), Sof(0xC0, 16, 16, {0x11}), kSosEoi});
  thumb.insert(thumb.end(), jpeg.begin(), jpeg.end());
  // The last block is well formed, with an id, an empty name, the size 2 and two bytes, so its
  // signature alone keeps it out of the tree.
  Bytes resources = Concat({Resource(0x0404, "", iptc), Resource(0x040C, "", thumb),
                            Resource(0x07D0, "Path 1", {1, 2, 3}), Resource(0x0406, "abc", {0, 8}),
                            Bytes{'X', 'X', 'X', 'X', 0, 1, 0, 0, 0, 0, 0, 2, 9, 9}});
  Bytes file = Concat({kSoi, Vq13App(resources), Dqt(2, 5), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  ASSERT_EQ(Read(file, MDGetJpegMetadata), 0);
  _t_MetadataItem* app13 = Find("jpeg", "APP13");
  ASSERT_NE(app13, nullptr);
  // As with the EXIF segment, the length covers only the two length bytes and the identifier, here
  // 14 bytes, and not the resources behind it.
  EXPECT_EQ(app13->length, 16);
  _t_MetadataItem* naa = Find("vq", "IptcNaa");
  ASSERT_NE(naa, nullptr);
  // The envelope record's coded character set is kept apart from the
  // application record's datasets (its 90 is not the City dataset).
  EXPECT_THAT(ChildNames(naa), ElementsAre("CodedCharacterSet", "RecordVersion", "Keywords", "Keywords", " 240"));
  EXPECT_STREQ(naa->child->ns, kMDIptcEnvelopeNs);
  EXPECT_STREQ(naa->child->next->next->text, "one");
  EXPECT_STREQ(naa->child->next->next->next->text, "two");
  _t_MetadataItem* thumbnail = Find("vq", "Thumbnail");
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_THAT(ChildNames(thumbnail), ElementsAre("SOI"));
  EXPECT_THAT(ChildNames(thumbnail->child), ElementsAre("DQT", "SOF0", "SOS"));
  _t_MetadataItem* path = Find("vq", " 07d0");
  ASSERT_NE(path, nullptr);
  // The name is built with its stored length, as a resource name is counted by a length byte and
  // need not end in NUL.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(path->resName), path->resNameLength), "Path 1");
  EXPECT_TRUE(path->flags & kMDOwnsResName);
  // The stored quality 8 shows as 12.
  EXPECT_EQ(Text("vq", "JPEGQuality"), "12");
  EXPECT_EQ(MDCountList(app13->child), 4); // the bad signature made no item

  // Our older files' segment and block signature are read the same way.
  ASSERT_EQ(Read(Concat({kSoi, Vq13App(Resource(0x0404, "", iptc, "HWKN"), "Tessaline 3.0"), Dqt(2, 5),
                         Sof(0xC0, 8, 8, {0x11}), kSosEoi}),
                 MDGetJpegMetadata),
            0);
  // The second Read replaced the tree, so the pointer found before no longer refers to it.
  naa = Find("vq", "IptcNaa");
  ASSERT_NE(naa, nullptr);
  EXPECT_THAT(ChildNames(naa), ElementsAre("CodedCharacterSet", "RecordVersion", "Keywords", "Keywords", " 240"));
}

TEST_F(ReadersTest, ResourceSizesThatRunPastTheEndEndTheWalk) {
  Bytes huge = Resource(0x0404, "", {});
  // With an empty name the size field starts at 4 + 2 + 2 = 8. As a signed 32-bit number
  // 0xFFFFFFF0 is -16, so careless addition would step backwards instead of past the end. The
  // first block is kept and the third is not reached.
  SetEndian4T(&huge[8], 0xFFFFFFF0u, 1);
  Bytes resources = Concat({Resource(0x0406, "", {0, 8}), huge, Resource(0x0406, "", {0, 9})});
  ASSERT_EQ(Read(Concat({kSoi, Vq13App(resources), Dqt(2, 5), Sof(0xC0, 8, 8, {0x11}), kSosEoi}),
                 MDGetJpegMetadata),
            0);
  EXPECT_EQ(MDCountList(Find("jpeg", "APP13")->child), 1);
}

TEST_F(ReadersTest, ExtendedIptcLengthEndsTheWalk) {
  // In the middle dataset the high bit of 0x80 marks an extended length, and the 4 says that four
  // length bytes follow. The walk stops there: the keyword "a" stays and "b" is not read.
  Bytes iptc = Concat(
      {IptcRecord(2, 25, "a"), Bytes{0x1C, 2, 25, 0x80, 4, 0, 0, 0, 4}, IptcRecord(2, 25, "b")});
  Bytes file = Concat(
      {kSoi, Vq13App(Resource(0x0404, "", iptc)), Dqt(2, 5), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  ASSERT_EQ(Read(file, MDGetJpegMetadata), 0);
  EXPECT_THAT(ChildNames(Find("vq", "IptcNaa")), ElementsAre("Keywords"));
}

TEST_F(ReadersTest, Documents) {
  // Writes a document header in file order, in which height comes before width, as in the
  // parameter list. An empty colour data section and the resources follow. Of the layer section
  // only the length is written, which is enough for hasLayers.
  auto doc = [](uint16_t version, uint16_t channels, uint32_t height, uint32_t width,
                uint16_t depth, uint16_t mode, const Bytes& resources, uint32_t layers) {
    Bytes b = Chars("8BVQ", 4);
    Put16(b, version, true);
    b.insert(b.end(), 6, 0);
    Put16(b, channels, true);
    Put32(b, height, true);
    Put32(b, width, true);
    Put16(b, depth, true);
    Put16(b, mode, true);
    Put32(b, 0, true);
    Put32(b, static_cast<uint32_t>(resources.size()), true);
    b.insert(b.end(), resources.begin(), resources.end());
    Put32(b, layers, true);
    return b;
  };
  ASSERT_EQ(Read(doc(1, 1, 200, 300, 16, 1, Resource(0x0406, "", {0, 8}), 20), MDGetVqdMetadata),
            0);
  EXPECT_EQ(pool.channels, 1);
  EXPECT_EQ(pool.bitsPerChannel, 16);
  EXPECT_EQ(pool.colorMode, kMDColorGray);
  EXPECT_EQ(pool.width, 300);
  EXPECT_EQ(pool.hasLayers, 1);
  EXPECT_STREQ(pool.root->name, "VQDHeader");
  EXPECT_THAT(ChildNames(pool.root), ElementsAre("JPEGQuality"));
  // The next three documents are refused for one value each: 65 channels, a width of 30001 and
  // version 2. The small document after them differs in those values and is accepted.
  EXPECT_EQ(Read(doc(1, 65, 200, 300, 8, 3, {}, 0), MDGetVqdMetadata), kMDBadFile);
  EXPECT_EQ(Read(doc(1, 3, 200, 30001, 8, 3, {}, 0), MDGetVqdMetadata), kMDBadFile);
  EXPECT_EQ(Read(doc(2, 3, 200, 300, 8, 3, {}, 0), MDGetVqdMetadata), kMDBadFile);
  // A new property in a document lands under the resources.
  ASSERT_EQ(Read(doc(1, 3, 20, 30, 8, 3, {}, 0), MDGetVqdMetadata), 0);
  // This document has no resources at all, so the resource that holds the EXIF data has to be
  // created for the new property.
  EXPECT_EQ(PutMDProp(&pool, "exif", "FNumber", "ratl", "28/10", 3), 0);
  EXPECT_NE(Find("vq", "ExifData1"), nullptr);
}

TEST_F(ReadersTest, PngBmpGifPdf) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Put32(png, 640, true);
  Put32(png, 480, true);
  // The bytes are bit depth 8 and colour type 6, which is RGB with alpha and therefore four
  // channels, then the compression, filter and interlace methods.
  png.insert(png.end(), {8, 6, 0, 0, 0});
  png.resize(60, 0);
  ASSERT_EQ(Read(png, MDGetPngMetadata), 0);
  EXPECT_EQ(pool.channels, 4);
  EXPECT_EQ(pool.colorMode, kMDColorRGBA);
  EXPECT_EQ(pool.compression, kMDCompressDeflate);
  // A PNG fills in the summary fields only; success with a null root is the expected result.
  EXPECT_EQ(pool.root, nullptr);

  Bytes bmp = {'B', 'M'};
  bmp.resize(14, 0);
  Put32(bmp, 40, false);
  Put32(bmp, 100, false);
  // A negative height marks a bitmap stored from the top row down. The pool must report 50, not
  // -50.
  Put32(bmp, static_cast<uint32_t>(-50), false);
  Put16(bmp, 1, false);
  Put16(bmp, 24, false);
  Put32(bmp, 0, false);
  Put32(bmp, 0, false);
  // The resolution is in pixels per metre: 2835 * 0.0254 is about 72 pixels per inch, which the
  // reader gives as 72/1 with unit 2, the inch.
  Put32(bmp, 2835, false);
  Put32(bmp, 2835, false);
  bmp.resize(64, 0);
  ASSERT_EQ(Read(bmp, MDGetBmpMetadata), 0);
  EXPECT_EQ(pool.height, 50);
  EXPECT_EQ(pool.channels, 3);
  EXPECT_EQ(Text("tiff", "ResolutionUnit"), "2");
  EXPECT_EQ(Text("tiff", "XResolution"), "72/1");
  EXPECT_EQ(GetIFDInt(Find("tiff", "YResolution")), 72);

  Bytes gif = Chars("GIF89a", 6);
  Put16(gif, 33, false);
  Put16(gif, 44, false);
  gif.resize(16, 0);
  ASSERT_EQ(Read(gif, MDGetGifMetadata), 0);
  EXPECT_EQ(pool.width, 33);
  EXPECT_EQ(pool.colorMode, kMDColorIndexed);
  // The three letters alone are too short for the signature and the size behind it.
  EXPECT_EQ(Read(Chars("GIF", 3), MDGetGifMetadata), kMDBadFile);
  EXPECT_EQ(Read(Chars("%PDF-1.4", 8), MDGetPdfMetadata), 0);
}

// Files made by other programs ------------------------------------------------------------------

// The APP13 segments of these files, written by exiftool and exiv2, were
// given this system's identifier and resource signature.
TEST_F(ReadersTest, JpegWrittenByExiftool) {
  ASSERT_EQ(Read(File("camera.jpg"), MDGetJpegMetadata), 0);
  MDDeleteNullStrings(&pool);
  EXPECT_EQ(pool.width, 64);
  EXPECT_EQ(pool.height, 48);
  EXPECT_EQ(Text("tiff", "Make"), "TestMaker");
  EXPECT_EQ(Text("tiff", "Model"), "Model 7");
  EXPECT_EQ(Text("exif", "DateTimeOriginal"), "2021:06:05 14:03:02");
  EXPECT_EQ(Text("exif", "ExposureTime"), "1/250s");
  EXPECT_EQ(Text("exif", "FNumber"), "f5.6");
  EXPECT_EQ(Text("exif", "UserComment"), "hello");
  EXPECT_EQ(Text("gps", "GPSLatitudeRef"), "N");
  _t_MetadataItem* latitude = Find("gps", "GPSLatitude");
  ASSERT_NE(latitude, nullptr);
  // The latitude is three rationals, read as six integers: a numerator and a denominator each for
  // degrees, minutes and seconds. Minutes count a sixtieth and seconds a 3600th of a degree.
  const double degrees =
      GetIFDIntN(latitude, 0) / static_cast<double>(GetIFDIntN(latitude, 1)) +
      GetIFDIntN(latitude, 2) / static_cast<double>(GetIFDIntN(latitude, 3)) / 60 +
      GetIFDIntN(latitude, 4) / static_cast<double>(GetIFDIntN(latitude, 5)) / 3600;
  EXPECT_NEAR(degrees, 48.8583, 1e-4);
  EXPECT_EQ(Text("gps", "GPSAltitude"), "35.5m");
  EXPECT_EQ(MDGetOrientation(&pool), kMDRot90CW);
  _t_MetadataItem* naa = Find("vq", "IptcNaa");
  ASSERT_NE(naa, nullptr);
  std::vector<std::string> keywords;
  // Other datasets can stand between the keywords, so the whole list is walked and filtered by
  // name.
  for (_t_MetadataItem* k = naa->child; k != nullptr; k = k->next)
    if (std::strcmp(k->name, "Keywords") == 0)
      keywords.push_back(k->text);
  EXPECT_THAT(keywords, ElementsAre("tower", "paris"));
  EXPECT_EQ(Text("iptc", "ByLine"), "Ann Example");
  ASSERT_NE(pool.xmpItem, nullptr);
  // The XMP block is taken with its length, so the search does not rely on a NUL at its end.
  EXPECT_NE(std::string(reinterpret_cast<char*>(pool.xmpItem->data), pool.xmpItem->length)
                .find("A title"),
            std::string::npos);
}

TEST_F(ReadersTest, JpegWrittenByExiv2) {
  ASSERT_EQ(Read(File("exiv2.jpg"), MDGetJpegMetadata), 0);
  EXPECT_EQ(pool.width, 40);
  EXPECT_EQ(Text("tiff", "Make"), "Exiv2Maker");
  EXPECT_EQ(Text("tiff", "Model"), "Writer 2");
  EXPECT_EQ(Text("exif", "DateTimeOriginal"), "2019:07:08 09:10:11");
  EXPECT_EQ(Text("exif", "ExposureTime"), "1/1000s");
  EXPECT_EQ(Text("exif", "FNumber"), "f2.8");
  EXPECT_EQ(Text("gps", "GPSLatitude"), "10.00 30.00' 0.00\"");
  std::vector<std::string> keywords;
  for (_t_MetadataItem* k = Find("vq", "IptcNaa")->child; k != nullptr; k = k->next)
    if (std::strcmp(k->name, "Keywords") == 0)
      keywords.push_back(k->text);
  EXPECT_THAT(keywords, ElementsAre("one", "two"));
}

TEST_F(ReadersTest, TiffWrittenByExiftoolAndCopiedByTiffcp) {
  ASSERT_EQ(Read(File("camera.tif"), MDGetTiffMetadata), 0);
  EXPECT_EQ(pool.width, 48);
  EXPECT_EQ(pool.height, 32);
  EXPECT_EQ(pool.compression, kMDCompressLZW);
  EXPECT_EQ(Text("tiff", "Make"), "TiffMaker");
  EXPECT_EQ(Text("tiff", "Model"), "TM 1");
  EXPECT_EQ(Text("exif", "DateTimeOriginal"), "2020:01:02 03:04:05");
  EXPECT_EQ(Text("exif", "ExposureTime"), "1/60s");
  EXPECT_EQ(Text("exif", "FNumber"), "f8");
  EXPECT_EQ(Text("gps", "GPSLatitudeRef"), "S");
  EXPECT_EQ(Text("gps", "GPSLongitude"), "139.00 15.00' 0.00\"");
  // The block can hang below a resource or directly below the TIFF directory, so both namespaces
  // are tried.
  _t_MetadataItem* iptc = Find("vq", "IptcNaa") != nullptr ? Find("vq", "IptcNaa") : Find("tiff", "IptcNaa");
  ASSERT_NE(iptc, nullptr) << "the IPTC block";
  std::vector<std::string> keywords;
  for (_t_MetadataItem* k = iptc->child; k != nullptr; k = k->next)
    if (std::strcmp(k->name, "Keywords") == 0)
      keywords.push_back(k->text);
  EXPECT_THAT(keywords, ElementsAre("alpha", "beta"));

  ASSERT_EQ(Read(File("copied.tif"), MDGetTiffMetadata), 0);
  EXPECT_EQ(pool.width, 48);
  EXPECT_EQ(pool.height, 32);
  EXPECT_EQ(pool.compression, kMDCompressLZW);
}

} // namespace
