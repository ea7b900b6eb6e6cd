// Swap files: private folders, new unlinked files, no following of links.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/mem/PlatSwap.h"

namespace {

// Makes a 0700 folder whose path carries the process id, so that runs side by side do not share
// one. The calling test removes it.
std::string Scratch(const char* name) {
  std::string path = ::testing::TempDir() + "wd1-swap-" + name + "-" + std::to_string(::getpid());
  ::mkdir(path.c_str(), 0700);
  return path;
}

} // namespace

TEST(PlatSwap, FilesAreNewPrivateAndUnlinked) {
  const std::string folder = Scratch("files");
  int fd = -1;
  ASSERT_EQ(plat::OpenSwapFile(folder, "120_TVM_0", fd), 0);
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No directory entry is left, so the file lives only as long as something holds it open.
  EXPECT_EQ(st.st_nlink, 0u);
  EXPECT_NE(::access((folder + "/120_TVM_0").c_str(), F_OK), 0);
  ASSERT_EQ(plat::SwapSetLength(fd, 1 << 20), 0);
  const char text[] = "tile";
  // sizeof text is 5, the closing null included, which lets back be compared as a C string.
  ASSERT_EQ(plat::SwapWrite(fd, 4096, sizeof text, text), 0);
  char back[sizeof text] = {};
  ASSERT_EQ(plat::SwapRead(fd, 4096, sizeof back, back), 0);
  EXPECT_STREQ(back, "tile");
  // The read asks for bytes 1048574 to 1048577 of a file of 1048576 bytes. Two of them exist, and
  // a partial read counts as a failure.
  EXPECT_NE(plat::SwapRead(fd, (1 << 20) - 2, 4, back), 0); // past the end
  plat::SwapClose(fd);

  // A name already taken, even by a link to elsewhere, is refused and the
  // link's target is left alone.
  const std::string target = folder + "/target";
  int t = ::open(target.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(t, 0);
  ::write(t, "keep", 4);
  ::close(t);
  ASSERT_EQ(::symlink(target.c_str(), (folder + "/taken").c_str()), 0);
  EXPECT_NE(plat::OpenSwapFile(folder, "taken", fd), 0);
  // fd still held the number of the closed file, so the failed open has to overwrite it.
  EXPECT_EQ(fd, -1);
  struct stat ts;
  ASSERT_EQ(::stat(target.c_str(), &ts), 0);
  EXPECT_EQ(ts.st_size, 4);
  EXPECT_NE(plat::OpenSwapFile(folder, "../escape", fd), 0);
  std::filesystem::remove_all(folder);
}

TEST(PlatSwap, FoldersMustBePrivate) {
  const std::string top = Scratch("volume");
  std::string folder;
  ASSERT_EQ(plat::MakeSwapFolder(top, folder), 0);
  EXPECT_EQ(folder, top + "/.kelvra-swap-" + std::to_string(::getuid()));
  EXPECT_EQ(plat::MakeSwapFolder(top, folder), 0); // already there
  ::chmod(folder.c_str(), 0755);
  // An existing folder with open mode bits is refused, not tightened.
  EXPECT_NE(plat::MakeSwapFolder(top, folder), 0);
  const std::string other = Scratch("linked");
  // The link leads back to its own 0700 folder, so owner and mode give no ground for refusal and
  // only the link itself does.
  ASSERT_EQ(
      ::symlink(other.c_str(), (other + "/.kelvra-swap-" + std::to_string(::getuid())).c_str()), 0);
  EXPECT_NE(plat::CheckPrivateFolder(other + "/.kelvra-swap-" + std::to_string(::getuid())), 0);
  std::filesystem::remove_all(top);
  std::filesystem::remove_all(other);
}
