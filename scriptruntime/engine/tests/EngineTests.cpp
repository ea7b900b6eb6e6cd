// The script engine: values across the boundary, live objects through their
// member ids, errors with their codes and lines, the time-out and tasks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/runtime/CManualClock.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/ScriptContainer.h"
#include "scriptruntime/engine/ScriptPreprocessor.h"
#include "scriptruntime/nbcore/LiveObject.h"

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using RiReravi::Engine;

namespace {

// A small class: a number, a read-only name, methods that fail in each way,
// and equality by number.
const NbCore::LivePropertyInfo kGaugeTable[] = {
    {"level", MemberID("levl"), 0x10062, "Number"},
    {"label", MemberID("labl"), 0x10061, "String"},
    {"twin", MemberID("twin"), 0x10061, "Gauge"},
    {"secret", MemberID("scrt"), 0x100e1, "Number"},
    {"add", MemberID("add "), 0x10065, "Number,n:Number"},
    {"failWith", MemberID("fail"), 0x10065, "undefined,code:Number"},
    {"explode", MemberID("expl"), 0x10065, "undefined"},
    {"==", 0x1ff10112, 0x100e5, "Boolean,gauge:Gauge"},
    {nullptr, 0, 0, nullptr},
};

// The live class that the scripts of these tests use. The engine reaches its members by the ids in
// kGaugeTable, which get, put and call switch on, so an id changed in the table must be changed
// there too.
class Gauge : public LiveObject {
public:
  // The manager is a member of the gauge, so the pointer given to the base class stays valid as
  // long as the gauge does.
  Gauge() : LiveObject("Gauge", true), fManager(kGaugeTable) { fProperties = &fManager; }
  double fLevel = 0;

  // The clone starts at level 0 and does not copy this gauge's number; initialize sets the level
  // from the constructor's arguments.
  int32_t clone(LiveObject*& out) override {
    out = new Gauge;
    return 0;
  }
  int32_t initialize(const Array& args, NbCore::Error*) override {
    // new Gauge(1, 2) ends here, and its script sees the code as e.number 20.
    if (args.length() > 1) {
      return NbCore::kErrBadArguments;
    }
    fLevel = args.length() ? args[0].doGetDouble() : 0;
    return 0;
  }
  int32_t get(uint32_t id, Variant& result, NbCore::Error* error) override {
    switch (id) {
    case MemberID("levl"): result.setDouble(fLevel); return 0;
    // The four UTF-8 bytes become one character of two UTF-16 units, so a script sees a length of
    // 6 + 2 = 8.
    case MemberID("labl"): result.setString(String("gauge \xF0\x9F\x98\x80")); return 0;
    case MemberID("scrt"): result.setDouble(42); return 0;
    // Each read makes a new gauge with the same number, so two reads of twin are equal by == but
    // not by ===.
    case MemberID("twin"): {
      auto* twin = new Gauge;
      twin->fLevel = fLevel;
      result.setLiveObject(twin);
      // Drops the reference that came with new; result keeps its own, so the twin lives on after
      // this call.
      twin->release();
      return 0;
    }
    default: return LiveObject::get(id, result, error);
    }
  }
  int32_t put(uint32_t id, const Variant& value, NbCore::Error* error) override {
    if (id == MemberID("levl")) {
      fLevel = value.doGetDouble();
      return 0;
    }
    // Gauge itself takes only level. Any other id, such as that of a member a script adds, is left
    // to the base class.
    return LiveObject::put(id, value, error);
  }
  int32_t call(uint32_t id, const Array& args, Variant& result, NbCore::Error*) override {
    switch (id) {
    case MemberID("add "): result.setDouble(fLevel + args[0].doGetDouble()); return 0;
    // The two throwing methods leave by C++ exceptions of different kinds, and both must reach the
    // script as errors it can catch: the Error with the code it was given, the standard exception
    // as 54.
    case MemberID("fail"): throw NbCore::Error(args[0].getInteger(), String("refused"));
    case MemberID("expl"): throw std::runtime_error("boom");
    // This id is the one the table gives to "==". The cast yields null for a live object of
    // another class, and the answer is then false.
    case 0x1ff10112: {
      auto* other = dynamic_cast<Gauge*>(args[0].getLiveObject());
      result.setBool(other && other->fLevel == fLevel);
      return 0;
    }
    default: return NbCore::kErrNoSuchMember;
    }
  }

private:
  NbCore::LivePropertyManager fManager;
};

} // namespace

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The factory is registered before the engine is created, and with the same number that
    // createEngine gets. The release gives up only the test's own reference.
    auto* factory = new Gauge;
    LiveObject::addFactory(factory, 0x10000);
    factory->release();
    engine = Engine::createEngine(0x10000);
    ASSERT_NE(engine, nullptr);
  }
  void TearDown() override {
    // The engine goes first, while the class its objects belong to is still registered.
    engine->release();
    LiveObject::removeFactory("Gauge");
  }
  /// The script's value as text; "ERROR <code>" when it fails.
  std::string Run(const char* text, int32_t options = 0) {
    Variant result;
    const String name("test.jsx");
    // A failure leaves the error set in the engine, so a test can look at getErrorInfo after Run.
    // Tests that need a clean state call clearError themselves.
    if (!engine->evaluate(String(text), &result, 0, options, 0, &name, 0)) {
      return "ERROR " + std::to_string(engine->getError().getCode());
    }
    return result.toString().encode();
  }
  Engine* engine = nullptr;
};

TEST_F(EngineTest, LiveObjectsAnswerByMemberIdAndErrorsCarryTheirCodes) {
  // In the cases with try, the value of the script is the last expression evaluated in the catch
  // block, so the text compared is the error's number. The loop over a gauge's members must list
  // neither secret nor "==", though secret can still be read by name.
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"var g = new Gauge(5); g.level", "5"},
      {"var g = new Gauge(5); g.level = 7; g.add(3)", "10"},
      {"new Gauge().label", "gauge \xF0\x9F\x98\x80"},
      {"new Gauge().label.length", "8"},
      {"try { new Gauge().failWith(46); } catch (e) { e.number }", "46"},
      {"try { new Gauge().explode(); } catch (e) { e.number }", "54"},
      {"try { new Gauge().label = 'x'; } catch (e) { e.number }", "3"},
      {"try { new Gauge(1, 2); } catch (e) { e.number }", "20"},
      {"var g = new Gauge(); g.mine = 'kept'; g.mine", "kept"},
      {"new Gauge().nothing === undefined", "true"},
      {"var n = []; for (var k in new Gauge()) n.push(k); n.join()", "level,label,twin,add,failWith,explode"},
      {"new Gauge().secret", "42"},
      {"var g = new Gauge(2); g == g.twin && g.twin == g.twin && g.twin !== g.twin", "true"},
      {"new Gauge(2) == new Gauge(3)", "false"},
      {"new Gauge(2) == {}", "false"},
      {"String(new Gauge())", "[object Gauge]"},
  };
  // The cases share one engine, so a global such as g carries over from one to the next; each case
  // that uses g sets it first.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), c.expected) << c.script;
  }
  // Uncaught, the error reaches the host with the same code that a catch block would see.
  EXPECT_EQ(Run("new Gauge().failWith(46)"), "ERROR 46");
}

TEST_F(EngineTest, ValuesCrossBothWays) {
  Variant fn;
  // The script is a function in parentheses, so its value is the function itself, which the host
  // then holds and calls.
  ASSERT_TRUE(engine->evaluate(String("(function (a, b) { return [a.length, b.level, typeof b]; })"), &fn, 0,
                               0, 0, nullptr, 0));
  ASSERT_EQ(fn.getType(), Variant::kScriptObject);
  Array args;
  // One letter and one character outside the basic plane: three UTF-16 units, the 3 in the
  // expected result.
  args[0].setString(String("x\xF0\x9F\x98\x80"));
  // Builds a gauge by its class name, with no arguments, so its level is 0.
  Variant gauge(0, String("Gauge"), nullptr);
  ASSERT_EQ(gauge.getType(), Variant::kLiveObject);
  args[1] = gauge;
  Variant result;
  ASSERT_TRUE(engine->callFunction(fn, args, &result, nullptr, 0));
  EXPECT_EQ(result.toString().encode(), "3,0,object");

  Variant object(0, String("Object"), nullptr);
  ASSERT_TRUE(engine->createObject(object, 1));
  ASSERT_TRUE(engine->putProperty(object, Variant(String("size")), Variant(3.0), 0));
  Variant size;
  EXPECT_TRUE(engine->getProperty(object, Variant(String("size")), size, 0));
  EXPECT_EQ(size.getInteger(), 3);
  // A missing property or method is answered with false alone; the last check shows that no error
  // is left behind.
  EXPECT_FALSE(engine->getProperty(object, Variant(String("none")), size, 0));
  EXPECT_FALSE(engine->callMethod(object, String("none"), Array(), &result, 0));
  EXPECT_EQ(engine->getError().getCode(), 0);

  // One protect is balanced by one unprotect, and the count follows.
  engine->protect(object, 1);
  EXPECT_EQ(engine->protectedCount(), 1u);
  engine->unprotect(object);
  EXPECT_EQ(engine->protectedCount(), 0u);
}

// An array that records what its entries are set to, as a list's column
// titles pass each one on to their widget.
class RecordingArray : public NbCore::LiveArray {
public:
  int32_t putByIndex(uint32_t index, const Variant& value) override {
    // Recorded before the base class decides, so a write that it refuses is in the list as well.
    puts.push_back(std::to_string(index) + "=" + value.toString().encode());
    return LiveArray::putByIndex(index, value);
  }
  std::vector<std::string> puts;
};

// The array starts as a, b. Writing index 2, just past the end, appends, and setting length to 2
// cuts that entry off again. Index 5 leaves a gap and throws 41. x01 is not an index, so it never
// reaches putByIndex, and the value of its assignment is the last 1.
TEST_F(EngineTest, WritingALiveArraysEntriesReachesTheArray) {
  auto* array = new RecordingArray;
  array->append(Variant(String("a")));
  array->append(Variant(String("b")));
  Variant fn;
  ASSERT_TRUE(engine->evaluate(String("(function (t) { t[1] = 'Size'; t[2] = 'Date'; t.length = 2;"
                                      " var e; try { t[5] = 'x'; } catch (x) { e = x.number; }"
                                      " return [t[0], t[1], t.length, e, t.x01 = 1]; })"),
                               &fn, 0, 0, 0, nullptr, 0));
  Array args;
  args[0].setLiveObject(array);
  Variant result;
  ASSERT_TRUE(engine->callFunction(fn, args, &result, nullptr, 0));
  EXPECT_EQ(result.toString().encode(), "a,Size,2,41,1");
  // "5=x" stands here although the write threw. Setting length and x01 leaves no entry.
  EXPECT_EQ(array->puts, (std::vector<std::string>{"1=Size", "2=Date", "5=x"}));
  array->release();
}

TEST_F(EngineTest, ErrorsNameTheirFileAndLineThroughIncludes) {
  char folder[] = "/tmp/kelvra-engine-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir(folder);
  std::ofstream(dir + "/lib.jsx") << "function f() {\n  return undefinedName;\n}\n";
  std::ofstream(dir + "/main.jsx") << "#target kelvra\n#include \"lib.jsx\"\nf();\n";
  RiReravi::ScriptContainer container(true);
  // Compiling succeeds because an undefined name is an error only once the function runs.
  ASSERT_EQ(container.compile(NbCore::FileSpec(String((dir + "/main.jsx").c_str()), false), false, nullptr), 0);
  EXPECT_EQ(container.execute(engine, 10000), NbCore::kErrReference);
  // The file named is the included one, not the file that was compiled.
  EXPECT_EQ(container.getError().encode(), dir + "/lib.jsx");
  EXPECT_EQ(engine->getErrorInfo().line, 1);

  // The missing value is on the second line, reported as 1 because lines count from 0.
  EXPECT_EQ(Run("var a = 1;\nvar b = ;\n"), "ERROR 8");
  EXPECT_EQ(engine->getErrorInfo().line, 1);
  engine->clearError();
  EXPECT_EQ(engine->getError().getCode(), 0);
  std::system(("rm -rf " + dir).c_str());
}

TEST_F(EngineTest, ScriptsAreReadFromRegularFilesOfBoundedSizeOnly) {
  char folderName[] = "/tmp/kelvra-engine-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const std::string dir(folderName);
  std::ofstream(dir + "/good.jsx") << "\xEF\xBB\xBFvar ranGood = 1;\n";
  // fstat reports on what the link leads to, so the link to a device is refused like the device
  // itself.
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.jsx").c_str()), 0);
  // Nobody writes to this pipe, so a blocking open would hang the test here.
  ASSERT_EQ(::mkfifo((dir + "/pipe.jsx").c_str(), 0600), 0);
  {
    // A script that would run, one byte over the limit.
    std::string big = "var ranBig = 1;\n";
    // Padding with spaces keeps the script valid, so only its size of 16777217 bytes can be what
    // refuses it.
    big.resize(std::size_t(RiReravi::ScriptPreprocessor::kMaxIncludeBytes) + 1, ' ');
    std::ofstream(dir + "/big.jsx") << big;
  }
  struct Case {
    std::string path;
    const char* message; // empty: it is read and runs
  } cases[] = {
      {dir + "/good.jsx", ""},
      {"/dev/zero", "The script file is not a regular file: "},
      {dir + "/zero.jsx", "The script file is not a regular file: "},
      {dir + "/pipe.jsx", "The script file is not a regular file: "},
      {dir + "/big.jsx", "The script file is too large: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh container for each case: execute runs every file held, and an earlier one would run
    // again.
    RiReravi::ScriptContainer container(true);
    const int32_t code = container.compile(NbCore::FileSpec(String(c.path.c_str()), false), false, nullptr);
    if (*c.message == 0) {
      ASSERT_EQ(code, 0);
      EXPECT_EQ(container.execute(engine, 10000), 0);
      continue;
    }
    EXPECT_EQ(code, NbCore::kErrIO);
    // The message ends with the path as it was given, the link's own name and not its target.
    EXPECT_EQ(container.errorMessage().encode(), c.message + c.path);
    EXPECT_EQ(container.getError().encode(), c.path);
  }
  // good.jsx left its global in the engine, so its byte-order mark did not get in the way; big.jsx
  // left nothing.
  EXPECT_EQ(Run("typeof ranGood + ',' + typeof ranBig"), "number,undefined");
  std::system(("rm -rf " + dir).c_str());
}

TEST_F(EngineTest, TimeOutStopsARunThatCatchesItAndTheNextRunGoesOn) {
  engine->setTimeout(60000);
  // The budget stays in force for the runs that follow, until it is set again.
  engine->setInterruptBudget(2);
  EXPECT_EQ(Run("while (true) {}"), "ERROR 15");
  // The script catches whatever is thrown and continues from finally, so it would loop without end
  // if a stop could be caught like an ordinary error.
  EXPECT_EQ(Run("for (;;) { try { while (true) {} } catch (e) {} finally { continue; } }"), "ERROR 15");
  // Each run gets its budget afresh: the two stopped before it do not count against this one.
  EXPECT_EQ(Run("1 + 1"), "2");

  // A regular expression that backtracks without end is held to it too.
  engine->setInterruptBudget(3);
  // Forty letters a and then a b. The nested repeats can split the letters in about 2 to the 39th
  // ways, and each fails at the b.
  EXPECT_EQ(Run("/^(a+)+$/.test(new Array(41).join('a') + 'b')"), "ERROR 15");
  // With three letters there are only a few splits, so the same pattern finishes with its real
  // answer.
  EXPECT_EQ(Run("/^(a+)+$/.test('aaab')"), "false");
}

TEST_F(EngineTest, ARunStaysWithinTheHeapsMemoryLimit) {
  engine->setMemoryLimit(std::size_t(64) << 20);
  // Forty doublings would need 2 to the 40th characters, far more than the 67108864 bytes allowed,
  // so the run must fail on the way.
  EXPECT_EQ(Run("var s = 'x'; for (var i = 0; i < 40; i++) s += s; s.length"), "ERROR 29");
  EXPECT_LE(engine->heapBytes(), std::size_t(64) << 20);
  // The first script's string is still held by the global s, so it is let go before the new one
  // grows. Twenty doublings give 1048576 characters.
  EXPECT_EQ(Run("s = undefined; var t = 'y'; for (var i = 0; i < 20; i++) t += t; t.length"), "1048576")
      << "the next run has the memory back";
}

TEST_F(EngineTest, TasksRunFromIdleWhenDue) {
  // Time in this test moves only by Advance, so the outcome does not hang on how fast the test
  // runs.
  Tarvo::CManualClock clock;
  // The typeof guard lets the first firing start from 0, since the variable does not exist yet.
  const int32_t once = engine->scheduleTask(String("var ran = (typeof ran == 'number' ? ran : 0) + 1;"), 500, false);
  const int32_t every = engine->scheduleTask(String("var ticks = (typeof ticks == 'number' ? ticks : 0) + 1;"), 100,
                                             true);
  ASSERT_GT(once, 0);
  ASSERT_GT(every, 0);
  // No time has passed, so neither task may run yet.
  engine->doIdle();
  EXPECT_EQ(Run("typeof ran"), "undefined");
  // 0.6 seconds is past the single task's 500 milliseconds and covers several periods of the
  // repeating one.
  clock.Advance(Tarvo::CSystemTime(0.6));
  engine->doIdle();
  EXPECT_EQ(Run("ran"), "1");
  EXPECT_EQ(Run("ticks"), "1"); // due once per idle, however many firings
  engine->cancelTask(every, true);
  clock.Advance(Tarvo::CSystemTime(1.0));
  engine->doIdle();
  // Another second changes neither count: the first task was for one run only and the second has
  // been cancelled.
  EXPECT_EQ(Run("ran + ',' + ticks"), "1,1");
}

TEST_F(EngineTest, FilesFoldersAndTheDollarObject) {
  // The ".." is worked out in the path's text, so a folder named a need not exist.
  EXPECT_EQ(Run("new File('/tmp/a/../b.txt').fsName"), "/tmp/b.txt");
  EXPECT_EQ(Run("new Folder('/tmp/x').parent.fsName"), "/tmp");
  EXPECT_EQ(Run("Folder.startup instanceof Folder && Folder.startup.fsName.length > 0"), "true");
  EXPECT_EQ(Run("$.level"), "0");
  EXPECT_EQ(Run("$.locale = 'de_DE'; $.locale"), "de_DE");
  Variant file;
  ASSERT_TRUE(engine->evaluate(String("new File('/tmp/c.txt')"), &file, 0, 0, 0, nullptr, 0));
  // A script's File comes to the host as a file value with its path, not as a script object.
  EXPECT_EQ(file.getType(), Variant::kFile);
  EXPECT_EQ(file.getFilePath().encode(), "/tmp/c.txt");
}

TEST_F(EngineTest, ReleasingTheEngineGivesBackItsLiveObjects) {
  const std::size_t before = NbCore::Heap::liveBlocks();
  // Every step makes two gauges, the one constructed and its twin. Only the twin is kept in the
  // array.
  Run("var keep = []; for (var i = 0; i < 50; i++) keep.push(new Gauge(i).twin);");
  EXPECT_GT(NbCore::Heap::liveBlocks(), before);
  Variant held;
  ASSERT_TRUE(engine->evaluate(String("({ g: new Gauge() })"), &held, 0, 0, 0, nullptr, 0));
  // held still refers to a script object at this point. The count must return to its start all the
  // same, and held must go on answering without its engine.
  engine->release();
  EXPECT_EQ(NbCore::Heap::liveBlocks(), before);
  EXPECT_EQ(held.toString().encode(), "[object Object]"); // the engine is gone
  // TearDown releases whatever engine points to, so a new one must take the place of the one
  // released.
  engine = Engine::createEngine(0x10000);
}

// The engine finds a live object by its proxy's target and remembers the
// text of the member names scripts use; neither may answer for a freed
// object or name whose memory a new one took.
TEST_F(EngineTest, ObjectsAndNamesMadeWhereFreedOnesWereAnswerAsThemselves) {
  // The first script checks 300 gauges in each of 4 rounds, hence 1200. i ^ 1 pairs neighbours, 0
  // with 1 and 2 with 3, whose numbers always differ, so a gauge equal to its neighbour would show
  // a mixed-up object.
  const std::size_t before = engine->liveObjectCount();
  // Each round's gauges are freed when the next round starts, their
  // memory ready for the next ones.
  EXPECT_EQ(Run("var ok = 0;"
                "for (var r = 0; r < 4; r++) {"
                "  var made = [];"
                "  for (var i = 0; i < 300; i++) made.push(new Gauge(r * 1000 + i));"
                "  for (var i = 0; i < 300; i++)"
                "    if (made[i].level === r * 1000 + i && made[i] == made[i].twin && !(made[i] == made[i ^ 1])) ok++;"
                "  made = null;"
                "}"
                "ok"),
            "1200");
  // The script ended with made set to null, so the last round's gauges and their twins are
  // garbage, and collecting them must bring the count back.
  engine->collectGarbage();
  EXPECT_EQ(engine->liveObjectCount(), before);
  // Names made while the script runs, each freed before the next is made,
  // and more of them than the engine keeps texts for.
  EXPECT_EQ(Run("var g = new Gauge(3), sum = 0;"
                "for (var i = 0; i < 700; i++) { var k = 'n' + i; g[k] = i; }"
                "for (var i = 0; i < 700; i++) sum += g['n' + i] === i ? 1 : 0;"
                "sum + ' ' + g.level"),
            "700 3");
  // A name met before answers for whatever the object has now.
  EXPECT_EQ(Run("var g = new Gauge(); var seen = [g.extra === undefined, 'extra' in g];"
                "g.extra = 4; seen.push(g.extra, 'extra' in g);"
                "delete g.extra; seen.push(g.extra === undefined, 'extra' in g, new Gauge(6).level);"
                "seen.join()"),
            "true,false,4,true,true,false,6");
}
