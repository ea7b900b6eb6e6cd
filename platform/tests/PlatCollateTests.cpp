//===- platform/tests/PlatCollateTests.cpp - Locale collators -------------===//

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text/PlatCollate.h"

namespace text = plat::text;
using text::Collator;

namespace {

// Checks text collation and the reading of the locale from the environment through their public
// calls. The collator tests create a collator for a locale and settings, feed it UTF-16 text
// through U, P and Compare, and check order, sort keys and searches against each other. Strength
// belongs to the collator object and is changed part-way through two tests, so the checks before
// and after such a change can't be swapped. The last test works on process-wide environment
// variables and puts them back when it is done.
std::u16string U(const char16_t* s) { return std::u16string(s); }
// The pointer borrows the string's storage, so it holds only while s lives unchanged. The length
// travels beside it.
const uint16_t* P(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.data()); }

int Compare(const Collator& c, const std::u16string& a, const std::u16string& b) {
  return c.Compare(P(a), a.size(), P(b), b.size());
}

TEST(LocaleCollator, NumericOrderStrengthAndFrenchAccents) {
  Collator::Settings numeric;
  numeric.numeric = true;
  auto en = Collator::Create("en_US", numeric);
  ASSERT_TRUE(en);
  // With numeric order the digits compare as one number, 9 < 10. The plain collator below compares
  // digit by digit, and '9' comes after '1', so the same pair gives 1.
  EXPECT_EQ(Compare(*en, u"file9", u"file10"), -1);
  EXPECT_EQ(Compare(*en, u"file010", u"file10"), 0) << "leading zeros count for nothing";
  EXPECT_EQ(Compare(*en, u"a", u"A"), -1);
  en->SetStrength(Collator::Strength::Secondary);
  EXPECT_EQ(Compare(*en, u"a", u"A"), 0);
  EXPECT_EQ(Compare(*en, u"e", u"\u00E9"), -1);
  // Precomposed and decomposed forms are one text.
  EXPECT_EQ(Compare(*en, u"\u00E9", u"e\u0301"), 0);

  auto plain = Collator::Create("en_US", Collator::Settings());
  ASSERT_TRUE(plain);
  EXPECT_EQ(Compare(*plain, u"file9", u"file10"), 1) << "without numeric ordering";

  // Reversed accent order: "cote" < "côte" < "coté" < "côté" in French.
  Collator::Settings french;
  // Both words share the letters c, o, t, e and differ in accents at the second and fourth. Read
  // from the end, the plain e against é decides first, so côte is less (-1). Read from the start,
  // ô against o decides, giving 1.
  french.frenchSecondary = true;
  auto fr = Collator::Create("fr_FR", french);
  auto fr2 = Collator::Create("fr_FR", Collator::Settings());
  ASSERT_TRUE(fr && fr2);
  EXPECT_EQ(Compare(*fr, u"c\u00F4te", u"cot\u00E9"), -1);
  EXPECT_EQ(Compare(*fr2, u"c\u00F4te", u"cot\u00E9"), 1);
}

TEST(LocaleCollator, SortKeysOrderAsTheComparisonDoes) {
  Collator::Settings numeric;
  numeric.numeric = true;
  auto c = Collator::Create("de_DE", numeric);
  ASSERT_TRUE(c);
  const std::u16string texts[] = {U(u"file2"), U(u"File10"), U(u"\u00C4pfel"), U(u"Zebra"), U(u"")};
  // Each text also meets itself and the empty one, so equal keys and the empty key are covered
  // too.
  for (const auto& a : texts)
    for (const auto& b : texts) {
      std::string ka, kb;
      ASSERT_TRUE(c->SortKey(P(a), a.size(), ka));
      ASSERT_TRUE(c->SortKey(P(b), b.size(), kb));
      EXPECT_EQ(ka.find('\0'), std::string::npos) << "no terminating zero";
      // std::string compares its chars as unsigned bytes, so key bytes above 0x7F order after the
      // lower ones, as a byte-wise key needs.
      const int byKey = ka < kb ? -1 : ka == kb ? 0 : 1;
      EXPECT_EQ(byKey, Compare(*c, a, b));
    }
}

// A key longer than the room a short one is made in comes whole: two long
// texts that differ only at their ends keep their order and their
// difference.
TEST(LocaleCollator, LongSortKeysComeWhole) {
  Collator::Settings numeric;
  numeric.numeric = true;
  auto c = Collator::Create("en_US", numeric);
  ASSERT_TRUE(c);
  std::u16string stem;
  for (int i = 0; i < 300; ++i)
    stem += i % 2 ? u'\u00E4' : u'B';
  const std::u16string a = stem + u"a", b = stem + u"B";
  std::string ka, kb, shortKey;
  ASSERT_TRUE(c->SortKey(P(a), a.size(), ka));
  ASSERT_TRUE(c->SortKey(P(b), b.size(), kb));
  EXPECT_GT(ka.size(), 512u) << "the key is made again in room of its size";
  EXPECT_EQ(ka.find('\0'), std::string::npos);
  EXPECT_NE(ka, kb);
  EXPECT_EQ(ka < kb ? -1 : 1, Compare(*c, a, b));
  ASSERT_TRUE(c->SortKey(P(stem), stem.size(), shortKey));
  EXPECT_LT(shortKey, ka) << "a text sorts before itself with more after it";
}

TEST(LocaleCollator, FindsByCollationNotByUnits) {
  auto c = Collator::Create("en_US", Collator::Settings());
  ASSERT_TRUE(c);
  const auto find = [&](const std::u16string& p, const std::u16string& t) {
    return c->Find(P(p), p.size(), P(t), t.size());
  };
  // A match is answered as an index in units, 2 here. No match gives -1, and an empty pattern has
  // its own answer, -2.
  EXPECT_EQ(find(u"ab", u"xxab"), 2);
  EXPECT_EQ(find(u"AB", u"xxab"), -1);
  c->SetStrength(Collator::Strength::Secondary);
  EXPECT_EQ(find(u"AB", u"xxab"), 2);
  EXPECT_EQ(find(u"\u00E9", u"cafe\u0301"), 3) << "a decomposed match";
  EXPECT_EQ(find(u"q", u"xxab"), -1);
  EXPECT_EQ(find(u"", u"xxab"), -2);
}

TEST(LocaleIdentifier, TakesTheFirstSetVariableWithoutEncoding) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    // Unset and empty are different states, so each is remembered apart for the restore at the
    // end.
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  // An empty value counts as unset: the second row passes over "" and takes fr_CA, cut at the '.'.
  // "C" counts as set, so the fourth row gives an empty identifier and doesn't go on to fr_CA.
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    const char* id;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
      {"", "fr_CA.ISO-8859-1@euro", "de_DE.UTF-8", "fr_CA"},
      {"ja_JP", "fr_CA", "de_DE", "ja_JP"},
      {"C", "fr_CA", "de_DE", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
      {"sr_RS@latin", nullptr, nullptr, "sr_RS"},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i)
      values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
    // A failed EXPECT lets the loop go on to the restore below; an ASSERT would return and leave
    // the variables changed for later tests.
    EXPECT_EQ(text::CurrentLocaleIdentifier(), c.id);
  }
  for (int i = 0; i < 3; ++i)
    had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
}

} // namespace
