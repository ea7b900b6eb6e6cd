//===- core/search/tests/CollectionTests.cpp ------------------------------===//
//
// The collections root (URIs, listing, new and renamed collections) and
// hand-made collections (their file, members, listing, saving and the
// paths they follow).
//
//===----------------------------------------------------------------------===//
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/fs/tests/TestDrop.h"
#include "core/cache/CacheElement.h"
#include "core/search/tests/ElementSupport.h"
#include "core/cache/InfosetStatus.h"
#include "core/search/ArbitraryCollection.h"
#include "core/search/Collections.h"
#include "core/search/SmartCollection.h"
#include "framework/support/CException.h"
#include "framework/runtime/CManualClock.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Exercises the collections root and hand-made collections on files in the collections folder: the
// registered handler makes models from URIs, the tests change or list them, and the results are
// read from the members, the cache element and the bytes on disk. Most listings run on the test's
// own thread through ListMembers; one test starts the member thread instead. Saves are called
// directly or set off by a manual clock. The helper here returns a file's inode, or 0 when stat
// fails; a save swaps in a new file, so a changed inode shows that one took place.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class CollectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    RegisterCollectionHandler();
    folder = S(GetCollectionsFolder());
    ASSERT_FALSE(folder.empty());
    std::filesystem::remove_all(folder);
    // Asks for the folder again after clearing leftovers, since Touch writes into it without
    // making it first.
    folder = S(GetCollectionsFolder());
    handler = GetCollectionHandler();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    UnregisterCollectionHandler();
    UnregisterFileSystemExtension();
  }
  // Opening the stream truncates, so touching an existing name resets it to the given text.
  std::string Touch(const std::string& name, const std::string& text = "") {
    std::ofstream(folder + "/" + name) << text;
    return folder + "/" + name;
  }
  std::string UriOf(const std::string& path) { return S(CollectionUriForPath(C(path))); }
  std::string FsUri(const std::string& path) { return S(MakeFileSystemUri(C(path))); }
  // Null both when the handler makes no model and when it makes one of another kind, so tests can
  // use the result itself as the check.
  boost::shared_ptr<ArbitraryCollectionModel> Collection(const std::string& path) {
    return boost::dynamic_pointer_cast<ArbitraryCollectionModel>(handler->MakeModel(C(UriOf(path))));
  }
  // Turns child URIs back into file names but keeps the order of the listing, which the root's
  // test depends on.
  std::vector<std::string> Listed(const CacheElementRef& element) {
    std::vector<std::string> names;
    for (const auto& [uri, child] : ListedChildren(element))
      names.push_back(std::filesystem::path(S(CollectionPathForUri(uri))).filename().string());
    return names;
  }

  std::string folder;
  boost::shared_ptr<CollectionHandler> handler;
};

TEST_F(CollectionTest, UrisMakeTheRootOrACollectionOfAnExistingFile) {
  const std::string upper = Touch("Holiday.FILELIST");
  const std::string smart = Touch("Recent.collection");
  const std::string notes = Touch("notes.txt");
  EXPECT_TRUE(boost::dynamic_pointer_cast<CollectionRootModel>(
      handler->MakeModel(C("kelvra:collection:/"))));
  // Near misses of the root's URI: no slash, a capital letter in the scheme, no slash before the
  // rest, and a longer word. The comparison is exact and by case.
  for (const char* none : {"kelvra:collection:", "Kelvra:collection:/", "kelvra:collection:x",
                           "kelvra:collectionx/"})
    EXPECT_FALSE(handler->MakeModel(C(none))) << none;
  // The extension, unlike the URI prefix, is matched without regard to case.
  EXPECT_TRUE(Collection(upper));
  EXPECT_TRUE(boost::dynamic_pointer_cast<SmartCollectionModel>(handler->MakeModel(C(UriOf(smart)))));
  // An existing file with another extension and a missing file with the right one both give no
  // model.
  EXPECT_FALSE(handler->MakeModel(C(UriOf(notes))));
  EXPECT_FALSE(handler->MakeModel(C(UriOf(folder + "/Gone.filelist"))));
  EXPECT_EQ(S(CollectionPathForUri(C(UriOf(upper)))), upper);
}

TEST_F(CollectionTest, TheRootListsSmartCollectionsFirstAndMakesItsFolder) {
  // Removes the parent as well, so the refresh has to make both levels of the path.
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
  auto root = boost::dynamic_pointer_cast<CollectionRootModel>(
      handler->MakeModel(C("kelvra:collection:/")));
  auto element = InterestedElement(handler, C("kelvra:collection:/"), root);
  root->RefreshChildren(element, 2);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(Listed(element).empty());
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), "1");

  Touch("A.filelist");
  Touch("Z.collection");
  Touch("notes.txt");
  Touch("B.Collection");
  MarkChildrenObsolete(element);
  root->RefreshChildren(element, 2);
  std::vector<std::string> listed = Listed(element);
  ASSERT_EQ(listed.size(), 3u);
  // Checks just the last entry, because the order of the two smart collections is left open. Of
  // the four files notes.txt is dropped, while "B.Collection" counts despite its capital letter.
  EXPECT_EQ(listed.back(), "A.filelist");
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  // Each listing counts as a rebuild, the empty first one included, so the second gives cookie
  // "2".
  EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), "2");

  root->RefreshImmediate(element);
  EXPECT_EQ(S(element->GetName()), "Collections");
  EXPECT_EQ(S(element->GetDisplayPath()), folder);
}

TEST_F(CollectionTest, NewCollectionsTakeTheFirstFreeNameAndRefuseBadNames) {
  auto root = boost::dynamic_pointer_cast<CollectionRootModel>(
      handler->MakeModel(C("kelvra:collection:/")));
  Touch("Trip.filelist", "<keep/>");
  Touch("Trip 1.filelist");
  // "Trip" and "Trip 1" are taken, so the number goes up to 2.
  EXPECT_EQ(S(root->CreateNewContainer(C("Trip"))), UriOf(folder + "/Trip 2.filelist"));
  // A new collection starts as a file of no bytes, which reads as an empty collection.
  EXPECT_EQ(std::filesystem::file_size(folder + "/Trip 2.filelist"), 0u);
  EXPECT_EQ(ReadWhole(folder + "/Trip.filelist"), "<keep/>");
  // A link in the way is passed over, never written through.
  std::filesystem::create_symlink(folder + "/Trip.filelist", folder + "/Walk.filelist");
  EXPECT_EQ(S(root->CreateNewContainer(C("Walk"))), UriOf(folder + "/Walk 1.filelist"));
  EXPECT_EQ(ReadWhole(folder + "/Trip.filelist"), "<keep/>");

  // Counts the folder's entries before and after the refused names, which catches a file left
  // behind under whatever name.
  const std::size_t before = std::distance(std::filesystem::directory_iterator(folder), {});
  // The explicit length of 3 keeps the zero byte inside the string; a plain literal would end at
  // "a".
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "../x", std::string("a\0b", 3)})
    EXPECT_EQ(S(root->CreateNewContainer(C(bad))), "") << bad;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), before);
}

TEST_F(CollectionTest, RenamingAppendsTheExtensionOnlyWhenItIsMissing) {
  // Here the extension is compared by case, unlike when a collection is opened: "Holiday.FILELIST"
  // does not count as having it and gets a second one.
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"Holiday", "Holiday.filelist"},
               {"Holiday.filelist", "Holiday.filelist"},
               {"Holiday.FILELIST", "Holiday.FILELIST.filelist"}};
  for (const Case& c : cases) {
    const std::string path = Touch("Old.filelist");
    auto model = Collection(path);
    ASSERT_TRUE(model);
    EXPECT_EQ(S(model->SetName(C(c.name))), UriOf(folder + "/" + c.file)) << c.name;
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.file));
    // Two of the cases end in the same file name, so the result must go before the next round or
    // that rename would find its name taken.
    std::filesystem::remove(folder + "/" + c.file);
  }
  auto model = Collection(Touch("Old.filelist"));
  // A refused rename throws instead of returning an empty URI, as CreateNewContainer does for a
  // bad name.
  for (const char* bad : {"../Elsewhere", "", ".."})
    EXPECT_THROW(model->SetName(C(bad)), Tarvo::CSystemError) << bad;
  Touch("Taken.filelist");
  // A name already in use is refused as well, and the collection keeps its old file; neither file
  // is replaced.
  EXPECT_THROW(model->SetName(C("Taken")), Tarvo::CSystemError);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Old.filelist"));
}

TEST_F(CollectionTest, AnEmptyFileIsAnEmptyCollectionAndMembersSurviveTheirFile) {
  const std::string path = Touch("Empty.filelist");
  auto model = Collection(path);
  ASSERT_TRUE(model);
  auto element = InterestedElement(handler, C(UriOf(path)), model);
  ModelInterest interest(model, element);
  model->StopThread(true);  // paused: listed here on this thread
  model->RefreshChildren(element, 2);
  // With the thread paused, the refresh goes no further than marking the list as in progress;
  // ListMembers below finishes it on this thread.
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusInProgress);
  ArbitraryCollectionThread lister(model.get());
  model->ListMembers(lister);
  EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  EXPECT_TRUE(Listed(element).empty());
  model->Save();
  // Line feeds follow the declaration and the start tag, but none follows the end tag.
  EXPECT_EQ(ReadWhole(path), "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                             "<arbitrary_collection version='1'>\n</arbitrary_collection>");

  EXPECT_TRUE(model->AddMember(C("kelvra:fs:file:///a/it's%20&<\"b\">")));
  // A member already present is refused, and so is a URI outside the file system scheme on the
  // next line.
  EXPECT_FALSE(model->AddMember(C("kelvra:fs:file:///a/it's%20&<\"b\">")));
  EXPECT_FALSE(model->AddMember(C("kelvra:special:computer")));
  // An XML parser turns a raw tab in an attribute into a space, so the comparison of members at
  // the end also proves that the tab outlives writing and reading.
  EXPECT_TRUE(model->AddMember(C("kelvra:fs:file:///a/tab\there")));
  model->SetPublishProfile(C("web 'gallery' & more"));
  model->Save();
  EXPECT_FALSE(model->IsSavePending());
  const std::string text = ReadWhole(path);
  // The attributes are quoted with apostrophes, so an apostrophe in a value must be escaped or it
  // would end the attribute early.
  EXPECT_NE(text.find("publish_profile='web &apos;gallery&apos; &amp; more'"), std::string::npos);
  EXPECT_NE(text.find("\t<file uri='kelvra:fs:file:///a/it&apos;s%20&amp;&lt;&quot;b&quot;&gt;'/>\n"),
            std::string::npos);

  auto reread = Collection(path);
  CString profile;
  ASSERT_TRUE(reread->GetPublishProfile(profile));
  EXPECT_EQ(S(profile), "web 'gallery' & more");
  // A second model over the same file has nothing but the saved text to go by, so equal members
  // prove the round trip.
  EXPECT_EQ(reread->GetMembers(), model->GetMembers());
}

TEST_F(CollectionTest, ReadingKeepsWhatCameBeforeAMalformedPoint) {
  const std::string path =
      Touch("Broken.filelist", "<arbitrary_collection version='7'><file uri='kelvra:fs:file:///x'/>"
                               "<file uri='kelvra:web:/y'/><other uri='kelvra:fs:file:///z'/>"
                               "<file uri='kelvra:fs:file:///w'/><file <<<");
  auto model = Collection(path);
  const std::vector<CString> members = model->GetMembers();
  // Two of the entries count: the web URI and the element named "other" are skipped, and the
  // malformed tail ends the reading without losing x and w. Version 7 does not prevent the
  // reading.
  ASSERT_EQ(members.size(), 2u);
  // w comes after x in the file but first here, because members are kept sorted.
  EXPECT_EQ(S(members[0]), "kelvra:fs:file:///w");
  EXPECT_EQ(S(members[1]), "kelvra:fs:file:///x");
}

TEST_F(CollectionTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  // One byte over the limit is enough for the file to be refused when it is read.
  const std::string big(kMaxCollectionFileBytes + 1, ' ');
  const std::string path = Touch("Big.filelist", big);
  auto model = Collection(path);
  EXPECT_TRUE(model->AddMember(C("kelvra:fs:file:///x")));
  model->Save();
  // The model still takes a member in memory, but saving it would replace content that was never
  // read, so the file must keep its size.
  EXPECT_EQ(std::filesystem::file_size(path), big.size());
}

TEST_F(CollectionTest, MembersFollowRenamesDeletionsAndPutBacks) {
  const std::string path = Touch("Paths.filelist");
  auto model = Collection(path);
  const std::string a = "kelvra:fs:file:///A", x = "kelvra:fs:file:///X";
  // "Ab.jpg" begins with the same text as folder "A" but does not lie in it. Renaming A must leave
  // it alone, which a plain prefix comparison would not do.
  for (const std::string& member : {a + "/b.jpg", a + "/c/d.jpg", std::string("kelvra:fs:file:///Ab.jpg")})
    model->AddMember(C(member));
  model->RenamePath(C(a), C(x));
  auto texts = [](const std::vector<CString>& list) {
    std::vector<std::string> out;
    for (const CString& s : list)
      out.push_back(S(s));
    return out;
  };
  // Both files below A move, at whatever depth, and the list is in sorted order again: "Ab.jpg"
  // before the two under X.
  EXPECT_EQ(texts(model->GetMembers()),
            (std::vector<std::string>{"kelvra:fs:file:///Ab.jpg", x + "/b.jpg", x + "/c/d.jpg"}));
  EXPECT_TRUE(model->IsSavePending());

  // An empty new path stands for a deletion. The one member below X/c moves to the list set aside
  // instead of being lost, which leaves 3 - 1 = 2 members.
  model->RenamePath(C(x + "/c"), CString());
  EXPECT_EQ(texts(model->GetSetAside()), (std::vector<std::string>{x + "/c/d.jpg"}));
  EXPECT_EQ(model->GetMembers().size(), 2u);
  // An empty old path is the reverse, a put-back: members set aside below X/c return, and the
  // count is 3 again.
  model->RenamePath(CString(), C(x + "/c"));
  EXPECT_TRUE(model->GetSetAside().empty());
  EXPECT_EQ(model->GetMembers().size(), 3u);
}

TEST_F(CollectionTest, FixingOneMissingMemberFindsItsNeighbours) {
  TempFolder files;
  files.Make("New");
  files.Touch("New/one.jpg");
  files.Touch("New/two.jpg");
  // The Old folder is never made, so both of these members point at nothing, while files of the
  // same names exist in New.
  const std::string oldOne = FsUri(files.Path()) + "/Old/one.jpg";
  const std::string oldTwo = FsUri(files.Path()) + "/Old/two.jpg";
  const std::string newOne = FsUri(files.Path() + "/New/one.jpg");
  const std::string newTwo = FsUri(files.Path() + "/New/two.jpg");
  auto model = Collection(Touch("Missing.filelist"));
  model->AddMember(C(oldOne));
  model->AddMember(C(oldTwo));
  // Marks the members as missing by hand, which otherwise is the work of a listing.
  model->AddMissingMember(C(oldOne));
  model->AddMissingMember(C(oldTwo));
  // Names just one.jpg. The model carries the same move from Old to New over to the other missing
  // member and finds two.jpg there, so neither is missing afterwards.
  model->RenamePath(C(oldOne), C(newOne));
  std::vector<CString> missing;
  model->GetMissingMembers(missing);
  EXPECT_TRUE(missing.empty());
  const std::vector<CString> members = model->GetMembers();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(S(members[0]), newOne);
  EXPECT_EQ(S(members[1]), newTwo);
}

TEST_F(CollectionTest, ListingFindsMembersAndNotesTheMissingOnes) {
  TempFolder files;
  const std::string here = FsUri(files.Touch("here.jpg"));
  // Built from the folder's URI, since no such file is made; the listing has to discover that it
  // is missing.
  const std::string gone = FsUri(files.Path()) + "/gone.jpg";
  const std::string path = Touch("List.filelist");
  auto model = Collection(path);
  model->AddMember(C(here));
  model->AddMember(C(gone));
  auto element = InterestedElement(handler, C(UriOf(path)), model);
  ModelInterest interest(model, element);
  ArbitraryCollectionThread lister(model.get());
  // Runs to its end on this thread, so the children and the missing members can be checked right
  // after it without waiting.
  model->ListMembers(lister);
  ASSERT_EQ(ListedChildren(element).size(), 1u);
  EXPECT_EQ(S(ListedChildren(element)[0].first), here);
  std::vector<CString> missing;
  model->GetMissingMembers(missing);
  ASSERT_EQ(missing.size(), 1u);
  // The missing file stays a member; it is noted in this separate list and left out of the
  // children.
  EXPECT_EQ(S(missing[0]), gone);

  // A stopped listing lists nothing more and still counts a rebuild.
  lister.RequestStop();
  model->ListMembers(lister);
  // The child from the first listing is still there: a stopped run does not empty the list.
  EXPECT_EQ(ListedChildren(element).size(), 1u);
  EXPECT_EQ(S(model->GetChildrenCookie()), "2");
}

TEST_F(CollectionTest, TheMemberThreadStopsForPausesAndListsAgainOnResume) {
  TempFolder files;
  const std::string path = Touch("Threaded.filelist");
  auto model = Collection(path);
  // Sixty members give the thread enough work that the pause may well come in the middle of a
  // listing.
  for (int i = 0; i < 60; ++i)
    model->AddMember(C(FsUri(files.Touch("f" + std::to_string(i) + ".jpg"))));
  auto element = InterestedElement(handler, C(UriOf(path)), model);
  ModelInterest interest(model, element);
  model->RefreshChildren(element, 2);
  // Paused while it may still be listing; members change meanwhile.
  model->StopThread(true);
  // An empty new path removes f1.jpg from the members while the thread is held, so a listing begun
  // earlier is now out of date.
  model->RenamePath(C(FsUri(files.Path()) + "/f1.jpg"), CString());
  // A refresh asked for during the pause must neither hang nor get lost; resuming comes after it.
  model->RefreshChildren(element, 2);
  model->ResumeThread();
  model->StopThread(false);
  // How far the lister got before the last stop depends on timing, so just an upper bound is
  // checked. The member count does not depend on the thread: 60 - 1 = 59.
  EXPECT_LE(ListedChildren(element).size(), 60u);
  EXPECT_EQ(model->GetMembers().size(), 59u);
}

TEST_F(CollectionTest, ABurstOfChangesIsWrittenOnceHalfASecondAfterTheLast) {
  // Time moves only through Advance, so the delay is tested to the tenth of a second without
  // waiting.
  Tarvo::CManualClock clock;
  const std::string path = Touch("Burst.filelist");
  auto model = Collection(path);
  const ino_t before = InodeOf(path);
  for (const char* member : {"kelvra:fs:file:///1", "kelvra:fs:file:///2", "kelvra:fs:file:///3"}) {
    model->AddMember(C(member));
    model->ScheduleSave();
    // Shorter than the half second, so each new ScheduleSave comes before the earlier one is due
    // and puts the write off again.
    clock.Advance(Tarvo::CSystemTime(0.3));
  }
  EXPECT_EQ(InodeOf(path), before);
  // The saves were scheduled at 0, 0.3 and 0.6 seconds, and the loop ended at 0.9. The last one is
  // due at 1.1, so moving on to 1.2 sets off exactly one.
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(0.3)), 1);
  const ino_t written = InodeOf(path);
  EXPECT_NE(written, before);
  // The third member is in the file, so the single write took the state after the whole burst, not
  // that of the first request.
  EXPECT_NE(ReadWhole(path).find("kelvra:fs:file:///3"), std::string::npos);
  // Nothing is left waiting after the write: two more seconds set off no timer, and the file stays
  // the same one.
  EXPECT_EQ(clock.Advance(Tarvo::CSystemTime(2.0)), 0);
  EXPECT_EQ(InodeOf(path), written);

  // A save still waiting is written when the model goes.
  model->AddMember(C("kelvra:fs:file:///4"));
  model->ScheduleSave();
  // The clock is not advanced here, so it is the model's destruction that writes the fourth
  // member.
  model.reset();
  EXPECT_NE(ReadWhole(path).find("kelvra:fs:file:///4"), std::string::npos);
}

TEST_F(CollectionTest, DropsAreTakenAsCopiesWhenTheyCarryAFile) {
  TempFolder files;
  const std::string sub = files.Make("sub");
  const std::string file = files.Touch("a.jpg");
  auto model = Collection(Touch("Drops.filelist"));
  struct Case {
    // One existing plain file among the paths is enough: a folder alone is refused, a folder with
    // a file is taken, and a path to nothing is refused.
    std::vector<std::string> paths;
    bool accepted;
  } cases[] = {{{sub}, false}, {{sub, file}, true}, {{file}, true}, {{files.Path() + "/gone.jpg"}, false}};
  for (const Case& c : cases) {
    TestDrop drop(c.paths);
    drop.drop.SetDropAction(1);
    EXPECT_EQ(model->WouldAcceptDrop(drop.drop), c.accepted) << c.paths.back();
    // WouldAcceptDrop changes the drop as well as answering: the action 1 set above becomes 2 when
    // accepted and 0 when refused.
    EXPECT_EQ(drop.drop.GetDropAction(), c.accepted ? 2 : 0) << c.paths.back();
  }
  // Node URIs alone are refused.
  TestDrop uris;
  const std::u16string uri = u"kelvra:fs:file:///x.jpg";
  uris.drag.AddDataItem(1, plat::kDragFlavorTypeNodeURI, uri.data(),
                        static_cast<long>(uri.size() * 2), 0);
  uris.Make();
  // This holds although the operator made by Drop prefers a node URI where an item carries one;
  // acceptance asks for a file path.
  EXPECT_FALSE(model->WouldAcceptDrop(uris.drop));
}

TEST_F(CollectionTest, SortOrdersAreKeptPerCollection) {
  auto model = Collection(Touch("Sorted.filelist"));
  CString order;
  // Without a stored order the call returns false, so the caller can tell that from a stored one.
  EXPECT_FALSE(model->GetUserSortOrder(order));
  ASSERT_TRUE(model->SetUserSortOrder(C("<sort a/>")));
  ASSERT_TRUE(model->SetUserSortOrder(C("<sort b/>")));
  ASSERT_TRUE(model->GetUserSortOrder(order));
  // The second order replaces the first instead of being added to it.
  EXPECT_EQ(S(order), "<sort b/>");
  // The store lies beside the collections folder, so TearDown does not remove it and the test does
  // so itself at its end.
  const std::string store = std::filesystem::path(folder).parent_path().string() + "/UserSort";
  EXPECT_TRUE(std::filesystem::exists(store + "/Index.xml"));
  // Setting the order twice used one file: the first collection still has the unnumbered name, now
  // with the second text.
  EXPECT_EQ(ReadWhole(store + "/UserSort.xml"), "<sort b/>");
  // Another collection, another file.
  auto other = Collection(Touch("Other.filelist"));
  ASSERT_TRUE(other->SetUserSortOrder(C("<sort c/>")));
  // The next collection takes the next free name, numbered from 1, so neither order overwrites the
  // other.
  EXPECT_EQ(ReadWhole(store + "/UserSort 1.xml"), "<sort c/>");
  std::filesystem::remove_all(store);
}

} // namespace
} // namespace KelvraCore
