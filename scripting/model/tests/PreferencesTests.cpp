// The script class "Preferences" over the program's preference store: the
// named members with their accepted values and side effects, raw keys,
// the flush after every write, and the methods.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/tests/BrowserTestSupport.h"
#include "application/content/BrowserPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/model/ObjectModel.h"
#include "scripting/model/Preferences.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

class PreferencesScripts : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    fEngine = std::make_unique<testing::ScriptEngine>();
    ScriptClass::Register<Preferences>();
    ASSERT_EQ(Eval("var prefs = new Preferences(); 'ok'"), "ok");
  }
  void TearDown() override {
    fEngine.reset();
    BrowserTest::TearDown();
  }
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }
  KelvraUI::PPreferences& Store() { return *KelvraUI::GetPreferences(); }
  bool Stored(const char* key) {
    Tarvo::CString text;
    std::vector<Tarvo::CString> list;
    int32_t kind = 0, size = 0;
    return Store().GetValueInfo(Tarvo::CString(key), kind, size);
  }

  std::unique_ptr<testing::ScriptEngine> fEngine;
};

TEST_F(PreferencesScripts, TheConformanceTableHolds) {
  testing::ExpectConformance(fEngine->Get(), "../tests/conformance/program/Preferences.js");
}

TEST_F(PreferencesScripts, AcceptedValuesAndTheirEffects) {
  // Thumbnail quality: any letter case of the three words, stored lower.
  EXPECT_EQ(Eval("prefs.ThumbnailQuality"), "");
  EXPECT_EQ(Eval("prefs.ThumbnailQuality = 'DRAFTTOPROOF'; prefs.thumbnailQuality"), "drafttoproof");
  EXPECT_EQ(Eval("try { prefs.ThumbnailQuality = 'best'; 'no' } catch (e) { e.number + prefs.ThumbnailQuality }"),
            "19drafttoproof");
  // Both names of the recent-items count are one key.
  EXPECT_EQ(Eval("prefs['MRUCount-2.0'] = 20; prefs.MRUCount"), "20");
  EXPECT_EQ(Store().GetMRUCount(), 20);
  // The output delimiter joins the input delimiters; a semicolon is ignored.
  EXPECT_EQ(Eval("prefs.KeywordInputDelimiters = []; prefs.KeywordOutputDelimiter = '/';"
                 "prefs.KeywordOutputDelimiter + ' ' + prefs.KeywordInputDelimiters.join()"),
            "/ /");
  EXPECT_EQ(Eval("prefs.KeywordOutputDelimiter = ';'; prefs.KeywordOutputDelimiter"), "/");
  EXPECT_EQ(Eval("prefs.KeywordOutputDelimiter = '/'; prefs.KeywordInputDelimiters.length"), "1");
  EXPECT_EQ(Eval("prefs.KeywordInputDelimiters = ['|', ':', 'a']; prefs.KeywordInputDelimiters.join('+')"), ":");
  EXPECT_EQ(Eval("prefs.KeywordInputDelimiters = '\\\\'; prefs.KeywordInputDelimiters.join('+')"), "\\");
  // Accent colours by name in any letter case; others are ignored.
  EXPECT_EQ(Eval("prefs.AccentColor = 'ruby'; prefs.AccentColor"), "Ruby");
  EXPECT_EQ(KelvraUI::GetAccentColor(), 7);
  EXPECT_EQ(Eval("prefs.AccentColor = 'Chartreuse'; prefs.AccentColor"), "Ruby");
  // The two hierarchical-keyword switches exclude each other.
  EXPECT_EQ(Eval("prefs.KeywordAutoParent = true; prefs.KeywordWriteHierarchical = true;"
                 "prefs.KeywordAutoParent + ' ' + prefs.KeywordWriteHierarchical"),
            "false true");
  EXPECT_EQ(Eval("prefs.KeywordAutoParent = true; prefs.KeywordAutoParent + ' ' + prefs.KeywordWriteHierarchical"),
            "true false");
  // Frame rates from the table only.
  EXPECT_EQ(Eval("prefs.StackFrameRate = '25.0'; prefs.StackFrameRate = 'fast'; prefs.StackFrameRate"), "25.0");
  // The file-size limit reaches the core as bytes.
  EXPECT_EQ(Eval("prefs.FileSize = 300; prefs.FileSize"), "300");
  EXPECT_EQ(KelvraCore::GetProcessingSizeLimit(), int64_t{300} * 1048576);
  // A cache folder must name a node.
  EXPECT_EQ(Eval("prefs.CacheDirectory = '" + Folder("cache") + "'; prefs.CacheDirectory"), Folder("cache"));
  EXPECT_EQ(Eval("prefs.CacheDirectory = '" + root + "/none/here'; prefs.CacheDirectory"), Folder("cache"));
  // Greys keep their low eight bits.
  EXPECT_EQ(Eval("prefs.ImageBackdrop = 256 + 40; prefs.BackgroundColor"), "40");
  // Languages from the store's list only.
  EXPECT_EQ(Eval("var before = prefs.Language; prefs.Language = '../../x'; prefs.Language === before"), "true");
  // Each write is on disk when it returns.
  EXPECT_FALSE(Store().IsDirty());
}

TEST_F(PreferencesScripts, ExtraLinesHoldUntilTheProgramQuits) {
  EXPECT_EQ(Eval("prefs.extraMetadata = ['keywords']; prefs.extraMetadata.join('+')"), "keywords+++");
  EXPECT_TRUE(Store().GetShowExtraMetadataLine(1));
  EXPECT_FALSE(Store().GetShowExtraMetadataLine(2));
  EXPECT_FALSE(Stored("SecondLineMetadataType"));
  EXPECT_FALSE(Stored("ShowSecondLineMetadata"));
  EXPECT_EQ(Eval("try { prefs.extraMetadata = 'keywords'; 'no' } catch (e) { e.number }"), "19");
}

TEST_F(PreferencesScripts, RawKeysAreStoreNamesOfEveryInstance) {
  EXPECT_EQ(Eval("prefs.MyOwnCount = 5; new Preferences().MyOwnCount"), "5");
  EXPECT_EQ(Eval("prefs.MyOwnText = 'text'; prefs.MyOwnFlag = true;"
                 "typeof new Preferences().MyOwnText + ' ' + new Preferences().MyOwnFlag"),
            "string true");
  EXPECT_EQ(Eval("try { prefs.MyOwnObject = {a: 1}; 'no' } catch (e) { e.number }"), "44");
  EXPECT_EQ(Eval("prefs.NeverWritten === undefined"), "true");
  // A name that looks like a path stays a key of the domain.
  EXPECT_EQ(Eval("prefs['../../escape'] = 1; prefs['../../escape']"), "1");
  EXPECT_TRUE(Stored("../../escape"));
  EXPECT_EQ(Eval("prefs.target = 'kelvra:special:desktop'; prefs.target"), "kelvra:special:desktop");
  EXPECT_EQ(Eval("prefs.MRUFolders = '/one'; prefs.MRUFolders.length + prefs.MRUFolders[0]"), "1/one");
  // clear removes the keys it names, and nothing else.
  EXPECT_EQ(Eval("prefs.clear('MyOwnCount'); (prefs.MyOwnCount === undefined) + ' ' + prefs.MyOwnText"),
            "true text");
  // clear() resets every preference.
  EXPECT_EQ(Eval("prefs.clear(); (prefs.MyOwnText === undefined) + ' ' + prefs.MRUCount"), "true 10");
}

TEST_F(PreferencesScripts, ThumbnailSizesGoToThePaneShowingTheirMode) {
  EXPECT_EQ(Eval("prefs.ListViewThumbSize === undefined"), "true") << "no document, no pane";
  KelvraUI::InstallSidePanels();
  KelvraUI::BrowserDocument* document = Open(Folder("shown"));
  KelvraUI::BrowserPane* pane = testing::UseWindowContentPane(document);
  ASSERT_NE(pane, nullptr);
  pane->Layout().SetViewMode(KelvraUI::BrowserPane::kListView);
  int32_t minimum = 0, maximum = 0;
  pane->Layout().GetThumbnailSizeRange(minimum, maximum);
  const int32_t size = std::clamp(40, minimum, maximum);
  EXPECT_EQ(Eval("prefs.ListViewThumbSize = 40; prefs.ListViewThumbSize"), std::to_string(size));
  EXPECT_EQ(pane->GetThumbnailSize(), size);
  // What is stored is what the pane keeps of its own size.
  int32_t stored = 0;
  EXPECT_TRUE(!Store().GetLong(Tarvo::CString("ListViewThumbSize"), stored) || stored == size);
  EXPECT_EQ(Eval("prefs.CompactThumbSize"), "79");
  EXPECT_EQ(Eval("prefs.ThumbnailViewThumbSize = 40; prefs.ThumbnailViewThumbSize"), "40");
  EXPECT_TRUE(Stored("ThumbnailViewThumbSize"));
  EXPECT_EQ(pane->GetThumbnailSize(), size);
}

TEST_F(PreferencesScripts, TheAppObjectKeepsOneInstance) {
  InstallScriptObjectModel();
  auto* app = new KelvraDomApp();
  NbCore::Variant first, second;
  ASSERT_EQ(app->get(NbCore::MemberID("pref"), first, nullptr), 0);
  ASSERT_EQ(app->get(NbCore::MemberID("pref"), second, nullptr), 0);
  EXPECT_NE(dynamic_cast<Preferences*>(first.getLiveObject()), nullptr);
  EXPECT_EQ(first.getLiveObject(), second.getLiveObject());
  app->release();
}

TEST_F(PreferencesScripts, NamesUsedOnClassObjectsJoinNoOtherClass) {
  for (const char* className : {"Preferences", "Metadata"}) {
    NbCore::LiveObject* factory = NbCore::LiveObject::getFactory(NbCore::String(className));
    ASSERT_NE(factory, nullptr) << className;
    uint32_t id = 0;
    int32_t kind = 0;
    factory->getIDForName(NbCore::String("someoneElses"), id, kind, 0);
  }
  NbCore::LiveObject* color = NbCore::LiveObject::getFactory(NbCore::String("Color"));
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->getClassInfo()->findByName(NbCore::String("someoneElses")), nullptr);
  // Instances still take every name.
  EXPECT_EQ(Eval("prefs.someoneElses = 3; prefs.someoneElses"), "3");
}

TEST(PreferencesWithoutStore, EveryMemberAnswers54) {
  ASSERT_EQ(KelvraUI::GetPreferences(), nullptr);
  auto* prefs = new Preferences();
  NbCore::Variant result;
  EXPECT_EQ(prefs->get(NbCore::MemberID("snam"), result, nullptr), 54);
  EXPECT_EQ(prefs->put(NbCore::MemberID("snam"), NbCore::Variant(true), nullptr), 54);
  EXPECT_EQ(prefs->call(NbCore::MemberID("setd"), NbCore::Array(), result, nullptr), 54);
  prefs->release();
}

} // namespace KelvraScripting
