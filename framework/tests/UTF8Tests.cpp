//===- framework/tests/UTF8Tests.cpp - Tests of the UTF-8 primitives ------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/DisplayText.h"
#include "framework/text/UTF8.h"

namespace Tarvo {
namespace {

using UTF8Bytes = std::vector<unsigned char>;

// Checks the UTF-8 primitives byte for byte, mostly through tables of cases local to each test.
// Two levels of strictness appear: the decoding, encoding and counting functions go by the lead
// byte and accept sequences of up to six bytes, while IsWellFormedUTF8 and WellFormedUTF8 also
// reject overlong forms, surrogates and values above U+10FFFF. The last test covers text prepared
// for display, where direction controls are spelled out. The tests share no state and can run in
// any order.
TEST(UTF8, LeadTableGivesSequenceLengths) {
  struct Case {
    unsigned char byte, length;
  } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
               {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(gUTF8Bytes[c.byte], c.length) << int(c.byte);
  const unsigned char text[] = {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 'z'};
  EXPECT_EQ(SizeUTF8Range(text, 3), 6u);
}

TEST(UTF8, DecodesUpToSixBytesWithoutCheckingContinuations) {
  // Each later byte gives its low six bits. C3 A9 is (3 << 6) + 0x29 = 0xE9, and C3 41 is (3 << 6)
  // + 0x01 = 0xC1. A byte that cannot start a sequence gives length 0, so a loop that advances by
  // the length must handle that case itself.
  struct Case {
    UTF8Bytes bytes;
    unsigned long cp, length;
  } cases[] = {
      {{0x41}, 0x41, 1},
      {{0xC3, 0xA9}, 0xE9, 2},
      {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0x200000, 5},
      {{0xC3, 0x41}, 0xC1, 2}, // the second byte is taken as it stands
      {{0x80}, 0xFFFD, 0},
  };
  for (const Case& c : cases) {
    unsigned long length = 99;
    EXPECT_EQ(DecodeUTF8(c.bytes.data(), length), c.cp);
    EXPECT_EQ(length, c.length);
  }
  // The lead byte asks for three bytes and the bound allows two, so the result is U+FFFD and the
  // length covers just the bytes present.
  const unsigned char cut[] = {0xE2, 0x82};
  unsigned long length = 99;
  EXPECT_EQ(DecodeUTF8Bounded(cut, 2, length), 0xFFFDu);
  EXPECT_EQ(length, 2u);
}

TEST(UTF8, EncodesUpToSixBytes) {
  // 0x7FFFFFFE is the last value written in six bytes here; 0x7FFFFFFF comes out as the three
  // bytes of U+FFFD.
  struct Case {
    unsigned long cp;
    UTF8Bytes bytes;
  } cases[] = {
      {0x7F, {0x7F}},
      {0x80, {0xC2, 0x80}},
      {0xFFFF, {0xEF, 0xBF, 0xBF}},
      {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
      {0x200000, {0xF8, 0x88, 0x80, 0x80, 0x80}},
      {0x7FFFFFFE, {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBE}},
      {0x7FFFFFFF, {0xEF, 0xBF, 0xBD}},
  };
  for (const Case& c : cases) {
    // Six bytes is the longest result, and only the first n are compared.
    unsigned char out[6];
    unsigned long n = EncodeUTF8(c.cp, out);
    EXPECT_EQ(UTF8Bytes(out, out + n), c.bytes) << std::hex << c.cp;
  }
}

TEST(UTF8, CountRepairsStrayContinuationBytes) {
  // The function edits the buffer in place, so each row gives the bytes expected afterwards.
  // Without repair, a stray 0x80 ends the count at the characters before it, but a stray 0xA9
  // becomes 'c' and counting goes on. With repair, 0x80 and 0x90 become the given '?'. In the last
  // row 9 letters, 1 mark, 9 letters and 1 cut sequence make 20.
  struct Case {
    UTF8Bytes in;
    bool repair;
    unsigned long count;
    UTF8Bytes out;
  } cases[] = {
      {{0x41, 0xA9, 0x42}, false, 3, {0x41, 'c', 0x42}},
      {{0x41, 0x80, 0x42}, false, 1, {0x41, 0x80, 0x42}},
      {{0x41, 0x80, 0x42}, true, 3, {0x41, '?', 0x42}},
      {{0x41, 0xE2, 0x82}, true, 2, {0x41, 0xE2, 0x82}}, // a cut last sequence is one
      {{}, true, 0, {}},
      // Runs of plain ASCII longer than a word, with what follows them
      // judged as before: a stray byte just past eight, a sequence across
      // the eighth byte, a cut sequence at the end of a long run.
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x80, 'i'}, false, 8, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x80, 'i'}},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xA9, 'i'}, false, 10, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'c', 'i'}},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xC3, 0xA9, 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r'},
       true, 17, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xC3, 0xA9, 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r'}},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0x90, 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 0xE2, 0x82},
       true, 20, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', '?', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 0xE2, 0x82}},
  };
  for (const Case& c : cases) {
    // Exactly sized, so a read past the end shows under the sanitizers.
    std::vector<unsigned char> bytes(c.in);
    EXPECT_EQ(CountUTF8Chars(bytes.data(), bytes.size(), c.repair, '?'), c.count);
    EXPECT_EQ(bytes, c.out);
  }
}

TEST(UTF8, RepeatsASequenceFromTheEnd) {
  const unsigned char euro[] = {0xE2, 0x82, 0xAC};
  unsigned char out[9] = {};
  RepeatUTF8Char(euro, 3, 3, out);
  EXPECT_EQ(UTF8Bytes(out, out + 9), (UTF8Bytes{0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC, 0xE2, 0x82, 0xAC}));
  // A count of zero must write nothing, and the marker value would show a stray write.
  unsigned char untouched = 0x55;
  RepeatUTF8Char(euro, 3, 0, &untouched);
  EXPECT_EQ(untouched, 0x55);
}

TEST(UTF8, ConvertsToAndFromUTF16) {
  // Three characters: 'a', U+1F600 and the six-byte form of 0x4000000.
  const unsigned char text[] = {'a', 0xF0, 0x9F, 0x98, 0x80, 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80};
  unsigned short units[8];
  // The last argument counts characters and the result counts units: 1 + 2 + 1 = 4. U+1F600 less
  // 0x10000 is 0xF600, which splits into D83D and DE00. 0x4000000 does not fit a surrogate pair
  // and becomes FFFD.
  EXPECT_EQ(UTF8_UTF16(text, units, 3), 4u);
  EXPECT_EQ(std::vector<unsigned short>(units, units + 4),
            (std::vector<unsigned short>{'a', 0xD83D, 0xDE00, 0xFFFD}));
  wchar_t wide[8];
  EXPECT_EQ(UTF8_WChar(text, wide, 2), 3u);
  // Wide text also holds surrogate halves, whatever the size of wchar_t, so two characters fill
  // three elements.
  EXPECT_EQ(wide[1], 0xD83D);
  unsigned long points[3];
  EXPECT_EQ(UTF8_Unicode(text, points, 3), 3u);
  EXPECT_EQ(points[2], 0x4000000u);

  const unsigned short pair[] = {0xD83D, 0xDE00};
  const unsigned short reversed[] = {0xDE00, 0xD83D};
  unsigned char out[12];
  // count goes in as units and comes back as characters, so it must be set again before the next
  // call. The ordered pair is one character of four bytes; reversed, each half stands alone and
  // takes three bytes.
  unsigned long count = 2;
  EXPECT_EQ(UTF16_UTF8(pair, out, count), 4u);
  EXPECT_EQ(count, 1u);
  count = 2;
  EXPECT_EQ(UTF16_UTF8(reversed, out, count), 6u);
  EXPECT_EQ(count, 2u);
  const unsigned long cps[] = {0x41, 0xE9};
  EXPECT_EQ(Unicode_UTF8(cps, out, 2), 3u);
}

TEST(UTF8, ASCIIBecomesQuestionMarksInPlace) {
  char text[] = {'c', 'a', 'f', char(0xE9)};
  // Source and destination may be the same buffer because each input byte gives exactly one output
  // byte.
  ASCII_UTF8(text, reinterpret_cast<unsigned char*>(text), 4);
  EXPECT_EQ(std::string(text, 4), "caf?");
}

TEST(UTF8, ASCIIIntoAnotherBufferKeepsPlainBytesAndMarksTheRest) {
  // Lengths around a word of eight bytes, a high byte in the first word,
  // in a later one and in the tail.
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {{"IMG_10000.JPG", "IMG_10000.JPG"},
                        {"/tmp/a/b/c/d/e/f/g", "/tmp/a/b/c/d/e/f/g"},
                        {"1234567", "1234567"},
                        {"12345678", "12345678"},
                        {"a\xC3\xA9" "bcdefghij", "a??bcdefghij"},
                        {"abcdefghij\x80k", "abcdefghij?k"},
                        {"abcdefgh\xFF", "abcdefgh?"}};
  for (const Case& c : cases) {
    // The filler appears in no expected text, so a byte left unwritten fails the comparison.
    std::string out(c.text.size(), '-');
    EXPECT_EQ(ASCII_UTF8(c.text.data(), reinterpret_cast<unsigned char*>(out.data()), c.text.size()),
              c.text.size());
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(UTF8, WellFormedTextIsCheckedAndRepairedByMaximalParts) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    bool wellFormed;
    std::string repaired;
  };
  // One U+FFFD replaces the longest start of a sequence that could still have been valid. E2 82 is
  // such a start and gives one. In E0 80 AF the 80 may not follow E0, so E0 stands alone and the
  // two stray bytes after it give one each, three in all.
  const Case cases[] = {
      {"", true, ""},
      {"plain.jpg", true, "plain.jpg"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"bad\xFF\xFEname.jpg", false, "bad" + fffd + fffd + "name.jpg"},
      {"\xC0\xAF", false, fffd + fffd},                  // overlong "/"
      {"\xE0\x80\xAF", false, fffd + fffd + fffd},       // overlong in three bytes
      {"\xED\xA0\x80", false, fffd + fffd + fffd},       // a surrogate
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd}, // above U+10FFFF
      {"a\xE2\x82", false, "a" + fffd},                  // cut at the end
      {"\xE2\x82z", false, fffd + "z"},                  // cut before a letter
      {"\x80x", false, fffd + "x"},                      // a stray continuation
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWellFormedUTF8(c.bytes), c.wellFormed) << c.bytes;
    EXPECT_EQ(WellFormedUTF8(c.bytes), c.repaired) << c.bytes;
  }
}

TEST(DisplayText, BidirectionalControlsShowAsMarks) {
  // U+202E would show the "gpj.exe" after it from right to left, as "exe.jpg", hiding the real
  // ending. U+202A to U+202E and U+2066 to U+2069 are therefore replaced by their spelled-out
  // numbers.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"photo\u202Egpj.exe", "photo<U+202E>gpj.exe"},
      {"a\u202Ab\u202Bc\u202Cd\u202De", "a<U+202A>b<U+202B>c<U+202C>d<U+202D>e"},
      {"\u2066x\u2067y\u2068z\u2069", "<U+2066>x<U+2067>y<U+2068>z<U+2069>"},
      // Marks that reorder nothing and the code points beside the ranges stay.
      {"\u200F\u2029\u202F\u2065\u206A\u00E9.jpg", "\u200F\u2029\u202F\u2065\u206A\u00E9.jpg"},
      // Invalid and cut bytes are copied as they are.
      {"x\xE2\x80\xFF\xE2\x80", "x\xE2\x80\xFF\xE2\x80"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleBidiControls(std::string_view(c.text)), c.shown) << c.shown;
    // The CString form must give the same bytes as the view form, even for the invalid row, so the
    // conversion in and out has to keep broken bytes too.
    EXPECT_EQ(VisibleBidiControls(CString::FromUTF8(c.text)).UTF8String(), c.shown) << c.shown;
  }
}

} // namespace
} // namespace Tarvo
