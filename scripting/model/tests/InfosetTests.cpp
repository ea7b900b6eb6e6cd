// Infoset kind names and member ids, member descriptions and values, script
// infosets, on-demand infosets, and the script cache element and cache data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "scripting/model/InfosetNames.h"
#include "scripting/model/OnDemandInfosets.h"
#include "scripting/model/ScriptExtension.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using NbCore::MemberID;
using NbCore::Variant;
using Tarvo::CString;
using testing::Hold;

namespace {

KelvraCore::MemberTypeTableRef Types(std::initializer_list<std::pair<const char*, const char*>> rows) {
  KelvraCore::MemberTypeTableRef types(new KelvraCore::MemberTypeTable);
  for (const auto& [name, type] : rows) {
    types->emplace(CString(name), CString(type));
  }
  return types;
}

} // namespace

TEST(InfosetNames, KindsAndQualifiedNames) {
  EXPECT_EQ(GetInfosetKindFromName(CString("thumbnail")), 7);
  EXPECT_EQ(GetInfosetKindFromName(CString("quickMetadata")), 13);
  EXPECT_EQ(GetInfosetKindFromName(CString("Thumbnail")), 0);
  EXPECT_EQ(GetInfosetKindFromName(CString("invalid")), 0);
  EXPECT_EQ(GetInfosetKindFromNamespace(CString("core"), CString("item")), 2);
  EXPECT_EQ(GetInfosetKindFromNamespace(CString("Core"), CString("item")), 0);
  EXPECT_EQ(GetInfosetKindName(0).encode(), "");
  EXPECT_EQ(GetInfosetKindName(12).encode(), "gloam");
  EXPECT_EQ(MakeQualifiedMemberName(1, CString("name")).encode(), "core.immediate.name");
  EXPECT_EQ(MakeQualifiedMemberName(0, CString("name")).encode(), "");

  struct Case {
    const char* text;
    int32_t kind;
    const char* member;
  } cases[] = {
      {"core.thumbnail.hasHighQualityThumbnail", 7, "hasHighQualityThumbnail"},
      {"core.nokind.width", 0, "width"},
      {"plain.member", 0, "plain.member"},
      {"Core.item.canDelete", 0, "Core.item.canDelete"},
      // Four parts, or two: both outputs stay as they were.
      {"core.item.can.delete", 99, "before"},
      {"core.item", 99, "before"},
  };
  for (const Case& c : cases) {
    int32_t kind = 99;
    CString member("before");
    ParseQualifiedMemberName(CString(c.text), kind, member);
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(member.UTF8String(), c.member) << c.text;
  }
}

TEST(InfosetNames, TheRegistryHandsOutIdsOncePerKey) {
  KelvraCore::MakeInfosetDescriptions();
  RegisterStandardInfosetMembers();
  const InfosetMemberIds* immediate = FindInfosetMemberIds(CString("immediate"));
  ASSERT_NE(immediate, nullptr);
  EXPECT_EQ(immediate->begin()->first, 130000);
  EXPECT_EQ(immediate->begin()->second.UTF8String(), "immediate");
  EXPECT_GT(immediate->size(), 10u);
  const InfosetMemberIds* thumbnail = FindInfosetMemberIds(CString("thumbnail"));
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->begin()->second.UTF8String(), "thumbnail");

  auto mine = KelvraCore::Infoset::CreateCustom(CString("ext"), CString("mine"), Types({{"b", "Number"}, {"a", "String"}}));
  RegisterInfosetMembers(mine);
  const InfosetMemberIds first = *FindInfosetMemberIds(CString("mine"));
  ASSERT_EQ(first.size(), 3u);
  auto it = first.begin();
  EXPECT_EQ((it++)->second.UTF8String(), "mine");
  EXPECT_EQ((it++)->second.UTF8String(), "a"); // the member-type table's name order
  EXPECT_EQ(it->second.UTF8String(), "b");
  RegisterInfosetMembers(mine);
  EXPECT_EQ(*FindInfosetMemberIds(CString("mine")), first);
  UnregisterInfosetMembers(mine);
  EXPECT_EQ(FindInfosetMemberIds(CString("mine")), nullptr);
  RegisterInfosetMembers(mine);
  EXPECT_GT(FindInfosetMemberIds(CString("mine"))->begin()->first, first.rbegin()->first);
  KelvraCore::ReleaseInfosetDescriptions();
}

class InfosetScripts : public ::testing::Test {
protected:
  testing::ScriptEngine engine;
};

TEST_F(InfosetScripts, MemberValuesConvertByTheirTypeWords) {
  ASSERT_EQ(engine.Eval(
                "var inf = new Infoset('mine');"
                "inf.description = [new InfosetMemberDescription('size', 'SizeInBytes'),"
                "  new InfosetMemberDescription('n', 'Number'), new InfosetMemberDescription('flags', 'Array of Boolean'),"
                "  new InfosetMemberDescription('badges', 'Array of Badge'), new InfosetMemberDescription('lower', 'number'),"
                "  new InfosetMemberDescription('plain'), new InfosetMemberDescription('when', 'Date'),"
                "  new InfosetMemberDescription('texts', 'Array of String'), new InfosetMemberDescription('icon', 'Icon'),"
                "  new InfosetMemberDescription('pic', 'BitmapData'), 7];"
                "[inf.infosetName, inf.extension, inf.description.length, inf.description[0].name,"
                " inf.description[7].name, inf.description[7].type].join('|')"),
            "mine||10|badges|size|SizeInBytes");
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"inf.size = [1, 5]; inf.size", "1,5"},
      {"inf.size = 5; inf.size", "0,0"},
      {"inf.size = [-1, 7]; inf.size", "-1,7"},
      {"inf.n = -1; inf.n", "-1"},
      {"inf.n = 3000000000; inf.n", "-1294967296"},
      {"inf.flags = [true, false, true]; inf.flags", "true,false,true"},
      {"inf.badges = [{badge: new BitmapData(1, 1), toolTip: 'a'}, {badge: 3, toolTip: 'b'},"
       " {badge: new BitmapData(2, 2), toolTip: 5}];"
       "inf.badges.map(function (b) { return b.toolTip + ':' + b.badge.width; }).join()",
       "a:1,5:2"},
      // Writes match type words exactly: "number" stores text.
      {"inf.lower = 5; typeof inf.lower", "string"},
      {"inf.plain = 12; typeof inf.plain + inf.plain", "string12"},
      {"inf.texts = ['x', 2]; inf.texts.join('|')", "x|2"},
      {"inf.texts = 'x'; inf.texts.length", "0"},
      // An icon made from a number reads back undefined; it is never an address.
      {"inf.icon = 123456; inf.icon", "undefined"},
      {"inf.pic = new BitmapData(3, 1); inf.pic.width", "3"},
      {"inf.pic === inf.pic", "false"},
      // A name that is no member is an ordinary property.
      {"inf.other = 4; inf.other", "ERROR 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Eval(c.script), c.expected) << c.script;
  }
  NbCore::Variant held;
  ASSERT_TRUE(engine.Get()->evaluate(NbCore::String("inf.size = [1, 5]; inf"), &held, 0, 0, 0, nullptr, 0));
  auto* infoset = dynamic_cast<Infoset*>(held.getLiveObject());
  ASSERT_NE(infoset, nullptr);
  const KelvraCore::InfosetValue size = infoset->GetCoreInfoset()->GetPropertyValue(CString("size"));
  ASSERT_EQ(size.which(), KelvraCore::kValueInteger);
  EXPECT_EQ(boost::get<int64_t>(size), (int64_t(1) << 32) + 5);
}

TEST_F(InfosetScripts, ConstructorsAndDescriptions) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"new Infoset()", "ERROR 20"},
      {"new Infoset('has blank')", "ERROR 20"},
      {"new Infoset('')", "ERROR 20"},
      {"new Infoset('ok', [new InfosetMemberDescription('b', 'Date'), new InfosetMemberDescription('a')])"
       ".description.map(function (d) { return d.name + ':' + d.type; }).join()",
       "a:,b:Date"},
      {"new Infoset('ok', [new InfosetMemberDescription('a', 'Date'), new InfosetMemberDescription('a', 'Number')])"
       ".description[0].type",
       "Date"},
      {"new Infoset('ok').cacheData", "undefined"},
      {"new Infoset('ok').addChild('/x')", "ERROR 24"},
      {"var i = new Infoset('ok'); i.infosetName = 'bad name'; i.infosetName", "ok"},
      {"var i = new Infoset('ok'); i.infosetName = 'better'; i.infosetName", "better"},
      {"new InfosetMemberDescription('a b')", "ERROR 20"},
      {"new InfosetMemberDescription('a').type", ""},
      {"var d = new InfosetMemberDescription('a', 'Number'); d.name = '1x'; d.name = 'fine'; d.type = 5; d.name + d.type",
       "fine5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Eval(c.script), c.expected) << c.script;
  }
}

TEST_F(InfosetScripts, MembersWithoutValuesReadByTheirTypes) {
  auto core = KelvraCore::Infoset::CreateCustom(
      CString(), CString("gaps"),
      Types({{"s", "String"}, {"n", "Number"}, {"a", "Array of String"}, {"d", "Date"}, {"z", "SizeInBytes"},
             {"m", "Metadata"}, {"b", "Boolean"}, {"o", "Other"}, {"bmp", "BitmapData"}}));
  RegisterInfosetMembers(core);
  const Variant infoset = Hold(new Infoset(core, nullptr, nullptr));
  auto read = [&](const std::string& expression) {
    return engine.Call("function (inf) { return " + expression + "; }", {infoset});
  };
  // Registered and not yet written: the empty text, except dates, sizes and metadata.
  EXPECT_EQ(read("[inf.s, inf.n, inf.a, inf.b, inf.o, inf.bmp].join('|')"), "|||||");
  EXPECT_EQ(read("inf.d.join() + ' ' + inf.z.join()"), "0,0 0,0");
  EXPECT_EQ(read("inf.m"), "ERROR 54");
  // The infoset's own name is one of its members, with no type.
  EXPECT_EQ(core->GetMemberValues().count(CString("gaps")), 1u);
  EXPECT_EQ(read("inf.gaps"), "ERROR 1");

  // No value in the core.
  core->ClearMemberValues();
  EXPECT_EQ(read("[inf.s === '', inf.n === 0, inf.a.length === 0, inf.b === false, inf.o === undefined].join()"),
            "true,true,true,true,true");
  EXPECT_EQ(read("inf.d.join()"), "0,0");
  EXPECT_EQ(read("inf.m"), "ERROR 54");

  // Defaults leave dates, metadata and pictures as they are.
  EXPECT_EQ(read("inf.initializeMembersToDefaultValues(), inf.d = [2, 3], inf.s = 'x', inf.n = 9,"
                 " inf.initializeMembersToDefaultValues(),"
                 " [inf.d.join(), inf.s === '', inf.n === 0, inf.b === false].join('|')"),
            "2,3|true|true|true");
  EXPECT_EQ(read("inf.m"), "ERROR 54");
}

TEST_F(InfosetScripts, CacheDataShowsAndPassesOnTheStatus) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"var c = new CacheData(); [c.status, c.cookie, c.storageHint].join('|')", "unknown||volatile"},
      {"var c = new CacheData('sideways', 'k1'); [c.status, c.cookie].join('|')", "invalid|k1"},
      {"var c = new CacheData('good', 'k', 'persistent'); [c.status, c.cookie, c.storageHint].join('|')",
       "good|k|persistent"},
      {"var c = new CacheData(); c.status = 'inProgress'; c.storageHint = 'persistent'; c.status + c.storageHint",
       "inProgresspersistent"},
      {"var c = new CacheData(); c.status = 'Good'; c.status", "invalid"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.Eval(c.script), c.expected) << c.script;
  }

  auto element = KelvraCore::CacheElement::CreateEmpty();
  element->SetLive(true);
  element->SetInterest(true);
  auto prototype = KelvraCore::Infoset::CreateCustom(CString("ext"), CString("mine"), Types({{"a", "String"}}));
  KelvraCore::InfosetRef core = element->AddCustomInfoset(prototype);
  ASSERT_TRUE(core);
  Variant infoset = Hold(new Infoset(core, element, nullptr));
  // The same object at every read.
  NbCore::LiveObject* data = testing::MemberObject(infoset.getLiveObject(), "cacheData");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(testing::MemberObject(infoset.getLiveObject(), "cacheData"), data);
  EXPECT_EQ(engine.Call("function (inf) { return inf.cacheData.status; }", {infoset}), "unknown");
  EXPECT_EQ(engine.Call("function (inf) { inf.cacheData.cookie = 'c7'; }", {infoset}), "undefined");
  EXPECT_EQ(core->GetCookie().UTF8String(), "");
  EXPECT_EQ(engine.Call("function (inf) { var c = inf.cacheData; c.cookie = 'c8'; c.status = 'good'; }", {infoset}),
            "undefined");
  EXPECT_EQ(core->GetStatus(), KelvraCore::kStatusGood);
  EXPECT_EQ(core->GetCookie().UTF8String(), "c8");

  // A cache data object outlives its infoset: then a status write changes only the record.
  EXPECT_EQ(engine.Call("function (inf) { globalThis.kept = inf.cacheData; }", {infoset}), "undefined");
  infoset = Variant();
  EXPECT_EQ(engine.Eval("Duktape.gc(); kept.status = 'bad'; kept.status"), "bad");
  EXPECT_EQ(core->GetStatus(), KelvraCore::kStatusGood);
}

class NodeInfosets : public KelvraCore::test::NodeTest {
protected:
  void SetUp() override {
    NodeTest::SetUp();
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    fEngine.reset();
    NodeTest::TearDown();
  }
  std::unique_ptr<testing::ScriptEngine> fEngine;
};

TEST_F(NodeInfosets, OnDemandObjectsAreMadeOnceAndKept) {
  auto node = KelvraCore::KelvraNode::MakeNode(KelvraCore::test::C(Uri(File("a.jpg"))), CString());
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  ASSERT_TRUE(element);
  auto prototype = KelvraCore::Infoset::CreateCustom(CString("fileSystem"), CString("mine"), Types({{"a", "String"}}));
  RegisterInfosetMembers(prototype);
  element->AddCustomInfoset(prototype);

  auto* onDemand = new OnDemandInfosets(node);
  uint32_t id = 0;
  int32_t kind = 0;
  ASSERT_EQ(onDemand->getIDForName(NbCore::String("mine"), id, kind, 0), 0);
  EXPECT_EQ(id, 0x43494953u);
  const Variant held = Hold(onDemand);
  auto read = [&](const std::string& expression) {
    return fEngine->Call("function (o) { return " + expression + "; }", {held});
  };
  NbCore::LiveObject* thumbnail = testing::MemberObject(onDemand, "thumbnail");
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(testing::MemberObject(onDemand, "thumbnail"), thumbnail);
  EXPECT_EQ(read("o.thumbnail.infosetName + ',' + o.quickMetadata.infosetName"), "thumbnail,quickMetadata");
  NbCore::LiveObject* mine = testing::MemberObject(onDemand, "mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(testing::MemberObject(onDemand, "mine"), mine);
  EXPECT_EQ(read("o.mine.infosetName"), "mine");
  element->SetSuspended(true);
  NbCore::LiveObject* remade = testing::MemberObject(onDemand, "thumbnail");
  EXPECT_NE(remade, nullptr);
  element->SetSuspended(false);
  EXPECT_EQ(testing::MemberObject(onDemand, "thumbnail"), remade);

  // Script-defined infosets of the extension added later are not members of this object.
  element->AddCustomInfoset(KelvraCore::Infoset::CreateCustom(CString("fileSystem"), CString("later"), nullptr));
  EXPECT_EQ(read("o.later"), "undefined");
  EXPECT_EQ(fEngine->Call("function (o) { return o.later.infosetName; }", {Hold(new OnDemandInfosets(node))}),
            "later");
  EXPECT_EQ(fEngine->Call("function (o) { return o.thumbnail; }", {Hold(new OnDemandInfosets(nullptr))}), "ERROR 2");

  // Writes of a node's infoset reach its cache element.
  EXPECT_EQ(read("o.mine.a = 'text', o.mine.a"), "text");
  const KelvraCore::InfosetValue stored = element->GetInfoset(0, CString("fileSystem"), CString("mine"))
                                              ->GetPropertyValue(CString("a"));
  ASSERT_EQ(stored.which(), KelvraCore::kValueString);
  EXPECT_EQ(boost::get<CString>(stored).UTF8String(), "text");
}

TEST_F(NodeInfosets, TheScriptCacheElement) {
  auto prototype = KelvraCore::Infoset::CreateCustom(handler->GetName(), CString("mine"), Types({{"a", "String"}}));
  RegisterInfosetMembers(prototype);
  handler->GetPrototypes().push_back(prototype);
  auto node = KelvraCore::KelvraNode::MakeNode(KelvraCore::test::C(Uri(File("b.jpg"))), CString());
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  element->AddCustomInfoset(prototype);

  auto* script = new CacheElement(element, node);
  const Variant held = Hold(script);
  auto read = [&](const std::string& expression) {
    return fEngine->Call("function (e) { return " + expression + "; }", {held});
  };
  EXPECT_EQ(read("e.path"), element->GetPath().UTF8String());
  NbCore::LiveObject* mine = testing::MemberObject(script, "mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(testing::MemberObject(script, "mine"), mine);
  EXPECT_EQ(read("e.mine.infosetName"), "mine");
  EXPECT_EQ(read("e.doAuthentication()"), "undefined");
  Variant result;
  EXPECT_EQ(script->call(MemberID("xxxx"), NbCore::Array(), result, nullptr), 24);
  EXPECT_EQ(fEngine->Eval("new CacheElement().path"), "ERROR 54");
  EXPECT_EQ(fEngine->Eval("new CacheElement().doAuthentication()"), "ERROR 54");
}

} // namespace KelvraScripting

namespace KelvraScripting {
namespace {

// addChild on a folder's children infoset adds the child with the model a
// script ExtensionModel carries, and with none for anything else.
TEST_F(NodeInfosets, AddChildPassesTheScriptModelsCoreModel) {
  const std::string sub = folder.path + "/sub";
  std::filesystem::create_directory(sub);
  auto node = KelvraCore::KelvraNode::MakeNode(KelvraCore::test::C(Uri(sub)), CString());
  ASSERT_TRUE(node);
  auto element = node->GetCacheElement();
  ASSERT_TRUE(element);
  auto children = element->GetChildrenInfoset();
  ASSERT_TRUE(children);
  const Variant infoset = Hold(new Infoset(children, element, node));
  auto* script = new ExtensionModel();
  const Variant model = Hold(script);
  NbCore::Array arguments;
  arguments[0].setString(NbCore::String("scripted:/one"));
  ASSERT_EQ(script->initialize(arguments, nullptr), 0);
  ASSERT_TRUE(script->GetCoreModel());

  const std::string withModel = Uri(File("sub/one.jpg")), without = Uri(File("sub/two.jpg"));
  EXPECT_EQ(fEngine->Call("function (i, m) { return i.addChild('" + withModel + "', m, 'item'); }", {infoset, model}),
            "undefined");
  EXPECT_EQ(fEngine->Call("function (i) { return i.addChild('" + without + "', {}, 'item'); }", {infoset}),
            "undefined");
  element->SetChildrenStatus(KelvraCore::InfosetStatus(CString("listing"), KelvraCore::kStatusInProgress, 0));
  KelvraCore::NodeList list;
  children->GetChildren(list);
  ASSERT_EQ(list.size(), 2u);
  for (const auto& child : list) {
    const bool first = child->GetCacheElement()->GetPath().UTF8String().find("one.jpg") != std::string::npos;
    if (first)
      EXPECT_EQ(child->GetCacheElement()->GetModel(), script->GetCoreModel());
    else
      EXPECT_NE(child->GetCacheElement()->GetModel(), script->GetCoreModel());
  }
}

} // namespace
} // namespace KelvraScripting
