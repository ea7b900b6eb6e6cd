// External-object libraries: finding a library along the search folders
// of a program laid out in a temporary prefix, loading it once, calling
// its functions with converted values, and the script class it defines.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "messaging/scripting/ExternalObject.h"
#include "messaging/scripting/ExternalObjectTesting.h"
#include "platform/app/PlatBundle.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/tests/ScriptEval.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {
namespace {

namespace fs = std::filesystem;
using NbCore::String;
using NbCore::Variant;

class ExternalObjects : public ::testing::Test {
protected:
  void SetUp() override {
    NbCore::InitTerm::init();
    RiReravi::InitTerm::init();
    char name[] = "/tmp/kelvra-extobj-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    fRoot = name;
    fs::create_directories(fRoot / "bin");
    fs::create_directories(fRoot / "lib/kelvra/plugins");
    fLayout = plat::app::LayoutForExecutable((fRoot / "bin/kelvra").string());
    SetExternalObjectLayoutForTesting(&fLayout);
    ExternalObjectFactory::registerClass();
    fEngine = RiReravi::Engine::createEngine(0x10000);
  }
  void TearDown() override {
    fEngine->release();
    ExternalObjectFactory::unregisterClass();
    SetExternalObjectLayoutForTesting(nullptr);
    if (!fCwd.empty()) {
      fs::current_path(fCwd);
    }
    fs::remove_all(fRoot);
  }
  void Place(const fs::path& relative) {
    fs::create_directories((fRoot / relative).parent_path());
    fs::copy_file(KELVRA_TEST_EXTLIB, fRoot / relative, fs::copy_options::overwrite_existing);
  }
  std::string Eval(const std::string& text) { return testing::EvalIn(fEngine, text); }

  fs::path fRoot;
  fs::path fCwd;
  plat::app::BundleLayout fLayout;
  RiReravi::Engine* fEngine = nullptr;
};

TEST_F(ExternalObjects, TheSearchTakesThePlugInFolderFirstAndNeverTheCurrentFolder) {
  Place("lib/kelvra/plugins/foo.so");
  Place("lib/kelvra/foo.so");
  Place("cwd/foo.so");
  Place("cwd/only.so");
  fCwd = fs::current_path();
  fs::current_path(fRoot / "cwd");
  EXPECT_EQ(Eval("typeof ExternalObject.searchFolders"), "string");
  EXPECT_EQ(Eval("ExternalObject.search('lib:foo').fsName"), (fRoot / "lib/kelvra/plugins/foo.so").string());
  fs::remove(fRoot / "lib/kelvra/plugins/foo.so");
  EXPECT_EQ(Eval("ExternalObject.search('lib:foo').fsName"), (fRoot / "lib/kelvra/foo.so").string());
  // Not found in the program's folders: the copy in the current folder stays unused.
  EXPECT_EQ(Eval("try { new ExternalObject('lib:only'); 'made' } catch (e) { e.number }"), "48");
  EXPECT_EQ(Eval("try { new ExternalObject('foo'); 'made' } catch (e) { e.number }"), "8");
  EXPECT_EQ(Eval("try { ExternalObject.search(); 'found' } catch (e) { e.number }"), "20");
  // An explicit extension is tried as it stands.
  EXPECT_EQ(Eval("try { ExternalObject.search('lib:foo.dylib'); 'found' } catch (e) { e.number }"), "48");
}

TEST_F(ExternalObjects, ALibraryOthersMayWriteIsSkipped) {
  Place("lib/kelvra/plugins/foo.so");
  Place("lib/kelvra/foo.so");
  ASSERT_EQ(::chmod((fRoot / "lib/kelvra/plugins/foo.so").c_str(), 0666), 0);
  EXPECT_EQ(Eval("ExternalObject.search('lib:foo').fsName"), (fRoot / "lib/kelvra/foo.so").string());
  ASSERT_EQ(::chmod((fRoot / "lib/kelvra").c_str(), 0777), 0);
  EXPECT_EQ(Eval("try { ExternalObject.search('lib:foo'); 'found' } catch (e) { e.number }"), "48");
  ::chmod((fRoot / "lib/kelvra").c_str(), 0755);
}

TEST_F(ExternalObjects, AFolderOthersMayWriteAnywhereAboveALibraryOrANameThatLeavesItsFoldersIsRefused) {
  Place("lib/kelvra/plugins/foo.so");
  Place("lib/other.so");
  ASSERT_EQ(Eval("new ExternalObject('lib:foo').version"), "7");
  ASSERT_EQ(::chmod((fRoot / "lib").c_str(), 0775), 0);
  EXPECT_EQ(Eval("try { ExternalObject.search('lib:foo'); 'found' } catch (e) { e.number }"), "48")
      << "the group may swap lib/kelvra";
  ASSERT_EQ(::chmod((fRoot / "lib").c_str(), 0755), 0);
  const std::string absolute = (fRoot / "lib/other.so").string();
  for (const std::string& name : {absolute, std::string("../lib/other.so"), std::string("plugins/../../other"),
                                  std::string("../../../lib/other")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Eval("try { ExternalObject.search('lib:" + name + "'); 'found' } catch (e) { e.number }"), "48");
    EXPECT_EQ(Eval("try { new ExternalObject('lib:" + name + "'); 'made' } catch (e) { e.number }"), "48");
  }
  EXPECT_EQ(Eval("ExternalObject.search('lib:foo').fsName"), (fRoot / "lib/kelvra/plugins/foo.so").string());
}

TEST_F(ExternalObjects, FunctionsReceiveValuesByTheirLettersAndAnswerConvertedResults) {
  Place("lib/kelvra/plugins/foo.so");
  ASSERT_EQ(Eval("var lib = new ExternalObject('lib:foo'); lib.version"), "7");
  // Declared "ds": a signed integer and a string.
  EXPECT_EQ(Eval("lib.probe(3, true)"), "d:3|s:true");
  EXPECT_EQ(Eval("lib.probe(2.5, 1)"), "d:2|s:1");
  // Without letters each value by its type.
  EXPECT_EQ(Eval("lib.describe(1.5, 'x', undefined, false)"), "f:1.5|s:x|0|b:0");
  // A script result is evaluated.
  EXPECT_EQ(Eval("lib.script()"), "3");
  // The reserved entry points are not methods; an unexported name is none.
  EXPECT_EQ(Eval("try { lib.CXInitialize(); 'called' } catch (e) { e.number }"), "24");
  EXPECT_EQ(Eval("typeof lib.nothing"), "undefined");
  EXPECT_EQ(Eval("try { lib.failing(); 'ok' } catch (e) { e.number }"), "54");
  // A second object shares the load: one initialisation; the strings the
  // library answered went back to its CXFreeMem (four so far).
  EXPECT_EQ(Eval("var again = new ExternalObject('lib:foo'); again.stats()"), "1 4 0");
  // After terminate the members call entry points that are gone.
  EXPECT_EQ(Eval("lib.terminate(); try { again.probe(1) } catch (e) { e.number }"), "24");
}

TEST_F(ExternalObjects, ALibraryDefinesAClassWithAMethodAndAProperty) {
  Place("lib/kelvra/plugins/foo.so");
  ASSERT_EQ(Eval("var lib = new ExternalObject('lib:foo'); typeof Counter"), "function");
  EXPECT_EQ(Eval("var c = new Counter(5); c.value"), "5");
  EXPECT_EQ(Eval("c.value = 9; c.value"), "9");
  // "sum_dd": the method sum with the letters dd.
  EXPECT_EQ(Eval("c.sum(2.5, 4)"), "d:2+d:4=6");
  // "probe_au": 3.0 by "a" an integer, 3.5 a double; -1 by "u" is 0.
  EXPECT_EQ(Eval("c.probe(3.0, -1)"), "d:3|u:0");
  EXPECT_EQ(Eval("c.probe(3.5, 7)"), "f:3.5|u:7");
  EXPECT_EQ(Eval("c.probe('t', 1)"), "s:t|u:1");
  // Unloading the library takes its class away.
  Eval("lib.terminate()");
  EXPECT_EQ(Eval("typeof Counter"), "undefined");
}

TEST_F(ExternalObjects, ValueRecordsFollowTheirHints) {
  CXValue v{};
  ASSERT_EQ(ToClientValue(Variant(3.0), 'a', v, nullptr), 0);
  EXPECT_EQ(v.type, kCXInteger);
  EXPECT_EQ(v.value.intValue, 3);
  ASSERT_EQ(ToClientValue(Variant(3.5), 'a', v, nullptr), 0);
  EXPECT_EQ(v.type, kCXDouble);
  ASSERT_EQ(ToClientValue(Variant(-1.0), 'u', v, nullptr), 0);
  EXPECT_EQ(v.type, kCXUnsigned);
  EXPECT_EQ(v.value.uintValue, 0u);
  ASSERT_EQ(ToClientValue(Variant(1e12), 'u', v, nullptr), 0);
  EXPECT_EQ(v.value.uintValue, 4294967295u);
  ASSERT_EQ(ToClientValue(Variant(String("12")), 'd', v, nullptr), 0);
  EXPECT_EQ(v.type, kCXInteger);
  EXPECT_EQ(v.value.intValue, 12);
  ASSERT_EQ(ToClientValue(Variant(true), 's', v, nullptr), 0);
  ASSERT_EQ(v.type, kCXString);
  EXPECT_STREQ(v.value.stringValue, "true");
  FreeClientValue(v, nullptr);
  EXPECT_EQ(v.type, kCXUndefined);
  Variant none;
  none.setNull();
  ASSERT_EQ(ToClientValue(none, 'a', v, nullptr), 0);
  EXPECT_EQ(v.type, kCXUndefined);
}

} // namespace
} // namespace NbObjects
