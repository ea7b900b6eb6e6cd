//===- platform/xmp/tests/XmpSafeReplaceTest.cpp - Rewrites without risk ===//
//
// A rewritten file keeps its image data byte for byte (JPEG segments and
// scan, TIFF strips and tiles), and every failed step of a rewrite (write,
// full disk, check, rename) leaves the original as it was and no temporary
// file behind, and a save by another program while a write runs is never
// undone.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CameraCorpus.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XmpFileFormatsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::xmp::files;
using XmpSafeReplaceFiles = TXMPFiles<std::string>;

std::string XmpSafeReplaceSlurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Segment(const char* marker, const std::string& payload) {
  std::string s(marker, 2);
  s.push_back(char((payload.size() + 2) >> 8));
  s.push_back(char(payload.size() + 2));
  return s + payload;
}

/// SOI, APP0, an EXIF APP1, an XMP APP1 holding `xmp`, a table, the scan.
std::string JPEG(const std::string& exif, const std::string& xmp, const std::string& scan) {
  std::string s("\xFF\xD8", 2);
  s += Segment("\xFF\xE0", std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  s += Segment("\xFF\xE1", std::string("Exif\0\0", 6) + exif);
  if (!xmp.empty())
    s += Segment("\xFF\xE1", std::string("http://ns.adobe.com/xap/1.0/\0", 29) + xmp);
  s += Segment("\xFF\xDB", std::string(65, '\x01'));
  s += std::string("\xFF\xDA\x00\x02", 4) + scan + std::string("\xFF\xD9", 2);
  return s;
}

void Put16(std::string& s, unsigned v) {
  s.push_back(char(v));
  s.push_back(char(v >> 8));
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

/// A little-endian TIFF: one directory with two strips of image data, and
/// a sub-directory (as a DNG keeps its raw data) with one tile.
std::string TIFF(const std::string& strip1, const std::string& strip2, const std::string& tile) {
  std::string s("II*\0\0\0\0\0", 8);
  const unsigned data = 8;
  s += strip1 + strip2 + tile;
  auto entry = [](std::string& d, unsigned tag, unsigned type, unsigned count, unsigned value) {
    Put16(d, tag);
    Put16(d, type);
    Put32(d, count);
    Put32(d, value);
  };
  // Arrays of the main directory, then the sub-directory.
  const unsigned offsets = unsigned(s.size());
  Put32(s, data);
  Put32(s, data + unsigned(strip1.size()));
  const unsigned counts = unsigned(s.size());
  Put32(s, unsigned(strip1.size()));
  Put32(s, unsigned(strip2.size()));
  const unsigned sub = unsigned(s.size());
  Put16(s, 2);
  entry(s, 324, 4, 1, data + unsigned(strip1.size() + strip2.size()));
  entry(s, 325, 4, 1, unsigned(tile.size()));
  Put32(s, 0);
  const unsigned ifd = unsigned(s.size());
  Put16(s, 5);
  entry(s, 256, 3, 1, 4);
  entry(s, 257, 3, 1, 2);
  entry(s, 273, 4, 2, offsets);
  entry(s, 279, 4, 2, counts);
  entry(s, 330, 4, 1, sub);
  Put32(s, 0);
  s[4] = char(ifd);
  s[5] = char(ifd >> 8);
  return s;
}

bool Same(bool (*same)(const Source&, const Source&), const std::string& a, const std::string& b) {
  MemorySource x(a.data(), a.size()), y(b.data(), b.size());
  return same(x, y);
}

TEST(XmpImageData, JPEGIgnoresOnlyItsXMPSegments) {
  const std::string base = JPEG("exif-one", "", "scan-data");
  EXPECT_TRUE(Same(SameJPEGImage, base, JPEG("exif-one", "<x:xmpmeta/>", "scan-data")));
  EXPECT_FALSE(Same(SameJPEGImage, base, JPEG("exif-two", "", "scan-data")));
  EXPECT_FALSE(Same(SameJPEGImage, base, JPEG("exif-one", "", "scan-datA")));
  EXPECT_FALSE(Same(SameJPEGImage, base, base.substr(0, base.size() - 2)));
  EXPECT_FALSE(Same(SameJPEGImage, base, "not a JPEG"));
}

TEST(XmpImageData, TIFFComparesStripsAndTilesOfSubDirectories) {
  const std::string base = TIFF("strip-1", "strip-2", "tile");
  EXPECT_TRUE(Same(SameTIFFImage, base, base));
  EXPECT_FALSE(Same(SameTIFFImage, base, TIFF("strip-1", "strip-X", "tile")));
  EXPECT_FALSE(Same(SameTIFFImage, base, TIFF("strip-1", "strip-2", "tilE")));
  // The writer's new first directory keeps pointing at the same data.
  std::vector<Edit> edits;
  MemorySource source(base.data(), base.size());
  ASSERT_TRUE(EditTIFF(source, "<x:xmpmeta/>", edits));
  std::string edited = base;
  for (auto it = edits.rbegin(); it != edits.rend(); ++it)
    edited.replace(std::size_t(it->offset), std::size_t(it->removed), it->bytes);
  EXPECT_NE(edited, base);
  EXPECT_TRUE(Same(SameTIFFImage, base, edited));
}

int gFailWith = 0;
ReplaceStep gFailAt = ReplaceStep::kWrite;
int FailOne(ReplaceStep step) { return step == gFailAt ? gFailWith : 0; }

class XmpSafeReplace : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvra-xmpreplace-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(XmpSafeReplaceFiles::Initialize());
  }
  void TearDown() override {
    SetReplaceFaultHook(nullptr);
    fs::remove_all(dir_);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  /// Puts a rating through the file layer; false when the write failed.
  static bool PutRating(const fs::path& p, const char* rating, int* error = nullptr) {
    try {
      XmpSafeReplaceFiles f;
      if (!f.OpenFile(p.c_str(), kXMPFilesUnknownFormat,
                      kXMPFilesOpenForUpdate | kXMPFilesOpenUseHandler))
        return false;
      SXMPMeta meta;
      meta.SetProperty(kXMP_NS_XMP, "Rating", rating);
      f.PutXMP(meta);
      f.CloseFile();
      return true;
    } catch (const XMP_Error& e) {
      if (error)
        *error = e.GetID();
      return false;
    }
  }
  int Entries() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_))
      n += !e.path().empty();
    return n;
  }
  fs::path dir_;
};

TEST_F(XmpSafeReplace, WritesKeepImageDataOwnerModeAndAttributes) {
  const std::string jpeg = JPEG("exif", "", "scan");
  const std::string tiff = TIFF("strip-1", "strip-2", "tile");
  using Compare = bool (*)(const Source&, const Source&);
  const std::tuple<const char*, std::string, Compare> files[] = {{"a.jpg", jpeg, SameJPEGImage},
                                                                 {"b.dng", tiff, SameTIFFImage}};
  for (const auto& [name, bytes, same] : files) {
    const fs::path p = Write(name, bytes);
    ::chmod(p.c_str(), 0604);
    const bool xattrs = ::setxattr(p.c_str(), "user.kelvra.test", "v", 1, 0) == 0;
    struct stat before;
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    ASSERT_TRUE(PutRating(p, "3")) << name;
    const std::string after = XmpSafeReplaceSlurp(p);
    EXPECT_NE(after, bytes) << name;
    EXPECT_TRUE(Same(same, bytes, after)) << name;
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u) << name;
    EXPECT_EQ(st.st_uid, before.st_uid);
    EXPECT_EQ(st.st_gid, before.st_gid);
    EXPECT_NE(st.st_ino, before.st_ino) << "a new file took the old one's name";
    if (xattrs) {
      char v[4] = {};
      EXPECT_EQ(::getxattr(p.c_str(), "user.kelvra.test", v, sizeof v), 1) << name;
    }
  }
  EXPECT_EQ(Entries(), 2);
}

TEST_F(XmpSafeReplace, EveryFailedStepLeavesTheOriginalAndNoTemporary) {
  const std::string bytes = JPEG("exif", "", "scan");
  const fs::path p = Write("a.jpg", bytes);
  const struct {
    ReplaceStep step;
    int error;
    int id;
  } cases[] = {{ReplaceStep::kWrite, ENOSPC, kXMPErr_DiskSpace},
               {ReplaceStep::kWrite, EIO, kXMPErr_ExternalFailure},
               {ReplaceStep::kVerify, EIO, kXMPErr_ExternalFailure},
               {ReplaceStep::kRename, EXDEV, kXMPErr_ExternalFailure},
               {ReplaceStep::kRename, EACCES, kXMPErr_FilePermission},
               {ReplaceStep::kRename, ETXTBSY, kXMPErr_FilePermission}};
  SetReplaceFaultHook(FailOne);
  for (const auto& c : cases) {
    gFailAt = c.step;
    gFailWith = c.error;
    int id = 0;
    EXPECT_FALSE(PutRating(p, "5", &id)) << int(c.step) << " " << c.error;
    EXPECT_EQ(id, c.id) << int(c.step) << " " << c.error;
    EXPECT_EQ(XmpSafeReplaceSlurp(p), bytes);
    EXPECT_EQ(Entries(), 1) << "no temporary file stays";
  }
  SetReplaceFaultHook(nullptr);
  EXPECT_TRUE(PutRating(p, "5"));
}

TEST_F(XmpSafeReplace, TheFirstWriteIntoAFolderRemovesTheTemporariesOfKilledWrites) {
  const fs::path p = Write("a.jpg", JPEG("exif", "", "scan"));
  const std::string big(3 << 20, 'x');
  // Left by a write that was killed, and one a live writer holds locked.
  Write(".a.jpg.xmp-4iNO49", big);
  Write(".b.jpg.xmp-Zz9999", big);
  const int held = ::open((dir_ / ".b.jpg.xmp-Zz9999").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Names that are no temporary of a write, whatever they look like.
  for (const char* name : {"notes.xmp-AbC123", ".a.jpg.xmp-AbC12", ".a.jpg.xmp-AbC1234", ".a.jpg.xmp-AbC_23"})
    Write(name, "user's file");

  ASSERT_TRUE(PutRating(p, "2"));
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_))
    left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"a.jpg", ".b.jpg.xmp-Zz9999", "notes.xmp-AbC123", ".a.jpg.xmp-AbC12",
                                         ".a.jpg.xmp-AbC1234", ".a.jpg.xmp-AbC_23"}));
  EXPECT_EQ(RemoveStaleTemporaries(dir_.string()), 0) << "the held one stays while it is held";
  ::close(held);
  EXPECT_EQ(RemoveStaleTemporaries(dir_.string()), 1);
  EXPECT_FALSE(fs::exists(dir_ / ".b.jpg.xmp-Zz9999"));
}

TEST_F(XmpSafeReplace, AFileWhoseImageDataWouldChangeIsNotReplaced) {
  // The check reads the new file back: a copy that lost image data (here
  // a JPEG whose scan the writer would cut, faked by a check of the wrong
  // original) fails and leaves nothing behind.
  const std::string bytes = JPEG("exif", "", "scan");
  const std::string other = JPEG("exif", "", "SCAN");
  MemorySource source(bytes.data(), bytes.size());
  const fs::path p = Write("a.jpg", bytes);
  struct Context {
    std::string original;
  } context{other};
  auto verify = [](const Source& written, const void* c) {
    const auto& original = static_cast<const Context*>(c)->original;
    MemorySource o(original.data(), original.size());
    return SameJPEGImage(o, written);
  };
  EXPECT_EQ(SafeReplace(p.string(), &source, {}, verify, &context), EIO);
  EXPECT_EQ(XmpSafeReplaceSlurp(p), bytes);
  EXPECT_EQ(Entries(), 1);
  context.original = bytes;
  EXPECT_EQ(SafeReplace(p.string(), &source, {}, verify, &context), 0);
}

TEST(XmpFileSource, ReadsAheadAndAnswersAsPreadWould) {
  char tmpl[] = "/tmp/xmp-source-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path p = fs::path(tmpl) / "bytes.bin";
  std::string bytes(40000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = char((i * 7 + i / 251) & 0xFF);
  std::ofstream(p, std::ios::binary) << bytes;

  struct Case {
    std::uint64_t offset;
    std::size_t n;
    bool ok;
  };
  const Case cases[] = {
      {0, 2, true},     {2, 2, true},      {16380, 10, true}, // across the window's end
      {100, 20000, true},                                   // larger than the window
      {39990, 10, true}, {39995, 10, false}, {40001, 0, false}, {0, 0, true}, {3, 5, true},
  };
  {
    FileSource source(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(source.Size(), bytes.size());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.n));
      std::string out(c.n, '?');
      ASSERT_EQ(source.Read(c.offset, out.data(), c.n), c.ok);
      if (c.ok)
        EXPECT_EQ(out, bytes.substr(c.offset, c.n));
    }
  }
  // A file cut short after it was opened gives what is still there.
  FileSource source(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  fs::resize_file(p, 20000);
  std::string out(10, '?');
  EXPECT_FALSE(source.Read(30000, out.data(), 4));
  EXPECT_TRUE(source.Read(19990, out.data(), 10));
  EXPECT_EQ(out, bytes.substr(19990, 10));
  EXPECT_FALSE(source.Read(19995, out.data(), 10));
  fs::remove_all(tmpl);
}

} // namespace

// Another program's save while a write runs ------------------------------------------------
//
// A second process saves the photo (rewriting it in place, or renaming its
// new version over it) at a chosen moment of our write: after the file was
// read and its edits made, after the new file was written, after it was
// checked and just before the rename. The write must never bring the old
// picture back: it is redone on the other program's picture, or fails.

/// The other program: saves one of `pictures` over `path` on each request
/// read from `requests` ('i' in place, 'r' by rename, then the picture's
/// index) and answers on `done`. Only system calls after the fork.
[[noreturn]] void OtherProgram(const std::string& path, const std::vector<std::string>& pictures,
                               int requests, int done) {
  const std::string temp = path + ".other-save";
  char request[2];
  while (::read(requests, request, 2) == 2) {
    const std::string& bytes = pictures[std::size_t(request[1])];
    const bool inPlace = request[0] == 'i';
    const int fd = ::open(inPlace ? path.c_str() : temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (fd >= 0)
      ::close(fd);
    if (ok && !inPlace)
      ok = ::rename(temp.c_str(), path.c_str()) == 0;
    const char answer = ok ? 'y' : 'n';
    if (::write(done, &answer, 1) != 1)
      break;
  }
  ::_exit(0);
}

struct OtherSave {
  int requests = -1;
  int done = -1;
  ReplaceStep at = ReplaceStep::kWrite;
  char how = 'i';
  int picture = 0;
  int saves = 0;     // saves still to make: one at each passing of `at`
  bool failed = false;
};
OtherSave gOtherSave;

int SaveByTheOtherProgram(ReplaceStep step) {
  OtherSave& o = gOtherSave;
  if (step != o.at || o.saves == 0)
    return 0;
  --o.saves;
  const char request[2] = {o.how, char(o.picture)};
  char answer = 0;
  if (::write(o.requests, request, 2) != 2 || ::read(o.done, &answer, 1) != 1 || answer != 'y')
    o.failed = true;
  return 0;
}

TEST_F(XmpSafeReplace, ASaveByAnotherProgramWhileWritingIsNeverUndone) {
  const fs::path p = dir_ / "photo.jpg";
  const std::string original = JPEG("exif", "", "the old picture");
  std::vector<std::string> pictures;
  for (int k = 0; k < 10; ++k)
    pictures.push_back(JPEG("exif", "", "the other program's picture number " + std::to_string(k) +
                                            std::string(std::size_t(k) * 37, 'p')));
  int requests[2], done[2];
  ASSERT_EQ(::pipe(requests), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::close(requests[1]);
    ::close(done[0]);
    OtherProgram(p.string(), pictures, requests[0], done[1]);
  }
  ::close(requests[0]);
  ::close(done[1]);
  gOtherSave.requests = requests[1];
  gOtherSave.done = done[0];
  SetReplaceFaultHook(SaveByTheOtherProgram);

  auto rating = [](const fs::path& file) {
    XmpSafeReplaceFiles f;
    std::string value;
    if (f.OpenFile(file.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForRead | kXMPFilesOpenUseHandler)) {
      SXMPMeta meta;
      if (f.GetXMP(&meta))
        meta.GetProperty(kXMP_NS_XMP, "Rating", &value, nullptr);
      f.CloseFile();
    }
    return value;
  };
  int trials = 0;
  for (const ReplaceStep at : {ReplaceStep::kWrite, ReplaceStep::kVerify, ReplaceStep::kRename})
    for (const char how : {'i', 'r'})
      for (int k = 0; k < int(pictures.size()); ++k) {
        SCOPED_TRACE(::testing::Message() << "moment " << int(at) << " save " << how << " picture " << k);
        Write("photo.jpg", original);
        gOtherSave = OtherSave{requests[1], done[0], at, how, k, 1, false};
        EXPECT_TRUE(PutRating(p, "4"));
        ASSERT_FALSE(gOtherSave.failed);
        EXPECT_EQ(gOtherSave.saves, 0) << "the other program saved";
        const std::string now = XmpSafeReplaceSlurp(p);
        EXPECT_EQ(now.find("the old picture"), std::string::npos) << "the old picture came back";
        EXPECT_NE(now.find(pictures[std::size_t(k)].substr(pictures[std::size_t(k)].size() - 60)), std::string::npos)
            << "the other program's picture is kept";
        EXPECT_EQ(rating(p), "4") << "our write was redone on it";
        EXPECT_EQ(Entries(), 1) << "no temporary stays";
        ++trials;
      }
  EXPECT_EQ(trials, 60);

  // A file saved again at every attempt: the write gives up as a conflict
  // and the last save stands. The saves after the first hold the bytes the
  // write was redone on; where one lands within the clock tick of the read
  // (the same size and times, the same bytes) it is no other version, and
  // the write may land on it: the other program's picture stays either way.
  for (const char how : {'i', 'r'}) {
    Write("photo.jpg", original);
    gOtherSave = OtherSave{requests[1], done[0], ReplaceStep::kRename, how, 3, 100, false};
    int id = 0;
    if (PutRating(p, "4", &id)) {
      EXPECT_NE(XmpSafeReplaceSlurp(p).find(pictures[3].substr(pictures[3].size() - 60)), std::string::npos) << how;
      EXPECT_EQ(rating(p), "4") << how;
    } else {
      EXPECT_EQ(id, kXMPErr_FileChanged);
      EXPECT_EQ(XmpSafeReplaceSlurp(p), pictures[3]) << how;
    }
    EXPECT_EQ(Entries(), 1);
  }

  SetReplaceFaultHook(nullptr);
  ::close(requests[1]);
  ::close(done[0]);
  int status = 0;
  ::waitpid(other, &status, 0);
}

// Every real camera file takes a rating or is left as it was; either way
// nothing of the write stays beside it.
TEST_F(XmpSafeReplace, EveryCameraFileTakesARatingAndNoTemporaryStays) {
  std::string error;
  auto cameras = kelvra_testing::CameraFiles(&error);
  for (const auto& kept : fs::directory_iterator(XMP_CAMERA_DATA))
    if (kept.path().extension() == ".jpg")
      cameras.push_back({kept.path().string(), "kept", "", "JPEG", "", "", false});
  ASSERT_FALSE(cameras.empty()) << error;
  int rated = 0;
  for (const auto& camera : cameras) {
    if (camera.kind != "JPEG" && camera.kind != "TIFF")
      continue;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string bytes = XmpSafeReplaceSlurp(camera.path);
    const fs::path p = Write("photo" + fs::path(camera.path).extension().string(), bytes);
    if (PutRating(p, "4"))
      ++rated;
    else
      EXPECT_EQ(XmpSafeReplaceSlurp(p), bytes) << camera.path;
    EXPECT_EQ(Entries(), 1) << "a temporary stays beside " << camera.path;
  }
  EXPECT_GT(rated, 40);
}

namespace {
bool gSaveInPlaceOnce = false;
std::string gSavePath;
/// Another program's save in place, same size, at the last moment.
int SaveInPlaceOnce(ReplaceStep step) {
  if (step != ReplaceStep::kRename || !gSaveInPlaceOnce)
    return 0;
  gSaveInPlaceOnce = false;
  std::string bytes = XmpSafeReplaceSlurp(gSavePath);
  const std::size_t at = bytes.rfind("scan");
  if (at != std::string::npos)
    bytes.replace(at, 4, "SCAN");
  std::fstream(gSavePath, std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return 0;
}
} // namespace

// A file system that tells another inode number at every look: the file is
// still the one read when nothing else about it changed, and every write
// lands; a save by another program is still seen and kept.
TEST_F(XmpSafeReplace, InodeNumbersThatChangeBetweenLooksRefuseNoWrite) {
  const fs::path p = Write("a.jpg", JPEG("exif", "", "scan"));
  SetChangingInodesForTesting(true);
  struct Reset {
    ~Reset() { SetChangingInodesForTesting(false); }
  } reset;
  int landed = 0;
  for (int i = 0; i < 32; ++i)
    landed += PutRating(p, std::to_string(i % 5 + 1).c_str()) ? 1 : 0;
  EXPECT_EQ(landed, 32);
  EXPECT_NE(XmpSafeReplaceSlurp(p).find("xmp:Rating=\"2\""), std::string::npos);

  gSavePath = p.string();
  gSaveInPlaceOnce = true;
  SetReplaceFaultHook(SaveInPlaceOnce);
  EXPECT_TRUE(PutRating(p, "4"));
  const std::string now = XmpSafeReplaceSlurp(p);
  EXPECT_NE(now.find("SCAN"), std::string::npos) << "the other program's save is kept";
  EXPECT_NE(now.find("xmp:Rating=\"4\""), std::string::npos);
}
