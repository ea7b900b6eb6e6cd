//===- core/services/tests/ImageStoreTests.cpp ----------------------------===//
//
// Tests of the cached image store: container folder names, paths kept
// inside the base folders, atomic writes that keep the earlier file on a
// failed encode, copies, moves and renames, and purging only tagged
// folders.
//
//===----------------------------------------------------------------------===//
#include "core/services/ImageStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <zlib.h>

#include "common/FolderUtilities.h"
#include "core/services/tests/FakeCacheElement.h"
#include "framework/files/CContainer.h"
#include "platform/sys/FourCC.h"


using namespace KelvraCore;

namespace {

// Runs an image store on a temporary cache folder and checks the files it leaves on disk. The
// store learns about an element through installed callbacks, which here read plain fields of a
// fake element and this flag. The fixture registers the folder under the code the store looks up,
// installs the callbacks and then initializes the store, in that order. In the tests kind 0 lands
// under "256", kind 1 under "1024" and kind 3 under "full", with one container folder per parent
// URI below them.
bool gKeepFullsize = false;

// The lambdas capture nothing and read gKeepFullsize when called, so a test can flip the flag
// after the installation. The hash callback counts its calls, which is how the memo test tells a
// remembered folder from a computed one.
void InstallCalls() {
  ImageStoreElementCalls calls;
  calls.getName = [](const CacheElement& e) { return Tarvo::CString::FromUTF8(e.name); };
  calls.getParentPath = [](const CacheElement& e) { return Tarvo::CString::FromUTF8(e.parent); };
  calls.getParentPathHash = [](const CacheElement& e) {
    ++e.hashCalls;
    return ImageStore::ParentPathHash(Tarvo::CString::FromUTF8(e.parent));
  };
  calls.getPixels = [](const CacheElement& e, int32_t kind) { return e.pixels[kind]; };
  calls.shouldPersistFullsize = [] { return gKeepFullsize; };
  SetImageStoreElementCalls(calls);
}

// Computes the CRC-32 with zlib directly, so the expected names do not lean on the store's own
// hash. Eight digits, zero padded, plus the terminating NUL fill the nine bytes.
std::string Hex(const std::string& text) {
  char out[9];
  std::snprintf(out, sizeof out, "%08X",
                uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
  return out;
}

// A missing file reads as an empty string, so this cannot tell a missing file from an empty one;
// tests that care use Exists or check the size.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ImageStoreWriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string U(const Tarvo::CString& s) { return s.UTF8String(); }

// Fills the bytes with i * 7 modulo 256 (i = 37 gives 259, stored as 3), so the picture is not
// flat. SPACE decides whether the JPEG encoder takes it: kRGB works, kLab does not.
Velmira::PixelsPtr Image(int32_t space) {
  Velmira::PixelsPtr p = Velmira::Pixels::Make(8, 8, false, space, Velmira::Pixels::kChunky, false, -1, true);
  for (uint64_t i = 0; i < p->ByteCount(); ++i)
    p->Base()[i] = uint8_t(i * 7);
  return p;
}

class ImageStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/imagestoreXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
    ZFileSpec spec{Tarvo::CString::FromUTF8(fRoot)};
    // Has to come before Initialize, which throws when no cache folder is registered.
    KelvraCommon::FolderUtilities::RegisterFolder(plat::FourCC("KVfd"), spec);
    InstallCalls();
    gKeepFullsize = false;
    fStore.Initialize();
  }
  void TearDown() override { std::system(("rm -rf '" + fRoot + "'").c_str()); }

  std::string fRoot;
  ImageStore fStore;
};

TEST_F(ImageStoreTest, InitializeMakesTaggedBaseFolders) {
  Tarvo::CString t, p, f;
  fStore.GetFolderPaths(t, p, f);
  EXPECT_EQ(U(t).back(), '/');
  for (const char* leaf : {"256", "1024", "full"}) {
    EXPECT_TRUE(IsTaggedCacheFolder(fRoot + "/" + leaf)) << leaf;
  }
  EXPECT_NE(U(p).find("/1024/"), std::string::npos);
}

TEST_F(ImageStoreTest, InitializeRemovesTemporariesLeftByAKilledProcess) {
  const std::string folder = fRoot + "/1024/Pictures00000001";
  // mkdir makes one level only, so this relies on "1024" having been made by the fixture's
  // Initialize.
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  struct Case {
    const char* leaf;
    bool removed;
  };
  // A temporary has a leading dot and a last part of six letters or digits. ".hidden.jpg.jpg"
  // lacks that part, and "Cwin-4" holds a hyphen, so both stay. ".notes.txt.Cwinm4" has a fitting
  // end but stays too, so the name before it counts as well.
  const Case cases[] = {
      {".P0089.jpg.jpg.Cwinm4", true}, {".clip.mov.mov.a1B2c3", true},
      {"P0089.jpg.jpg", false},        {".hidden.jpg.jpg", false},
      {".P0089.jpg.jpg.Cwin-4", false}, {".notes.txt.Cwinm4", false},
  };
  for (const Case& c : cases)
    ImageStoreWriteFile(folder + "/" + c.leaf, "x");
  // A second store on the same folders stands for the next start of the program.
  ImageStore again;
  again.Initialize();
  for (const Case& c : cases)
    EXPECT_EQ(Exists(folder + "/" + c.leaf), !c.removed) << c.leaf;
  EXPECT_TRUE(IsTaggedCacheFolder(fRoot + "/1024"));
}

// A name is up to eight characters of the URI's last part, with ":" turned into "_", followed by
// the CRC of the whole URI: "a:b:cdefgh" gives "a_b_cdef" plus the hash. A trailing "/" leaves
// "Pic" as it is but changes the hash, so the two spellings get different folders. Both spellings
// of the file root share one fixed name, and the match is case sensitive.
TEST(ImageStoreNames, ContainerFolderNames) {
  struct Case {
    const char* parent;
    std::string expected;
  } cases[] = {
      {"kelvra:fs:file:/", "root00000001"},
      {"kelvra:fs:file:///", "root00000001"},
      {"KELVRA:FS:FILE:/", "KELVRA_F" + Hex("KELVRA:FS:FILE:/")},
      {"kelvra:fs:file:///home/a/Summer 2009", "Summer 2" + Hex("kelvra:fs:file:///home/a/Summer 2009")},
      {"kelvra:fs:file:///home/a/Pictures", "Pictures" + Hex("kelvra:fs:file:///home/a/Pictures")},
      {"kelvra:fs:file:///home/a/Pic", "Pic" + Hex("kelvra:fs:file:///home/a/Pic")},
      {"kelvra:fs:file:///home/a/Pic/", "Pic" + Hex("kelvra:fs:file:///home/a/Pic/")},
      {"kelvra:special:computer", "computer" + Hex("kelvra:special:computer")},
      {"kelvra:fs:file:///x/a:b:cdefgh", "a_b_cdef" + Hex("kelvra:fs:file:///x/a:b:cdefgh")},
  };
  for (const Case& c : cases) {
    const Tarvo::CString uri = Tarvo::CString::FromUTF8(c.parent);
    EXPECT_EQ(ImageStore::ContainerName(c.parent, ImageStore::ParentPathHash(uri)), c.expected) << c.parent;
  }
}

TEST_F(ImageStoreTest, ElementAndUriFormsAgreeAndMemoise) {
  CacheElement root("kelvra:fs:file:/", "a.jpg");
  Tarvo::CString byElement, byUri;
  ASSERT_TRUE(fStore.GetElementFolder(root, 0, byElement));
  ASSERT_TRUE(fStore.GetContainerFolder(Tarvo::CString::FromUTF8("kelvra:fs:file:///"), 0, byUri));
  EXPECT_EQ(U(byElement), fRoot + "/256/root00000001");
  EXPECT_EQ(U(byElement), U(byUri));

  CacheElement pics("kelvra:fs:file:///home/a/Pictures", "IMG_0042.CR2");
  Tarvo::CString first, again, preview;
  fStore.GetElementFolder(pics, 0, first);
  fStore.GetElementFolder(pics, 0, again);
  EXPECT_EQ(pics.hashCalls, 1); // the memo answered the repeat
  fStore.GetElementFolder(pics, 1, preview);
  EXPECT_EQ(pics.hashCalls, 2); // another kind replaces the entry
  EXPECT_EQ(U(preview), fRoot + "/1024/Pictures" + Hex(pics.parent));

  Tarvo::CString path;
  // The path is filled in even though the result is false. ".jpg" is added after the element's own
  // extension, not put in its place.
  EXPECT_FALSE(fStore.GetImagePath(pics, 0, path, true)); // folder made, not the file
  EXPECT_EQ(U(path), U(first) + "/IMG_0042.CR2.jpg");
  EXPECT_TRUE(Exists(U(first)));
  EXPECT_FALSE(Exists(U(path)));

  Tarvo::CString viaUri;
  fStore.GetImagePathForUri(Tarvo::CString::FromUTF8("kelvra:fs:file:///home/a/Pictures/IMG_0042.CR2"),
                            Tarvo::CString::FromUTF8("IMG_0042.CR2"), 0, viaUri, false);
  EXPECT_EQ(U(viaUri), U(path));
}

TEST_F(ImageStoreTest, NamesStayInsideTheirContainerFolder) {
  CacheElement odd("kelvra:fs:file:///home/a/Pictures", "..:..:x.jpg");
  Tarvo::CString path, folder;
  fStore.GetImagePath(odd, 0, path, false);
  fStore.GetElementFolder(odd, 0, folder);
  EXPECT_EQ(U(path), U(folder) + "/..:..:x.jpg.jpg");
  // A name with "/" keeps them as ":" in the leaf.
  CacheElement slashed("kelvra:fs:file:///home/a/Pictures", "../../evil");
  ASSERT_TRUE(fStore.WriteImageData(slashed, 0, "x", 1, &path));
  EXPECT_EQ(U(path), U(folder) + "/..:..:evil.jpg");
  // Names that are empty or mean a folder are refused even though a suffix would follow, and 300
  // bytes exceed the usual limit of 255 for one file name.
  for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string(300, 'n')}) {
    CacheElement refused("kelvra:fs:file:///home/a/Pictures", bad);
    EXPECT_FALSE(fStore.WriteImageData(refused, 0, "x", 1, nullptr)) << bad;
  }
  // The explicit length keeps the NUL in the string; without it the constructor would stop at "a"
  // and the test would write a valid name.
  CacheElement nul("kelvra:fs:file:///home/a/Pictures", std::string("a\0b", 3));
  EXPECT_FALSE(fStore.WriteImageData(nul, 0, "x", 1, nullptr));
}

TEST_F(ImageStoreTest, WritesReplaceAndFailedEncodeKeepsEarlierFile) {
  CacheElement e("kelvra:fs:file:///home/a/Pictures", "IMG_1.JPG");
  e.pixels[0] = Image(Velmira::kRGB);
  Tarvo::CString path;
  ASSERT_TRUE(fStore.WritePixels(e, 0, &path));
  const std::string before = ReadFile(U(path));
  // An assertion, not an expectation, since the next check reads the first byte. JPEG data starts
  // with 0xFF.
  ASSERT_GT(before.size(), 2u);
  EXPECT_EQ(uint8_t(before[0]), 0xFF);
  Velmira::PixelsPtr back = fStore.ReadPixels(e, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(U(back->path), U(path));
  EXPECT_EQ(back->width, 8u);

  e.pixels[0] = Image(Velmira::kLab); // cannot be encoded as JPEG
  EXPECT_FALSE(fStore.WritePixels(e, 0, nullptr));
  EXPECT_EQ(ReadFile(U(path)), before);

  // A rendition that stands for a JPEG file is copied; one that already is
  // the target answers true and leaves the path output alone.
  e.pixels[1] = Velmira::Pixels::Make(Image(Velmira::kRGB), path);
  Tarvo::CString copied;
  ASSERT_TRUE(fStore.WritePixels(e, 1, &copied));
  EXPECT_EQ(ReadFile(U(copied)), before);
  e.pixels[1] = Velmira::Pixels::Make(Image(Velmira::kRGB), copied);
  Tarvo::CString untouched = Tarvo::CString::FromUTF8("unchanged");
  EXPECT_TRUE(fStore.WritePixels(e, 1, &untouched));
  EXPECT_EQ(U(untouched), "unchanged");

  e.pixels[3].reset();
  EXPECT_FALSE(fStore.WritePixels(e, 3, nullptr));
  EXPECT_FALSE(fStore.ReadPixels(e, 3));
}

TEST_F(ImageStoreTest, WriteImageDataFailsWhenTheNameIsAFolder) {
  CacheElement e("kelvra:fs:file:///home/a/Pictures", "clip.mov");
  Tarvo::CString path;
  // The last argument makes the container folder, without which the mkdir of the image's own name
  // would fail.
  fStore.GetImagePath(e, 0, path, true);
  ASSERT_EQ(::mkdir(U(path).c_str(), 0755), 0);
  EXPECT_FALSE(fStore.WriteImageData(e, 0, "abc", 3, nullptr));
}

TEST_F(ImageStoreTest, CopyMoveRenameAndDelete) {
  CacheElement a("kelvra:fs:file:///home/a/One", "a.jpg");
  CacheElement b("kelvra:fs:file:///home/a/Two", "b.jpg");
  for (int32_t kind : {0, 1, 3})
    ASSERT_TRUE(fStore.WriteImageData(a, kind, "data", 4, nullptr));

  fStore.CopyImages(a, b); // full size copied whenever it exists
  for (int32_t kind : {0, 1, 3}) {
    EXPECT_TRUE(fStore.HasImage(a, kind)) << kind;
    EXPECT_TRUE(fStore.HasImage(b, kind)) << kind;
  }

  CacheElement c("kelvra:fs:file:///home/a/Three", "c.jpg");
  // Moving heeds the keep-full-size flag, which is still off here, whereas the copy above took
  // kind 3 regardless.
  fStore.MoveImages(a, c); // full size not kept: it stays
  EXPECT_FALSE(fStore.HasImage(a, 0));
  EXPECT_TRUE(fStore.HasImage(c, 1));
  EXPECT_TRUE(fStore.HasImage(a, 3));
  EXPECT_FALSE(fStore.HasImage(c, 3));

  gKeepFullsize = true;
  fStore.RenameImages(b, Tarvo::CString::FromUTF8("renamed.jpg"));
  CacheElement renamed("kelvra:fs:file:///home/a/Two", "renamed.jpg");
  for (int32_t kind : {0, 1, 3})
    EXPECT_TRUE(fStore.HasImage(renamed, kind)) << kind;

  const Tarvo::CString two = Tarvo::CString::FromUTF8("kelvra:fs:file:///home/a/Two");
  const Tarvo::CString moved = Tarvo::CString::FromUTF8("kelvra:fs:file:///home/b/Two");
  // The new URI comes first and the old one second.
  fStore.MoveContainerFolders(moved, two);
  CacheElement follows("kelvra:fs:file:///home/b/Two", "renamed.jpg");
  EXPECT_TRUE(fStore.HasImage(follows, 0));
  EXPECT_FALSE(fStore.HasImage(renamed, 0));

  fStore.DeleteContainerFolders(moved);
  for (int32_t kind : {0, 1, 3})
    EXPECT_FALSE(fStore.HasImage(follows, kind));

  Tarvo::CString path;
  fStore.GetImagePath(c, 0, path, false);
  fStore.DeleteImageFile(path);
  EXPECT_FALSE(fStore.HasImage(c, 0));
  const std::string outside = fRoot + "/outside.txt";
  ImageStoreWriteFile(outside, "x");
  // The text begins inside "256" but ".." leads out of it, so comparing prefixes alone would
  // delete the file.
  fStore.DeleteImageFile(Tarvo::CString::FromUTF8(fRoot + "/256/../outside.txt"));
  EXPECT_TRUE(Exists(outside));
}

TEST_F(ImageStoreTest, PurgeDeletesOnlyTaggedFolders) {
  CacheElement e("kelvra:fs:file:///home/a/One", "a.jpg");
  ASSERT_TRUE(fStore.WriteImageData(e, 0, "data", 4, nullptr));
  ASSERT_TRUE(fStore.WriteImageData(e, 3, "data", 4, nullptr));
  // A "full" folder that is not the program's own (no tag) is left alone.
  ASSERT_EQ(::unlink((fRoot + "/full/CACHEDIR.TAG").c_str()), 0);
  fStore.PurgeAll();
  EXPECT_FALSE(fStore.HasImage(e, 0));
  EXPECT_TRUE(fStore.HasImage(e, 3));
  EXPECT_TRUE(IsTaggedCacheFolder(fRoot + "/256"));
}

// Leaves an empty folder registered under the shared code. Tests on the fixture are not disturbed,
// because SetUp registers a new one before each of them.
TEST(ImageStoreInit, UnregisteredCacheFolderThrows) {
  ImageStore store;
  ZFileSpec none;
  KelvraCommon::FolderUtilities::RegisterFolder(plat::FourCC("KVfd"), none);
  EXPECT_ANY_THROW(store.Initialize());
}

} // namespace
