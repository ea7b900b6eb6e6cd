// Tests of the data folder rules: fresh folders, moving aside, refusing
// folders that are not ours, the reset request, and custom locations.
#include "core/cachedb/StoreFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "StoreTestSupport.h"
#include "core/cachedb/StoreMessages.h"
#include "core/nodes/MessageData.h"

namespace KelvraCore::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, named after the test, under the root that the environment
// made. Tests can therefore compare the whole listing of base without seeing what another test
// left.
class StoreFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    base = TestRoot() + "/folders-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(base);
  }
  void TearDown() override {
    // With an error code, remove_all reports failure through it instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
  // Directory iteration has no set order, so the names are sorted. Tests may then index them:
  // "data" comes before any "data-..." because a prefix sorts first.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(base))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string base;
};

TEST_F(StoreFoldersTest, OursIsMovedAsideAndReplaced) {
  std::string data = base + "/data";
  ASSERT_TRUE(StoreFolders::Reinstall(data));
  EXPECT_TRUE(StoreFolders::IsComplete(data));
  EXPECT_TRUE(StoreFolders::IsOurs(data));
  // A marker: wherever keep.txt turns up later is where the old folder went.
  std::ofstream(data + "/keep.txt") << "x";
  // fs::remove takes away only a file or an empty folder and throws on a full one, so this step
  // also relies on mysql being empty after a fresh install.
  fs::remove(data + "/mysql");
  EXPECT_FALSE(StoreFolders::IsComplete(data));

  ASSERT_TRUE(StoreFolders::Reinstall(data));
  std::vector<std::string> names = Entries();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "data");
  EXPECT_EQ(names[1].rfind("data-", 0), 0u);
  // The time of the move is not known here, so only the prefix and the length are checked: 5
  // characters for "data-", 8 for the day, a dash and 6 for the time make 20.
  EXPECT_EQ(names[1].size(), std::string("data-20240131-142502").size());
  // Nothing was deleted: the old folder keeps its files.
  EXPECT_TRUE(fs::exists(base + "/" + names[1] + "/keep.txt"));
  EXPECT_FALSE(fs::exists(data + "/keep.txt"));

  // Twice in one second: a second dated name.
  ASSERT_TRUE(StoreFolders::Reinstall(data));
  ASSERT_TRUE(StoreFolders::Reinstall(data));
  // data, the folder moved aside earlier and one more for each of the two calls above make 4. Had
  // two moves within one second ended up under one name, there would be fewer.
  EXPECT_GE(Entries().size(), 4u);
}

TEST_F(StoreFoldersTest, FolderNotOursIsRefusedUntouched) {
  std::string data = base + "/data";
  fs::create_directories(data + "/mine");
  std::ofstream(data + "/notes.txt") << "user data";
  EXPECT_FALSE(StoreFolders::Reinstall(data));
  EXPECT_TRUE(fs::exists(data + "/notes.txt"));
  EXPECT_TRUE(fs::exists(data + "/mine"));
  // The listing holds nothing but data, so the refusal came before any move to a dated name.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"data"}));
}

TEST_F(StoreFoldersTest, AFreshFolderLeftUnfinishedIsReplacedAndAnythingMoreRefused) {
  const std::string data = base + "/data";
  const struct {
    const char* what;
    std::vector<const char*> folders, files;
    bool replaced;
  } cases[] = {
      {"nothing in it", {}, {}, true},
      {"an empty mysql folder", {"mysql"}, {}, true},
      {"a file in mysql", {"mysql"}, {"mysql/user.frm"}, false},
      {"a file beside mysql", {"mysql"}, {"notes.txt"}, false},
      {"a folder of another name", {"photos"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(data);
    // Folders are made before files, since a file such as mysql/user.frm needs its parent to
    // exist.
    for (const char* folder : c.folders)
      fs::create_directories(data + "/" + folder);
    for (const char* file : c.files)
      std::ofstream(data + "/" + file) << "kept";
    EXPECT_EQ(StoreFolders::Reinstall(data), c.replaced);
    if (c.replaced) {
      EXPECT_TRUE(StoreFolders::IsComplete(data));
      EXPECT_TRUE(StoreFolders::IsOurs(data));
    }
    // A refused folder must keep all it had. After a replacement only mysql is expected, as the
    // fresh install has one too.
    for (const char* folder : c.folders)
      EXPECT_EQ(fs::exists(data + "/" + folder), !c.replaced || std::string(folder) == "mysql") << folder;
    for (const char* file : c.files)
      EXPECT_TRUE(fs::exists(data + "/" + file)) << file;
    // Holds for the replaced cases as well: an unfinished folder leaves no dated copy, unlike the
    // complete one that lost its mysql folder in the first test.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"data"})) << "nothing moved aside";
    fs::remove_all(data);
  }
}

// The data folder is never created here, so a request must work without it.
TEST_F(StoreFoldersTest, ResetRequestIsKeptBesideTheFolder) {
  std::string data = base + "/data";
  EXPECT_FALSE(StoreFolders::IsResetRequested(data));
  StoreFolders::RequestReset(data);
  EXPECT_TRUE(StoreFolders::IsResetRequested(data));
  StoreFolders::ClearResetRequest(data);
  EXPECT_FALSE(StoreFolders::IsResetRequested(data));
}

TEST_F(StoreFoldersTest, TableMarksAreReadFromTheIndexFileState) {
  using M = StoreFolders::TableMark;
  const std::string magic("\xfe\xfe\x07\x01", 4);
  // The 24-byte header, then the open count (high byte first) and flags.
  auto index = [&](std::string count, char flags) { return magic + std::string(20, '\0') + count + flags; };
  // The explicit lengths keep the zero bytes, which would otherwise end the literal. "\0\1" reads
  // as 0 * 256 + 1 = 1 and "\1\0" as 1 * 256 + 0 = 256, so a reader that looked at the low byte
  // alone would miss the second. A full entry is 4 + 20 + 2 + 1 = 27 bytes; cutting it to 26 loses
  // just the flags.
  const struct {
    const char* what;
    std::string bytes;
    M mark;
  } cases[] = {
      {"closed, changed since its last check", index(std::string(2, '\0'), 1), M::kClosed},
      {"left open by one writer", index(std::string("\0\1", 2), 1), M::kLeftOpen},
      {"left open by 256 writers", index(std::string("\1\0", 2), 1), M::kLeftOpen},
      {"marked crashed", index(std::string(2, '\0'), 2), M::kCrashed},
      {"crashed in its last repair", index(std::string(2, '\0'), 4), M::kCrashed},
      {"cut inside the state", index(std::string("\0\1", 2), 1).substr(0, 26), M::kUnreadable},
      {"not an index file", std::string(64, 'x'), M::kUnreadable},
  };
  for (const auto& c : cases) {
    const std::string path = base + "/T.MYI";
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the mark is read. Truncation clears the previous case from the shared path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(StoreFolders::ReadTableMark(path), c.mark) << c.what;
  }
  // A file that does not exist has its own mark, apart from one that exists but cannot be
  // understood.
  EXPECT_EQ(StoreFolders::ReadTableMark(base + "/none.MYI"), M::kMissing);
}

TEST_F(StoreFoldersTest, CustomLocations) {
  SqlStore other;
  // Missing: made, with a fresh data folder.
  std::string made = base + "/new/cache";
  // Neither "new" nor "cache" exists yet, so both levels must be made. The trailing slash is
  // dropped from the location reported next.
  EXPECT_TRUE(other.SetUpCustomLocation(C(made + "/")));
  EXPECT_EQ(S(other.GetCacheLocation()), made);
  EXPECT_TRUE(StoreFolders::IsOurs(made + "/data"));
  EXPECT_TRUE(fs::exists(made + "/data.lock"));
  // Complete: used as it is; the default path is not touched.
  std::ofstream(made + "/data/extra") << "x";
  EXPECT_TRUE(other.SetUpCustomLocation(C(made)));
  EXPECT_TRUE(fs::exists(made + "/data/extra"));
  EXPECT_EQ(S(other.GetDefaultCacheFolderPath()), "");
  // A reset request replaces it, moving the old one aside.
  StoreFolders::RequestReset(made + "/data");
  // The file "extra" tells the two outcomes apart: it survived the plain reuse above and must be
  // gone after the reset. The request is used up too, or the next start would replace the folder
  // again.
  EXPECT_TRUE(other.SetUpCustomLocation(C(made)));
  EXPECT_FALSE(fs::exists(made + "/data/extra"));
  EXPECT_FALSE(StoreFolders::IsResetRequested(made + "/data"));

  // A user's own "data" folder is not ours: refused, left as it was.
  std::string users = base + "/users";
  fs::create_directories(users + "/data");
  std::ofstream(users + "/data/thesis.txt") << "x";
  EXPECT_FALSE(other.SetUpCustomLocation(C(users)));
  EXPECT_TRUE(fs::exists(users + "/data/thesis.txt"));
  // A folder that cannot be made, and a relative path.
  std::ofstream(base + "/file") << "x";
  // The parent is a regular file, so no folder can be made below it.
  EXPECT_FALSE(other.SetUpCustomLocation(C(base + "/file/cache")));
  EXPECT_FALSE(other.SetUpCustomLocation(C("relative/cache")));
}

TEST(StoreLocationTest, UnusableCustomLocationFallsBackWithOneAlert) {
  std::string blocker = TestRoot() + "/blocker";
  std::ofstream(blocker) << "x";
  std::string rejected = blocker + "/cache";
  Tarvo::CString saved = GetCustomCacheLocation();
  SetCustomCacheLocation(C(rejected));
  // Alerts pile up over the whole program, so the test counts from here and reads the new one at
  // index before.
  size_t before = PostedAlerts().size();
  {
    // A store made after another was destroyed sets its folders up again.
    { SqlStore gone; }
    SqlStore second;
    second.Open();
    std::string cache = TestRoot() + "/cache/kelvra/Cache";
    EXPECT_EQ(S(second.GetCacheLocation()), cache);
    // The fallback is also written back as the custom location, replacing the rejected path. That
    // is why the saved value has to be restored at the end.
    EXPECT_EQ(S(GetCustomCacheLocation()), cache);
    // An ASSERT, since the lines below index the new entry and need it to exist.
    ASSERT_EQ(PostedAlerts().size(), before + 1);
    EXPECT_EQ(PostedAlerts()[before].first, 2);
    EXPECT_EQ(PostedAlerts()[before].second, "Unable to set cache location at \"" + rejected +
                                                 "\". The cache location has been reset to \"" + cache +
                                                 "\". A new cache location can be specified in Cache Preferences.");
    second.Close();
  }
  SetCustomCacheLocation(saved);
  GetSqlStore(false)->BeginThreadUse();
}

TEST(StoreMessageTest, MessageHoldsNameAndOneNodeReference) {
  boost::shared_ptr<MessageData> none = MakeMessageData(C("alert"), boost::shared_ptr<KelvraNode>());
  EXPECT_EQ(S(none->GetName()), "alert");
  EXPECT_FALSE(none->GetData());
  // An int stands in for the node, as the test only counts references and never uses the object.
  // The deleter casts back so that the memory is freed as the int it was allocated as.
  auto node = boost::shared_ptr<KelvraNode>(reinterpret_cast<KelvraNode*>(new int(0)),
                                            [](KelvraNode* p) { delete reinterpret_cast<int*>(p); });
  {
    boost::shared_ptr<MessageData> message = MakeMessageData(C("x"), node);
    // One reference is the local node and the other the message's; leaving the block destroys the
    // message and must bring the count back to 1.
    EXPECT_EQ(node.use_count(), 2);
  }
  EXPECT_EQ(node.use_count(), 1);
}

} // namespace
} // namespace KelvraCore::test
