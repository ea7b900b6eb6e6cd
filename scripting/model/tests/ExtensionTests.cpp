// Extensions written in scripts: the classes "ExtensionHandler" and
// "ExtensionModel", the core adapters over them, "SidecarResults", the
// stop that parts each pair, and calls that arrive off the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/extensions/ExtensionRegistry.h"
#include "core/nodes/MessageData.h"
#include "core/query/SearchSpecification.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "core/operators/NodeDrag.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/CProcess.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/model/ObjectModel.h"
#include "scripting/model/ScriptExtension.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using KelvraCore::KelvraNode;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;
using testing::Hold;

// Runs extensions written in script against the core's extension registry. A script builds a
// handler and passes it to app.registerExtension, which puts an adapter in the registry; the tests
// fetch that adapter by name, call it as core code would, and read what the script functions saw
// and what their answers became. Script globals and the registry carry the state between the steps
// of a test. The fixture places an app object in a new engine, and its TearDown parts the adapters
// from their scripts while that engine still exists.
class ExtensionScripts : public KelvraCore::test::NodeTest {
protected:
  void SetUp() override {
    NodeTest::SetUp();
    // The class guard is made before the engine and registers after it; TearDown drops them the
    // other way round, engine first.
    fClasses.emplace();
    fEngine = std::make_unique<testing::ScriptEngine>();
    fClasses->Register();
    fApp = new KelvraDomApp();
    fAppValue = Hold(fApp);
    auto* live = static_cast<RiReravi::LiveObjectAPI*>(fEngine->Get()->getInterface(RiReravi::kLiveInterface));
    fEngine->Get()->putProperty(live->getGlobalObject(), Variant(String("app")), fAppValue, 0);
  }
  void TearDown() override {
    // Adapters are tied to script objects, so they are parted while the engine lives. Then the
    // global and the host's value give up the application before the engine goes.
    PartScriptExtensions();
    fEngine->Eval("app = undefined;");
    fAppValue = Variant();
    fEngine.reset();
    fClasses.reset();
    NodeTest::TearDown();
  }
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }
  /// The adapter the script's handler registered under the name.
  static boost::shared_ptr<ScriptExtensionHandler> Handler(const char* name) {
    // The pointer is empty both when no handler has the name and when the one that has it is not a
    // script's adapter, as with a built-in one.
    return boost::dynamic_pointer_cast<ScriptExtensionHandler>(KelvraCore::FindExtensionHandlerByName(CString(name)));
  }

  std::optional<testing::HostRegisteredClasses> fClasses;
  std::unique_ptr<testing::ScriptEngine> fEngine;
  KelvraDomApp* fApp = nullptr;
  Variant fAppValue;
};

TEST_F(ExtensionScripts, TheClassesKeepTheirFunctionsAndListsAsTheConformanceTableSays) {
  // 'Foo' and 'a b' are refused as names while 'myExt' passes, so a capital is refused at the
  // start but not inside. Registration fixes the dependencies: a later assignment throws 46 and
  // the list stays a,b.
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"try { new ExtensionHandler('Foo'); 'no' } catch (e) { e.number }", "20"},
      {"try { new ExtensionHandler('a b'); 'no' } catch (e) { e.number }", "20"},
      {"try { new ExtensionHandler(); 'no' } catch (e) { e.number }", "20"},
      {"var h = new ExtensionHandler('myExt'); h.name", "myExt"},
      {"typeof h.makeModel", "undefined"},
      {"h.makeModel = function (p) { return {}; }; typeof h.makeModel", "function"},
      {"h.prefixes.length", "0"},
      {"h.dependencies = ['a', 'b']; h.dependencies.join()", "a,b"},
      {"app.registerExtension(h)", "true"},
      {"app.registerExtension(h)", "false"},
      {"try { h.dependencies = ['c']; 'no' } catch (e) { e.number + ' ' + h.dependencies.join() }", "46 a,b"},
      {"app.registerPrefix('myext:', h)", "true"},
      {"app.registerPrefix('myext:', h)", "false"},
      {"h.prefixes.join()", "myext:"},
      {"app.extensions.length + ' ' + app.extensions[0].name + ' ' + app.extensions[0].prefixes.join()",
       "1 myExt myext:"},
      {"typeof app.extensions[0].makeModel", "undefined"},
      {"app.unregisterPrefix('myext:', h) + ' ' + h.prefixes.length", "true 0"},
      {"app.unregisterExtension(h) + ' ' + app.extensions.length", "true 0"},
      {"try { new ExtensionModel(); 'no' } catch (e) { e.number }", "20"},
      {"var m = new ExtensionModel('myext:/a'); typeof m.privateData", "object"},
      {"m.privateData.n = 5; m.privateData.n", "5"},
      {"typeof m.exists", "undefined"},
      {"m.exists = function () { return false; }; typeof m.exists", "function"},
      {"try { app.registerExtension({ methods: 1 }); 'no' } catch (e) { e.number }", "19"},
      {"app.registerExtension({ name: 'plainExt', setXMP: function () {} })", "true"},
      {"app.registerExtension({ name: 'plainExt' })", "false"},
  };
  // The rows share the globals h and m and run in order; the second registration answers false
  // because the first succeeded. The entries of app.extensions carry names and prefixes but not
  // the handler's functions, so makeModel is undefined there although h has one.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }
  // A built-in model read through a node: privateData undefined, writes ignored.
  const KelvraCore::KelvraNodeRef node = KelvraNode::MakeNode(KelvraCore::test::C(Uri(File("a.jpg"))), CString());
  EXPECT_EQ(fEngine->Call("function (t) { var m = t.model; m.privateData = 3; return typeof m.privateData + ' ' + "
                          "t.extensions.length + ' ' + t.extensions[0].name; }",
                          {Hold(new Thumbnail(node))}),
            "undefined 1 fileSystem");
}

TEST_F(ExtensionScripts, AHandlerAnswersThroughItsFunctionsAndItsModelsFallBackToTheirDefaults) {
  // The result is true only when both the extension and its prefix were accepted.
  ASSERT_EQ(Eval("var calls = [];"
                 "var h = new ExtensionHandler('testExt');"
                 "h.getKelvraUriForPath = function (p) { calls.push('uri ' + p); return 'testext:' + p; };"
                 "h.makeModel = function (p) { calls.push('model ' + p); return {}; };"
                 "app.registerExtension(h) && app.registerPrefix('testext:', h)"),
            "true");
  const auto handler = Handler("testExt");
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->GetKelvraUriForPath(CString("x")).UTF8String(), "testext:x");
  // No function: the checked operations answer no operator and call nothing.
  EXPECT_FALSE(handler->Rotate({}, {}, 90, 0, false, CString()));
  EXPECT_EQ(handler->GetKelvraUriForSearch(KelvraCore::KelvraNodeRef(), {}).UTF8String(), "");
  const KelvraCore::ExtensionModelRef model = handler->MakeModel(CString("testext:/a"));
  ASSERT_TRUE(model);
  EXPECT_EQ(Eval("calls.join('|')"), "uri x|model testext:/a");
  // The script's model is an empty object, so the answers from here on are defaults. Of the yes or
  // no questions Exists alone defaults to true: a model without the function counts as present.
  EXPECT_TRUE(model->Exists());
  EXPECT_EQ(model->GetCacheStatus(2, CString(), CString(), CString(), 4), 4);
  EXPECT_FALSE(model->NeedAuthentication());
  EXPECT_FALSE(model->PhysicalFileExists());
  EXPECT_FALSE(model->SupportsUserSortOrder());
  EXPECT_FALSE(model->Lock());
  CString order("kept");
  EXPECT_FALSE(model->GetUserSortOrder(order));
  EXPECT_EQ(order.UTF8String(), "kept");
  EXPECT_EQ(model->GetParent().UTF8String(), "");
  EXPECT_EQ(model->SetName(CString("n")).UTF8String(), "");
  EXPECT_TRUE(model->GetSortCriteria().empty());
  EXPECT_TRUE(model->GetFilterCriteria().empty());
  EXPECT_FALSE(model->CopyFrom({}, {}, 0, false, CString(), {}));
  EXPECT_EQ(model->GetHandler(), handler);

  // A plain handler: "setXMP" answers SetXMP, a missing "rotate" nothing.
  ASSERT_EQ(Eval("var xmp = []; app.registerExtension({ name: 'plainExt',"
                 " setXMP: function (n, texts, k, ui, msg) { xmp.push(texts.length + ' ' + texts[0] + ' ' + ui); } })"),
            "true");
  const auto plain = Handler("plainExt");
  ASSERT_TRUE(plain);
  // False here means that no operator came back, not that the script was skipped: the function
  // ran, as its entry in xmp shows, but returned nothing. The true passed for the flag reaches it
  // as 'suppressUi'.
  EXPECT_FALSE(plain->SetXMP({}, {}, {CString("<x/>")}, 0, true, CString()));
  EXPECT_EQ(Eval("xmp.join()"), "1 <x/> suppressUi");
  EXPECT_FALSE(plain->Rotate({}, {}, 90, 0, false, CString()));
  // An answer of nothing still makes a model bound to the path.
  const KelvraCore::ExtensionModelRef empty = plain->MakeModel(CString("plain:/b"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Exists());
}

TEST_F(ExtensionScripts, ModelAnswersAreConvertedByTheirTables) {
  // The functions write what they were given into seen, so the single comparison at the end checks
  // both the words passed in and the order of the calls.
  ASSERT_EQ(Eval("var seen = [];"
                 "var h = new ExtensionHandler('wordExt');"
                 "h.makeModel = function (p) {"
                 "  var m = new ExtensionModel(p);"
                 "  m.getCacheStatus = function (name, cookie, level) { seen.push(name + ' ' + level + ' ' + this.path);"
                 "    return name == 'item' ? 7 : name == 'icon' ? 'inProgress' : 'good'; };"
                 "  m.wouldAcceptDrop = function (items, action, ref) { seen.push('drop ' + action); return 'link'; };"
                 "  m.copyFrom = function (nodes, n, ui, text, names) { seen.push('copy ' + names.length + ' ' + ui); };"
                 "  m.registerInterest = function (e) { seen.push('interest ' + typeof e); };"
                 "  return m; };"
                 "app.registerExtension(h)"),
            "true");
  const auto handler = Handler("wordExt");
  ASSERT_TRUE(handler);
  const KelvraCore::ExtensionModelRef model = handler->MakeModel(CString("word:/a"));
  ASSERT_TRUE(model);
  // Kind 2 and level 4 reach the script as 'item' and 'unlimited'. Its answer 7 is no status word
  // and becomes 1.
  EXPECT_EQ(model->GetCacheStatus(2, CString(), CString(), CString(), 4), 1);
  // Kind 4 is 'icon' and level 1 is 'guaranteedLow'; the answer 'inProgress' becomes 3. In the
  // next call kind 1 is 'immediate' and 'good' becomes 4.
  EXPECT_EQ(model->GetCacheStatus(4, CString(), CString(), CString(), 1), 3);
  EXPECT_EQ(model->GetCacheStatus(1, CString(), CString(), CString(), 4), 4);

  Tarvo::CDrop drop;
  drop.SetDropAction(2);
  // Action 2 goes in as 'copy' and the answer 'link' comes back as 4, written into the drop even
  // though the call returns false.
  EXPECT_FALSE(model->WouldAcceptDrop(drop));
  EXPECT_EQ(drop.GetDropAction(), 4);
  drop.SetDropAction(2);
  // Drop goes straight to copyFrom without asking wouldAcceptDrop again, as seen gains just 'copy
  // 0 showUi'. No names were passed, and false for the flag becomes 'showUi'.
  EXPECT_FALSE(model->Drop(drop, {}, 0, false, CString()));

  const auto element = KelvraNode::MakeNode(KelvraCore::test::C(Uri(File("e.jpg"))), CString())->GetCacheElement();
  const auto other = KelvraNode::MakeNode(KelvraCore::test::C(Uri(File("f.jpg"))), CString())->GetCacheElement();
  model->RegisterInterest(element);
  // Registering the same element again is passed on like the first time: three calls make three
  // entries.
  model->RegisterInterest(element);
  model->RegisterInterest(other);
  EXPECT_EQ(Eval("seen.join('|')"),
            "item unlimited word:/a|icon guaranteedLow word:/a|immediate unlimited word:/a|drop copy|copy 0 showUi|"
            "interest object|interest object|interest object");
}

TEST_F(ExtensionScripts, ADropHandsTheModelEveryItemByItsUriFilesAndOtherNodesAlike) {
  ASSERT_EQ(Eval("var seen = [];"
                 "var h = new ExtensionHandler('dropExt');"
                 "h.makeModel = function (p) {"
                 "  var m = new ExtensionModel(p);"
                 "  m.wouldAcceptDrop = function (items, action, ref) {"
                 "    for (var i = 0; i < items.length; ++i) seen.push(items[i]);"
                 "    return 'copy'; };"
                 "  m.copyFrom = function (nodes, n, ui, text, names) { seen.push('copy ' + nodes.length); };"
                 "  return m; };"
                 "app.registerExtension(h)"),
            "true");
  const KelvraCore::ExtensionModelRef model = Handler("dropExt")->MakeModel(CString("drop:/target"));
  ASSERT_TRUE(model);
  const std::string file = File("a.jpg");
  KelvraCore::NodeDrag drag(nullptr, Tarvo::CFlags<unsigned long>(0));
  KelvraCore::NodeDragItem fileItem;
  fileItem.SetFile(ZFileSpec(CString::FromUTF8(file)));
  drag.AddItem(fileItem);
  KelvraCore::NodeDragItem nodeItem;
  nodeItem.hasPromise = true;
  nodeItem.text = CString("kelvra:collection:/Best/x");
  drag.AddItem(nodeItem);
  KelvraCore::NodeDragItem text;
  text.textOnly = true;
  text.text = CString("drop:/elsewhere");
  drag.AddItem(text);
  drag.AddItem(KelvraCore::NodeDragItem()); // nothing to offer: no item
  // The flavours are made once the last item is in and before the drop below reads the drag
  // through its reference.
  drag.AddFlavours();

  Tarvo::CDrop drop(drag.DragReference());
  EXPECT_TRUE(model->WouldAcceptDrop(drop));
  EXPECT_EQ(drop.GetDropAction(), 2);
  // The file arrives as a URI rather than a path, the order of adding is kept, and the empty item
  // leaves no gap: three entries for four items.
  EXPECT_EQ(Eval("seen.join(' ')"), Uri(file) + " kelvra:collection:/Best/x drop:/elsewhere")
      << "a dragged node without a file of its own reaches the script too";
}

TEST_F(ExtensionScripts, ANodeThatJoinsADragIsPromisedByItsUri) {
  ASSERT_EQ(Eval("var h = new ExtensionHandler('camExt');"
                 "h.makeModel = function (p) {"
                 "  var m = new ExtensionModel(p);"
                 "  m.addToDrag = function (ref) { return this.path.indexOf('/keep') < 0; };"
                 "  return m; };"
                 "app.registerExtension(h)"),
            "true");
  const auto handler = Handler("camExt");
  ASSERT_TRUE(handler);
  KelvraCore::NodeDrag drag(nullptr, Tarvo::CFlags<unsigned long>(0));
  EXPECT_TRUE(handler->MakeModel(CString("cam:/DCIM/IMG_0001.JPG"))->AddToDrag(drag));
  // This path contains '/keep', so the script answers false and the node stays out of the drag.
  // The function does no more than answer; the first node, for which it said true, was added by
  // the adapter.
  EXPECT_FALSE(handler->MakeModel(CString("cam:/keep/IMG_0002.JPG"))->AddToDrag(drag));
  drag.AddFlavours();
  ASSERT_EQ(drag.GetAllItems().size(), 1u) << "only the node that joined";
  const KelvraCore::NodeDragItem& item = drag.GetAllItems()[0];
  EXPECT_TRUE(item.hasPromise);
  EXPECT_FALSE(item.hasFile);
  EXPECT_EQ(KelvraCore::test::S(item.text), "cam:/DCIM/IMG_0001.JPG");
  EXPECT_TRUE(item.promisedFile.IsEmpty()) << "its model says no file is at hand";
  EXPECT_EQ(drag.GetPromiseCount(), 1u);
}

TEST_F(ExtensionScripts, AssigningMastersAndSidecarsCallsTheCallbackOnceWithTheNode) {
  const std::string master = File("a.cr2");
  struct Seen {
    int calls = 0;
    std::size_t nodes = 0;
    std::vector<std::string> names;
  };
  auto seen = boost::make_shared<Seen>();
  const auto callback = KelvraCore::MakeCallback(
      [](int32_t, int32_t, const KelvraCore::NoticeRef& notice, const KelvraCore::UserDataRef& data) {
        auto* into = static_cast<Seen*>(data.get());
        ++into->calls;
        // Neither cast is checked at run time: the user data has to be a Seen and the notice's
        // data a ResultMap.
        auto map = boost::static_pointer_cast<SidecarResults::ResultMap>(notice->GetData());
        into->nodes = map->size();
        into->names.clear();
        for (const auto& [node, names] : *map) {
          for (const CString& name : names) {
            into->names.push_back(name.UTF8String());
          }
        }
      },
      seen);
  // The assigned list holds a master's path followed by the array of its sidecar names; the
  // assignment itself is what sends the notice.
  ASSERT_EQ(Eval("var h = new ExtensionHandler('sideExt');"
                 "h.getSidecars = function (nodes, exts, results) {"
                 "  results.mastersAndSidecars = [nodes[0].path, ['a.xmp', 'a.thm']]; };"
                 "app.registerExtension(h)"),
            "true");
  const auto handler = Handler("sideExt");
  ASSERT_TRUE(handler);
  const auto node = KelvraNode::MakeNode(KelvraCore::test::C(Uri(master)), CString());
  handler->GetSidecars({node}, {CString("xmp")}, callback);
  EXPECT_EQ(seen->calls, 1);
  EXPECT_EQ(seen->nodes, 1u);
  EXPECT_EQ(seen->names, (std::vector<std::string>{"a.xmp", "a.thm"}));

  auto* results = new SidecarResults(callback);
  Variant held = Hold(results);
  Variant none;
  none.setArray(Array());
  // An empty list still sends a notice, with no nodes in it, so a caller waiting for an answer
  // gets one.
  EXPECT_EQ(results->put(MemberID("mnss"), none, nullptr), 0);
  EXPECT_EQ(seen->calls, 2);
  EXPECT_EQ(seen->nodes, 0u);
  EXPECT_EQ(results->put(MemberID("othr"), none, nullptr), kScriptGone);
}

TEST_F(ExtensionScripts, TheStopPartsEachScriptExtensionFromItsAdapter) {
  ASSERT_EQ(Eval("var h = new ExtensionHandler('pairExt'); h.getKelvraUriForPath = function () { return 'x'; };"
                 "app.registerExtension(h)"),
            "true");
  // A weak pointer, so that the test does not keep the adapter alive itself; that it has expired
  // at the end shows that no cycle between script object and adapter remains.
  boost::weak_ptr<KelvraCore::ExtensionHandler> adapter = KelvraCore::FindExtensionHandlerByName(CString("pairExt"));
  ASSERT_FALSE(adapter.expired());
  PartScriptExtensions();
  EXPECT_FALSE(KelvraCore::FindExtensionHandlerByName(CString("pairExt")));
  EXPECT_EQ(Eval("app.extensions.length"), "0");
  // The script object no longer holds the adapter, nor the adapter it.
  EXPECT_EQ(Eval("try { h.name } catch (e) { e.number }"), "54");
  EXPECT_TRUE(adapter.expired());
}

TEST_F(ExtensionScripts, ACallFromAWorkerRunsOnTheMainThreadAndEndsWhenScriptingStops) {
  // The calls posted from other threads wait in this object's event queue until the test serves
  // them.
  Tarvo::CProcess process;
  ASSERT_EQ(Eval("var calls = 0; var h = new ExtensionHandler('threadExt');"
                 "h.makeModel = function (p) { return { exists: function () { calls++; return false; } }; };"
                 "app.registerExtension(h)"),
            "true");
  const KelvraCore::ExtensionModelRef model = Handler("threadExt")->MakeModel(CString("thread:/a"));
  ASSERT_TRUE(model);
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = model->Exists() ? 1 : 0; });
  // Runs the queued events until none is left; called on the main thread, it is what lets a script
  // function run for the worker.
  const auto serve = [&process] {
    while (process.NextProcessEvent() != nullptr) {
      process.DispatchProcessEvent();
    }
  };
  // The worker's call waits until the main thread serves it.
  while (answer.load() < 0) {
    serve();
    std::this_thread::yield();
  }
  // Joining before the answer came would hang: the worker would wait for a main thread that waits
  // for it.
  worker.join();
  EXPECT_EQ(answer.load(), 0);
  EXPECT_EQ(Eval("calls"), "1");
  // A stop ends a wait with the default; the posted call never runs.
  std::thread waiting([&] { answer = model->Exists() ? 1 : 0; });
  // Once its call is queued the worker waits, and the stop ends that wait.
  while (process.NextProcessEvent() == nullptr) {
    std::this_thread::yield();
  }
  // At this point the call is queued but has not been dispatched. Parting ends the worker's wait,
  // so the join that follows can return.
  PartScriptExtensions();
  waiting.join();
  // The default of Exists is true, which gives 1; the answer before was 0, so the old value cannot
  // pass for it.
  EXPECT_EQ(answer.load(), 1);
  // The stopped call may still have its event in the queue; serving it now must not reach the
  // script, so calls stays at 1.
  serve();
  EXPECT_EQ(Eval("calls"), "1");
}

} // namespace KelvraScripting
