//===- core/services/tests/CacheBuildPathsTests.cpp -----------------------===//
//
// Tests of the folder labels of a cache build, the mount roots it does not
// enter and the folders it builds once.
//
//===----------------------------------------------------------------------===//
#include "core/services/CacheBuildPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

CString C(const std::string& s) { return CString::FromUTF8(s); }

TEST(CacheBuildPaths, FolderLabels) {
  // With the root Trip under /home/u/Pictures, the path /home/u/Pictures/Trip/Day 1 loses the
  // parent and its slash, which leaves Trip/Day 1. A trailing slash on the parent or the path does
  // not show in the label. A path equal to the parent falls back to the folder's name, while a
  // path outside the parent, or one below a root that is a volume, is kept whole.
  struct Case {
    bool isRoot, rootIsVolume;
    const char* parent;
    const char* name;
    const char* path;
    const char* label;
  } cases[] = {
      {true, false, "/home/u/Pictures", "Trip", "/home/u/Pictures/Trip", "Trip"},
      {false, false, "/home/u/Pictures", "Day 1", "/home/u/Pictures/Trip/Day 1", "Trip/Day 1"},
      {false, false, "/home/u/Pictures/", "Raw", "/home/u/Pictures/Trip/Day 1/Raw/",
       "Trip/Day 1/Raw"},
      {false, false, "/home/u/Pictures", "Pictures", "/home/u/Pictures", "Pictures"},
      {false, true, "/", "DCIM", "/media/card/DCIM", "/media/card/DCIM"},
      {false, false, "/elsewhere", "x", "/other/x", "/other/x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        BuildFolderLabel(c.isRoot, C("Trip"), c.rootIsVolume, C(c.parent), C(c.name), C(c.path))
            .UTF8String(),
        c.label)
        << c.path;
}

TEST(CacheBuildPaths, OtherMountsAreNotEntered) {
  MountRoots mounts;
  // Needs /proc to be a mount point of its own, as it is on Linux.
  EXPECT_TRUE(mounts.IsOtherMountRoot("/proc", "/"));
  EXPECT_FALSE(mounts.IsOtherMountRoot("/", "/")) << "the build's own root";
  char path[] = "/tmp/kelvra-mounts-XXXXXX";
  ASSERT_NE(::mkdtemp(path), nullptr);
  const std::string sub = std::string(path) + "/sub";
  ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
  // A plain folder below the build's root is no mount point, so the build may enter it.
  EXPECT_FALSE(mounts.IsOtherMountRoot(sub, path));
  ::rmdir(sub.c_str());
  ::rmdir(path);
}

TEST(CacheBuildPaths, EachFolderIsBuiltOnce) {
  char path[] = "/tmp/kelvra-visited-XXXXXX";
  ASSERT_NE(::mkdtemp(path), nullptr);
  const std::string dir = path, link = dir + "/loop";
  ASSERT_EQ(::symlink(dir.c_str(), link.c_str()), 0); // a cycle back to the top
  VisitedFolders visited;
  EXPECT_TRUE(visited.FirstVisit(dir));
  // The link is spelled differently but leads to the folder already recorded, so the spelling of a
  // path does not make it a new folder.
  EXPECT_FALSE(visited.FirstVisit(link));
  EXPECT_FALSE(visited.FirstVisit(dir + "/loop/loop"));
  // A path that does not exist answers false as well, although it was not seen before.
  EXPECT_FALSE(visited.FirstVisit(dir + "/missing"));
  ::unlink(link.c_str());
  ::rmdir(path);
}

} // namespace
