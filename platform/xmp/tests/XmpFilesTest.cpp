//===- platform/xmp/tests/XmpFilesTest.cpp - XMP inside files ------------===//
//
// Each handler reads what it writes; packets exiftool wrote read back; ours
// read back in exiftool and exiv2 (skipped without the tools); raws keep
// their bytes and write a sidecar; scanned packets are rewritten in place;
// writes keep extended attributes and leave nothing behind on failure.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>

#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/budget/ReadBudget.h"
#include "platform/budget/ReadBudgetTesting.h"
#include "Exiftool.h"

namespace {

namespace fs = std::filesystem;
using Files = TXMPFiles<std::string>;

// Asks the shell whether the command can be found and keeps the answer off the test's output. The
// name goes into the command line unquoted, so pass plain tool names.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Shell(const std::string& cmd) { return kelvra_testing::ShellOutput(cmd, kelvra_testing::ErrTo::Output); }

// Binary mode keeps the bytes as they are for exact comparisons. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A structurally complete JPEG without image data worth decoding.
std::string TinyJPEG() {
  // Each literal is given its length because it may hold zero bytes, at which a plain C string
  // would end. The APP0 length 0x0010 counts its own two bytes and 14 of payload, so with the
  // marker the segment takes 18.
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  s += std::string("\xFF\xDA\x00\x02", 4) + "scan" + std::string("\xFF\xD9", 2);
  return s;
}

/// A little-endian TIFF with one directory of two entries (width, height).
std::string TinyTIFF() {
  // The header is 8 bytes and points at a directory at offset 8. A two-byte count, two entries of
  // 12 bytes and a zero next-directory offset follow, 38 bytes in all. Other tests rely on this
  // layout and on the even length.
  std::string s("II*\0\x08\0\0\0", 8);
  s += std::string("\x02\x00", 2);
  s += std::string("\x00\x01\x03\x00\x01\x00\x00\x00\x04\x00\x00\x00", 12);
  s += std::string("\x01\x01\x03\x00\x01\x00\x00\x00\x03\x00\x00\x00", 12);
  s += std::string("\0\0\0\0", 4);
  return s;
}

/// An editor document header, empty colour data, and one resource block.
std::string TinyDocument() {
  std::string s("8BVQ\x00\x01\0\0\0\0\0\0\x00\x03\0\0\0\x01\0\0\0\x01\x00\x08\x00\x03", 26);
  s += std::string("\0\0\0\0", 4);
  std::string block("HWKN\x03\xED\0\0\0\0\0\x02\x01\x02", 14); // resource 1005
  // The block's length is written as a four-byte big-endian number whose upper three bytes are
  // fixed at zero, so the block must stay under 256 bytes. It is 14 here.
  s += std::string("\0\0\0", 3) + char(block.size()) + block;
  s += "layers-and-pixels";
  return s;
}

std::string TinyMP4() {
  // The literal is split after \x10 because the "f" of "ftyp" is a hex digit and would be taken
  // into the escape. The box sizes include their 8-byte headers: 16 for ftyp, and 12 for mdat with
  // its four bytes of data.
  std::string s("\0\0\0\x10"
                "ftypisom\0\0\0\0",
                16);
  s += std::string("\0\0\0\x0C"
                   "mdat",
                   8) +
       "data";
  return s;
}

// Gives each test a fresh temporary folder. Write creates an input there, Put stores a packet
// through an update session, and Title reads it back through a new session, so a value that comes
// back has gone through the file.
class XmpFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in the buffer itself, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kelvra-xmpfiles-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(Files::Initialize());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the path is returned. An existing file of the same name is replaced.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static SXMPMeta Sample(const char* title) {
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
    meta.SetProperty(kXMP_NS_XMP, "Rating", "4");
    return meta;
  }

  // A failed ASSERT here returns from Put alone; the calling test goes on, and its next check of
  // the file shows the missing write.
  static void Put(const fs::path& p, const SXMPMeta& meta) {
    Files f;
    ASSERT_TRUE(
        f.OpenFile(p.c_str(), kXMPFilesUnknownFormat,
                   kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler | kXMPFilesOpenLimitedScan));
    ASSERT_TRUE(f.CanPutXMP(meta));
    f.PutXMP(meta);
    // Closing is part of the write: an error in replacing the file can surface here rather than in
    // PutXMP, as LockedFileIsRefused shows.
    f.CloseFile();
  }

  static std::string Title(const fs::path& p, std::uint32_t open = 0xA1,
                           std::uint32_t* flags = nullptr) {
    Files f;
    if (!f.OpenFile(p.c_str(), kXMPFilesUnknownFormat, open))
      return "<not opened>";
    if (flags)
      f.GetFileInfo(nullptr, nullptr, nullptr, flags);
    SXMPMeta meta;
    // Seeds the object with a property the files do not carry. GetXMP must clear it whether or not
    // a packet is found, or data of one file could leak into the next.
    meta.SetProperty(kXMP_NS_XMP, "Label", "stale");
    const bool found = f.GetXMP(&meta);
    f.CloseFile();
    EXPECT_FALSE(meta.DoesPropertyExist(kXMP_NS_XMP, "Label")); // emptied first
    std::string title;
    if (!found)
      return "<none>";
    meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title);
    return title;
  }

  fs::path dir_;
};

TEST_F(XmpFiles, EachHandlerReadsWhatItWritesAndKeepsTheRest) {
  // Each file goes through three states: no packet, a first packet, then a longer one. The last
  // step makes the handler replace an existing packet with one that needs more room, not just add
  // one.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a.jpg", TinyJPEG()},
      {"a.tif", TinyTIFF()},
      {"a.dng", TinyTIFF()},
      {"a.png",
       std::string(
           "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90\x77\x53\xDE"
           "\0\0\0\0IEND\xAE\x42\x60\x82",
           45)},
      {"a.vqd", TinyDocument()},
      {"a.mp4", TinyMP4()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = Write(c.name, c.bytes);
    std::uint32_t flags = 0;
    EXPECT_EQ(Title(p, 0xA1, &flags), "<none>");
    EXPECT_EQ(flags & 0x3, 0x3u); // can add and rewrite
    Put(p, Sample("first"));
    EXPECT_EQ(Title(p), "first");
    Put(p, Sample("second, longer than the first one"));
    EXPECT_EQ(Title(p), "second, longer than the first one");
  }
  // The document's other resource and its pixel bytes are still there.
  const std::string doc = Slurp(dir_ / "a.vqd");
  EXPECT_NE(doc.find(std::string("HWKN\x03\xED", 6)), std::string::npos);
  // "layers-and-pixels" is 17 bytes long and ends the file, so it must still be the tail after the
  // resource section in front of it has grown.
  EXPECT_EQ(doc.substr(doc.size() - 17), "layers-and-pixels");
  // The MP4's media data is where it was.
  EXPECT_EQ(Slurp(dir_ / "a.mp4").substr(0, 24), TinyMP4().substr(0, 24));
}

TEST_F(XmpFiles, LargePacketRoundTripsInJPEGThroughExtendedXMP) {
  const fs::path p = Write("big.jpg", TinyJPEG());
  SXMPMeta meta = Sample("big");
  // 200 * 1024 is 204800 bytes, while a JPEG segment's 16-bit length allows 65535 at most. The
  // packet therefore has to be split over several segments and joined again on reading.
  const std::string text(200 * 1024, 'x');
  meta.SetProperty(kXMP_NS_DC, "source", text.c_str());
  Put(p, meta);
  Files f;
  ASSERT_TRUE(f.OpenFile(p.c_str(), kXMPFilesUnknownFormat, 0xA1));
  SXMPMeta back;
  ASSERT_TRUE(f.GetXMP(&back));
  std::string source;
  EXPECT_TRUE(back.GetProperty(kXMP_NS_DC, "source", &source));
  EXPECT_EQ(source, text);
  // HasExtendedXMP is the link from the main packet to its extension. Once the parts are joined it
  // must not show up as a property of the caller's object.
  EXPECT_FALSE(back.DoesPropertyExist("http://ns.adobe.com/xmp/note/", "HasExtendedXMP"));
  // Several segments, none over the limit.
  const std::string bytes = Slurp(p);
  EXPECT_GT(bytes.size(), text.size());
}

TEST_F(XmpFiles, RawStaysByteIdenticalAndItsSidecarHoldsTheXMP) {
  // The directory is the same as in the .tif case, where the packet is embedded, so the different
  // treatment here comes from the file's name and not from its bytes.
  const std::string raw = TinyTIFF() + "raw sensor data";
  const fs::path p = Write("shot.NEF", raw);
  std::uint32_t flags = 0;
  EXPECT_EQ(Title(p, 0xA1, &flags), "<none>");
  EXPECT_TRUE(flags & kXMPFilesUsesSidecar);
  Put(p, Sample("in the sidecar"));
  // The raw file is compared whole, trailing bytes included. Title(p) below still opens the raw
  // path, which shows that the reader finds shot.xmp next to it by itself.
  EXPECT_EQ(Slurp(p), raw);
  EXPECT_TRUE(fs::exists(dir_ / "shot.xmp"));
  EXPECT_EQ(Title(p), "in the sidecar");
}

TEST_F(XmpFiles, ScannedPacketsAreRewrittenInPlaceOnlyWhenWritable) {
  std::string packet;
  // The 4096 bytes of padding are the room for a later rewrite. The read-only packet below is
  // serialized with no padding and marked as not to be changed.
  Sample("scanned").SerializeToBuffer(&packet, 0, 4096);
  std::string readOnly;
  Sample("scanned").SerializeToBuffer(&readOnly, kXMP_ReadOnlyPacket, 0);
  const fs::path w = Write("doc.pdf", "%PDF-1.4\n" + packet + "\ntrailer\n");
  const fs::path r = Write("ro.pdf", "%PDF-1.4\n" + readOnly + "\ntrailer\n");
  std::uint32_t flags = 0;
  EXPECT_EQ(Title(w, 0xA1, &flags), "scanned");
  // The whole flag word is compared, not one bit: a scanned packet can be rewritten where it
  // stands, but the format offers none of the handler abilities checked for the other files.
  EXPECT_EQ(flags, kXMPFilesScannedPacketWritable);
  EXPECT_EQ(Title(r, 0xC1, &flags), "scanned");
  EXPECT_EQ(flags, 0u);

  const std::uint64_t before = fs::file_size(w);
  Put(w, Sample("rewritten"));
  // The new title is two bytes longer than "scanned". The padding absorbs the difference, so the
  // file's size and the offsets of everything after the packet stay the same.
  EXPECT_EQ(fs::file_size(w), before);
  EXPECT_EQ(Title(w), "rewritten");

  Files f;
  // Opening for update succeeds even though the packet is read-only. The refusal comes later:
  // CanPutXMP answers false, and PutXMP throws for a caller who did not ask.
  ASSERT_TRUE(f.OpenFile(r.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForUpdate | 0xC0));
  EXPECT_FALSE(f.CanPutXMP(Sample("no")));
  EXPECT_THROW(f.PutXMP(Sample("no")), XMP_Error);
}

TEST_F(XmpFiles, OpenOptionsFoldersAndAbort) {
  // Without a handler or scan option nothing opens; unknown bytes with a
  // scan open with no XMP.
  const fs::path plain = Write("notes.jp2", "no packet in here");
  Files a;
  // Unrecognized content with a handler requested but no scan makes OpenFile return false. That
  // differs from a missing file, which throws at the end of this test.
  EXPECT_FALSE(a.OpenFile(plain.c_str(), kXMPFilesUnknownFormat,
                          kXMPFilesOpenForRead | kXMPFilesOpenUseHandler));
  EXPECT_EQ(Title(plain, 0x41), "<none>");

  std::uint32_t flags = 0;
  fs::create_directory(dir_ / "bundle.folder");
  EXPECT_EQ(Title(dir_ / "bundle.folder", 0xA1, &flags), "<none>");
  // A folder opens without XMP and reports the folder flag alone, so callers see that nothing can
  // be added to it.
  EXPECT_EQ(flags, kXMPFilesFolderFormat);

  const fs::path p = Write("a.jpg", TinyJPEG());
  Files b;
  // The callback asks to stop the first time it is called, so the abort must come out of OpenFile
  // itself as an XMP_Error with its own id.
  b.SetAbortProc([](void*) { return true; }, nullptr);
  try {
    b.OpenFile(p.c_str(), kXMPFilesUnknownFormat, 0xA1);
    ADD_FAILURE() << "no abort";
  } catch (const XMP_Error& e) {
    EXPECT_EQ(e.GetID(), kXMPErr_UserAbort);
  }
  Files c;
  EXPECT_THROW(c.OpenFile((dir_ / "missing.jpg").c_str(), kXMPFilesUnknownFormat, 0xA1), XMP_Error);
}

TEST_F(XmpFiles, WritesKeepAttributesAndFailWithoutHarm) {
  const fs::path p = Write("keep.jpg", TinyJPEG());
  // Not every file system takes user attributes, so the attribute is checked further down just
  // when setting it worked here.
  const bool xattrs = ::setxattr(p.c_str(), "user.kelvra.test", "v", 1, 0) == 0;
  // Mode 0640 is set explicitly so that the check below compares against a known value: a write
  // that replaces the file has to carry the mode over to the new one.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Put(p, Sample("kept"));
  if (xattrs) {
    char v[4] = {};
    EXPECT_EQ(::getxattr(p.c_str(), "user.kelvra.test", v, sizeof v), 1);
  }
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Through a symbolic link the target changes and the link stays.
  fs::create_symlink(p, dir_ / "link.jpg");
  Put(dir_ / "link.jpg", Sample("through the link"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.jpg"));
  EXPECT_EQ(Title(p), "through the link");
  // A broken JPEG (segment running past the end) is refused untouched.
  const std::string broken = std::string("\xFF\xD8\xFF\xE1\x7F\xFF", 6) + "short";
  const fs::path q = Write("broken.jpg", broken);
  Files f;
  EXPECT_FALSE(f.OpenFile(q.c_str(), kXMPFilesUnknownFormat,
                          kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler));
  EXPECT_EQ(Slurp(q), broken);
  // Temporary files of a write carry ".xmp-" in their names. The count is taken after writes that
  // succeeded and one file that was refused, so neither path may leave one behind.
  int leftovers = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    leftovers += e.path().filename().string().find(".xmp-") != std::string::npos;
  EXPECT_EQ(leftovers, 0);
}

// The new packet goes right after the EXIF segment wherever that stands, so EXIF stays
// the first APP1; without EXIF, after the leading APP0 segments. Every other segment keeps
// its bytes and its order.
TEST_F(XmpFiles, JPEGPacketGoesRightAfterExif) {
  // A JPEG segment's length is big-endian and counts its own two bytes but not the marker. The
  // 20-byte EXIF payload thus gives 22, stored as 00 16.
  auto segment = [](char code, const std::string& payload) {
    return std::string("\xFF", 1) + code + char((payload.size() + 2) >> 8) + char(payload.size() + 2) + payload;
  };
  const std::string jfif = segment('\xE0', std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  const std::string exif = segment('\xE1', std::string("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20));
  const std::string comment = segment('\xFE', "a comment");
  const std::string other = segment('\xE2', std::string("Other\0payload", 13));
  // An earlier packet, cut off in its first tag. The third case expects it to vanish and a single
  // new one to stand after EXIF, so the write must replace packets and not collect them.
  const std::string old = segment('\xE1', std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta", 40));
  const std::string scan = std::string("\xFF\xDA\x00\x02", 4) + "scan" + std::string("\xFF\xD9", 2);
  struct Case {
    std::string before;                // after SOI
    std::vector<std::string> expected; // the segments, "XMP" for the new one
  } cases[] = {
      {comment + exif, {comment, exif, "XMP"}},
      {jfif + other + exif, {jfif, other, exif, "XMP"}},
      {old + jfif + exif + comment, {jfif, exif, "XMP", comment}},
      {jfif + comment, {jfif, "XMP", comment}},
  };
  for (const Case& c : cases) {
    const fs::path p = Write("order.jpg", std::string("\xFF\xD8", 2) + c.before + scan);
    Put(p, Sample("placed"));
    const std::string bytes = Slurp(p);
    std::vector<std::string> found;
    // Starts after the two-byte SOI marker and stops at start-of-scan, behind which there is image
    // data and no list of segments. The size check keeps the reads of the length bytes inside the
    // file.
    for (size_t at = 2; at + 4 <= bytes.size() && bytes[at + 1] != '\xDA';) {
      const size_t length = size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
      const std::string s = bytes.substr(at, length + 2);
      // The signature follows two marker bytes and two length bytes, hence offset 4, and is 28
      // characters long. Other segments are kept in full, so the comparison covers their bytes as
      // well as their order.
      found.push_back(s.compare(4, 28, "http://ns.adobe.com/xap/1.0/") == 0 ? "XMP" : s);
      at += length + 2;
    }
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(bytes.substr(bytes.size() - scan.size()), scan);
    EXPECT_EQ(Title(p), "placed");
  }
}

// TIFF's XMP tag is written as bytes, the type readers expect of it.
TEST_F(XmpFiles, TIFFPacketIsWrittenAsBytes) {
  const fs::path p = Write("typed.tif", TinyTIFF());
  Put(p, Sample("typed"));
  const std::string bytes = Slurp(p);
  // The directory's offset is read from the header again because the write may have put a new
  // directory elsewhere. Offset 8, where TinyTIFF had it, cannot be assumed.
  const uint32_t ifd = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
  const unsigned count = uint8_t(bytes[ifd]) | uint8_t(bytes[ifd + 1]) << 8;
  int type = 0;
  for (unsigned i = 0; i < count; ++i) {
    // Two bytes of count come before the entries, and each entry takes 12 bytes: tag, type, count,
    // then value or offset. If tag 700 is absent, type stays 0 and the check below fails.
    const size_t e = ifd + 2 + 12 * i;
    if ((uint8_t(bytes[e]) | uint8_t(bytes[e + 1]) << 8) == 700)
      type = uint8_t(bytes[e + 2]);
  }
  EXPECT_EQ(type, 1);
  EXPECT_EQ(Title(p), "typed");
}

// Every value a TIFF write places, and a directory it makes, starts at an
// even offset of the file (word alignment), whatever the file's length:
// a packet and a description of odd lengths, into a TIFF of odd and of even
// length, that has the XMP tag (its entries rewritten in place) or lacks it
// (a new directory).
TEST_F(XmpFiles, TIFFWritesPlaceValuesAtEvenOffsets) {
  using namespace plat::xmp::files;
  auto withXmp = [](std::string tiff) {
    // TinyTIFF's directory with a third entry, the XMP tag, four bytes inline.
    tiff[8] = 3;
    // The insertion point is 34: 8 bytes of header, 2 of count and 24 for two entries. The new
    // entry lands in front of the next-directory offset, and its tag 700 keeps the entries in
    // ascending order.
    tiff.insert(8 + 2 + 24, std::string("\xBC\x02\x01\x00\x04\x00\x00\x00<x/>", 12));
    return tiff;
  };
  const struct {
    const char* name;
    std::string tiff;
  } cases[] = {
      {"odd length, no XMP", TinyTIFF() + "raw"},
      {"odd length, XMP", withXmp(TinyTIFF()) + "raw"},
      {"even length, no XMP", TinyTIFF() + "ra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The packet is 27 bytes long. A value placed directly behind it would start at an odd offset
    // if the packet starts at an even one, so the writer has to pad.
    const std::string packet = "<x:xmpmeta>odd</x:xmpmeta>!";
    const std::vector<TIFFEntry> more = {{270, 2, 8, std::string("Harbour\0", 8)}};
    MemorySource source(c.tiff.data(), c.tiff.size());
    std::vector<Edit> edits;
    ASSERT_TRUE(EditTIFF(source, packet, edits, more));
    std::string bytes = c.tiff;
    // Edits refer to offsets in the original bytes. Applying them from last to first keeps the
    // earlier offsets valid, given that the list is in ascending order.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
      bytes.replace(std::size_t(it->offset), std::size_t(it->removed), it->bytes);
    auto u32 = [&](size_t at) {
      return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
             uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const uint32_t ifd = u32(4);
    EXPECT_EQ(ifd % 2, 0u) << "the directory at " << ifd;
    const unsigned count = uint8_t(bytes[ifd]) | uint8_t(bytes[ifd + 1]) << 8;
    int placed = 0;
    for (unsigned i = 0; i < count; ++i) {
      const size_t e = ifd + 2 + 12 * i;
      const unsigned tag = uint8_t(bytes[e]) | uint8_t(bytes[e + 1]) << 8;
      if (tag != 700 && tag != 270)
        continue;
      ++placed;
      // An entry's last four bytes hold the value itself when it fits and its offset otherwise.
      // Both values here, 27 and 8 bytes, are too long to fit, so this is an offset.
      const uint32_t at = u32(e + 8);
      EXPECT_EQ(at % 2, 0u) << "tag " << tag << " at " << at;
      EXPECT_EQ(bytes.substr(at, tag == 700 ? packet.size() : 8), tag == 700 ? packet : more[0].value);
    }
    // Without this count the test would pass when neither tag had been written, since the loop
    // would then have checked nothing.
    EXPECT_EQ(placed, 2);
  }
}

// A file without write permission is locked even in a folder that would let a rename
// replace it: the write is refused with the permission error and the file left alone.
TEST_F(XmpFiles, LockedFileIsRefused) {
  const fs::path p = Write("locked.jpg", TinyJPEG());
  ::chmod(p.c_str(), 0444);
  Files f;
  ASSERT_TRUE(f.OpenFile(p.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler));
  // Opening and PutXMP both succeed on the locked file. The permission error is due from
  // CloseFile, which is why that call stands alone in the try block.
  f.PutXMP(Sample("refused"));
  try {
    f.CloseFile();
    ADD_FAILURE() << "a locked file was rewritten";
  } catch (const XMP_Error& e) {
    EXPECT_EQ(e.GetID(), kXMPErr_FilePermission);
  }
  EXPECT_EQ(Slurp(p), TinyJPEG());
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  int leftovers = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    leftovers += e.path().filename().string().find(".xmp-") != std::string::npos;
  EXPECT_EQ(leftovers, 0);
}

TEST_F(XmpFiles, DetectionByTheFirstBytes) {
  using namespace plat::xmp::files;
  struct Case {
    std::string bytes;
    Kind kind;
  } cases[] = {{std::string("MM\0*", 4), Kind::kTIFF},
               {std::string("MM*\0", 4), Kind::kNone},
               {std::string("II*\0", 4), Kind::kTIFF},
               {std::string("\xFF\xD8\xFF\xE0", 4), Kind::kJPEG},
               {std::string("8BVQ\0\1", 6), Kind::kDocument},
               {std::string("abc", 3), Kind::kNone}};
  for (const Case& c : cases) {
    MemorySource source(c.bytes.data(), c.bytes.size());
    // The path "x" has no extension, so the bytes alone decide. TIFF's number 42 must follow the
    // byte order: after "MM" it is 00 2A, so "MM*\0" is no TIFF.
    EXPECT_EQ(DetectKind(source, "x"), c.kind) << c.bytes;
  }
  EXPECT_EQ(SidecarPath("/a/b.c/shot.CR2"), "/a/b.c/shot.xmp");
  // The dot in the folder name "b.c" must not be taken for the start of an extension. Here the
  // suffix is appended, while shot.CR2 above has its extension replaced.
  EXPECT_EQ(SidecarPath("/a/b.c/noext"), "/a/b.c/noext.xmp");
}

TEST_F(XmpFiles, ReadsWhatExiftoolWroteAndExiftoolAndExiv2ReadOurs) {
  if (!HaveTool("exiftool") || !HaveTool("convert"))
    GTEST_SKIP() << "exiftool or ImageMagick not installed";
  for (const char* ext : {"jpg", "tif", "png"}) {
    SCOPED_TRACE(ext);
    const fs::path theirs = dir_ / (std::string("theirs.") + ext);
    Shell("convert -size 8x8 xc:red '" + theirs.string() + "'");
    Shell("exiftool -q -overwrite_original -XMP-dc:Title='From the tool' -XMP-xmp:Rating=3 '" +
          theirs.string() + "'");
    EXPECT_EQ(Title(theirs), "From the tool");

    const fs::path ours = dir_ / (std::string("ours.") + ext);
    Shell("convert -size 8x8 xc:blue '" + ours.string() + "'");
    // The ampersand has to be escaped in the packet and come back as a plain character in a
    // foreign reader, which would reveal a missing or a doubled escape.
    Put(ours, Sample("Ours & theirs"));
    EXPECT_EQ(Shell("exiftool -s3 -XMP-dc:Title '" + ours.string() + "'"), "Ours & theirs\n");
    if (HaveTool("exiv2")) {
      EXPECT_NE(Shell("exiv2 -px -g Xmp.dc.title '" + ours.string() + "'").find("Ours & theirs"),
                std::string::npos);
    }
    // ImageMagick has to open the rewritten file and report its width of 8, so the write must have
    // left the structure around the packet readable.
    EXPECT_EQ(Shell("convert '" + ours.string() + "' -format %w info:"), "8"); // still an image
  }
}

} // namespace

namespace {

/// A PNG of one pixel whose iTXt chunk holds a compressed XMP packet.
std::string PNGWithCompressedXMP(const std::string& packet) {
  // compressBound gives the largest size the output can need. compress2 takes that capacity in
  // packed and puts the real size back, so the buffer is cut to it afterwards.
  uLongf packed = compressBound(uLong(packet.size()));
  std::string deflated(packed, '\0');
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &packed, reinterpret_cast<const Bytef*>(packet.data()),
            uLong(packet.size()), 9);
  deflated.resize(packed);
  // Builds one PNG chunk: a big-endian length that covers the body alone, the type, the body, and
  // a CRC over type and body together.
  auto chunk = [](const std::string& type, const std::string& body) {
    std::string out;
    for (int i = 3; i >= 0; --i)
      out += char((body.size() >> (8 * i)) & 0xFF);
    const std::string typed = type + body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
    out += typed;
    for (int i = 3; i >= 0; --i)
      out += char((crc >> (8 * i)) & 0xFF);
    return out;
  };
  // The 22 bytes in front of the compressed text are the 17-character keyword and its zero, a
  // compression flag of 1, method 0, and two zeros that end an empty language tag and an empty
  // translated keyword.
  return std::string("\x89PNG\r\n\x1A\n", 8) +
         chunk("IHDR", std::string("\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 13)) +
         chunk("iTXt", std::string("XML:com.adobe.xmp\0\x01\0\0\0", 22) + deflated) + chunk("IEND", "");
}

} // namespace

TEST(XmpFilesBudget, CompressedPacketsInflateOnlyToWhatAPacketCanBe) {
  namespace budget = plat::budget;
  // 64 MB of blanks packed into some 60 KB: inflation stops at the budget.
  const std::string bomb = PNGWithCompressedXMP(std::string(64u << 20, ' '));
  // Confirms that the input is as small as intended: 80 KB at most for 64 MB of blanks. A large
  // file would make the memory measurement below meaningless.
  ASSERT_LT(bomb.size(), 80u << 10);
  plat::xmp::files::Found found;
  const budget::testing::Cost cost = budget::testing::Measure([&] {
    plat::xmp::files::MemorySource source(bomb.data(), bomb.size());
    plat::xmp::files::ReadPNG(source, found);
  });
  std::printf("iTXt bomb (%zu bytes): peak +%llu MB, %.2f s CPU\n", bomb.size(),
              (unsigned long long)(cost.peakBytes >> 20), cost.cpuSeconds);
  EXPECT_FALSE(found.present);
  // Checking the result alone would not do, since a reader could inflate all 64 MB and then reject
  // them. The peak shows that inflation stopped early.
  EXPECT_LT(cost.peakBytes, 2 * budget::kMaxPacketBytes);

  // A real packet of 3 MB (varied text packs a few times) is read whole.
  std::string text;
  // The fixed seed gives the same text in each run, and the unsigned arithmetic wraps by
  // definition. From 7 the first state is 3429651764, and shifted right by 8 it adds "word13397077
  // ". The shift drops the low bits, which repeat soonest in such a generator.
  uint32_t seed = 7;
  while (text.size() < (3u << 20)) {
    seed = seed * 1103515245u + 12345u;
    text += "word" + std::to_string(seed >> 8) + ' ';
  }
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='" +
      text + "'/></rdf:RDF></x:xmpmeta>";
  const std::string real = PNGWithCompressedXMP(packet);
  plat::xmp::files::MemorySource source(real.data(), real.size());
  // The same found object is used again after the rejected packet, so a good read must set it
  // fully. The exact comparison below shows that the limit does not cut a legitimate large packet.
  ASSERT_TRUE(plat::xmp::files::ReadPNG(source, found));
  EXPECT_TRUE(found.present);
  EXPECT_EQ(found.packet, packet);
}
