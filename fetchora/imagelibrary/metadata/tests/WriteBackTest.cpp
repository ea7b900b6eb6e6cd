// Tests of the entry points, embedded thumbnails, packing, write-back in place and conversion.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDConvert.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include <functional>
#include "fetchora/imagelibrary/metadata/MDPack.h"
#include "fetchora/imagelibrary/metadata/MDThumb.h"

namespace fs = std::filesystem;

namespace {

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Seg {
  uint8_t code;
  Bytes bytes; // the whole segment, marker included
};

// The segments before the scan.
std::vector<Seg> Segments(const Bytes& jpeg) {
  std::vector<Seg> out;
  // Starts behind the two bytes of SOI.
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    // The length field counts its own two bytes but not the marker. A field of 16 therefore means
    // a segment of 18 bytes in the file, hence the 2 added here and in the step.
    const size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
    out.push_back({jpeg[at + 1], Bytes(jpeg.begin() + at, jpeg.begin() + at + 2 + length)});
    // Compressed data without a length follows the scan header, so the walk cannot go on behind
    // it.
    if (jpeg[at + 1] == 0xDA)
      break;
    at += 2 + length;
  }
  return out;
}

// Lets a test skip its comparison with an outside program where that program is not installed.
bool HasTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Returns what the command printed. The exit status is dropped, and a command that cannot be
// started gives an empty string, so callers compare the text.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
      out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Gives each test its own directory, named after the process and the test, so parallel runs do not
// share files. filePool belongs to the files on disk, and the inherited pool is used through Read
// for files built in memory, so a test can hold one result of each kind.
class WriteBackTest : public MetadataTest {
protected:
  void SetUp() override {
    MetadataTest::SetUp();
    dir = fs::temp_directory_path() / ("mdwrite." + std::to_string(getpid()) + "." +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    MDDestroyMetadata(&filePool);
    fs::remove_all(dir);
    // The hook is global and would otherwise act on the tests that run later in the same process.
    MDSetBeforeReplaceHook(nullptr);
    MetadataTest::TearDown();
  }
  std::string Copy(const std::string& fixture, const std::string& name) {
    const std::string path = (dir / name).string();
    fs::copy_file(TestData(fixture), path);
    return path;
  }
  // Empties filePool before filling it from the path, so item pointers taken before a Load must
  // not be used after it. Tests load again after a write to check what is really in the file.
  int Load(const std::string& path) {
    MDDestroyMetadata(&filePool);
    InitMDPool(&filePool);
    return MDGetMetadataFromFilePath(path.c_str(), &filePool);
  }
  // Returns the first match from the root, or null when there is none, since item is left as it
  // started. A null text matches any text.
  _t_MetadataItem* Get(const char* ns, const char* name, const char* text = nullptr) {
    _t_MetadataItem* item = nullptr;
    GetMDMatch(filePool.root, ns, name, nullptr, text, &item);
    return item;
  }
  // Counts files with the marker of the temporary name that a write creates next to its target.
  // Zero means that the write removed or renamed its file.
  size_t Siblings() {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir))
      n += e.path().filename().string().find("_JTMP") != std::string::npos;
    return n;
  }

  fs::path dir;
  _t_MetadataPool filePool{};
};

// One changed EXIF value: only the EXIF APP1 is rebuilt, the rest stays byte for byte, in
// the order comments, APP0, EXIF APP1, XMP APP1; the file keeps its mode.
TEST_F(WriteBackTest, ChangedExifValueRebuildsOnlyItsSegment) {
  // The name has two dots, so the temporary name also has to cope with a dot that does not start
  // the extension.
  const std::string path = Copy("thumbed.jpg", "a.b.jpg");
  ::chmod(path.c_str(), 0640);
  const Bytes before = ReadAll(path);
  // The fixture may cause warnings of its own. Comparing the output before and after the write
  // finds only those that the write adds.
  const std::string warningsBefore = HasTool("exiftool") ? Shell("exiftool -validate -warning -a -s " + path) : "";
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "Model", "ascii", "Changed model", 2), 0);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  EXPECT_EQ(Siblings(), 0u);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  const Bytes after = ReadAll(path);
  const std::vector<Seg> a = Segments(before), b = Segments(after);
  std::vector<uint8_t> codes;
  for (const Seg& s : b)
    codes.push_back(s.code);
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes[0], 0xFE);
  EXPECT_EQ(codes[1], 0xE0);
  EXPECT_EQ(codes[2], 0xE1);
  EXPECT_EQ(codes[3], 0xE1);
  // Bytes 0 to 3 of a segment are the marker and the length, so the identifier starts at 4.
  EXPECT_EQ(Bytes(b[2].bytes.begin() + 4, b[2].bytes.begin() + 8), Chars("Exif", 4));
  size_t rebuilt = 0;
  for (const Seg& s : b) {
    bool found = false;
    // Segments are matched by their bytes and not by position, so one that merely moved does not
    // count as rebuilt.
    for (const Seg& t : a)
      found = found || t.bytes == s.bytes;
    if (!found) {
      ++rebuilt;
      EXPECT_EQ(s.code, 0xE1);
    }
  }
  // Together with the code check above, this says that a single APP1 changed and everything else
  // was copied.
  EXPECT_EQ(rebuilt, 1u);
  // Everything from the scan on is the same.
  const Bytes tailA(before.end() - 200, before.end()), tailB(after.end() - 200, after.end());
  EXPECT_EQ(tailA, tailB);

  // Reads the value back from the disk, not from the pool that was just written.
  ASSERT_EQ(Load(path), 0);
  EXPECT_STREQ(Get("tiff", "Model")->text, "Changed model");
  if (HasTool("exiftool")) {
    EXPECT_EQ(Shell("exiftool -validate -warning -a -s " + path), warningsBefore);
    EXPECT_NE(Shell("exiftool -s3 -Model " + path).find("Changed model"), std::string::npos);
  }
}

// IPTC goes out in the image-resource segment other programs read: one APP13 named
// "Photoshop 3.0" whose blocks are signed "8BIM", also where the file had the
// segment of our older files, whose keywords and other blocks it keeps.
TEST_F(WriteBackTest, IptcIsWrittenInTheResourceSegmentOtherProgramsRead) {
  const Bytes oldIptc = Concat({IptcRecord(2, 0, std::string("\0\x02", 2)), IptcRecord(2, 25, "old")});
  // The old file holds a quality block ahead of the IPTC block, so the test can see whether a
  // write drops blocks that it did not change.
  const Bytes oldFile = Concat({kSoi, Vq13App(Concat({Resource(0x0406, "", {0, 8}, "HWKN"), Resource(0x0404, "", oldIptc, "HWKN")}),
                                               "Tessaline 3.0"),
                                Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  struct Case {
    const char* name;
    std::vector<std::string> keywords; // after the write
  };
  // The fixture starts without keywords and ends with one. In the old file the new keyword goes in
  // front of the one already there.
  for (const Case& c : {Case{"thumbed.jpg", {"new"}}, Case{"old.jpg", {"new", "old"}}}) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    if (std::string(c.name) == "old.jpg")
      WriteAll(path, oldFile);
    else
      fs::copy_file(TestData(c.name), path);
    ASSERT_EQ(Load(path), 0);
    ASSERT_EQ(PutMDProp(&filePool, "iptc", "Keywords", "ascii", "new", 1), 0);
    ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);

    std::vector<Seg> app13;
    for (const Seg& s : Segments(ReadAll(path)))
      if (s.code == 0xED)
        app13.push_back(s);
    // A second APP13 would mean that the old segment was left beside the new one.
    ASSERT_EQ(app13.size(), 1u);
    const Bytes& seg = app13[0].bytes;
    ASSERT_GE(seg.size(), 22u);
    // The identifier is 13 characters and a NUL, so the blocks start at 4 + 14 = 18.
    EXPECT_EQ(Bytes(seg.begin() + 4, seg.begin() + 18), Chars("Photoshop 3.0", 14));
    for (size_t at = 18; at + 12 <= seg.size();) {
      EXPECT_EQ(Bytes(seg.begin() + at, seg.begin() + at + 4), Chars("8BIM", 4)) << "block at " << at;
      // A name is one length byte and its text, padded to an even size: length 0 takes 2 bytes, 3
      // takes 4 and 6 takes 8.
      const size_t name = (seg[at + 6] + 2u) & ~1u;
      // The size is four bytes in big-endian order behind the signature, the id and the padded
      // name.
      const size_t size = size_t{seg[at + 6 + name]} << 24 | size_t{seg[at + 7 + name]} << 16 |
                          size_t{seg[at + 8 + name]} << 8 | seg[at + 9 + name];
      // The step is 4 + 2 bytes of signature and id, the name, 4 bytes of size and the data padded
      // to even. With an empty name and 3 bytes of data that is 12 + 4 = 16. Without the padding
      // the next signature check would be off by one.
      at += 10 + name + ((size + 1) & ~size_t{1});
    }

    ASSERT_EQ(Load(path), 0);
    std::vector<std::string> keywords;
    // The walk starts at the first keyword and goes on through its siblings, skipping other
    // datasets.
    for (_t_MetadataItem* k = Get("iptc", "Keywords"); k != nullptr; k = k->next)
      if (std::string(k->name) == "Keywords")
        keywords.emplace_back(k->text);
    EXPECT_EQ(keywords, c.keywords);
    if (std::string(c.name) == "old.jpg") {
      // The quality block came through a write that changed only the IPTC block.
      EXPECT_NE(Get("vq", "JPEGQuality"), nullptr);
    }
    if (HasTool("exiftool")) {
      EXPECT_EQ(Shell("exiftool -validate -warning -a -s " + path + " | grep -c APP13"), "0\n");
      std::string expected;
      for (const std::string& k : c.keywords)
        expected += (expected.empty() ? "" : ", ") + k;
      EXPECT_EQ(Shell("exiftool -s3 -sep ', ' -IPTC:Keywords " + path), expected + "\n");
    }
  }
}

// A failure after the new file was written and checked leaves the original and no sibling.
TEST_F(WriteBackTest, FailureBeforeTheRenameLeavesTheFile) {
  const std::string path = Copy("thumbed.jpg", "b.jpg");
  const Bytes before = ReadAll(path);
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "Model", "ascii", "X", 2), 0);
  // The hook fails the write only if the new file exists at that moment. If it ran before the file
  // was there it would return 0, the write would succeed, and the next check would fail.
  MDSetBeforeReplaceHook([](const char* newPath) { return access(newPath, F_OK) == 0 ? 1 : 0; });
  EXPECT_NE(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(Siblings(), 0u);
}

// Segments and datasets that cannot be written fail the write with -3 and keep the file.
TEST_F(WriteBackTest, OversizedSegmentOrDatasetFailsTheWrite) {
  const std::string path = Copy("camera.jpg", "c.jpg");
  const Bytes before = ReadAll(path);
  ASSERT_EQ(Load(path), 0);
  // A segment's 16-bit length cannot exceed 65535, so a description of 70000 bytes cannot fit into
  // an EXIF APP1.
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "ImageDescription", "ascii", std::string(70000, 'd').c_str(), 3), 0);
  EXPECT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), kMDBadArgument);
  EXPECT_EQ(ReadAll(path), before);

  // Loading again drops the oversized description. Otherwise the next write would fail for the old
  // reason and prove nothing about the keyword.
  ASSERT_EQ(Load(path), 0);
  // 32768 is 0x8000, and the top bit of a dataset's length marks the extended form. The longest
  // plain dataset has 32767 bytes.
  ASSERT_EQ(PutMDProp(&filePool, "iptc", "Keywords", "ascii", std::string(32768, 'k').c_str(), 1), 0);
  EXPECT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), kMDBadArgument);
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(Siblings(), 0u);
}

// The zone's allocations during a scope, forwarded to the zone it replaces, with the largest
// block asked for.
class LargestAllocation {
public:
  // Copies the whole procedure table and replaces two entries, so the others stay as they were.
  // The inner zone has to be recorded before sysZQZone is switched, because the replacements
  // forward to it.
  LargestAllocation() : fSaved(sysZQZone) {
    gInner = fSaved;
    gLargest = 0;
    fProcs = *fSaved->procs;
    fProcs.allocate = [](_t_ZQZoneRec*, size_t size) {
      gLargest = std::max(gLargest, size);
      return gInner->procs->allocate(gInner, size);
    };
    // Blocks come from the inner zone in any case, so one allocated before the scope can be freed
    // inside it and the other way round.
    fProcs.free = [](_t_ZQZoneRec*, void* block) { gInner->procs->free(gInner, block); };
    fZone.procs = &fProcs;
    sysZQZone = &fZone;
  }
  // Puts back the zone found at construction. Objects of this class must therefore end in the
  // reverse order of their start.
  ~LargestAllocation() { sysZQZone = fSaved; }
  size_t Largest() const { return gLargest; }

private:
  // The replacements are lambdas without captures and cannot reach the object, so their state is
  // static. Two overlapping objects would share it.
  static inline _t_ZQZoneRec* gInner = nullptr;
  static inline size_t gLargest = 0;
  _t_ZQZoneRec* fSaved;
  ZQZoneProcs fProcs;
  _t_ZQZoneRec fZone;
};

// An entry whose count claims 512 MB or 2 GB is kept without its bytes: the write fails (-3), the
// file stays as it was, and the claim costs no buffer of its size.
TEST_F(WriteBackTest, EntryClaimingGigabytesFailsTheWriteWithoutABufferOfItsSize) {
  // This is the top byte of the entry's count. 0x10000000 two-byte values are 512 MB, and
  // 0x40000000 of them are 2 GB, which no longer fits a signed 32-bit length.
  for (const uint8_t top : {0x10, 0x40}) {
    SCOPED_TRACE(int{top});
    Bytes tiff = TestDataBytes("strips.tif");
    ASSERT_GE(tiff.size(), 42u);
    // The header takes 8 bytes, the entry count 2 and the two entries before this one 24, so it
    // starts at 34. The check stops the test if the fixture changes, before the patch hits another
    // entry.
    ASSERT_EQ(tiff[34] | tiff[35] << 8, 0x0102); // BitsPerSample, the third entry
    // The count is at bytes 4 to 7 of the entry, lowest byte first.
    tiff[38] = 0, tiff[39] = 0, tiff[40] = 0, tiff[41] = top;
    const std::string path = (dir / "huge.tif").string();
    WriteAll(path, tiff);
    ASSERT_EQ(Load(path), 0);
    ASSERT_EQ(PutMDProp(&filePool, "tiff", "Artist", "ascii", "someone", 2), 0);
    // Starts after the load and the change, so only allocations made by the write are measured.
    LargestAllocation largest;
    EXPECT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), kMDBadArgument);
    // The bound of 16 MiB leaves room for ordinary buffers but is far below either claim.
    EXPECT_LT(largest.Largest(), size_t{16} << 20);
    EXPECT_EQ(ReadAll(path), tiff);
    EXPECT_EQ(Siblings(), 0u);
  }
}

// The rebuilt EXIF block: ascending tags, long values at even offsets.
TEST_F(WriteBackTest, RebuiltDirectoriesAreSortedWithEvenValues) {
  const bool be = false;
  // Both directories are given with tags out of order, 272 before 271 and 36867 before 33434, so
  // sorted output can only come from the rebuild. "Make" with its NUL is five bytes, an odd length
  // that forces padding before the next value.
  TiffDir ifd0{{Ascii(272, "abc"), Ascii(271, "Make"), Rational(be, 282, {{72, 1}}), Pointer(34665, 1)}, -1};
  TiffDir exif{{Ascii(36867, "2020:01:02 03:04:05"), Rational(be, 33434, {{1, 60}})}, -1};
  const Bytes jpeg = Concat({kSoi, ExifApp1(BuildTiff(be, {ifd0, exif})), Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  const std::string path = (dir / "d.jpg").string();
  WriteAll(path, jpeg);
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "Model", "ascii", "odd", 2), 0);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  const Bytes after = ReadAll(path);
  const Seg app1 = Segments(after)[0];
  ASSERT_EQ(app1.code, 0xE1);
  // The TIFF header follows 2 bytes of marker, 2 of length and the 6 of "Exif\0\0". Offsets inside
  // the block count from here.
  const uint8_t* tiff = app1.bytes.data() + 10;
  // Checks one directory and calls itself for the EXIF directory. It is a std::function because a
  // lambda has no name of its own to call.
  std::function<void(uint32_t)> check = [&](uint32_t offset) {
    const uint32_t n = Endian2P(tiff + offset, 0);
    uint32_t last = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = tiff + offset + 2 + 12 * i;
      const uint32_t tag = Endian2P(e, 0), type = Endian2P(e + 2, 0), count = Endian4P(e + 4, 0);
      // Strictly greater also rules out a tag that was written twice.
      EXPECT_GT(tag, last);
      last = tag;
      // Values of up to four bytes sit in the entry itself, where the last field is no offset. A
      // rational has eight bytes and is checked, while the new "odd" with its NUL fits into four.
      if (count * MDTypeByteSize[type] > 4) {
        EXPECT_EQ(Endian4P(e + 8, 0) % 2, 0u) << tag;
      }
      if (tag == 34665)
        check(Endian4P(e + 8, 0));
    }
  };
  check(Endian4P(tiff + 4, 0));
  ASSERT_EQ(Load(path), 0);
  EXPECT_STREQ(Get("tiff", "Model")->text, "odd");
  EXPECT_STREQ(Get("exif", "DateTimeOriginal")->text, "2020:01:02 03:04:05");
}

// A three-strip TIFF: the strips move behind the metadata at multiples of 4, pixels equal.
TEST_F(WriteBackTest, TiffStripsMoveBehindTheMetadata) {
  const std::string path = Copy("strips.tif", "e.tif");
  // An untouched copy is kept for comparing the pixels after the first one has been rewritten.
  const std::string original = Copy("strips.tif", "original.tif");
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "Artist", "ascii", "A much longer artist name than before", 2), 0);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  ASSERT_EQ(Load(path), 0);
  _t_MetadataItem* offsets = Get("tiff", "StripOffsets");
  _t_MetadataItem* counts = Get("tiff", "StripByteCounts");
  ASSERT_NE(offsets, nullptr);
  // Three long offsets of four bytes each.
  ASSERT_EQ(offsets->length, 12);
  const int be = (offsets->flags & kMDBigEndian) ? 1 : 0;
  uint32_t previousEnd = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t at = Endian4P(offsets->data + 4 * i, be);
    EXPECT_EQ(at % 4, 0u);
    // Each strip starts at or behind the end of the one before, so no two of them overlap.
    EXPECT_GE(at, previousEnd);
    previousEnd = at + GetIFDIntN(counts, i);
  }
  EXPECT_STREQ(Get("tiff", "Artist")->text, "A much longer artist name than before");
  if (HasTool("tiffcmp")) {
    EXPECT_EQ(std::system(("tiffcmp " + original + " " + path + " >/dev/null 2>&1").c_str()), 0);
  }
}

// A 70000-byte profile goes into three APP2 chunks and comes back whole; a count byte
// that promises more chunks than there are gives -6.
TEST_F(WriteBackTest, IccProfileChunks) {
  const std::string path = Copy("camera.jpg", "f.jpg");
  ASSERT_EQ(Load(path), 0);
  Bytes profile(70000);
  // The pattern makes chunks joined in the wrong order visible: 32000 is a multiple of 256, but
  // the shorter last chunk is not.
  for (size_t i = 0; i < profile.size(); ++i)
    profile[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(MDReconnectBuf(&filePool, profile.data(), 70000, 0, "jpeg", "APP2", "ICC_PROFILE"), 0);
  std::vector<std::pair<int, int>> headers;
  std::vector<int32_t> sizes;
  // Items marked deleted can stay in the list and are not written, so they are left out here.
  for (_t_MetadataItem* m = filePool.root->child; m != nullptr; m = m->next)
    if (m->tag == 0xFFE2 && !(m->flags & kMDDeleted)) {
      // The data starts at the segment's length field. Two length bytes and the 12 of
      // "ICC_PROFILE" with its NUL put the chunk number at 14 and the number of chunks at 15.
      headers.emplace_back(m->data[14], m->data[15]);
      sizes.push_back(m->child->length);
    }
  EXPECT_EQ(headers, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  // 32000 + 32000 + 6000 = 70000, so no profile byte is lost or stored twice.
  EXPECT_EQ(sizes, (std::vector<int32_t>{32000, 32000, 6000}));
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  ASSERT_EQ(Load(path), 0);
  uint8_t* bytes;
  int32_t length, owned;
  ASSERT_EQ(MDGetICCProfileEx(&filePool, &bytes, &length, &owned), 0);
  // The profile was spread over several chunks and had to be joined in a new buffer. The 1 tells
  // the caller to free it.
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(Bytes(bytes, bytes + length), profile);
  MDBasicFree(bytes);

  Bytes chunk = Chars("ICC_PROFILE", 12);
  chunk.push_back(1);
  chunk.push_back(4);
  chunk.resize(40, 9);
  Bytes jpeg = kSoi;
  for (int i = 1; i <= 3; ++i) {
    // Byte 12 is the chunk number, which runs from 1 to 3, while byte 13 keeps claiming four
    // chunks.
    chunk[12] = static_cast<uint8_t>(i);
    jpeg = Concat({jpeg, Segment(0xE2, chunk)});
  }
  jpeg = Concat({jpeg, Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  ASSERT_EQ(Read(jpeg, MDGetJpegMetadata), 0);
  EXPECT_EQ(MDGetICCProfileEx(&pool, &bytes, &length, &owned), kMDBadFile);
}

// Orientation 6: a new upright block with width and height exchanged; a too-long thumbnail
// gives -7; a resource whose header is cut short yields no preview.
TEST_F(WriteBackTest, ThumbnailsComeOutUpright) {
  ASSERT_EQ(Load(Copy("thumbed.jpg", "g.jpg")), 0);
  const uint8_t* bytes;
  int32_t length, rotated, width, height;
  // The plain call gives the thumbnail as stored, 32 by 16, and its bytes are not freed here.
  ASSERT_EQ(MDGetThumbnail(&filePool, &bytes, &length, &width, &height), 0);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);
  // The extended call applies the orientation. With rotated set the bytes are a new block that the
  // caller has to free, as happens below.
  ASSERT_EQ(PtMDKitHandler::MDKit_GetThumbnailEx(&filePool, &bytes, &length, &rotated, &width, &height), 0);
  EXPECT_EQ(rotated, 1);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 32);
  ASSERT_GT(length, 4);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  MDBasicFree(const_cast<uint8_t*>(bytes));

  // A frame far larger than its stream could hold is not transformed.
  ASSERT_EQ(MDGetThumbnail(&filePool, &bytes, &length, &width, &height), 0);
  // Works on a copy, so the pool's own thumbnail stays intact for the checks that follow.
  Bytes huge(bytes, bytes + length);
  // Looks for the baseline frame header. Behind its marker come two length bytes and the
  // precision, so the height is at i + 5 and i + 6; 0xFAEF is 64239.
  for (size_t i = 2; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xFA; // 64239 rows
      huge[i + 6] = 0xEF;
      break;
    }
  uint8_t* turned;
  int32_t turnedLength;
  EXPECT_EQ(RotateOneThumb(huge.data(), static_cast<int32_t>(huge.size()), &turned, &turnedLength, kMDRot90CW),
            kMDThumbError);

  _t_MetadataItem* lengthItem = nullptr;
  ASSERT_EQ(GetMDMatch(IFD1Thumb(&filePool), "tiff", "JPEGInterchangeFormatLength", nullptr, nullptr, &lengthItem), 0);
  // The length now reaches past the thumbnail data that is really there.
  PutMDItemPropUnsInt(lengthItem, 70000, 0);
  EXPECT_EQ(MDGetThumbnailEx(&filePool, &bytes, &length, &rotated, &width, &height), kMDNotFound);

  Bytes header(28, 0);
  // Bytes 20 to 23 of the resource header hold the size of the compressed stream in big-endian
  // order, and nothing follows the header.
  header[23] = 100; // a stream of 100 bytes that is not there
  const Bytes jpeg = Concat({kSoi, Vq13App(Resource(1036, "", header)), Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  ASSERT_EQ(Read(jpeg, MDGetJpegMetadata), 0);
  EXPECT_EQ(MDGetThumbnail(&pool, &bytes, &length, &width, &height), kMDNotFound);
  // Ten bytes are not even a whole header, so its size field cannot be read.
  const Bytes shortResource = Concat({kSoi, Vq13App(Resource(1036, "", Bytes(10, 1))), Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  ASSERT_EQ(Read(shortResource, MDGetJpegMetadata), 0);
  EXPECT_EQ(MDGetThumbnail(&pool, &bytes, &length, &width, &height), kMDNotFound);
}

// A lossless quarter turn rotates the EXIF thumbnail, exchanges the sizes, resets the
// orientation and stamps the date; the written file carries the turned thumbnail.
TEST_F(WriteBackTest, RotationKeepsTheThumbnailConsistent) {
  const std::string path = Copy("thumbed.jpg", "h.jpg");
  ASSERT_EQ(Load(path), 0);
  MDThumbIter* iter = InitMDThumbIter(&filePool);
  _t_MetadataItem* item;
  ASSERT_EQ(MDThumbIterNext(iter, &item), 0);
  // The fixture has exactly one thumbnail; the second call reports the end with its own code.
  EXPECT_EQ(MDThumbIterNext(iter, &item), kMDIterEnd);
  DestroyMDThumbIter(iter);
  // The sizes are saved first, because the update exchanges them in the pool itself.
  const int32_t w = filePool.width, h = filePool.height;
  ASSERT_EQ(MDUpdateForRotate(&filePool, kMDRot90CW), 0);
  EXPECT_EQ(filePool.width, h);
  EXPECT_EQ(filePool.height, w);
  EXPECT_STREQ(Get("tiff", "Orientation")->text, "1");
  EXPECT_NE(Get("tiff", "DateTime"), nullptr);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  ASSERT_EQ(Load(path), 0);
  const uint8_t* bytes;
  int32_t length, width, height;
  ASSERT_EQ(MDGetThumbnail(&filePool, &bytes, &length, &width, &height), 0);
  // The 32 by 16 thumbnail is now 16 by 32 in the file as well, without asking for a rotated one.
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 32);
}

// A maker note's thumbnail directory is dropped by a lossless turn; the rewritten note keeps its
// values, and its entry's count is the size it was packed to.
TEST_F(WriteBackTest, TurnDropsTheMakerNoteThumbnail) {
  const Bytes thumb = TestDataBytes("thumbed.jpg");
  auto inner = [&](uint32_t thumbAt) {
    return BuildTiff(true, {{{Short(true, 0x0002, {0, 200}), Ascii(0x0003, "COLORMODE"), Pointer(0x0011, 1)}, -1},
                            {{Long(true, 0x0201, thumbAt), Long(true, 0x0202, 64)}, -1}});
  };
  // The offset of the thumbnail depends on the block's size, so the block is built twice. The
  // value always takes four bytes, so the second build has the same size as the first.
  Bytes tiff = inner(0);
  tiff = inner(static_cast<uint32_t>(tiff.size()));
  // The first 64 bytes of a JPEG file stand in as the note's thumbnail and match the length in its
  // directory.
  tiff.insert(tiff.end(), thumb.begin(), thumb.begin() + 64);
  Bytes note = Chars("Nikon\0\x02\x10\0\0", 10);
  note.insert(note.end(), tiff.begin(), tiff.end());
  const Bytes jpeg = Concat({kSoi,
                             ExifApp1(BuildTiff(true, {{{Ascii(0x010F, "NIKON CORPORATION"), Ascii(0x0110, "NIKON D100 "),
                                                         Short(true, 0x0112, {6}), Pointer(0x8769, 1)}},
                                                       {{Undef(0x927C, note)}}})),
                             Dqt(2, 9), Sof(0xC0, 8, 8, {0x11}), kSosEoi});
  const std::string path = (dir / "m.jpg").string();
  WriteAll(path, jpeg);
  ASSERT_EQ(Load(path), 0);
  // Lists the tree with two spaces per level for the failure messages. It follows siblings in the
  // loop and children by recursion, and prints "-" for a null namespace or name.
  std::function<std::string(_t_MetadataItem*, int)> tree = [&](_t_MetadataItem* i, int d) {
    std::string out;
    for (; i != nullptr; i = i->next)
      out += std::string(d * 2, ' ') + (i->ns ? i->ns : "-") + "/" + (i->name ? i->name : "-") + "\n" + tree(i->child, d + 1);
    return out;
  };
  // Makes sure that the thumbnail was found at the start; otherwise its absence at the end would
  // prove nothing.
  ASSERT_NE(ExifMakerNoteThumb(&filePool), nullptr) << tree(filePool.root, 0);
  ASSERT_EQ(MDUpdateForRotate(&filePool, kMDRot90CW), 0);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  ASSERT_EQ(Load(path), 0);
  EXPECT_EQ(ExifMakerNoteThumb(&filePool), nullptr);
  _t_MetadataItem* colorMode = nullptr;
  ASSERT_EQ(GetMDMatch(filePool.root, "nikon", nullptr, nullptr, "COLORMODE", &colorMode), 0) << tree(filePool.root, 0);
  _t_MetadataItem* makerNote = Get("exif", "MakerNote");
  ASSERT_NE(makerNote, nullptr);
  // The entry's count as written.
  const Bytes after = ReadAll(path);
  const Seg app1 = Segments(after)[0];
  const uint8_t* t = app1.bytes.data() + 10;
  const size_t tiffLength = app1.bytes.size() - 10;
  // Searches the written directories for the maker note's entry and follows the EXIF pointer to
  // get there. It returns -1 when no entry is found, which cannot equal an item's length.
  std::function<int64_t(uint32_t)> noteCount = [&](uint32_t offset) -> int64_t {
    const uint32_t n = Endian2P(t + offset, 1);
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = t + offset + 2 + 12 * i;
      if (Endian2P(e, 1) == 0x927C) {
        const uint32_t count = Endian4P(e + 4, 1), at = Endian4P(e + 8, 1);
        // The sum is taken in 64 bits, so a large offset cannot wrap round and seem to lie inside
        // the block.
        EXPECT_LE(uint64_t{at} + count, tiffLength);
        return count;
      }
      if (Endian2P(e, 1) == 0x8769)
        return noteCount(Endian4P(e + 8, 1));
    }
    return -1;
  };
  EXPECT_EQ(noteCount(Endian4P(t + 4, 1)), makerNote->length);
  // The directory and its thumbnail are gone, so the note must have become shorter than the one
  // built above.
  EXPECT_LT(makerNote->length, static_cast<int32_t>(note.size()));
}

// Every directory's strips move, and offsets of type short widen to long.
TEST_F(WriteBackTest, TiffPagesAndShortOffsets) {
  const std::string two = (dir / "two.tif").string();
  const std::string original = (dir / "two-original.tif").string();
  // Makes a file with two pages from the same fixture, uncompressed and with four rows per strip.
  // This test uses tiffcp and tiffcmp without asking HasTool, so both have to be installed.
  ASSERT_EQ(std::system(("tiffcp -c none -r 4 '" + TestData("strips.tif") + "' '" + TestData("strips.tif") + "' '" + two + "' 2>/dev/null").c_str()), 0);
  fs::copy_file(two, original);
  ASSERT_EQ(Load(two), 0);
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "Artist", "ascii", "A considerably longer artist than the copied one", 2), 0);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, two.c_str()), 0);
  EXPECT_EQ(std::system(("tiffcmp " + original + " " + two + " >/dev/null 2>&1").c_str()), 0);

  const bool be = false;
  Bytes pixels(24);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 11 + 1);
  // A picture of 4 by 6 pixels at one byte each, with three rows per strip, has two strips of 12
  // bytes. The offsets are given as shorts, and both fit into the entry.
  auto build = [&](uint32_t at) {
    return BuildTiff(be, {{{Short(be, 256, {4}), Short(be, 257, {6}), Short(be, 258, {8}), Short(be, 259, {1}),
                            Short(be, 262, {1}), Short(be, 273, {at, at + 12}), Short(be, 278, {3}),
                            Short(be, 279, {12, 12}), Ascii(315, "me")}}});
  };
  Bytes tiff = build(0);
  // As with the maker note, a first build gives the size, which becomes the offset of the pixels
  // appended below.
  tiff = build(static_cast<uint32_t>(tiff.size()));
  tiff.insert(tiff.end(), pixels.begin(), pixels.end());
  const std::string path = (dir / "short.tif").string();
  WriteAll(path, tiff);
  ASSERT_EQ(Load(path), 0);
  ASSERT_EQ(PutMDProp(&filePool, "tiff", "Artist", "ascii", "someone else entirely", 2), 0);
  ASSERT_EQ(MDApplyMetadataToFile(&filePool, path.c_str()), 0);
  ASSERT_EQ(Load(path), 0);
  _t_MetadataItem* offsets = Get("tiff", "StripOffsets");
  ASSERT_NE(offsets, nullptr);
  // The reader of the new file has to find longs here, and the loop below reads the offsets four
  // bytes apart.
  EXPECT_EQ(offsets->type, kMDTypeLong);
  const Bytes after = ReadAll(path);
  for (int i = 0; i < 2; ++i) {
    const uint32_t at = Endian4P(offsets->data + 4 * i, be);
    ASSERT_LE(at + 12, after.size());
    // Compares the pixels at the new offsets with the source, strip by strip.
    EXPECT_EQ(Bytes(after.begin() + at, after.begin() + at + 12), Bytes(pixels.begin() + 12 * i, pixels.begin() + 12 * i + 12));
  }
}

// The extension check acts on TIFF content only: JPEG bytes under a TIFF name read as JPEG,
// TIFF bytes under a raw camera's name give -6 and an empty pool.
TEST_F(WriteBackTest, ContentDecidesUnlessATiffIsMisnamed) {
  // The name says TIFF but the content is JPEG, and the content wins.
  ASSERT_EQ(Load(Copy("camera.jpg", "j.tif")), 0);
  EXPECT_EQ(filePool.fileType, kMDFileJPEG);
  EXPECT_EQ(filePool.colorMode, kMDColorRGB);
  EXPECT_EQ(Load(Copy("camera.tif", "k.nef")), kMDBadFile);
  // The failure must leave nothing behind in the pool, neither a partial tree nor an open cache.
  EXPECT_EQ(filePool.root, nullptr);
  EXPECT_EQ(filePool.cache, nullptr);
}

TEST(MDEntryTest, AppendNameLooksAtTheLastComponentOnly) {
  EXPECT_EQ(MyAppendName("/a/b.jpg", "_JTMP1f2e"), "/a/b_JTMP1f2e.jpg");
  // The dot belongs to the directory, so the file has no extension and the suffix goes at the end.
  EXPECT_EQ(MyAppendName("/a.d/b", "_X"), "/a.d/b_X");
  EXPECT_EQ(MyAppendName("b", "_X"), "b_X");
}

TEST(MDEntryTest, BadCaptions) {
  EXPECT_EQ(MDIsBadCaption(22, "OLYMPUS DIGITAL CAMERA"), 1);
  // Trailing spaces are ignored: the text has 22 characters and three spaces.
  EXPECT_EQ(MDIsBadCaption(25, "OLYMPUS DIGITAL CAMERA   "), 1);
  // The match has to start at the beginning of the caption; other words in front make it an
  // ordinary one. The 26 counts the closing NUL.
  EXPECT_EQ(MDIsBadCaption(26, "MY OLYMPUS DIGITAL CAMERA"), 0);
  // A single byte 0x92 is a bad caption, but two of them are not.
  EXPECT_EQ(MDIsBadCaption(1, "\x92"), 1);
  EXPECT_EQ(MDIsBadCaption(2, "\x92\x92"), 0);
  EXPECT_EQ(MDIsBadCaption(4, nullptr), 0);
}

TEST(MDEntryTest, IptcDates) {
  EXPECT_EQ(IPTCDateStringToXMPDateString("20060512"), "2006-05-12");
  // A date without month and day gives an empty string, not a partial date.
  EXPECT_EQ(IPTCDateStringToXMPDateString("2006"), "");
  XMP_DateTime date{};
  date.year = 2009;
  date.month = 2;
  date.day = 3;
  // Month and day are padded to two digits, so the result has eight characters.
  EXPECT_EQ(XMPDateToIPTCDateString(date), "20090203");
}

// A TIFF pool converted for a JPEG: the header under an EXIF APP1 and the resources in APP13.
TEST_F(WriteBackTest, ConversionToJpeg) {
  ASSERT_EQ(Load(Copy("camera.tif", "i.tif")), 0);
  _t_MetadataPool holding;
  ASSERT_EQ(ConvertMDToFileType(&filePool, kMDFileJPEG, &holding), 0);
  EXPECT_STREQ(filePool.root->ns, "jpegh");
  _t_MetadataItem* app1 = Get("jpeg", "APP1", "Exif");
  ASSERT_NE(app1, nullptr);
  EXPECT_STREQ(app1->child->name, "IFDHeader");
  EXPECT_NE(Get("iptc", "Keywords"), nullptr);
  EXPECT_EQ(filePool.fileType, kMDFileJPEG);
  // Destroyed only after the checks on the converted pool are done.
  MDDestroyMetadata(&holding);
  _t_MetadataPool again;
  // The pool already has this type, so the call succeeds and puts nothing into the second holding
  // pool.
  EXPECT_EQ(ConvertMDToFileType(&filePool, kMDFileJPEG, &again), 0);
  EXPECT_EQ(again.root, nullptr);
  EXPECT_EQ(ConvertMDToFileType(&filePool, kMDFilePNG, &again), kMDUnsupported);
}

} // namespace
