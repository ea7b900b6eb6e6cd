//===- fetchora/ptplatform/gui/tests/DictionaryTests.cpp ------------------===//
//
// Dictionary files in every form, escape passes and lookups.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/Dictionary.h"
#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <sstream>
#include <string>

using vantic_private::ByteRunKey;
using vantic_private::DictionaryEntry;

namespace {

// Writes the bytes by shifting, so the result does not depend on the byte order of the machine.
// U+2122 becomes 21 22 in big-endian and 22 21 in little-endian form.
std::string Utf16(const std::u16string& text, bool bigEndian, bool bom = true) {
  std::string out;
  auto put = [&](char16_t u) {
    const char hi = char(u >> 8), lo = char(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  // The mark passes through the same helper and so comes out as FE FF or FF FE, which is how a
  // reader can tell the two orders apart.
  if (bom)
    put(0xFEFF);
  for (char16_t u : text)
    put(u);
  return out;
}

// Takes the length from the string instead of searching for a terminator, and copies the units, so
// the result does not depend on the ZString afterwards.
QString ToQ(const vantic::ZString& z) {
  return QString(reinterpret_cast<const QChar*>(z.Data()), qsizetype(z.Length()));
}

struct Loaded {
  std::unique_ptr<vantic_private::Dictionary> dict = std::make_unique<vantic_private::Dictionary>();
  // The literal has the form "$$$/key=default". The null encoding leaves the choice to the default
  // for 8-bit text.
  QString Look(const char* literal) const {
    return ToQ(vantic::ZString(dict->Lookup(literal, nullptr)));
  }
};

// The stream is local and ends with this function while the dictionary is handed back, so
// everything must have been read by the time Read returns.
Loaded Load(const std::string& bytes) {
  Loaded l;
  std::istringstream in(bytes, std::ios::in | std::ios::binary);
  l.dict->Read(&in);
  return l;
}

// Runs the escape conversion by itself, without a file or a lookup. The QString copies the units
// before the returned run is destroyed.
QString Convert(const std::u16string& text) {
  const auto run = DictionaryEntry::ConvertEscapeSequences(
      reinterpret_cast<const unsigned short*>(text.data()), text.size());
  return QString(reinterpret_cast<const QChar*>(run.GetData()), qsizetype(run.GetLength()));
}

// The binary files store a bucket number with their entries, so the builders below need the hash
// that the reader uses, taken over 1021 buckets. Keys are given without the leading dollars, as
// the files store them.
uint32_t Bucket(const std::string& key) {
  return ByteRunKey(reinterpret_cast<const unsigned char*>(key.data()), key.size(), false)
      .Hash(1021);
}

// Most significant byte first, as version 1.5 files need it: 2 is written as 00 00 00 02.
void BE32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i)
    s += char((v >> (8 * i)) & 0xFF);
}
// Least significant byte first, for version 1.0 files: 16 is written as 10 00 00 00.
void LE32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s += char((v >> (8 * i)) & 0xFF);
}

// A version 1.5 file with one bucket per entry, values as given bytes.
std::string Binary15(const std::vector<std::pair<std::string, std::string>>& entries,
                     int encoding) {
  // The signature takes 21 bytes, followed by two version bytes and the encoding byte. Tests that
  // patch or build a file by offset rely on these sizes.
  std::string s = "ZString Binary Format";
  s += char(1);
  s += char(5);
  s += char(encoding);
  BE32(s, uint32_t(entries.size()));
  // The table is cumulative and grows by two per bucket here, so two entries give 2 and 4. A
  // falling value is invalid, as a later test checks.
  for (size_t i = 0; i < entries.size(); ++i)
    BE32(s, uint32_t(2 * (i + 1)));
  for (const auto& [k, v] : entries) {
    BE32(s, uint32_t(k.size()));
    BE32(s, uint32_t(v.size()));
  }
  // Bucket numbers are below 1021 and fit in two bytes, high byte first.
  for (const auto& e : entries) {
    const uint32_t b = Bucket(e.first);
    s += char(b >> 8);
    s += char(b & 0xFF);
  }
  // Keys and values follow one another with no separator or terminator. The lengths written
  // earlier are the sole means of splitting them, so both loops must keep the same entry order.
  for (const auto& [k, v] : entries)
    s += k + v;
  return s;
}

// Mixes both line endings, a key without dollars, an escape and a repeated key, so four lines
// produce three entries.
const char* kText = "$$$/A/B=First\r\n"
                    "/Plain/Key=no dollars\n"
                    "$$$/Esc/Value=a^Tb\n"
                    "$$$/A/B=Second\n";

} // namespace

TEST(DictionaryFile, TextFormsGiveTheSameEntries) {
  // Uses U+2028 as one of its line ends and has no line end after the last entry, so both must be
  // accepted for "Second" to be found.
  const std::u16string text =
      u"$$$/A/B=First\r\n/Plain/Key=no dollars\u2028$$$/Esc/Value=a^Tb\n$$$/A/B=Second";
  const Loaded le = Load(Utf16(text, false));
  const Loaded be = Load(Utf16(text, true));
  const Loaded eight = Load(kText);
  for (const Loaded* l : {&le, &be, &eight}) {
    EXPECT_TRUE(l->dict->IsGood());
    EXPECT_EQ(l->dict->CountItems(), 3u);
    // The later entry of a key wins; the mark is no part of the first key.
    EXPECT_EQ(l->Look("$$$/A/B=default"), "Second");
    EXPECT_EQ(l->Look("$$$/Plain/Key=x"), "no dollars");
    EXPECT_EQ(l->Look("/Plain/Key=x"), "no dollars");
    EXPECT_EQ(l->Look("$$$/Esc/Value="), QString::fromUtf16(u"a\u2122b"));
  }
}

TEST(DictionaryFile, FirstLineKeyExcludesByteOrderMark) {
  // If the mark stayed on the first key, the lookup would miss and show the default "d".
  const Loaded l = Load(Utf16(u"$$$/A/B=x", false));
  EXPECT_EQ(l.Look("$$$/A/B=d"), "x");
}

TEST(DictionaryFile, RejectedLineClearsGoodButReadingGoesOn) {
  // Two dollars instead of three make the first line invalid. It is skipped, the flag is cleared,
  // and the following line is still stored.
  const Loaded l = Load("$$/A/B=bad\n$$$/C/D=good\n");
  EXPECT_FALSE(l.dict->IsGood());
  EXPECT_EQ(l.Look("$$$/C/D=x"), "good");
  EXPECT_EQ(l.Look("$$$/A/B=fallback"), "fallback");
}

TEST(DictionaryFile, QuotedEntries) {
  const Loaded l = Load("\"$$$/Q/Q=say \\\"hi\\\"\" trailing ignored\n"
                        "$$$/K/V=a \"inner\" c\n"
                        "\"$$$/Open/Only=runs to the end\n");
  // The escaped quotes belong to the value, the bare one closes the entry, and the rest of the
  // line is dropped.
  EXPECT_EQ(l.Look("$$$/Q/Q=d"), "say \"hi\"");
  // Unquoted values with quotes lose their key to the quoted text.
  EXPECT_EQ(l.Look("$$$/K/V=dflt"), "dflt");
  // The quoted word was stored as a key with an empty value. That is why the lookup gives an empty
  // text and not the default "zz".
  EXPECT_EQ(l.Look("inner=zz"), "");
  EXPECT_EQ(l.Look("$$$/Open/Only=d"), "runs to the end");
}

TEST(DictionaryFile, EmptyAndMissingStreams) {
  const Loaded empty = Load("");
  EXPECT_TRUE(empty.dict->IsGood());
  EXPECT_EQ(empty.dict->CountItems(), 0u);

  vantic::basic_ifstream missing("/nonexistent/QXFStrings.dct", std::ios::binary);
  EXPECT_FALSE(missing.is_open());
  vantic::Dictionary fromMissing;
  fromMissing.Read(missing);
  // A file that could not be opened counts as an empty dictionary and stays good, whereas the null
  // stream below clears the flag. A caller who must know whether the file exists has to ask the
  // stream.
  EXPECT_TRUE(fromMissing.IsGood());

  vantic_private::Dictionary none;
  none.Read(nullptr);
  EXPECT_FALSE(none.IsGood());
}

TEST(DictionaryFile, EightBitZeroByteEndsLineOrInput) {
  // The explicit length is needed because the literal contains zero bytes, at which a plain
  // conversion would stop. The zero after "one" ends a line; the one at the start of a line ends
  // the input, so the C entry is not reached.
  const Loaded l = Load(std::string("$$$/A/A=one\0$$$/B/B=two\n\0$$$/C/C=never\n", 40));
  EXPECT_EQ(l.Look("$$$/A/A=d"), "one");
  EXPECT_EQ(l.Look("$$$/B/B=d"), "two");
  EXPECT_EQ(l.Look("$$$/C/C=d"), "d");
}

TEST(DictionaryEscapes, Table) {
  // Unknown escapes and names stay in the text unchanged, while a doubled escape character shrinks
  // to one. Order matters as well: the caret pass has finished before "#{...}" names are looked
  // at.
  const struct {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"a^Tb", u"a\u2122b"},
      {u"^e", u"^e"},       // off unless the switch is on
      {u"end\\", u"end\\"}, // a lone escape at the end stays
      {u"x#{nbsp}y", u"x\u00A0y"},
      {u"#{endl}", u"\r"},
      {u"#{notx}", u"#{notx}"}, // a name must be followed by the brace
      {u"ab#{", u"ab#{"},
      {u"#{U+00E9}#{u00e9}#{00E9}#{e9}", u"\u00E9\u00E9\u00E9\u00E9"},
      {u"#{00E9x}", u"#{00E9x}"},
      {u"#{Dagger}#{dagger}#{euro}", u"\u2021\u2020\u20AC"},
      {u"\\\\ ^^ ^x \\q", u"\\ ^ ^x \\q"},
      {u"\\n\\t\\\"^n^r", u"\n\t\"\n\r"},
      {u"^[q^] ^{s^} ^C^R^D^B^#^!^I^S^Q",
       u"\u201Cq\u201D \u2018s\u2019 \u00A9\u00AE\u00B0\u2022\u2318\u00AC\u2206\u2211\""},
      {u"^#{amp}", u"\u2318{amp}"}, // the caret pass runs first
  };
  for (const auto& c : cases)
    EXPECT_EQ(Convert(c.in), QString::fromStdU16String(c.out))
        << QString::fromStdU16String(c.in).toStdString();
}

TEST(DictionaryStore, KeyHashSamplesLongKeys) {
  // Short keys hash every byte; "abcdefghij" hashes positions 0, 2, 4, 6, 8.
  uint32_t h = 0;
  // Repeats the hash by hand over the sampled bytes. It starts at 97 for 'a', then (97 * 32 + 99)
  // % 1021 = 140 for 'c', and goes on through 497 and 692 to 808.
  for (char c : std::string("acegi"))
    h = (h * 32 + uint8_t(c)) % 1021;
  EXPECT_EQ(Bucket("abcdefghij"), h);
  // Changing the skipped positions leaves the bucket the same, so a shared bucket does not mean
  // equal keys.
  EXPECT_EQ(Bucket("aXcXeXgXiX"), h);
  // With values, (97 * 32 + 98) % 1021 = 139. The four-byte key below continues from there through
  // 463 to 622.
  EXPECT_EQ(Bucket("ab"), (uint32_t('a') * 32 + 'b') % 1021);
  EXPECT_EQ(Bucket("abcd"),
            ((((uint32_t('a') * 32 + 'b') % 1021 * 32 + 'c') % 1021) * 32 + 'd') % 1021);
}

TEST(DictionaryStore, LookupRules) {
  const Loaded l = Load(kText);
  EXPECT_EQ(l.Look("$$$/Missing/Key"), ""); // no default
  // The default is converted like text from a file, so "^n" becomes a line feed.
  EXPECT_EQ(l.Look("$$$/Missing/Key=a^nb"), "a\nb");
  // A malformed literal gives an empty text even though it carries a default, unlike a well-formed
  // key that is missing.
  EXPECT_EQ(l.Look("$$/A/B=x"), ""); // a bad literal
  EXPECT_EQ(l.Look(""), "");
  EXPECT_EQ(ToQ(vantic::ZString(l.dict->Lookup(nullptr, nullptr))), "");
  const vantic::EncodingInfo utf8(vantic::EncodingInfo::kUTF8);
  // The encoding applies to the default in the literal: as UTF-8, the bytes C3 A9 become the
  // single unit U+00E9.
  EXPECT_EQ(ToQ(vantic::ZString(l.dict->Lookup("$$$/M/K=caf\xC3\xA9", &utf8))),
            QString::fromUtf16(u"caf\u00E9"));
}

TEST(DictionaryStore, ResultsOutliveTheDictionary) {
  auto dict = std::make_unique<vantic::Dictionary>();
  std::istringstream in(kText);
  dict->Read(in);
  const vantic::ZString text = dict->Lookup("$$$/A/B=d", nullptr);
  // The string must keep its text alive by itself, since callers may hold results after the
  // dictionary is closed.
  dict.reset();
  EXPECT_EQ(ToQ(text), "Second");

  unsigned short one[1] = {0xFFFF};
  // Without the strict flag a short buffer is no error. One unit has room for the terminator
  // alone, which replaces the 0xFFFF.
  text.GetUnicode(one, 1, false);
  EXPECT_EQ(one[0], 0);
  unsigned short three[3] = {9, 9, 9};
  try {
    // "Second" needs seven units with its terminator. The strict copy still fills what fits, 'S',
    // 'e' and the terminator, before it raises, so the buffer holds a terminated text even after
    // the exception.
    text.GetUnicode(three, 3, true);
    FAIL() << "a short strict copy must raise";
  } catch (const ZQErrException& e) {
    EXPECT_EQ(e.Code(), ZQFourCC("BUFF"));
  }
  EXPECT_EQ(three[0], 'S');
  EXPECT_EQ(three[1], 'e');
  EXPECT_EQ(three[2], 0);
}

TEST(DictionaryBinary, Version15) {
  // UTF-16 values are big-endian; a bucket count of 0 is empty and good.
  const Loaded utf16 =
      Load(Binary15({{"/A/B", std::string("\0H\0i", 4)}, {"/C/D", std::string("\x20\x22", 2)}}, 0));
  EXPECT_TRUE(utf16.dict->IsGood());
  EXPECT_EQ(utf16.Look("$$$/A/B=d"), "Hi");
  // The bytes 20 22 give U+2022 in big-endian order; read the other way round they would be
  // U+2220, so this catches a swapped order.
  EXPECT_EQ(utf16.Look("$$$/C/D=d"), QString::fromUtf16(u"\u2022"));

  // Binary values are not escape-converted.
  const Loaded utf8 = Load(Binary15({{"/U/T", "caf\xC3\xA9 ^T"}}, 1));
  // Encoding byte 1 selects UTF-8. The "^T" stays, because conversion belongs to the text form.
  EXPECT_EQ(utf8.Look("$$$/U/T=d"), QString::fromUtf16(u"caf\u00E9 ^T"));

  const Loaded empty = Load(Binary15({}, 0));
  EXPECT_TRUE(empty.dict->IsGood());
  EXPECT_EQ(empty.dict->CountItems(), 0u);

  // The length 24 covers the signature and three bytes with major version 2. What follows an
  // unsupported version is not interpreted.
  const Loaded otherVersion = Load(std::string("ZString Binary Format\x02\x00\x00", 24) + "junk");
  EXPECT_EQ(otherVersion.dict->CountItems(), 0u);
}

TEST(DictionaryBinary, Version10) {
  std::string s = "ZString Binary Format";
  s += std::string("\x01\x00\x00", 3);
  // Two records: bucket of /A/B at offset 0, closing record after one entry.
  const std::string key = "/A/B";
  const std::string value("O\0K\0", 4);
  const uint32_t b = Bucket(key);
  // The record count, low byte first like the other numbers of this version.
  s += char(2);
  s += char(0);
  s += char(b & 0xFF);
  s += char(b >> 8);
  LE32(s, 0);
  s += std::string("\0\0", 2);
  // The closing record's offset marks where the last bucket ends: two four-byte lengths, a
  // four-byte key and a four-byte value make 16.
  LE32(s, uint32_t(8 + key.size() + value.size()));
  LE32(s, uint32_t(key.size()));
  s += key;
  LE32(s, uint32_t(value.size()));
  s += value;
  const Loaded l = Load(s);
  EXPECT_TRUE(l.dict->IsGood());
  EXPECT_EQ(l.Look("$$$/A/B=d"), "OK");
}

TEST(DictionaryBinary, DamagedFilesKeepWhatWasRead) {
  std::string file =
      Binary15({{"/A/B", std::string("\0H", 2)}, {"/C/D", std::string("\0I", 2)}}, 0);
  // Losing one byte cuts into the last value. The entry before it was complete and remains usable,
  // although the dictionary is no longer good.
  file.resize(file.size() - 1);
  const Loaded cut = Load(file);
  EXPECT_FALSE(cut.dict->IsGood());
  EXPECT_EQ(cut.Look("$$$/A/B=d"), "H");
  EXPECT_EQ(cut.Look("$$$/C/D=d"), "d");

  // Counts far beyond the file, a bucket number beyond the table, and
  // falling cumulative counts are refused.
  std::string huge = "ZString Binary Format";
  huge += std::string("\x01\x05\x00", 3);
  BE32(huge, 0x7FFFFFFF);
  EXPECT_FALSE(Load(huge).dict->IsGood());

  std::string badBucket = Binary15({{"/A/B", "xx"}}, 0);
  // Offset 40 is the high byte of the bucket number: 21 for the signature, 3 for version and
  // encoding, 4 for the count, 4 for one cumulative value and 8 for two lengths. With 0xFF there
  // the number is at least 65280, far above 1020.
  badBucket[21 + 3 + 4 + 4 + 8] = char(0xFF);
  EXPECT_FALSE(Load(badBucket).dict->IsGood());

  std::string falling = "ZString Binary Format";
  falling += std::string("\x01\x05\x00", 3);
  BE32(falling, 2);
  BE32(falling, 4);
  BE32(falling, 2);
  // Supplies enough bytes for the lengths and bucket numbers, so the falling counts 4 and 2 are
  // what gets the file refused, not its size.
  falling += std::string(64, '\0');
  EXPECT_FALSE(Load(falling).dict->IsGood());
}

TEST(DictionaryStore, TextSerialisationReadsBack) {
  const Loaded l = Load(Utf16(u"\"$$$/A/B=say \\\"hi\\\"\\r\\nbye\"", false));
  // The key is given without its dollars, as it is stored. The entry still belongs to the
  // dictionary and is valid while that lives.
  const auto* entry = static_cast<const DictionaryEntry*>(
      l.dict->FindItem(ByteRunKey(reinterpret_cast<const unsigned char*>("/A/B"), 4, false)));
  ASSERT_NE(entry, nullptr);
  std::ostringstream out(std::ios::binary);
  // The mark comes first so that Load reads the serialised text as little-endian UTF-16.
  out.write("\xFF\xFE", 2);
  entry->Serialize(out, false, nullptr);
  const Loaded again = Load(out.str());
  EXPECT_EQ(again.Look("$$$/A/B=d"), "say \"hi\"\r\nbye");

  std::ostringstream binary(std::ios::binary);
  entry->SerializeKey(binary, true, nullptr);
  const vantic::EncodingInfo utf8(vantic::EncodingInfo::kUTF8);
  entry->SerializeValue(binary, true, &utf8);
  // The binary form writes key and value bare, with no dollars, quotes, escapes or lengths, so
  // whoever writes a file must record the lengths separately.
  EXPECT_EQ(binary.str(), "/A/Bsay \"hi\"\r\nbye");
}
