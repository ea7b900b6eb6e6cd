//===- core/nodes/tests/MessageDataTests.cpp ------------------------------===//
//
// Tests of notice records and children change lists.
//
//===----------------------------------------------------------------------===//
#include "core/nodes/MessageData.h"

#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>

#include <string>

using namespace KelvraCore;
using Tarvo::CString;

namespace {

// Checks what notices carry and how long they keep it. Alerts hold a name and a node, while cache
// notices add a change kind and an infoset kind, with a change list as possible data. Nodes are
// faked by counted pointers to an int, and the count of living fakes shows whether a notice held
// its nodes long enough and then let them go.
std::string MessageDataS(const CString& c) {
  return std::string(reinterpret_cast<const char*>(c.UTF8Bytes()), c.Bytes());
}

// Nodes are opaque here: any object stands in for one.
boost::shared_ptr<KelvraNode> FakeNode(int* alive) {
  // Raised here and lowered by the deleter, so the count drops only when the last reference goes.
  ++*alive;
  return boost::shared_ptr<KelvraNode>(reinterpret_cast<KelvraNode*>(new int(0)),
                                       [alive](KelvraNode* p) {
                                         --*alive;
                                         // The storage is really an int, so it must be cast back
                                         // before deletion; a fake must never be used as a node.
                                         delete reinterpret_cast<int*>(p);
                                       });
}

TEST(MessageDataTest, AlertsCarryNameAndNode) {
  int alive = 0;
  {
    boost::shared_ptr<KelvraNode> node = FakeNode(&alive);
    boost::shared_ptr<MessageData> alert = MessageData::Create(CString("Low disk"), node);
    EXPECT_EQ(MessageDataS(alert->GetName()), "Low disk");
    EXPECT_EQ(alert->GetData().get(), static_cast<void*>(node.get()));
    // The node given to Create is the data only; the source node stays empty until it is set.
    EXPECT_FALSE(alert->GetSourceNode());
    alert->SetSourceNode(node);
    EXPECT_EQ(alert->GetSourceNode(), node);

    // A plain notice is not a cache notice.
    EXPECT_FALSE(boost::dynamic_pointer_cast<CacheMessageData>(alert));
  }
  // The alert held the node both as data and as source, and both references must be gone.
  EXPECT_EQ(alive, 0);
}

TEST(MessageDataTest, CacheNoticesAboutStandardAndCustomInfosets) {
  boost::shared_ptr<MessageData> notice = CacheMessageData::Create(kChangeUpdated, 7, {});
  auto cache = boost::dynamic_pointer_cast<CacheMessageData>(notice);
  // The factory's result is kept as a base pointer, so this proves that the object behind it is a
  // cache notice.
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->GetChangeKind(), kChangeUpdated);
  EXPECT_EQ(cache->GetInfosetKind(), 7);
  EXPECT_TRUE(cache->GetName().IsEmpty());
  EXPECT_TRUE(cache->GetExtraText().IsEmpty());
  EXPECT_FALSE(cache->GetData());

  auto custom = CacheMessageData::CreateForCustomInfoset(kChangeBecameBad, CString("myExt"),
                                                         CString("rating"), {});
  // Kind 0 marks a custom infoset, with the extension name as extra text and the infoset name as
  // the notice's name.
  EXPECT_EQ(custom->GetInfosetKind(), 0);
  EXPECT_EQ(MessageDataS(custom->GetExtraText()), "myExt");
  EXPECT_EQ(MessageDataS(custom->GetName()), "rating");
  EXPECT_EQ(custom->GetChangeKind(), kChangeBecameBad);
}

TEST(MessageDataTest, ChildrenNoticeCarriesItsChangeList) {
  int alive = 0;
  {
    NodeChangeListRef changes(new NodeChangeList);
    boost::shared_ptr<KelvraNode> old = FakeNode(&alive), fresh = FakeNode(&alive);
    changes->push_back({NewNodeChangeInfo::kRemoved, old});
    changes->push_back({NewNodeChangeInfo::kAdded, fresh});
    auto notice = CacheMessageData::Create(kChangeChildrenComplete, 6, changes);
    // From here the test drops its own references, leaving the notice as the only owner of the
    // list.
    old.reset();
    fresh.reset();
    changes.reset();

    EXPECT_EQ(notice->GetChangeKind(), 4); // children complete, not a status
    // The data is held untyped, so this cast is unchecked and relies on the list type that was
    // passed in.
    auto list = boost::static_pointer_cast<NodeChangeList>(notice->GetData());
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->front().change, NewNodeChangeInfo::kRemoved);
    EXPECT_EQ(list->back().change, NewNodeChangeInfo::kAdded);
    EXPECT_EQ(alive, 2); // the notice keeps the list, the list its nodes
  }
  EXPECT_EQ(alive, 0);
}

} // namespace
