//===- platform/tests/PlatEncodingTests.cpp -------------------------------===//
//
// Tests of the text-encoding converters, case mapping and number format of the
// platform layer.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>

#include "platform/text/PlatEncoding.h"

namespace pt = plat::text;

namespace {

// Every row is converted in both directions and compared byte for byte. Both calls write to the
// same string, so a converter that appended to its output instead of replacing it would fail at
// the second check.
TEST(PlatEncoding, LegacyEncodingsRoundTrip) {
  const struct {
    uint32_t encoding;
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {pt::kTextEncodingMacRoman, "caf\xC3\xA9 \xE2\x84\xA2", "caf\x8E \xAA"},
      {1, "\xE3\x81\x82", "\x82\xA0"}, // Shift_JIS HIRAGANA A
      {0x201, "\xC3\xA9", "\xE9"},     // ISO Latin 1
      {0x500, "\xE2\x82\xAC", "\x80"}, // Windows Latin 1 euro
      {pt::kTextEncodingUTF8, "\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(pt::FromUTF8(c.encoding, c.utf8.data(), c.utf8.size(), out)) << c.encoding;
    EXPECT_EQ(out, c.bytes) << c.encoding;
    ASSERT_TRUE(pt::ToUTF8(c.encoding, c.bytes.data(), c.bytes.size(), out)) << c.encoding;
    EXPECT_EQ(out, c.utf8) << c.encoding;
  }
}

TEST(PlatEncoding, UnmappableCharactersAndUnknownEncodings) {
  std::string out;
  const std::string han = "a\xE4\xB8\x80z"; // U+4E00 has no Mac Roman form
  // The input is five bytes, three of them for the one Han character. One substitute for it gives
  // three bytes out, with the letters around it kept.
  ASSERT_TRUE(pt::FromUTF8(pt::kTextEncodingMacRoman, han.data(), han.size(), out));
  EXPECT_EQ(out.front(), 'a');
  EXPECT_EQ(out.back(), 'z');
  EXPECT_EQ(out.size(), 3u) << "one substitute for the character";
  // The output still holds the three bytes of the conversion above, so the check after this one
  // shows that a failed conversion clears it.
  EXPECT_FALSE(pt::FromUTF8(0x7777, "a", 1, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(pt::CanConvert(0x7777));
  EXPECT_TRUE(pt::CanConvert(pt::kTextEncodingMacRoman));
  EXPECT_EQ(pt::SystemEncoding(), pt::kTextEncodingUTF8);
}

TEST(PlatEncoding, CaseMappingIsFullUnicodeWithoutLocale) {
  std::u16string s = u"Stra\u00DFe \u0130";
  EXPECT_EQ(pt::ToUpper(s.data(), s.size()), u"STRASSE \u0130");
  std::u16string greek = u"\u039F\u0394\u039F\u03A3";
  // A sigma at the end of a word has its own lower-case form, U+03C2 instead of U+03C3, so the
  // mapping has to look at the neighbours of a character.
  EXPECT_EQ(pt::ToLower(greek.data(), greek.size()), u"\u03BF\u03B4\u03BF\u03C2") << "final sigma";
  EXPECT_EQ(pt::ToLower(u"", 0), u"");
}

TEST(PlatEncoding, DecimalSeparatorOfALocale) {
  EXPECT_EQ(pt::DecimalSeparator("en_US"), uint32_t('.'));
  EXPECT_EQ(pt::DecimalSeparator("de_DE"), uint32_t(','));
  EXPECT_EQ(pt::DecimalSeparator("fr_FR"), uint32_t(','));
}

} // namespace
