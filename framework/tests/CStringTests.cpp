//===- framework/tests/CStringTests.cpp - Tests of CString and CStrPos ----===//
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/files/CContainer.h"
#include "framework/runtime/CError.h"
#include "framework/text/CString.h"

namespace Tarvo {
namespace {

// Goes through the UTF-8 path, which keeps valid sequences of several bytes. The plain const char*
// constructor takes ASCII and turns high bytes into '?', so non-ASCII test texts have to come
// through here.
CString U8(const char* utf8) {
  CString s;
  s.AssignUTF8(reinterpret_cast<const unsigned char*>(utf8));
  return s;
}

std::string Str(const CString& s) {
  // An empty string has no bytes to point at and UTF8Bytes is null, so it is answered before the
  // pointer is used.
  return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes()) : "";
}

// Two strings share when they read the same address. Null is left out, since two empty strings
// would otherwise seem to share.
bool SharesRecord(const CString& a, const CString& b) {
  return a.UTF8Bytes() != nullptr && a.UTF8Bytes() == b.UTF8Bytes();
}

TEST(CString, CopiesShareUntilTheFirstWrite) {
  CString a("abc");
  CString b(a);
  EXPECT_TRUE(SharesRecord(a, b));
  // The record is shared with a, so the write has to give b a record of its own first.
  b.Append("d");
  EXPECT_EQ(Str(a), "abc");
  EXPECT_EQ(Str(b), "abcd");
  EXPECT_FALSE(SharesRecord(a, b));
  const unsigned char* before = b.UTF8Bytes();
  b.Append("e"); // sole owner, within the 16-byte capacity: in place
  EXPECT_EQ(b.UTF8Bytes(), before);
  CString c = a;
  // Copy separates the string from its record without changing the text, and MakeCopy takes
  // another string's text without sharing it.
  c.Copy();
  EXPECT_FALSE(SharesRecord(a, c));
  EXPECT_TRUE(c.Equals(a));
  c.MakeCopy(b);
  EXPECT_FALSE(SharesRecord(b, c));
  EXPECT_EQ(Str(c), "abcde");
}

TEST(CString, SelfAssignmentAndSelfInsertion) {
  CString s("ab");
  s = s;
  EXPECT_EQ(Str(s), "ab");
  // The inserted text is the string being changed: "a", then "ab", then "b". It has to be read as
  // it was before the gap was opened.
  s.Insert(CStrPos(s, 1), s);
  EXPECT_EQ(Str(s), "aabb");
  EXPECT_EQ(s.Count(), 4u);
  CString t("xyz");
  // The source range lies inside the target, so it must be read before the old text is dropped.
  t.Assign(t, CStrPos(t, 1), t.End());
  EXPECT_EQ(Str(t), "yz");
  t.Replace(t.First(), 1, t);
  EXPECT_EQ(Str(t), "yzz");
}

TEST(CString, EmptyResultsHoldNoRecord) {
  // Four ways to end up with no text: removing all of it, assigning "", repeating a character 0
  // times, and taking an empty range. Each has to give a null pointer and not a record of length
  // 0, so callers have to expect null from UTF8Bytes.
  CString a("abc");
  a.Remove(a.First(), 3);
  CString b;
  b.Assign("");
  CString c('x', 0);
  CString d(U8("\xC3\xA9"), 0, 0);
  for (const CString* s : {&a, &b, &c, &d}) {
    EXPECT_EQ(s->UTF8Bytes(), nullptr);
    EXPECT_TRUE(s->Equals(CString()));
    EXPECT_TRUE(s->Equals(EmptyString));
  }
}

TEST(CString, ASCIITextMarksHighBytes) {
  CString s("caf\xE9");
  EXPECT_EQ(s.Count(), 4u);
  EXPECT_EQ(Str(s), "caf?");
  EXPECT_EQ(s.CharacterAt(3), unsigned('?'));
  // With a length given, the zero byte is an ordinary character; it does not end the text.
  CString z("a\0b", 3);
  EXPECT_EQ(z.Count(), 3u);
  EXPECT_TRUE(CString(nullptr).IsEmpty());
}

TEST(CString, UTF8InputIsCountedWithRepair) {
  // The literal is split because a hex escape takes in all hex digits that follow, and "B" is one.
  // The stray byte 0x80 becomes '?'.
  CString s = U8("A\x80"
                 "B");
  EXPECT_EQ(Str(s), "A?B");
  EXPECT_EQ(s.Count(), 3u);
  // This stray byte becomes a 'c', so repair does not turn all of them into '?'.
  EXPECT_EQ(Str(U8("A\xA9")), "Ac");
  CString e = U8("\xE2\x82\xAC"
                 "x\xC3\xA9");
  // Six bytes, but three characters: one of three bytes, one of one and one of two.
  EXPECT_EQ(e.Count(), 3u);
  EXPECT_EQ(e.CharacterAt(0), 0x20ACu);
  EXPECT_EQ(e.CharacterAt(2), 0xE9u);
  CArray<unsigned char> bytes;
  EXPECT_STREQ(reinterpret_cast<const char*>(e.AsUTF8(bytes)), "\xE2\x82\xAC"
                                                               "x\xC3\xA9");
}

TEST(CString, ACutLastCharacterIsOneAndDecodesSafely) {
  // Exactly the bytes of a cut sequence: nothing may be read past them.
  const unsigned char cut[] = {'a', 0xF0, 0x9F};
  CString s;
  s.AssignUTF8(cut, 3);
  // 0xF0 announces four bytes and only two are there. They stay in the text and count together as
  // one character, which decodes to U+FFFD.
  EXPECT_EQ(s.Count(), 2u);
  EXPECT_EQ(s.CharacterAt(1), 0xFFFDu);
  CStrPos p = s.First();
  p.Increment();
  p.Increment();
  // The second step ends at byte 3, the end of the text, and not at byte 5 where a complete
  // sequence would end.
  EXPECT_EQ(p.ByteOffset(), 3u);
  EXPECT_FALSE(p.NotEnd());
  EXPECT_EQ(s.Last().ByteOffset(), 1u);
  CArray<unsigned short> units;
  EXPECT_EQ(s.GetUTF16(units), 2u);
  s.Append("z");
  // The added letter is a character of its own and is not swallowed by the cut sequence ahead of
  // it.
  EXPECT_EQ(s.Count(), 3u);
}

TEST(CString, UTF16RoundTrip) {
  CString s(0x1F600UL);
  EXPECT_EQ(s.Bytes(), 4u);
  CArray<unsigned short> units;
  EXPECT_EQ(s.GetUTF16(units), 2u);
  // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  CString back;
  back.AssignUTF16(units.Base(), units.Count());
  EXPECT_EQ(back.Count(), 1u);
  EXPECT_TRUE(back.Equals(s));
  const unsigned short lone[] = {0xDC00};
  back.AssignUTF16(lone, 1);
  // A surrogate without its partner is kept and written as three bytes rather than replaced.
  EXPECT_EQ(Str(back), "\xED\xB0\x80");
}

TEST(CStrPos, SearchesForCharacters) {
  CString s("abc");
  CStrPos p = s.First();
  // A failed forward search leaves the position at the end, index 3. A failed backward search
  // leaves it at the start.
  EXPECT_FALSE(p.SearchForward('x'));
  EXPECT_EQ(p.Index(), 3u);
  EXPECT_FALSE(p.SearchForward('a')); // already at End: no move
  EXPECT_EQ(p.Index(), 3u);
  // The backward search looks at the characters before the position, so from the end it can reach
  // all three. The forward search begins with the character at the position itself.
  EXPECT_TRUE(p.SearchBackward('a'));
  EXPECT_EQ(p.Index(), 0u);
  EXPECT_FALSE(p.SearchBackward('a'));
  EXPECT_EQ(p.Index(), 0u);
  CStrPos q = s.First();
  EXPECT_TRUE(q.SearchForward('a')); // starts AT the position
  EXPECT_EQ(q.Index(), 0u);
}

TEST(CString, KeepsItsTextAsItGrowsAndShrinksPastItsCapacity) {
  // Each step changes the capacity the text started with (or keeps it); a
  // copy taken before each step keeps the text it had.
  CString s("0123456789");
  std::string expected = "0123456789";
  const std::string added(40, 'x');
  for (int step = 0; step < 6; ++step) {
    // The copy shares the record, so each step starts from a shared text and has to separate
    // before it writes.
    const CString before = s;
    const std::string beforeText = expected;
    switch (step % 3) {
    case 0: s.Append(CString(added.c_str())); expected += added; break;
    case 1: {
      // Three characters are kept, é counting as one.
      s.TruncateToLength(3);
      // Does the same cut on the std::string by hand. The only character of several bytes here is
      // é, so a byte of 0xC0 or more stands for two bytes. In the fifth step é, 0 and 1 are kept,
      // which is 2 + 1 + 1 = 4 bytes.
      size_t bytes = 0;
      for (int kept = 0; kept < 3 && bytes < expected.size(); ++kept)
        bytes += (static_cast<unsigned char>(expected[bytes]) >= 0xC0) ? 2 : 1;
      expected.resize(bytes);
      break;
    }
    case 2: s.Prepend(U8("\xC3\xA9")); expected = "\xC3\xA9" + expected; break;
    }
    EXPECT_EQ(Str(s), expected) << step;
    EXPECT_EQ(Str(before), beforeText) << step;
  }
}

TEST(CStrPos, SearchesBackwardForACharacterAsStepsWouldFindIt) {
  // Each case's answer is the one found by stepping back a character at a
  // time: plain ASCII, letters of several bytes before or after the match,
  // a stray byte, and the character absent.
  const char* const cases[] = {"/a/b/IMG_1.JPG", "/caf\xC3\xA9/x.jpg", "/x/caf\xC3\xA9.jpg",
                               "no-slash", "\xC3\xA9/\xC3\xA9", "/a\xFF/b", "/", ""};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const CString s = U8(text);
    // A slash, a dot and é: two characters of one byte and one of two.
    for (unsigned long ch : {0x2Ful, 0x2Eul, 0xE9ul}) {
      CStrPos stepped = s.End();
      bool steppedFound = false;
      // Steps back before looking, so the first character examined is the last of the text and the
      // one at index 0 is still reached.
      while (stepped.Index() > 0 && stepped.ByteOffset() > 0) {
        stepped.Decrement();
        if (stepped.Character() == ch) {
          steppedFound = true;
          break;
        }
      }
      if (!steppedFound)
        stepped = s.First();
      CStrPos searched = s.End();
      EXPECT_EQ(searched.SearchBackward(ch), steppedFound);
      // Index and byte offset are both compared. They differ once a character of several bytes
      // precedes the match, so a search that works on bytes still has to get the character count
      // right.
      EXPECT_EQ(searched.Index(), stepped.Index());
      EXPECT_EQ(searched.ByteOffset(), stepped.ByteOffset());
    }
  }
}

TEST(CStrPos, SearchesForStringsOnCharacterBoundaries) {
  CString s = U8("\xC3\xA9"
                 "ab\xC3\xA9"
                 "ab");
  CStrPos p = s.First();
  EXPECT_TRUE(p.SearchForward(CString("ab")));
  // The é takes two bytes, so the first "ab" is at index 1 but at byte 2.
  EXPECT_EQ(p.Index(), 1u);
  EXPECT_EQ(p.ByteOffset(), 2u);
  // A search also tests the place it starts from, so without this step it would find the same "ab"
  // again.
  p.Increment();
  EXPECT_TRUE(p.SearchForward(CString("ab")));
  EXPECT_EQ(p.Index(), 4u);
  CStrPos end = s.End();
  EXPECT_TRUE(end.SearchBackward(CString("ab")));
  EXPECT_EQ(end.Index(), 4u);
  // Searches on from index 4, the start of the "ab" just found, and meets the é directly before
  // it.
  EXPECT_TRUE(end.SearchBackward(U8("\xC3\xA9")));
  EXPECT_EQ(end.Index(), 3u);
  CStrPos q = s.First();
  // Empty text is not found anywhere, and the position goes to the end as after any other miss.
  EXPECT_FALSE(q.SearchForward(CString()));
  EXPECT_EQ(q.Index(), 6u);
  CString empty;
  CStrPos e = empty.First();
  EXPECT_FALSE(e.SearchForward(CString("a")));
  EXPECT_EQ(e.Index(), 0u);
}

TEST(CStrPos, MovesAndAnswersItsPlace) {
  CString s = U8("a\xC3\xA9\xE2\x82\xAC"
                 "b");
  // The characters begin at bytes 0, 1, 3 and 6, so index 2 is byte 3.
  CStrPos p(s, 2);
  EXPECT_EQ(p.ByteOffset(), 3u);
  EXPECT_EQ(p.Character(), 0x20ACu);
  CStrPos q(p, -1);
  EXPECT_EQ(q.ByteOffset(), 1u);
  // CharInc reads and then moves on; DecChar moves back and then reads. One after the other they
  // give the same character and return to the same place.
  EXPECT_EQ(q.CharInc(), 0xE9u);
  EXPECT_EQ(q.Index(), 2u);
  EXPECT_EQ(q.DecChar(), 0xE9u);
  // An index past the end stops at the end.
  p.MoveTo(99);
  EXPECT_EQ(p.ByteOffset(), s.Bytes());
  EXPECT_FALSE(p.NotEnd());
  EXPECT_EQ(s.Last().Index(), 3u);
  EXPECT_FALSE(s.Last().NotLast());
  EXPECT_FALSE(s.First().NotFirst());
  // In an empty string the first position is neither a first nor a last character, so both
  // questions answer true. A loop that relies on them has to deal with the empty string
  // separately.
  EXPECT_TRUE(CString().First().NotFirst());
  EXPECT_TRUE(CString().First().NotLast());
}

TEST(CString, CountsOverlappingOccurrences) {
  CString s("aaaa");
  // "aa" begins at indexes 0, 1 and 2 of "aaaa". From index 2 on, only one is left.
  EXPECT_EQ(s.CountAll(CString("aa")), 3u);
  EXPECT_EQ(s.CountNext(CStrPos(s, 2), CString("aa")), 1u);
  EXPECT_EQ(s.CountAll(CString()), 0u);
}

TEST(CString, FindAndReplaceNeverRevisitsReplacedText) {
  CString s("aXa");
  // The replacement contains the text searched for. The search has to go on behind what was just
  // inserted, or it would not end.
  EXPECT_EQ(s.FindAndReplaceAll(CString("a"), CString("aa")), 2u);
  EXPECT_EQ(Str(s), "aaXaa");
  // Empty search text matches nothing and replaces nothing, although the replacement is not empty.
  EXPECT_EQ(s.FindAndReplaceAll(CString(), CString("z")), 0u);
  CString t("a-b-c");
  // This form edits a copy and leaves its own string as it was.
  CString copy = t.FindAndReplaceAllString(CString("-"), CString());
  EXPECT_EQ(Str(copy), "abc");
  EXPECT_EQ(Str(t), "a-b-c");
  EXPECT_EQ(t.FindAndReplaceAll(t, CString("x")), 1u); // find is the string itself
  EXPECT_EQ(Str(t), "x");
}

TEST(CString, EditsByCharacters) {
  CString s = U8("h\xC3\xA9llo");
  // Positions and counts are in characters: the é is one character of two bytes, and two letters
  // take its place.
  s.Replace(CStrPos(s, 1), 1, 'e', 2);
  EXPECT_EQ(Str(s), "heello");
  s.Replace(CStrPos(s, 1), 2, CString());
  EXPECT_EQ(Str(s), "hllo");
  // Gives h, two euro signs, l, l, o. ExtractChar then takes out one euro sign, and Extract the
  // other together with the first l, which leaves "hlo".
  s.Insert(CStrPos(s, 1), 0x20ACUL, 2);
  EXPECT_EQ(s.Count(), 6u);
  EXPECT_EQ(s.ExtractChar(CStrPos(s, 1)), 0x20ACu);
  CString out = s.Extract(CStrPos(s, 1), 2);
  EXPECT_EQ(out.Count(), 2u);
  EXPECT_EQ(out.CharacterAt(0), 0x20ACu);
  EXPECT_EQ(Str(s), "hlo");
  s.Prepend('<');
  s.Append('>', 2);
  EXPECT_EQ(Str(s), "<hlo>>");
  s.TruncateToLength(2);
  EXPECT_EQ(Str(s), "<h");
  // A length beyond the text changes nothing and does not pad it.
  s.TruncateToLength(9);
  EXPECT_EQ(Str(s), "<h");
  // The character at the position belongs to the part after, so the two parts together give the
  // whole text.
  EXPECT_EQ(Str(s.GetStringBefore(CStrPos(s, 1))), "<");
  EXPECT_EQ(Str(s.GetStringAfter(CStrPos(s, 1))), "h");
  EXPECT_TRUE(CString(s, CStrPos(s, 1), CStrPos(s, 1)).IsEmpty());
  EXPECT_EQ(Str(CString(CString("ab"), CString("cd"))), "abcd");
}

TEST(CString, ZeroTermination) {
  CString s;
  s.ZeroTerminate();
  // The terminator is part of the text and counts as a character. A second call finds it there and
  // adds none.
  EXPECT_EQ(s.Count(), 1u);
  s.ZeroTerminate();
  EXPECT_EQ(s.Count(), 1u);
  s = "ab";
  s.ZeroTerminate();
  s.Append(0UL, 2);
  // Two letters, the terminator and two more zeros. UnZeroTerminate takes off one zero,
  // RemoveTrailingNulls all that remain.
  EXPECT_EQ(s.Count(), 5u);
  s.UnZeroTerminate();
  EXPECT_EQ(s.Count(), 4u);
  s.RemoveTrailingNulls();
  EXPECT_EQ(Str(s), "ab");
}

TEST(CString, TrimsWhitespaceAndBlanks) {
  CString s(" \t a b \n");
  // The first flag is for the start of the text and the second for its end, so the blank and the
  // line feed at the end stay.
  s.TrimWhitespace(true, false);
  EXPECT_EQ(Str(s), "a b \n");
  CString t(" \t a b \n");
  t.TrimBlanks(true, true);
  // Blanks are spaces only. The tab stops the trimming at the start and the line feed at the end,
  // so just the first space goes.
  EXPECT_EQ(Str(t), "\t a b \n");
  CString only("  \t");
  only.TrimWhitespace(true, true);
  EXPECT_TRUE(only.IsEmpty());
  EXPECT_TRUE(CString("   ").IsAllWhiteSpace());
  // The tab counts as whitespace for TrimWhitespace but not for this question, which accepts
  // spaces alone.
  EXPECT_FALSE(CString(" \t").IsAllWhiteSpace());
  EXPECT_TRUE(CString().IsAllWhiteSpace());
}

TEST(CString, TrimsEllipsis) {
  // Both forms of an ellipsis go, the single character U+2026 and three dots. Two dots are
  // ordinary text.
  struct Case {
    CString in;
    const char* out;
  } cases[] = {{CString(CString("Open"), CString(0x2026UL)), "Open"},
               {CString("Open..."), "Open"},
               {CString("Open.."), "Open.."},
               {CString(), ""}};
  for (Case& c : cases) {
    c.in.TrimEllipsis();
    EXPECT_EQ(Str(c.in), c.out);
  }
}

TEST(CString, RemovesAccelerators) {
  // A single & goes and its letter stays; a doubled one becomes one. A letter in brackets goes
  // with its brackets. An & with no letter behind it, at the end of the text, is kept, while in
  // "(&)" only the & goes.
  struct Case {
    const char *in, *out;
  } cases[] = {{"&Open", "Open"},    {"Save && Close", "Save & Close"},
               {"File(&F)", "File"}, {"Tail&", "Tail&"},
               {"(&)", "()"},        {"None", "None"}};
  for (const Case& c : cases) {
    CString s(c.in);
    s.RemoveAccelerator();
    EXPECT_EQ(Str(s), c.out) << c.in;
  }
}

TEST(CString, ReplacesCharactersByTable) {
  CString s("a:b:c");
  s.RemoveBadFileNameCharacters();
  EXPECT_EQ(Str(s), "a-b-c");
  // The tables are read in pairs. A target of 0 leaves the character alone, so a becomes é and b
  // stays.
  const unsigned long from[] = {'a', 'b'}, to[] = {0xE9, 0};
  s.ReplaceCharacters(from, to, 2);
  EXPECT_EQ(Str(s), "\xC3\xA9-b-c");
  s.SetUppercaseASCII();
  // Only A to Z and a to z change case, so the é is left alone.
  EXPECT_EQ(Str(s), "\xC3\xA9-B-C");
  s.SetLowercaseASCII();
  EXPECT_EQ(Str(s), "\xC3\xA9-b-c");
}

TEST(CString, EqualityAndHash) {
  CString a("abc"), b("abc"), c("abd");
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(a.NotEquals(c));
  EXPECT_TRUE(a == b);
  EXPECT_EQ(CString().HashCode32(), 0u);
  // The hash of one byte is the byte itself. For a short text each further byte is added to 31
  // times the value so far: "abcd" gives ((97 * 31 + 98) * 31 + 99) * 31 + 100 = 2987074, as in
  // the table below.
  EXPECT_EQ(CString("a").HashCode32(), 97u);
  EXPECT_EQ(a.HashCode32(), b.HashCode32());
  // 40 bytes: the first 16 are folded as words, the rest mixed.
  CString long1("0123456789abcdefghijklmnopqrstuvwxyzABCD");
  CString long2("0123456789abcdefghijklmnopqrstuvwxyzABCE");
  EXPECT_NE(long1.HashCode32(), long2.HashCode32());
  // Values of the byte-wise definition: words folded, then four bytes at a
  // time, then the 1 to 3 left (bytes above 0x7F taken unsigned).
  struct Case {
    const char* utf8;
    uint32_t hash;
  };
  // Fixed numbers, so a faster way of computing the hash has to give the same results. The last
  // text ends in bytes above 0x7F, which would go wrong if they were taken as signed.
  for (const Case& c : {Case{"abcd", 2987074u}, Case{"kelvra:benchlist:/f/IMG_1234.jpg", 4258568270u},
                        Case{"0123456789abcdefghijklmnopqrstuvwxyzABCD\xc3\xbf\xc3\xbe", 3142852223u}})
    EXPECT_EQ(CString::FromUTF8(c.utf8).HashCode32(), c.hash) << c.utf8;
}

TEST(CString, ComparesByCollation) {
  // With the first flag false, case is ignored. With it true, lower case sorts before upper case,
  // the reverse of byte order.
  EXPECT_EQ(CString("abc").Compare(CString("ABC"), false, true, false), 0);
  EXPECT_EQ(CString("abc").Compare(CString("ABC"), true, true, false), -1);
  // With the second flag false, accents are ignored.
  EXPECT_EQ(U8("r\xC3\xA9sum\xC3\xA9").Compare(CString("resume"), true, false, false), 0);
  EXPECT_EQ(CString().Compare(CString(), true, true, false), 0);
  EXPECT_EQ(CString().Compare(CString("a"), true, true, false), -1);
  EXPECT_EQ(CString("a").Compare(CString(), true, true, false), 1);
  // By bytes 'B' comes before 'a', so a plain byte comparison would answer false.
  EXPECT_TRUE(CString("apple") < CString("Banana")); // not byte order
  EXPECT_FALSE(CString("b") < CString("a"));
  EXPECT_TRUE(CString("Hello World").StartsWith(CString("hello"), false));
  EXPECT_FALSE(CString("Hello World").StartsWith(CString("hello"), true));
  EXPECT_TRUE(CString("Hello World").EndsWith(CString("WORLD"), false));
  EXPECT_TRUE(CString("Hello World").Contains(CString("o w"), false));
  EXPECT_FALSE(CString("Hi").Contains(CString("Hi!"), false));
  // Empty text does not count as a beginning.
  EXPECT_FALSE(CString("Hi").StartsWith(CString(), false));
}

TEST(CString, ComparesASCIIBytes) {
  CString empty, abc("abc");
  // An empty string equals null but not "". CompareASCII below differs: there the empty string and
  // "" compare as 0.
  EXPECT_FALSE(empty.EqualsASCII(""));
  EXPECT_TRUE(empty.EqualsASCII(nullptr));
  EXPECT_TRUE(abc.EqualsASCII("abc"));
  EXPECT_FALSE(abc.EqualsASCII("ab"));
  EXPECT_FALSE(abc.EqualsASCII("abcd"));
  EXPECT_TRUE(abc.EqualsASCII(CString("abc")));
  EXPECT_TRUE(empty.EqualsASCII(CString()));
  // The sign is that of abc against the text. "ABC" is smaller because 'A' is 65 and 'a' is 97; of
  // two texts that agree as far as the shorter goes, the longer is greater. Null sorts like the
  // empty text.
  struct Case {
    const char* text;
    bool caseSensitive;
    int expected;
  } cases[] = {{"abc", true, 0}, {"ABC", true, 1},   {"ABC", false, 0}, {"abd", true, -1},
               {"ab", true, 1},  {"abcd", true, -1}, {"", true, 1},     {nullptr, true, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(abc.CompareASCII(c.text, c.caseSensitive), c.expected) << (c.text ? c.text : "null");
  EXPECT_EQ(empty.CompareASCII("a", true), -1);
  EXPECT_EQ(empty.CompareASCII("", true), 0);
  EXPECT_EQ(abc.CompareASCII(CString("abcd"), true), -1);
  EXPECT_EQ(abc.CompareASCII(CString("AB"), false), 1);
  EXPECT_EQ(empty.CompareASCII(abc, true), -1);
  EXPECT_EQ(abc.CompareASCII(empty, true), 1);
  EXPECT_TRUE(abc.StartsWithASCII("AB", false));
  EXPECT_FALSE(abc.StartsWithASCII("AB", true));
  // An empty beginning is refused here as well, and so is null in ContainsASCII.
  EXPECT_FALSE(abc.StartsWithASCII("", true));
  EXPECT_TRUE(abc.EndsWithASCII("bc", true));
  EXPECT_FALSE(abc.EndsWithASCII("xabc", true));
  EXPECT_TRUE(abc.ContainsASCII("B", false));
  EXPECT_FALSE(abc.ContainsASCII(nullptr, false));
}

TEST(CString, PathHelpers) {
  CString disk("Disk:Folder"), users("/Users"), root("/");
  // The separator added fits the path: a colon for one with colons, a slash for one with slashes.
  // The root keeps its slash, since without it no path would be left.
  disk.EnsureTrailingSeparator();
  users.EnsureTrailingSeparator();
  root.RemoveTrailingSeparator();
  EXPECT_EQ(Str(disk), "Disk:Folder:");
  EXPECT_EQ(Str(users), "/Users/");
  EXPECT_EQ(Str(root), "/");
  EXPECT_EQ(CString("a:b").GetProperPathSplitter(), unsigned(':'));
  // A slash decides over a colon when both occur.
  EXPECT_EQ(CString("a:b/c").GetProperPathSplitter(), unsigned('/'));

  // The last column is what remains after RemoveFileOrPathSegment. The separator in front of the
  // removed segment stays, and a name without any separator is left whole.
  struct Case {
    const char *path, *last, *ext, *parent;
  } cases[] = {
      {"/Users/me/photo.jpg", "photo.jpg", "jpg", "/Users/me/"},
      {"/Users/me/", "me", "", "/Users/"},
      {"Disk:Folder:file.tar.gz", "file.tar.gz", "gz", "Disk:Folder:"},
      {"/top", "top", "", "/"},
      {"name.", "name.", "", "name."},
      {"plain", "plain", "", "plain"},
  };
  for (const Case& c : cases) {
    // The output starts with other text, so a call that should give an empty answer but leaves its
    // output untouched is noticed.
    CString p(c.path), out("junk");
    p.PathGetLastSegment(out);
    EXPECT_EQ(Str(out), c.last) << c.path;
    p.GetExtension(out);
    EXPECT_EQ(Str(out), c.ext) << c.path;
    // Changes p itself, so it comes after the two questions.
    p.RemoveFileOrPathSegment();
    EXPECT_EQ(Str(p), c.parent) << c.path;
  }
  // Plain ASCII paths are cut by their bytes; they answer as the others do.
  const struct {
    const char *path, *last;
  } segments[] = {
      {"/a/b.jpg", "b.jpg"}, {"/a/b/", "b"},     {"/a/b//", "/a/b/"}, {"/", "/"},
      {"//", "/"},           {"a:b:c.txt", "c.txt"}, {"a:b:", "b"},   {"x", "x"},
      {"/a:b/c:d", "c:d"},   {"/\xC3\xA9/", "\xC3\xA9"}, {"/a/\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg"},
  };
  for (const auto& c : segments) {
    CString out("junk");
    CString::FromUTF8(c.path).PathGetLastSegment(out);
    EXPECT_EQ(out.UTF8String(), c.last) << c.path;
  }
  // The extension begins behind the last dot of the last segment. In "x.y:z" the dot comes before
  // the separator, so there is none; in ".profile" the whole rest counts as one.
  const struct {
    const char *name, *ext;
  } extensions[] = {
      {"archive.tar.gz", "gz"}, {".profile", "profile"}, {"ends.", ""},
      {"caf\xC3\xA9.JP\xC3\x89G", "JP\xC3\x89G"}, {"a:b.c", "c"}, {"x.y:z", ""}, {"", ""},
  };
  for (const auto& c : extensions) {
    CString out("junk");
    CString::FromUTF8(c.name).GetExtension(out);
    EXPECT_EQ(out.UTF8String(), c.ext) << c.name;
  }

  CString name, ext;
  // With true, only a dot in the last segment splits, and the name loses its folders. With false,
  // as below, the last dot anywhere splits, even one in a folder's name.
  CString("/a.b/file.txt").FileNameExtension(name, ext, true);
  EXPECT_EQ(Str(name), "file");
  EXPECT_EQ(Str(ext), "txt");
  CString("/a.b/file").FileNameExtension(name, ext, false);
  EXPECT_EQ(Str(name), "/a");
  EXPECT_EQ(Str(ext), "b/file");
  CString self("x.y");
  // The string serves as source and as output, so its text has to be read before the name is
  // written.
  self.FileNameExtension(self, ext, true);
  EXPECT_EQ(Str(self), "x");
}

TEST(CString, Segments) {
  std::vector<CString> parts;
  CString("/a//b/").GetSegments(parts, '/');
  // Each separator closes a segment, even an empty one, so the leading slash and the doubled one
  // give empty parts. Nothing follows the last slash, so it adds no fifth.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(Str(parts[0]), "");
  EXPECT_EQ(Str(parts[1]), "a");
  EXPECT_EQ(Str(parts[2]), "");
  EXPECT_EQ(Str(parts[3]), "b");
  parts.clear();
  CString().GetSegments(parts, '/');
  EXPECT_TRUE(parts.empty());
  CString joined;
  joined.SetFromSegments({CString("a"), CString(), CString("b")}, ':');
  // Empty segments keep their separator when joined.
  EXPECT_EQ(Str(joined), "a::b");
}

TEST(CString, SharedRecordsSurviveCopiesOnManyThreads) {
  CString shared("a text shared by every thread");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      // The threads copy and release the same record at the same time, so its count of owners has
      // to be atomic. One round in a hundred also writes, which has to separate the copy and leave
      // the shared text alone.
      for (int i = 0; i < 20000; ++i) {
        CString copy(shared);
        CString other = copy;
        if (i % 100 == 0)
          other.Append('!');
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(Str(shared), "a text shared by every thread");
  CString last(shared);
  // Sharing still works after the threads are done.
  EXPECT_TRUE(SharesRecord(shared, last));
}

TEST(CString, ALongTailReadsItsWholeTextsBytesUntilEitherIsWritten) {
  const std::string url = "file:///home/someone/Pictures/a-rather-long-name.jpg";
  struct Case {
    std::string whole;
    // The first character of the tail. The texts in the table are ASCII, so the same number serves
    // as a byte offset in the checks.
    unsigned long from;
    bool shares;
  };
  const Case cases[] = {
      {"kelvra:fs:" + url, 10, true},
      {"k:" + url, 2, true},
      {"a-prefix-of-seventeen:" + url, 17, false}, // too much of the whole left out
      {"kelvra:fs:short", 10, false},              // a tail shorter than its own block
      {"kelvra:fs:" + url, 0, false},              // the whole text: a copy, as before
  };
  for (const Case& c : cases) {
    CString whole = CString::FromUTF8(c.whole);
    CString tail(whole, CStrPos(whole, c.from), whole.End());
    EXPECT_EQ(Str(tail), c.whole.substr(c.from)) << c.whole;
    EXPECT_EQ(tail.Count(), c.whole.size() - c.from) << c.whole;
    // Sharing shows in the address: the tail's bytes start inside those of the whole text. The
    // text and the count must be right whether it shares or not.
    EXPECT_EQ(tail.UTF8Bytes() == whole.UTF8Bytes() + c.from, c.shares) << c.whole;
    // Writes to either leave the other as it was.
    CString written(tail);
    written.SetUppercaseASCII();
    written.Append('!');
    EXPECT_EQ(Str(tail), c.whole.substr(c.from)) << c.whole;
    EXPECT_EQ(Str(whole), c.whole) << c.whole;
    // Now the whole text is written while the tail may still be reading its bytes, so the write
    // must not happen in place.
    whole.SetUppercaseASCII();
    EXPECT_EQ(Str(tail), c.whole.substr(c.from)) << c.whole;
    tail.Replace(CStrPos(tail, 0), 4, CString("http"));
    EXPECT_EQ(Str(tail), "http" + c.whole.substr(c.from + 4)) << c.whole;
  }
  // A tail outlives its whole text, a tail of a tail reads the same bytes,
  // and characters of several bytes count as one each.
  CString tail, inner;
  {
    // Lives only in this block, so afterwards the tails are the only ones left to keep the bytes
    // alive.
    CString whole = U8("kelvra:fs:file:///Bilder/\xc3\xa9t\xc3\xa9-am-Strand-mit-allen.jpg");
    tail.Assign(whole, CStrPos(whole, 10), whole.End());
    inner.Assign(tail, CStrPos(tail, 7), tail.End());
    // The two offsets add up: 10 for the tail and 7 more within it.
    EXPECT_EQ(inner.UTF8Bytes(), whole.UTF8Bytes() + 17);
  }
  EXPECT_EQ(Str(tail), "file:///Bilder/\xc3\xa9t\xc3\xa9-am-Strand-mit-allen.jpg");
  // Fewer than the bytes, since each é takes two of them and counts as one.
  EXPECT_EQ(tail.Count(), 42u);
  EXPECT_EQ(Str(inner), "/Bilder/\xc3\xa9t\xc3\xa9-am-Strand-mit-allen.jpg");
  EXPECT_EQ(inner.Count(), 35u);
  EXPECT_TRUE(inner.Equals(CString(tail, CStrPos(tail, 7), tail.End())));
  // Releasing the tail in the middle does not take the bytes away from the one made out of it.
  tail.Clear();
  EXPECT_EQ(Str(inner), "/Bilder/\xc3\xa9t\xc3\xa9-am-Strand-mit-allen.jpg");
}

TEST(CString, TailsOfOneTextSurviveCopiesOnManyThreads) {
  const std::string text = "kelvra:fs:file:///a/text/whose/tail/every/thread/shares";
  CString whole = CString::FromUTF8(text);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&whole] {
      for (int i = 0; i < 20000; ++i) {
        // Each round makes a tail of the same text, so the threads compete for the owners of one
        // record through strings that start inside it.
        CString tail(whole, CStrPos(whole, 10), whole.End());
        CString copy = tail;
        if (i % 100 == 0)
          copy.Append('!');
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(Str(whole), text);
}

TEST(CString, StreamForm) {
  CMemoryContainer c(16);
  CString().PutStream(c);
  EXPECT_EQ(c.GetLength(), 4u) << "the empty string is one 32-bit zero";
  U8("caf\xC3\xA9").PutStream(c);
  // The empty string's 4 bytes, then the length in bytes, the number of characters and the 5 bytes
  // of text: 17 in all.
  EXPECT_EQ(c.GetLength(), 4u + 4 + 4 + 5);
  c.SetReadPosition(0);
  CString s("old");
  s.GetStream(c);
  // Reading an empty string replaces the old text and takes only its 4 bytes, so the next read
  // starts in the right place.
  EXPECT_TRUE(s.IsEmpty());
  s.GetStream(c);
  EXPECT_EQ(Str(s), "caf\xC3\xA9");
  EXPECT_EQ(s.Count(), 4u);
}

TEST(CString, StreamReadFailures) {
  // Cut short: the string is emptied and the stream's error propagates.
  CMemoryContainer cut(16);
  // The length in bytes comes first, then the number of characters. Ten bytes are promised here
  // and three follow.
  cut.Put_unum32(10);
  cut.Put_unum32(10);
  cut.Put("abc", 3);
  cut.SetReadPosition(0);
  CString s("old");
  EXPECT_THROW(s.GetStream(cut), CError);
  EXPECT_TRUE(s.IsEmpty());

  // A length far beyond the data fails without reserving it first.
  CMemoryContainer huge(16);
  huge.Put_unum32(0xFFFFFFF0u);
  huge.Put_unum32(1);
  huge.Put("x", 1);
  huge.SetReadPosition(0);
  // Each failed read must leave an empty string and not half a text.
  EXPECT_THROW(s.GetStream(huge), CError);
  EXPECT_TRUE(s.IsEmpty());

  // A character count no text of that length can have is recounted.
  CMemoryContainer odd(16);
  // Two entries with the same three bytes. One claims 99 characters, more than there are bytes,
  // the other none at all; both have to come out as 3.
  odd.Put_unum32(3);
  odd.Put_unum32(99);
  odd.Put("abc", 3);
  odd.Put_unum32(3);
  odd.Put_unum32(0);
  odd.Put("abc", 3);
  odd.SetReadPosition(0);
  for (int i = 0; i < 2; ++i) {
    s.GetStream(odd);
    EXPECT_EQ(Str(s), "abc");
    EXPECT_EQ(s.Count(), 3u);
  }
}

} // namespace
} // namespace Tarvo
