// Runs the script conformance tables (scripting/tests/conformance/*.js)
// through the real engine with every script class registered, plus the
// test class "Probe". A failing case names its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "scripting/host/AppleEvents.h"
#include "scripting/host/Color.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/tests/ConformancePrelude.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Feeds script tables to an engine that knows Color, Probe and the two factories, and turns what
// the tables report into test failures. Probe gives scripts one member for each way a call can
// end: served, not served, refused with a code, or ended by a foreign exception. The fixture
// registers classes and factories before it creates the engine and undoes this in reverse. The
// second test needs no script: it calls clone directly and checks its codes and its memory.
const NbCore::LivePropertyInfo kProbeMembers[] = {
    {"value", MemberID("valu"), 0x10062, "Number"},
    {"label", MemberID("labl"), 0x10061, "String"},
    {"twin", MemberID("twin"), 0x10061, "Probe"},
    {"hidden", MemberID("hidn"), 0x100e1, "Number"},
    {"unserved", MemberID("unsv"), 0x10065, "undefined"},
    {"fail", MemberID("fail"), 0x10065, "undefined,code:Number"},
    {"boom", MemberID("boom"), 0x10065, "undefined"},
    {"==", kEqualityID, 0x100e5, "Boolean,probe:Probe"},
    {nullptr, 0, 0, nullptr},
};

/// A class whose instances stand for a number: reads of "twin" make a new
/// instance for the same number.
class Probe : public ScriptClass {
public:
  Probe() : ScriptClass("Probe", kProbeMembers) {}
  double fValue = 0;

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<Probe>(out); }
  int32_t initialize(const Array& args, NbCore::Error*) override {
    // No argument gives 0 and one gives its number; two or more are refused before fValue is
    // touched.
    if (args.length() > 1) {
      return kScriptBadArguments;
    }
    fValue = args.length() ? args[0].doGetDouble() : 0;
    return 0;
  }

protected:
  int32_t GetMember(uint32_t id, Variant& result) override {
    switch (id) {
    case MemberID("valu"): result.setDouble(fValue); return 0;
    case MemberID("labl"): result.setString(String("probe")); return 0;
    case MemberID("hidn"): result.setDouble(7); return 0;
    case MemberID("twin"): {
      // The twin is handed to SetNewObject and not released here. It is a different object with
      // the same number, so only "==" can find it equal to this one.
      auto* twin = new Probe;
      twin->fValue = fValue;
      SetNewObject(result, twin);
      return 0;
    }
    default: return kNotServed;
    }
  }
  int32_t PutMember(uint32_t id, const Variant& value) override {
    if (id != MemberID("valu")) {
      return kNotServed;
    }
    fValue = value.doGetDouble();
    return 0;
  }
  int32_t CallMember(uint32_t id, const Array& args, Variant& result) override {
    switch (id) {
    case MemberID("fail"): throw NbCore::Error(args[0].getInteger(), String("refused"));
    // Unlike "fail", this throws something that is not an NbCore::Error, so the caller has to cope
    // with a plain C++ exception.
    case MemberID("boom"): throw std::runtime_error("boom");
    case kEqualityID: {
      Probe* other = nullptr;
      // The && matters: for an argument that is no Probe, other stays unread, and the script gets
      // false rather than an error.
      result.setBool(GetScriptArgument(args[0], other) == 0 && other->fValue == fValue);
      return 0;
    }
    // "unserved" is in the member table but has no case, so a call of it ends here.
    default: return kNotServed;
    }
  }
};

} // namespace

class Conformance : public ::testing::Test {
protected:
  void SetUp() override {
    ScriptClass::Register<Color>();
    ScriptClass::Register<Probe>();
    // The casts give the list one element type, which the braces need. Each release gives up the
    // reference from new, leaving the factory to the library until TearDown removes it by name.
    for (NbCore::LiveObject* factory : {static_cast<NbCore::LiveObject*>(new KelvraDomMacOS()),
                                        static_cast<NbCore::LiveObject*>(new KelvraDomAEApp())}) {
      NbCore::LiveObject::addFactory(factory, 0x10000);
      factory->release();
    }
    fEngine = RiReravi::Engine::createEngine(0x10000);
    ASSERT_NE(fEngine, nullptr);
    SetScriptEngine(fEngine);
  }
  void TearDown() override {
    SetScriptEngine(nullptr);
    // The engine goes before the classes its objects were made from are unregistered.
    fEngine->release();
    ScriptClass::UnregisterAll();
    NbCore::LiveObject::removeFactory(String("MacOS"));
    NbCore::LiveObject::removeFactory(String("AEApp"));
  }
  RiReravi::Engine* fEngine = nullptr;
};

TEST_F(Conformance, EveryTableHolds) {
  std::vector<std::filesystem::path> files;
  // The path is relative to the working directory; if the folder is missing, the iterator throws
  // and the test fails.
  for (const auto& entry : std::filesystem::directory_iterator("../tests/conformance")) {
    if (entry.path().extension() == ".js") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting makes runs report in the same order.
  std::sort(files.begin(), files.end());
  // Without this, a folder holding no tables would pass as a success.
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // All tables share one engine, so the prelude is evaluated again before each of them.
    ASSERT_TRUE(fEngine->evaluate(String(testing::kConformancePrelude), nullptr, 0, 0, 0, nullptr, 0));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const String name(path.string().c_str());
    if (!fEngine->evaluate(String(text.str().c_str()), nullptr, 0, 0x51, 0, &name, 0)) {
      const RiReravi::ErrorInfo& info = fEngine->getErrorInfo();
      ADD_FAILURE() << path.string() << ":" << info.line + 1 << ": " << info.message.encode();
      continue;
    }
    Variant failures;
    ASSERT_TRUE(fEngine->getGlobal(String("conformanceFailures"), failures));
    Array items;
    ASSERT_TRUE(failures.getArray(items));
    for (uint32_t i = 0; i < items.length(); ++i) {
      ADD_FAILURE() << path.string() << ":" << items[i].toString().encode();
    }
  }
}

TEST_F(Conformance, CloneAnswersTheAgreedCodes) {
  // The factory is the instance the library holds; clones are fresh.
  NbCore::LiveObject* factory = NbCore::LiveObject::getFactory(String("Color"));
  ASSERT_NE(factory, nullptr);
  NbCore::LiveObject* made = nullptr;
  ASSERT_EQ(factory->clone(made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, factory);
  EXPECT_EQ(static_cast<Color*>(made)->Packed(), 0u);
  made->release();

  struct Failing : public Color {
    Failing() { throw std::bad_alloc(); }
  };
  struct Refusing : public Color {
    Refusing() { throw std::runtime_error("no"); }
  };
  // Deriving from Color lets these helpers name CloneAs, which the test body can't reach
  // unqualified.
  struct Probe2 : public Color {
    static int32_t CloneFailing(NbCore::LiveObject*& out) { return CloneAs<Failing>(out); }
    static int32_t CloneRefusing(NbCore::LiveObject*& out) { return CloneAs<Refusing>(out); }
  };
  // Counted after the first clone is released, so an equal count at the end shows that neither
  // failed constructor left a block behind.
  const std::size_t before = NbCore::Heap::liveBlocks();
  EXPECT_EQ(Probe2::CloneFailing(made), kScriptCloneNoMemory);
  // made still held the address of the released clone, so null here shows that a failing clone
  // overwrites its out parameter.
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(Probe2::CloneRefusing(made), kScriptCloneFailed);
  EXPECT_EQ(NbCore::Heap::liveBlocks(), before);
}

} // namespace KelvraScripting
