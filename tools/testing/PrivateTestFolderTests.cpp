// PrivateTestFolderTests.cpp - the private folder a test process runs in.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PrivateTestFolder.h"

namespace {

// Checks the private folder from three sides: the environment of this process, a forked child that
// joins the folder, and a fresh run of the same program that must make and remove one of its own.
// For the last, the binary plays two parts: with the variable below set, the initializer of
// kProbed reports its folder and exits before main, so no test runs there.
constexpr const char* kProbe = "KELVRA_TEST_FOLDER_PROBE";

// Run with KELVRA_TEST_FOLDER_PROBE set to a file, the program writes its
// folder there, leaves a folder inside it that nobody may enter, and exits.
const bool kProbed = [] {
  if (const char* out = std::getenv(kProbe)) {
    // Never null here: TestMain.cpp's priority 101 constructor has set the variable before this
    // initializer runs, or ended the program.
    const std::string root = std::getenv("KELVRA_TEST_ROOT");
    std::ofstream(out) << root;
    const std::string locked = root + "/tmp/locked";
    ::mkdir(locked.c_str(), 0700);
    // Written while the folder is still open, so that removal has to regain access to a folder
    // that is not empty.
    std::ofstream(locked + "/file") << "x";
    ::chmod(locked.c_str(), 0);
    // std::exit, not _Exit: the folder is removed by an atexit handler.
    std::exit(0);
  }
  return false;
}();

bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat makes a symbolic link fail, even one to a good folder. The mode must be exactly 0700, so
  // a folder its owner cannot enter fails too.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0777) == 0700;
}

std::string Root() {
  const char* root = std::getenv("KELVRA_TEST_ROOT");
  return root != nullptr ? root : "";
}

TEST(PrivateTestFolder, EveryFolderOfTheProcessLiesInItsOwnPrivateFolder) {
  const std::string root = Root();
  ASSERT_TRUE(IsPrivateFolder(root)) << root;
  const struct {
    const char* variable;
    const char* leaf;
  } cases[] = {{"TMPDIR", "/tmp"},           {"HOME", "/home"},          {"XDG_CACHE_HOME", "/cache"},
               {"XDG_CONFIG_HOME", "/config"}, {"XDG_DATA_HOME", "/data"}, {"XDG_STATE_HOME", "/state"},
               {"XDG_RUNTIME_DIR", "/runtime"}};
  for (const auto& c : cases) {
    const char* value = std::getenv(c.variable);
    ASSERT_NE(value, nullptr) << c.variable;
    EXPECT_EQ(std::string(value), root + c.leaf) << c.variable;
    EXPECT_TRUE(IsPrivateFolder(value)) << c.variable;
  }
}

// KELVRA_TEST_ROOT is set, so the child gets the same path back without making anything. It
// inherits the registered removal as well, which must do nothing under its different process id.
TEST(PrivateTestFolder, AForkedChildJoinsTheFolderAndLeavesItBehind) {
  const std::string root = Root();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    std::exit(kelvra_testing::EnterPrivateTestFolder() == root ? 0 : 1); // runs the exit handlers
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(IsPrivateFolder(root));
}

TEST(PrivateTestFolder, AProgramOutsideATestRunMakesItsOwnFolderAndRemovesItAtExit) {
  const std::string out = std::string(std::getenv("TMPDIR")) + "/probe";
  char self[4096] = {};
  // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string command =
      std::string("env -u KELVRA_TEST_ROOT ") + kProbe + "='" + out + "' '" + self + "'";
  // Zero means that the probe ran and exited by its own std::exit(0). TMPDIR is still inherited,
  // so its folder is made inside this process's tmp.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out);
  const std::string made((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(made.empty());
  EXPECT_NE(made, Root());
  struct stat st;
  EXPECT_NE(::lstat(made.c_str(), &st), 0) << made << " is left behind";
}

} // namespace
