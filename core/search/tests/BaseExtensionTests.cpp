//===- core/search/tests/BaseExtensionTests.cpp ---------------------------===//
//
// The virtual containers' bases: cookies and the cache status, the refresh
// dispatch, the watched element and its invalidation, the flat view.
//
//===----------------------------------------------------------------------===//
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/fs/tests/FileSystemTestSupport.h"
#include "core/cache/CacheElement.h"
#include "core/search/tests/ElementSupport.h"
#include "core/cache/InfosetStatus.h"
#include "core/search/BaseExtension.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

// Checks what BaseExtensionModel and BaseExtensionHandler do by default, through a model that logs
// a number for each refresh it receives and then, except for thumbnails, hands on to the base
// class. The fixture makes a handler, a model and an element for one URI, and the tests call the
// model directly. Results are read from the call log and from the element's infosets; the log
// keeps growing until a test clears it.
class PlainHandler : public BaseExtensionHandler {};

/// Records the order of the per-kind refreshes; fills Thumbnail itself.
class RecordingModel : public BaseExtensionModel {
public:
  using BaseExtensionModel::BaseExtensionModel;
  // The model names no handler; the fixture passes its own to InterestedElement instead.
  ExtensionHandlerRef GetHandler() override { return {}; }
  // The comma operator logs the number before the base call runs, so the log gives the order in
  // which refreshes begin.
  void RefreshImmediate(const CacheElementRef& e) override { Note(1), BaseExtensionModel::RefreshImmediate(e); }
  void RefreshItem(const CacheElementRef& e) override { Note(2), BaseExtensionModel::RefreshItem(e); }
  void RefreshItemContent(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(3), BaseExtensionModel::RefreshItemContent(e, p, l);
  }
  void RefreshIcon(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(4), BaseExtensionModel::RefreshIcon(e, p, l);
  }
  void RefreshBadges(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(5), BaseExtensionModel::RefreshBadges(e, p, l);
  }
  void RefreshChildren(const CacheElementRef& e, int32_t p) override {
    Note(6), BaseExtensionModel::RefreshChildren(e, p);
  }
  // Leaves the base class out, so the cookie "own" on the element proves that the dispatch went
  // through this override and kept its result.
  void RefreshThumbnail(const CacheElementRef& e, int32_t, int32_t) override {
    Note(7);
    e->SetThumbnailStatus(InfosetStatus(CString("own"), kStatusGood, 0));
  }
  void RefreshPreview(const CacheElementRef& e, int32_t p, int32_t l, int32_t v) override {
    Note(8), BaseExtensionModel::RefreshPreview(e, p, l, v);
  }
  void RefreshFullsize(const CacheElementRef& e, int32_t p, int32_t l, int32_t v) override {
    Note(9), BaseExtensionModel::RefreshFullsize(e, p, l, v);
  }
  void RefreshMetadata(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(10), BaseExtensionModel::RefreshMetadata(e, p, l);
  }
  void RefreshLinkTarget(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(11), BaseExtensionModel::RefreshLinkTarget(e, p, l);
  }
  void RefreshGloam(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(12), BaseExtensionModel::RefreshGloam(e, p, l);
  }
  void RefreshQuickMetadata(const CacheElementRef& e, int32_t p, int32_t l) override {
    Note(13), BaseExtensionModel::RefreshQuickMetadata(e, p, l);
  }
  // The numbers follow the order of the overrides above, from 1 for the immediate refresh to 13
  // for quick metadata; they are labels of this test, not the kinds passed to RefreshInfoset.
  std::vector<int> calls;

private:
  void Note(int kind) { calls.push_back(kind); }
};

class BaseExtensionTest : public ::testing::Test {
protected:
  void SetUp() override {
    handler = boost::make_shared<PlainHandler>();
    model = boost::make_shared<RecordingModel>(C("kelvra:test:/"));
    element = InterestedElement(handler, C("kelvra:test:/"), model);
  }
  // An element without the infoset gives 0, so tests can compare a status without checking for
  // null first.
  int32_t StatusOf(const InfosetRef& infoset) { return infoset ? infoset->GetStatus() : 0; }
  int32_t ChildrenStatus() { return StatusOf(element->GetChildrenInfoset()); }
  std::string ChildrenCookie() {
    auto children = element->GetChildrenInfoset();
    return children ? S(children->GetCookie()) : "";
  }

  // Members are destroyed in reverse order, so the fixture lets go of the element before the model
  // and the handler it was made with.
  boost::shared_ptr<PlainHandler> handler;
  boost::shared_ptr<RecordingModel> model;
  CacheElementRef element;
};

TEST_F(BaseExtensionTest, OnlyTheItemCookieIsCurrent) {
  EXPECT_EQ(S(model->GetItemCookie()), "-");
  EXPECT_EQ(S(model->GetChildrenCookie()), "-");
  EXPECT_EQ(S(model->GetDisplayPath()), "kelvra:test:/");
  // Just the exact text "-" gives 4, and the others give 2: "--" rules out a prefix match, and the
  // empty cookie must not pass as a match either.
  for (const char* cookie : {"-", "x", "", "--"})
    EXPECT_EQ(model->GetCacheStatus(6, CString(), CString(), C(cookie), 1),
              std::string(cookie) == "-" ? 4 : 2)
        << cookie;
}

TEST_F(BaseExtensionTest, AllRefreshesEveryKindInOrderThroughItsOwnOperation) {
  model->RefreshInfoset(element, 0, C("all"), CString(), 2, 4, 0, 0);
  // Each of the thirteen refreshes runs once, but not in numeric order: children (6) and thumbnail
  // (7) follow the item, and fullsize (9) comes before preview (8).
  EXPECT_EQ(model->calls, (std::vector<int>{1, 2, 6, 7, 10, 13, 9, 8, 3, 4, 5, 11, 12}));
  EXPECT_EQ(StatusOf(element->GetImmediateInfoset()), 4);
  EXPECT_EQ(S(element->GetImmediateInfoset()->GetCookie()), "-");
  EXPECT_EQ(S(element->GetThumbnailInfoset()->GetCookie()), "own");
  // The default child list is empty and good.
  EXPECT_EQ(ChildrenStatus(), 4);

  model->calls.clear();
  // The name is matched by case, so "All" refreshes nothing, and neither do the kinds 14 and -1
  // with an empty name.
  model->RefreshInfoset(element, 0, C("All"), CString(), 2, 4, 0, 0);
  model->RefreshInfoset(element, 14, CString(), CString(), 2, 4, 0, 0);
  model->RefreshInfoset(element, -1, CString(), CString(), 2, 4, 0, 0);
  EXPECT_TRUE(model->calls.empty());
}

TEST_F(BaseExtensionTest, RebuildsCountUpAndInvalidationTouchesOnlyGoodLists) {
  model->BumpChildrenCookie();
  // The first rebuild replaces the initial "-" with "1"; from there the cookie counts upwards.
  EXPECT_EQ(S(model->GetChildrenCookie()), "1");
  model->BumpChildrenCookie();
  EXPECT_EQ(S(model->GetChildrenCookie()), "2");

  // No watched element yet.
  model->InvalidateChildren();
  EXPECT_NE(ChildrenStatus(), kStatusBad);

  // A list never computed stays so.
  model->RegisterStructuralInterest(element);
  model->InvalidateChildren();
  EXPECT_NE(ChildrenStatus(), kStatusBad);
  // The list gets the cookie the model now reports, "2", and a good status. Invalidation must then
  // change both, so that the stored cookie no longer equals the model's.
  element->SetChildrenStatus(InfosetStatus(C("2"), kStatusGood, 0));
  model->InvalidateChildren();
  EXPECT_EQ(ChildrenStatus(), 2);
  EXPECT_EQ(ChildrenCookie(), "verify-external-changes");

  // An element that is gone is forgotten quietly.
  element.reset();
  // The model does not keep its watched element alive: once the fixture drops its reference, the
  // lookup comes back empty and invalidating has nothing to act on.
  EXPECT_FALSE(model->GetWatchedElement());
  model->InvalidateChildren();
}

TEST_F(BaseExtensionTest, InterestFillsTheImmediateInfosetOnce) {
  model->RegisterInterest(element);
  model->RegisterInterest(element);
  // The second registration finds the immediate infoset already filled, so the log holds a single
  // 1.
  EXPECT_EQ(model->calls, (std::vector<int>{1}));
  EXPECT_EQ(model->GetWatchedElement(), element);
  model->UnregisterInterest(element);
  // Unregistering does not clear the watched element; GetWatchedElement still returns it.
  EXPECT_EQ(model->GetWatchedElement(), element);
}

TEST(BaseExtensionHandlerTest, FlatViewRequestsAndPaths) {
  auto flat = [](const char* field) { return SearchCondition{C(field), 2, CString(), CString()}; };
  EXPECT_TRUE(BaseExtensionHandler::IsFlatViewRequest({flat("flat-view")}));
  EXPECT_FALSE(BaseExtensionHandler::IsFlatViewRequest({}));
  EXPECT_FALSE(BaseExtensionHandler::IsFlatViewRequest({flat("Flat-View")}));
  // A request is exactly one condition with the exact field name; the same condition twice no
  // longer counts.
  EXPECT_FALSE(BaseExtensionHandler::IsFlatViewRequest({flat("flat-view"), flat("flat-view")}));

  auto model = boost::make_shared<RecordingModel>(C("kelvra:test:/"));
  SearchSpecification search;
  model->GetFlatViewCriteria(search);
  // The criteria the model writes are the ones the handler recognises, even though this model
  // reports no support for the flat view.
  EXPECT_TRUE(BaseExtensionHandler::IsFlatViewRequest(search.conditionList));
  EXPECT_FALSE(model->SupportsFlatView());

  PlainHandler handler;
  // By default the path comes back unchanged as the URI, with its space left unescaped.
  EXPECT_EQ(S(handler.GetKelvraUriForPath(C("any /path"))), "any /path");
  EXPECT_EQ(S(handler.GetKelvraUriForPath(CString())), "");
}

} // namespace
} // namespace KelvraCore
