/*
 * Checks how metadata values become display text, from character set detection and number formats
 * to the decoders for particular tags. Most tests build the raw bytes of a value and pass them to
 * Render, which wraps them in an item, runs one decoder and returns the text. Render also leaves
 * the item's label and flags in the fixture, where they hold until the next call. The conversion
 * helpers are called directly where their own results matter, and the blocks they return are
 * released with MDBasicFree.
 */
#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDDecode.h"

namespace {

class DecodeTest : public MetadataTest {
protected:
  // Renders `bytes` as an item of the given type and tag.
  std::string Render(uint16_t type, const Bytes& bytes, const MDDecodeRec* decode = nullptr,
                     uint16_t tag = 0, const char* ns = "exif", uint32_t flags = 0,
                     int byteOrder = 1) {
    // The item is given a pointer into this member, so the bytes have to outlive the decoding.
    value = bytes;
    MDParseContext context;
    InitMDParseContext(&context);
    // The default of 1 is big-endian and matches the values written by Put16 and Rat with true.
    context.byteOrder = byteOrder;
    _t_MetadataItem* item = CreateMetadataItem(ns, "Value", flags, tag, type,
                                               static_cast<int32_t>(value.size()), value.data());
    // Without a decoder record the item takes the path for plain types.
    if (decode != nullptr)
      MDNonStandardDecode(&context, item, decode);
    else
      MDStandardDecode(&context, item);
    // Text, label and flags are taken out before the item is destroyed.
    std::string text = item->text;
    lastLabel = item->valueLabel != nullptr ? item->valueLabel : "";
    lastFlags = item->flags;
    MDDestroyMetadataTree(item);
    return text;
  }

  // Each pair becomes eight big-endian bytes, numerator first. Negative numbers are passed as
  // their unsigned bit pattern.
  static Bytes Rat(std::initializer_list<std::pair<uint32_t, uint32_t>> values) {
    Bytes b;
    for (auto [n, d] : values) {
      Put32(b, n, true);
      Put32(b, d, true);
    }
    return b;
  }

  Bytes value;
  std::string lastLabel;
  uint32_t lastFlags = 0;
};

// Writes two digits and a blank for each byte, which is why the expected strings end in a blank.
// The unsigned loop variable keeps bytes from 0x80 up from being sign-extended.
std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

TEST_F(DecodeTest, TextsAreCheckedSniffedAndConverted) {
  EXPECT_EQ(Render(2, Chars("Canon EOS 5D", 13)), "Canon EOS 5D");
  EXPECT_EQ(WhatTFIsThis(reinterpret_cast<const uint8_t*>("Canon EOS 5D"), 12), 2);
  // The same text without its terminator must render alike.
  EXPECT_EQ(Render(2, Chars("Canon EOS 5D", 12)), "Canon EOS 5D");
  // A sequence that takes the last byte leaves no terminator: not valid.
  EXPECT_EQ(IsValidUTF8WithNul(reinterpret_cast<const uint8_t*>("\xC3\xA9"), 2), 0);
  EXPECT_EQ(Render(2, {0xC3, 0xA9}), "\xC3\xA9");

  // 0xE9 would open a longer UTF-8 sequence, but a zero follows, so one byte counts as wrong. As
  // ISO Latin it is U+00E9, hence C3 A9 in the output.
  const Bytes latin = {0x63, 0x61, 0x66, 0xE9, 0x00};
  EXPECT_EQ(CountNotUTF8WithNul(latin.data(), 5, 1), 1);
  EXPECT_EQ(CountNotUTF8WithNul(latin.data(), 5, 0), 1);
  EXPECT_EQ(CountNotIsoLatinWithNul(latin.data(), 5, 1), 0);
  EXPECT_EQ(WhatTFIsThis(latin.data(), 5), 3);
  EXPECT_EQ(Hex(Render(2, latin)), "63 61 66 C3 A9 ");

  // Two double-byte characters, U+3042 and U+3044, each of which takes three bytes in UTF-8.
  const Bytes sjis = {0x82, 0xA0, 0x82, 0xA2, 0x00};
  EXPECT_EQ(CountNotSJIS(sjis.data(), 5, 1), 0);
  EXPECT_EQ(WhatTFIsThis(sjis.data(), 5), 7);
  EXPECT_EQ(Hex(Render(2, sjis)), "E3 81 82 E3 81 84 ");
  // IPTC texts are copied as they are.
  EXPECT_EQ(Hex(Render(2, sjis, nullptr, 25, "iptc")), "82 A0 82 A2 ");
  EXPECT_EQ(Render(2, Chars("tree", 4), nullptr, 25, "iptc"), "tree");
}

TEST_F(DecodeTest, ShiftJisTablesAgreeOnTheTellingRows) {
  // The tables are indexed by the code less the start of their range, 0x8100 here and 0xE000 for
  // the second one.
  EXPECT_EQ(SJIS2aToUnicode[0x8140 - 0x8100], 0x3000);
  EXPECT_EQ(SJIS2aToUnicode[0x815F - 0x8100], 0xFF3C);
  EXPECT_EQ(SJIS2aToUnicode[0x8160 - 0x8100], 0x301C);
  EXPECT_EQ(SJIS2aToUnicode[0x8161 - 0x8100], 0x2016);
  EXPECT_EQ(SJIS2aToUnicode[0x817C - 0x8100], 0xFF0D);
  EXPECT_EQ(SJIS2aToUnicode[0x8191 - 0x8100], 0x00A2);
  EXPECT_EQ(SJIS2aToUnicode[0x81CA - 0x8100], 0x00AC);
  EXPECT_EQ(SJIS2aToUnicode[0x889F - 0x8100], 0x4E9C);
  EXPECT_EQ(SJIS2aToUnicode[0x8740 - 0x8100], 0x3230);
  EXPECT_EQ(SJIS2bToUnicode[0xE040 - 0xE000], 0x6F3E);
  // Codes without a character hold 0x22, the quotation mark that also replaces the cut-off lead
  // byte below.
  EXPECT_EQ(SJIS2aToUnicode[0x8100 - 0x8100], 0x0022); // no character
  EXPECT_EQ(SJIS1ToUnicode[0xB1], 0xFF71);
  // A lead without its trail becomes the placeholder.
  const uint8_t cut[] = {'a', 0x82};
  char* text = SJISToUTF8(cut, 2);
  EXPECT_STREQ(text, "a\"");
  MDBasicFree(text);
}

TEST_F(DecodeTest, Utf16) {
  // A surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8.
  const uint8_t pair[] = {0xD8, 0x3D, 0xDE, 0x00};
  char* text = UnicodeToUTF8(1, pair, 4);
  EXPECT_EQ(Hex(text), "F0 9F 98 80 ");
  MDBasicFree(text);
  // The byte order mark FF FE has the rest read as little-endian, and the mark itself is kept as
  // EF BB BF.
  const uint8_t bom[] = {0xFF, 0xFE, 'h', 0, 0xE9, 0};
  text = UnicodeToUTF8(2, bom, 6);
  EXPECT_EQ(Hex(text), "EF BB BF 68 C3 A9 ");
  MDBasicFree(text);
  // A low surrogate without its partner is left out and the text goes on after it.
  const uint8_t lone[] = {0, 'a', 0xDC, 0x00, 0, 'b'};
  text = UnicodeToUTF8(1, lone, 6);
  EXPECT_STREQ(text, "ab");
  MDBasicFree(text);
}

TEST_F(DecodeTest, Numbers) {
  Bytes shorts;
  for (int v : {1, 2, 3})
    Put16(shorts, v, true);
  EXPECT_EQ(Render(3, shorts), "1 2 3");
  // 300 bytes are 150 shorts, of which 128 are shown before the dots.
  Bytes many(300, 0);
  const std::string cut = Render(3, many);
  EXPECT_EQ(cut.substr(cut.size() - 5), "0 ...");
  EXPECT_EQ(std::count(cut.begin(), cut.end(), '0'), 128);
  EXPECT_EQ(Render(5, Rat({{300, 100}})), "3");
  EXPECT_EQ(Render(5, Rat({{1, 3}})), "1/3(0.33)");
  EXPECT_EQ(Render(5, Rat({{5, 0}})), "5/0 ");
  EXPECT_EQ(Render(5, Rat({{0, 0}})), "0");
  // The fraction is reduced before it is shown: -4/6 becomes -2/3.
  EXPECT_EQ(Render(10, Rat({{static_cast<uint32_t>(-4), 6}})), "-2/3(-0.67)");
  EXPECT_EQ(Render(8, {0xFF, 0xFE}), "-2");
  EXPECT_EQ(Render(4, {0xFF, 0xFF, 0xFF, 0xFF}), "-1");
  // With byte order 0 the bytes 01 02 are 0x0201, which is 513.
  EXPECT_EQ(Render(3, {0x01, 0x02}, nullptr, 0, "exif", 0, 0), "513");
  // Four digits of undefined type are shown as a dotted version, while other short bytes appear as
  // numbers.
  EXPECT_EQ(Render(7, Chars("0221", 4)), "0.2.2.1");
  EXPECT_EQ(Render(7, Chars("AB", 2)), "65 66");
  EXPECT_EQ(Render(7, Chars("Hello\0\0", 7)), std::string("Hello"));
  EXPECT_EQ(Render(11, {1, 2, 3, 4}), "");
  // Binary items keep their text short.
  EXPECT_EQ(Render(1, Bytes(40, 1), nullptr, 0, "exif", kMDBinary).size(),
            std::string("1 ").size() * 24 + 3);
}

TEST_F(DecodeTest, ExposureValues) {
  // Tags 0x9201 and 0x9202 hold logarithms. A shutter value of 8 means 1/256 s and is shown as the
  // customary 1/250; an aperture value of 5 is the square root of 2 to the fifth power, 5.66,
  // shown as f5.7. The last row has a tag without a format of its own and gets two decimals.
  struct {
    uint16_t tag;
    uint16_t type;
    uint32_t n, d;
    const char* text;
  } cases[] = {
      {0x829A, 5, 1, 250, "1/250s"},
      {0x829A, 5, 2, 1, "2.0s"},
      {0x829A, 5, 0, 1, "0s"},
      {0x829D, 5, 28, 10, "f2.8"},
      {0x829D, 5, 11, 1, "f11"},
      {0x9201, 10, 8, 1, "1/250s"},
      {0x9201, 10, 5, 1, "1/30s"},
      {0x9202, 5, 5, 1, "f5.7"},
      {0x9202, 5, 7, 1, "f11"},
      {0x9204, 10, static_cast<uint32_t>(-1), 3, "-0.33ev"},
      {0x9206, 10, static_cast<uint32_t>(-1), 1, "0m"},
      {0x920A, 5, 50, 1, "50mm"},
      {0xA405, 5, 55, 10, "5.5mm"},
      {0x1234, 5, 1, 2, "0.50"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Render(c.type, Rat({{c.n, c.d}}), &ApexDecode, c.tag), c.text) << std::hex << c.tag;
  // The f-number is accepted as a short too, but a text value under the same tag gives an empty
  // result.
  Bytes s;
  Put16(s, 4, true);
  EXPECT_EQ(Render(3, s, &ApexDecode, 0x829D), "f4.0");
  EXPECT_EQ(Render(2, Chars("x", 2), &ApexDecode, 0x829D), "");
}

TEST_F(DecodeTest, Enumerations) {
  Bytes flash;
  Put16(flash, 25, true);
  EXPECT_EQ(Render(3, flash, &FlashDecode, 0x9209), "Fired, auto");
  EXPECT_EQ(lastLabel, "$$$/Exif2/Flash25=Fired, auto");
  // 2 has no entry in the flash table, so the bare number is shown and no label is set.
  Bytes two;
  Put16(two, 2, true);
  EXPECT_EQ(Render(3, two, &FlashDecode, 0x9209), "2");
  EXPECT_EQ(lastLabel, "");
  EXPECT_EQ(Render(7, {1, 2, 3, 0}, &ComponentsConfigurationDecode), "Y Cb Cr  ");
  // 256 values of the longest text fit.
  Bytes longest;
  for (int i = 0; i < 128; ++i)
    Put16(longest, 77, true);
  // Each value gives 62 characters plus a separator, and the last has none: 128 * 63 - 1 = 8063.
  EXPECT_EQ(Render(3, longest, &FlashDecode, 0x9209, "exif", kMDLongText).size(), 128 * 63 - 1);
}

TEST_F(DecodeTest, GpsNikonAndResources) {
  EXPECT_EQ(Render(5, Rat({{48, 1}, {51, 1}, {2988, 100}}), &GpsDecode, 2), "48.00 51.00' 29.88\"");
  EXPECT_EQ(Render(5, Rat({{355, 10}}), &GpsDecode, 6), "35.5m");
  // The seconds are 2500/1000, padded to two digits and shown with three decimals.
  EXPECT_EQ(Render(5, Rat({{14, 1}, {3, 1}, {2500, 1000}}), &GpsDecode, 7), "14:03:02.500");
  Bytes iso;
  Put16(iso, 0, true);
  Put16(iso, 400, true);
  // Of the two shorts the second is the one shown.
  EXPECT_EQ(Render(3, iso, &NikonDecode, 0x0002), "400");
  EXPECT_EQ(Render(5, Rat({{18, 1}, {70, 1}, {35, 10}, {45, 10}}), &NikonDecode, 0x0084),
            "18-70mm f3.5-4.5");
  EXPECT_EQ(Render(7, {0, 8}, &VqJPEGQualDecode), "12");
}

TEST_F(DecodeTest, Comments) {
  // An eight-byte character code of zeros followed by 20 blanks holds no comment: the item is
  // flagged deleted and its text falls back to the byte values.
  Bytes blank(28, ' ');
  std::fill(blank.begin(), blank.begin() + 8, 0);
  const std::string text = Render(7, blank, &CommentDecode, 0x9286);
  EXPECT_TRUE(lastFlags & kMDDeleted);
  EXPECT_EQ(text.substr(0, 8), "0 0 0 0 ");
  Bytes ascii = Chars("ASCII\0\0\0hello\0", 14);
  EXPECT_EQ(Render(7, ascii, &CommentDecode, 0x9286), "hello");
  EXPECT_FALSE(lastFlags & kMDDeleted);
  Bytes uni = Chars("UNICODE\0", 8);
  // Two UTF-16 characters in big-endian order, without a terminator.
  uni.insert(uni.end(), {0, 'h', 0, 'i'});
  EXPECT_EQ(Render(7, uni, &CommentDecode, 0x9286), "hi");
  // This tag's text is read as little-endian UTF-16 although the context says big-endian.
  EXPECT_EQ(Render(1, {'T', 0, 'o', 0, 0, 0}, &CommentDecode, 0x9C9B), "To");
}

} // namespace
