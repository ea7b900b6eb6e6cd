// DOM-style events with script listeners in real engines: phases, changes
// during a dispatch, propagation flags, text handlers, handlers asked of
// the object, listeners of engines that end, and parents found through
// getParent.
#include <gtest/gtest.h>

#include <string>

#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/tests/ScriptEval.h"
#include "scriptruntime/events/DomEvents.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {
namespace {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

/// An event target whose parent comes from getParent.
class TreeTarget final : public EventTarget {
public:
  TreeTarget() : EventTarget(0) {}
  int32_t getParent(LiveObject* object, Variant& out) override;
};

/// A script-visible node with a parent and an event target; a listener
/// without a handler gets "given" from the node.
class Node final : public LiveObject {
public:
  explicit Node(Node* parent) : LiveObject(String("Node"), true), parent(parent) {
    auto* target = new TreeTarget();
    addComponent(target);
    target->release();
  }
  bool notify(const NbCore::Message& message) override {
    if (message.id == kEventHandlerMessage) {
      static_cast<EventMessage*>(message.data)->handler = given;
      ++asked;
      return true;
    }
    return LiveObject::notify(message);
  }
  Node* parent;
  Variant given;
  int asked = 0;
};

int32_t TreeTarget::getParent(LiveObject* object, Variant& out) {
  auto* node = dynamic_cast<Node*>(object);
  if (!node || !node->parent) {
    out.doErase();
    return 2;
  }
  out.setLiveObject(node->parent);
  return 0;
}

class DomEvents : public ::testing::Test {
protected:
  void SetUp() override {
    NbCore::InitTerm::init();
    RiReravi::InitTerm::init();
    fEngine = RiReravi::Engine::createEngine(0x10000);
    fEngine->setName(String("MainEngine"));
    fRoot = new Node(nullptr);
    fChild = new Node(fRoot);
    Put("root", fRoot);
    Put("child", fChild);
    auto* prototype = new EventObject(String("Event"));
    LiveObject::addFactory(prototype, 0x10000);
    prototype->release();
  }
  void TearDown() override {
    LiveObject::removeFactory(String("Event"));
    fChild->invalidate();
    fRoot->invalidate();
    fChild->release();
    fRoot->release();
    if (fEngine) {
      fEngine->release();
    }
  }
  void Put(const char* name, LiveObject* object) {
    auto* live = static_cast<RiReravi::LiveObjectAPI*>(fEngine->getInterface(RiReravi::kLiveInterface));
    Variant value;
    value.setLiveObject(object);
    fEngine->putProperty(live->getGlobalObject(), Variant(String(name)), value, 0);
  }
  std::string Eval(RiReravi::Engine* engine, const std::string& text) { return testing::EvalIn(engine, text); }
  std::string Eval(const std::string& text) { return testing::EvalIn(fEngine, text); }

  RiReravi::Engine* fEngine = nullptr;
  Node* fRoot = nullptr;
  Node* fChild = nullptr;
};

TEST_F(DomEvents, PhasesFlagsAndChangesDuringADispatch) {
  Eval("var log = [];"
       "function rec(name) { return function (e) { log.push(name + ' ' + e.eventPhase); }; }"
       "var e = new Event('x', true, false);");
  // The root had a listener of the type: one added to it during capture
  // runs in this dispatch's bubble phase. One function twice is one
  // listener; two functions written alike are two.
  EXPECT_EQ(Eval("root.addEventListener('x', function (e) { log.push('capture ' + e.eventPhase);"
                 " root.addEventListener('x', rec('late-bubble')); }, true);"
                 "var once = rec('target'); child.addEventListener('x', once);"
                 "child.addEventListener('x', once) + ' ' + child.addEventListener('x', rec('target'))"),
            "false true");
  EXPECT_EQ(Eval("child.dispatchEvent(e) + ' ' + log.join()"), "true capture capture,target target,target target,late-bubble bubble");
  // stopPropagation at the target: its other listeners run, no bubbling.
  EXPECT_EQ(Eval("log = []; child.addEventListener('s', function (e) { e.stopPropagation(); log.push('stop'); });"
                 "child.addEventListener('s', rec('other')); root.addEventListener('s', rec('root'));"
                 "var s = new Event('s', true, true); child.dispatchEvent(s); log.join()"),
            "stop,other target");
  // preventDefault only counts on a cancelable event.
  EXPECT_EQ(Eval("child.addEventListener('p', function (e) { e.preventDefault(); });"
                 "var p = new Event('p', true, false); var q = new Event('p', true, true);"
                 "child.dispatchEvent(p) + ' ' + child.dispatchEvent(q)"),
            "true false");
  // The time stamp is a Date.
  EXPECT_EQ(Eval("(e.timeStamp instanceof Date) + ' ' + (Math.abs(e.timeStamp - new Date()) < 3600000)"), "true true");
  EXPECT_EQ(Eval("new Event()"), "ERROR 20");
}

TEST_F(DomEvents, TextHandlersHandlersAskedOfTheObjectAndEnginesThatEnd) {
  Eval("var hits = [];");
  // Script text runs with the object as "this".
  EXPECT_EQ(Eval("child.tag = 'text'; child.addEventListener('t', 'hits.push(this.tag)');"
                 "var t = new Event('t', false, false); child.dispatchEvent(t); hits.join()"),
            "text");
  // An undefined handler asks the object once; what it gives is used.
  fChild->given = Variant(String("hits.push('given')"));
  EXPECT_EQ(Eval("child.addEventListener('u', undefined); var u = new Event('u', false, false);"
                 "child.dispatchEvent(u); child.dispatchEvent(u); hits.join()"),
            "text,given");
  EXPECT_EQ(fChild->asked, 1);

  // A listener of another engine: skipped once that engine has ended.
  RiReravi::Engine* other = RiReravi::Engine::createEngine(0x10000);
  other->setName(String("Other"));
  auto* live = static_cast<RiReravi::LiveObjectAPI*>(other->getInterface(RiReravi::kLiveInterface));
  Variant child;
  child.setLiveObject(fChild);
  other->putProperty(live->getGlobalObject(), Variant(String("child")), child, 0);
  EXPECT_EQ(Eval(other, "var n = 0; child.addEventListener('o', function () { ++n; }); 'ok'"), "ok");
  auto* dispatched = new EventObject(String("Event"), String("o"), true, false, false);
  EXPECT_EQ(dispatched->dispatchTo(fChild), 0);
  EXPECT_EQ(Eval(other, "n"), "1");
  child.doErase();
  other->release();
  EXPECT_EQ(dispatched->dispatchTo(fChild), 0);
  EXPECT_EQ(dispatched->dispatchTo(fRoot), 0);
  // An object without an event target gives 32.
  auto* plain = new Node(nullptr);
  plain->removeComponent(EventTarget::of(plain));
  EXPECT_EQ(dispatched->dispatchTo(plain), 32);
  plain->release();
  dispatched->release();
}

} // namespace
} // namespace NbObjects
