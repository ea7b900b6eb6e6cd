//===- core/search/tests/SearchModelTests.cpp -----------------------------===//
//
// The search node's model: its title and target, opening from a URI, the
// sort key and stored sort orders, the publishing of cached rows (changed
// files left out, a halt keeping the rest pending) and the search manager's
// jobs of a node.
//
//===----------------------------------------------------------------------===//
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/FileSystemUtilities.h"
#include "common/GlobalHaltSignal.h"
#include "common/ZFileSpec.h"
#include "core/cachedb/ResultSets.h"
#include "core/cachedb/StoreServices.h"
#include "framework/files/CVolEntry.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/cache/CacheElement.h"
#include "core/search/tests/ElementSupport.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SearchJobs.h"
#include "core/search/SearchModel.h"
#include "core/query/QuerySession.h"
#include "framework/support/CException.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

/// Rows handed out one by one; raises the halt signal when the row at
/// haltAt is asked for.
class ScriptedCursor : public QueryResultSet {
public:
  // The default of -1 raises no halt: Next moves the position from -1 to 0 before it compares.
  explicit ScriptedCursor(std::vector<PendingResult> rows, int haltAt = -1)
      : fRows(std::move(rows)), fHaltAt(haltAt) {}
  bool IsValid() override { return true; }
  // The row at haltAt is still delivered while the halt goes up. With five rows and haltAt 3, the
  // fourth call raises the signal and returns true, so the publisher has to notice the halt itself
  // and must not lose that row.
  bool Next() override {
    ++fAt;
    if (fAt == fHaltAt)
      KelvraCommon::GlobalHaltSignal::fHalted.store(true);
    return fAt < static_cast<int>(fRows.size());
  }
  // Moves past the last row, so a later Next returns false.
  void FreeResult() override { fAt = static_cast<int>(fRows.size()); }
  // This and the other row getters index the rows unchecked, so they may be called only after Next
  // has returned true.
  void GetPath(CString& out) override { out = fRows[fAt].path; }
  void GetId(uint32_t& out) override { out = static_cast<uint32_t>(fRows[fAt].recordId); }
  void GetName(CString& out) override { out = CString(); }
  // Joins the halves that RowFor took apart: high 1 and low 5 give 4294967301. The cast comes
  // before the shift because shifting a 32-bit value by 32 is undefined.
  void GetModifiedOrig(uint64_t& out) override {
    out = (static_cast<uint64_t>(fRows[fAt].stampHigh) << 32) | fRows[fAt].stampLow;
  }

private:
  std::vector<PendingResult> fRows;
  int fHaltAt;
  int fAt = -1;
};

// Gives each test a target folder Trip and fresh models over it. A model made here has no element
// yet; tests that publish or store a sort order connect one through ModelInterest, which also lets
// go of it at the end of the scope.
class SearchModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterFileSystemExtension();
    FSSearchModel::Register();
    // Sessions are kept for the whole process; the count of zero checked later holds only if none
    // are left from before.
    QuerySession::Clear();
    target = KelvraNode::GetNode(C(folder.Make("Trip")));
    ASSERT_TRUE(target);
  }
  void TearDown() override {
    // The halt signal outlives the test. Left raised, it would make the next test's publishing
    // throw CAbort.
    KelvraCommon::GlobalHaltSignal::fHalted.store(false);
    SetQuerySessionModelMaker(nullptr);
    QuerySession::Clear();
    target.reset();
    UnregisterFileSystemExtension();
  }
  static SearchSpecification NameContains(const char* text) {
    SearchSpecification search;
    search.conditionList.push_back({C("filename"), 8, C(text), CString()});
    return search;
  }
  boost::shared_ptr<FSSearchModel> Model(const SearchSpecification& search) {
    return boost::shared_ptr<FSSearchModel>(new FSSearchModel(target, search));
  }
  // Builds a row as the cache would hold it for an unchanged file: the stamp is read from the disk
  // now, so the file must exist and must not be written again before the row is published.
  PendingResult RowFor(const std::string& path) {
    PendingResult row;
    row.path = MakeFileSystemUri(C(path));
    unsigned long low = 0, high = 0;
    KelvraCommon::FileSystemUtilities::GetBasicFileInfo(ZFileSpec(C(path)), &low, &high, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr);
    row.stampLow = static_cast<uint32_t>(low);
    row.stampHigh = static_cast<uint32_t>(high);
    return row;
  }
  /// The results published so far, as the search publishes them while it
  /// runs.
  std::vector<std::string> Children(const CacheElementRef& element) {
    // Reading changes the element: its status is in progress afterwards, so check the status
    // before calling this.
    element->SetChildrenStatus(InfosetStatus(C("search-in-progress"), kStatusInProgress, 1));
    std::vector<std::string> out;
    for (const auto& [uri, child] : ListedChildren(element))
      out.push_back(std::filesystem::path(S(uri)).filename().string());
    return out;
  }

  TempFolder folder;
  KelvraNodeRef target;
};

TEST_F(SearchModelTest, TheTitleTellsAFlatViewFromASearch) {
  SearchSpecification flat;
  // The criteria come from the target itself, so the model must recognise them as its flat view
  // and not as a search that a user entered.
  target->GetFlatViewCriteria(flat);
  EXPECT_EQ(S(Model(flat)->GetTitle()), "Trip + subfolders");
  EXPECT_EQ(S(Model(NameContains("x"))->GetTitle()), "Search Results: Trip");
  EXPECT_TRUE(Model(flat)->IsRecursive());
  EXPECT_TRUE(Model(flat)->IncludesNonIndexed());
  EXPECT_FALSE(Model(NameContains("x"))->IsRecursive());

  SearchSpecification computer = NameContains("x");
  // This item overrides the folder handed to the constructor: the target becomes the computer node
  // although the model was made for Trip.
  computer.quickSearchItem = C("os_computer");
  EXPECT_TRUE(Model(computer)->GetTarget()->IsComputerNode());

  SearchSpecification details;
  CString uri;
  ASSERT_TRUE(Model(NameContains("y"))->GetSearchDetails(details, uri));
  EXPECT_EQ(S(details.conditionList.at(0).operand), "y");
  EXPECT_EQ(uri, target->GetURI());
}

TEST_F(SearchModelTest, SearchUrisOpenFromTheirSessionOrTheirText) {
  // The operand contains the character that separates the parts of the URI, so it has to come back
  // whole and not be cut at a.
  const CString uri = FileSystemExtension::Instance()->GetKelvraUriForSearch(target, NameContains("a&b"));
  ASSERT_TRUE(uri.StartsWithASCII("kelvra:special:querySession=", true));
  KelvraNodeRef first = KelvraNode::GetNode(uri);
  ASSERT_TRUE(first);
  auto model = boost::dynamic_pointer_cast<FSSearchModel>(first->GetModel());
  ASSERT_TRUE(model);
  EXPECT_EQ(S(model->GetSearch().conditionList.at(0).operand), "a&b");
  // Opening the node took the session out; a second opening cannot rely on it.
  EXPECT_EQ(QuerySession::Count(), 0u);

  // The session is used up; the text still names the target and query.
  const std::string text = S(uri).substr(28);
  auto again = boost::dynamic_pointer_cast<FSSearchModel>(FSSearchModel::MakeFromSearchPath(C(text)));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetTarget()->GetURI(), target->GetURI());
  // Refused in turn: a target that names no node, the right text with its key in capitals, a
  // number with nothing after it, and an empty text.
  for (const std::string& bad : std::vector<std::string>{std::string("1&target=x&version=2"), std::string("1&Target=") + text.substr(text.find("target=") + 7),
                                std::string("1"), std::string("")})
    EXPECT_FALSE(FSSearchModel::MakeFromSearchPath(C(bad))) << bad;
}

TEST_F(SearchModelTest, TheSortKeyIsTheCrcOfTheUriAfterItsFirstAmpersand) {
  // CRC-32 of "123456789" is CBF43926.
  EXPECT_EQ(S(FSSearchModel::SortKeyForUri(C("kelvra:special:querySession=7&123456789"))), "2639f4cb");
  // Without an ampersand the whole text is taken, so both calls agree. The key writes the CRC's
  // bytes lowest first: CB F4 39 26 becomes 2639f4cb.
  EXPECT_EQ(S(FSSearchModel::SortKeyForUri(C("123456789"))), "2639f4cb");

  auto model = Model(NameContains("x"));
  CString order;
  EXPECT_FALSE(model->SetUserSortOrder(C("a")));  // no node yet
  auto element = InterestedElement(FileSystemExtension::Instance(),
                                      C("kelvra:special:querySession=1&target=t&q"), model);
  ModelInterest interest(model, element);
  auto twin = Model(NameContains("x"));
  // The session number differs from the first node's, but it stands before the first ampersand and
  // takes no part in the key. The third node differs in its target, after the ampersand, and so
  // gets a key of its own.
  ModelInterest twinInterest(
      twin, InterestedElement(FileSystemExtension::Instance(),
                              C("kelvra:special:querySession=2&target=t&q"), twin));
  auto other = Model(NameContains("x"));
  ModelInterest otherInterest(
      other, InterestedElement(FileSystemExtension::Instance(),
                               C("kelvra:special:querySession=3&target=u&q"), other));
  ASSERT_TRUE(model->SetUserSortOrder(C("first")));
  ASSERT_TRUE(twin->GetUserSortOrder(order));  // same target and query: one order
  EXPECT_EQ(S(order), "first");
  ASSERT_TRUE(other->SetUserSortOrder(C("second")));
  // Hides the fixture's folder of the same name: from here on it is the user's own UserSort
  // directory, not the temporary one.
  Tarvo::CDirectory folder;
  ASSERT_TRUE(KelvraCommon::FileSystemUtilities::GetPerUserKelvraDirectory(C("UserSort"), false, folder));
  std::string store = S(folder.Path());
  // Trailing slashes are cut so that the file names can be appended; the size check keeps a lone
  // slash from becoming an empty path.
  while (store.size() > 1 && store.back() == '/')
    store.pop_back();
  // The first key stored takes the plain name and the second a numbered one. This holds only if
  // the directory had no such files at the start.
  std::ifstream plain(store + "/UserSort.xml"), numbered(store + "/UserSort 1.xml");
  std::string a, b;
  std::getline(plain, a);
  std::getline(numbered, b);
  EXPECT_EQ(a, "first");
  EXPECT_EQ(b, "second");
  // The orders outlast the process; left behind, they would shift the file names on the next run.
  std::filesystem::remove_all(store);
}

TEST_F(SearchModelTest, ChangedFilesAreLeftOutAndAHaltKeepsTheRestPending) {
  auto model = Model(NameContains("jpg"));
  auto element = InterestedElement(FileSystemExtension::Instance(), C("kelvra:special:querySession=1"), model);
  ModelInterest interest(model, element);
  std::vector<PendingResult> rows;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
    rows.push_back(RowFor(folder.Touch("Trip/" + std::string(name))));
  // The cached stamp no longer matches the file's, so b.jpg is dropped: it is neither published
  // nor kept for later.
  rows[1].stampLow -= 5;  // touched after it was cached
  std::deque<PendingResult> pending;

  // The halt goes up as d.jpg is asked for. Of the five rows a and c are published and b is
  // dropped; d and also e, which comes after the halt, must be kept in pending.
  ScriptedCursor cursor(rows, 3);
  EXPECT_THROW(PublishCacheResults(*model, pending, &cursor, element), Tarvo::CAbort);
  EXPECT_EQ(Children(element), (std::vector<std::string>{"a.jpg", "c.jpg"}));
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(std::filesystem::path(S(pending.front().path)).filename(), "d.jpg");

  // While the halt lasts the pending rows stay as they are.
  EXPECT_THROW(PublishCacheResults(*model, pending, nullptr, element), Tarvo::CAbort);
  EXPECT_EQ(pending.size(), 2u);

  KelvraCommon::GlobalHaltSignal::fHalted.store(false);
  // Offers a.jpg once more. The pending rows d and e are published, and a.jpg must not appear
  // twice.
  ScriptedCursor unused({RowFor(folder.Path() + "/Trip/a.jpg")});
  PublishCacheResults(*model, pending, &unused, element);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(Children(element), (std::vector<std::string>{"a.jpg", "c.jpg", "d.jpg", "e.jpg"}));
}

TEST_F(SearchModelTest, ACancelStopsPublishingOnAnotherThread) {
  auto model = Model(NameContains("jpg"));
  auto element = InterestedElement(FileSystemExtension::Instance(), C("kelvra:special:querySession=1"), model);
  ModelInterest interest(model, element);
  std::vector<PendingResult> rows;
  for (int i = 0; i < 200; ++i)
    rows.push_back(RowFor(folder.Touch("Trip/" + std::to_string(i) + ".jpg")));
  std::deque<PendingResult> pending(rows.begin(), rows.end());
  // A cancel has to end the publishing by returning, unlike a halt, which throws: an exception
  // that leaves a thread's function would end the process.
  std::thread worker([&] { PublishCacheResults(*model, pending, nullptr, element); });
  // May arrive before the worker's first row, midway or after the last, so no fixed number of
  // results is expected. If 80 are published, 120 must still be pending.
  model->CancelRefresh(element, 6, CString(), CString());
  // The worker uses pending by reference and without a lock, so the deque may be read only after
  // the join.
  worker.join();
  EXPECT_TRUE(model->IsCancelled());
  // What was not handled stays pending; nothing is handled twice.
  EXPECT_EQ(Children(element).size() + pending.size(), rows.size());
}

TEST_F(SearchModelTest, AChildrenRequestStartsOneSearchAndTheNodeAnswersTheRest) {
  auto model = Model(NameContains("x"));
  auto element = InterestedElement(FileSystemExtension::Instance(), C("kelvra:special:querySession=1"), model);
  ModelInterest interest(model, element);
  model->RefreshInfoset(element, 6, CString(), CString(), 2, 4, 0, 0);
  // Whether a store is there depends on where the test runs, so both outcomes are accepted.
  if (GetSqlStore(false)) {
    EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusInProgress);
    EXPECT_EQ(S(element->GetChildrenInfoset()->GetCookie()), "search-in-progress");
  } else {
    // A search needs the store: without one the list is empty and complete.
    EXPECT_EQ(element->GetChildrenInfoset()->GetStatus(), kStatusGood);
  }
  // The answer depends on the flag as well as the cookie: the session's own cookie gives 4, a
  // foreign one 2, and with the flag false a foreign one gives 0.
  EXPECT_EQ(model->CheckInfosetCookie(true, model->GetSessionCookie()), 4);
  EXPECT_EQ(model->CheckInfosetCookie(true, C("other")), 2);
  EXPECT_EQ(model->CheckInfosetCookie(false, C("other")), 0);

  model->RefreshInfoset(element, 0, C("All"), CString(), 2, 4, 0, 0);
  model->RefreshInfoset(element, 12, CString(), CString(), 2, 4, 0, 0);
  // Passes if the infoset is absent or present but not good: the request must not report it as
  // finished.
  EXPECT_FALSE(element->GetGloamInfoset() && element->GetGloamInfoset()->GetStatus() == kStatusGood);
  // This request fills in the name and the descriptors from the model itself, while the search is
  // not being run by anyone.
  model->RefreshInfoset(element, 1, CString(), CString(), 2, 4, 0, 0);
  EXPECT_EQ(element->GetImmediateDescriptors(), 16388u);
  EXPECT_EQ(S(element->GetName()), "Search Results: Trip");
  // No controller runs the search here: cancelled, it lets go of the job,
  // which holds the model.
  model->CancelRefresh(element, 6, CString(), CString());
}

} // namespace
} // namespace KelvraCore
