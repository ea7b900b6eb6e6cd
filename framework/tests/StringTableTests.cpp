//===- framework/tests/StringTableTests.cpp -------------------------------===//
//
// Tests of localised-string keys, escapes, numbered parameters and the
// dictionary parser.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/files/CContainer.h"
#include "framework/files/CStringTable.h"
#include "framework/runtime/CProcess.h"
#include "framework/text/CString.h"
#include "framework/text/TextEncodings.h"

using Tarvo::CMemoryContainer;
using Tarvo::CProcess;
using Tarvo::CString;
using Tarvo::CStringTable;

namespace {

// The byte count is checked first and passed on, so an empty string gives an empty result and zero
// bytes inside the text survive.
std::string StringTableUtf8(const CString& s) {
  return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                   : std::string();
}

// A dictionary text from UTF-16 units in the given byte order, with or
// without a byte-order mark.
CMemoryContainer* Dictionary(const std::u16string& text, bool littleEndian, bool mark) {
  // The caller owns the container; the tests hold it in a unique_ptr.
  auto* c = new CMemoryContainer(64);
  std::string bytes;
  auto put = [&](char16_t u) {
    // The unit 0x00E9 is written as E9 00 in little-endian order and as 00 E9 in big-endian order.
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += littleEndian ? lo : hi;
    bytes += littleEndian ? hi : lo;
  };
  // The mark goes through the same function as the text, so it comes out as FF FE or FE FF to
  // match the byte order.
  if (mark)
    put(0xFEFF);
  for (char16_t u : text)
    put(u);
  c->Put(bytes.data(), bytes.size());
  return c;
}

// Takes the key without its "$$$" prefix. A word of its own for a missing key keeps it apart from
// an entry whose text is empty. The table is shared by the tests, so each uses keys of its own.
std::string Lookup(const char* key) {
  CString value;
  if (!CStringTable::Get(true)->Find(key, value))
    return "<missing>";
  return StringTableUtf8(value);
}

TEST(ZString, MissingKeyFallsBackToItsDefaultAndIsRemembered) {
  CString s("$$$/Test/ZString/Default=The operation could not be completed.");
  EXPECT_TRUE(s.IsZString());
  s.ConvertZString();
  EXPECT_EQ(StringTableUtf8(s), "The operation could not be completed.");
  // The conversion stored the default in the table, which is why a lookup now finds a key that no
  // dictionary supplied.
  EXPECT_EQ(Lookup("/Test/ZString/Default"), "The operation could not be completed.");
  // A later conversion answers from the dictionary, not from its own default.
  CString again("$$$/Test/ZString/Default=Something else");
  EXPECT_EQ(StringTableUtf8(again.ConvertZString()), "The operation could not be completed.");
}

TEST(ZString, DegenerateKeys) {
  // Three dollar signs make a key, even with nothing after them. A key without a default or an
  // entry turns into empty text, while "$$" and a plain path stay as they are. The first "=" ends
  // the key, so "Eq=a=b" yields "a=b".
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"$$$/Test/ZString/NoDefault", ""}, // no "=" and no entry
      {"$$$=text", ""},                   // empty key
      {"$$$", ""},
      {"$$", "$$"}, // too short to be a key
      {"plain/path", "plain/path"},
      {"$$$/Test/ZString/Eq=a=b", "a=b"}, // the default may hold "="
      {"$$$/Test/ZString/Esc=x^Ny", "x\ry"},
  };
  for (const auto& c : cases) {
    CString s(c.in);
    EXPECT_EQ(StringTableUtf8(s.ConvertZString()), c.out) << c.in;
  }
}

TEST(ZString, BuiltInDictionaryIsLoaded) {
  EXPECT_EQ(Lookup("/Tarvo/SystemError/Mac/fnfErr"), "The file or directory could not be found.");
  EXPECT_EQ(Lookup("/Tarvo/Container/Error/EndOfData"),
            "The end of data was reached while reading from a container.");
}

// A process that translates keys itself, or declines after scribbling on
// the string it was offered.
class TranslatingProcess : public CProcess {
public:
  bool selfLocalized = false;
  bool translates = true;
  int offered = 0;
  bool SelfLocalize() override { return selfLocalized; }
  bool TranslateZString(CString& s) override {
    ++offered;
    // The string is overwritten even when the process declines, so the test can tell whether the
    // caller discards that text.
    s = translates ? "translated" : "scribbled";
    return translates;
  }
  CString GetLanguageCode() const override { return CString("de_DE"); }
};

TEST(ZString, MissingKeysAreOfferedToTheProcess) {
  // Read before a TranslatingProcess exists, as the value that must be back once both are gone.
  const CString systemLanguage = Tarvo::GetProcessLanguageCode();
  {
    // The block bounds the process's lifetime: while it exists its overrides are consulted, and
    // after its destructor they no longer are.
    TranslatingProcess process;
    EXPECT_EQ(StringTableUtf8(Tarvo::GetProcessLanguageCode()), "de_DE");

    CString s("$$$/Test/Process/Translated=Default");
    EXPECT_EQ(StringTableUtf8(s.ConvertZString()), "translated");
    EXPECT_EQ(Lookup("/Test/Process/Translated"), "translated") << "remembered like a default";
    CString again("$$$/Test/Process/Translated=Default");
    again.ConvertZString();
    // The first answer was stored, so the second conversion finds it in the table and the count
    // stays at 1.
    EXPECT_EQ(process.offered, 1) << "a key in the dictionary is not offered again";

    process.translates = false;
    CString declined("$$$/Test/Process/Declined=Default^Nline");
    // The scribbled text is dropped and the default is used, with its escape converted: "^N"
    // becomes a carriage return.
    EXPECT_EQ(StringTableUtf8(declined.ConvertZString()), "Default\rline");
    EXPECT_EQ(process.offered, 2);
  }
  {
    TranslatingProcess process;
    process.selfLocalized = true;
    CString s("$$$/Test/Process/SelfLocalized=Default");
    EXPECT_EQ(StringTableUtf8(s.ConvertZString()), "Default");
    EXPECT_EQ(process.offered, 0) << "a self-localised process is not asked";
  }
  // With both processes destroyed, the language code must be the one read at the start.
  EXPECT_EQ(StringTableUtf8(Tarvo::GetProcessLanguageCode()), StringTableUtf8(systemLanguage));
}

TEST(Escapes, EveryCaretAndBackslashEscape) {
  // "^+" takes up to four hex digits, and missing ones count as zeros on the right: "^+41" gives
  // U+4100. With no digit, or with the value 0, nothing is inserted. Unknown escapes and a mark at
  // the end of the text stay unchanged, and so do "^0" and "^1", which ReplaceHatParam needs.
  const struct {
    const char* in;
    const char* out;
    // clang-format off
  } cases[] = {
      {"^!", "\xC2\xAC"},  {"^\"^U", "\"\""}, {"^#", "\xE2\x8C\x98"}, {"^*", "\xE2\x98\x85"},
      {"^A", "'"},          {"^B", "\xE2\x80\xA2"}, {"^C", "\xC2\xA9"}, {"^D", "\xC2\xB0"},
      {"^E", "\xC3\xAA"},   {"^F", "/"},           {"^I", "\xE2\x88\x86"}, {"^L^l", "\\\\"},
      // clang-format on
      {"^N", "\r"},
      {"^O", "Command"},
      {"^P", "Option"},
      {"^Q", "?"},
      // clang-format off
      {"^R", "\xC2\xAE"},   {"^S", "\xE2\x88\x91"}, {"^T", "\xE2\x84\xA2"}, {"^V", "|"},
      {"^[^]", "\xE2\x80\x9C\xE2\x80\x9D"}, {"^^", "^"}, {"^`", "`"}, {"^b", "\b"},
      // clang-format on
      {"^e", "\xC3\xA9"},
      {"^n", "\n"},
      {"^o", "command"},
      {"^p", "option"},
      {"^r", "\r"},
      {"^t", "\t"},
      {"^{^}", "\xE2\x80\x98\xE2\x80\x99"},
      // clang-format off
      {"\\n\\r\\t", "\n\r\t"}, {"\\\"\\\\", "\"\\"},
      {"^+00e9", "\xC3\xA9"}, {"a^+41", "a\xE4\x84\x80"}, {"a^+zz", "a"}, {"^+0000b", "b"},
      {"ends in ^%", "ends in ^%"}, {"\\q", "\\q"}, {"end^", "end^"}, {"end\\", "end\\"},
      // clang-format on
      {"^0 and ^1", "^0 and ^1"},
  };
  for (const auto& c : cases) {
    CString s(c.in);
    EXPECT_EQ(StringTableUtf8(s.ConvertEscapeSequences()), c.out) << c.in;
  }
}

TEST(Escapes, TextWithoutEscapesKeepsItsRecord) {
  CString a("no escapes ^0 here");
  CString b(a);
  b.ConvertEscapeSequences();
  // Compares addresses, not text: the copy shares its bytes with the original, and a conversion
  // with nothing to do must not split them.
  EXPECT_EQ(a.UTF8Bytes(), b.UTF8Bytes()) << "still shared: nothing was converted";
}

TEST(HatParams, ReplaceFirstOccurrenceOnly) {
  CString s("Copy ^0 to ^1");
  s.ReplaceHatParam(0, CString("a")).ReplaceHatParam(1, CString("b"));
  EXPECT_EQ(StringTableUtf8(s), "Copy a to b");
  // The whole number after the caret has to match. Parameter 1 replaces "^1" and leaves "^10"
  // alone, which a plain search for "^1" would damage if it came first.
  CString t("^1 and ^10");
  EXPECT_TRUE(t.WillReplace(10));
  EXPECT_FALSE(t.WillReplace(2));
  t.ReplaceHatParam(1, CString("x"));
  EXPECT_EQ(StringTableUtf8(t), "x and ^10");
  CString u("^0 needs ^0");
  u.ReplaceHatParam(0, CString("$$$/Test/Hat/Param=key text"));
  EXPECT_EQ(StringTableUtf8(u), "key text needs ^0") << "a key passed as the value is localised";
  CString none("nothing");
  // A parameter that doesn't occur in the text leaves it unchanged.
  none.ReplaceHatParam(3, CString("x"));
  EXPECT_EQ(StringTableUtf8(none), "nothing");
}

TEST(Dictionary, QuotedLineWithCaretNStoresACarriageReturn) {
  // The quotes around the line and the "$$$" are not part of what is stored, and the escape is
  // converted while the dictionary is read.
  std::unique_ptr<CMemoryContainer> d(Dictionary(u"\"$$$/Test/Dict/Quoted=x^Ny\"\n", true, true));
  CStringTable::Get(true)->AddDictionary(*d, true);
  EXPECT_EQ(Lookup("/Test/Dict/Quoted"), "x\ry");
}

TEST(Dictionary, ByteOrderComesFromTheMarkOrIsBigEndian) {
  // Covers a key with the "$$$" prefix and one without; both are stored under the bare key.
  const std::u16string text = u"$$$/Test/Dict/Order=caf\u00E9\r\n/Test/Dict/Order2=two";
  std::unique_ptr<CMemoryContainer> le(Dictionary(text, true, true));
  CStringTable::Get(true)->AddDictionary(*le, true);
  EXPECT_EQ(Lookup("/Test/Dict/Order"), "caf\xC3\xA9");
  EXPECT_EQ(Lookup("/Test/Dict/Order2"), "two") << "CR LF ends a line and then an empty one";

  std::unique_ptr<CMemoryContainer> be(Dictionary(u"/Test/Dict/BigEndian=yes", false, false));
  CStringTable::Get(true)->AddDictionary(*be, true);
  EXPECT_EQ(Lookup("/Test/Dict/BigEndian"), "yes") << "no mark: big-endian";

  // The same little-endian text without its mark yields no usable key.
  std::unique_ptr<CMemoryContainer> unmarked(Dictionary(u"/Test/Dict/Unmarked=no", true, false));
  CStringTable::Get(true)->AddDictionary(*unmarked, true);
  // Read as big-endian, the "/" written as 2F 00 becomes the unit 0x2F00, so the line holds
  // neither the key nor its "=".
  EXPECT_EQ(Lookup("/Test/Dict/Unmarked"), "<missing>");
}

TEST(Dictionary, LineShapes) {
  // The first lines are empty, a bare "$$$" and a text without a key; none of them may leave an
  // entry. The last line has two quotes and two dollar signs in front of its key, and both kinds
  // are stripped.
  std::unique_ptr<CMemoryContainer> d(
      Dictionary(u"\n$$$\n=orphan\n/Test/Dict/NoValue\n/Test/Dict/Tail=ends with quote\"\"\n"
                 u"/Test/Dict/Equals=a=b\n\"\"$$/Test/Dict/Prefixed=p",
                 true, true));
  CStringTable::Get(true)->AddDictionary(*d, true);
  // A line without "=" still makes an entry, with empty text.
  EXPECT_EQ(Lookup("/Test/Dict/NoValue"), "");
  EXPECT_EQ(Lookup("/Test/Dict/Tail"), "ends with quote\"") << "one trailing quote is dropped";
  EXPECT_EQ(Lookup("/Test/Dict/Equals"), "a=b");
  EXPECT_EQ(Lookup("/Test/Dict/Prefixed"), "p");
  // Neither "$$$" nor "=orphan" was stored under the empty key.
  EXPECT_EQ(Lookup(""), "<missing>");
}

TEST(Dictionary, ReplaceDecidesWhichTextStays) {
  std::unique_ptr<CMemoryContainer> first(Dictionary(u"/Test/Dict/Both=first", true, true));
  std::unique_ptr<CMemoryContainer> second(Dictionary(u"/Test/Dict/Both=second", true, true));
  CStringTable* table = CStringTable::Get(true);
  table->AddDictionary(*first, true);
  // Without replace, a key that is already present keeps its text.
  table->AddDictionary(*second, false);
  EXPECT_EQ(Lookup("/Test/Dict/Both"), "first");
  // The same container is read a second time, so the result must not depend on where the first
  // reading left its position.
  table->AddDictionary(*second, true);
  EXPECT_EQ(Lookup("/Test/Dict/Both"), "second");

  // A dictionary added with replace overwrites a cached default.
  CString cached("$$$/Test/Dict/Cached=default");
  // This conversion puts the default into the table, which gives the later dictionary something to
  // overwrite.
  cached.ConvertZString();
  std::unique_ptr<CMemoryContainer> later(Dictionary(u"/Test/Dict/Cached=translated", true, true));
  table->AddDictionary(*later, true);
  CString again("$$$/Test/Dict/Cached=default");
  EXPECT_EQ(StringTableUtf8(again.ConvertZString()), "translated");
}

TEST(Dictionary, TinyTextsAreIgnored) {
  // Lengths are given explicitly because the last text contains a zero byte. The texts hold at
  // most a mark and half a unit, so there isn't one complete character to parse.
  for (std::string bytes : {std::string(), std::string("\xFF\xFE", 2), std::string("\xFF\xFE=", 3),
                            std::string("\xFE\xFF\0", 3)}) {
    CMemoryContainer c(16);
    c.Put(bytes.data(), bytes.size());
    CStringTable::Get(true)->AddDictionary(c, true);
  }
  EXPECT_EQ(Lookup("a"), "<missing>");
}

} // namespace
