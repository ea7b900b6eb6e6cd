//===- platform/tests/PlatCreationDateTests.cpp ---------------------------===//
//
// A replaced file keeps its creation date and permissions through
// SetCatalogInfo, although Linux cannot set a birth time.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/fs/PlatFS.h"

namespace fs = plat::fs;

namespace {

// Replaces a file by renaming another over it, then checks that SetCatalogInfo brings back the
// creation date and mode saved beforehand. Each test works in a temporary folder of its own, which
// TearDown removes. Paths come from Write and are turned into refs anew for each call, so a read
// after the rename sees the file now at that path. The date is followed down to the extended
// attribute that holds it, and to its removal.
class PlatCreationDate : public ::testing::Test {
protected:
  void SetUp() override {
    std::string templ = std::filesystem::temp_directory_path().string() + "/platcd-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    char real[PATH_MAX];
    // mkdtemp fills in the X's in place; realpath then resolves symbolic links, so fRoot is the
    // folder's real path.
    ASSERT_NE(::realpath(templ.c_str(), real), nullptr);
    fRoot = real;
  }
  void TearDown() override { std::filesystem::remove_all(fRoot); }

  std::string Write(const std::string& leaf, const std::string& bytes) {
    const std::string path = fRoot + "/" + leaf;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::Ref RefOf(const std::string& path) {
    fs::Ref ref;
    EXPECT_EQ(fs::MakeRef(path.c_str(), ref, nullptr), 0);
    return ref;
  }
  uint64_t CreationDate(const std::string& path) {
    fs::CatalogInfo info;
    EXPECT_EQ(fs::GetCatalogInfo(RefOf(path), fs::kCatInfoCreateDate, &info, nullptr, nullptr), 0);
    return info.createDate;
  }

  std::string fRoot;
};

TEST_F(PlatCreationDate, AReplacedFileKeepsTheDateAndModeGiven) {
  const std::string path = Write("photo.jpg", "old");
  // The probe finds out whether this file system takes user attributes, without which the date
  // can't be kept. The probed file is itself replaced later.
  if (::setxattr(path.c_str(), "user.probe", "1", 1, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here";
  ::chmod(path.c_str(), 0640);
  fs::CatalogInfo saved;
  ASSERT_EQ(fs::GetCatalogInfo(RefOf(path), fs::kCatInfoCreateDate | fs::kCatInfoPermissions,
                               &saved, nullptr, nullptr),
            0);
  // An old creation date, as a file copied from a camera card has.
  saved.createDate = fs::DateFromUnix(1236434709, 0);

  // A rewrite renames a new file over the old one: a new birth time.
  const std::string temp = Write(".photo.jpg.new", "new");
  ::chmod(temp.c_str(), 0600);
  ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
  // Were the new file's date already the saved one, the equality checked after SetCatalogInfo
  // would prove nothing.
  ASSERT_NE(CreationDate(path), saved.createDate);

  ASSERT_EQ(fs::SetCatalogInfo(RefOf(path), fs::kCatInfoCreateDate | fs::kCatInfoPermissions, saved),
            0);
  EXPECT_EQ(CreationDate(path), saved.createDate);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions, which must be 0640 again and not
  // the new file's 0600.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  unsigned char kept[8];
  EXPECT_EQ(::getxattr(path.c_str(), "user.kelvra.creationDate", kept, sizeof kept), 8);

  // Giving the file its own date back removes the attribute.
  fs::CatalogInfo own;
  ::removexattr(path.c_str(), "user.kelvra.creationDate");
  // With the attribute gone, this reads the file's own birth date. The saved date is then set once
  // more, so that there is an attribute for the last call to remove.
  const uint64_t birth = CreationDate(path);
  ASSERT_EQ(fs::SetCatalogInfo(RefOf(path), fs::kCatInfoCreateDate, saved), 0);
  own.createDate = birth;
  ASSERT_EQ(fs::SetCatalogInfo(RefOf(path), fs::kCatInfoCreateDate, own), 0);
  EXPECT_EQ(CreationDate(path), birth);
  EXPECT_LT(::getxattr(path.c_str(), "user.kelvra.creationDate", kept, sizeof kept), 0);
}

} // namespace
