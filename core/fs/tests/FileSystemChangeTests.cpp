//===- core/fs/tests/FileSystemChangeTests.cpp -----------------===//
//
// Change checks of files and folders on real files (times set to the
// nanosecond, so that changes within one second are made on purpose), and
// the Metadata, QuickMetadata, Icon and Badges requests of file-system
// models.
//
//===----------------------------------------------------------------------===//

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "common/ZFileInformation.h"
#include "core/extensions/CorePreferences.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/CoreSettings.h"
#include "core/services/DateConversions.h"
#include "core/services/ExtractionManager.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/FoldersMonitor.h"
#include "core/nodes/MessageData.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/GloamFormat.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;
namespace stdfs = std::filesystem;


/// Sets the modification (and access) time to the nanosecond.
void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
  // Sets access and modification time to the same value. With AT_SYMLINK_NOFOLLOW a link's own
  // times would change, not those of its target.
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

/// A small baseline JPEG made by cjpeg.
std::string MakeJpeg(const std::string& path) {
  const std::string ppm = path + ".ppm";
  {
    std::ofstream out(ppm, std::ios::binary);
    // A binary PPM of 16 by 8 pixels with a maximum of 255 and three bytes a pixel, so 16 * 8 * 3
    // = 384 equal bytes of mid grey.
    out << "P6\n16 8\n255\n" << std::string(16 * 8 * 3, '\x7f');
  }
  // The single quotes protect spaces in the path for the shell, so the path itself must not
  // contain a single quote.
  EXPECT_EQ(std::system(("cjpeg '" + ppm + "' > '" + path + "'").c_str()), 0);
  stdfs::remove(ppm);
  return path;
}

// Ties a model to a test's scope: the destructor terminates it even when a failed ASSERT leaves
// the test early.
struct Item {
  boost::shared_ptr<FileSystemModel> model;
  CacheElementRef element;
  ~Item() {
    if (model)
      model->Terminate();
  }
};

// Sets a file or folder up as if it were in use: the element is made for the model, gets interest,
// and is then registered, so that the model's checks have an element to update.
Item Open(const std::string& path) {
  Item item;
  item.model = boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
  item.element =
      CacheElement::Create(FileSystemExtension::Instance(), MakeFileSystemUri(C(path)), item.model);
  item.element->SetInterest(true);
  item.model->RegisterInterest(item.element);
  return item;
}

std::string Cookie(const InfosetRef& infoset) { return S(infoset->GetCookie()); }

// Matches the end of the URI and returns the first hit, so "a.jpg" would also find "extra.jpg"; a
// leading slash, as in "/a.jpg", pins the whole name. The size test comes first because the
// subtraction would wrap for a URI shorter than the name. Empty when nothing matches.
CacheElementRef ChildElement(const CacheElementRef& folder, const std::string& name) {
  for (auto& [uri, element] : ListedChildren(folder))
    if (S(uri).size() >= name.size() &&
        S(uri).compare(S(uri).size() - name.size(), name.size(), name) == 0)
      return element;
  return {};
}

// The reference owns nothing, so the element has to keep its model alive. The model must really be
// a FileSystemModel, as the cast is not checked.
FileSystemModel& ModelOf(const CacheElementRef& element) {
  return *dynamic_cast<FileSystemModel*>(element->GetModel().get());
}

/// Stamps the infosets an extraction would have filled good, with
/// recognisable cookies; Item gets a cookie of its own so that a
/// recomputation shows.
void FillAsExtracted(const CacheElementRef& element) {
  // No computation yields this cookie, so finding it later proves that Item was left alone, and
  // losing it proves that Item was computed again even though its status is good both times.
  element->SetItemStatus(InfosetStatus(C("item-as-listed"), kStatusGood, 2));
  element->SetIconStatus(InfosetStatus(CString(), kStatusGood, 0));
  element->SetHasHighQualityThumbnail(true);
  element->SetThumbnailStatus(InfosetStatus(C("thumbnail"), kStatusGood, 2));
  element->SetHasHighQualityPreview(true);
  element->SetPreviewStatus(InfosetStatus(C("preview"), kStatusGood, 2));
  element->SetFullsizeStatus(InfosetStatus(C("fullsize"), kStatusGood, 2));
  element->SetMetadataStatus(InfosetStatus(C("metadata"), kStatusGood, 2));
  element->SetQuickMetadataStatus(InfosetStatus(C("quick"), kStatusGood, 2));
  element->SetGloamStatus(InfosetStatus(C("gloam"), kStatusGood, 0));
}

struct Expected {
  const char* name;
  InfosetRef infoset;
};

// The six infosets that depend on the file's contents and go out of date together. Item, Icon,
// Immediate and ItemContent are left out because the tests expect other results for them.
std::vector<Expected> RenditionsAndMetadata(const CacheElementRef& element) {
  return {{"Thumbnail", element->GetThumbnailInfoset()},
          {"Preview", element->GetPreviewInfoset()},
          {"Fullsize", element->GetFullsizeInfoset()},
          {"Metadata", element->GetMetadataInfoset()},
          {"QuickMetadata", element->GetQuickMetadataInfoset()},
          {"Gloam", element->GetGloamInfoset()}};
}

class FileSystemChangeTest : public ::testing::Test {
protected:
  void SetUp() override {
    MakeInfosetDescriptions();
    RegisterFileSystemExtension();
    // Gives .jpg files their built-in handler, which the handler test below expects to get back.
    Velmira::FileFormatManager::Instance()->AddFormat(Velmira::FBJPEGFormat::Instance());
  }
  void TearDown() override {
    UnregisterFileSystemExtension();
    // Puts the limit back to 400 * 1048576 = 419430400, because one test lowers it to 0 and the
    // setting outlives the fixture.
    SetProcessingSizeLimit(int64_t(400) << 20);
  }
  TempFolder folder;
};

// Files ---------------------------------------------------------------------------------------------

TEST_F(FileSystemChangeTest, TouchInTheSecondOfTheListingMarksImagesAndMetadataOutOfDate) {
  const std::string file = MakeJpeg(folder.Path() + "/a.jpg");
  // The time is 0.1 s into the second. The later touch at 0.6 s falls into the same second, so a
  // comparison of whole seconds would miss it.
  SetTime(file, 1236434709, 100000000);
  Item dir = Open(folder.Path());
  dir.model->ListChildrenNow(dir.element);
  CacheElementRef a = ChildElement(dir.element, "a.jpg");
  ASSERT_TRUE(a);
  // ItemContent is computed for real before the rest is stamped, so the check has a good one to
  // leave alone.
  ModelOf(a).ComputeItemContent(a, 2, 4);
  ASSERT_EQ(a->GetItemContentInfoset()->GetStatus(), kStatusGood);
  FillAsExtracted(a);

  // Listed again unchanged: nothing moves.
  MarkChildrenObsolete(dir.element);
  dir.model->ListChildrenNow(dir.element);
  for (const Expected& e : RenditionsAndMetadata(a))
    EXPECT_EQ(e.infoset->GetStatus(), kStatusGood) << e.name;
  EXPECT_EQ(Cookie(a->GetItemInfoset()), "item-as-listed");

  // touch within the same second: same stamp, same size.
  SetTime(file, 1236434709, 600000000);
  MarkChildrenObsolete(dir.element);
  dir.model->ListChildrenNow(dir.element);
  for (const Expected& e : RenditionsAndMetadata(a)) {
    // The listing itself finds the change: no check of the file is called between the touch and
    // these lines.
    EXPECT_EQ(e.infoset->GetStatus(), kStatusBad) << e.name;
    EXPECT_EQ(Cookie(e.infoset), "OutOfDate") << e.name;
  }
  EXPECT_EQ(Cookie(a->GetItemInfoset()), "item-as-listed"); // Item was not recomputed
  EXPECT_EQ(a->GetItemInfoset()->GetStatus(), kStatusGood);
  EXPECT_EQ(a->GetImmediateInfoset()->GetStatus(), kStatusGood);
  EXPECT_EQ(a->GetItemContentInfoset()->GetStatus(), kStatusGood);
  // Cookies keep their whole-second form.
  EXPECT_EQ(Cookie(a->GetImmediateInfoset()), "3319279509:0:0:a.jpg");

  // A second check of the same state finds nothing new.
  FillAsExtracted(a);
  ModelOf(a).CheckForChanges(nullptr);
  EXPECT_EQ(a->GetThumbnailInfoset()->GetStatus(), kStatusGood);
}

TEST_F(FileSystemChangeTest, LockingRecomputesItemOnly) {
  const std::string file = MakeJpeg(folder.Path() + "/a.jpg");
  Item a = Open(file);
  FillAsExtracted(a.element);
  // Changing the mode leaves size, contents and modification time alone, so the images and
  // metadata remain valid and just the flags in Item need a new computation.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0); // chmod a-w: locked here
  a.model->CheckForChanges(nullptr);
  EXPECT_EQ(a.element->GetItemInfoset()->GetStatus(), kStatusGood);
  // The status is good before and after, so the changed cookie is what shows the new computation.
  EXPECT_NE(Cookie(a.element->GetItemInfoset()), "item-as-listed");
  EXPECT_NE(a.element->GetItemFlags() & 0x200, 0u); // locked by the user
  EXPECT_EQ(a.element->GetIconInfoset()->GetStatus(), kStatusGood);
  for (const Expected& e : RenditionsAndMetadata(a.element))
    EXPECT_EQ(e.infoset->GetStatus(), kStatusGood) << e.name;
  ::chmod(file.c_str(), 0644);
}

TEST_F(FileSystemChangeTest, AFileReplacedInTheSameSecondWithTheSameSizeCountsAsNew) {
  const std::string file = MakeJpeg(folder.Path() + "/a.jpg");
  // A whole-second time that can be given to the replacement exactly, which leaves neither time
  // nor size to tell the two files apart.
  SetTime(file, 1236434709, 0);
  Item a = Open(file);
  a.model->ComputeItemContent(a.element, 2, 4);
  FillAsExtracted(a.element);
  // Another file of the same size and time takes its place (a new inode).
  const std::string other = folder.Path() + "/b.jpg";
  stdfs::copy_file(file, other);
  // The copy was written just now, so it needs the old time set by hand.
  SetTime(other, 1236434709, 0);
  // The rename puts b.jpg's inode under the name a.jpg in one step, so the path does not go
  // missing in between.
  ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
  a.model->CheckForChanges(nullptr);
  for (const Expected& e : RenditionsAndMetadata(a.element))
    EXPECT_EQ(Cookie(e.infoset), "OutOfDate") << e.name;
  // A replaced file may differ in its flags as well, so Item is computed again here, unlike after
  // a touch.
  EXPECT_NE(Cookie(a.element->GetItemInfoset()), "item-as-listed");
  EXPECT_EQ(a.element->GetImmediateInfoset()->GetStatus(), kStatusGood);
}

TEST_F(FileSystemChangeTest, ADeletedFileLeavesTheCache) {
  const std::string file = folder.Touch("a.jpg");
  Item a = Open(file);
  ASSERT_TRUE(a.element->IsLive());
  stdfs::remove(file);
  // Starts at 1 so that the 0 expected below shows that the check wrote it: a vanished file is a
  // result, not an error.
  int32_t error = 1;
  a.model->CheckForChanges(&error);
  EXPECT_EQ(error, 0);
  // The element itself goes out of use, rather than having its infosets marked bad.
  EXPECT_FALSE(a.element->IsLive());
}

TEST_F(FileSystemChangeTest, ItemsWithoutAPathAreNotChecked) {
  auto model = boost::make_shared<FileSystemModel>();
  auto element = CacheElement::Create(FileSystemExtension::Instance(), C("kelvra:special:x"), model);
  model->RegisterInterest(element);
  // Without a path there is no file to look for, and the check must not take that for a deleted
  // file and drop the element.
  model->CheckForChanges(nullptr);
  EXPECT_TRUE(element->IsLive());
  // Called by hand because this model is not held in an Item, whose destructor would do it.
  model->Terminate();
}

/// Permissions do not bind root: as root the test runs itself again as
/// nobody; true when it runs here.
bool RunHereOrAsNobody(const char* test) {
  // Also ends the recursion: the child runs under user 65534, so it takes this branch and goes on
  // with the test.
  if (::geteuid() != 0)
    return true;
  const std::string self = stdfs::read_symlink("/proc/self/exe").string();
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups '" + self +
                              "' --gtest_filter='" + test + "' > /dev/null 2>&1";
  // A failure in the child is recorded here as a failure of the parent's test. The caller returns
  // on false either way.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return false;
}

TEST_F(FileSystemChangeTest, LostWritePermissionRecomputesItemOnly) {
  // The text must be this test's own full name, because it becomes the child's filter.
  if (!RunHereOrAsNobody("FileSystemChangeTest.LostWritePermissionRecomputesItemOnly"))
    return;
  TempFolder mine("/tmp");
  const std::string file = mine.Touch("a.jpg");
  Item a = Open(file);
  // Computes Item while the folder is still writable, so that the flag is known to be clear before
  // the change.
  a.model->ComputeItemInfoset(a.element);
  ASSERT_EQ(a.element->GetItemFlags() & 0x80000, 0u);
  a.element->SetThumbnailStatus(InfosetStatus(C("thumbnail"), kStatusGood, 2));
  // The folder turns read-only: the file's own times and mode stay.
  ASSERT_EQ(::chmod(mine.Path().c_str(), 0555), 0);
  a.model->CheckForChanges(nullptr);
  EXPECT_NE(a.element->GetItemFlags() & 0x80000, 0u); // noWritePermission
  EXPECT_EQ(a.element->GetItemFlags() & 0x200, 0u);   // not locked
  EXPECT_EQ(a.element->GetThumbnailInfoset()->GetStatus(), kStatusGood);
  // Gives the folder its write permission back, since without it a user other than root could not
  // delete the file inside when the folder is cleaned up.
  ASSERT_EQ(::chmod(mine.Path().c_str(), 0755), 0);
}

/// A raw converter that reads every file as its JPEG.
class JpegReadingConverter : public Velmira::GloamFormat {
public:
  // Accepts whatever file it is asked about, so the choice between the two handlers rests on the
  // JPEG setting alone.
  Velmira::RawSupportType IsGloamHandledFile(const ZFileSpec&, const CString&) override {
    return Velmira::kRawJPEG;
  }
};

// The replaced library call has no parameter for a context, so the value it reports has to come
// from a global.
std::atomic<int32_t> gFirstNonRaw{0};
void NonRawHandling(int32_t& first, int32_t& second) {
  first = gFirstNonRaw.load();
  second = 0;
}

TEST_F(FileSystemChangeTest, ANewNonRawHandlingGivesAJpegANewHandler) {
  JpegReadingConverter converter;
  // Nothing registers the converter by a call, so this confirms that constructing it was enough to
  // make it the current one.
  ASSERT_EQ(GetGloamFormat(), &converter);
  // Starts from a copy of the calls in use and replaces a single one, so the others keep working.
  FormatLibraryCalls calls = GetFormatLibraryCalls();
  calls.getNonRawHandling = &NonRawHandling;
  SetFormatLibraryCalls(calls);
  Velmira::FBFileFormat* jpeg = Velmira::FBJPEGFormat::Instance().get();
  // Each row is a handling setting, the handler that read the file, the handler expected after the
  // check, and whether the images and metadata must go out of date. In the first row the setting
  // is 0 while the converter had read the file, so the JPEG handler takes over and the old results
  // are stale.
  struct Case {
    int32_t flag;                  // the converter's JPEG handling now
    Velmira::FBFileFormat* before; // the handler that read the file
    Velmira::FBFileFormat* after;
    bool outOfDate;
  } cases[] = {{0, &converter, jpeg, true},
               {1, jpeg, &converter, true},
               {1, &converter, &converter, false}}; // no digests: unchanged
  int n = 0;
  for (const Case& c : cases) {
    gFirstNonRaw = c.flag;
    // The flag is set first, because the refresh is what reads it through the replaced call.
    RefreshNonRawHandling();
    // A new file for each row keeps the results of one row out of the next. As n is raised here,
    // the failure messages count the rows from 1.
    Item a = Open(MakeJpeg(folder.Path() + "/" + std::to_string(n++) + ".jpg"));
    a.model->ComputeItemContent(a.element, 2, 4);
    // Replaces the handler that ComputeItemContent chose, to pretend that the file was read under
    // an earlier setting.
    a.model->SetFileFormat(c.before, true, Velmira::kRawJPEG);
    ASSERT_EQ(a.element->GetItemContentInfoset()->GetStatus(), kStatusGood);
    FillAsExtracted(a.element);
    a.model->CheckForChanges(nullptr);
    EXPECT_EQ(a.model->GetFileFormat(), c.after) << n;
    for (const Expected& e : RenditionsAndMetadata(a.element))
      EXPECT_EQ(Cookie(e.infoset) == "OutOfDate", c.outOfDate) << n << " " << e.name;
    // A change of handler does not touch the file on disk, so Item keeps its stamp in the three
    // rows.
    EXPECT_EQ(Cookie(a.element->GetItemInfoset()), "item-as-listed") << n;
  }
  // Undoes the replacement and reads the handling again, so that later tests do not run with this
  // test's setting. Clearing the call alone would leave the last value in use.
  calls.getNonRawHandling = nullptr;
  SetFormatLibraryCalls(calls);
  RefreshNonRawHandling();
}

// Folders -------------------------------------------------------------------------------------------

TEST_F(FileSystemChangeTest, AFolderWithANewModificationTimeHasItsChildrenOutOfDate) {
  const std::string sub = folder.Make("sub");
  SetTime(sub, 1236434709, 100000000);
  Item dir = Open(sub);
  dir.model->ListChildrenNow(dir.element);
  ASSERT_EQ(dir.element->GetChildrenInfoset()->GetStatus(), kStatusGood);

  // A new file in the second of the listing, reported by the watcher.
  folder.Touch("sub/new.jpg");
  // Creating the file moved the folder's time to now. Setting it to 0.7 s of the original second
  // leaves a difference of 0.6 s from the listing and none in whole seconds.
  SetTime(sub, 1236434709, 700000000);
  // Calls the notice directly in place of a real watcher, so the result does not depend on when
  // the system reports a change.
  dir.model->OnEnumerationNotice(3, 0);
  auto children = dir.element->GetChildrenInfoset();
  EXPECT_EQ(Cookie(children), "Children-out-of-date");
  EXPECT_EQ(children->GetStatus(), kStatusBad);
  // New entries make just the list of children stale; the folder's own content infoset stays good.
  EXPECT_EQ(dir.element->GetItemContentInfoset()->GetStatus(), kStatusGood);

  // Listed again, then changed while a listing runs: left to the listing.
  dir.model->ListChildrenNow(dir.element);
  // The infoset fetched before this listing shows the new status, so a listing updates it in place
  // rather than replacing it.
  ASSERT_EQ(children->GetStatus(), kStatusGood);
  EXPECT_EQ(ListedChildren(dir.element).size(), 1u);
  SetTime(sub, 1236434710, 0);
  // Pretends that a listing of the children (kind 6) is under way. Marking them bad now would cast
  // doubt on the result the listing is about to store.
  dir.model->SetKindState(6, FileSystemModel::kRunning);
  dir.model->CheckForChanges(nullptr);
  EXPECT_EQ(children->GetStatus(), kStatusGood);
  dir.model->SetKindState(6, FileSystemModel::kDone);
  // The same change is found once the listing is over, so the skipped check must not have recorded
  // the new folder time. If it had, the change would be lost here.
  dir.model->CheckForChanges(nullptr);
  EXPECT_EQ(Cookie(children), "Children-out-of-date");
}

TEST_F(FileSystemChangeTest, AFileWrittenInPlaceIsCheckedWhenTheWatcherNamesIt) {
  const std::string sub = folder.Make("sub");
  MakeJpeg(sub + "/a.jpg");
  MakeJpeg(sub + "/b.jpg");
  Item dir = Open(sub);
  dir.model->ListChildrenNow(dir.element);
  ASSERT_EQ(dir.element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  // The leading slash makes ChildElement match the whole file name.
  const CacheElementRef a = ChildElement(dir.element, "/a.jpg"), b = ChildElement(dir.element, "/b.jpg");
  ASSERT_TRUE(a && b);
  FillAsExtracted(a);
  FillAsExtracted(b);
  struct stat before {};
  ASSERT_EQ(::stat(sub.c_str(), &before), 0);

  // Another program rewrites both files where they are: the folder keeps
  // its entries and its date.
  for (const char* name : {"/a.jpg", "/b.jpg"}) {
    // Appending writes into the existing file: its inode and directory entry stay, while its size
    // grows by four bytes.
    std::ofstream out(sub + name, std::ios::binary | std::ios::app);
    out << "more";
  }
  // Sets the folder's time to the value read before the writing, so a check of the folder alone
  // has nothing to find.
  SetTime(sub, before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
  dir.model->OnEnumerationNotice(3, 0);
  EXPECT_EQ(Cookie(a->GetThumbnailInfoset()), "thumbnail") << "no listing looks at the files again";

  // The watcher names a.jpg's sidecar and an item not listed.
  auto names = boost::make_shared<std::vector<std::string>>(std::vector<std::string>{"a.xmp", "c.jpg"});
  // The list travels as a shared pointer to void, so its real type, a vector of strings, is known
  // by the message name alone. Sender and receiver have to agree on both.
  dir.model->OnEnumerationNotice(
      3, 0, boost::make_shared<MessageData>(C(kWrittenItemsNotice), boost::static_pointer_cast<void>(names)));
  EXPECT_EQ(Cookie(a->GetThumbnailInfoset()), "OutOfDate");
  EXPECT_EQ(Cookie(a->GetMetadataInfoset()), "OutOfDate");
  EXPECT_EQ(Cookie(b->GetThumbnailInfoset()), "thumbnail") << "an item not named is left alone";
  // Checking named files does not make the folder list itself again.
  EXPECT_EQ(dir.element->GetChildrenInfoset()->GetStatus(), kStatusGood);

  // Named itself.
  *names = {"b.jpg"};
  dir.model->OnEnumerationNotice(
      3, 0, boost::make_shared<MessageData>(C(kWrittenItemsNotice), boost::static_pointer_cast<void>(names)));
  EXPECT_EQ(Cookie(b->GetThumbnailInfoset()), "OutOfDate");
}

// Metadata requests -----------------------------------------------------------------------------------

TEST_F(FileSystemChangeTest, FoldersAndOversizedFilesHaveNoMetadataOfTheirOwn) {
  // Both requests are answered at once with a fixed cookie, so that nothing waits for metadata a
  // folder cannot have.
  Item dir = Open(folder.Make("sub"));
  dir.model->ComputeQuickMetadataInfoset(dir.element, 2, 4);
  dir.model->ComputeMetadataInfoset(dir.element, 2, 4);
  for (const InfosetRef& infoset :
       {InfosetRef(dir.element->GetMetadataInfoset()), InfosetRef(dir.element->GetQuickMetadataInfoset())}) {
    EXPECT_EQ(infoset->GetStatus(), kStatusGood);
    EXPECT_EQ(Cookie(infoset), "ContainerMetadata");
  }
  // No job exists, so the good status was set directly and not by an extraction.
  EXPECT_FALSE(dir.model->GetExtractionJob().get());
  // The folder's own creation date.
  ZFileInformation info(ZFileSpec(C(folder.Path() + "/sub")));
  unsigned long low = 0, high = 0;
  info.GetCreationTime(low, high);
  XMP_DateTime expected{};
  // The creation time comes in two 32-bit halves: the high one is widened and shifted up by 32
  // bits before the low one is joined to it. The result is the expected date for the folder's
  // element.
  LongDateTimeToXMPDateTime(static_cast<LongDateTime>((uint64_t(high) << 32) | low), expected);
  const XMP_DateTime created = dir.element->GetBestCreated();
  EXPECT_EQ(created.year, expected.year);
  EXPECT_EQ(created.day, expected.day);
  EXPECT_EQ(created.second, expected.second);
  EXPECT_FALSE(dir.model->IsMetadataMissing());

  // With a limit of 0 even this tiny JPEG is too large to process. TearDown restores the usual
  // limit.
  SetProcessingSizeLimit(0);
  Item big = Open(MakeJpeg(folder.Path() + "/big.jpg"));
  // Needed before the metadata request, since this is where the model learns that the file is a
  // still image.
  big.model->ComputeItemContent(big.element, 2, 4); // a still image
  big.model->ComputeMetadataInfoset(big.element, 2, 4);
  EXPECT_EQ(Cookie(big.element->GetMetadataInfoset()), "ContainerMetadata");
  EXPECT_FALSE(big.model->GetExtractionJob().get());
}

TEST_F(FileSystemChangeTest, MetadataRequestsQueueTheMetadataTask) {
  Item a = Open(MakeJpeg(folder.Path() + "/a.jpg"));
  EXPECT_TRUE(a.model->IsMetadataMissing());
  // The values start at 1 so that the zeros expected below show that the call cleared them.
  int32_t width = 1, height = 1, rotation = 1;
  EXPECT_EQ(a.model->GetCachedDimensions(width, height, rotation), 1); // unknown yet
  EXPECT_EQ(width + height, 0);

  // QuickMetadata without good Metadata asks the element for Metadata.
  a.model->ComputeQuickMetadataInfoset(a.element, 2, 4);
  // One request leaves both QuickMetadata (13) and Metadata (10) running, as the first is filled
  // from the second.
  EXPECT_EQ(a.model->GetKindRecord(13).state, FileSystemModel::kRunning);
  EXPECT_EQ(a.model->GetKindRecord(10).state, FileSystemModel::kRunning);
  RCPtr<NewExtractor> job = a.model->GetExtractionJob();
  ASSERT_TRUE(job.get());
  // The two requests share one task: the metadata bit is the single one set.
  EXPECT_EQ(job->GetRequestedTasks(), uint32_t(kMetadataTaskBit));
  EXPECT_EQ(job->GetTaskPriority(kMetadataTaskIndex), 2);
  // A later request raises the pending one.
  a.model->ComputeMetadataInfoset(a.element, 3, 4);
  // Read through the job fetched earlier, so the second request raised the waiting task from 2 to
  // 3 and did not queue another.
  EXPECT_EQ(job->GetTaskPriority(kMetadataTaskIndex), 3);
  EXPECT_EQ(a.model->GetKindRecord(10).priority, 3);

  // With good Metadata, QuickMetadata asks for the metadata again at 1.
  a.model->StoreMetadata(boost::shared_ptr<Metadata>(), CString());
  // Kind 13 still counts as running from the first request, so it is set back to idle for the next
  // one to be taken as new.
  a.model->SetKindState(13, FileSystemModel::kIdle);
  // Removes the waiting task, whose priority of 3 would otherwise hide the 1 expected below.
  job->CancelTasks(kMetadataTaskBit);
  a.model->ComputeQuickMetadataInfoset(a.element, 3, 4);
  job = a.model->GetExtractionJob();
  ASSERT_TRUE(job.get());
  EXPECT_NE(job->GetRequestedTasks() & kMetadataTaskBit, 0u);
  // The request came with priority 3, but the task is queued at 1.
  EXPECT_EQ(job->GetTaskPriority(kMetadataTaskIndex), 1);
  EXPECT_FALSE(a.model->IsMetadataMissing());

  QuickMetadataValues values;
  values.width = 16;
  values.height = 8;
  values.orientation = 6;
  values.cookie = C("q");
  a.model->StoreQuickMetadata(values);
  EXPECT_EQ(a.model->GetCachedDimensions(width, height, rotation), kStatusGood);
  // Width and height come back as stored, 16 by 8. Orientation 6 means a quarter turn, yet the
  // sides are not swapped; the caller gets the orientation and has to apply it.
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(rotation, 6);
}

TEST_F(FileSystemChangeTest, IconsAndBadgesOfFilesAreGoodAndEmpty) {
  Item a = Open(folder.Touch("a.txt"));
  // Kinds 4 and 5 are Icon and Badges. A plain file has nothing to store for them, but they must
  // still turn good, or they would keep counting as unanswered.
  a.model->RefreshInfoset(a.element, 4, CString(), CString(), 2, 4, 0, 0);
  a.model->RefreshInfoset(a.element, 5, CString(), CString(), 2, 4, 0, 0);
  for (const InfosetRef& infoset :
       {InfosetRef(a.element->GetIconInfoset()), InfosetRef(a.element->GetBadgesInfoset())}) {
    EXPECT_EQ(infoset->GetStatus(), kStatusGood);
    EXPECT_EQ(Cookie(infoset), "");
    EXPECT_EQ(infoset->GetStatusCode(), 0);
  }
}

TEST_F(FileSystemChangeTest, XmpPagesAndAnimatedThumbnailsChangeTheItemContent) {
  // Wraps list items in a minimal XMP packet. The array name, PageInfo or Thumbnails, appears in
  // the opening and closing tag, so both come from the same argument.
  auto packet = [](const std::string& array, const std::string& items) {
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
           "rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
           "xmlns:xmpGImg='http://ns.adobe.com/xap/1.0/g/img/'><xmp:" +
           array + "><rdf:Seq>" + items + "</rdf:Seq></xmp:" + array +
           "></rdf:Description></rdf:RDF></x:xmpmeta>";
  };
  const std::string jpegItem =
      "<rdf:li rdf:parseType='Resource'><xmpGImg:format>JPEG</xmpGImg:format>"
      "<xmpGImg:image>AAAA</xmpGImg:image></rdf:li>";
  // Differs from the JPEG item in its format alone, so AGIF is what makes the difference between
  // the two .ffx cases.
  const std::string gifItem =
      "<rdf:li rdf:parseType='Resource'><xmpGImg:format>AGIF</xmpGImg:format>"
      "<xmpGImg:image>AAAA</xmpGImg:image></rdf:li>";
  // Three PageInfo items give three pages and leave the media type at 1. One AGIF thumbnail
  // changes the type to 4, while a JPEG thumbnail in the same kind of file leaves it at 1.
  struct Case {
    const char* name;
    std::string xmp;
    uint32_t media;
    int32_t pages;
  } cases[] = {{"three.pdf", packet("PageInfo", jpegItem + jpegItem + jpegItem), 1, 3},
               {"moving.ffx", packet("Thumbnails", gifItem), 4, 1},
               {"still.ffx", packet("Thumbnails", jpegItem), 1, 1}};
  for (const Case& c : cases) {
    Item a = Open(folder.Touch(c.name));
    // The content is computed from the file first; the metadata stored afterwards then corrects
    // its page count and media type.
    a.model->ComputeItemContent(a.element, 2, 4);
    const std::string before = Cookie(a.element->GetItemContentInfoset());
    auto metadata = boost::make_shared<Metadata>(c.xmp.data(), c.xmp.size());
    // The packet is handed over directly, so the test needs no extraction and no file that really
    // contains pages or an animation.
    a.model->StoreMetadata(metadata, CString());
    auto content = a.element->GetItemContentInfoset();
    EXPECT_EQ(content->GetDynamicMediaType(), c.media) << c.name;
    EXPECT_EQ(content->GetPageCount(), c.pages) << c.name;
    // The correction must leave the infoset good, or the content would be computed again.
    EXPECT_EQ(content->GetStatus(), kStatusGood) << c.name;
  }
}

} // namespace
} // namespace KelvraCore
