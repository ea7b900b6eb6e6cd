#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SupportFixture.h"
#include "fetchora/support/ZQFile.h"
#include "fetchora/support/ZQList.h"

namespace {

class ZQFileTest : public SupportLayerTest {
 protected:
  void SetUp() override {
    SupportLayerTest::SetUp();
    // Under the test process's own temporary folder, which goes at its
    // end, with whatever the death tests' children made there.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/zqfiletest-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    dir = folder;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    std::system(command.c_str());
    SupportLayerTest::TearDown();
  }

  std::string Make(const std::string& name, const std::string& content) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Takes a path the default file system made and frees it.
  static std::string Take(ZQPathName path) {
    std::string s = path != nullptr ? path : "(none)";
    pdmtFile_disposePathName(path);
    return s;
  }

  std::string dir;
};

TEST_F(ZQFileTest, OpenModes) {
  std::string existing = Make("a.bin", "hello");
  std::string missing = dir + "/new.bin";
  ZQFileSysFile file = -1;
  EXPECT_EQ(pdmtFile_open(existing.data(), 0, &file), kZQErrFileBadParameter);
  EXPECT_EQ(pdmtFile_open(existing.data(), 8, &file), kZQErrFileBadParameter);
  EXPECT_EQ(file, -1);
  EXPECT_EQ(pdmtFile_open(missing.data(), 1, &file), kZQErrFileSystemBase + ENOENT);
  EXPECT_EQ(pdmtFile_open(missing.data(), 3, &file), kZQErrFileSystemBase + ENOENT);

  // Mode 3 opens an existing file for reading and writing without truncating it.
  ASSERT_EQ(pdmtFile_open(existing.data(), 3, &file), 0);
  int32_t error = 0;
  EXPECT_EQ(pdmtFile_write("J", 1, 1, file, &error), 1u);
  EXPECT_EQ(pdmtFile_close(file), 0);
  EXPECT_EQ(Slurp(existing), "Jello");

  // Mode 6 creates, and truncates what exists.
  ASSERT_EQ(pdmtFile_open(existing.data(), 6, &file), 0);
  EXPECT_EQ(pdmtFile_close(file), 0);
  EXPECT_EQ(Slurp(existing), "");
  ASSERT_EQ(pdmtFile_open(missing.data(), 6, &file), 0);
  EXPECT_EQ(pdmtFile_close(file), 0);
  EXPECT_EQ(access(missing.c_str(), F_OK), 0);

  // Read-only refuses writes with the system's error.
  ASSERT_EQ(pdmtFile_open(missing.data(), 1, &file), 0);
  EXPECT_EQ(pdmtFile_write("x", 1, 1, file, &error), 0u);
  EXPECT_EQ(error, kZQErrFileSystemBase + EBADF);
  pdmtFile_close(file);
  EXPECT_EQ(pdmtFile_close(file), kZQErrFileSystemBase + EBADF);
}

TEST_F(ZQFileTest, PositionsLengthsAndTransfers) {
  std::string path = dir + "/data.bin";
  ZQFileSysFile file;
  ASSERT_EQ(pdmtFile_open(path.data(), 4, &file), 0);
  int32_t error = 0;
  EXPECT_EQ(pdmtFile_write("abcdefgh", 2, 4, file, &error), 8u);
  EXPECT_EQ(pdmtFile_setpos(file, 3), 0);
  int64_t length = 0, position = 0;
  EXPECT_EQ(pdmtFile_geteof(file, &length), 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(pdmtFile_getpos(file, &position), 0);
  EXPECT_EQ(position, 3);
  char buffer[8] = {};
  EXPECT_EQ(pdmtFile_read(buffer, 1, 8, file, &error), 5u);
  EXPECT_STREQ(buffer, "defgh");
  EXPECT_EQ(pdmtFile_seteof(file, 2), 0);
  EXPECT_EQ(pdmtFile_geteof(file, &length), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(pdmtFile_flush(file), 0);
  EXPECT_EQ(pdmtFile_setpos(file, -1), kZQErrFileSystemBase + EINVAL);
  pdmtFile_close(file);
}

TEST_F(ZQFileTest, GetNameNeedsRoomForTheTerminator) {
  char buffer[16];
  char path[] = "/a/b/photo.jpg";
  EXPECT_EQ(pdmtFile_getName(path, buffer, 9), kZQErrFileBadParameter);
  EXPECT_EQ(pdmtFile_getName(path, buffer, 10), 0);
  EXPECT_STREQ(buffer, "photo.jpg");
  char bare[] = "name";
  EXPECT_EQ(pdmtFile_getName(bare, buffer, 5), 0);
  EXPECT_STREQ(buffer, "name");
  EXPECT_EQ(pdmtFile_getName(nullptr, buffer, 5), kZQErrFileBadParameter);
  EXPECT_EQ(pdmtFile_getName(path, nullptr, 5), kZQErrFileBadParameter);
}

TEST_F(ZQFileTest, PortablePathsResolveAgainstTheReferencePath) {
  char relative[] = "x.tif", absolute[] = "/c/x.tif", reference[] = "/a/b/y.tif", bare[] = "y.tif";
  EXPECT_EQ(Take(pdmtFile_pathFromDIPath(relative, reference)), "/a/b/x.tif");
  EXPECT_EQ(Take(pdmtFile_pathFromDIPath(absolute, reference)), "/c/x.tif");
  EXPECT_EQ(Take(pdmtFile_pathFromDIPath(relative, bare)), "x.tif");
  EXPECT_EQ(Take(pdmtFile_diPathFromPath(relative, nullptr)), "x.tif");
  EXPECT_EQ(Take(pdmtFile_copyPathName(reference)), "/a/b/y.tif");
  char text[] = "/p/q";
  EXPECT_EQ(Take(pdmtFile_createPathName(ZQAtomFromString("Cstring"), text)), "/p/q");
  EXPECT_EQ(pdmtFile_createPathName(ZQAtomFromString("DIPath"), text), nullptr);
  EXPECT_EQ(pdmtFile_getFileSysName(), ZQAtomFromString("Unix"));
  EXPECT_EQ(pdmtFile_getStorageFreeSpace(), 0x3000000);
}

TEST_F(ZQFileTest, TemporaryNamesAreFreshFilesInAPrivateFolderOrBesideThePath) {
  std::string inTmp = Take(pdmtFile_getTempPathName(nullptr));
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string base = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  ASSERT_EQ(inTmp.rfind(base + "/fetchora-", 0), 0u) << inTmp;
  std::string folder = inTmp.substr(0, inTmp.rfind('/'));
  EXPECT_EQ(inTmp.substr(folder.size() + 1, 4), "Ftmp");
  EXPECT_EQ(inTmp.size() - folder.size() - 1, 10u);
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(inTmp.c_str(), &st), 0);  // claimed on disk
  std::string second = Take(pdmtFile_getTempPathName(nullptr));
  EXPECT_NE(second, inTmp);
  EXPECT_EQ(second.substr(0, folder.size()), folder);
  unlink(inTmp.c_str());
  unlink(second.c_str());

  std::string target = dir + "/photo.jpg";
  std::string beside = Take(pdmtFile_getTempPathName(target.data()));
  EXPECT_EQ(beside.substr(0, dir.size() + 5), dir + "/Ftmp");
  EXPECT_EQ(access(beside.c_str(), F_OK), 0);
}

TEST_F(ZQFileTest, SameFileNeedsTheSameLastNameAndTheSameInode) {
  std::string a = Make("a.jpg", "x");
  std::string sub = dir + "/sub";
  mkdir(sub.c_str(), 0700);
  std::string linkSameName = sub + "/a.jpg";
  std::string linkOtherName = dir + "/b.jpg";
  ASSERT_EQ(link(a.c_str(), linkSameName.c_str()), 0);
  ASSERT_EQ(link(a.c_str(), linkOtherName.c_str()), 0);
  EXPECT_EQ(pdmtFile_isSameFile(nullptr, a.data(), linkSameName.data()), 1);
  EXPECT_EQ(pdmtFile_isSameFile(nullptr, a.data(), linkOtherName.data()), 0);
  std::string missing = sub + "/missing.jpg";
  EXPECT_EQ(pdmtFile_isSameFile(nullptr, missing.data(), missing.data()), 0);
  EXPECT_EQ(pdmtFile_isSameFile(nullptr, a.data(), nullptr), 0);

  EXPECT_EQ(pdmtFile_rename(nullptr, linkOtherName.data(), missing.data()), 0);
  EXPECT_EQ(pdmtFile_remove(missing.data()), 0);
  EXPECT_EQ(pdmtFile_remove(missing.data()), -1);
}

// A descriptor as the layer keeps it, for a file opened through the default file system.
ZQFileDesc* Register(const std::string& path) {
  auto* fd = static_cast<ZQFileDesc*>(_os_calloc(1, sizeof(ZQFileDesc)));
  fd->fileSys = ZQGetDefaultFileSys();
  fd->pathName = pdmtFile_copyPathName(const_cast<char*>(path.c_str()));
  EXPECT_EQ(pdmtFile_open(fd->pathName, 1, &fd->file), 0);
  fd->ranges = ZQListNew(0);
  ZQListInsert(gFileDescs, 0, fd);
  return fd;
}

TEST_F(ZQFileTest, DescriptorsCloseAndRemove) {
  std::string kept = Make("kept.bin", "1");
  std::string gone = Make("gone.bin", "2");
  ZQFileDesc* keptFd = Register(kept);
  ZQFileDesc* goneFd = Register(gone);
  EXPECT_EQ(ZQFileGetFileSys(keptFd), ZQGetDefaultFileSys());
  EXPECT_EQ(Take(ZQFileAcquirePathName(keptFd)), kept);

  EXPECT_EQ(ZQFileCloseRemove(goneFd), 0);
  EXPECT_EQ(debugCosFileErr, 0);
  EXPECT_NE(access(gone.c_str(), F_OK), 0);
  EXPECT_EQ(ZQListCount(gFileDescs), 1);

  EXPECT_EQ(ZQFileClose(keptFd), 0);
  EXPECT_EQ(access(kept.c_str(), F_OK), 0);
  EXPECT_EQ(ZQListCount(gFileDescs), 0);

  // Shut-down closes what is still open.
  Register(kept);
  ZQFileShutdown();
  EXPECT_EQ(gFileDescs, nullptr);
  ZQFileInitialize();
  EXPECT_EQ(ZQListCount(gFileDescs), 0);
}

TEST_F(ZQFileTest, CloseRemoveOfAFileThatWillNotCloseKeepsIt) {
  std::string path = Make("busy.bin", "x");
  ZQFileDesc* fd = Register(path);
  close(static_cast<int>(fd->file));  // the close through the file system now fails
  EXPECT_EQ(ZQFileCloseRemove(fd), kZQErrFileSystemBase + EBADF);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

TEST_F(ZQFileTest, ClosingMisusedDescriptorsIsAnAssertionFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZQFileClose(nullptr), "fdP != NULL");
  ZQFileDesc yielding = {};
  yielding.fileSys = ZQGetDefaultFileSys();
  yielding.isYielding = 1;
  EXPECT_DEATH(ZQFileClose(&yielding), "fdP->isYielding == 0");
}

}  // namespace
