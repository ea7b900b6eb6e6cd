//===- fetchora/ptplatform/tests/PtUcsTest.cpp ----------------------------===//
//
// UTF-16 string functions, converters and path calls.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"
#include "TestUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using Units = std::vector<unsigned short>;
using Bytes = std::vector<unsigned char>;

namespace {

Units toUtf16(const Bytes& in) {
  Units out(UTF8ToUTF16HostEndian(in.data(), static_cast<unsigned int>(in.size()), nullptr) / 2);
  const unsigned int written =
      UTF8ToUTF16HostEndian(in.data(), static_cast<unsigned int>(in.size()), out.data());
  EXPECT_EQ(written, out.size() * 2) << "measuring and converting disagree";
  out.pop_back(); // terminator
  return out;
}

Bytes toUtf8(const Units& in) {
  const unsigned int length = static_cast<unsigned int>(in.size() * 2);
  Bytes out(UTF16HostEndianToUTF8(in.data(), length, nullptr));
  const unsigned int written = UTF16HostEndianToUTF8(in.data(), length, out.data());
  EXPECT_EQ(written, out.size()) << "measuring and converting disagree";
  EXPECT_EQ(out.back(), 0);
  out.pop_back();
  return out;
}

} // namespace

TEST(PtUcs, LengthAndComparison) {
  EXPECT_EQ(ptucslen(nullptr), 0u);
  EXPECT_EQ(ptucslen(U16("download").data()), 8u);

  const Units empty = U16("");
  EXPECT_EQ(ptucscmp(nullptr, empty.data()), -1);
  EXPECT_EQ(ptucscmp(empty.data(), nullptr), 1);
  EXPECT_EQ(ptucscmp(nullptr, nullptr), 0);
  EXPECT_EQ(ptucscmp(U16("a").data(), U16("B").data()), 31);
  EXPECT_EQ(ptucsicmp(U16("a").data(), U16("B").data()), 31);
  EXPECT_EQ(ptucscmp(U16("ab").data(), U16("abc").data()), -'c');
  // Units compare unsigned: a high surrogate sorts after ASCII.
  const Units high = {0xD83D, 0};
  EXPECT_GT(ptucscmp(high.data(), U16("z").data()), 0);

  EXPECT_EQ(ptucsncmp(U16("abc").data(), U16("abd").data(), 2), 0);
  EXPECT_EQ(ptucsncmp(U16("abc").data(), U16("abd").data(), 3), -1);
  EXPECT_EQ(ptucsncmp(U16("x").data(), U16("y").data(), 0), 0);
}

TEST(PtUcs, CopyConcatenateSearch) {
  unsigned short buffer[32];
  ptucscpy(buffer, U16("down").data());
  ptucscat(buffer, U16("loads").data());
  EXPECT_EQ(ToUtf8(buffer), "downloads");

  // ptucsncpy neither pads nor terminates a cut string.
  unsigned short cut[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ptucsncpy(cut, U16("abcdef").data(), 3);
  EXPECT_EQ(cut[2], 'c');
  EXPECT_EQ(cut[3], 9);
  ptucsncpy(cut, U16("x").data(), 5);
  EXPECT_EQ(cut[1], 0);
  EXPECT_EQ(cut[2], 'c') << "padding written after the terminator";

  const Units text = U16("downloads");
  EXPECT_EQ(ptucsstr(text.data(), U16("load").data()), text.data() + 4);
  EXPECT_EQ(ptucsstr(text.data(), U16("").data()), text.data());
  EXPECT_EQ(ptucsstr(text.data(), U16("loaded").data()), nullptr);
  EXPECT_EQ(ptucsstr(text.data(), U16("sx").data()), nullptr);
}

TEST(PtUcs, Utf8ToUtf16) {
  struct Case {
    Bytes in;
    Units out;
  } cases[] = {
      {{0x41, 0xC3, 0xA9}, {0x41, 0xE9}},
      {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
      {{0xE2, 0x82, 0xAC}, {0x20AC}},
      {{0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
      // overlong forms, an encoded surrogate, above 0x10FFFF: nothing
      {{0xC0, 0x80}, {}},
      {{0xE0, 0x80, 0xAF}, {}},
      {{0xF0, 0x8F, 0xBF, 0xBF}, {}},
      {{0xED, 0xA0, 0x80}, {}},
      {{0xF4, 0x90, 0x80, 0x80}, {}},
      // a broken sequence skips the lead (and matched continuations) only
      {{0xC3, 0x41}, {0x41}},
      {{0xE2, 0x82, 0x41}, {0x41}},
      {{0x80, 0xF8, 0x42}, {0x42}},
      // a sequence cut by the end of input
      {{0x41, 0xE2, 0x82}, {0x41}},
      // a 0 byte ends the conversion
      {{0x41, 0x00, 0x42}, {0x41}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toUtf16(c.in), c.out) << "input size " << c.in.size() << " first " << int(c.in[0]);

  const Bytes ae = {0x41, 0xC3, 0xA9};
  unsigned short out[3] = {1, 1, 1};
  EXPECT_EQ(UTF8ToUTF16HostEndian(ae.data(), 3, out), 6u);
  EXPECT_EQ(out[2], 0);
  // length limits the input even inside a sequence
  EXPECT_EQ(UTF8ToUTF16HostEndian(ae.data(), 2, out), 4u);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(ptucsmbstowcs(out, ae.data(), 3), 6u);
}

TEST(PtUcs, Utf16ToUtf8) {
  EXPECT_EQ(toUtf8({0xD83D, 0xDE00}), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(toUtf8({0x41, 0xE9, 0x20AC}), (Bytes{0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
  EXPECT_EQ(toUtf8({0x41, 0xD83D}), (Bytes{0x41})) << "a lone high surrogate at the end is dropped";
  EXPECT_EQ(toUtf8({0xDE00, 0x42}), (Bytes{0x42}));
  EXPECT_EQ(toUtf8({0xD83D, 0x42}), (Bytes{0x42}));
  EXPECT_EQ(toUtf8({0x43, 0, 0x44}), (Bytes{0x43}));

  // length counts bytes: an odd byte count leaves the last unit out, and a
  // pair split by the limit loses its high half.
  const Units pair = {0x41, 0xD83D, 0xDE00};
  unsigned char out[8];
  EXPECT_EQ(UTF16HostEndianToUTF8(pair.data(), 5, out), 2u);
  EXPECT_EQ(UTF16HostEndianToUTF8(pair.data(), 1, out), 1u);
  EXPECT_EQ(out[0], 0);
}

TEST(PtUcs, PathCalls) {
  TempFolder tmp;
  const std::string name = tmp.file("f\xC3\xA9.txt");
  const int fd = ptucsopen(U16(name).data(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(Exists(name));
  EXPECT_EQ(ptucsaccess(U16(name).data(), F_OK), 0);
  EXPECT_EQ(ptucsaccess(U16(tmp.file("missing")).data(), F_OK), 1);

  // A lone surrogate would name another file once dropped: refused.
  Units bad = U16(tmp.file("f"));
  bad.pop_back();
  bad.insert(bad.end(), {0xD800, 0xE9, '.', 't', 'x', 't', 0});
  errno = 0;
  EXPECT_EQ(ptucsunlink(bad.data()), -1);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(ptucsopen(bad.data(), O_RDONLY, 0), -1);
  EXPECT_TRUE(Exists(name));

  EXPECT_EQ(ptucsunlink(U16(name).data()), 0);
  EXPECT_FALSE(Exists(name));
  EXPECT_EQ(ptucsunlink(U16(name).data()), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Each byte outside a well-formed UTF-8 sequence becomes one escape, and
// the escapes give the same bytes back; shown, each is one U+FFFD.
TEST(PtNameBytes, StrayBytesRoundTrip) {
  const struct {
    const char* bytes;
    std::u16string units;
    const char* escaped;
  } cases[] = {
      {"IMG_0001.JPG", u"IMG_0001.JPG", "IMG_0001.JPG"},
      {"Caf\xC3\xA9 \xF0\x9F\x93\xB7", u"Caf\u00E9 \U0001F4F7", "Caf\xC3\xA9 \xF0\x9F\x93\xB7"},
      {"IMG_\xE9.JPG", std::u16string{'I', 'M', 'G', '_', 0xDCE9, '.', 'J', 'P', 'G'}, "IMG_\\xE9.JPG"},
      // A cut sequence, an overlong form, an encoded surrogate, a stray 0xFF.
      {"a\xE2\x82", std::u16string{'a', 0xDCE2, 0xDC82}, "a\\xE2\\x82"},
      {"\xC0\xAF", std::u16string{0xDCC0, 0xDCAF}, "\\xC0\\xAF"},
      {"\xED\xA0\x80", std::u16string{0xDCED, 0xDCA0, 0xDC80}, "\\xED\\xA0\\x80"},
      {"a\\b\xFF", std::u16string{'a', '\\', 'b', 0xDCFF}, "a\\\\b\\xFF"},
  };
  for (const auto& c : cases) {
    std::u16string units;
    ASSERT_TRUE(PtNameBytes::ToUnits(c.bytes, units)) << c.bytes;
    EXPECT_EQ(units, c.units) << c.bytes;
    std::string back;
    ASSERT_TRUE(PtNameBytes::ToBytes(units, back)) << c.bytes;
    EXPECT_EQ(back, c.bytes);
    EXPECT_EQ(PtNameBytes::EscapedText(units), c.escaped);
    const std::u16string shown = PtNameBytes::Shown(units);
    EXPECT_EQ(shown.size(), units.size());
    EXPECT_EQ(PtNameBytes::HoldsEscapes(units), shown != units) << c.bytes;
  }
  std::u16string units;
  EXPECT_FALSE(PtNameBytes::ToUnits(std::string("a\0b", 3), units));
  // A surrogate that escapes no byte names no file.
  std::string back;
  for (const std::u16string& bad : {std::u16string{'a', 0xD800}, std::u16string{0xDC00, 'a'},
                                    std::u16string{0xDC7F}, std::u16string{'a', 0, 'b'}})
    EXPECT_FALSE(PtNameBytes::ToBytes(bad, back));
  EXPECT_EQ(PtNameBytes::Shown(std::u16string{'a', 0xD800, 'b', 0xDCE9}), (std::u16string{'a', 0xFFFD, 'b', 0xFFFD}));
  // A pair whose low half lies in the escapes' range is a character.
  EXPECT_EQ(PtNameBytes::Shown(std::u16string{0xD800, 0xDC80}), (std::u16string{0xD800, 0xDC80}));
}

// A path with escaped bytes reaches the file by those bytes.
TEST(PtUcs, PathCallsTakeEscapedBytes) {
  TempFolder tmp;
  const std::string name = tmp.file("IMG_\xE9.JPG");
  std::u16string units;
  ASSERT_TRUE(PtNameBytes::ToUnits(name, units));
  Units path(units.begin(), units.end());
  path.push_back(0);
  const int fd = ptucsopen(path.data(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(Exists(name));
  EXPECT_EQ(ptucsunlink(path.data()), 0);
  EXPECT_FALSE(Exists(name));
}
