#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"

namespace {

TEST(FileType, ByName) {
  struct {
    const char* name;
    int type;
  } cases[] = {{"IMG_0001.JPG", 4}, {"a.JpEg", 4},   {"photo.jpe", 4}, {"archive.tar.tif", 12},
               {"jpg", 4},          {"noext", 0},    {"ends.", 0},     {"movie.smil", 21},
               {"clip.3g2", 20},    {"song.MP3", 6}, {"x.tiff", 12},   {"doc.vqd", 11},
               {"x.jpgx", 0},       {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(MDUtilGetFileTypeFromFilename(c.name), c.type) << c.name;
  EXPECT_EQ(MDUtilGetFileCategory(21), 4);
  EXPECT_EQ(MDUtilGetFileCategory(4), 1);
  EXPECT_EQ(MDUtilGetFileCategory(13), 2);
  EXPECT_EQ(MDUtilGetFileCategory(22), 0);
  EXPECT_EQ(stricmp("ABC", "abd"), -1);
}

TEST(FileType, ByContent) {
  auto sig = [](std::initializer_list<int> head) {
    uint8_t b[16] = {};
    int i = 0;
    for (int v : head)
      b[i++] = static_cast<uint8_t>(v);
    return MDUtilGetFileTypeFromContent(b);
  };
  EXPECT_EQ(sig({0xFF, 0xD8, 0xFF, 0xE1}), 4);
  EXPECT_EQ(sig({0xFF, 0xD8, 0xFF, 0x0F}), 0);
  EXPECT_EQ(sig({'I', 'I', 0x2A, 0}), 12);
  EXPECT_EQ(sig({'M', 'M', 0, 0x2A}), 12);
  EXPECT_EQ(sig({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), 10);
  EXPECT_EQ(sig({'8', 'B', 'V', 'Q', 0, 1}), 11);
  // Falls through to the later tests: here the atom type at 4.
  EXPECT_EQ(sig({'8', 'B', 'V', 'Q', 'm', 'd', 'a', 't'}), 5);
  EXPECT_EQ(sig({'8', 'B', 'V', 'Q', 0, 2, 'a', 't'}), 0);
  EXPECT_EQ(sig({'%', 'P', 'D', 'F'}), 9);
  EXPECT_EQ(sig({'G', 'I', 'F', '8'}), 3);
  EXPECT_EQ(sig({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}), 1);
  EXPECT_EQ(sig({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), 13);
  EXPECT_EQ(sig({'R', 'I', 'F', 'F', 'm', 'o', 'o', 'v', 'C', 'D', 'X', 'A'}), 0);
  EXPECT_EQ(sig({'I', 'D', '3', 3}), 6);
  EXPECT_EQ(sig({'B', 'M'}), 2);
  EXPECT_EQ(sig({0, 0, 0, 0, 'm', 'o', 'o', 'v'}), 5);
  EXPECT_EQ(sig({0, 0, 1, 0xBA}), 7);
  EXPECT_EQ(sig({0x30, 0x26, 0xB2, 0x75}), 15);
}

class FileTypeStream : public MetadataTest {};

TEST_F(FileTypeStream, ProbeRestoresThePosition) {
  data = {0, 0, 0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  stream = CharVecZQStmOpen(data.data(), static_cast<long>(data.size()), true);
  stream->procs->fSeek(stream, 2, 0);
  EXPECT_EQ(MDGetFileType(stream), 4);
  EXPECT_EQ(stream->procs->fTell(stream), 2);
  stream->procs->fSeek(stream, 3, 0);
  EXPECT_EQ(MDGetFileType(stream), 0); // 15 bytes left
}

TEST(FileType, TiffExtensionCheck) {
  char path[] = "/tmp/md-shot-XXXXXX.nef";
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(MDCheckFileExtension(12, path), -12);
  EXPECT_EQ(MDCheckFileExtension(4, path), 0);
  EXPECT_EQ(MDCheckFileExtension(12, "/tmp/shot.TIFF"), 0);
  EXPECT_EQ(MDCheckFileExtension(12, "/tmp/shot.tif"), 0);
  EXPECT_EQ(MDCheckFileExtension(12, "/tmp/shot."), 0);
  EXPECT_EQ(MDCheckFileExtension(12, "/tmp/shot"), 0);
  EXPECT_EQ(MDCheckFileExtension(12, "/tmp/shot.verylongext"), -12);
  uint8_t info[32] = {'T', 'I', 'F', 'F'};
  if (setxattr(path, "user.com.apple.FinderInfo", info, sizeof info, 0) == 0) {
    EXPECT_EQ(MDCheckFileExtension(12, path), 0);
  }
  std::remove(path);
}

TEST(FileType, Utilities) {
  char buffer[20];
  MDGetDateTime(buffer);
  EXPECT_EQ(std::strlen(buffer), 19u);
  EXPECT_EQ(buffer[4], ':');
  EXPECT_EQ(buffer[10], ' ');
  char* copy = CopyOfAddNul(reinterpret_cast<const uint8_t*>("abc"), 2);
  EXPECT_STREQ(copy, "ab");
  MDBasicFree(copy);
  EXPECT_EQ(CopyOf(nullptr), nullptr);
}

} // namespace
