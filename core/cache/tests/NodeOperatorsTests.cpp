//===- core/cache/tests/NodeOperatorsTests.cpp ----------------------===//
//
// Node operations hand their requests to the node's model, its handler or
// the handler of a selection's first node, and answer the operator made.
//
//===----------------------------------------------------------------------===//
#include "NodeModelTestSupport.h"

#include "core/cache/BuildCacheOperator.h"
#include "core/cache/KelvraNode.h"

namespace KelvraCore::test {
namespace {

// An operator that does no work: Start and Stop are empty, and Resume and Restart answer false. It
// gives the doubles below something non-empty to return, and hands base to Operator so that a test
// can read it back with GetOptionWord.
class TestOperator : public Operator {
public:
  explicit TestOperator(int32_t base) : Operator(base) {}
  void Start() override {}
  void Stop() override {}
  bool Resume() override { return false; }
  bool Restart() override { return false; }
};

/// Calls as "Operation nodes base suppress message".
struct CallLog {
  std::vector<std::string> calls;
  // Logs the call before making the operator, so a hook that answers through here has always left
  // one entry. The separator is written even before an empty message: "Publish" with 2 nodes, base
  // 3, no suppression and no message becomes "Publish 2 3 ui " with a trailing space, which the
  // expected strings must keep.
  OperatorRef Note(const std::string& what, size_t nodes, int32_t base, bool suppress,
                   const Tarvo::CString& message) {
    calls.push_back(what + " " + std::to_string(nodes) + " " + std::to_string(base) + " " +
                    (suppress ? "quiet" : "ui") + " " + S(message));
    return OperatorRef(new TestOperator(base));
  }
};

/// A model that makes copy and eject operators (nothing else).
class OperatorModel : public RecordingModel {
public:
  explicit OperatorModel(CallLog& log) : fLog(log) {}
  // Only the number of names is logged, after the slash, so one name gives "CopyFrom/1". The names
  // themselves and the callback leave no trace in the log.
  OperatorRef CopyFrom(const NodeList& nodes, const CallbackRef&, int32_t base, bool suppress,
                       const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names) override {
    return fLog.Note("CopyFrom/" + std::to_string(names.size()), nodes.size(), base, suppress,
                     message);
  }
  OperatorRef Publish(const NodeList& nodes, const Tarvo::CString&, const CallbackRef&,
                      int32_t base, bool suppress, const Tarvo::CString& message) override {
    return fLog.Note("Publish", nodes.size(), base, suppress, message);
  }

private:
  // Held by reference, so the log must outlive every model that writes to it.
  CallLog& fLog;
};

/// A handler that makes selection operators; its models make copies.
class OperatorHandler : public TestHandler {
public:
  OperatorHandler(const std::string& name, const std::string& prefix, CallLog& log)
      : TestHandler(name, prefix), fLog(log) {}
  // Each call makes a new model and ignores the path. All of them share the handler's log, so
  // calls on different nodes land in one list in the order they happen.
  ExtensionModelRef MakeModel(const Tarvo::CString&) override {
    return boost::make_shared<OperatorModel>(fLog);
  }
  // The handler's name starts the entry, which lets a test with two handlers tell which one was
  // asked.
  OperatorRef Duplicate(const NodeList& nodes, const CallbackRef&, int32_t base, bool suppress,
                        const Tarvo::CString& message) override {
    return fLog.Note(S(GetName()) + ".Duplicate", nodes.size(), base, suppress, message);
  }
  OperatorRef MoveToTrash(const NodeList& nodes, const CallbackRef&, int32_t base, bool suppress,
                          const Tarvo::CString& message) override {
    return fLog.Note(S(GetName()) + ".MoveToTrash", nodes.size(), base, suppress, message);
  }
  OperatorRef AcquirePhysicalFiles(const NodeList& nodes, const CallbackRef&, int32_t base,
                                   bool suppress, const Tarvo::CString& message,
                                   bool recurse) override {
    return fLog.Note(S(GetName()) + ".Acquire/" + (recurse ? "recurse" : "flat"), nodes.size(),
                     base, suppress, message);
  }
  // Logs how many packets arrived, not their text; two packets give "SetXMP/2".
  OperatorRef SetXMP(const NodeList& nodes, const CallbackRef&,
                     const std::vector<Tarvo::CString>& packets, int32_t base, bool suppress,
                     const Tarvo::CString& message) override {
    return fLog.Note(S(GetName()) + ".SetXMP/" + std::to_string(packets.size()), nodes.size(), base,
                     suppress, message);
  }
  OperatorRef Rotate(const NodeList& nodes, const CallbackRef&, int32_t rotation, int32_t base,
                     bool suppress, const Tarvo::CString& message) override {
    return fLog.Note(S(GetName()) + ".Rotate/" + std::to_string(rotation), nodes.size(), base,
                     suppress, message);
  }

private:
  CallLog& fLog;
};

class NodeOperatorsTest : public CacheTest {
protected:
  // The two prefixes differ at the character after "op", so a "kelvra:opc:" path does not also
  // begin with "kelvra:op:".
  void SetUp() override {
    CacheTest::SetUp();
    files = boost::make_shared<OperatorHandler>("opfiles", "kelvra:op:", log);
    collections = boost::make_shared<OperatorHandler>("opcollections", "kelvra:opc:", log);
    for (const auto& h : {files, collections}) {
      RegisterExtensionHandler(h);
      RegisterExtensionPrefix(h->prefix, h);
    }
  }
  // Undoes SetUp in reverse: the handlers are unregistered before the base fixture is torn down.
  void TearDown() override {
    UnregisterExtensionHandler(files);
    UnregisterExtensionHandler(collections);
    CacheTest::TearDown();
  }
  // Builds a node by hand, giving the element and the node the same model. A copy of the reference
  // stays in kept, so the fixture still holds the node when a test drops its own.
  KelvraNodeRef Node(const boost::shared_ptr<OperatorHandler>& h, const std::string& uri,
                     uint32_t descriptors = 0) {
    auto model = h->MakeModel(C(uri));
    CacheElementRef element = CacheElement::Create(h, C(uri), model);
    element->SetInterest(true);
    // Zero, the default, adds no descriptors; the tests use it for plain files.
    if (descriptors)
      element->AddDescriptors(descriptors);
    KelvraNodeRef node = KelvraNode::MakeNodeForElement(C(uri), h, 2, element, model);
    kept.push_back(node);
    return node;
  }

  // Declared first and so destroyed last, after kept and the handler references, whose objects
  // refer to it.
  CallLog log;
  boost::shared_ptr<OperatorHandler> files, collections;
  std::vector<KelvraNodeRef> kept;
};

TEST_F(NodeOperatorsTest, RequestsReachTheModelOrHandlerUnchanged) {
  KelvraNodeRef folder = Node(files, "kelvra:op:/f", kDescContainer);
  KelvraNodeRef a = Node(files, "kelvra:op:/f/a");
  ASSERT_TRUE(folder && a);
  // The same node twice: the logged count of 2 shows that duplicates are not folded on the way.
  NodeList two{a, a};
  EXPECT_TRUE(folder->CopyFrom(two, CallbackRef(), 0, true, C("Copying"), {C("a")}));
  EXPECT_TRUE(folder->Publish(two, C("settings"), CallbackRef(), 3, false));
  // OperatorModel has no Rotate of its own; the expected entry starts with "opfiles", so the
  // request went to the handler.
  EXPECT_TRUE(folder->Rotate(two, CallbackRef(), 90, 0, false, C("")));
  auto op = KelvraNode::AcquirePhysicalFiles(two, CallbackRef(), 7, true, C("m"), true);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetOptionWord(), 7);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"CopyFrom/1 2 0 quiet Copying", "Publish 2 3 ui ",
                                                 "opfiles.Rotate/90 2 0 ui ",
                                                 "opfiles.Acquire/recurse 2 7 quiet m"}));
  // What the model does not offer is empty.
  EXPECT_FALSE(folder->Eject(CallbackRef(), 0, false, C("")));
  EXPECT_FALSE(folder->MoveFrom(two, CallbackRef(), 0, false, C(""), {}));
  EXPECT_FALSE(folder->SetLabels({}, CallbackRef(), 0, false, C("")));
}

// The static operations pick their handler from the first node, and an empty list has none.
// Publish differs: OperatorModel would log even an empty list and return an operator, so the node
// itself has to turn the request away.
TEST_F(NodeOperatorsTest, EmptySelectionsCallNothing) {
  KelvraNodeRef folder = Node(files, "kelvra:op:/f", kDescContainer);
  const NodeList none;
  EXPECT_FALSE(KelvraNode::Duplicate(none, CallbackRef(), 0, false, C("")));
  EXPECT_FALSE(KelvraNode::AcquirePhysicalFiles(none, CallbackRef(), 0, false, C(""), false));
  EXPECT_FALSE(KelvraNode::SetXMP(none, CallbackRef(), {}, 0, false, C("")));
  EXPECT_FALSE(KelvraNode::MoveToTrash(none, CallbackRef(), 0, false, C("")));
  EXPECT_FALSE(folder->Publish(none, C("s"), CallbackRef(), 0, false));
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(NodeOperatorsTest, AMixedSelectionGoesWholeToTheFirstItemsHandler) {
  KelvraNodeRef file = Node(files, "kelvra:op:/f/a");
  KelvraNodeRef member = Node(collections, "kelvra:opc:/c/1");
  // The collection member comes first, so its handler gets all 3 entries, including the file
  // listed twice. The next call puts the file first and the choice flips.
  EXPECT_TRUE(KelvraNode::MoveToTrash({member, file, file}, CallbackRef(), 0, false, C("")));
  EXPECT_TRUE(KelvraNode::SetXMP({file, member}, CallbackRef(), {C("x"), C("y")}, 0, false, C("")));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"opcollections.MoveToTrash 3 0 ui ",
                                                 "opfiles.SetXMP/2 2 0 ui "}));
}

TEST_F(NodeOperatorsTest, CacheBuildingIsForLiveContainersThatAreNoAssortment) {
  KelvraNodeRef folder = Node(files, "kelvra:op:/f", kDescContainer);
  // The cast gives null both for an empty answer and for another kind of operator, so the
  // assertion below covers both before op is used.
  auto op = boost::dynamic_pointer_cast<BuildCacheOperator>(
      folder->BuildCache(true, false, 1, CallbackRef(), 0, true, C("")));
  ASSERT_TRUE(op);
  EXPECT_EQ(op->GetFolder(), folder);
  EXPECT_TRUE(op->IsExport());
  EXPECT_FALSE(op->IsFullsize());
  EXPECT_EQ(op->GetQuality(), 1);
  EXPECT_TRUE(op->IsUISuppressed());

  KelvraNodeRef file = Node(files, "kelvra:op:/f/a");
  KelvraNodeRef search = Node(files, "kelvra:op:/search", kDescContainer | kDescAssortment);
  KelvraNodeRef dead = Node(files, "kelvra:op:/g", kDescContainer);
  // This node has the same descriptors as the accepted folder, so invalidation alone accounts for
  // its refusal.
  dead->GetCacheElement()->Invalidate();
  // Each node breaks one condition: file is no container, search is also an assortment, and dead
  // has an invalidated element.
  for (const KelvraNodeRef& node : {file, search, dead})
    EXPECT_FALSE(node->BuildCache(false, false, 2, CallbackRef(), 0, false, C("")));
  // Covers the accepted call too: building a cache reached none of the logging hooks.
  EXPECT_TRUE(log.calls.empty());
}

} // namespace
} // namespace KelvraCore::test
