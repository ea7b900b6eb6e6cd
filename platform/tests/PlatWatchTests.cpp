//===- platform/tests/PlatWatchTests.cpp ----------------------------------===//
//
// Tests of folder change subscriptions: refused watches, two subscriptions
// of one folder sharing the kernel's watch, coalesced reads, a folder
// that goes away ending its subscription, and which subscriptions see
// every change.
//
//===----------------------------------------------------------------------===//
#include "platform/fs/PlatWatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PlatWatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/platwatchXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + fRoot + "'").c_str()); }

  void Touch(const std::string& leaf) { ::close(::open((fRoot + "/" + leaf).c_str(), O_CREAT | O_WRONLY, 0644)); }

  std::string fRoot;
};

TEST_F(PlatWatchTest, RefusesWhatIsNotAFolder) {
  Touch("file");
  plat::fs::WatchRef ref;
  EXPECT_NE(plat::fs::SubscribeFolder(fRoot + "/file", [](uint32_t, const std::vector<std::string>&) {}, ref), 0);
  EXPECT_FALSE(ref);
  EXPECT_NE(plat::fs::SubscribeFolder(fRoot + "/missing", [](uint32_t, const std::vector<std::string>&) {}, ref), 0);
  EXPECT_FALSE(plat::fs::IsSubscriptionActive(ref));
}

TEST_F(PlatWatchTest, SharedWatchCoalescedAndEnded) {
  std::vector<uint32_t> a, b;
  std::vector<std::string> written;
  plat::fs::WatchRef ra, rb;
  ASSERT_EQ(plat::fs::SubscribeFolder(
                fRoot,
                [&](uint32_t f, const std::vector<std::string>& names) {
                  a.push_back(f);
                  written = names;
                },
                ra),
            0);
  ASSERT_EQ(plat::fs::SubscribeFolder(fRoot + "/", [&](uint32_t f, const std::vector<std::string>&) { b.push_back(f); }, rb), 0);
  // A temporary folder lies on a local disk or in memory.
  EXPECT_TRUE(plat::fs::IsSubscriptionComplete(ra));
  Touch("one");
  Touch("two");
  ::chmod((fRoot + "/two").c_str(), 0600);
  plat::fs::DeliverFolderChanges();
  // Written and closed, or changed in its permissions: named once each.
  const uint32_t both = plat::fs::kWatchChanged | plat::fs::kWatchWritten;
  EXPECT_EQ(a, std::vector<uint32_t>{both});
  EXPECT_EQ(b, std::vector<uint32_t>{both});
  EXPECT_EQ(written, (std::vector<std::string>{"one", "two"}));

  plat::fs::CancelSubscription(rb); // the other keeps the kernel's watch
  plat::fs::CancelSubscription(rb);
  EXPECT_FALSE(plat::fs::IsSubscriptionComplete(rb));
  Touch("three");
  plat::fs::DeliverFolderChanges();
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(b.size(), 1u);
  EXPECT_EQ(written, std::vector<std::string>{"three"});
  // A new name alone (made, not written) and a removal name nothing.
  ::mkdir((fRoot + "/sub").c_str(), 0755);
  ::unlink((fRoot + "/one").c_str());
  plat::fs::DeliverFolderChanges();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a.back(), plat::fs::kWatchChanged);
  EXPECT_TRUE(written.empty());

  std::system(("rm -rf '" + fRoot + "'").c_str());
  plat::fs::DeliverFolderChanges();
  ASSERT_EQ(a.size(), 4u);
  EXPECT_TRUE(a.back() & plat::fs::kWatchGone);
  EXPECT_TRUE(a.back() & plat::fs::kWatchEnded);
  EXPECT_FALSE(plat::fs::IsSubscriptionActive(ra));
  EXPECT_FALSE(plat::fs::IsSubscriptionComplete(ra));
}

TEST_F(PlatWatchTest, AFolderOnAFileSystemNotKnownAsLocalIsNotFullySeen) {
  // The kernel's process file system: watched, but its changes do not
  // all pass through notifications, like a network file system's.
  plat::fs::WatchRef ref;
  ASSERT_EQ(plat::fs::SubscribeFolder("/proc", [](uint32_t, const std::vector<std::string>&) {}, ref), 0);
  EXPECT_TRUE(plat::fs::IsSubscriptionActive(ref));
  EXPECT_FALSE(plat::fs::IsSubscriptionComplete(ref));
  plat::fs::CancelSubscription(ref);
}

} // namespace
