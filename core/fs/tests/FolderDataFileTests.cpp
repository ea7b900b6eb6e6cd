//===- core/fs/tests/FolderDataFileTests.cpp -------------------===//
//
// A folder's sort order and labels in a hidden file of its own, or in the
// per-user store with its "Index.xml": where the text goes, links and
// oversized files, reusing and dropping index entries, and a folder on a
// volume that can never be written (in a mount namespace of its own).
//
//===----------------------------------------------------------------------===//
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/FolderDataFiles.h"
#include "core/cache/CacheElement.h"
#include "core/services/DateConversions.h"
#include "core/services/KeyValueMapFile.h"
#include "framework/files/CVolEntry.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;
namespace stdfs = std::filesystem;

constexpr const char* kFolderDataFileInNamespace = "KELVRA_TEST_IN_MOUNT_NAMESPACE";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Runs the named test in a child process as an unprivileged user when the
/// tests run as root (permissions do not bind root); true when it ran here.
bool FolderDataFileRunHereOrAsNobody(const char* test) {
  if (::geteuid() != 0 || std::getenv(kFolderDataFileInNamespace) != nullptr)
    return true;
  const std::string self = stdfs::read_symlink("/proc/self/exe").string();
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups '" + self +
                              "' --gtest_filter='" + test + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return false;
}

class FolderDataFileTest : public ::testing::Test {
protected:
  struct Folder {
    boost::shared_ptr<FileSystemModel> model;
    CacheElementRef element;
  };

  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (TestHome() + "/.local/share").c_str(), 1);
    RegisterFileSystemExtension();
  }
  void TearDown() override {
    for (Folder& folder : opened)
      folder.model->Terminate();
    opened.clear();
    UnregisterFileSystemExtension();
  }

  /// The model of a folder with a cache element, as listings make them.
  Folder Open(const std::string& path) {
    Folder folder;
    folder.model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
    folder.element = CacheElement::Create(FileSystemExtension::Instance(),
                                          folder.model->GetURI(), folder.model);
    folder.model->RegisterInterest(folder.element);
    opened.push_back(folder);
    return folder;
  }

  static std::string Store(const std::string& key) {
    return TestHome() + "/.local/share/Tovik/Kelvra ZS5/" + key;
  }

  std::vector<Folder> opened;
};

TEST_F(FolderDataFileTest, WritableFolderKeepsAHiddenFile) {
  TempFolder temp;
  Folder folder = Open(temp.Path());
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<sort a='1'/>")));
  EXPECT_EQ(Read(temp.Path() + "/.KelvraSort"), "<sort a='1'/>");
  CString text;
  ASSERT_TRUE(folder.model->GetUserSortOrder(text));
  EXPECT_EQ(S(text), "<sort a='1'/>");
  ASSERT_TRUE(folder.model->SetLabelsAndRatingsXml(C("<labels/>")));
  ASSERT_TRUE(folder.model->GetLabelsAndRatingsXml(text));
  EXPECT_EQ(S(text), "<labels/>");
  EXPECT_EQ(Read(temp.Path() + "/.KelvraLabelsAndRatings"), "<labels/>");
  // A shorter text leaves nothing of the longer one.
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<s/>")));
  EXPECT_EQ(Read(temp.Path() + "/.KelvraSort"), "<s/>");
  EXPECT_FALSE(stdfs::exists(Store("UserSort")));
}

TEST_F(FolderDataFileTest, LinksAreNeverFollowedAndLargeFilesNotRead) {
  TempFolder temp;
  const std::string victim = temp.Touch("victim");
  const std::string folderPath = temp.Make("folder");
  stdfs::create_symlink(victim, folderPath + "/.KelvraSort");
  Folder folder = Open(folderPath);
  CString text;
  EXPECT_FALSE(folder.model->GetUserSortOrder(text));
  EXPECT_EQ(S(text), "");
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<new/>")));
  EXPECT_EQ(Read(victim), "x");
  EXPECT_FALSE(stdfs::is_symlink(folderPath + "/.KelvraSort"));
  EXPECT_EQ(Read(folderPath + "/.KelvraSort"), "<new/>");

  std::ofstream(folderPath + "/.KelvraSort") << std::string(kMaxFolderDataFileBytes + 1, 'a');
  EXPECT_FALSE(folder.model->GetUserSortOrder(text));

  // Files are no folders.
  auto file = boost::make_shared<FileSystemModel>(ZFileSpec(C(victim)), URL(), 0);
  EXPECT_FALSE(file->SetUserSortOrder(C("<x/>")));
  EXPECT_FALSE(file->GetUserSortOrder(text));
}

TEST_F(FolderDataFileTest, IndexKeyStampsYearMonthYearHourMinuteSecond) {
  CompactDate date;
  date.year = 2009;
  date.month = 3;
  date.day = 7;
  date.hour = 14;
  date.minute = 5;
  date.second = 9;
  uint64_t seconds = 0;
  ValidDateToSeconds(date, seconds);
  EXPECT_EQ(S(MakeFolderDataIndexKey(C("file:///Volumes/A/b"), static_cast<uint32_t>(seconds))),
            "file:///Volumes/A/b2009032009140509");
  EXPECT_EQ(S(MakeFolderDataIndexKey(C("x"), 0)), "x1904011904000000");
  const std::string base = S(MakeFolderDataFileBase(C("file:///a/b/" + std::string(400, 'c'))));
  EXPECT_EQ(base.size(), 16u);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(base, S(MakeFolderDataFileBase(C("file:///a/b/"))));
}

struct Entry {
  std::string key;
  std::string value;
};

std::vector<Entry> Entries(const std::string& index) {
  KeyValueTable table;
  ParseKeyValueMapText(C(Read(index)), table);
  std::vector<Entry> out;
  table.ForEach(
      [](const char* key, std::size_t length, const CString& value, void* context) {
        static_cast<std::vector<Entry>*>(context)->push_back({std::string(key, length), S(value)});
        return true;
      },
      &out);
  return out;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The per-user store, for a folder the user may not write.
TEST_F(FolderDataFileTest, ReadOnlyFolderUsesThePerUserStore) {
  if (!FolderDataFileRunHereOrAsNobody("FolderDataFileTest.ReadOnlyFolderUsesThePerUserStore"))
    return;
  TempFolder temp("/tmp");
  // A long name: the data file is named from a hash, not from the key.
  const std::string path = temp.Make(std::string(200, 'n'));
  // Created on 7 March 2009 at 14:05:09, where the file system keeps it.
  CompactDate date;
  date.year = 2009;
  date.month = 3;
  date.day = 7;
  date.hour = 14;
  date.minute = 5;
  date.second = 9;
  uint64_t seconds = 0;
  ValidDateToSeconds(date, seconds);
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  plat::fs::CatalogInfo info;
  info.createDate = seconds << 16;
  const bool dated = plat::fs::SetCatalogInfo(ref, plat::fs::kCatInfoCreateDate, info) == 0;
  ASSERT_EQ(::chmod(path.c_str(), 0555), 0);
  Folder folder = Open(path);
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<one/>")));
  EXPECT_FALSE(stdfs::exists(path + "/.KelvraSort"));
  const std::string store = Store("UserSort");
  const std::string index = store + "/Index.xml";
  std::vector<Entry> entries = Entries(index);
  ASSERT_EQ(entries.size(), 1u);
  const std::string prefix = "file://" + path;
  ASSERT_EQ(entries[0].key.size(), prefix.size() + 16) << entries[0].key;
  EXPECT_EQ(entries[0].key.substr(0, prefix.size()), prefix);
  EXPECT_EQ(entries[0].key.substr(prefix.size()).find_first_not_of("0123456789"),
            std::string::npos);
  if (dated)
    EXPECT_EQ(entries[0].key.substr(prefix.size()), "2009032009140509");
  const std::string leaf = entries[0].value;
  EXPECT_EQ(leaf.size(), 20u);
  EXPECT_EQ(leaf.substr(16), ".xml");
  EXPECT_EQ(Read(store + "/" + leaf), "<one/>");
  CString text;
  ASSERT_TRUE(folder.model->GetUserSortOrder(text));
  EXPECT_EQ(S(text), "<one/>");

  // A second write reuses the file and leaves the index as it was.
  const ino_t indexInode = InodeOf(index);
  const std::string indexText = Read(index);
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<two/>")));
  EXPECT_EQ(InodeOf(index), indexInode);
  EXPECT_EQ(Read(index), indexText);
  EXPECT_EQ(Read(store + "/" + leaf), "<two/>");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(store), stdfs::directory_iterator()), 2);

  // A vanished data file: its entry goes, a new file comes, the index is
  // written again.
  stdfs::remove(store + "/" + leaf);
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<three/>")));
  EXPECT_NE(InodeOf(index), indexInode);
  entries = Entries(index);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(Read(store + "/" + entries[0].value), "<three/>");

  // An index naming a file outside the store is not believed.
  KeyValueTable forged;
  forged.Set(entries[0].key, C("../escaped.xml"), true);
  ASSERT_TRUE(WriteKeyValueMapFile(forged, Tarvo::CDirectory(C(store)), C("Index.xml")));
  EXPECT_FALSE(folder.model->GetUserSortOrder(text));
  ASSERT_TRUE(folder.model->SetUserSortOrder(C("<four/>")));
  EXPECT_FALSE(stdfs::exists(stdfs::path(store).parent_path() / "escaped.xml"));
  entries = Entries(index);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].value.find('/'), std::string::npos);
  ASSERT_TRUE(folder.model->GetUserSortOrder(text));
  EXPECT_EQ(S(text), "<four/>");

  // An index too large to read is left alone: a write answers false.
  const std::string large = "<map>" + std::string(kMaxFolderDataFileBytes, ' ') + "</map>";
  std::ofstream(index, std::ios::binary | std::ios::trunc) << large;
  EXPECT_FALSE(folder.model->SetUserSortOrder(C("<five/>")));
  EXPECT_FALSE(folder.model->GetUserSortOrder(text));
  EXPECT_EQ(stdfs::file_size(index), large.size());
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

// A read-only volume: the text goes to the per-user store, which reads
// look at before the folder's own file.
TEST_F(FolderDataFileTest, NeverWritableFolderStoresPerUser) {
  if (std::getenv(kFolderDataFileInNamespace) == nullptr) {
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "user namespaces are not available here (unshare -rm failed): no "
                      "read-only volume can be mounted";
    const std::string self = stdfs::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kFolderDataFileInNamespace) + "=1 unshare -rm '" + self +
                                "' --gtest_filter=FolderDataFileTest.NeverWritableFolderStoresPerUser";
    EXPECT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
    return;
  }
  ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  ASSERT_EQ(::mount("tmpfs", "/mnt", "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
  ASSERT_EQ(::mkdir("/mnt/f", 0755), 0);
  std::ofstream("/mnt/f/.KelvraSort") << "<old/>";
  ASSERT_EQ(::mount(nullptr, "/mnt", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  {
    Folder folder = Open("/mnt/f");
    int32_t access = -1;
    ASSERT_TRUE(folder.model->IsReadOnly(&access));
    ASSERT_EQ(access, 0);
    CString text;
    ASSERT_TRUE(folder.model->GetUserSortOrder(text));
    EXPECT_EQ(S(text), "<old/>");
    ASSERT_TRUE(folder.model->SetUserSortOrder(C("<new/>")));
    ASSERT_TRUE(folder.model->GetUserSortOrder(text));
    EXPECT_EQ(S(text), "<new/>");
    EXPECT_EQ(Read("/mnt/f/.KelvraSort"), "<old/>");
    EXPECT_EQ(Entries(Store("UserSort") + "/Index.xml").size(), 1u);
  }
  ::umount2("/mnt", MNT_DETACH);
}

} // namespace
} // namespace KelvraCore
