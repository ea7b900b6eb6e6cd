// The parameters an AEApp puts into an event, tested directly: a send on
// this system ends before it reaches them.
#include <gtest/gtest.h>

#include "scripting/host/AppleEvents.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;

// Evaluates short scripts in a real engine and passes the resulting values to
// KelvraDomAEApp::AddParameters, then reads the keyword and text pairs it appended to an
// AppleEventRecord. The fixture installs a new engine for each test before any value is made. One
// test covers the values that are accepted, the other the ones that are refused.
class AppleEventParameters : public ::testing::Test {
protected:
  void SetUp() override {
    fEngine = RiReravi::Engine::createEngine(0x10000);
    ASSERT_NE(fEngine, nullptr);
    SetScriptEngine(fEngine);
  }
  void TearDown() override {
    // The host's pointer is cleared first, so that it never names an engine already released here.
    SetScriptEngine(nullptr);
    fEngine->release();
  }
  Variant Value(const char* script) {
    Variant v;
    // EXPECT, not ASSERT, because ASSERT can't be used in a function that returns a value; a
    // failing script is named by its source text.
    EXPECT_TRUE(fEngine->evaluate(String(script), &v, 0, 0, 0, nullptr, 0)) << script;
    return v;
  }
  RiReravi::Engine* fEngine = nullptr;
};

TEST_F(AppleEventParameters, KeysGiveTheirKeywordFromBytesFourToSeven) {
  constexpr uint32_t kABCD = 0x41424344;
  constexpr uint32_t kDirect = 0x2D2D2D2D;
  AppleEventRecord event;
  // Bytes count from 1: in "keyABCD" the first three are skipped and 'A' to 'D' give 0x41424344.
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&event, Value("({ keyABCD: 'seven', longerWXYZ: 3 })")), 0);
  ASSERT_EQ(event.parameters.size(), 2u);
  EXPECT_EQ(event.parameters[0].first, kABCD);
  EXPECT_EQ(event.parameters[0].second, "seven");
  EXPECT_EQ(event.parameters[1].first, 0x67657257u) << "bytes 4 to 7 of 'longerWXYZ': 'gerW'";
  EXPECT_EQ(event.parameters[1].second, "3");

  // Plain values are the direct parameter, as text.
  AppleEventRecord direct;
  // All three calls share one record, so the parameters must append rather than replace each
  // other.
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&direct, Value("12")), 0);
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&direct, Value("true")), 0);
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&direct, Value("'text'")), 0);
  ASSERT_EQ(direct.parameters.size(), 3u);
  EXPECT_EQ(direct.parameters[0], std::make_pair(kDirect, std::string("12")));
  EXPECT_EQ(direct.parameters[1].second, "true");
  EXPECT_EQ(direct.parameters[2].second, "text");
}

TEST_F(AppleEventParameters, ShortKeysAndOtherValuesAnswerParamErr) {
  AppleEventRecord event;
  // "sixsix" has six characters, one too few to have a byte 7.
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&event, Value("({ sixsix: 1 })")), kAEParamErr);
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&event, Value("undefined")), kAEParamErr);
  EXPECT_EQ(KelvraDomAEApp::AddParameters(&event, Value("null")), kAEParamErr);
  EXPECT_EQ(KelvraDomAEApp::AddParameters(nullptr, Value("1")), kAEParamErr);
}

} // namespace KelvraScripting
