//===- core/cache/tests/ChildrenRequestTests.cpp --------------------===//
//
// A container's children asked for, cancelled while being listed and asked
// for again: the model is asked again, and the next listing ends with its
// completion notice and the full child list, whatever the cancelled listing
// still reports after the cancel.
//
//===----------------------------------------------------------------------===//
#include <set>

#include "NodeModelTestSupport.h"

namespace KelvraCore::test {
namespace {

struct RequestNoticeLog {
  std::vector<int32_t> codes;

  static void Receive(int32_t, int32_t, const NoticeRef& notice, const UserDataRef& data) {
    auto* log = static_cast<RequestNoticeLog*>(data.get());
    if (auto cache = boost::dynamic_pointer_cast<CacheMessageData>(notice))
      log->codes.push_back(cache->GetChangeKind());
  }
  bool Has(int32_t code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};

constexpr int kChildCount = 300;

class ChildrenRequestTest : public CacheTest {
protected:
  void SetUp() override {
    CacheTest::SetUp();
    NewFolder("kelvra:fs:file:///f");
  }
  void NewFolder(const std::string& uri) {
    folderUri = uri;
    model = boost::make_shared<RecordingModel>();
    folder = MakeElement(uri, model);
    log = boost::make_shared<RequestNoticeLog>();
    folder->RegisterStructuralInterest(MakeCallback(&RequestNoticeLog::Receive, log));
  }
  Tarvo::CString Uri(int index) const { return C(folderUri + "/" + std::to_string(index) + ".jpg"); }
  /// A listing's part: children first to last-1, with a progress stamp
  /// every 16 as the file system's listing makes them.
  void Find(int first, int last) {
    for (int i = first; i < last; ++i) {
      folder->AddChild(Uri(i), boost::make_shared<RecordingModel>(), 2, 0);
      if ((i + 1) % 16 == 0)
        Stamp(kStatusInProgress);
    }
  }
  void Stamp(InfosetStatusValue status, const std::string& cookie = "listing") {
    folder->SetChildrenStatus(InfosetStatus(C(cookie), status, 2));
  }
  void Request() {
    folder->RequestInfoset(kChildrenInfoset, C(""), C(""), kPriorityNormal, kLevelUnlimited, 0,
                           false, 0);
  }
  int Refreshes() {
    int count = 0;
    for (const std::string& call : model->Calls())
      count += call.rfind("Refresh 6 ", 0) == 0 ? 1 : 0;
    return count;
  }
  std::set<std::string> Children(size_t* total = nullptr) {
    NodeList list;
    folder->GetChildrenInfoset()->GetChildren(list);
    if (total)
      *total = list.size();
    std::set<std::string> uris;
    for (const auto& node : list)
      uris.insert(S(node->GetURI()));
    return uris;
  }
  /// A complete listing, then the list found out of date.
  void ListedThenBad() {
    Stamp(kStatusInProgress, "inProgress");
    Find(0, kChildCount);
    Stamp(kStatusGood);
    ASSERT_EQ(Children().size(), static_cast<size_t>(kChildCount));
    Stamp(kStatusBad, "verify-external-changes");
    ASSERT_EQ(folder->GetChildrenInfoset()->GetStatus(), kStatusBad);
  }
  /// The listing the window's request started is well under way.
  void RequestedAndHalfListed() {
    Request();
    ASSERT_EQ(Refreshes(), 1);
    ASSERT_TRUE(folder->GetChildrenInfoset()->IsRequestPending());
    Stamp(kStatusInProgress, "inProgress");
    Find(0, kChildCount / 2);
  }
  /// The window asks again and the new listing runs to its end.
  void AskedAgainAndListed(int refreshesBefore) {
    Request();
    EXPECT_EQ(Refreshes(), refreshesBefore + 1) << "the model was not asked again";
    log->codes.clear();
    Stamp(kStatusInProgress, "inProgress");
    Find(0, kChildCount);
    Stamp(kStatusGood);
  }
  void ExpectCompleteAndGood() {
    auto children = folder->GetChildrenInfoset();
    EXPECT_EQ(children->GetStatus(), kStatusGood);
    EXPECT_FALSE(children->IsRequestPending());
    EXPECT_TRUE(log->Has(kChangeChildrenComplete));
    size_t total = 0;
    const auto uris = Children(&total);
    EXPECT_EQ(uris.size(), static_cast<size_t>(kChildCount));
    EXPECT_EQ(total, static_cast<size_t>(kChildCount)) << "a child is listed twice";
  }

  std::string folderUri;
  boost::shared_ptr<RecordingModel> model;
  CacheElementRef folder;
  boost::shared_ptr<RequestNoticeLog> log;
};

TEST_F(ChildrenRequestTest, ACancelledPendingRequestAskedAgainEndsCompleteAndGood) {
  ListedThenBad();
  RequestedAndHalfListed();
  folder->CancelRefresh(kChildrenInfoset, C(""), C(""));
  auto children = folder->GetChildrenInfoset();
  EXPECT_FALSE(children->IsRequestPending());
  EXPECT_EQ(children->GetStatus(), kStatusUnknown);
  EXPECT_TRUE(Children().empty());
  AskedAgainAndListed(1);
  ExpectCompleteAndGood();
}

TEST_F(ChildrenRequestTest, TheCancelledListingsLateReportsDoNotStopTheNextOne) {
  // What the cancelled listing may still report after the cancel, before
  // or after the window asks again; the new listing then runs to its end.
  struct Case {
    const char* name;
    bool beforeAskingAgain;
    InfosetStatusValue late;
  };
  const Case cases[] = {
      {"progress before", true, kStatusInProgress},  {"progress after", false, kStatusInProgress},
      {"read error before", true, kStatusBad},       {"read error after", false, kStatusBad},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewFolder("kelvra:fs:file:///case" + std::to_string(index++));
    ListedThenBad();
    RequestedAndHalfListed();
    folder->CancelRefresh(kChildrenInfoset, C(""), C(""));
    auto late = [&] {
      Find(kChildCount / 2, kChildCount / 2 + 3);
      Stamp(c.late, c.late == kStatusBad ? "failed" : "listing");
    };
    if (c.beforeAskingAgain)
      late();
    Request();
    EXPECT_EQ(Refreshes(), 2) << "the model was not asked again";
    if (!c.beforeAskingAgain)
      late();
    log->codes.clear();
    Stamp(kStatusInProgress, "inProgress");
    Find(0, kChildCount);
    Stamp(kStatusGood);
    ExpectCompleteAndGood();
  }
}

TEST_F(ChildrenRequestTest, ACancelWithoutAPendingRequestKeepsTheChildrenAndAsksAgain) {
  // A listing the model started itself (no request pending) cancelled half
  // way: the children found stay, incomplete, and a request lists again.
  ListedThenBad();
  Stamp(kStatusInProgress, "inProgress");
  Find(0, kChildCount / 2);
  folder->CancelRefresh(kChildrenInfoset, C(""), C(""));
  EXPECT_EQ(folder->GetChildrenInfoset()->GetStatus(), kStatusInProgress);
  EXPECT_EQ(Children().size(), static_cast<size_t>(kChildCount));
  AskedAgainAndListed(0);
  ExpectCompleteAndGood();
}

TEST_F(ChildrenRequestTest, APendingRequestIsForgottenWhenInterestGoes) {
  // The model drops what it lists for an element nobody watches: once
  // watched again, a request must reach the model again.
  for (bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped by the relay" : "unregistered");
    NewFolder(dropped ? "kelvra:fs:file:///dropped" : "kelvra:fs:file:///unregistered");
    folder->RegisterInterest(CallbackRef());
    Request();
    Stamp(kStatusInProgress, "inProgress");
    Find(0, kChildCount / 2);
    ASSERT_TRUE(folder->GetChildrenInfoset()->IsRequestPending());
    if (dropped) {
      folder->SetInterest(false);
      folder->RegisterInterest(CallbackRef()); // held by the relay
      ASSERT_TRUE(folder->IsRelayHeld());
      folder->DropInterest();
    } else {
      folder->UnregisterInterest(CallbackRef());
    }
    EXPECT_FALSE(folder->GetChildrenInfoset()->IsRequestPending());
    folder->RegisterInterest(CallbackRef());
    AskedAgainAndListed(1);
    ExpectCompleteAndGood();
  }
}

} // namespace
} // namespace KelvraCore::test
