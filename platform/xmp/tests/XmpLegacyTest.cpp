//===- platform/xmp/tests/XmpLegacyTest.cpp -------------------------------===//
//
// A JPEG's EXIF and IPTC blocks after an XMP write, read by exiftool: the
// values the XMP stands for are in step with it, every other tag is what it
// was. Over real camera files; skipped when exiftool is not installed.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XMPClient.h"
#include "Exiftool.h"

namespace {

namespace fs = std::filesystem;
using Files = TXMPFiles<std::string>;

bool HaveExiftool() { return std::system("command -v exiftool >/dev/null 2>&1") == 0; }

std::string LegacyShell(const std::string& command) {
  return kelvra_testing::ShellOutput(command, kelvra_testing::ErrTo::Output);
}

/// exiftool's listing of every tag but the file system's and the XMP's, one
/// "[group] name: value" line each.
std::set<std::string> Tags(const fs::path& p) {
  std::istringstream in(LegacyShell("exiftool -a -G1 -s -e -n --File:all --XMP-x:all --XMP:all '" +
                            p.string() + "'"));
  std::set<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("[System]", 0) != 0 && line.rfind("[ExifTool]", 0) != 0)
      lines.insert(line);
  return lines;
}

std::string Tag(const fs::path& p, const std::string& tag) {
  std::string out = LegacyShell("exiftool -s3 -n -sep '|' -" + tag + " '" + p.string() + "'");
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

/// Opens, changes and writes the file's XMP as the program does.
template <typename F> void Change(const fs::path& p, F change) {
  Files f;
  ASSERT_TRUE(f.OpenFile(p.c_str(), kXMPFilesUnknownFormat,
                         kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler));
  SXMPMeta meta;
  f.GetXMP(&meta);
  change(meta);
  f.PutXMP(meta);
  f.CloseFile();
}

class XmpLegacy : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveExiftool())
      GTEST_SKIP() << "exiftool not installed";
    char tmpl[] = "/tmp/kelvra-legacy-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (!dir_.empty())
      fs::remove_all(dir_);
  }
  fs::path Copy(const std::string& name) {
    const fs::path to = dir_ / name;
    fs::copy_file(fs::path(XMP_CAMERA_DATA) / name, to);
    return to;
  }
  fs::path dir_;
};

const char* const kCameraFiles[] = {"down-mirrored.jpg", "evil1.jpg",          "lens_info.jpg",
                                    "right.jpg",         "short-ascii-MM.jpg", "test1.jpg",
                                    "test2.jpg",         "test3.jpg"};

TEST_F(XmpLegacy, RatingLeavesEveryNativeTagAsItWas) {
  for (const char* name : kCameraFiles) {
    SCOPED_TRACE(name);
    const fs::path p = Copy(name);
    const std::set<std::string> before = Tags(p);
    const std::string orientation = Tag(p, "IFD0:Orientation");
    Change(p, [&](SXMPMeta& meta) {
      if (!orientation.empty())
        meta.SetProperty(kXMP_NS_TIFF, "Orientation", orientation.c_str());
      meta.SetProperty(kXMP_NS_XMP, "Rating", "3");
    });
    EXPECT_EQ(Tag(p, "XMP:Rating"), "3");
    EXPECT_EQ(Tags(p), before);
  }
}

TEST_F(XmpLegacy, RotationAndTextsReachExifAndNothingElseChanges) {
  for (const char* name : kCameraFiles) {
    SCOPED_TRACE(name);
    const fs::path p = Copy(name);
    std::set<std::string> before = Tags(p);
    Change(p, [](SXMPMeta& meta) {
      meta.SetProperty(kXMP_NS_TIFF, "Orientation", "6");
      meta.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", "2021-07-04T09:08:07.25");
      meta.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "Harbour at dawn");
      meta.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "\xC2\xA9 2021 Ana Lima");
      meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ana Lima");
      meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Bo Reis");
    });
    const std::string warnings = LegacyShell("exiftool -validate -warning -a '" + p.string() + "'");
    if (before.empty())
      continue;
    EXPECT_EQ(Tag(p, "IFD0:Orientation"), "6");
    EXPECT_EQ(Tag(p, "IFD0:ImageDescription"), "Harbour at dawn");
    EXPECT_EQ(Tag(p, "IFD0:Artist"), "Ana Lima; Bo Reis");
    EXPECT_EQ(Tag(p, "IFD0:Copyright"), "\xC2\xA9 2021 Ana Lima");
    if (!Tag(p, "ExifIFD:ExifVersion").empty()) {
      EXPECT_EQ(Tag(p, "ExifIFD:DateTimeOriginal"), "2021:07:04 09:08:07");
    }
    // Everything else is as it was.
    std::set<std::string> after = Tags(p);
    auto reconciled = [](const std::string& line) {
      std::istringstream words(line);
      std::string group, tag;
      words >> group >> tag;
      return tag == "Orientation" || tag == "ImageDescription" || tag == "Artist" ||
             tag == "Copyright" || tag == "DateTimeOriginal";
    };
    std::erase_if(before, reconciled);
    std::erase_if(after, reconciled);
    EXPECT_EQ(after, before);
    EXPECT_EQ(warnings.find("Error"), std::string::npos) << warnings;
  }
}

TEST_F(XmpLegacy, IptcKeywordsAndTextsFollowTheXmpWithTheirDigest) {
  const fs::path p = Copy("test1.jpg");
  LegacyShell("exiftool -q -overwrite_original -IPTC:Keywords=America -IPTC:By-line=Old "
      "-IPTC:Caption-Abstract=Old -IPTC:City=Porto '" +
      p.string() + "'");
  ASSERT_EQ(Tag(p, "IPTC:Keywords"), "America");
  Change(p, [](SXMPMeta& meta) {
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "Harbour");
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "Z\xC3\xBCrich");
    meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ana Lima");
    meta.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "Boats");
    meta.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "CC BY");
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Dawn");
  });
  EXPECT_EQ(Tag(p, "IPTC:Keywords"), "Harbour|Z\xC3\xBCrich");
  EXPECT_EQ(Tag(p, "IPTC:By-line"), "Ana Lima");
  EXPECT_EQ(Tag(p, "IPTC:Caption-Abstract"), "Boats");
  EXPECT_EQ(Tag(p, "IPTC:CopyrightNotice"), "CC BY");
  EXPECT_EQ(Tag(p, "IPTC:ObjectName"), "Dawn");
  EXPECT_EQ(Tag(p, "IPTC:City"), "Porto");
  EXPECT_EQ(Tag(p, "IPTC:CodedCharacterSet"), ".%G"); // exiftool shows ESC as "."
  EXPECT_EQ(Tag(p, "XMP:Subject"), "Harbour|Z\xC3\xBCrich");
  const std::string digest = Tag(p, "IPTCDigest");
  EXPECT_EQ(digest.size(), 32u);
  EXPECT_EQ(digest, Tag(p, "CurrentIPTCDigest"));
  const std::string warnings = LegacyShell("exiftool -validate -warning -a '" + p.string() + "'");
  EXPECT_EQ(warnings.find("APP13"), std::string::npos) << warnings;
  EXPECT_EQ(warnings.find("IPTC"), std::string::npos) << warnings;

  // In step now: keywords the XMP drops leave the IPTC too.
  Change(p, [](SXMPMeta& meta) { meta.DeleteProperty(kXMP_NS_DC, "subject"); });
  EXPECT_EQ(Tag(p, "IPTC:Keywords"), "");
  EXPECT_EQ(Tag(p, "IPTC:City"), "Porto");

  // Keywords another program wrote since are not the XMP's to drop, and a
  // rating leaves the block and its digest as they are.
  LegacyShell("exiftool -q -overwrite_original -IPTC:Keywords=Lisboa '" + p.string() + "'");
  const std::string digestBefore = Tag(p, "IPTCDigest");
  Change(p, [](SXMPMeta& meta) { meta.SetProperty(kXMP_NS_XMP, "Rating", "2"); });
  EXPECT_EQ(Tag(p, "IPTC:Keywords"), "Lisboa");
  EXPECT_EQ(Tag(p, "IPTCDigest"), digestBefore);
}

TEST_F(XmpLegacy, AFileWithoutTheBlocksGetsNone) {
  const fs::path p = Copy("test2.jpg");
  LegacyShell("exiftool -q -overwrite_original -EXIF:all= '" + p.string() + "'");
  ASSERT_EQ(Tag(p, "IFD0:Orientation"), "");
  Change(p, [](SXMPMeta& meta) {
    meta.SetProperty(kXMP_NS_TIFF, "Orientation", "8");
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "Harbour");
  });
  EXPECT_EQ(Tag(p, "XMP:Orientation"), "8");
  EXPECT_EQ(Tag(p, "IFD0:Orientation"), "");
  EXPECT_EQ(Tag(p, "IPTC:Keywords"), "");
}

/// The listing without the lines of the named tags.
std::set<std::string> Without(std::set<std::string> lines, const std::set<std::string>& tags) {
  std::erase_if(lines, [&](const std::string& line) {
    std::istringstream words(line);
    std::string group, tag;
    words >> group >> tag;
    return tags.count(tag) != 0;
  });
  return lines;
}

TEST_F(XmpLegacy, ARatingLeavesTheLocalDateTakenAndAddsNoDescription) {
  // A camera's local 12:01:44 whose XMP says the same moment in UTC, and an
  // XMP description the EXIF and IPTC do not have.
  const fs::path p = Copy("short-ascii-MM.jpg");
  LegacyShell("exiftool -q -overwrite_original '-XMP-exif:DateTimeOriginal=2003:12:14 16:01:44Z' "
              "-XMP-dc:Description=Harbour -IPTC:City=Porto '" + p.string() + "'");
  ASSERT_EQ(Tag(p, "ExifIFD:DateTimeOriginal"), "2003:12:14 12:01:44");
  ASSERT_EQ(Tag(p, "IFD0:ImageDescription"), "");
  const std::string makerNotes = Tag(p, "MakerNotes:all");
  const std::set<std::string> before = Tags(p);
  const std::string longKeyword(70, 'k');
  Change(p, [&](SXMPMeta& meta) {
    meta.SetProperty(kXMP_NS_XMP, "Rating", "4");
    meta.SetProperty(kXMP_NS_XMP, "Label", "Red");
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "Boats");
    meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, longKeyword.c_str());
  });
  EXPECT_EQ(Tag(p, "XMP:Rating"), "4");
  EXPECT_EQ(Tag(p, "ExifIFD:DateTimeOriginal"), "2003:12:14 12:01:44");
  EXPECT_EQ(Tag(p, "IFD0:ImageDescription"), "");
  EXPECT_EQ(Tag(p, "IPTC:Caption-Abstract"), "");
  // Keywords reach the IPTC, but for the one longer than a dataset holds.
  EXPECT_EQ(Tag(p, "XMP:Subject"), "Boats|" + longKeyword);
  EXPECT_EQ(Tag(p, "IPTC:Keywords"), "Boats");
  EXPECT_EQ(Tag(p, "IPTCDigest"), Tag(p, "CurrentIPTCDigest"));
  EXPECT_EQ(Tag(p, "MakerNotes:all"), makerNotes);
  // Nothing else changed: the keywords' datasets and the digest alone.
  const std::set<std::string> iptc = {"Keywords", "IPTCDigest", "CurrentIPTCDigest"};
  EXPECT_EQ(Without(Tags(p), iptc), Without(before, iptc));
}

TEST_F(XmpLegacy, AChangedDateTakenReachesTheExifAsTheLocalTime) {
  struct Case {
    const char* what;
    const char* offset; // OffsetTimeOriginal, or none
    const char* xmp;
    const char* exif; // expected
  } cases[] = {
      {"UTC into the photo's zone", "-04:00", "2013-01-30T19:30:52Z", "2013:01:30 15:30:52"},
      {"across midnight and a month", "+09:00", "2013-01-31T20:00:00-01:00", "2013:02:01 06:00:00"},
      {"no zone: local already", nullptr, "2013-01-30T19:30:52", "2013:01:30 19:30:52"},
      {"a zone and no offset tag: left alone", nullptr, "2013-01-30T19:30:52Z",
       "2003:12:14 12:01:44"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir_ / "date.jpg";
    fs::remove(p);
    fs::copy_file(fs::path(XMP_CAMERA_DATA) / "short-ascii-MM.jpg", p);
    if (c.offset)
      LegacyShell(std::string("exiftool -q -overwrite_original -ExifIFD:OffsetTimeOriginal=") +
                  c.offset + " '" + p.string() + "'");
    Change(p, [&](SXMPMeta& meta) { meta.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", c.xmp); });
    EXPECT_EQ(Tag(p, "ExifIFD:DateTimeOriginal"), c.exif);
  }
}

/// A small TIFF as a scanner or an editor writes it, with EXIF and IPTC.
fs::path MakeTiff(const fs::path& dir, const std::string& name, const std::string& tags) {
  const fs::path p = dir / name;
  LegacyShell("convert -size 32x16 gradient:gray '" + p.string() + "'");
  LegacyShell("exiftool -q -overwrite_original -IFD0:Make=Scanner -IFD0:Model=S1 "
              "'-ExifIFD:DateTimeOriginal=2019:05:04 10:11:12' -IPTC:Keywords=Old " +
              tags + " '" + p.string() + "'");
  return p;
}

TEST_F(XmpLegacy, ATiffsCreatorReachesArtistAndByLineAndARatingNothingElse) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick not installed";
  struct Case {
    const char* what;
    const char* tags;
  } cases[] = {
      {"entries there: rewritten in place", "-IFD0:Artist=Old -IPTC:By-line=Old"},
      {"no Artist yet: a new first directory", "-IPTC:By-line=Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = MakeTiff(dir_, "scan.tif", c.tags);
    const std::string pixels = LegacyShell("convert '" + p.string() + "' rgb:- | md5sum");
    Change(p, [](SXMPMeta& meta) {
      meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ana Lima");
      meta.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "Harbour");
    });
    EXPECT_EQ(Tag(p, "XMP-dc:Creator"), "Ana Lima");
    EXPECT_EQ(Tag(p, "IFD0:Artist"), "Ana Lima");
    EXPECT_EQ(Tag(p, "IPTC:By-line"), "Ana Lima");
    EXPECT_EQ(Tag(p, "IFD0:ImageDescription"), "Harbour");
    EXPECT_EQ(Tag(p, "IPTC:Caption-Abstract"), "Harbour");
    EXPECT_EQ(Tag(p, "IPTC:Keywords"), "Old");
    EXPECT_EQ(Tag(p, "ExifIFD:DateTimeOriginal"), "2019:05:04 10:11:12");
    EXPECT_EQ(LegacyShell("convert '" + p.string() + "' rgb:- | md5sum"), pixels);
    const std::string warnings = LegacyShell("exiftool -validate -warning -a '" + p.string() + "'");
    EXPECT_EQ(warnings.find("Error"), std::string::npos) << warnings;

    // A rating then changes nothing but the XMP.
    const std::set<std::string> before = Tags(p);
    Change(p, [](SXMPMeta& meta) { meta.SetProperty(kXMP_NS_XMP, "Rating", "5"); });
    EXPECT_EQ(Tag(p, "XMP:Rating"), "5");
    EXPECT_EQ(Tags(p), before);
    fs::remove(p);
  }
}

} // namespace

namespace {

/// A little-endian EXIF block: IFD0 at 8 with ENTRIES (tag, type, count,
/// value or offset), each 12 bytes, then NEXT (the next directory), then
/// TAIL.
std::string ExifBlock(const std::vector<std::array<std::uint32_t, 4>>& entries, std::uint32_t next,
                      const std::string& tail) {
  auto le16 = [](std::string& s, std::uint32_t v) { s += char(v), s += char(v >> 8); };
  auto le32 = [&](std::string& s, std::uint32_t v) { le16(s, v & 0xFFFF), le16(s, v >> 16); };
  std::string b = "II*";
  b += '\0';
  le32(b, 8);
  le16(b, std::uint32_t(entries.size()));
  for (const auto& e : entries)
    le16(b, e[0]), le16(b, e[1]), le32(b, e[2]), le32(b, e[3]);
  le32(b, next);
  return b + tail;
}

/// The camera file NAME with its EXIF segment replaced by one holding BLOCK.
fs::path WithExif(const fs::path& dir, const std::string& name, const std::string& block) {
  std::ifstream in(fs::path(XMP_CAMERA_DATA) / name, std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out = jpeg.substr(0, 2);
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == char(0xFF) && (jpeg[at + 1] & 0xF0) == 0xE0) {
    const std::size_t length = std::size_t(std::uint8_t(jpeg[at + 2])) << 8 | std::uint8_t(jpeg[at + 3]);
    at += 2 + length; // the file's own APPn segments go
  }
  const std::string payload = std::string("Exif\0\0", 6) + block;
  out += "\xFF\xE1";
  out += char((payload.size() + 2) >> 8), out += char(payload.size() + 2);
  out += payload + jpeg.substr(at);
  const fs::path p = dir / ("crafted-" + name);
  std::ofstream(p, std::ios::binary) << out;
  return p;
}

/// The payload of the file's first EXIF segment, after its signature.
std::string ExifOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == char(0xFF);) {
    const std::size_t length = std::size_t(std::uint8_t(jpeg[at + 2])) << 8 | std::uint8_t(jpeg[at + 3]);
    if (jpeg[at + 1] == char(0xE1) && jpeg.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0)
      return jpeg.substr(at + 10, length - 8);
    at += 2 + length;
  }
  return std::string();
}

} // namespace

// A caption goes into the EXIF without moving what other programs' offsets
// read: a text that fits is written over the old one, its entry unchanged
// (a maker note may point into it); a block that points past its own end
// (a thumbnail or directory cut short, as some cameras write it) takes
// nothing appended, since what it points at would read the new bytes.
TEST_F(XmpLegacy, ACaptionMovesNothingOtherProgramsRead) {
  const std::string caption = "Harbour at dawn";
  struct Case {
    const char* what;
    std::string block;
    std::string description; // ImageDescription afterwards
    std::size_t changedFrom, changedTo; // the bytes the write may change
  };
  const std::string old32 = std::string("A description of 31 characters.") + '\0';
  const std::vector<Case> cases = {
      {"a longer description in place",
       ExifBlock({{0x010E, 2, 32, 26}}, 0, old32), caption, 26, 26 + 32},
      {"a thumbnail that runs one byte past the end",
       ExifBlock({{0x0110, 2, 4, 0x00434241}}, 26, std::string("\x02\x00\x01\x02\x04\x00\x01\x00\x00\x00\x38\x00\x00\x00"
                                 "\x02\x02\x04\x00\x01\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00"
                                 "\xFF\xD8\xFF\xD9", 34)),
       "", 0, 0},
      {"an uncompressed thumbnail's strip that runs past the end",
       ExifBlock({{0x0110, 2, 4, 0x00434241}}, 26,
                 std::string("\x02\x00\x11\x01\x04\x00\x01\x00\x00\x00\x38\x00\x00\x00"
                             "\x17\x01\x04\x00\x01\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00"
                             "\x10\x80\x10\x80", 34)),
       "", 0, 0},
      {"a directory past the end",
       ExifBlock({{0x0110, 2, 4, 0x00434241}, {0x8769, 4, 1, 400}}, 0, ""), "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = WithExif(dir_, "test1.jpg", c.block);
    ASSERT_EQ(ExifOf(p), c.block);
    Change(p, [&](SXMPMeta& meta) {
      meta.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", caption.c_str());
    });
    // exiftool's own warnings about the crafted blocks stay out.
    EXPECT_EQ(Tag(p, "q -q -XMP-dc:Description"), caption);
    EXPECT_EQ(Tag(p, "q -q -IFD0:ImageDescription"), c.description);
    const std::string after = ExifOf(p);
    ASSERT_EQ(after.size(), c.block.size());
    for (std::size_t i = 0; i < after.size(); ++i)
      if (i < c.changedFrom || i >= c.changedTo)
        ASSERT_EQ(after[i], c.block[i]) << "byte " << i;
  }
}
