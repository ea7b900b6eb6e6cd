//===- platform/tests/PlatUserFolderTests.cpp - The user's own folders ----===//

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/PlatFS.h"
#include "platform/sys/FourCC.h"

namespace fs = plat::fs;
using plat::FourCC;

namespace {

/// Points HOME and XDG_CONFIG_HOME into a fresh folder; puts both back.
class UserFolders : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char pattern[] = "/tmp/kelvra-userdirs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fRoot = pattern;
    Save("HOME", fHome);
    Save("XDG_CONFIG_HOME", fConfig);
    ::setenv("HOME", (fRoot + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (fRoot + "/config").c_str(), 1);
    // Only the two parent folders are made, so Desktop, Documents and Pictures are missing when a
    // test starts.
    std::filesystem::create_directories(fRoot + "/home");
    std::filesystem::create_directories(fRoot + "/config");
  }
  void TearDown() override {
    Restore("HOME", fHome);
    Restore("XDG_CONFIG_HOME", fConfig);
    std::filesystem::remove_all(fRoot);
  }
  // The temporary stream closes at the end of the statement, so the list is on disk before
  // FindFolder looks for it. A second call would replace the first text.
  void WriteUserDirs(const std::string& text) {
    std::ofstream(fRoot + "/config/user-dirs.dirs") << text;
  }
  // The flag tells an unset variable from an empty one, and the value is copied because a later
  // setenv may invalidate getenv's pointer.
  static void Save(const char* name, std::pair<bool, std::string>& slot) {
    const char* v = std::getenv(name);
    slot = {v != nullptr, v ? v : ""};
  }
  // A variable that was unset is removed again rather than left behind empty.
  static void Restore(const char* name, const std::pair<bool, std::string>& slot) {
    slot.first ? (void)::setenv(name, slot.second.c_str(), 1) : (void)::unsetenv(name);
  }

  std::string fRoot;
  std::pair<bool, std::string> fHome, fConfig;
};

TEST_F(UserFolders, WithoutAFolderListTheyAreTheUsualFoldersOfHome) {
  const std::pair<uint32_t, const char*> cases[] = {{FourCC("desk"), "/home/Desktop"},
                                                    {FourCC("docs"), "/home/Documents"},
                                                    {FourCC("pdoc"), "/home/Pictures"}};
  for (const auto& [type, path] : cases) {
    fs::Ref ref;
    // Asked not to create, the lookup reports the missing folder; the next call makes it.
    EXPECT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, type, false, ref), fs::kFnfErr) << path;
    ASSERT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, type, true, ref), 0) << path;
    EXPECT_EQ(ref.path, fRoot + path);
    struct stat st;
    ASSERT_EQ(::stat(ref.path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << path << " is made private";
  }
}

TEST_F(UserFolders, TheFolderListNamesThemRelativeToHomeOrAbsolutely) {
  std::filesystem::create_directories(fRoot + "/elsewhere/Bilder");
  WriteUserDirs("# written by the desktop\n"
                "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                "  XDG_PICTURES_DIR=\"" +
                fRoot +
                "/elsewhere/Bilder/\"\n"
                "XDG_DOCUMENTS_DIR=relative/ignored\n"
                "XDG_DOCUMENTS_DIRX=\"$HOME/Wrong\"\n");
  fs::Ref ref;
  ASSERT_EQ(fs::FindFolder(fs::kUserDomain, FourCC("desk"), true, ref), 0);
  EXPECT_EQ(ref.path, fRoot + "/home/Schreibtisch");
  ASSERT_EQ(fs::FindFolder(fs::kUserDomain, FourCC("pdoc"), true, ref), 0);
  // Leading spaces before the name are accepted, and the slash at the end of the value is dropped.
  EXPECT_EQ(ref.path, fRoot + "/elsewhere/Bilder");
  ASSERT_EQ(fs::FindFolder(fs::kUserDomain, FourCC("docs"), true, ref), 0);
  // Neither documents line counts: one value is not absolute, and the other name merely begins
  // with the right one. The default under HOME is used, not "relative/ignored" or "Wrong".
  EXPECT_EQ(ref.path, fRoot + "/home/Documents");
}

TEST_F(UserFolders, TheCurrentUserFolderComesFromThePasswordDatabase) {
  struct passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  fs::Ref expected;
  // MakeRef gives the account's folder the same path form as FindFolder's answer, so the two can
  // be compared.
  if (fs::MakeRef(entry->pw_dir, expected, nullptr) != 0)
    GTEST_SKIP() << "the account's home folder does not exist here";
  fs::Ref ref;
  // Creation is off, so the test makes nothing in the real account. HOME points into the temporary
  // folder here, so an answer taken from it would differ.
  ASSERT_EQ(fs::FindFolder(fs::kUserDomain, FourCC("cusr"), false, ref), 0);
  EXPECT_EQ(ref.path, expected.path) << "HOME is not read";
}

} // namespace
