//===- platform/tests/PlatSingleInstanceTests.cpp -------------------------===//

#include "platform/app/PlatSingleInstance.h"
#include "platform/loop/PlatLoop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

struct PrivateFolder {
  PrivateFolder() {
    char base[] = "/tmp/plat-single-XXXXXX";
    path = ::mkdtemp(base);
  }
  ~PrivateFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

// Also in a folder whose socket path is too long for a socket address.
class SingleInstanceIn : public ::testing::TestWithParam<int> {};

TEST_P(SingleInstanceIn, ALaterCopyHandsItsMessageToTheRunningOne) {
  plat::RunCurrentEventLoop(plat::kEventDurationNoWait); // the main loop, made as a program makes it
  PrivateFolder top;
  const std::string folder = GetParam() > 0 ? top.path + "/" + std::string(size_t(GetParam()), 'd') : top.path;
  std::filesystem::create_directories(folder);
  plat::app::SingleInstance first("org.example.single", folder);
  EXPECT_FALSE(first.IsRunning());
  EXPECT_FALSE(first.SendMessage("nobody", 100)) << "the first copy has nobody to ask";
  std::string received;
  ASSERT_TRUE(first.Listen([&](const std::string& message) { received = message; }));
  ASSERT_TRUE(first.IsListening());

  std::atomic<int> answered{-1};
  std::thread later([&] {
    plat::app::SingleInstance second("org.example.single", folder);
    const bool running = second.IsRunning();
    answered = running && second.SendMessage(std::string("come forward\0!", 14), 60000) ? 1 : 0;
    // The running copy keeps its lock: a later copy never becomes a listener.
    if (second.Listen([](const std::string&) {}))
      answered = 2;
  });
  while (answered.load() < 0)
    plat::RunCurrentEventLoop(0.01);
  later.join();
  // The answer goes out before the message is handed on.
  for (int turn = 0; turn < 100 && received.empty(); ++turn)
    plat::RunCurrentEventLoop(0.01);
  EXPECT_EQ(answered.load(), 1);
  EXPECT_EQ(received, std::string("come forward\0!", 14));
}

INSTANTIATE_TEST_SUITE_P(Folders, SingleInstanceIn, ::testing::Values(0, 120));

TEST(PlatSingleInstance, TheUserFolderIsPrivate) {
  PrivateFolder tmp;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string keep = saved ? saved : "";
  const char* savedTmp = std::getenv("TMPDIR");
  const std::string keepTmp = savedTmp ? savedTmp : "";
  // A runtime folder others may read is not used; the fallback is made 0700.
  ::chmod(tmp.path.c_str(), 0755);
  ::setenv("XDG_RUNTIME_DIR", tmp.path.c_str(), 1);
  ::setenv("TMPDIR", tmp.path.c_str(), 1);
  const std::string folder = plat::app::SingleInstance::UserFolder("single-test");
  EXPECT_EQ(folder, tmp.path + "/single-test-" + std::to_string(::geteuid()));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(tmp.path.c_str(), 0700);
  EXPECT_EQ(plat::app::SingleInstance::UserFolder("single-test"), tmp.path);
  saved ? ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
  savedTmp ? ::setenv("TMPDIR", keepTmp.c_str(), 1) : ::unsetenv("TMPDIR");
}

} // namespace
