// Escaping texts for small XML files: the five entities both ways, percent
// encoding by the escape set and decoding that keeps stray percent signs.
#include <gtest/gtest.h>

#include "application/content/XmlText.h"

namespace KelvraUI {
namespace {

std::string U(const Tarvo::CString& s) { return s.UTF8String(); }
Tarvo::CString C(const char* s) { return Tarvo::CString::FromUTF8(s); }

TEST(XmlText, EscapeAndUnescapeAreInverse) {
  // Holds all five characters that have an entity, so one text covers the whole table.
  const Tarvo::CString text = C("a<b & 'c' \"d\">");
  EXPECT_EQ(U(XmlEscape(text)), "a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;");
  EXPECT_EQ(U(XmlUnescape(XmlEscape(text))), U(text));
  // The ampersand goes last: an escaped entity stays an entity.
  EXPECT_EQ(U(XmlUnescape(C("&amp;lt;"))), "&lt;");
  EXPECT_EQ(U(XmlEscape(C("&lt;"))), "&amp;lt;");
  // An unknown name and a lone ampersand pass through unchanged instead of being dropped or
  // reported.
  EXPECT_EQ(U(XmlUnescape(C("&unknown; &"))), "&unknown; &");
}

TEST(XmlText, PercentEncodeEscapesBytesOfTheSet) {
  const PercentEscapeSet set = GetPercentEscapeSet();
  // Encoding works on UTF-8 bytes, not characters: the one letter made of C3 BC becomes two
  // escapes. The apostrophe is not in the default set, which the next check changes in a copy.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a b", "a%20b"},
      {"x/y", "x%2Fy"},
      {"\xC3\xBC", "%C3%BC"},
      {"it's", "it's"},
      {"AZaz09$-_.,+!*()", "AZaz09$-_.,+!*()"},
      {"%&=", "%25%26%3D"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U(PercentEncode(C(c.in), set)), c.out) << c.in;
  PercentEscapeSet withApostrophe = GetPercentEscapeSet();
  withApostrophe.set('\'');
  EXPECT_EQ(U(PercentEncode(C("it's"), withApostrophe)), "it%27s");
  EXPECT_FALSE(GetPercentEscapeSet().test('\'')) << "callers change only their copy";
}

TEST(XmlText, PercentDecodeKeepsWhatIsNotAnEscape) {
  // In "%%41" the first sign is followed by "%4", which is no hex pair, so it stays; decoding goes
  // on at the next sign, where %41 gives "A". Hex digits may be of either case.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%41%6a", "Aj"}, {"100%", "100%"}, {"%zz", "%zz"}, {"%4", "%4"},
      {"%%41", "%A"},   {"%C3%BC", "\xC3\xBC"}, {"a%20b", "a b"}, {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U(PercentDecode(C(c.in))), c.out) << c.in;
  const Tarvo::CString text = C("Caf\xC3\xA9 / 50% (draft)");
  EXPECT_EQ(U(PercentDecode(PercentEncode(text, GetPercentEscapeSet()))), U(text));
}

} // namespace
} // namespace KelvraUI
