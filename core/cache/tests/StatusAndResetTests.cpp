//===- core/cache/tests/StatusAndResetTests.cpp ---------------------===//
//
// Tests of status records and their notices, of resetting and cancelling
// infosets, invalidation and purging, and of the children infoset.
//
//===----------------------------------------------------------------------===//
#include "CacheTestSupport.h"

#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore::test {
namespace {

using Changes = std::vector<int32_t>;

// Change numbers reach a test through one shared log: Watched() attaches a listener to an element,
// the test calls setters on it, and log->Changes() gives the numbers in the order they were sent.
// Two elements watched in the same test write to the same log, so the second adds to the first
// one's sequence. Googletest builds a new fixture object for each test, so the log starts empty.
class StatusTest : public CacheTest {
protected:
  // The listener is attached after the element is made, so nothing sent while it was being built
  // is logged. Tests that count model calls pass their own RecordingModel and keep a pointer to
  // it.
  CacheElementRef Watched(const std::string& path, boost::shared_ptr<RecordingModel> model = {}) {
    CacheElementRef element = MakeElement(path, model);
    element->AddListener(ListenerFor(log));
    return element;
  }
  // The cookie matters only to a test that reads it back, as the one below does with "g1";
  // elsewhere "c" will do.
  static InfosetStatus Status(InfosetStatusValue status, const char* cookie = "c") {
    return InfosetStatus(C(cookie), status, 0);
  }

  boost::shared_ptr<NoticeLog> log = boost::make_shared<NoticeLog>();
};

TEST_F(StatusTest, CommonSetterNotifiesByStatus) {
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg");
  element->SetItemContentStatus(Status(kStatusBad));
  // The same status a second time is no change, so the two calls leave a single 1 in the log.
  element->SetItemContentStatus(Status(kStatusBad));
  EXPECT_EQ(log->Changes(), (Changes{1}));
  // An in-progress record counts as a pending request, here with level 3. The good record further
  // down ends it.
  element->SetItemContentStatus(Status(kStatusInProgress));
  auto content = element->GetItemContentInfoset();
  EXPECT_TRUE(content->IsRequestPending());
  EXPECT_EQ(content->GetRequestedLevel(), 3);
  element->SetItemContentStatus(Status(kStatusGood, "g1"));
  EXPECT_FALSE(content->IsRequestPending());
  EXPECT_EQ(S(element->GetItemContentCookie()), "g1");
  EXPECT_EQ(element->GetDirtyFlags(), kDirtyItemContent);
  element->SetQuickMetadataStatus(Status(kStatusGood));
  element->SetItemContentStatus(Status(kStatusUnknown));
  // The 1 comes from the bad record. Four records follow it (in progress, good, quick metadata
  // good, unknown) but only three 2s, so a record does not always bring a notice.
  EXPECT_EQ(log->Changes(), (Changes{1, 2, 2, 2}));
  // Dirty bits add up: the item content bit set by the good record is still there after the quick
  // metadata and unknown records.
  EXPECT_EQ(element->GetDirtyFlags(), kDirtyItemContent | kDirtyQuickMetadata);
}

// A record that arrives when nobody is interested still has to end the request, or the element
// would look busy for ever. Its status is dropped and no notice goes out.
TEST_F(StatusTest, RecordsWithoutInterestOnlyClearTheRequest) {
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg");
  element->SetInterest(false);
  auto item = element->GetItemInfoset();
  item->SetRequest(4, 2);
  element->SetItemStatus(Status(kStatusGood));
  EXPECT_FALSE(item->IsRequestPending());
  EXPECT_EQ(item->GetStatus(), kStatusUnknown);
  EXPECT_TRUE(log->Changes().empty());
  element->SetInterest(true);
  // Interest alone is not enough: a suspended element drops the record too, so the status stays
  // unknown.
  element->SetSuspended(true);
  element->SetItemStatus(Status(kStatusGood));
  EXPECT_EQ(item->GetStatus(), kStatusUnknown);
}

TEST_F(StatusTest, AnInvalidatedElementWithdrawsItsInterestFromItsModelOnce) {
  // The model holds the element it was told of; a dead element must not
  // stay held by the model it holds.
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg", model);
  ASSERT_TRUE(element->HasInterest());
  // Purge() already withdraws the interest. The Invalidate() below finds none left, so the count
  // stays at 1.
  element->Purge();
  EXPECT_FALSE(element->IsLive());
  EXPECT_EQ(model->Count("Unregister"), 1);
  element->Invalidate();
  EXPECT_EQ(model->Count("Unregister"), 1);
}

TEST_F(StatusTest, ImmediateRecordThatChangesWhatTheItemIsInvalidates) {
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg", model);
  // The first good record only records the immutable bits.
  element->SetImmediateStatus(Status(kStatusGood));
  EXPECT_EQ(log->Changes(), (Changes{2}));
  // This bit belongs to the immutable ones, so the next good record no longer matches what the
  // first one recorded. The element is then invalidated and sends 6 where an ordinary record would
  // send 2.
  element->AddDescriptors(kDescHidden);
  element->SetImmediateStatus(Status(kStatusGood));
  EXPECT_FALSE(element->IsLive());
  EXPECT_EQ(log->Changes(), (Changes{2, 6}));
  EXPECT_EQ(model->Count("Unregister"), 1);
  EXPECT_FALSE(element->HasInterest());
  // Bits outside the immutable ones are merged.
  CacheElementRef other = Watched("kelvra:fs:file:///a/c.jpg");
  // Same steps as above, but with 0x2, a bit the element may gain later. It is merged and the
  // element lives on.
  other->SetImmediateStatus(Status(kStatusGood));
  other->AddDescriptors(0x2);
  other->SetImmediateStatus(Status(kStatusGood));
  EXPECT_TRUE(other->IsLive());
}

// The relay holds an element whose nature changes at the very moment GetElement() registers
// interest in it. The old element is invalidated in mid-call and its row is deleted, so the caller
// must get a new, live element which the relay holds in its place.
TEST_F(StatusTest, ImmutableChangeDuringRegistrationMakesAFreshElement) {
  const std::string path = "kelvra:fs:file:///a/b.jpg";
  auto model = boost::make_shared<RecordingModel>();
  CacheElementRef old = Watched(path, model);
  old->SetImmediateStatus(Status(kStatusGood));
  old->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", path, "")));
  // With interest still set there would be nothing to register, and the callback below would have
  // no occasion to run.
  old->SetInterest(false);
  GetCacheRelay().InsertElement(old);
  model->onRegister = [](const CacheElementRef& element) {
    // Tells the two elements apart: the old one already has a good immediate record, the fresh one
    // does not. Without this test the callback would change the replacement as well.
    if (element->GetImmediateInfoset()->GetStatus() == kStatusGood) {
      element->AddDescriptors(kDescContainer);
      element->SetImmediateStatus(InfosetStatus(C("c2"), kStatusGood, 0));
    }
  };
  CacheElementRef got = GetCacheRelay().GetElement(C(path), model, {});
  ASSERT_TRUE(got);
  EXPECT_NE(got, old);
  EXPECT_TRUE(got->IsLive());
  EXPECT_TRUE(got->HasInterest());
  EXPECT_EQ(GetCacheRelay().FindElement(C(path)), got);
  EXPECT_TRUE(got->IsRelayHeld());
  EXPECT_TRUE(store.rows.empty());
  // The registering mark must come off the old element too, although it died while it was being
  // registered.
  EXPECT_FALSE(old->IsRegistering());
}

TEST_F(StatusTest, FullsizeRecordDiscardsAStoredImageWhenNotKept) {
  // With keeping switched off, a fullsize record must also get rid of an image stored earlier.
  SetPersistFullsize(false);
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg");
  const uint32_t id = store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg", "", 7);
  element->SetRecordId(static_cast<int32_t>(id));
  element->SetCachedImageFlags(7);
  element->GetFullsizeInfoset()->SetStored(true);
  element->SetFullsizeStatus(Status(kStatusGood));
  EXPECT_FALSE(element->GetFullsizeInfoset()->IsStored());
  // 7 is 4 + 2 + 1 and 3 is 2 + 1: the fullsize bit, 4, is gone and the other two images stay. The
  // row is changed at once, which is why no dirty flag is left for a later write.
  EXPECT_EQ(store.rows[id].availableImages, 3u);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  SetPersistFullsize(true);
  element->SetFullsizeStatus(Status(kStatusGood));
  EXPECT_EQ(element->GetDirtyFlags(), kDirtyFullsize);
  // With keeping switched on the image is left to the store update job, and the manager counts it
  // as pending.
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingFullsizeCount(), 1);
}

// Reset, cancellation, invalidation ---------------------------------------------------------

class ResetTest : public StatusTest {};

TEST_F(ResetTest, ResetOfAllRemovesTheRowAndStartsAgain) {
  auto model = boost::make_shared<RecordingModel>();
  auto types = boost::make_shared<MemberTypeTable>();
  handler->GetPrototypes().push_back(Infoset::CreateCustom(C("fileSystem"), C("extra"), types));
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg", model);
  // The structural listener writes to the same log as the one from Watched(), so the 9 and the 8
  // expected below are what both received together.
  element->RegisterStructuralInterest(ListenerFor(log));
  element->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg", "")));
  auto quick = element->GetQuickMetadataInfoset();
  element->SetRotation(6);
  element->SetQuickMetadataStatus(Status(kStatusGood));
  InfosetRef custom = element->GetInfoset(0, C("fileSystem"), C("extra"));
  custom->SetMemberValue(C("x"), InfosetValue(true));
  // Drops the notices and model calls made by the preparation, so that what follows shows the
  // reset alone.
  log->Clear();
  model->ClearCalls();

  element->ResetInfoset(0, C("all"), C(""));
  EXPECT_EQ(log->Changes(), (Changes{9, 8}));
  EXPECT_TRUE(store.rows.empty());
  // The infoset object is emptied, not replaced, so code that holds a pointer to it sees the reset
  // values. Rotation goes from 6 back to 1.
  EXPECT_EQ(element->GetQuickMetadataInfoset(), quick); // in place
  EXPECT_EQ(quick->GetRotation(), 1);
  for (int32_t kind = 1; kind <= 13; ++kind)
    EXPECT_EQ(element->GetInfoset(kind, C(""), C(""))->GetStatus(), kStatusUnknown) << kind;
  EXPECT_TRUE(custom->GetMemberValues().empty());
  // The order counts: requests under way are cancelled first, then the refresh asks again. The
  // other way round, the cancel would end the new request.
  EXPECT_EQ(model->Calls(), (std::vector<std::string>{"Cancel 0 all", "Refresh 1 2 4"}));
}

// The word is compared with its case. "all" resets the whole element, while "ALL" is an ordinary
// name of a custom infoset, so here "one" is emptied, "two" and the item status stay, and nobody
// is told.
TEST_F(ResetTest, CapitalAllEmptiesOneCustomInfoset) {
  auto types = boost::make_shared<MemberTypeTable>();
  handler->GetPrototypes().push_back(Infoset::CreateCustom(C("ALL"), C("one"), types));
  handler->GetPrototypes().push_back(Infoset::CreateCustom(C("ALL"), C("two"), types));
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg");
  InfosetRef one = element->GetInfoset(0, C("ALL"), C("one"));
  InfosetRef two = element->GetInfoset(0, C("ALL"), C("two"));
  one->SetMemberValue(C("x"), InfosetValue(true));
  two->SetMemberValue(C("x"), InfosetValue(true));
  element->SetItemStatus(Status(kStatusGood));
  log->Clear();
  element->ResetInfoset(0, C("ALL"), C("one"));
  EXPECT_TRUE(one->GetMemberValues().empty());
  EXPECT_FALSE(two->GetMemberValues().empty());
  EXPECT_EQ(element->GetItemInfoset()->GetStatus(), kStatusGood);
  EXPECT_TRUE(log->Changes().empty());
}

TEST_F(ResetTest, ThumbnailResetMarksCookiesAndSendsNothing) {
  CacheElementRef element = Watched("kelvra:fs:file:///a/b.jpg");
  auto thumbnail = element->GetThumbnailInfoset();
  thumbnail->SetPixels(Velmira::Pixels::Make(4, 4, false, 3, Velmira::Pixels::kChunky, false, 3, true));
  element->SetInfosetCookie(kThumbnailInfoset, C(""), C(""), C("t"));
  log->Clear();
  element->ResetInfoset(kThumbnailInfoset, C(""), C(""));
  EXPECT_FALSE(thumbnail->GetPixels());
  // An emptied thumbnail still counts as looked up and keeps its owner; the reset takes away the
  // pixels and the cookie.
  EXPECT_TRUE(thumbnail->IsLookedUp());
  EXPECT_EQ(thumbnail->GetOwner(), element);
  EXPECT_TRUE(element->GetThumbnailCookie().IsEmpty());
  // The cookie was cleared, so the cookies are what must be written. The thumbnail itself is not
  // marked.
  EXPECT_EQ(element->GetDirtyFlags(), kDirtyCookies);
  EXPECT_TRUE(log->Changes().empty());
}

TEST_F(ResetTest, CancellingAPendingChildrenRequestResetsTheChildren) {
  CacheElementRef folder = Watched("kelvra:fs:file:///a");
  auto children = folder->GetChildrenInfoset();
  children->Prepare(ChildrenInfoset::kTrackingMode, folder);
  ASSERT_TRUE(children->IsPrepared());
  // No request is pending yet, so this cancel leaves the prepared children as they are. The second
  // one, after SetRequest(), resets them.
  folder->CancelRefresh(kChildrenInfoset, C(""), C(""));
  EXPECT_TRUE(children->IsPrepared());
  children->SetRequest(4, 2);
  folder->CancelRefresh(kChildrenInfoset, C(""), C(""));
  EXPECT_FALSE(children->IsPrepared());
  EXPECT_FALSE(children->IsRequestPending());
}

TEST_F(ResetTest, InvalidateOnceAndPurge) {
  const std::string path = "kelvra:fs:file:///a/b.jpg";
  CacheElementRef element = Watched(path);
  auto parentLog = boost::make_shared<NoticeLog>();
  element->AddParentCallback(ListenerFor(parentLog));
  element->SetRecordId(static_cast<int32_t>(store.AddRow("fileSystem", path, "")));
  GetCacheRelay().InsertElement(element);
  // The node is kept in a variable to the end of the test, so when FindNode() finds nothing below,
  // that is due to Invalidate() and not to the node having been released.
  auto node = KelvraNode::MakeNodeForElement(C(path), element->GetHandler(), 2, element,
                                             element->GetModel());
  element->Invalidate();
  element->Invalidate();
  // Two calls, one 6 for the listener and one 6 for the parent callback: the second call does
  // nothing.
  EXPECT_EQ(log->Changes(), (Changes{6}));
  EXPECT_EQ(parentLog->Changes(), (Changes{6}));
  EXPECT_TRUE(element->IsSuspended());
  EXPECT_FALSE(element->IsRelayHeld());
  EXPECT_FALSE(GetCacheRelay().FindElement(C(path)));
  EXPECT_FALSE(KelvraNode::FindNode(C(path)));
  EXPECT_TRUE(store.rows.empty());

  CacheElementRef other = Watched("kelvra:fs:file:///a/c.jpg");
  // Purge() ends the element's life as well but, unlike Invalidate(), does not leave it suspended.
  other->Purge();
  EXPECT_FALSE(other->IsLive());
  EXPECT_FALSE(other->IsSuspended());
}

// Children ------------------------------------------------------------------------------------

TEST_F(StatusTest, ChildrenOfAFolderNeverListedOrClearedHoldNothingAndPrepareAgain) {
  CacheElementRef folder = MakeElement("kelvra:fs:file:///a");
  store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg", "kelvra:fs:file:///a");
  auto children = folder->GetChildrenInfoset();
  // Round 0 looks at children that were never prepared, round 1 at children cleared by the end of
  // round 0. Both must answer alike.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(children->IsPrepared());
    EXPECT_EQ(children->GetChildCount(), 0);
    EXPECT_EQ(children->GetCurrentSet(), nullptr);
    EXPECT_EQ(children->GetCurrentChildList(), nullptr);
    EXPECT_EQ(children->KnownRowsLeft(), 0u);
    EXPECT_FALSE(children->AwaitsKnownChildren());
    int32_t row = 0;
    EXPECT_FALSE(children->FindKnownRow(C("kelvra:fs:file:///a/b.jpg"), row));
    // Starts with one null node, so that the emptying of the list can be seen.
    NodeList list{KelvraNode::NodeRef()};
    children->GetChildren(list);
    EXPECT_TRUE(list.empty());

    children->Prepare(ChildrenInfoset::kTrackingMode, folder);
    EXPECT_TRUE(children->IsPrepared());
    // Clear() forgets the loaded rows, so each round costs one more load: 1, then 2.
    EXPECT_EQ(store.childrenLoads, round + 1);
    ASSERT_NE(children->GetCurrentChildList(), nullptr);
    EXPECT_TRUE(children->GetCurrentChildList()->empty());
    // A row known from the store is not a child yet. It is counted as awaited while the child list
    // stays empty.
    EXPECT_EQ(children->KnownRowsLeft(), 1u);
    EXPECT_TRUE(children->AwaitsKnownChildren());
    children->Clear();
  }
}

TEST_F(StatusTest, ChildrenPrepareLoadsKnownRowsOnce) {
  CacheElementRef folder = MakeElement("kelvra:fs:file:///a");
  const uint32_t id = store.AddRow("fileSystem", "kelvra:fs:file:///a/b.jpg", "kelvra:fs:file:///a");
  auto children = folder->GetChildrenInfoset();
  NodeList list;
  // Asking for the property before Prepare() gives an empty-handed but valid node list and loads
  // nothing, as the count of 1 below shows.
  auto value = children->GetPropertyValue(C("children"));
  EXPECT_EQ(value.which(), kValueNodeList);
  children->Prepare(ChildrenInfoset::kTrackingMode, folder);
  children->Prepare(ChildrenInfoset::kTrackingMode, folder);
  EXPECT_EQ(store.childrenLoads, 1);
  int32_t row = 0;
  EXPECT_TRUE(children->FindKnownRow(C("kelvra:fs:file:///a/b.jpg"), row));
  EXPECT_EQ(row, static_cast<int32_t>(id));
  EXPECT_EQ(folder->GetDirtyFlags(), kDirtyRecord);
  EXPECT_EQ(children->GetChildCount(), 0);

  // Children of an assortment do not come from the store: Prepare() succeeds, the load count stays
  // at 1 and no record is marked.
  CacheElementRef assortment = MakeElement("kelvra:fs:file:///s");
  assortment->AddDescriptors(kDescAssortment);
  assortment->GetChildrenInfoset()->Prepare(ChildrenInfoset::kTrackingMode, assortment);
  EXPECT_TRUE(assortment->GetChildrenInfoset()->IsPrepared());
  EXPECT_EQ(store.childrenLoads, 1);
  EXPECT_EQ(assortment->GetDirtyFlags(), 0u);

  store.failChildren = true;
  CacheElementRef failing = MakeElement("kelvra:fs:file:///f");
  // A failed load still ends in the prepared state, so callers can go on with no known rows.
  failing->GetChildrenInfoset()->Prepare(ChildrenInfoset::kTrackingMode, failing);
  EXPECT_TRUE(failing->GetChildrenInfoset()->IsPrepared());
}

// Without a folder path GetChildren() does not touch the caller's list, so the null node stays in
// it. With a path, as in the tests above, the list is emptied first.
TEST_F(StatusTest, ChildrenWithoutFolderPathLeaveTheListAlone) {
  ChildrenInfoset children(C(""), handler, nullptr);
  NodeList list{KelvraNodeRef()};
  children.GetChildren(list);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(children.GetChildCount(), 0);
}

TEST_F(StatusTest, ClearingChildrenRemovesTheirParentListener) {
  CacheElementRef folder = MakeElement("kelvra:fs:file:///a");
  CacheElementRef child = MakeElement("kelvra:fs:file:///a/b.jpg");
  auto children = folder->GetChildrenInfoset();
  children->Prepare(ChildrenInfoset::kTrackingMode, folder);
  CallbackRef listener = ListenerFor(log);
  // The same listener object must be given to the infoset and to the child, since Clear() removes
  // from the children the listener it was told of here.
  children->SetParentListener(listener);
  child->AddParentCallback(listener);
  {
    // This is the infoset's own list, not a copy, so it is changed under the folder's lock. The
    // block ends the lock before the infoset is used again.
    Tarvo::CMutexLocker hold(folder->GetLock());
    children->GetCurrentChildList()->push_back(KelvraNode::MakeNodeForElement(
        child->GetPath(), child->GetHandler(), 2, child, child->GetModel()));
  }
  EXPECT_EQ(children->GetChildCount(), 1);
  children->Clear();
  EXPECT_TRUE(child->GetParentCallbacks().empty());
  EXPECT_FALSE(children->IsPrepared());
}

} // namespace
} // namespace KelvraCore::test
