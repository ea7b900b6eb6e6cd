//===- common/tests/TestFolder.h ------------------------------------------===//
//
// A private folder per test, with the desktop's folders (data, config, cache,
// runtime, home) pointed inside one process-wide private folder, so no test
// touches the real home, trash or temporary folder.
//
//===----------------------------------------------------------------------===//
#ifndef COMMON_TESTS_TESTFOLDER_H
#define COMMON_TESTS_TESTFOLDER_H

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/text/CString.h"

namespace common_test {

// The initialiser runs once, at the first call, and the variables it sets hold for the rest of the
// process. Code that looks up a desktop folder before that call gets the real one.
inline const std::string& SandboxRoot() {
  // Kept alive past the exit handler that removes it.
  static const std::string& root = *new std::string([] {
    std::string templ = std::filesystem::temp_directory_path().string() + "/common-tests-XXXXXX";
    // mkdtemp fills in the X's in place. Without the folder the process stops, since HOME would
    // still be the real one.
    if (::mkdtemp(templ.data()) == nullptr)
      std::abort();
    char real[PATH_MAX];
    // Links in the temporary path are resolved, so that paths built by the tests match those that
    // come back resolved.
    std::string base = ::realpath(templ.c_str(), real) ? real : templ;
    for (const char* sub : {"/data", "/config", "/cache", "/run", "/home"})
      ::mkdir((base + sub).c_str(), 0700);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    ::setenv("HOME", (base + "/home").c_str(), 1);
    // By the time the handler runs the static is set, so this inner call just returns the path.
    std::atexit([] { std::filesystem::remove_all(SandboxRoot()); });
    return base;
  }());
  return root;
}

class TestFolder : public ::testing::Test {
protected:
  void SetUp() override {
    std::string templ = SandboxRoot() + "/t-XXXXXX";
    // A failure here makes the framework skip the test body.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    fRoot = templ;
  }
  // A folder is listed before its contents, so its mode is opened before the iterator has to enter
  // it. Links are skipped because chmod would change their targets. Errors go to ec and do not
  // fail the test.
  void TearDown() override {
    std::error_code ec;
    // Locked items are opened up so that the folder can go.
    for (auto it = std::filesystem::recursive_directory_iterator(fRoot, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (!it->is_symlink())
        ::chmod(it->path().c_str(), it->is_directory() ? 0700 : 0600);
    std::filesystem::remove_all(fRoot, ec);
  }

  std::string Path(const std::string& leaf) const { return fRoot + "/" + leaf; }
  std::string Write(const std::string& leaf, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned. The parent folder must already exist.
    std::ofstream(Path(leaf), std::ios::binary) << bytes;
    return Path(leaf);
  }
  std::string Folder(const std::string& leaf) const {
    std::filesystem::create_directories(Path(leaf));
    return Path(leaf);
  }
  // A file that cannot be opened reads as empty, just like an empty one; There() tells them apart.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool There(const std::string& path) {
    // lstat does not follow links, so a link whose target is gone still counts as there.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  static Tarvo::CString S(const std::string& s) {
    Tarvo::CString out;
    out.AssignUTF8(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    return out;
  }
  static std::string B(const Tarvo::CString& s) {
    return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                     : std::string();
  }

  std::string fRoot;
};

} // namespace common_test

#endif
