// Operators written in scripts: what the core operator answers from the
// script's functions, the seven-argument constructor, the program's start
// of one without functions, calls from other threads, and the life of the
// pair of script object and core operator.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "application/shell/ApplicationServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "framework/runtime/CProcess.h"
#include "scripting/model/ScriptOperator.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

// Scripts create operators here, and the tests look at them from both sides. Make evaluates a
// script and returns its operator object; GetOperator gives the model's operator behind it, and
// GetCoreOperator the shared handle the program would run. A call on that handle runs the matching
// script function on the main thread and turns words into numbers, or numbers into words. Script
// object and core operator keep each other alive, so a test can drop either side first.
class ScriptOperators : public KelvraCore::test::NodeTest {
protected:
  void SetUp() override {
    NodeTest::SetUp();
    ScriptClass::Register<ModalOperator>();
    ScriptClass::Register<ProgressOperator>();
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    // The engine ends before the base class takes down the node support that the script's
    // thumbnails rely on.
    fEngine.reset();
    NodeTest::TearDown();
  }
  /// The script's operator object, held by the test.
  OperatorBase* Make(const std::string& script) {
    // Emptied first, so a script that fails cannot leave the previous script's object to be
    // returned.
    fHeld = Variant();
    EXPECT_TRUE(fEngine->Get()->evaluate(ToNbString(script), &fHeld, 0, 0, 0, nullptr, 0)) << script;
    // The pointer is borrowed: it stays good only while fHeld, a script variable or a core handle
    // keeps the object alive.
    return dynamic_cast<OperatorBase*>(fHeld.getLiveObject());
  }
  std::unique_ptr<testing::ScriptEngine> fEngine;
  Variant fHeld;
};

TEST_F(ScriptOperators, TheCoreOperatorAnswersThroughTheScriptsFunctions) {
  // The script ends with the bare name o, because the value of the last expression is what Make
  // receives. The variable o stays in the engine, so later scripts can change the same object.
  OperatorBase* base = Make("var o = new ProgressOperator();"
                            "o.getType = function () { return 'progressBackground'; };"
                            "o.getPurpose = function () { return 'Copy'; };"
                            "o.getTotalNodeCount = function () { return 12; };"
                            "o.getTotalBytesTransferred = function () { return -2; };"
                            "o.getUIPolicy = function () { return true; };"
                            "o.getConflictInfo = function () { return {conflictMessage: 'fileExists',"
                            " customConflictMessage: 'text', originalPath: '/a', originalFileSize: 9,"
                            " originalModDate: {year: 2024, month: 5, day: 6, tzSign: -1}}; };"
                            "o.resolveConflict = function (a, b, c) { resolved = [a, b, c].join(); };"
                            "o.start = function () { started = true; }; o");
  ASSERT_NE(base, nullptr);
  const boost::shared_ptr<KelvraCore::Operator> op = base->GetCoreOperator();
  EXPECT_EQ(op->GetType(), 4);
  EXPECT_EQ(op->GetPurpose(), 0); // the words are compared exactly
  EXPECT_EQ(op->GetTotalNodeCount(), 12u);
  // A negative number keeps its 64-bit pattern: -2 arrives as 18446744073709551614.
  EXPECT_EQ(op->GetTotalBytesTransferred(), static_cast<uint64_t>(int64_t{-2}));
  EXPECT_FALSE(base->GetOperator()->GetUIPolicy());
  const KelvraCore::OperatorConflictInfo info = op->GetConflictInfo();
  EXPECT_EQ(info.conflictType, 5);
  EXPECT_EQ(info.customConflictMessage.UTF8String(), "text");
  EXPECT_EQ(info.originalPath.UTF8String(), "/a");
  EXPECT_EQ(info.originalFileSize, 9);
  EXPECT_EQ(info.originalModDate.year, 2024);
  EXPECT_EQ(info.originalModDate.tzSign, -1);
  // The script's date has a tzSign, and with it the date counts as having a time zone.
  EXPECT_TRUE(info.originalModDate.hasTimeZone);
  // The script gave no current date, so its fields stay 0.
  EXPECT_EQ(info.currentModDate.year, 0);
  // Here the translation runs the other way, from the core's numbers 18, 3 and 2 to the words the
  // script receives. The function assigns an undeclared variable, which becomes global, so the
  // engine can read it afterwards.
  op->ResolveConflict(18, 3, 2);
  EXPECT_EQ(fEngine->Eval("resolved"), "fileIsBusy,override,applyToAllConflicts");
  op->Start();
  EXPECT_EQ(fEngine->Eval("started"), "true");
  // Without the member, or a word of no table: 0.
  Make("o.getConflictInfo = function () { return {conflictMessage: 'none'}; }; o");
  // The handle is still the one from the start, yet it answers from the new function, so functions
  // are looked up at each call. The word 'none' is in the table and gives 1, unlike a missing
  // member, which gives 0.
  EXPECT_EQ(op->GetConflictInfo().conflictType, 1);
  Make("o.getConflictInfo = function () { return {}; }; o.getType = function () { return 'Progress'; }; o");
  EXPECT_EQ(op->GetConflictInfo().conflictType, 0);
  EXPECT_EQ(op->GetType(), 0);
}

TEST_F(ScriptOperators, TheSevenArgumentFormReadsBackAsGiven) {
  // The files and the target folder have to exist before the script runs, since a Thumbnail of a
  // missing path is refused with an error.
  for (const char* name : {"a.jpg", "b.jpg"}) {
    File(name);
  }
  std::filesystem::create_directory(folder.path + "/target");
  const std::string f = folder.path;
  OperatorBase* base = Make("new ProgressOperator('background', [new Thumbnail('" + f + "/a.jpg'), 'skipped',"
                            " new Thumbnail('" + f + "/b.jpg')], new Thumbnail('" + f + "/target'), 30,"
                            " 'suppressUi', 'Tagging', ['x.jpg'])");
  ASSERT_NE(base, nullptr);
  Operator& op = *base->GetOperator();
  EXPECT_EQ(op.CoreType(), 2);
  EXPECT_FALSE(op.IsUISuppressed());
  // Three entries were given, but the string among them is no thumbnail and is left out.
  EXPECT_EQ(op.Sources().size(), 2u);
  ASSERT_TRUE(op.Target());
  EXPECT_EQ(op.Target()->GetName().UTF8String(), "target");
  EXPECT_EQ(op.timeout, 30);
  EXPECT_EQ(op.description.UTF8String(), "Tagging");
  ASSERT_EQ(op.NewNames().size(), 1u);
  EXPECT_EQ(op.NewNames()[0].UTF8String(), "x.jpg");
  // The same values once more, this time through the script's own properties; join() turns them
  // into one text to compare.
  EXPECT_EQ(fEngine->Call("function (o) { return [o.showUi, o.sources.length, o.target.name, o.timeout,"
                          " o.description, o.newNames.join()].join(); }",
                          {fHeld}),
            "true,2,target,30,Tagging,x.jpg");
  // Make replaces fHeld, the test's hold on the first operator, so base and op are not used from
  // here on.
  OperatorBase* modal = Make("new ModalOperator()");
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->GetOperator()->CoreType(), 1);
  EXPECT_TRUE(modal->GetOperator()->IsUISuppressed());
  // A percentage is kept within 0 ... 100 (reads go to the script's function).
  Operator& core = *modal->GetOperator();
  // 150 is stored as 100 and -5 as 0, while 42 lies within the range and stays.
  for (const auto& [written, stored] : {std::pair<int, double>{150, 100}, {-5, 0}, {42, 42}}) {
    fEngine->Call("function (o, p) { o.percentageComplete = p; }", {fHeld, Variant(static_cast<double>(written))});
    // Naming the base class skips the virtual override, so this reads the stored number instead of
    // asking the script.
    EXPECT_EQ(core.KelvraCore::Operator::GetPercentageComplete(), stored) << written;
  }
}

TEST_F(ScriptOperators, AnOperatorWithoutFunctionsIsNotStarted) {
  OperatorBase* base = Make("new ProgressOperator()");
  ASSERT_NE(base, nullptr);
  const boost::shared_ptr<KelvraCore::Operator> op = base->GetCoreOperator();
  EXPECT_EQ(op->GetType(), 0);
  // An operator whose type is 0 is refused, and the refusal leaves nothing pending.
  EXPECT_FALSE(KelvraUI::StartOperator(KelvraUI::UnsetServices().Operators(), op, nullptr));
  EXPECT_FALSE(KelvraUI::HasPendingOperators());
}

TEST_F(ScriptOperators, CallsFromOtherThreadsRunOnTheMainThreadOrEndWithTheirCancel) {
  // The worker's call waits as an event of this process until the test's thread dispatches it.
  Tarvo::CProcess process;
  OperatorBase* base = Make("var calls = 0; var o = new ModalOperator();"
                            "o.getOperationStatus = function () { calls++; return 'inConflict'; }; o");
  ASSERT_NE(base, nullptr);
  const boost::shared_ptr<KelvraCore::Operator> op = base->GetCoreOperator();
  // -1 means that no answer has come yet. It is atomic because the worker writes it while the main
  // thread polls it.
  std::atomic<int32_t> answer{-1};
  std::thread worker([&] { answer = op->GetOperationStatus(); });
  // The script runs only when the main thread runs its process events.
  const auto serve = [&process] {
    while (process.NextProcessEvent() != nullptr) {
      process.DispatchProcessEvent();
    }
  };
  // The wait is bounded: 5000 rounds of at least a millisecond each, so about five seconds or more
  // before the test gives up.
  for (int i = 0; i < 5000 && answer.load() < 0; ++i) {
    serve();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (answer.load() < 0) {
    base->GetOperator()->cancelRequested = true; // lets the worker go before the test fails
  }
  // Joining is possible only after an answer or a cancel; before that the worker would wait for a
  // main thread that waits for it.
  worker.join();
  // The script's word 'inConflict' comes back to the worker as 3.
  EXPECT_EQ(answer.load(), 3);
  EXPECT_EQ(fEngine->Eval("calls"), "1");
  // A cancel ends the wait with the default; the call posted meanwhile
  // still runs later on the main thread.
  base->GetOperator()->cancelRequested = true;
  // The main thread is blocked in join and dispatches nothing, so only the cancel can end this
  // call, and its answer is 0.
  std::thread([&] { answer = op->GetOperationStatus(); }).join();
  EXPECT_EQ(answer.load(), 0);
  serve();
  EXPECT_EQ(fEngine->Eval("calls"), "2");
}

TEST_F(ScriptOperators, ThePairLivesWhileAnyoneHoldsItAndGoesAfter) {
  OperatorBase* base = Make("new ModalOperator()");
  ASSERT_NE(base, nullptr);
  // A weak pointer shows whether the operator still exists without keeping it alive.
  boost::weak_ptr<const Operator> core = base->GetOperator()->shared_from_this();
  boost::shared_ptr<KelvraCore::Operator> handle = base->GetCoreOperator();
  fHeld = Variant(); // the script lets go
  // Dropping the value only makes the script object collectable; the collection shows whether
  // anything else holds it, and here the handle does.
  fEngine->Get()->collectGarbage();
  EXPECT_FALSE(core.expired());
  EXPECT_EQ(handle->GetType(), 0); // still served
  handle.reset(); // the last runner lets go
  // A second collection is needed because the script object survived the first one while the
  // handle was held.
  fEngine->Get()->collectGarbage();
  EXPECT_TRUE(core.expired());
}

} // namespace KelvraScripting
