// Images: the arguments of "newImage", image data in strings, resource
// names before files, file formats, the members, equality and the
// resource-name service.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::UIImage;

namespace {

// Neither signature holds a zero byte, so std::string(kPNG) takes all eight bytes and
// std::string(kJPEG) all four.
const char kPNG[] = "\x89PNG\r\n\x1a\n";
const char kJPEG[] = "\xFF\xD8\xFF\xE0";

/// One character per byte, as scripts carry image data.
String Bytes(const std::string& bytes) {
  std::u16string units;
  // The unsigned loop variable matters: where char is signed, 0x89 would widen to 0xFF89 and no
  // longer be one byte per character.
  for (unsigned char c : bytes) {
    units += static_cast<char16_t>(c);
  }
  return String(units);
}

// Gives each test its own folder of sample files and its own toolkit. The samples hold a signature
// and filler text, enough to tell formats apart but no picture to decode.
class Images : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's of the template in place, so Path and Write give usable names only
    // after this call.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    Write("a.png", std::string(kPNG) + "rest of a picture");
    Write("b.jpg", std::string(kJPEG) + "jfif");
    Write("c.gif", "GIF89a....");
    Write("SystemFolderIcon", std::string(kPNG));
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    // The Variants of the test body are gone by now while the toolkit still lives, so a count
    // above zero means an image reference was leaked.
    EXPECT_EQ(UIImage::liveCount(), 0);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  }
  Variant Path(const char* name) { return S((folder + "/" + name).c_str()); }
  // Returns the code of "newImage". The image is overwritten even when the call fails, so read it
  // only after a code of 0.
  int32_t Make(std::initializer_list<Variant> arguments, Variant* image = nullptr) {
    Array args;
    for (const Variant& v : arguments) {
      args.append(v);
    }
    Variant result;
    const int32_t code = CallByName(toolkit.wendlin, "newImage", args, result);
    if (image) {
      *image = result;
    }
    return code;
  }
  // The Variant must hold an image. The pointer is borrowed: callers do not release it, and it
  // must not be used once the Variant is given another value.
  static UIImage* Of(const Variant& v) { return static_cast<UIImage*>(v.getLiveObject()->getAs(Wendlin::kImageID)); }

  std::string folder = std::filesystem::temp_directory_path().string() + "/wendlin-images-XXXXXX";
  Toolkit toolkit;
};

} // namespace

TEST_F(Images, ArgumentsAndStateSources) {
  Variant none;
  none.setNull();
  EXPECT_EQ(Make({}), 20);
  // An undefined first argument counts as a missing one, whatever follows it.
  EXPECT_EQ(Make({Variant(), S("x")}), 20);
  EXPECT_EQ(Make({Path("a.png"), Path("a.png"), Path("a.png"), Path("a.png"), Path("a.png")}), 20);
  EXPECT_EQ(Make({none}), 19);
  EXPECT_EQ(Make({N(3)}), 19);
  // A text that names no file gives 48, while a File object for the same missing path gives 509,
  // the code of an unusable format.
  EXPECT_EQ(Make({Path("missing.png")}), 48);
  EXPECT_EQ(Make({Path("c.gif")}), 509);
  Variant missingFile;
  missingFile.setFile(String((folder + "/missing.png").c_str()));
  EXPECT_EQ(Make({missingFile}), 509);

  Variant image;
  // Undefined arguments after the first leave their states empty, and the later ones keep their
  // places: b.jpg is state 3.
  ASSERT_EQ(Make({Path("a.png"), Variant(), Variant(), Path("b.jpg")}, &image), 0);
  UIImage* ui = Of(image);
  EXPECT_EQ(ui->getKind(0), Wendlin::kImageFile);
  EXPECT_EQ(ui->getKind(1), Wendlin::kImageNone);
  EXPECT_EQ(ui->getKind(2), Wendlin::kImageNone);
  EXPECT_EQ(ui->getFormat(3), Wendlin::kFormatJPEG);
  EXPECT_EQ(GetByName(image.getLiveObject(), "format").toString().encode(), "PNG");
  EXPECT_EQ(GetByName(image.getLiveObject(), "pathname").toString().encode(), folder + "/a.png");
  EXPECT_EQ(GetByName(image.getLiveObject(), "name").toString().encode(), folder + "/a.png");
  const Variant size = GetByName(image.getLiveObject(), "size");
  EXPECT_EQ(size.toString().encode(), "16,12");
  // Four signature bytes and the four of "jfif" make 8.
  EXPECT_EQ(ui->readImageData(3).size(), 8u);
  EXPECT_TRUE(ui->readImageData(1).empty());

  Variant file;
  file.setFile(String((folder + "/b.jpg").c_str()));
  ASSERT_EQ(Make({file}, &image), 0);
  // An image made from a File object is named by the file alone, one made from a path text by the
  // whole path.
  EXPECT_EQ(GetByName(image.getLiveObject(), "name").toString().encode(), "b.jpg");
  EXPECT_EQ(Of(image)->getFormat(0), Wendlin::kFormatJPEG);
}

TEST_F(Images, DataAndResourceNamesComeBeforeFiles) {
  // A file named by the PNG signature itself is still data.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  const String signature = Bytes(kPNG);
  // The file holds GIF data, which is refused with 509, so code 0 and format PNG can only come
  // from the string itself.
  Write(signature.encode(), "GIF89a");
  Variant image;
  const int32_t code = Make({Variant(signature)}, &image);
  // The old directory is restored before the code is asserted: a failing ASSERT returns at once
  // and would leave the process in a folder that TearDown removes.
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(Of(image)->getKind(0), Wendlin::kImageData);
  EXPECT_EQ(GetByName(image.getLiveObject(), "format").toString().encode(), "PNG");
  EXPECT_EQ(GetByName(image.getLiveObject(), "name").toString().encode(), "");
  // One byte per character comes back; 0x89 encoded as UTF-8 would take two and make the size 9.
  EXPECT_EQ(Of(image)->readImageData(0).size(), 8u);

  ASSERT_EQ(Make({Variant(Bytes(std::string(kJPEG) + "x"))}, &image), 0);
  EXPECT_EQ(Of(image)->getFormat(0), Wendlin::kFormatJPEG);
  // An SOI without an APPn marker is no JPEG data: the text is a path.
  EXPECT_EQ(Make({Variant(Bytes("\xFF\xD8\xFF\xDB"))}), 48);

  // A registered resource name wins over a file of that name.
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  // From inside the folder the bare name also matches the PNG file written by SetUp, which would
  // report "PNG" instead of "resource".
  const int32_t named = Make({S("SystemFolderIcon")}, &image);
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_EQ(named, 0);
  EXPECT_EQ(Of(image)->getKind(0), Wendlin::kImageResource);
  EXPECT_EQ(GetByName(image.getLiveObject(), "format").toString().encode(), "resource");
  EXPECT_EQ(GetByName(image.getLiveObject(), "pathname").toString().encode(), "");
  String text;
  image.getLiveObject()->toString(text);
  EXPECT_EQ(text.encode(), "SystemFolderIcon");
}

TEST_F(Images, EqualityAndFormatNames) {
  Variant a;
  Variant b;
  ASSERT_EQ(Make({Path("a.png")}, &a), 0);
  ASSERT_EQ(Make({Path("a.png")}, &b), 0);
  EXPECT_TRUE(*a.getLiveObject() == *a.getLiveObject());
  EXPECT_FALSE(*a.getLiveObject() == *b.getLiveObject()); // two file objects
  // Two images of one resource name are equal although they are separate objects, unlike two
  // images of one path.
  ASSERT_EQ(Make({S("SystemFolderIcon")}, &a), 0);
  ASSERT_EQ(Make({S("SystemFolderIcon")}, &b), 0);
  EXPECT_TRUE(*a.getLiveObject() == *b.getLiveObject());
  // Indexed by format code; 0 and 7 lie outside the named formats and give an empty text.
  const char* names[] = {"", "resource", "PNG", "JPEG", "GIF", "PICT", "BMP", ""};
  for (int32_t format = 0; format < 8; ++format) {
    EXPECT_STREQ(UIImage::formatName(format), names[format]);
  }
}

TEST(ResourceNames, TablesAreSearchedInOrderAndByExactName) {
  // The list ends at the null name. "SystemFolderIcon" is repeated on purpose with other numbers,
  // to show which table answers.
  static const Wendlin::ResourcePair kMoreImages[] = {{"SystemFolderIcon", 7, 8}, {"Extra", 2, 3}, {nullptr, 0, 0}};
  // Entries are handed over as untyped pointers, so the name has to be the first member for a
  // search by name to find it.
  struct Record {
    const char* name;
    int32_t payload;
  };
  static const Record kRecord{"entry", 42};
  static const void* const kEntries[] = {&kRecord, nullptr};
  static const Wendlin::ResourceTable kMore = {0x4D4F5245, kEntries, kMoreImages, nullptr};
  FakeResourceNames names;
  names.appendTable(&kMore);
  uint32_t domain = 0;
  int32_t v1 = 0;
  int32_t v2 = 0;
  ASSERT_TRUE(names.findImageResource(String("SystemFolderIcon"), domain, v1, v2));
  EXPECT_EQ(domain, 0x54455354u);
  // The value 1 comes from the table that was there first; the appended table would have given 7.
  EXPECT_EQ(v1, 1);
  ASSERT_TRUE(names.findImageResource(String("Extra"), domain, v1, v2));
  EXPECT_EQ(domain, 0x4D4F5245u);
  EXPECT_EQ(v2, 3);
  EXPECT_FALSE(names.findImageResource(String("extra"), domain, v1, v2));
  const void* entry = nullptr;
  ASSERT_TRUE(names.findEntry(String("entry"), entry, domain));
  EXPECT_EQ(static_cast<const Record*>(entry)->payload, 42);
  String name;
  // The reverse search goes by the first number of a pair: 2 belongs to "Extra", whose second
  // number is 3.
  ASSERT_TRUE(names.findNameForValue(kMoreImages, 2, name));
  EXPECT_EQ(name.encode(), "Extra");
  EXPECT_FALSE(names.findNameForValue(nullptr, 2, name));
  String text;
  EXPECT_FALSE(names.findString(String("none"), text));
}
