// The legacy cache file layout, field by field, against bytes put together
// by hand.
#include <cstring>

#include "FolderCacheTestSupport.h"
#include "core/foldercache/FolderCacheFormat.h"

namespace KelvraCore::test {
namespace {

TEST(FolderCacheFormat, CacheFileNamesAreTheNineOlderNames) {
  // The match is exact, including case: the all-lower-case spelling in the second list is refused,
  // and so are the current cache names and the empty string.
  for (const char* name :
       {"Tovik Kelvra Cache.bc", "Tovik Kelvra Cache.zar", "Tovik Kelvra Cache.ziv", "TovikP8T.tb0",
        "TovikP8M.md0", "TovikP8P.tb0", "TovikVQ7.tb0", "TovikVQ7.md0", "TovikVQ7.tb1"})
    EXPECT_TRUE(IsLegacyCacheFileName(C(name))) << name;
  for (const char* name :
       {".KelvraCache", ".KelvraCacheT", "tovik kelvra cache.bc", "TovikVQ7.tb2", ""})
    EXPECT_FALSE(IsLegacyCacheFileName(C(name))) << name;
  // Only the last component of the path decides. A folder that happens to have a cache file's name
  // does not make the files inside it cache files.
  EXPECT_TRUE(IsCacheFile(C("/photos/trip/TovikP8M.md0")));
  EXPECT_FALSE(IsCacheFile(C("/photos/TovikP8M.md0/x.jpg")));
}

TEST(FolderCacheFormat, HeaderAcceptanceByMagicVersionAndLength) {
  // Lengths are written as the 18-byte header plus count times record size. The overflow case
  // multiplies to 2 to the power 36, which is 0 in 32 bits and would then seem to fit. In the two
  // cap cases the file is long enough for what it declares, so only the cap can refuse it. Version
  // 17 passes for reading but not for writing.
  struct Case {
    const char* what;
    uint32_t magic, version, count, size;
    uint64_t length;
    bool readOnly, valid;
  } cases[] = {
      {"current", 0x63616368, 21, 1, 646, 18 + 646, false, true},
      {"big-endian magic 'cach'", 0x68636163, 21, 0, 646, 18, true, false},
      {"version 18", 0x63616368, 18, 0, 646, 18, true, false},
      {"version 16", 0x63616368, 16, 0, 342, 18, true, false},
      {"version 17 read-only", 0x63616368, 17, 1, 342, 18 + 342, true, true},
      {"version 17 writable", 0x63616368, 17, 1, 342, 18 + 342, false, false},
      {"version 19", 0x63616368, 19, 1, 648, 18 + 648, false, true},
      {"version 19 with 646-byte records", 0x63616368, 19, 1, 646, 18 + 646, true, false},
      {"later version", 0x63616368, 30, 0, 646, 18, false, true},
      {"count past the file", 0x63616368, 21, 2, 646, 18 + 646, true, false},
      {"count x size overflowing 32 bits", 0x63616368, 21, 0x00100000, 0x10000, 18 + 646, true,
       false},
      {"record size above the cap", 0x63616368, 21, 0, 65537, 18, true, false},
      {"count above the cap", 0x63616368, 21, (1u << 20) + 1, 646, 18 + 646ull * ((1u << 20) + 1),
       true, false},
      {"short file", 0x63616368, 21, 0, 646, 10, true, false},
  };
  for (const Case& c : cases) {
    FolderCacheHeader h;
    h.magic = c.magic;
    h.version = c.version;
    h.recordCount = c.count;
    h.recordSize = c.size;
    EXPECT_EQ(IsValidHeader(h, c.length, c.readOnly), c.valid) << c.what;
  }
}

TEST(FolderCacheFormat, HeaderBytesOfANewCache) {
  uint8_t bytes[18];
  EncodeHeader(FolderCacheHeader(), bytes);
  // The magic 0x63616368 is stored low byte first, then version 21 as 0x15. The last four bytes
  // are the record size, 646 or 0x0286.
  const uint8_t expected[18] = {0x68, 0x63, 0x61, 0x63, 0x15, 0,    0,    0, 0,
                                0,    0,    0,    0,    0,    0x86, 0x02, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 18));
  // A big-endian flag turns the count and size around, not the magic.
  FolderCacheHeader big;
  big.bigEndian = true;
  big.recordCount = 3;
  EncodeHeader(big, bytes);
  // Byte 8 is the order flag, the count starts at byte 10 and the size at byte 14. The version
  // keeps its low byte first even here, so a reader can check magic and version before it knows
  // the order.
  const uint8_t expectedBig[18] = {0x68, 0x63, 0x61, 0x63, 0x15, 0, 0, 0,    1,
                                   0,    0,    0,    0,    3,    0, 0, 0x02, 0x86};
  EXPECT_EQ(0, std::memcmp(bytes, expectedBig, 18));
}

TEST(FolderCacheFormat, OrientationAsRead) {
  // Pairs of the stored and the expected value. The angles 90, 180 and 270 turn into the codes 6,
  // 3 and 8. Small numbers such as 6 or 89 pass through unchanged, while 91 and 65535, which are
  // no such angle, fall back to 1.
  const std::pair<uint16_t, uint16_t> cases[] = {{90, 6},  {180, 3}, {270, 8}, {91, 1},
                                                 {89, 89}, {6, 6},   {0, 0},   {65535, 1}};
  for (auto [stored, read] : cases)
    EXPECT_EQ(NormaliseOrientation(stored), read) << stored;
}

TEST(FolderCacheFormat, NameFieldFormsAt126And127Characters) {
  uint8_t field[256];
  // Starts with a value neither form uses, so the test fails if the encoder leaves it unset.
  uint8_t encoding = 9;
  const std::string name126(126, 'a');
  // The longest name that fits the wide form: a 4-byte count and 126 units of 2 bytes fill the 256
  // bytes exactly.
  EncodeNameField(C(name126), false, field, encoding);
  EXPECT_EQ(encoding, 1);
  EXPECT_EQ(field[0], 126);
  EXPECT_EQ(field[4], 'a');
  EXPECT_EQ(field[5], 0);
  EXPECT_EQ(field[4 + 2 * 125], 'a');
  EXPECT_EQ(S(DecodeNameField(field, 1, false)), name126);

  const std::string name300(300, 'b');
  // Too long for the wide form, so it takes one byte per character after a length byte. That
  // leaves room for 255, and the other 45 characters are cut off.
  EncodeNameField(C(name300), false, field, encoding);
  EXPECT_EQ(encoding, 0);
  EXPECT_EQ(field[0], 255);
  EXPECT_EQ(field[1], 'b');
  EXPECT_EQ(field[255], 'b');
  EXPECT_EQ(S(DecodeNameField(field, 0, false)), std::string(255, 'b'));

  // One character more than the wide form can hold, 4 + 254 = 258 bytes, is where the one-byte
  // form takes over.
  EncodeNameField(C(std::string(127, 'c')), false, field, encoding);
  EXPECT_EQ(encoding, 0);
  EXPECT_EQ(field[0], 127);
}

TEST(FolderCacheFormat, Utf16NameEndsAtCountZeroUnitOr126Units) {
  uint8_t field[256] = {};
  // Fills all the units with no zero among them, so in the first check only the limit of 126 can
  // end the name.
  for (int i = 0; i < 126; ++i)
    field[4 + 2 * i + 1] = 'x'; // big-endian units
  // The count is big-endian here, so this first byte alone makes it 0xFF000000. Reading must stop
  // at the end of the field and not follow the count.
  field[0] = 0xFF;              // count far above 126
  EXPECT_EQ(S(DecodeNameField(field, 1, true)), std::string(126, 'x'));
  field[0] = 0;
  field[3] = 5;
  EXPECT_EQ(S(DecodeNameField(field, 1, true)), "xxxxx");
  // The count now allows 100 units, but the fourth unit is zeroed next, so the name ends after
  // three.
  field[3] = 100;
  field[4 + 2 * 3 + 1] = 0;
  EXPECT_EQ(S(DecodeNameField(field, 1, true)), "xxx");
  field[3] = 0;
  EXPECT_EQ(S(DecodeNameField(field, 1, true)), "");
}

TEST(FolderCacheFormat, StringFieldStoresAtMostItsWidth) {
  // One length byte and a width of 15 fill the array exactly; a character more would be written
  // past its end.
  uint8_t field[16];
  EncodeStringField(C("twenty bytes of text"), 15, field);
  EXPECT_EQ(field[0], 15);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), 15), "twenty bytes of");
  EXPECT_EQ(S(DecodeStringField(field, 15)), "twenty bytes of");
  field[0] = 200; // a length byte above the width reads the width
  EXPECT_EQ(S(DecodeStringField(field, 15)), "twenty bytes of");
  // 0x80 cannot start a character in UTF-8. It is read as a question mark, and the letters on both
  // sides of it survive.
  const uint8_t malformed[4] = {3, 'a', 0x80, 'b'};
  EXPECT_EQ(S(DecodeStringField(malformed, 3)), "a?b");
}

TEST(FolderCacheFormat, DatesAreClampedWhenRead) {
  // 31 April 2005 12:30:15 reads as 28 April.
  uint8_t field[8] = {0x07, 0xD5, 4, 31, 12, 30, 15, 0};
  uint8_t april28[8] = {0x07, 0xD5, 4, 28, 12, 30, 15, 0xC4};
  EXPECT_EQ(DecodeDateField(field, true), DecodeDateField(april28, true));
  // Round trip through the writer, which fills the daylight-saving byte.
  const uint64_t seconds = DecodeDateField(april28, true);
  uint8_t written[8];
  EncodeDateField(seconds, true, written);
  // Only seven bytes are compared, because the eighth depends on the time zone of the machine that
  // runs the test.
  EXPECT_EQ(0, std::memcmp(written, april28, 7));
  EXPECT_TRUE(written[7] == 0 || written[7] == 0xC4);
  EXPECT_EQ(DecodeDateField(written, true), seconds);
}

TEST(FolderCacheFormat, DaylightSavingByteFollowsTheSystemZone) {
  const char* old = getenv("TZ");
  const std::string saved = old ? old : "";
  // A zone with daylight saving time, so that July and January must give different last bytes
  // whatever the machine's own zone is. tzset makes the C library take up the change.
  setenv("TZ", "EST5EDT", 1);
  tzset();
  uint8_t july[8] = {0x07, 0xD5, 7, 1, 12, 0, 0, 0};
  uint8_t january[8] = {0x07, 0xD5, 1, 1, 12, 0, 0, 0};
  uint8_t out[8];
  EncodeDateField(DecodeDateField(july, true), true, out);
  EXPECT_EQ(out[7], 0xC4);
  EncodeDateField(DecodeDateField(january, true), true, out);
  EXPECT_EQ(out[7], 0);
  // A variable that was not set before is removed again and not left empty, and tzset runs once
  // more so that later tests get the old zone back.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(FolderCacheFormat, RecordLayoutsOfVersions21And19And17) {
  // The same fields from offset 322 on, two bytes further on in 19 and 17.
  for (uint32_t version : {21u, 19u, 17u}) {
    // Each record is built at the exact size of its version, so a decoder that reads past an older
    // layout reads past the buffer.
    Bytes r(RecordLayoutSize(version));
    Put32(r, 0, 2, false);
    Put16(r, 4, 'o', false);
    Put16(r, 6, 'k', false);
    Put32(r, 256, 100, false);
    Put32(r, 264, 50, false);
    Put32(r, 288, 640, false);
    // Stored as an angle of 180 degrees, so the decoded record must show 3.
    Put16(r, 320, 180, false);
    // The position of the in-use byte; the fields after it keep the same distance from it in the
    // three versions.
    const size_t p = version >= 20 ? 324 : 326;
    // The colour mode sits just before the in-use byte in version 21 and again in version 19.
    // Version 17 gets none, and its decoded value must be 0. The -3 also shows that the field is
    // read as signed.
    if (version == 21)
      Put16(r, 322, uint16_t(-3), false);
    else if (version == 19)
      Put16(r, 324, uint16_t(-3), false);
    r[p] = 1;
    Put32(r, p + 3, 4, false);
    Put32(r, p + 7, 0x100 | 0x2000, false);
    Put32(r, p + 11, 300, false);
    r[p + 15] = 1;
    // A version 17 record ends at p + 16 = 342. The cookie, a length byte and its text, and the
    // vertical resolution exist only in the longer layouts; the resolution takes the last two
    // bytes, at 644 in version 21 and 646 in version 19.
    if (version >= 19) {
      r[p + 16] = 2;
      r[p + 17] = 'q';
      r[p + 18] = 'c';
      Put16(r, p + 16 + 304, 72, false);
    }
    FolderCacheRecord rec;
    DecodeRecord(r.data(), version, false, rec);
    EXPECT_EQ(S(rec.name), "ok") << version;
    EXPECT_EQ(rec.offset[0], 100);
    EXPECT_EQ(rec.size[0], 50u);
    EXPECT_EQ(rec.width, 640);
    EXPECT_EQ(rec.orientation, 3);
    EXPECT_TRUE(rec.inUse);
    EXPECT_EQ(rec.rating, 4);
    EXPECT_EQ(rec.metadataState, 1);
    EXPECT_EQ(rec.flagWord & 0x2000, 0x2000u);
    EXPECT_EQ(rec.xResolution, 300);
    EXPECT_EQ(rec.colorMode, version == 17 ? 0 : -3);
    EXPECT_EQ(S(rec.quickMetadataCookie), version >= 19 ? "qc" : "");
    EXPECT_EQ(rec.yResolution, version >= 19 ? 72 : 0);
  }
}

TEST(FolderCacheFormat, RecordWithoutANameIsNotInUse) {
  Bytes r(646);
  // Sets the in-use byte and the byte that tells the form of the name, but leaves the name itself
  // empty. The empty name must win over the in-use byte.
  r[324] = 1;
  r[339] = 1;
  FolderCacheRecord rec;
  DecodeRecord(r.data(), 21, false, rec);
  EXPECT_FALSE(rec.inUse);
}

TEST(FolderCacheFormat, WrittenRecordReadsBackInBothOrders) {
  FolderCacheRecord rec;
  rec.name = C("IMG_0001.JPG");
  rec.offset[0] = 8;
  rec.size[0] = 1234;
  rec.offset[1] = 1242;
  rec.size[1] = 99;
  rec.width = 3000;
  rec.height = 2000;
  // Needs more than 32 bits, so a size cut to one word, or its halves swapped in one of the byte
  // orders, would show.
  rec.fileSize = 0x123456789ULL;
  rec.label = C("Red");
  rec.orientation = 6;
  rec.colorMode = 3;
  rec.metadataState = 1;
  // A negative rating must come back as -1 and not as a large positive number.
  rec.rating = -1;
  rec.flagWord = 0x800 | 0x40000000;
  rec.xResolution = 240;
  rec.yResolution = 240;
  rec.bitDepth = C("8");
  rec.colorProfile = C("sRGB IEC61966-2.1");
  rec.inUse = true;
  for (bool big : {false, true}) {
    uint8_t bytes[646];
    EncodeRecord(rec, big, bytes);
    // These two bytes stand alone, so their places and values are the same in both orders: the
    // form of the name at 339 and the in-use mark at 324.
    EXPECT_EQ(bytes[339], 1);
    EXPECT_EQ(bytes[324], 1);
    FolderCacheRecord back;
    DecodeRecord(bytes, 21, big, back);
    EXPECT_EQ(S(back.name), "IMG_0001.JPG");
    EXPECT_EQ(back.offset[1], 1242);
    EXPECT_EQ(back.size[1], 99u);
    EXPECT_EQ(back.fileSize, 0x123456789ULL);
    EXPECT_EQ(S(back.label), "Red");
    EXPECT_EQ(back.rating, -1);
    // The record was given no 0x100, yet it comes back with it: a round trip adds that bit and
    // keeps the others.
    EXPECT_EQ(back.flagWord, 0x100u | 0x800 | 0x40000000);
    EXPECT_EQ(S(back.colorProfile), "sRGB IEC61966-2.1");
    EXPECT_EQ(back.yResolution, 240);
  }
}

TEST(FolderCacheFormat, FieldMasksCoverTheirBytes) {
  // The ranges are half-open, from the first byte to one past the last, so a whole record is 0 to
  // 646.
  EXPECT_EQ(FieldRanges(kAllFields), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 646}}));
  // Writing the name alone must also write byte 339, or the new name would be read in the old
  // one's form.
  EXPECT_EQ(FieldRanges(kFieldName),
            (std::vector<std::pair<uint32_t, uint32_t>>{{0, 256}, {339, 340}}));
  EXPECT_EQ(FieldRanges(kFieldOffset1 | kFieldSize1),
            (std::vector<std::pair<uint32_t, uint32_t>>{{260, 264}, {268, 272}}));
  // Three bits give three ranges. They come in order of offset, and ranges with a gap between them
  // are not joined.
  EXPECT_EQ(FieldRanges(0x200A),
            (std::vector<std::pair<uint32_t, uint32_t>>{{256, 260}, {264, 268}, {324, 325}}));
  EXPECT_EQ(FieldRanges(kFieldYResolution),
            (std::vector<std::pair<uint32_t, uint32_t>>{{644, 646}}));
}

TEST(FolderCacheFormat, SingleFormBlockGoesToSlotBySize) {
  const Bytes jpeg{0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
  struct Case {
    uint32_t w, h;
    int slot;
  } cases[] = {{300, 200, 2}, {256, 100, 0}, {100, 257, 2}};
  for (const Case& c : cases) {
    // The same picture is tried in both record kinds, since the slot must depend on the size
    // alone.
    for (uint32_t kind : {2u, 1u}) {
      const Bytes block = ImageRecord(c.w, c.h, jpeg, kind);
      ThumbnailBlockImages found;
      ParseThumbnailBlock(block.data(), block.size(), found);
      EXPECT_TRUE(found.single);
      for (int s = 0; s < 3; ++s)
        EXPECT_EQ(found.found[s], s == c.slot)
            << c.w << "x" << c.h << " kind " << kind << " slot " << s;
      EXPECT_EQ(found.image[c.slot].jpegLength, jpeg.size());
      EXPECT_EQ(
          0, std::memcmp(block.data() + found.image[c.slot].jpegOffset, jpeg.data(), jpeg.size()));
    }
  }
}

// Builds a block of the group form: the tag, the count, then for each image its slot, the length
// of its record and the record. The count is passed separately from the images so that a test can
// declare one that does not match.
Bytes Group(std::initializer_list<std::pair<uint16_t, Bytes>> images, uint16_t count) {
  Bytes b{'t', 'h', 'm', 'b'};
  Append16(b, count);
  for (const auto& [slot, record] : images) {
    Append16(b, slot);
    Append32(b, uint32_t(record.size()));
    b.insert(b.end(), record.begin(), record.end());
  }
  return b;
}

TEST(FolderCacheFormat, GroupFormSkipsABadImageAndFindsTheNext) {
  const Bytes jpeg{0xFF, 0xD8, 9, 0xFF, 0xD9};
  // The record is refused for its height, but its length is right, so the parser can step over it
  // to the image for slot 2.
  Bytes bad = ImageRecord(10, 0, jpeg); // height 0
  const Bytes block = Group({{0, bad}, {2, ImageRecord(640, 480, jpeg)}}, 2);
  ThumbnailBlockImages found;
  ParseThumbnailBlock(block.data(), block.size(), found);
  EXPECT_FALSE(found.single);
  EXPECT_FALSE(found.found[0]);
  ASSERT_TRUE(found.found[2]);
  EXPECT_EQ(found.image[2].width, 640u);

  for (uint16_t count : {uint16_t(0), uint16_t(0x8001)}) {
    // The block holds one good image, so only the count can stop it from being found: 0, or
    // 0x8001, which is negative as a signed 16-bit number. The result object still has slot 2 set
    // from the check above, so parsing must also clear what it held before.
    const Bytes none = Group({{0, ImageRecord(64, 64, jpeg)}}, count);
    ParseThumbnailBlock(none.data(), none.size(), found);
    EXPECT_FALSE(found.found[0] || found.found[1] || found.found[2]) << count;
  }
}

TEST(FolderCacheFormat, ImageRecordChecks) {
  const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xD9};
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"n of 0", 4, 0},
      {"n past the block", 4, 1000},
      {"value after n not 1", 8, 2},
      {"negative width", 12, 0x80000000u},
      {"JPEG length 0", 20, 0},
      {"JPEG length past n", 20, 100},
      {"unknown kind", 0, 3},
  };
  for (const Case& c : cases) {
    Bytes record = ImageRecord(20, 20, jpeg);
    // Overwrites one big-endian field of a record that is otherwise well formed, so each case
    // fails for a single reason. By offset the fields are the kind at 0, n at 4, a fixed 1 at 8,
    // the width at 12 and the JPEG length at 20.
    Put32(record, c.at, c.value, true);
    ImageRecordRef image;
    EXPECT_FALSE(ParseImageRecord(record.data(), record.size(), 0, image)) << c.what;
  }
  Bytes kind1 = ImageRecord(20, 20, jpeg, 1);
  // Records of kind 1 carry a further checked field, here at offset 32; a 16 in it must be
  // refused.
  Put16(kind1, 8 + 24, 16, true);
  ImageRecordRef image;
  EXPECT_FALSE(ParseImageRecord(kind1.data(), kind1.size(), 0, image));
}

TEST(FolderCacheFormat, WrittenGroupBytes) {
  ImageToWrite thumb{2, 1, {0xAA, 0xBB}};
  const ImageToWrite* slots[3] = {&thumb, nullptr, nullptr};
  const Bytes block = BuildThumbnailBlock(slots);
  // After the tag come a count of 1, slot 0 and a record length of 34. The record has kind 2 and n
  // = 22, which covers five 4-byte fields and the two image bytes. Kind and n add 8 and the
  // closing four bytes make up the 34. Empty slots leave no trace in the block.
  const Bytes expected{'t', 'h', 'm', 'b', 0, 1, 0, 0, 0,    0,    0,    34,   0,    0,   0, 2,
                       0,   0,   0,   22,  0, 0, 0, 1, 0,    0,    0,    2,    0,    0,   0, 1,
                       0,   0,   0,   2,   0, 0, 0, 0, 0xAA, 0xBB, 0x08, 0x67, 0x53, 0x09};
  EXPECT_EQ(block, expected);
}

} // namespace
} // namespace KelvraCore::test
