// URL objects, proxy objects and the localiser of script texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"
#include "messaging/scripting/URLObject.h"
#include "messaging/scripting/ZStringLocalizer.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/tests/ScriptEval.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {
namespace {

using NbCore::String;
using NbCore::Variant;

std::string Part(URLObject& url, uint32_t id) {
  Variant v;
  url.get(id, v, nullptr);
  return v.isUndefined() ? "undefined" : v.toString().encode();
}

TEST(URLObjects, PartsOfAURLAndItsClones) {
  {
    auto* empty = new URLObject();
    EXPECT_EQ(Part(*empty, URLObject::kURL), "");
    EXPECT_EQ(Part(*empty, URLObject::kValid), "false");
    EXPECT_EQ(Part(*empty, URLObject::kScheme), "undefined");
    EXPECT_EQ(Part(*empty, URLObject::kPort), "undefined");
    EXPECT_EQ(URLObject::instanceCount(), 1);
    empty->release();
  }
  EXPECT_EQ(URLObject::instanceCount(), 0);

  auto* url = new URLObject();
  ASSERT_EQ(url->put(URLObject::kURL, Variant(String("http://me@host.example:8080/a%20b;p%3D1?q=%31#f%2F")), nullptr),
            0);
  const struct {
    uint32_t id;
    const char* value;
  } parts[] = {{URLObject::kValid, "true"},         {URLObject::kScheme, "http"},
               {URLObject::kHost, "host.example"}, {URLObject::kLocation, "me@host.example:8080"},
               {URLObject::kParameter, "p=1"},     {URLObject::kQuery, "q=1"},
               {URLObject::kUser, "me"},           {URLObject::kPort, "8080"},
               {URLObject::kPath, "/a b"},         {URLObject::kFragment, "f/"}};
  for (const auto& p : parts) {
    EXPECT_EQ(Part(*url, p.id), p.value) << p.id;
  }
  // No member has the id 9.
  uint32_t id = 0;
  int32_t kind = 0;
  String name;
  EXPECT_NE(url->getNameForID(9, name, 0), 0);
  EXPECT_NE(url->getIDForName(String("password"), id, kind, 0), 0);

  ASSERT_EQ(url->put(URLObject::kURL, Variant(String("tovik-kelvratalk:/app/tag?body=x")), nullptr), 0);
  EXPECT_EQ(Part(*url, URLObject::kPort), "-1");
  EXPECT_EQ(Part(*url, URLObject::kPath), "/app/tag");
  EXPECT_EQ(Part(*url, URLObject::kHost), "");

  NbCore::LiveObject* shallow = nullptr;
  NbCore::LiveObject* deep = nullptr;
  ASSERT_EQ(url->clone(shallow, false), 0);
  ASSERT_EQ(url->clone(deep, true), 0);
  EXPECT_EQ(Part(*static_cast<URLObject*>(shallow), URLObject::kURL), "");
  EXPECT_EQ(Part(*static_cast<URLObject*>(deep), URLObject::kQuery), "body=x");

  // A text the parser refuses keeps the previous parse.
  EXPECT_EQ(url->put(URLObject::kURL, Variant(String("http://a b/")), nullptr), -28);
  EXPECT_EQ(Part(*url, URLObject::kPath), "/app/tag");
  EXPECT_EQ(Part(*url, URLObject::kURL), "http://a b/");
  ASSERT_EQ(url->put(URLObject::kURL, Variant(String("mailto:someone")), nullptr), 0);
  EXPECT_EQ(Part(*url, URLObject::kValid), "false");
  EXPECT_EQ(Part(*url, URLObject::kScheme), "mailto");
  shallow->release();
  deep->release();
  url->release();
}

class ScriptEngine : public ::testing::Test {
protected:
  void SetUp() override {
    NbCore::InitTerm::init();
    RiReravi::InitTerm::init();
    KelvraTalkLiveObjectFactory::registerClasses("kelvra-4.0", true);
    fEngine = RiReravi::Engine::createEngine(0x10000);
  }
  void TearDown() override {
    fEngine->release();
    KelvraTalkLiveObjectFactory::unregisterClasses();
  }
  std::string Eval(const std::string& text, const String* file = nullptr) { return testing::EvalIn(fEngine, text, file); }
  RiReravi::Engine* fEngine = nullptr;
};

TEST_F(ScriptEngine, ProxyObjectsRouteReadsAndWritesToTheirFunctions) {
  EXPECT_EQ(Eval("var p = new ProxyObject; p.__defineGetter__()"), "false");
  EXPECT_EQ(Eval("var reads = 0;"
                 "p.getX = function () { ++reads; return 'got ' + this.x; };"
                 "p.setX = function (v) { this.x = v * 2; };"
                 "p.__defineGetter__('x', 'getX') && p.__defineSetter__('x', 'setX')"),
            "true");
  EXPECT_EQ(Eval("p.x = 4; p.x + '|' + reads"), "got 8|1");
  // A getter naming a function the object lacks leaves x to the object.
  EXPECT_EQ(Eval("p.__defineGetter__('y', 'nothing'); p.y = 5; p.y"), "5");
  // Removing the setter deletes the member: the next write is plain.
  EXPECT_EQ(Eval("p.__defineSetter__('x'); p.__defineGetter__('x', ''); p.x = 3; p.x"), "3");
}

TEST(ZStrings, DictionaryLinesAndTemplates) {
  std::map<String, String> entries;
  ZStringLocalizer::readDictionary(String("  $$$/A=Alpha  \n\"$$$/B=Beta\"\r\nab\n$$$/C=x=y\n$$$/D\n$$$/A=Again"),
                                   entries);
  EXPECT_EQ(entries[String("$$$/A")].encode(), "Alpha");
  EXPECT_EQ(entries[String("$$$/B")].encode(), "Beta");
  EXPECT_EQ(entries[String("$$$/C")].encode(), "x=y");
  EXPECT_EQ(entries.count(String("$$$/D")), 1u);
  EXPECT_EQ(entries[String("$$$/D")].encode(), "");
  EXPECT_EQ(entries.count(String("ab")), 0u);

  const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/zstrings";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/de.dat") << "$$$/K=Deutsch\n";
  std::ofstream(folder + "/region-.dat") << "$$$/K=no region\n";
  ZStringLocalizer fixed(String((folder + "/{LANGUAGE}.dat").c_str()));
  EXPECT_FALSE(fixed.usesScriptPath());
  String text("plain text");
  EXPECT_TRUE(fixed.lookupText(text, String("de_DE"), String()));
  EXPECT_EQ(text.encode(), "plain text");
  text = String("$$$/K=Default");
  EXPECT_TRUE(fixed.lookupText(text, String("de_DE"), String()));
  EXPECT_EQ(text.encode(), "Deutsch");
  text = String("$$$/K=Default");
  EXPECT_FALSE(fixed.lookupText(text, String("fr_FR"), String()));
  EXPECT_EQ(text.encode(), "$$$/K=Default");
  EXPECT_EQ(fixed.localizeText(String("$$$/Missing=Fallback")).encode(), "Fallback");

  ZStringLocalizer region(String((folder + "/region-{REGION}.dat").c_str()));
  text = String("$$$/K=Default");
  EXPECT_TRUE(region.lookupText(text, String("de"), String()));
  EXPECT_EQ(text.encode(), "no region");
  // Loaded once for the same locale; a new template loads again.
  const int32_t loads = region.loads();
  text = String("$$$/K=Default");
  region.lookupText(text, String("de"), String());
  EXPECT_EQ(region.loads(), loads);
  region.setPathTemplate(String((folder + "/region-{REGION}.dat").c_str()));
  text = String("$$$/K=Default");
  region.lookupText(text, String("de"), String());
  EXPECT_EQ(region.loads(), loads + 1);
  EXPECT_TRUE(ZStringLocalizer(String()).usesScriptPath());
}

TEST_F(ScriptEngine, KeyTextsResolveThroughTheDictionaryBesideTheScript) {
  const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Scripts/Tools";
  std::filesystem::create_directories(folder + "/rename");
  std::ofstream(folder + "/rename/rename_en_US.dat") << "$$$/Tools/Rename=Umbenennen\n";
  const String script((folder + "/rename.jsx").c_str());
  EXPECT_EQ(Eval("localize('$$$/Tools/Rename=Rename') + '|' + localize('$$$/Tools/Other=Other') + '|' +"
                 " localize('no key')",
                 &script),
            "Umbenennen|Other|no key");
  // Another script has its own dictionary (here none).
  const String other((folder + "/other.jsx").c_str());
  EXPECT_EQ(Eval("localize('$$$/Tools/Rename=Rename')", &other), "Rename");
}

} // namespace
} // namespace NbObjects
