//===- core/fs/tests/FileSystemInfosetTests.cpp ----------------===//
//
// Stamps and cookies, the Immediate, Item, link-target and item-content
// infosets, folder listings and rendition requests of file-system models,
// over real files in a private folder.
//
//===----------------------------------------------------------------------===//

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/extensions/CorePreferences.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/DirEnumerate.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/tests/PluginTestSupport.h"
#include "formats/pixels/Pixels.h"
#include "formats/pluginhost/RaveloCache.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;
namespace stdfs = std::filesystem;

constexpr uint64_t k1904 = 2082844800;

void FileSystemInfosetSetTime(const std::string& path, time_t seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::lutimes(path.c_str(), times), 0);
}

/// A model with an element whose interest is registered.
struct FileSystemInfosetItem {
  boost::shared_ptr<FileSystemModel> model;
  CacheElementRef element;
  ~FileSystemInfosetItem() {
    if (model)
      model->Terminate();
  }
};

template <typename Model = FileSystemModel> FileSystemInfosetItem FileSystemInfosetOpen(const std::string& path) {
  FileSystemInfosetItem item;
  item.model = boost::make_shared<Model>(ZFileSpec(C(path)), URL(), 0);
  item.element =
      CacheElement::Create(FileSystemExtension::Instance(), MakeFileSystemUri(C(path)), item.model);
  item.element->SetInterest(true);
  item.model->RegisterInterest(item.element);
  return item;
}

std::string FileSystemInfosetCookie(const InfosetRef& infoset) { return S(infoset->GetCookie()); }

class FileSystemInfosetTest : public ::testing::Test {
protected:
  void SetUp() override {
    MakeInfosetDescriptions();
    RegisterFileSystemExtension();
    Velmira::FileFormatManager::Instance()->AddFormat(Velmira::FBJPEGFormat::Instance());
    SetPluginCheckValue(77);
  }
  void TearDown() override {
    UnregisterFileSystemExtension();
    SetProcessingSizeLimit(int64_t(400) << 20);
  }
  TempFolder folder;
};

// Stamps and cookies ------------------------------------------------------------------------------

TEST_F(FileSystemInfosetTest, CookiesOfAFileAndItsFolder) {
  const std::string file = folder.Touch("a.jpg");
  FileSystemInfosetSetTime(file, 1236434709);
  FileSystemInfosetItem a = FileSystemInfosetOpen(file);
  EXPECT_EQ(a.model->GetStampSeconds(), 3319279509u);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetImmediateInfoset()), "3319279509:0:0:a.jpg");
  EXPECT_EQ(a.element->GetImmediateInfoset()->GetStatus(), 4);
  // The longest names and names beyond ASCII end the cookie whole.
  for (const std::string& name : {std::string(251, 'n') + ".jpg", std::string("\xC3\xA9t\xC3\xA9.jpg")}) {
    const std::string other = folder.Touch(name);
    FileSystemInfosetSetTime(other, 1236434709);
    EXPECT_EQ(FileSystemInfosetCookie(FileSystemInfosetOpen(other).element->GetImmediateInfoset()), "3319279509:0:0:" + name);
  }
  a.model->RefreshInfoset(a.element, 2, CString(), CString(), 2, 4, 0, 0);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetItemInfoset()), "3319279509:0:0");
  a.model->RefreshInfoset(a.element, 3, CString(), CString(), 2, 4, 0, 0);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetItemContentInfoset()), "3319279509:77:1");
  a.model->RefreshInfoset(a.element, 11, CString(), CString(), 2, 4, 0, 0);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetLinkTargetInfoset()), "No alias");
  EXPECT_EQ(a.element->GetLinkTargetInfoset()->GetStatus(), 4);
  EXPECT_EQ(a.model->GetCacheStatus(11, CString(), CString(), C("anything"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(12, CString(), CString(), C("3319279509"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(12, CString(), CString(), C("3319279510"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(6, CString(), CString(), C("x"), 4), 4); // not a container
  EXPECT_EQ(a.model->GetCacheStatus(4, CString(), CString(), C("x"), 4), 0);

  FileSystemInfosetSetTime(folder.Path(), 1236434709);
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->RefreshInfoset(dir.element, 3, CString(), CString(), 2, 4, 0, 0);
  EXPECT_EQ(FileSystemInfosetCookie(dir.element->GetItemContentInfoset()), "3319279509");
  EXPECT_EQ(S(dir.model->EnsureChildrenCookie()), "3319279509:0:0");
  // A new plug-in set leaves the folder's item content good.
  SetPluginCheckValue(78);
  EXPECT_EQ(dir.model->GetCacheStatus(3, CString(), CString(), C("3319279509"), 4), 4);
  EXPECT_EQ(dir.model->GetCacheStatus(6, CString(), CString(), C("3319279509:0:0"), 4), 4);
  EXPECT_EQ(dir.model->GetCacheStatus(6, CString(), CString(), C("3319279508:0:0"), 4), 2);
}

TEST_F(FileSystemInfosetTest, TheFileUrlIsTheEscapedUrlWithoutItsPassword) {
  const std::string file = folder.Touch("a b%c\xC3\xA9.jpg");
  const std::string escapedName = "a%20b%25c%C3%A9.jpg";
  {
    FileSystemInfosetItem a = FileSystemInfosetOpen(file);
    const std::string uri = S(a.model->GetURI());
    const std::string url = S(a.element->GetFileUrl());
    EXPECT_EQ(url, S(URL(C(file), URL::kPathMode).AsStringWithoutPassword()));
    EXPECT_EQ(url.substr(url.size() - escapedName.size()), escapedName);
    EXPECT_EQ(uri, "kelvra:fs:" + url);
    EXPECT_EQ(S(a.model->GetURI()), uri);
  }
  // A URL given with a password: neither the URI nor the file URL shows it.
  const URL given(C("file://user:secret@host" + file), URL::kURLMode);
  auto model = boost::make_shared<FileSystemModel>(ZFileSpec(C(file)), given, 0);
  auto element = CacheElement::Create(FileSystemExtension::Instance(), model->GetURI(), model);
  element->SetInterest(true);
  model->RegisterInterest(element);
  const std::string url = S(element->GetFileUrl());
  EXPECT_EQ(url, S(given.AsStringWithoutPassword()));
  EXPECT_EQ(url.find("secret"), std::string::npos);
  EXPECT_EQ(url.rfind("file://user@host/", 0), 0u);
  EXPECT_EQ(S(model->GetURI()), "kelvra:fs:" + url);
  model->Terminate();
}

TEST_F(FileSystemInfosetTest, ItemsStampedAlikeShareTheirStampAndCookieTextsAndOthersKeepTheirOwn) {
  const std::string a = folder.Touch("a.jpg"), b = folder.Touch("b.jpg"), c = folder.Touch("c.jpg");
  FileSystemInfosetSetTime(a, 1000);
  FileSystemInfosetSetTime(b, 1000);
  FileSystemInfosetSetTime(c, 2000);
  const std::string one = std::to_string(1000 + k1904), two = std::to_string(2000 + k1904);
  struct Made {
    CString item, content, stamp;
  };
  auto cookies = [](const std::string& path) {
    FileSystemInfosetItem item = FileSystemInfosetOpen(path);
    item.model->GetFileFormat();
    return Made{item.model->EnsureItemCookie(), item.model->EnsureItemContentCookie(),
                item.model->GetStamp()};
  };
  // A folder lists its items in no order of their times: the other
  // stamp's item comes between the two stamped alike.
  const Made first = cookies(a), other = cookies(c), second = cookies(b), again = cookies(a);
  for (const Made* made : {&first, &second, &again}) {
    EXPECT_EQ(S(made->item), one + ":0:0");
    EXPECT_EQ(S(made->content), one + ":77:1");
  }
  EXPECT_EQ(S(other.item), two + ":0:0");
  EXPECT_EQ(S(other.content), two + ":77:1");
  // One text for the items stamped alike, the other's of its own.
  for (const Made* made : {&second, &again}) {
    EXPECT_EQ(made->item.UTF8Bytes(), first.item.UTF8Bytes());
    EXPECT_EQ(made->content.UTF8Bytes(), first.content.UTF8Bytes());
    EXPECT_EQ(made->stamp.UTF8Bytes(), first.stamp.UTF8Bytes());
  }
  EXPECT_EQ(S(first.stamp), one);
  EXPECT_EQ(S(other.stamp), two);
  EXPECT_NE(other.item.UTF8Bytes(), first.item.UTF8Bytes());
  EXPECT_NE(other.stamp.UTF8Bytes(), first.stamp.UTF8Bytes());
  // A model whose handler is not known yet says so in its own text.
  FileSystemInfosetItem plain = FileSystemInfosetOpen(b);
  EXPECT_EQ(S(plain.model->MakeItemContentCookie()), one + ":77:0");
  EXPECT_EQ(S(cookies(b).content), one + ":77:1");
}

TEST_F(FileSystemInfosetTest, ItemContentCookiesFollowThePluginSetOnlyWithoutAHandler) {
  const std::string file = folder.Touch("a.jpg");
  FileSystemInfosetSetTime(file, 1000);
  FileSystemInfosetItem a = FileSystemInfosetOpen(file);
  const std::string stamp = std::to_string(1000 + k1904);
  struct Case {
    std::string cookie;
    int32_t status;
  } cases[] = {
      {stamp + ":77:1", 4}, {stamp + ":78:1", 4},
      {stamp + ":77:0", 4}, {stamp + ":78:0", 2},
      {stamp + ":77", 2},   {stamp + ":77:1:1", 2},
      {"1:77:1", 2},        {"", 2},
      {"x:y:z", 2},         {stamp + ":-99999999999:0", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(a.model->GetCacheStatus(3, CString(), CString(), C(c.cookie), 4), c.status)
        << c.cookie;
  // Any change of the modification time turns the attribute cookies out of date.
  const CString immediate = a.model->EnsureImmediateCookie();
  EXPECT_EQ(a.model->GetCacheStatus(1, CString(), CString(), immediate, 4), 4);
  FileSystemInfosetSetTime(file, 2000);
  a.model->ResetFileSpec(ZFileSpec(C(file)));
  EXPECT_EQ(a.model->GetCacheStatus(1, CString(), CString(), immediate, 4), 2);
  ExtensionModel& base = *a.model; // the cache element's import calls it so
  EXPECT_EQ(S(base.RestampCookie(C("5:77:1"))), std::to_string(2000 + k1904) + ":77:1");
  EXPECT_EQ(S(base.RestampCookie(C(std::to_string(2000 + k1904) + ":1"))),
            std::to_string(2000 + k1904) + ":1");
  EXPECT_EQ(S(a.model->RestampCookie(C("Imported"))), "Imported");

  // The check value is the plug-in host's sum of its plug-ins' dates: a new
  // plug-in set turns a cookie without a handler out of date.
  const std::string now = std::to_string(2000 + k1904);
  Velmira::RaveloCache::fModDateCheck = 91;
  EXPECT_EQ(a.model->GetCacheStatus(3, CString(), CString(), C(now + ":77:0"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(3, CString(), CString(), C(now + ":91:0"), 4), 4);
  SetPluginCheckValue(77);
}

// A listing or a write finds a changed file anew on its own thread while
// others read the model's ZFileSpec without its lock: what they read stays whole.
TEST_F(FileSystemInfosetTest, TheFileReferenceReadOnOtherThreadsStaysWholeWhileTheFileIsFoundAnew) {
  const std::string name = "a photo whose name is longer than a short string.jpg";
  const std::string file = folder.Touch(name);
  FileSystemInfosetItem a = FileSystemInfosetOpen(file);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, wrong{0};
  auto read = [&] {
    while (!done.load()) {
      const ZFileSpec& shown = a.model->GetSpec();
      const ZFileSpec copy(shown);
      CString path;
      copy.GetFullPath(path, true, false, false);
      if (S(path) != file || S(shown.GetBaseName(true, false)) != name)
        ++wrong;
      ++reads;
    }
  };
  std::thread one(read), two(read);
  // At least 20,000 times, and on until the readers have read a while (on
  // a loaded machine they may start late).
  int resets = 0;
  for (; (resets < 20000 || reads.load() < 1000) && resets < 200000; ++resets)
    a.model->ResetFileSpec(ZFileSpec(C(file)));
  done = true;
  one.join();
  two.join();
  EXPECT_GE(reads.load(), 1000) << "the readers hardly ran in " << resets << " resets";
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(S(a.model->GetSpec().GetBaseName(true, false)), name);
}

TEST_F(FileSystemInfosetTest, SplitCookieKeepsFurtherColonsInTheLastField) {
  CString f[4];
  EXPECT_FALSE(FileSystemModel::SplitCookie(C("1:2:3"), f));
  ASSERT_TRUE(FileSystemModel::SplitCookie(C("1:2:3:"), f));
  EXPECT_EQ(S(f[0]), "1");
  EXPECT_EQ(S(f[2]), "3");
  EXPECT_EQ(S(f[3]), "");
  ASSERT_TRUE(FileSystemModel::SplitCookie(C("1:2:3:4:5"), f));
  EXPECT_EQ(S(f[3]), "4:5");
}

TEST_F(FileSystemInfosetTest, RenditionCookiesAndTheirTests) {
  const std::string file = folder.Touch("a.jpg");
  FileSystemInfosetSetTime(file, 1236434709);
  FileSystemInfosetItem a = FileSystemInfosetOpen(file);
  a.model->GetFileFormat();
  EXPECT_EQ(S(a.model->MakeRenditionCookie(CString(), CString(), true, true)),
            "3319279509:77:10:0");
  EXPECT_EQ(S(a.model->MakeRenditionCookie(CString(), C("d"), true, false)), "3319279509:77:8:d");
  EXPECT_EQ(S(a.model->MakeRenditionCookie(CString(), CString(), false, true)),
            "3319279509:77:5:0");
  EXPECT_EQ(S(a.model->MakeRenditionCookie(C("1:2:11:0"), CString(), false, false)),
            "3319279509:77:14:0");
  EXPECT_EQ(S(a.model->MakeRenditionCookie(C("junk"), CString(), false, false)),
            "3319279509:77:4:0");
  // With a draft wanted (level other than 4) a high-quality cookie is out of date.
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279509:77:5:0"), 1), 2);
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279509:77:10:0"), 1), 4);
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279509:77:5:0"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(8, CString(), CString(), C("3319279509:77:10:0"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279509:78:8:0"), 1), 2);
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279508:77:10:0"), 1), 2);
  // The first digest a high-quality cookie brings is kept; another is out of date.
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279509:77:5:abc"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(7, CString(), CString(), C("3319279509:77:5:abd"), 4), 2);
}

TEST_F(FileSystemInfosetTest, MetadataDigestsAreTakenOnceThenCompared) {
  const std::string file = folder.Touch("a.jpg");
  FileSystemInfosetSetTime(file, 1236434709);
  FileSystemInfosetItem a = FileSystemInfosetOpen(file);
  EXPECT_EQ(a.model->GetCacheStatus(10, CString(), CString(), C("3319279509:0"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(10, CString(), CString(), C("3319279509:aaaa"), 4), 4);
  EXPECT_EQ(S(a.model->GetMetadataDigest()), "aaaa");
  EXPECT_EQ(a.model->GetCacheStatus(10, CString(), CString(), C("3319279509:bbbb"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(13, CString(), CString(), C("3319279509:aaaa"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(10, CString(), CString(), C("3319279508:aaaa"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(10, CString(), CString(), C("3319279509"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(9, CString(), CString(), C("3319279509:r1"), 4), 4);
  EXPECT_EQ(a.model->GetCacheStatus(9, CString(), CString(), C("3319279509:r2"), 4), 2);
  EXPECT_EQ(a.model->GetCacheStatus(9, CString(), CString(), CString(), 4), 2);
}

TEST_F(FileSystemInfosetTest, SizeLimitComparesSixtyFourBitSizes) {
  const std::string file = folder.Path() + "/big.jpg";
  { std::ofstream out(file); }
  ASSERT_EQ(::truncate(file.c_str(), (off_t(4500) << 20)), 0); // sparse, above 4096 MB
  FileSystemInfosetItem a = FileSystemInfosetOpen(file);
  a.element->SetDynamicMediaType(1);
  SetProcessingSizeLimit(int64_t(5000) << 20); // wraps to 904 MB in 32 bits
  EXPECT_FALSE(a.model->IsOverSizeLimit());
  SetProcessingSizeLimit(int64_t(4000) << 20);
  EXPECT_TRUE(a.model->IsOverSizeLimit());
  a.element->SetDynamicMediaType(2); // only still images are limited
  EXPECT_FALSE(a.model->IsOverSizeLimit());
}

// Immediate and Item
// --------------------------------------------------------------------------------

TEST_F(FileSystemInfosetTest, HiddenItemsAndDescriptors) {
  folder.Make("sub");
  folder.Make("thumbs.db");
  folder.Make("pics.XMP");
  std::ofstream(folder.Path() + "/.hidden") << "Listed.jpg\nother\n";
  struct Case {
    std::string name;
    bool hidden;
  } cases[] = {{"THUMBS.DB", true}, {"x.download", true}, {".foo", true},      {"listed.JPG", true},
               {"IMG.XMP", true},   {"a.thm", true},      {"plain.jpg", false}};
  for (const Case& c : cases) {
    FileSystemInfosetItem item = FileSystemInfosetOpen(folder.Touch(c.name));
    EXPECT_EQ((item.element->GetImmediateDescriptors() & 0x40) != 0, c.hidden) << c.name;
    EXPECT_EQ(item.element->GetImmediateDescriptors() & 0x4, 0u) << c.name;
  }
  for (const char* name : {"sub", "thumbs.db", "pics.XMP"}) {
    FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path() + "/" + name);
    EXPECT_EQ(dir.element->GetImmediateDescriptors(), 0x4u) << name;
  }
  // The list is read again once the file changes.
  std::ofstream(folder.Path() + "/.hidden") << "plain.jpg\n";
  FileSystemInfosetItem plain = FileSystemInfosetOpen(folder.Path() + "/plain.jpg");
  EXPECT_NE(plain.element->GetImmediateDescriptors() & 0x40, 0u);
}

TEST_F(FileSystemInfosetTest, ItemInfosetOfWritableItems) {
  FileSystemInfosetItem file = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  file.model->ComputeItemInfoset(file.element);
  const uint32_t caps = file.element->GetCapabilities();
  EXPECT_EQ(caps & (0x4 | 0x8 | 0x10 | 0x100 | 0x10000), 0x4u | 0x8 | 0x10 | 0x100 | 0x10000);
  EXPECT_EQ(caps & (0x2 | 0x20 | 0x8000 | 0x40), 0u);
  EXPECT_EQ(file.element->GetItemFlags(), 0x10000u);
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeItemInfoset(dir.element);
  EXPECT_EQ(dir.element->GetCapabilities() & (0x2 | 0x20 | 0x8000), 0x2u | 0x20 | 0x8000);
  FileSystemInfosetItem gone = FileSystemInfosetOpen(folder.Path() + "/missing.jpg");
  gone.model->ComputeItemInfoset(gone.element);
  EXPECT_EQ(gone.element->GetCapabilities(), 0x100u | 0x40000 | 0x800000 | 0x1000000);
  EXPECT_EQ(gone.element->GetItemFlags(), 0x10000u | 0x40000 | 0x80000);
}

/// Runs the named test in a child process as an unprivileged user when the
/// tests run as root (permissions do not bind root); true when it ran here.
bool FileSystemInfosetRunHereOrAsNobody(const char* test) {
  if (::geteuid() != 0)
    return true;
  const std::string self = stdfs::read_symlink("/proc/self/exe").string();
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups '" + self +
                              "' --gtest_filter='" + test + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return false;
}

TEST_F(FileSystemInfosetTest, PermissionsAsAnUnprivilegedUser) {
  if (!FileSystemInfosetRunHereOrAsNobody("FileSystemInfosetTest.PermissionsAsAnUnprivilegedUser"))
    return;
  TempFolder mine("/tmp");
  const std::string file = mine.Touch("a.jpg");
  ASSERT_EQ(::chmod(mine.Path().c_str(), 0555), 0);
  {
    FileSystemInfosetItem a = FileSystemInfosetOpen(file);
    a.model->ComputeItemInfoset(a.element);
    EXPECT_NE(a.element->GetItemFlags() & 0x80000, 0u);
    EXPECT_EQ(a.element->GetItemFlags() & 0x40000, 0u);
    EXPECT_NE(a.element->GetCapabilities() & 0x4, 0u); // canDelete
    EXPECT_EQ(a.element->GetCapabilities() & 0x10000, 0u);
    int32_t access = -1;
    EXPECT_TRUE(a.model->IsReadOnly(&access));
    EXPECT_EQ(access, 1);
  }
  ASSERT_EQ(::chmod(mine.Path().c_str(), 0755), 0);

  // A file it may not read still has the size and date stat gives.
  {
    const std::string unreadable = mine.Touch("unreadable.jpg");
    std::ofstream(unreadable) << "twelve bytes";
    struct stat st {};
    ASSERT_EQ(::stat(unreadable.c_str(), &st), 0);
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    FileSystemInfosetItem u = FileSystemInfosetOpen(unreadable);
    u.model->ComputeImmediateInfoset(u.element);
    EXPECT_EQ(u.element->GetSize(), 12u);
    EXPECT_EQ(u.element->GetModified(), int64_t(st.st_mtime) + 2082844800);
  }

  // An unreadable folder is shown empty, then listed once readable, its
  // icon reset each time its readability changes.
  const std::string locked = mine.Make("locked");
  mine.Touch("locked/x.jpg");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  FileSystemInfosetItem dir = FileSystemInfosetOpen(locked);
  dir.element->SetIconStatus(InfosetStatus(C("icon"), kStatusGood, 2));
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  EXPECT_EQ(FileSystemInfosetCookie(dir.element->GetChildrenInfoset()), "failed");
  EXPECT_EQ(dir.element->GetChildrenInfoset()->GetStatus(), 4);
  EXPECT_EQ(dir.element->GetChildrenInfoset()->GetStatusCode(), -54); // the reason: no permission
  EXPECT_NE(dir.element->GetIconInfoset()->GetStatus(), 4);
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  dir.element->SetIconStatus(InfosetStatus(C("icon"), kStatusGood, 2));
  MarkChildrenObsolete(dir.element);
  dir.model->ListChildrenNow(dir.element);
  EXPECT_EQ(dir.element->GetChildrenInfoset()->GetStatus(), 4);
  EXPECT_EQ(ListedChildren(dir.element).size(), 1u);
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  EXPECT_NE(dir.element->GetIconInfoset()->GetStatus(), 4);
  for (int i = 0; i < 500 && dir.model->GetKindRecord(6).state == FileSystemModel::kRunning; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Item content
// --------------------------------------------------------------------------------------

TEST_F(FileSystemInfosetTest, LabelsAndRotationNeedANameBeforeTheExtension) {
  struct Case {
    std::string name;
    bool label;
    bool rotate;
  } cases[] = {{".jpg", false, false},  {"a.", true, false},    {"plain", true, false},
               {"x.y.jpg", true, true}, {"a:b.jpg", true, true}, {"a.b:c", true, false},
               {":.jpg", true, true}};
  for (const Case& c : cases) {
    FileSystemInfosetItem item = FileSystemInfosetOpen(folder.Touch(c.name));
    item.model->ComputeItemContent(item.element, 2, 4);
    auto content = item.element->GetItemContentInfoset();
    EXPECT_EQ(content->CanLabelOrRate() != 0, c.label) << c.name;
    EXPECT_EQ(content->CanRotate() != 0, c.rotate) << c.name;
  }
}

TEST_F(FileSystemInfosetTest, MediaTypesAndCapabilitiesOfFiles) {
  struct Case {
    std::string name;
    uint32_t media;
    bool rotate;
  } cases[] = {{"IMG_1.JPG", 1, true},
               {"clip.MOV", 2, false},
               {"trailer.vmv", 5, false},
               {"anim.gif", 1, false}};
  for (const Case& c : cases) {
    FileSystemInfosetItem item = FileSystemInfosetOpen(folder.Touch(c.name));
    item.model->ComputeItemContent(item.element, 2, 4);
    auto content = item.element->GetItemContentInfoset();
    EXPECT_EQ(content->GetStatus(), 4) << c.name;
    EXPECT_EQ(content->GetDynamicMediaType(), c.media) << c.name;
    EXPECT_EQ(content->CanRotate() != 0, c.rotate) << c.name;
    EXPECT_NE(content->CanLabelOrRate(), 0) << c.name;
  }
  FileSystemInfosetItem jpeg = FileSystemInfosetOpen(folder.Path() + "/IMG_1.JPG");
  jpeg.model->ComputeItemContent(jpeg.element, 2, 4);
  auto content = jpeg.element->GetItemContentInfoset();
  EXPECT_NE(content->CanGetPreview() & content->CanGetFullSize() & content->CanSetXmp(), 0);

  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Make("sub"));
  folder.Make("sub/inner");
  dir.model->ComputeItemContent(dir.element, 2, 4);
  content = dir.element->GetItemContentInfoset();
  EXPECT_EQ(content->GetDynamicMediaType(), 1u);
  EXPECT_EQ(content->GetCapabilities(), 0x20000u);
  EXPECT_NE(content->HasSubContainers(), 0);
  EXPECT_EQ(dir.model->GetFileFormat(), Velmira::FBNullFileFormat::Instance().get());
  EXPECT_FALSE(dir.model->GetKindRecord(3).cookie.IsEmpty());
  // The folder's handler is never cached: ApplyFileFormat was not called.
  EXPECT_TRUE(dir.model->GetNonRawFormat() == nullptr);
}

TEST_F(FileSystemInfosetTest, SecondApplyWithTheSameHandlerChangesNothing) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  a.model->ComputeItemContent(a.element, 2, 4);
  const std::string before = FileSystemInfosetCookie(a.element->GetItemContentInfoset());
  a.element->RemoveContentCapabilities(0xFFFFFFFFu);
  a.model->ApplyFileFormat(a.model->GetFileFormat(), false, Velmira::kRawNone);
  EXPECT_EQ(a.element->GetContentCapabilities(), 0u);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetItemContentInfoset()), before);
}

// Listings
// --------------------------------------------------------------------------------------------

/// Records the statuses the listing gives the Children infoset.
class RecordingModel : public FileSystemModel {
public:
  using FileSystemModel::FileSystemModel;
  std::mutex lock;
  std::vector<std::pair<int32_t, int32_t>> stamps; // status, entries
  void StampChildren(const CacheElementRef& element, const InfosetStatus& status,
                     int32_t entries) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      stamps.emplace_back(status.status, entries);
    }
    FileSystemModel::StampChildren(element, status, entries);
  }
};

/// Polls until ready answers true; false only when it never does (a hang
/// guard, far beyond any listing's time).
bool WaitUntil(const std::function<bool()>& ready) {
  for (int i = 0; i < 12000; ++i) {
    if (ready())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool WaitForChildren(const CacheElementRef& element) {
  return WaitUntil([&] { return element->GetChildrenInfoset()->GetStatus() == 4; });
}

TEST_F(FileSystemInfosetTest, LargeFoldersListInSteps) {
  for (int i = 0; i < 300; ++i)
    folder.Touch("f" + std::to_string(i) + ".txt");
  FileSystemInfosetItem dir = FileSystemInfosetOpen<RecordingModel>(folder.Path());
  auto* recorder = static_cast<RecordingModel*>(dir.model.get());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  // Read before the recorder's lock: a stamp takes that lock inside the model's.
  const std::string cookie = S(dir.model->EnsureChildrenCookie());
  std::lock_guard<std::mutex> hold(recorder->lock);
  auto& stamps = recorder->stamps;
  ASSERT_FALSE(stamps.empty());
  EXPECT_EQ(stamps.front(), std::make_pair(3, 0));
  EXPECT_EQ(stamps.back(), std::make_pair(4, 300));
  auto has = [&](int32_t entries) {
    return std::find(stamps.begin(), stamps.end(), std::make_pair(3, entries)) != stamps.end();
  };
  EXPECT_TRUE(has(272));
  EXPECT_TRUE(has(288));
  EXPECT_EQ(ListedChildren(dir.element).size(), 300u);
  EXPECT_EQ(FileSystemInfosetCookie(dir.element->GetChildrenInfoset()), cookie);
}

/// Runs a step of its own once, after the listing's first or second
/// progress stamp past 256 entries: the step stamp at 272, then the stamp
/// of the listing waiting for more entries (on the listing's thread, as a
/// client's call would come meanwhile).
class SteppingModel : public FileSystemModel {
public:
  using FileSystemModel::FileSystemModel;
  std::function<void()> atFirstStep;
  int stepAt = 1;
  std::atomic<bool> stepped{false};
  void StampChildren(const CacheElementRef& element, const InfosetStatus& status,
                     int32_t entries) override {
    FileSystemModel::StampChildren(element, status, entries);
    if (status.status == kStatusInProgress && entries > 256 && atFirstStep && ++seen == stepAt &&
        !stepped.exchange(true))
      atFirstStep();
  }

private:
  int seen = 0;
};

/// Waits until the listing thread has run the step and gone idle.
bool WaitForStepDone(SteppingModel& model) {
  return WaitUntil([&] { return model.stepped.load() && !IsDirEnumerationThreadBusy(); });
}

TEST_F(FileSystemInfosetTest, AListingCancelledAndAskedForAgainEndsGood) {
  for (int i = 0; i < 600; ++i)
    folder.Touch("f" + std::to_string(i) + ".txt");
  FileSystemInfosetItem dir = FileSystemInfosetOpen<SteppingModel>(folder.Path());
  auto* model = static_cast<SteppingModel*>(dir.model.get());
  CacheElementRef element = dir.element;
  model->atFirstStep = [element] {
    element->CancelRefresh(kChildrenInfoset, CString(), CString());
    element->RequestInfoset(kChildrenInfoset, CString(), CString(), kPriorityNormal, kLevelUnlimited, 0, false, 0);
  };
  element->RequestInfoset(kChildrenInfoset, CString(), CString(), kPriorityNormal, kLevelUnlimited, 0, false, 0);
  ASSERT_TRUE(WaitForStepDone(*model));
  ASSERT_TRUE(WaitForChildren(element));
  EXPECT_EQ(ListedChildren(element).size(), 600u);
}

TEST_F(FileSystemInfosetTest, AListingWhoseElementLostInterestIsListedAgainWhenAsked) {
  // Interest lost while the listing stamps a step (the stamp waiting for
  // more entries still reaches the element) or while it waits (nothing
  // more does).
  for (int stepAt : {1, 2}) {
    SCOPED_TRACE(stepAt);
    const std::string sub = folder.Make("sub" + std::to_string(stepAt));
    for (int i = 0; i < 600; ++i)
      folder.Touch("sub" + std::to_string(stepAt) + "/f" + std::to_string(i) + ".txt");
    FileSystemInfosetItem dir = FileSystemInfosetOpen<SteppingModel>(sub);
    auto* model = static_cast<SteppingModel*>(dir.model.get());
    CacheElementRef element = dir.element;
    model->stepAt = stepAt;
    model->atFirstStep = [element] { element->UnregisterInterest(CallbackRef()); };
    element->RequestInfoset(kChildrenInfoset, CString(), CString(), kPriorityNormal, kLevelUnlimited, 0, false, 0);
    ASSERT_TRUE(WaitForStepDone(*model));
    // Watched again and asked again: the folder is listed to its end.
    element->RegisterInterest(CallbackRef());
    element->RequestInfoset(kChildrenInfoset, CString(), CString(), kPriorityNormal, kLevelUnlimited, 0, false, 0);
    ASSERT_TRUE(WaitForChildren(element));
    EXPECT_EQ(ListedChildren(element).size(), 600u);
  }
}

CacheElementRef FileSystemInfosetChildElement(const CacheElementRef& folder, const std::string& name) {
  for (auto& [uri, element] : ListedChildren(folder))
    if (S(uri).size() >= name.size() &&
        S(uri).compare(S(uri).size() - name.size(), name.size(), name) == 0)
      return element;
  return {};
}

TEST_F(FileSystemInfosetTest, NewChildrenGetProvisionalKindsAndSpecialFilesAreNeverOpened) {
  folder.Touch("talk.MP3");
  folder.Touch("thumbs.db");
  folder.Touch("IMG_2.JPG");
  folder.Make("inner");
  ASSERT_EQ(::mkfifo((folder.Path() + "/pipe").c_str(), 0644), 0);
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  auto talk = FileSystemInfosetChildElement(dir.element, "talk.MP3");
  ASSERT_TRUE(talk);
  EXPECT_EQ(talk->GetItemContentInfoset()->GetDynamicMediaType(), 2u);
  EXPECT_EQ(talk->GetItemInfoset()->GetStatus(), 4);
  for (const char* name : {"thumbs.db", "pipe"}) {
    auto element = FileSystemInfosetChildElement(dir.element, name);
    ASSERT_TRUE(element) << name;
    auto* model = dynamic_cast<FileSystemModel*>(element->GetModel().get());
    EXPECT_EQ(model->GetFileFormat(), Velmira::FBNullFileFormat::Instance().get()) << name;
    EXPECT_EQ(element->GetItemContentInfoset()->GetStatus(), 4) << name;
    model->ComputeThumbnailInfoset(element, 2, 4);
    EXPECT_FALSE(model->GetExtractionJob().get()) << name;
    EXPECT_EQ(element->GetThumbnailInfoset()->GetStatus(), 4) << name;
  }
  auto inner = FileSystemInfosetChildElement(dir.element, "inner");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->GetItemContentInfoset()->GetStatus(), 4);
  EXPECT_EQ(inner->GetImmediateDescriptors(), 0x4u);
}

TEST_F(FileSystemInfosetTest, ProvisionalKindsKnowTheNoImageNamesInEitherCase) {
  struct Case {
    const char* name;
    bool noImage;
  } cases[] = {{"Thumbs.DB", true},
               {".DS_Store", true},
               {"link.LNK", true},
               {"order.KelvraSort", true},
               {"thumbs.dbx", false},
               {"xthumbs.db", false},
               {"IMG_2.JPG", false}};
  for (const Case& c : cases)
    folder.Touch(c.name);
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  for (const Case& c : cases) {
    auto element = FileSystemInfosetChildElement(dir.element, c.name);
    ASSERT_TRUE(element) << c.name;
    auto* model = dynamic_cast<FileSystemModel*>(element->GetModel().get());
    EXPECT_EQ(model->GetFileFormat() == Velmira::FBNullFileFormat::Instance().get(), c.noImage)
        << c.name;
  }
}

/// The built-in raw converter, started as the plug-in host starts it.
class BuiltInConverterTest : public FileSystemInfosetTest {
protected:
  void SetUp() override {
    FileSystemInfosetTest::SetUp();
    ASSERT_EQ(Velmira::StartupFileFormatSuite(), 0);
    ASSERT_NE(Velmira::AddGloamConverterPlugin(), nullptr);
    ASSERT_EQ(QZStartupPlugins(), 0);
    converter = Velmira::GloamFormat::Instance();
    ASSERT_NE(converter, nullptr);
  }
  void TearDown() override {
    if (converter)
      Velmira::FileFormatManager::Instance()->RemoveFormat(converter);
    FileSystemInfosetTest::TearDown();
  }
  handlers_test::TestRuntime runtime;
  Velmira::GloamFormat* converter = nullptr;
};

/// What the item content says of a file, for comparing two models of it.
std::string ContentOf(const CacheElementRef& element) {
  auto content = element->GetItemContentInfoset();
  std::ostringstream out;
  out << std::hex << "status " << content->GetStatus() << " capabilities " << content->GetCapabilities()
      << " media " << content->GetDynamicMediaType() << " mime " << S(content->GetMimeType()) << " cookie "
      << FileSystemInfosetCookie(content);
  return out.str();
}

TEST_F(BuiltInConverterTest, JpegNamesGetTheHandlerAndRawAnswerOfTheConvertersCheck) {
  ASSERT_TRUE(Velmira::GloamFormat::ChecksJpegNamesByTheirBytes());
  const std::string jpeg("\xFF\xD8\xFF\xE0" + std::string(60, 'j'));
  const std::string tiff = std::string("II*\0", 4) + std::string(60, 't');
  const std::string png("\x89PNG\r\n\x1A\n" + std::string(60, 'p'));
  struct Case {
    const char* name;
    std::string bytes; // a link to the first case when empty and link is set
    bool link;
    Velmira::RawSupportType raw;
  } cases[] = {
      {"jpeg.jpg", jpeg, false, Velmira::kRawJPEG},
      {"tiff.JPG", tiff, false, Velmira::kRawJPEG},
      {"png.jpeg", png, false, Velmira::kRawNone},
      {"short.jpe", jpeg.substr(0, 31), false, Velmira::kRawNone},
      {"empty.jpg", "", false, Velmira::kRawNone},
      {"._dot.jpg", jpeg, false, Velmira::kRawJPEG},
      {"._png.jpg", png, false, Velmira::kRawNone},
      {"link.jpg", "", true, Velmira::kRawJPEG},
      {"gone.jpg", "", true, Velmira::kRawNone},
      {"raw.nef", png, false, Velmira::kRawFile},
      {"scan.tif", tiff, false, Velmira::kRawTIFF},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Path() + "/" + c.name;
    if (!c.link) {
      std::ofstream(path, std::ios::binary) << c.bytes;
    } else {
      const std::string target = std::string(c.name) == "gone.jpg" ? "missing.jpg" : "jpeg.jpg";
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << c.name;
    }
  }
  // Listed, as a walk lists a folder, then asked for each answer.
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  for (const Case& c : cases) {
    const std::string path = folder.Path() + "/" + c.name;
    Velmira::RawSupportType direct = Velmira::kRawNone;
    Velmira::FBFileFormat* handler =
        Velmira::FileFormatManager::GetBestFormatForFile(ZFileSpec(C(path)), false, false, &direct);
    EXPECT_EQ(direct, c.raw) << c.name;
    // A "._" name is left out of listings: a model of its own then.
    FileSystemInfosetItem own;
    CacheElementRef element = FileSystemInfosetChildElement(dir.element, c.name);
    if (std::string(c.name).rfind("._", 0) == 0) {
      EXPECT_FALSE(element) << c.name;
      own = FileSystemInfosetOpen(path);
      own.model->GetFileFormat();
      element = own.element;
    }
    ASSERT_TRUE(element) << c.name;
    auto* model = dynamic_cast<FileSystemModel*>(element->GetModel().get());
    ASSERT_TRUE(model) << c.name;
    // The item content made with the handler, before the raw answer is
    // asked for.
    const std::string listed = ContentOf(element);
    EXPECT_EQ(model->GetFileFormat(), handler) << c.name;
    EXPECT_EQ(model->GetRawSupportType(), direct) << c.name;
    model->ComputeGloamInfoset(element);
    ASSERT_TRUE(element->GetGloamInfoset()) << c.name;
    EXPECT_EQ(element->GetGloamInfoset()->GetRawSupportType(), static_cast<uint32_t>(direct)) << c.name;
    // Made again with the converter's answer, as a listing that asked for
    // it at once made it (listed names only: the others asked at once).
    if (!own.model) {
      model->ApplyFileFormat(handler, true, direct);
      EXPECT_EQ(ContentOf(element), listed) << c.name;
    }
  }
}

// A change check of listed JPEG names whose converter answer is still to
// be asked finds an unchanged file unchanged, leaves its handler and item
// content as they were, and the answer asked afterwards is the converter's
// own; a file rewritten meanwhile is still found changed.
TEST_F(BuiltInConverterTest, AChangeCheckOfJpegNamesKeepsTheirHandlerAndRawAnswer) {
  const std::string jpeg("\xFF\xD8\xFF\xE0" + std::string(60, 'j'));
  const std::string tiff = std::string("II*\0", 4) + std::string(60, 't');
  const std::string png("\x89PNG\r\n\x1A\n" + std::string(60, 'p'));
  const struct {
    const char* name;
    std::string bytes;
    Velmira::RawSupportType raw;
  } cases[] = {
      {"jpeg.jpg", jpeg, Velmira::kRawJPEG},
      {"tiff.JPG", tiff, Velmira::kRawJPEG},
      {"png.jpeg", png, Velmira::kRawNone},
      {"empty.jpe", "", Velmira::kRawNone},
  };
  for (const auto& c : cases)
    std::ofstream(folder.Path() + "/" + c.name, std::ios::binary) << c.bytes;
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  for (const auto& c : cases) {
    CacheElementRef element = FileSystemInfosetChildElement(dir.element, c.name);
    ASSERT_TRUE(element) << c.name;
    auto* model = dynamic_cast<FileSystemModel*>(element->GetModel().get());
    ASSERT_TRUE(model) << c.name;
    Velmira::FBFileFormat* handler = model->GetFileFormat();
    const std::string listed = ContentOf(element);
    model->CheckForChanges(nullptr);
    EXPECT_EQ(model->GetFileFormat(), handler) << c.name;
    EXPECT_EQ(ContentOf(element), listed) << c.name;
    EXPECT_EQ(model->GetRawSupportType(), c.raw) << c.name;
  }
  // Rewritten longer: the check finds the new content.
  CacheElementRef element = FileSystemInfosetChildElement(dir.element, "png.jpeg");
  ASSERT_TRUE(element);
  auto* model = dynamic_cast<FileSystemModel*>(element->GetModel().get());
  ASSERT_TRUE(model);
  EXPECT_EQ(element->GetImmediateInfoset()->GetSize(), png.size());
  std::ofstream(folder.Path() + "/png.jpeg", std::ios::binary) << jpeg << jpeg;
  model->CheckForChanges(nullptr);
  EXPECT_EQ(element->GetImmediateInfoset()->GetSize(), 2 * jpeg.size());
}

TEST_F(FileSystemInfosetTest, OnlyTheBuiltInConverterAnswersJpegNamesByTheirBytes) {
  // No converter, then one of another make: the check is asked at once.
  EXPECT_FALSE(Velmira::GloamFormat::ChecksJpegNamesByTheirBytes());
  handlers_test::TestRuntime runtime;
  static const Velmira::GloamLibrarySuite suite{[](Velmira::TGLRequest*) { return int32_t(0); }, nullptr, nullptr, nullptr};
  QZPlugin* plugin = handlers_test::TestRuntime::AddPlugin(
      "Gloam", [](QZWord, QZWord, void*) -> QZErr { return 0; }, {"piPF", "ffbs", "rscp"});
  QZSuite* ref = nullptr;
  ASSERT_EQ(Velmira::qz::kSuitesSuite.AddSuite(nullptr, plugin, Velmira::kGloamSuiteName, 4, 4, &suite, &ref), 0);
  boost::shared_ptr<Velmira::GloamFormat> other(new Velmira::GloamFormat(plugin, CString("Gloam"), 0));
  Velmira::GloamFormat::SetInstance(other.get());
  EXPECT_FALSE(Velmira::GloamFormat::ChecksJpegNamesByTheirBytes());
  Velmira::GloamFormat::SetInstance(nullptr);
}

/// What a listing or a model of its own computes for an item.
std::string Summary(const CacheElementRef& element, bool withDates) {
  std::ostringstream out;
  out << std::hex << "descriptors " << element->GetImmediateDescriptors() << " capabilities "
      << element->GetCapabilities() << " flags " << element->GetItemFlags();
  if (withDates) {
    auto immediate = element->GetImmediateInfoset();
    out << std::dec << " name " << S(element->GetName()) << " url " << S(element->GetFileUrl())
        << " size " << element->GetSize()
        << " created " << immediate->GetCreationDate() << " modified "
        << immediate->GetModificationDate() << " immediate " << FileSystemInfosetCookie(immediate) << " item "
        << FileSystemInfosetCookie(element->GetItemInfoset());
  }
  return out.str();
}

/// Every child of a listing of path, summed up, beside the summary of a
/// model made alone for the same item (its link not followed).
void ExpectListingMatchesModelsMadeAlone(const std::string& path, bool withDates,
                                         std::vector<std::string>* volumes = nullptr) {
  FileSystemInfosetItem dir = FileSystemInfosetOpen(path);
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  const auto children = ListedChildren(dir.element);
  ASSERT_FALSE(children.empty());
  for (const auto& [uri, element] : children) {
    auto* listed = dynamic_cast<FileSystemModel*>(element->GetModel().get());
    ASSERT_TRUE(listed);
    const std::string childPath = S(listed->GetFullPath());
    EXPECT_EQ(S(uri), S(MakeFileSystemUri(C(childPath))));
    const std::string name = childPath.substr(childPath.find_last_of('/') + 1);
    ZFileSpec spec;
    ASSERT_EQ(MakeNewParentObjectZFileSpec(ZFileSpec(C(path)), C(name), spec), 0) << childPath;
    FileSystemInfosetItem alone;
    alone.model = boost::make_shared<FileSystemModel>(spec, URL(), 0);
    alone.element = CacheElement::Create(FileSystemExtension::Instance(),
                                         MakeFileSystemUri(C(childPath)), alone.model);
    alone.element->SetInterest(true);
    alone.model->RegisterInterest(alone.element);
    alone.model->ComputeItemInfoset(alone.element);
    EXPECT_EQ(Summary(element, withDates), Summary(alone.element, withDates)) << childPath;
    if (volumes && (element->GetImmediateDescriptors() & 0x8000))
      volumes->push_back(childPath);
  }
}

TEST_F(FileSystemInfosetTest, ListedChildrenAnswerAsModelsMadeAlone) {
  const std::string a = folder.Touch("a.jpg");
  ASSERT_EQ(::symlink("a.jpg", (folder.Path() + "/link.jpg").c_str()), 0);
  folder.Make("inner");
  ASSERT_EQ(::symlink("inner", (folder.Path() + "/innerlink").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (folder.Path() + "/broken").c_str()), 0);
  folder.Make("Tool.app");
  ASSERT_EQ(::mkfifo((folder.Path() + "/pipe").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder.Touch("locked.jpg").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder.Touch("private.jpg").c_str(), 0600), 0);
  folder.Touch("listed.jpg");
  folder.Touch("a b%c:d é.jpg");
  std::ofstream(folder.Path() + "/.hidden") << "listed.jpg\n";
  // Invisible by its Finder information, and a kept creation date.
  unsigned char info[32] = {};
  info[8] = 0x40;
  const std::string marked = folder.Touch("marked.jpg");
  ASSERT_EQ(::setxattr(marked.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0), 0);
  const std::string dated = folder.Touch("dated.jpg");
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(dated.c_str(), ref, nullptr), 0);
  plat::fs::CatalogInfo catalog;
  catalog.createDate = plat::fs::DateFromUnix(1000000000, 0);
  ASSERT_EQ(plat::fs::SetCatalogInfo(ref, plat::fs::kCatInfoCreateDate, catalog), 0);

  ExpectListingMatchesModelsMadeAlone(folder.Path(), true);
  // The listed items keep what makes them what they are.
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  ASSERT_TRUE(WaitForChildren(dir.element));
  EXPECT_EQ(FileSystemInfosetChildElement(dir.element, "link.jpg")->GetImmediateDescriptors() & 0x80, 0x80u);
  EXPECT_EQ(FileSystemInfosetChildElement(dir.element, "Tool.app")->GetImmediateDescriptors() & 0x404, 0x400u);
  EXPECT_EQ(FileSystemInfosetChildElement(dir.element, "listed.jpg")->GetImmediateDescriptors() & 0x40, 0x40u);
  EXPECT_EQ(FileSystemInfosetChildElement(dir.element, "marked.jpg")->GetImmediateDescriptors() & 0x40, 0x40u);
  EXPECT_EQ(FileSystemInfosetChildElement(dir.element, "a.jpg")->GetImmediateDescriptors() & 0x40, 0u);
  EXPECT_EQ(FileSystemInfosetChildElement(dir.element, "dated.jpg")->GetImmediateInfoset()->GetCreationDate(),
            int64_t(1000000000 + k1904));
}

// A link to a file reads its content from the file it leads to, and may
// have pictures; a link to a folder and a link that leads nowhere have
// neither, and read their own.
TEST_F(FileSystemInfosetTest, ALinkToAFileTakesItsContentFromThatFile) {
  const std::string target = folder.Touch("a.jpg");
  folder.Make("inner");
  const struct {
    const char* name;
    const char* to;
    bool pictures;
    std::string reads;
  } cases[] = {
      {"link.jpg", "a.jpg", true, target},
      {"innerlink", "inner", false, folder.Path() + "/innerlink"},
      {"broken.jpg", "nowhere.jpg", false, folder.Path() + "/broken.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = folder.Path() + "/" + c.name;
    ASSERT_EQ(::symlink(c.to, link.c_str()), 0);
    // As a listing names it: the link itself, not followed.
    ZFileSpec spec;
    ASSERT_EQ(MakeNewParentObjectZFileSpec(ZFileSpec(C(folder.Path())), C(c.name), spec), 0);
    FileSystemInfosetItem item;
    item.model = boost::make_shared<FileSystemModel>(spec, URL(), 0);
    ASSERT_TRUE(item.model->GetSpec().IsAlias(nullptr));
    EXPECT_EQ(item.model->IsLinkToFile(), c.pictures);
    EXPECT_EQ(item.model->CanHaveRenditions(), c.pictures);
    CString read;
    ASSERT_EQ(item.model->GetContentSpec().GetFullPath(read, true, true, true), 0);
    EXPECT_EQ(S(read), c.reads);
    EXPECT_FALSE(item.model->CanWriteXmp()) << "a link's XMP would be written into another file";
    EXPECT_FALSE(item.model->CanRotate());
  }
}

TEST_F(FileSystemInfosetTest, MountPointsAmongTheChildrenOfTheRootAreVolumes) {
  std::vector<std::string> volumes;
  ExpectListingMatchesModelsMadeAlone("/", false, &volumes);
  // Every child on another device than the root is a volume's root.
  struct stat root {};
  ASSERT_EQ(::lstat("/", &root), 0);
  for (const auto& entry : stdfs::directory_iterator("/")) {
    struct stat st {};
    const std::string path = entry.path().string();
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev == root.st_dev)
      continue;
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), path), volumes.end()) << path;
  }
}

TEST_F(FileSystemInfosetTest, TerminatedModelsAndReplacedListingsIgnoreNotices) {
  for (int i = 0; i < 200; ++i)
    folder.Touch("f" + std::to_string(i) + ".jpg");
  for (int round = 0; round < 5; ++round) {
    FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
    dir.model->ComputeChildrenInfoset(dir.element, 2);
    if (round % 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    dir.model->Terminate();
  }
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputeChildrenInfoset(dir.element, 2);
  dir.model->OnEnumerationNotice(1, -12345); // an older listing's notice
  ASSERT_TRUE(WaitForChildren(dir.element));
  EXPECT_EQ(ListedChildren(dir.element).size(), 200u);
}

TEST_F(FileSystemInfosetTest, FilesHaveNoChildren) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  a.model->ComputeChildrenInfoset(a.element, 2);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetChildrenInfoset()), "FileChildren");
  EXPECT_EQ(a.element->GetChildrenInfoset()->GetStatus(), 4);
}

// Renditions
// ------------------------------------------------------------------------------------------

TEST_F(FileSystemInfosetTest, FoldersHaveNoImages) {
  FileSystemInfosetItem dir = FileSystemInfosetOpen(folder.Path());
  dir.model->ComputePreviewInfoset(dir.element, 2, 4, nullptr);
  dir.model->ComputeFullsizeInfoset(dir.element, 2, 4, nullptr);
  EXPECT_EQ(FileSystemInfosetCookie(dir.element->GetPreviewInfoset()), "ContainerPreview");
  EXPECT_EQ(dir.element->GetPreviewInfoset()->GetStatus(), 4);
  EXPECT_NE(dir.element->GetPreviewInfoset()->HasHighQualityPreview(), 0);
  EXPECT_EQ(FileSystemInfosetCookie(dir.element->GetFullsizeInfoset()), "ContainerFullsize");
  EXPECT_EQ(dir.element->GetFullsizeInfoset()->GetStatus(), 4);
  EXPECT_FALSE(dir.model->GetExtractionJob().get());
}

TEST_F(FileSystemInfosetTest, ThumbnailRequestsQueueOnce) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  a.model->ComputeThumbnailInfoset(a.element, 2, 1);
  RCPtr<NewExtractor> job = a.model->GetExtractionJob();
  ASSERT_TRUE(job.get());
  EXPECT_EQ(job->GetRequestedTasks(), uint32_t(kThumbnailTaskBit));
  EXPECT_EQ(job->GetThumbnailOptions(), uint32_t(NewExtractor::kDraftThumbnail));
  EXPECT_EQ(job->GetTaskPriority(kThumbnailTaskIndex), 2);
  EXPECT_EQ(S(a.model->GetKindRecord(7).cookie), "in progress");
  // Still pending: asked again, with the new level and priority.
  a.model->ComputeThumbnailInfoset(a.element, 3, 4);
  EXPECT_EQ(job->GetThumbnailOptions(), uint32_t(NewExtractor::kHighQualityThumbnail));
  EXPECT_EQ(job->GetTaskPriority(kThumbnailTaskIndex), 3);
  // No longer pending: not asked again, but the record follows.
  job->CancelTasks(kThumbnailTaskBit);
  a.model->ComputeThumbnailInfoset(a.element, 1, 1);
  EXPECT_EQ(job->GetRequestedTasks(), 0u);
  EXPECT_EQ(job->GetThumbnailOptions(), uint32_t(NewExtractor::kHighQualityThumbnail));
  EXPECT_EQ(a.model->GetKindRecord(7).level, 1);
  EXPECT_EQ(a.model->GetKindRecord(7).priority, 1);
}

TEST_F(FileSystemInfosetTest, EachKindKeepsItsOwnStateLevelAndPriority) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  for (int32_t kind = 0; kind < FileSystemModel::kKindCount; ++kind) {
    const FileSystemModel::KindRecord record = a.model->GetKindRecord(kind);
    EXPECT_EQ(record.state, FileSystemModel::kIdle) << kind;
    EXPECT_EQ(record.level, 4) << kind;
    EXPECT_EQ(record.priority, 2) << kind;
  }
  // Every state, beside the thumbnail's lowest level and highest priority;
  // of the later kinds' cookies, its own is the only one set (the
  // content's is settled on the way).
  a.model->EnsureImmediateCookie();
  std::vector<std::string> before;
  for (int32_t kind = 0; kind < FileSystemModel::kKindCount; ++kind)
    before.push_back(S(a.model->GetKindRecord(kind).cookie));
  EXPECT_NE(before[1], "");
  a.model->ComputeThumbnailInfoset(a.element, 3, 0);
  for (int32_t kind = 0; kind < FileSystemModel::kKindCount; ++kind) {
    if (kind == 3)
      continue;
    EXPECT_EQ(S(a.model->GetKindRecord(kind).cookie),
              kind == 7 ? "in progress" : before[static_cast<size_t>(kind)])
        << kind;
  }
  for (const int32_t state : {FileSystemModel::kDone, FileSystemModel::kCancelRequested,
                              FileSystemModel::kRunning, FileSystemModel::kIdle}) {
    a.model->SetKindState(7, state);
    a.model->SetKindState(6, FileSystemModel::kDone);
    a.model->SetKindState(8, FileSystemModel::kCancelRequested);
    const FileSystemModel::KindRecord thumbnail = a.model->GetKindRecord(7);
    EXPECT_EQ(thumbnail.state, state);
    EXPECT_EQ(thumbnail.level, 0);
    EXPECT_EQ(thumbnail.priority, 3);
    for (const int32_t other : {6, 8}) {
      const FileSystemModel::KindRecord record = a.model->GetKindRecord(other);
      EXPECT_EQ(record.level, 4) << other;
      EXPECT_EQ(record.priority, 2) << other;
    }
    EXPECT_EQ(a.model->GetKindRecord(6).state, FileSystemModel::kDone);
    EXPECT_EQ(a.model->GetKindRecord(8).state, FileSystemModel::kCancelRequested);
  }
}

TEST_F(FileSystemInfosetTest, ImportedThumbnailsTurnGoodWithoutAJob) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  auto pixels = Velmira::Pixels::Make(64, 48, false, 0, Velmira::Pixels::kChunky, false, 3, true);
  a.element->GetThumbnailInfoset()->SetPixels(pixels);
  a.element->SetThumbnailStatus(InfosetStatus(C("Imported"), kStatusBad, 2));
  a.model->ComputeThumbnailInfoset(a.element, 2, 4);
  EXPECT_EQ(a.element->GetThumbnailInfoset()->GetStatus(), 4);
  EXPECT_NE(FileSystemInfosetCookie(a.element->GetThumbnailInfoset()), "Imported");
  EXPECT_FALSE(a.model->GetExtractionJob().get());
}

TEST_F(FileSystemInfosetTest, AFullSizeImageYieldsAPreviewAndAThumbnail) {
  const std::string ppm = folder.Path() + "/big.ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n6000 4000\n255\n";
    std::string row(6000 * 3, '\0');
    for (std::size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<char>(i * 7);
    for (int y = 0; y < 4000; ++y)
      out << row;
  }
  const std::string jpeg = folder.Path() + "/big.jpg";
  ASSERT_EQ(std::system(("cjpeg -quality 80 '" + ppm + "' > '" + jpeg + "'").c_str()), 0);
  stdfs::remove(ppm);
  FileSystemInfosetItem a = FileSystemInfosetOpen(jpeg);
  auto pixels = Velmira::Pixels::FromJPEGFile(C(jpeg), 0);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(pixels->width, 6000u);
  a.model->StoreFullsize(pixels, CString(), 0);
  EXPECT_EQ(a.element->GetFullsizeInfoset()->GetStatus(), 4);
  auto preview = a.element->GetPreviewInfoset();
  EXPECT_EQ(preview->GetStatus(), 4);
  EXPECT_NE(preview->HasHighQualityPreview(), 0);
  auto previewPixels = preview->GetPixels();
  ASSERT_TRUE(previewPixels);
  EXPECT_EQ(std::max(previewPixels->width, previewPixels->height), uint32_t(GetPreviewSize()));
  auto thumbnail = a.element->GetThumbnailInfoset();
  EXPECT_EQ(thumbnail->GetStatus(), 4);
  EXPECT_NE(thumbnail->HasHighQualityThumbnail(), 0);
  auto thumbnailPixels = thumbnail->GetPixels();
  ASSERT_TRUE(thumbnailPixels);
  EXPECT_EQ(std::max(thumbnailPixels->width, thumbnailPixels->height), 256u);
  // A later full size with a good preview leaves the preview alone.
  const std::string cookie = FileSystemInfosetCookie(preview);
  a.model->StoreFullsize(pixels, CString(), 0);
  EXPECT_EQ(FileSystemInfosetCookie(preview), cookie);
}

TEST_F(FileSystemInfosetTest, AFirstPageWithNoPictureLeavesNoPreviewToGet) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("IMG_2.JPG"));
  a.model->ComputeItemContent(a.element, 2, 4);
  auto content = a.element->GetItemContentInfoset();
  ASSERT_NE(content->CanGetPreview(), 0);
  // Another page with no picture says nothing of the file.
  a.model->StorePreview(true, Velmira::PixelsPtr(), CString(), 2, false);
  EXPECT_NE(content->CanGetPreview(), 0);
  a.model->StorePreview(true, Velmira::PixelsPtr(), CString(), 0, true);
  EXPECT_EQ(a.element->GetPreviewInfoset()->GetStatus(), 4);
  EXPECT_FALSE(a.element->GetPreviewInfoset()->GetPixels());
  // Good with no pixels then reads as a kind the file cannot have.
  EXPECT_EQ(content->CanGetPreview(), 0);
  EXPECT_EQ(content->GetStatus(), 4);
}

TEST_F(FileSystemInfosetTest, ClientPreviewRequestsGetJobsOfTheirOwn) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  auto* one = reinterpret_cast<KelvraNode*>(0x1000);
  auto* two = reinterpret_cast<KelvraNode*>(0x2000);
  a.model->ComputePreviewInfoset(a.element, 2, 4, one);
  a.model->ComputePreviewInfoset(a.element, 2, 4, two);
  RCPtr<NewExtractor> jobOne = a.model->FindClientJob(8, one);
  ASSERT_TRUE(jobOne.get());
  EXPECT_NE(jobOne.get(), a.model->FindClientJob(8, two).get());
  EXPECT_FALSE(a.model->GetExtractionJob().get());
}

TEST_F(FileSystemInfosetTest, ClientJobsLeaveWhenDone) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  auto* one = reinterpret_cast<KelvraNode*>(0x1000);
  auto* two = reinterpret_cast<KelvraNode*>(0x2000);
  a.model->ComputePreviewInfoset(a.element, 2, 4, one);
  a.model->ComputeFullsizeInfoset(a.element, 2, 4, two);
  RCPtr<NewExtractor> preview = a.model->FindClientJob(8, one);
  RCPtr<NewExtractor> fullsize = a.model->FindClientJob(9, two);
  ASSERT_TRUE(preview.get() && fullsize.get());
  EXPECT_EQ(preview->GetPreviewOptions(), uint32_t(NewExtractor::kRenderedPreview));
  EXPECT_EQ(fullsize->GetRequestedTasks(), uint32_t(kFullsizeTaskBit));
  // The client's preview is its own: the node's preview stays as it was.
  bool good = true, highQuality = true;
  EXPECT_FALSE(preview->GetModel()->GetCachedPreview(good, highQuality));
  EXPECT_FALSE(good);
  // A run that leaves a client job nothing to do drops only that job.
  fullsize->CancelTasks(kFullsizeTaskBit);
  fullsize->GetModel()->ReleaseExtractionJob(fullsize.get());
  EXPECT_FALSE(a.model->FindClientJob(9, two).get());
  EXPECT_EQ(a.model->FindClientJob(8, one).get(), preview.get());
  EXPECT_FALSE(a.model->GetExtractionJob().get());
}

// Metadata
// ------------------------------------------------------------------------------------------

TEST_F(FileSystemInfosetTest, MetadataAndQuickMetadataStores) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='Red' xmp:Rating='4'/></rdf:RDF>"
      "</x:xmpmeta>";
  auto metadata = boost::make_shared<Metadata>(packet.data(), packet.size());
  EXPECT_TRUE(a.model->NeedsMetadata());
  a.model->StoreMetadata(metadata, C("d1"));
  bool good = false;
  EXPECT_EQ(a.model->GetCachedMetadata(good), metadata);
  EXPECT_TRUE(good);
  EXPECT_FALSE(a.model->NeedsMetadata());
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetMetadataInfoset()), S(a.model->MakeCookie(C("d1"))));

  auto quick = a.element->GetQuickMetadataInfoset();
  a.model->StoreQuickMetadataFromMetadata(metadata, false, false, CString(), true);
  EXPECT_EQ(quick->GetStatus(), 4);
  EXPECT_EQ(S(a.element->GetLabel()), "Red");
  EXPECT_EQ(a.element->GetRating(), 4);

  // Good and not forced: only the dimensions change.
  QuickMetadataValues values;
  values.width = 640;
  values.height = 480;
  values.rating = 1;
  values.cookie = C("other");
  values.force = false;
  a.model->StoreQuickMetadata(values);
  EXPECT_EQ(a.element->GetWidth(), 640);
  EXPECT_EQ(a.element->GetHeight(), 480);
  EXPECT_EQ(a.element->GetRating(), 4);

  // A record like the cache re-stamps nothing; a new colour mode does.
  const std::string cookie = FileSystemInfosetCookie(quick);
  Velmira::ThumbnailMetaInfo info;
  info.imageWidth = 640;
  info.imageHeight = 480;
  a.model->UpdateQuickMetadata(info, C("d2"));
  EXPECT_EQ(FileSystemInfosetCookie(quick), cookie);
  info.colorMode = 3;
  a.model->UpdateQuickMetadata(info, C("d2"));
  EXPECT_EQ(FileSystemInfosetCookie(quick), S(a.model->MakeCookie(C("d2"))));
  EXPECT_EQ(a.model->GetCachedColorMode(), 3);
}

TEST_F(FileSystemInfosetTest, PartialQuickMetadataIsInProgressWithTheFileDate) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  QuickMetadataValues values;
  values.final = false;
  values.width = -5;
  values.rating = 2;
  values.hasDate = true;
  values.date.year = 2020;
  values.date.month = 13; // not a date: the file's creation date stands
  values.date.day = 1;
  values.cookie = C("partial");
  a.model->StoreQuickMetadata(values);
  EXPECT_EQ(a.element->GetQuickMetadataInfoset()->GetStatus(), 3);
  EXPECT_EQ(a.element->GetWidth(), 0);
  EXPECT_EQ(a.element->GetRating(), 2);
  EXPECT_NE(a.element->GetBestCreated().month, 13);
  EXPECT_EQ(S(a.model->GetKindRecord(13).cookie), "partial");
  EXPECT_EQ(a.model->GetKindRecord(13).state, FileSystemModel::kRunning);
}

TEST_F(FileSystemInfosetTest, EmptyExtractionFillsWhatIsNotGood) {
  FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
  EXPECT_TRUE(a.model->NeedsThumbnail(false));
  EXPECT_TRUE(a.model->NeedsPreview(false));
  a.model->StoreMetadata(boost::shared_ptr<Metadata>(), C("kept"));
  const std::string kept = FileSystemInfosetCookie(a.element->GetMetadataInfoset());
  a.model->FillMissingResults();
  EXPECT_EQ(a.element->GetThumbnailInfoset()->GetStatus(), 4);
  EXPECT_FALSE(a.model->NeedsThumbnail(false));
  EXPECT_EQ(a.element->GetQuickMetadataInfoset()->GetStatus(), 4);
  EXPECT_EQ(a.element->GetRating(), 0);
  EXPECT_EQ(FileSystemInfosetCookie(a.element->GetMetadataInfoset()), kept);
}

TEST_F(FileSystemInfosetTest, JobsLetTheirModelGo) {
  boost::weak_ptr<FileSystemModel> weak;
  RCPtr<NewExtractor> own, client;
  {
    FileSystemInfosetItem a = FileSystemInfosetOpen(folder.Touch("a.jpg"));
    weak = a.model;
    auto* one = reinterpret_cast<KelvraNode*>(0x1000);
    a.model->ComputeThumbnailInfoset(a.element, 2, 4);
    a.model->ComputePreviewInfoset(a.element, 2, 4, one);
    own = a.model->GetExtractionJob();
    client = a.model->FindClientJob(8, one);
    ASSERT_TRUE(own.get() && client.get());
    // A finished run of the model's own job drops it.
    a.model->ReleaseExtractionJob(own.get());
    EXPECT_FALSE(a.model->GetExtractionJob().get());
    a.model->ComputeThumbnailInfoset(a.element, 2, 4);
    own = a.model->GetExtractionJob();
    ASSERT_TRUE(own.get());
  } // Terminated: every job is withdrawn and dropped.
  EXPECT_TRUE(own->IsCancelled());
  EXPECT_TRUE(client->IsCancelled());
  EXPECT_EQ(own->GetRequestedTasks() | client->GetRequestedTasks(), 0u);
  EXPECT_FALSE(weak.expired()); // the jobs still in hand hold it
  own = RCPtr<NewExtractor>();
  client = RCPtr<NewExtractor>();
  EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace KelvraCore
