//===- framework/tests/StringConversionTests.cpp --------------------------===//
//
// Tests of CString's UTF-16, UTF-32, wide, legacy-encoded and length-prefixed
// forms and of its case mapping.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>

#include "framework/text/CString.h"
#include "platform/text/PlatEncoding.h"

using Tarvo::CArray;
using Tarvo::CString;

namespace {

// An empty string returns early without touching its bytes. Otherwise the length is passed along,
// so a zero byte inside the text doesn't cut it short.
std::string StringConversionUtf8(const CString& s) {
  return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                   : std::string();
}

CString StringConversionU(const std::string& utf8) {
  CString s;
  s.AssignUTF8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
  return s;
}

TEST(Conversions, Utf16AndItsSurrogates) {
  CString grin = StringConversionU("\xF0\x9F\x98\x80");
  CArray<unsigned short> units;
  // U+1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  ASSERT_EQ(grin.GetUTF16(units), 2u);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  CString back;
  back.SetUTF16(units);
  EXPECT_EQ(back.Count(), 1u);
  EXPECT_EQ(back.Bytes(), 4u);

  const unsigned short lone[] = {0xDC00, 0};
  CString l;
  l.AssignUTF16(lone);
  EXPECT_EQ(l.Count(), 1u);
  // A lone surrogate isn't replaced: it counts as one character and is stored as the three bytes
  // its value encodes to.
  EXPECT_EQ(StringConversionUtf8(l), "\xED\xB0\x80");

  // The source string is a temporary that is gone after this line, so the returned pointer has to
  // lead into the caller's array.
  const unsigned short* z = StringConversionU("ab").AsUTF16(units);
  EXPECT_EQ(z[0], 'a');
  EXPECT_EQ(z[2], 0);
  CString none;
  none.AssignUTF16(static_cast<const unsigned short*>(nullptr));
  EXPECT_TRUE(none.IsEmpty());
}

TEST(Conversions, Utf16IntoACallersBuffer) {
  unsigned short buffer[8] = {};
  // The literal is split because "\xA9b" would be read as a single hex escape.
  CString s = StringConversionU("a\xC3\xA9"
                "b"); // 4 bytes, 3 characters
  // Capacity is compared with the byte length, 4, although three units would hold the result.
  // Callers must size the buffer by bytes.
  EXPECT_EQ(s.GetUTF16(buffer, 3), -1) << "capacity below the byte length";
  EXPECT_EQ(buffer[0], 0) << "nothing written";
  EXPECT_EQ(s.GetUTF16(buffer, 4), 3);
  EXPECT_EQ(buffer[1], 0xE9);
  EXPECT_EQ(CString().GetUTF16(buffer, 0), 0);
}

TEST(Conversions, Utf32AndWideText) {
  const unsigned long points[] = {'x', 0x1F600, 0x80000000UL};
  CString s;
  s.AssignUTF32(points, 3);
  EXPECT_EQ(s.Count(), 3u);
  EXPECT_EQ(StringConversionUtf8(s), "x\xF0\x9F\x98\x80\xEF\xBF\xBD") << "values above 0x7FFFFFFE become U+FFFD";
  CArray<unsigned long> out;
  ASSERT_EQ(s.GetUnicode(out), 3u);
  EXPECT_EQ(out[1], 0x1F600u);
  EXPECT_EQ(s.AsUTF32(out)[3], 0u);

  std::wstring wide;
  EXPECT_EQ(StringConversionU("\xF0\x9F\x98\x80").GetWString(wide), 2u);
  // A wide character holds one UTF-16 unit here, so a character above U+FFFF takes two of them.
  EXPECT_EQ(wide, std::wstring({wchar_t(0xD83D), wchar_t(0xDE00)}));
  const wchar_t pair[] = {0xD83D, 0xDE00, 'z', 0};
  CString fromWide(pair);
  EXPECT_EQ(fromWide.Count(), 2u);
  EXPECT_EQ(StringConversionUtf8(fromWide), "\xF0\x9F\x98\x80z");
  CString empty(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(empty.IsEmpty());
  // The string still holds the pair from above, so converting an empty text must clear it.
  EXPECT_EQ(CString().GetWString(wide), 0u);
  EXPECT_TRUE(wide.empty());
}

TEST(Conversions, RepairOnEntry) {
  const unsigned char stray[] = {0x41, 0x80, 0x42};
  CString a;
  a.AssignUTF8(stray, 3);
  // A stray 0x80 becomes "?", while 0xA9 alone becomes "c" below. Each is replaced one for one, so
  // the count stays 3.
  EXPECT_EQ(StringConversionUtf8(a), "A?B");
  EXPECT_EQ(a.Count(), 3u);
  const unsigned char copyright[] = {0x41, 0xA9};
  a.AssignUTF8(copyright, 2);
  EXPECT_EQ(StringConversionUtf8(a), "Ac");
}

TEST(Conversions, LegacyEncodingsAndPascalStrings) {
  CArray<char> bytes;
  CString cafe = StringConversionU("caf\xC3\xA9");
  ASSERT_EQ(cafe.GetMultibyte(bytes, plat::text::kTextEncodingMacRoman), 4u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0x8E);
  CString back;
  back.SetMultibyte(bytes, plat::text::kTextEncodingMacRoman);
  EXPECT_EQ(StringConversionUtf8(back), "caf\xC3\xA9");
  EXPECT_EQ(back.Count(), 4u);
  // An encoding without a converter yields an empty result in both directions, not the raw bytes.
  EXPECT_EQ(cafe.GetCString(0x7777), "") << "no converter";
  EXPECT_EQ(cafe.GetMultibyte(bytes, 0x7777), 0u);
  back.AssignMultibyte("abc", 0x7777);
  EXPECT_TRUE(back.IsEmpty());
  EXPECT_STREQ(cafe.AsMultibyte(bytes, 0x201), "caf\xE9");

  unsigned char p[400];
  CString longText(static_cast<unsigned long>('a'), 300);
  EXPECT_FALSE(longText.GetPString(p, 400, 0));
  // The length byte can't exceed 255, so 300 characters are cut and false reports the loss, even
  // with room for 400 bytes.
  EXPECT_EQ(p[0], 255);
  unsigned char small[4];
  EXPECT_FALSE(StringConversionU("abcdef").GetPString(small, 4, 0)) << "the length byte counts";
  // Four bytes hold the length and three characters.
  EXPECT_EQ(small[0], 3);
  EXPECT_TRUE(StringConversionU("ab").GetPString(small, 4, 0));
  CString fromP;
  const unsigned char pstr[] = {3, 'c', 'a', 0x8E};
  fromP.SetPString(pstr, 0);
  EXPECT_EQ(StringConversionUtf8(fromP), "ca\xC3\xA9");
}

TEST(Conversions, CaseMappingIsUnicode) {
  CString s = StringConversionU("Stra\xC3\x9F"
                "e \xC3\x89t\xC3\xA9");
  s.SetUppercase();
  // The sharp s becomes two letters, so the text grows; lowercasing afterwards leaves "ss" and
  // doesn't bring it back.
  EXPECT_EQ(StringConversionUtf8(s), "STRASSE \xC3\x89T\xC3\x89");
  s.SetLowercase();
  EXPECT_EQ(StringConversionUtf8(s), "strasse \xC3\xA9t\xC3\xA9");
  CString empty;
  EXPECT_TRUE(empty.SetUppercase().IsEmpty());
}

} // namespace
