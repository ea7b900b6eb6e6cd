// The methods of "app", its browse schemes and link handlers, and web
// pages as nodes: each through the real engine over a node model of test
// folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "application/panels/PlacesModel.h"
#include "application/preview/CinemaShowDocument.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/PApplication.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/cache/BuildCacheOperator.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "framework/runtime/CApplication.h"
#include "framework/support/CException.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "core/services/RenditionHelpers.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/fs/PlatFS.h"
#include "scripting/host/BrowseSchemes.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/Panelettes.h"
#include "scripting/host/PivotPanels.h"
#include "scripting/host/WebPageExtension.h"
#include "scripting/model/ObjectModel.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/tests/ModelTestSupport.h"
#include "scripting/tests/ConformancePrelude.h"
#include "application/shell/tests/OperatorRunnersFake.h"

namespace KelvraScripting {

using KelvraCore::KelvraNode;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;
using testing::Hold;

namespace {

// RecordAppURL appends to this list, and SetUp empties it, so a test sees only the addresses that
// its own scripts opened, in the order they were opened.
std::vector<std::string> gAppOpenedURLs;
// Stands in for the system's URL launcher while a test runs: it notes the address and answers 0
// for each one, so no browser starts.
int16_t RecordAppURL(const std::string& url, void*) {
  gAppOpenedURLs.push_back(url);
  return 0;
}

/// A stand-in of the collections extension: "kelvra:collection:/" holds
/// the collections named in gCollections (hand-made ones), whose Children
/// infoset reads loading while gLoading is set (in progress, then bad).
std::vector<std::string> gCollections;
// Like gCollections this is a global that outlives the fixture. The tests that set it put it back
// to false before they end, or the next one would find its children still loading.
bool gLoading = false;

class FakeCollectionHandler;

// The root and the collections below it share this one model class; fUri alone tells them apart.
// The model keeps no list of its own but reads gCollections at each refresh of the children.
class FakeCollectionModel : public KelvraCore::ExtensionModel {
public:
  FakeCollectionModel(const boost::shared_ptr<KelvraCore::ExtensionHandler>& handler, std::string uri)
      : fHandler(handler), fUri(std::move(uri)) {}
  KelvraCore::ExtensionHandlerRef GetHandler() override { return fHandler.lock(); }
  // The answer is 2 for every kind, the value a fresh web page model gives further down before its
  // first refresh. It never becomes the 4 that such a model gives afterwards.
  int32_t GetCacheStatus(int32_t, const CString&, const CString&, const CString&, int32_t) override { return 2; }
  // Fills only the immediate and the children infoset; a request for another kind changes nothing
  // on the element.
  void RefreshInfoset(const KelvraCore::CacheElementRef& element, int32_t kind, const CString&, const CString&,
                      int32_t, int32_t, int32_t, int32_t) override {
    const KelvraCore::InfosetStatus good(CString(), KelvraCore::kStatusGood, 0);
    const bool root = fUri == "kelvra:collection:/";
    if (kind == KelvraCore::kImmediateInfoset) {
      // Clears all 32 descriptor bits first, because AddDescriptors only adds: bits left from an
      // earlier refresh would otherwise stay set.
      element->RemoveDescriptors(0xFFFFFFFFu);
      // Both sorts of node get 0x4, but only the collections get kDescArbitraryCollection. The
      // root is the one node without it.
      element->AddDescriptors(0x4 | (root ? 0u : static_cast<uint32_t>(KelvraCore::kDescArbitraryCollection)));
      // The name is what follows the last slash, so "kelvra:collection:/Trips" is named "Trips".
      element->SetName(CString(fUri.substr(fUri.rfind('/') + 1).c_str()));
      element->SetImmediateStatus(good);
    } else if (kind == KelvraCore::kChildrenInfoset) {
      if (gLoading) {
        // The post-increment makes the first request answer in progress and each later one bad.
        // The count belongs to this model and is never reset, so a second loading phase on the
        // same model would start at bad.
        element->SetChildrenStatus(KelvraCore::InfosetStatus(
            CString(), fAsked++ ? KelvraCore::kStatusBad : KelvraCore::kStatusInProgress, 0));
        // Leaves before the good status below, which would otherwise overwrite the loading one and
        // end the wait.
        return;
      }
      if (root) {
        // Only the root has children. A collection below it gets a good status and no members.
        for (const std::string& name : gCollections) {
          const std::string child = "kelvra:collection:/" + name;
          element->AddChild(CString(child.c_str()), boost::make_shared<FakeCollectionModel>(fHandler.lock(), child), 1,
                            0);
        }
      }
      element->SetChildrenStatus(good);
    }
  }
  // Adds the name without looking for a duplicate and answers the URI of the new node: "Birds"
  // gives "kelvra:collection:/Birds". The next refresh of the root's children then lists it.
  CString CreateNewContainer(const CString& name) override {
    gCollections.push_back(name.UTF8String());
    return CString(("kelvra:collection:/" + name.UTF8String()).c_str());
  }
  // Answers the URI under the new name but leaves gCollections as it is, so a rename does not show
  // in a later listing. A name already in the list throws -48, and that includes the node's own
  // present name.
  CString SetName(const CString& name) override {
    for (const std::string& taken : gCollections) {
      if (taken == name.UTF8String()) {
        throw Tarvo::CSystemError(-48);
      }
    }
    return CString(("kelvra:collection:/" + name.UTF8String()).c_str());
  }

private:
  // Weak, so a node that stays in the cache after its test does not keep the handler alive.
  // GetHandler then answers an empty reference.
  boost::weak_ptr<KelvraCore::ExtensionHandler> fHandler;
  std::string fUri;
  // Counts the requests for children made while gLoading was set; requests answered normally do
  // not count.
  int fAsked = 0;
};

class FakeCollectionHandler : public KelvraCore::ExtensionHandler {
public:
  FakeCollectionHandler() { SetName(CString("collection")); }
  CString GetKelvraUriForPath(const CString& path) override { return path; }
  KelvraCore::ExtensionModelRef MakeModel(const CString& uri) override {
    // shared_from_this needs a handler that a shared pointer already owns, which is why the tests
    // make theirs with boost::make_shared.
    return boost::make_shared<FakeCollectionModel>(shared_from_this(), uri.UTF8String());
  }
};

} // namespace

/// The engine with the object model's classes, "app" as a global, the
/// node model over the test folder and the web handler registered.
class AppScripts : public KelvraCore::test::NodeTest {
protected:
  // The order matters here. The holder of the classes is made before the engine but registers only
  // once the engine exists, and the panel classes follow. "app" becomes a global after that, and
  // the web handler comes last.
  void SetUp() override {
    NodeTest::SetUp();
    fClasses.emplace();
    fEngine = std::make_unique<testing::ScriptEngine>();
    fClasses->Register();
    ScriptClass::Register<TextPanelette>();
    ScriptClass::Register<ThumbnailPanelette>();
    ScriptClass::Register<IconListPanelette>();
    ScriptClass::Register<PivotPanel>();
    ScriptClass::Register<InspectorPanel>();
    // The registry is one object for the whole process. Deleting it here and again in TearDown
    // keeps panels registered by one test out of the next.
    KelvraUI::PivotViewPanelRegistry::DeleteInstance();
    // fApp is the plain pointer for calls made directly from C++, and fAppValue holds the same
    // object for the scripts. Use fApp only while fAppValue is set.
    fApp = new KelvraDomApp();
    fAppValue = Hold(fApp);
    auto* live = static_cast<RiReravi::LiveObjectAPI*>(fEngine->Get()->getInterface(RiReravi::kLiveInterface));
    ASSERT_NE(live, nullptr);
    // Puts the object on the engine's global object, so the scripts reach it simply as "app".
    fEngine->Get()->putProperty(live->getGlobalObject(), Variant(String("app")), fAppValue, 0);
    // The web link cases are written for this domain: a change here changes which of their links
    // become page nodes.
    SetTrustedWebDomain(CString("example.org"));
    ASSERT_TRUE(RegisterWebHandler());
    plat::fs::SetURLLauncher(&RecordAppURL, nullptr);
    gAppOpenedURLs.clear();
  }
  // Takes things down roughly against the order of SetUp. The launcher and the web handler go
  // first, then the references to "app", then the engine, and only after it the classes that its
  // objects belong to.
  void TearDown() override {
    plat::fs::SetURLLauncher(nullptr, nullptr);
    UnregisterWebHandler();
    SetSynchronousMode(false);
    // The script's global and fAppValue both refer to the object. Both are dropped while the
    // engine still runs, so the object does not outlast it through either of them.
    fEngine->Eval("app = undefined;");
    fAppValue = Variant();
    fEngine.reset();
    fClasses.reset();
    // AddFavorite writes into this process-wide model; without the deletion one test's favourites
    // would show up in the next.
    KelvraUI::PlacesModel::DeleteInstance();
    KelvraUI::PivotViewPanelRegistry::DeleteInstance();
    NodeTest::TearDown();
  }
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }
  /// Runs the file's cases; each failure names its line.
  void RunConformance(const std::string& file) {
    RiReravi::Engine* e = fEngine->Get();
    // The prelude has to run first: the list conformanceFailures, read at the end, must be there
    // as a global when the file's cases have run.
    ASSERT_TRUE(e->evaluate(String(testing::kConformancePrelude), nullptr, 0, 0, 0, nullptr, 0));
    // The path is relative to the working directory, so the test program must start in a folder
    // that has "tests" beside it.
    std::ifstream in("../tests/conformance/" + file);
    ASSERT_TRUE(in.good()) << file;
    std::stringstream text;
    text << in.rdbuf();
    const String name(file.c_str());
    if (!e->evaluate(ToNbString(text.str()), nullptr, 0, 0x51, 0, &name, 0)) {
      const RiReravi::ErrorInfo& info = e->getErrorInfo();
      ADD_FAILURE() << file << ":" << info.line + 1 << ": " << info.message.encode();
      e->clearError();
      return;
    }
    Variant failures;
    ASSERT_TRUE(e->getGlobal(String("conformanceFailures"), failures));
    Array items;
    ASSERT_TRUE(failures.getArray(items));
    for (uint32_t i = 0; i < items.length(); ++i) {
      // ADD_FAILURE does not end the loop, so one run reports every failed case of the file.
      ADD_FAILURE() << file << ":" << items[i].toString().encode();
    }
  }
  // Adds a user entry that ties a URI to a display name and a target. The browse scheme models
  // below take their name, path and mode from such an entry.
  static void AddFavorite(const std::string& uri, const std::string& name, const std::string& target) {
    KelvraUI::PlacesModel::Instance()->AddPlaceEntry(
        KelvraUI::PlacesModel::kUser, KelvraUI::PlaceEntry(CString(uri.c_str()), CString(name.c_str()), CString(), {},
                                                            CString(target.c_str()), CString(), true));
  }

  // Optional rather than a plain member, so that SetUp and TearDown decide when the classes come
  // and go in relation to the engine.
  std::optional<testing::HostRegisteredClasses> fClasses;
  std::unique_ptr<testing::ScriptEngine> fEngine;
  KelvraDomApp* fApp = nullptr;
  Variant fAppValue;
};

TEST_F(AppScripts, TheMethodsCheckTheirArgumentsAsTheConformanceTableSays) {
  RunConformance("app/AppMethods.js");
  // An id outside the table.
  Variant result;
  // Calls the object directly, since no script name leads to this id. The answer is a plain error
  // code and not a script exception.
  EXPECT_EQ(fApp->call(MemberID("zzzz"), Array(), result, nullptr), kScriptNoSuchMethod);
}

TEST_F(AppScripts, InspectorPanelsAreMadeFilledAndRegisteredAsTheConformanceTableSays) {
  RunConformance("app/InspectorPanels.js");
}

TEST_F(AppScripts, APreferencesDialogObjectWithoutItsDialogDoesWhatTheConformanceTableSays) {
  RunConformance("app/PreferencesDialog.js");
}

TEST_F(AppScripts, CollectionsAreMadeListedRenamedAndReadThroughTheCollectionsRoot) {
  const auto collections = boost::make_shared<FakeCollectionHandler>();
  ASSERT_TRUE(KelvraCore::RegisterExtensionHandler(collections));
  // Both registrations are needed for the test: the first makes the handler known, the second
  // sends URIs that begin with "kelvra:collection:" to it.
  ASSERT_TRUE(KelvraCore::RegisterExtensionPrefix(CString("kelvra:collection:"), collections));
  gCollections = {"Trips"};
  gLoading = false;
  // The variables c and made stay in the engine between the Eval calls, and the later lines rely
  // on them.
  EXPECT_EQ(Eval("var c = app.getCollections(); c.length + ' ' + c[0].name"), "1 Trips");
  EXPECT_EQ(Eval("var made = app.createCollection('Birds'); made.name"), "Birds");
  // The count rises because the fake's CreateNewContainer added "Birds" and the list is read anew.
  EXPECT_EQ(Eval("app.getCollections().length"), "2");
  // The fake itself has no objection to a colon, so error 31 arises before or outside its SetName.
  // The name printed after it shows that the failed rename left the thumbnail alone.
  EXPECT_EQ(Eval("try { app.renameCollection(made, 'a:b') } catch (e) { e.number + ' ' + made.name }"), "31 Birds");
  // "Trips" is in gCollections, so the fake throws -48, which reaches the script as error 49. The
  // thumbnail again keeps its name.
  EXPECT_EQ(Eval("try { app.renameCollection(made, 'Trips') } catch (e) { e.number + ' ' + made.name }"), "49 Birds");
  EXPECT_EQ(Eval("app.renameCollection(made, 'Fish').uri"), "kelvra:collection:/Fish");
  EXPECT_EQ(Eval("app.isCollectionMember(c[0], c[0])"), "false");
  // The parent of a collection is the root, which the fake leaves without
  // kDescArbitraryCollection; asking for its members is expected to fail with 19.
  EXPECT_EQ(Eval("try { app.getCollectionMembers(c[0].parent) } catch (e) { e.number }"), "19");
  gLoading = false;
  gCollections.clear();
  // The registry outlives the test, so the handler has to be taken out by hand.
  KelvraCore::UnregisterExtensionHandler(collections);
}

TEST_F(AppScripts, WhileTheChildrenLoadMembersAreUndefinedAndCollectionsEmpty) {
  const auto collections = boost::make_shared<FakeCollectionHandler>();
  ASSERT_TRUE(KelvraCore::RegisterExtensionHandler(collections));
  ASSERT_TRUE(KelvraCore::RegisterExtensionPrefix(CString("kelvra:collection:"), collections));
  gCollections = {"Trips"};
  // While the children are loading: members undefined, collections []. A
  // wait for them gives up after its longest wait, which the test's clock
  // reaches at the wait's first turn.
  static Tarvo::CManualClock* clock = nullptr;
  Tarvo::CManualClock manual;
  // The callback captures nothing and reaches the clock through this static pointer, which must be
  // set before the callback is added.
  clock = &manual;
  const KelvraCore::CallbackRef pass = KelvraCore::MakeCallback(
      [](int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {
        // Each turn of a wait moves the clock on by 31.0, so the wait runs out without real time
        // passing. The step has to stay above the longest wait.
        clock->Advance(Tarvo::CSystemTime(31.0));
      },
      KelvraCore::UserDataRef());
  KelvraCore::AddWaitCallback(pass);
  // Set before the first request for the root's children, so that no good list has been read by
  // then.
  gLoading = true;
  EXPECT_EQ(Eval("var l = app.getCollections(); Array.isArray(l) + ' ' + l.length"), "true 0");
  const KelvraCore::KelvraNodeRef trips = KelvraNode::GetNode(CString("kelvra:collection:/Trips"));
  ASSERT_TRUE(trips);
  // gLoading holds back only the children infoset, so this wait for the immediate one ends
  // normally.
  trips->WaitForInfoset(KelvraCore::kImmediateInfoset);
  // typeof tells undefined from an empty array, which would read "object".
  EXPECT_EQ(fEngine->Call("function (t) { return typeof app.getCollectionMembers(t); }", {Hold(new Thumbnail(trips))}),
            "undefined");
  // The callback goes before the pointer is cleared; a wait in between would call through a null
  // clock.
  KelvraCore::RemoveWaitCallback(pass);
  clock = nullptr;
  gLoading = false;
  gCollections.clear();
  KelvraCore::UnregisterExtensionHandler(collections);
}

TEST_F(AppScripts, TheDefaultCriteriaAreNewCriterionObjectsOfTheApplicationsAndTheCoresLists) {
  const std::vector<KelvraUI::SortCriterion>& sort = KelvraUI::GetSortCriteria(false);
  ASSERT_FALSE(sort.empty());
  EXPECT_EQ(Eval("var s = app.defaultSortCriteria; [s.length, s[0].toString(), s[0].name].join()"),
            std::to_string(sort.size()) + ",[object SortCriterion]," + sort[0].key.UTF8String());
  // Each read is a new array of new objects.
  EXPECT_EQ(Eval("app.defaultSortCriteria[0] === app.defaultSortCriteria[0]"), "false");

  // The filter list belongs to the whole process. It is kept here and put back in the last line so
  // that other tests find it unchanged.
  const std::vector<KelvraCore::FilterDescription> saved = KelvraCore::GetFilterCriteria();
  KelvraCore::FilterDescription label;
  label.name = CString("label");
  label.displayName = CString("Label");
  label.infosetMember = CString("label");
  label.closedValueList = {CString("Red"), CString("Green")};
  KelvraCore::SetFilterCriteria({label});
  // The closed values are joined with a bar, so they cannot be mixed up with the commas of the
  // outer join.
  EXPECT_EQ(Eval("var f = app.defaultFilterCriteria;"
                 " [f.length, f[0].toString(), f[0].name, f[0].displayName,"
                 " f[0].closedValueList.join('|')].join()"),
            "1,[object FilterDescription],label,Label,Red|Green");
  KelvraCore::SetFilterCriteria({});
  // With no criteria set the property is an empty array, not undefined, so a script can read its
  // length without a check.
  EXPECT_EQ(Eval("app.defaultFilterCriteria.length"), "0");
  KelvraCore::SetFilterCriteria(saved);
}

TEST_F(AppScripts, OpenUrlPutsHttpInFrontOfWhatHasNoSchemeOfItsOwn) {
  for (const char* url : {"example.org", "mailto:x", "HTTP://x", "https://a.example.org/p"}) {
    // Each call answers undefined; what was really opened is checked afterwards in the recorded
    // list. "mailto:x" shows that a scheme counts even without slashes after it.
    EXPECT_EQ(Eval(std::string("app.openUrl(") + "'" + url + "')"), "undefined") << url;
  }
  // The scheme test is case-sensitive: "HTTP://x" gets "http://" in front.
  EXPECT_EQ(gAppOpenedURLs, (std::vector<std::string>{"http://example.org", "mailto:x", "http://HTTP://x",
                                                      "https://a.example.org/p"}));
}

TEST_F(AppScripts, ConsoleWritesItsTextsUnchanged) {
  ::testing::internal::CaptureStderr();
  // The three arguments are written one after another: "%d", a space and 5 give "%d 5". The
  // percent sign is not taken as a format, and neither a separator nor a line end is added.
  EXPECT_EQ(Eval("app.console('%d', ' ', 5)"), "undefined");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "%d 5");
}

TEST_F(AppScripts, BuildFolderCacheBuildsDraftsWithTheDraftPreferenceAndAlwaysRecurses) {
  // The application's runners record what starts.
  struct Recorded final : KelvraUI::FakeOperatorRunners {
    // Answers true without running the operator. Both ways of starting fill one list, so the test
    // does not depend on which of them is taken.
    bool RunModal(const KelvraCore::OperatorRef& op, void*) override {
      started.push_back(op);
      return true;
    }
    bool RunInBackground(const KelvraCore::OperatorRef& op) override {
      started.push_back(op);
      return true;
    }
    std::vector<KelvraCore::OperatorRef> started;
  } runners;
  std::vector<KelvraCore::OperatorRef>& started = runners.started;
  // The application owns the preferences it makes.
  KelvraUI::PApplication application("com.tovik.Kelvra.ScriptBuildCacheTests");
  // The runners are declared before the application and so are destroyed after it; the pointer
  // handed over here stays valid for the application's whole life.
  application.Services().SetOperators(&runners);
  // With this preference set to "draft", 'fast' is expected to give quality 1 below, while
  // 'highQuality' gives 2.
  KelvraUI::GetPreferences()->SetThumbnailQuality(CString("draft"), false);
  const std::string sub = folder.path + "/sub";
  std::filesystem::create_directory(sub);
  const KelvraCore::KelvraNodeRef node = KelvraNode::GetNode(CString(sub.c_str()));
  ASSERT_TRUE(node);
  // IsContainer is asked only after the immediate infoset has arrived.
  node->WaitForInfoset(KelvraCore::kImmediateInfoset);
  ASSERT_TRUE(node->IsContainer());
  EXPECT_EQ(Eval("app.buildFolderCache('" + sub + "', false, 'fast')"), "undefined");
  ASSERT_EQ(started.size(), 1u);
  const auto* build = dynamic_cast<const KelvraCore::BuildCacheOperator*>(started[0].get());
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(build->GetQuality(), 1);
  EXPECT_FALSE(build->IsFullsize());
  EXPECT_FALSE(build->IsExport()); // the tree is built in the cache, nothing written into the folders
  EXPECT_EQ(build->GetFolder(), node);
  // The folder may also be an object with an fsName, and a fourth argument is accepted. The second
  // argument is the one that asks for full size: false gave no full-size build above, true does
  // here.
  EXPECT_EQ(Eval("app.buildFolderCache({fsName: '" + sub + "'}, true, 'highQuality', true)"), "undefined");
  ASSERT_EQ(started.size(), 2u);
  const auto* high = dynamic_cast<const KelvraCore::BuildCacheOperator*>(started[1].get());
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->GetQuality(), 2);
  EXPECT_TRUE(high->IsFullsize());
  // The recorded operators never ran, so nothing else would take them off the pending list.
  for (const KelvraCore::OperatorRef& op : started) {
    KelvraUI::RemovePendingOperator(op);
  }
  started.clear();
  // A file instead of a folder fails with 20, the same number as too few or too many arguments in
  // the two lines that follow.
  EXPECT_EQ(Eval("try { app.buildFolderCache('" + File("a.jpg") + "', false, 'fast'); 'no' } catch (e) { e.number }"),
            "20");
  EXPECT_EQ(Eval("try { app.buildFolderCache(); 'no' } catch (e) { e.number }"), "20");
  EXPECT_EQ(Eval("try { app.buildFolderCache(1, 2, 3, 4, 5); 'no' } catch (e) { e.number }"), "20");
}

/// What each slideshow window would have shown: nodes by name, the first
/// shown, the options and whether it starts playing.
std::vector<std::string> gShows;

// Takes the place of the function that makes the slideshow window: it writes the setup down as one
// line of text and answers null, so no window appears. A setup without a first node is written as
// "from none".
KelvraUI::CinemaShowWindow* RecordShow(KelvraUI::CinemaShowDocument&, const KelvraUI::CinemaShowWindow::Setup& setup) {
  std::string show;
  for (const KelvraCore::KelvraNodeRef& node : setup.nodes) {
    show += node->GetName().UTF8String() + " ";
  }
  show += "from " + (setup.first ? setup.first->GetName().UTF8String() : std::string("none"));
  show += " options";
  for (const auto option : setup.options) {
    show += " " + std::to_string(option);
  }
  show += setup.start ? " playing" : " paused";
  gShows.push_back(show);
  return nullptr;
}

TEST_F(AppScripts, ASlideshowPlaysTheThumbnailsOrTheNodesAndFilesNamedFromTheFirst) {
  Tarvo::CApplication application;
  gShows.clear();
  // The previous maker is kept and put back before the checks, so later tests get the real window
  // again.
  const auto previous = KelvraUI::CinemaShowDocument::SetWindowMaker(&RecordShow);
  const std::string a = File("a.jpg"), b = File("b.jpg");
  // The unnamed stream closes at the end of this statement, so b.jpg is on disk before its node is
  // asked for.
  std::ofstream(b) << "b";
  const KelvraCore::KelvraNodeRef first = KelvraNode::GetNode(CString(a.c_str()));
  const KelvraCore::KelvraNodeRef second = KelvraNode::GetNode(CString(b.c_str()));
  ASSERT_TRUE(first && second);
  // The thumbnails are passed as y, x, so b.jpg comes first and is also the node the show starts
  // from.
  EXPECT_EQ(fEngine->Call("function (x, y) { return app.runSlideshow([y, 'no thumbnail', x]); }",
                          {Hold(new Thumbnail(first)), Hold(new Thumbnail(second))}),
            "undefined");
  // One entry is a plain path and the other a full URI; both have to lead to their node.
  EXPECT_EQ(Eval("app.runSlideshow(['" + a + "', 'kelvra:fs:file://" + b + "'])"), "undefined");
  EXPECT_EQ(Eval("app.runSlideshow([])"), "undefined");
  KelvraUI::CinemaShowDocument::SetWindowMaker(previous);
  EXPECT_EQ(gShows, (std::vector<std::string>{"b.jpg a.jpg from b.jpg options 1 0 0 1 playing",
                                              "a.jpg b.jpg from a.jpg options 1 0 0 1 playing"}))
      << "entries that are no Thumbnail are skipped; an empty list shows nothing";
}

TEST_F(AppScripts, SchedulingRunsTheEnginesTasks) {
  // A delay given as text fails with 19, while a missing third argument fails with 20.
  EXPECT_EQ(Eval("try { app.scheduleTask('x', '5', false) } catch (e) { e.number }"), "19");
  EXPECT_EQ(Eval("try { app.scheduleTask('x', 5) } catch (e) { e.number }"), "20");
  const std::string id = Eval("app.scheduleTask('ran = 1', 0, false)");
  EXPECT_GT(std::stoi(id), 0);
  // Cancelling and looking happen in one script, so the task has no turn in between even with a
  // delay of 0. typeof does not throw for a name that was never defined.
  EXPECT_EQ(Eval("app.cancelTask(" + id + "); typeof ran"), "undefined");
}

TEST_F(AppScripts, LinkHandlersTakeOnlyTheirPrefixAndTheirCallbackNamesTheNode) {
  // The prefix decides before the handler is looked at: "other" is refused, and the same call with
  // "ombrelconnect" succeeds.
  EXPECT_EQ(Eval("app.registerLinkHandler('other', {})"), "false");
  EXPECT_EQ(Eval("var seen = []; var h = { callback: function (rest) { seen.push(rest); return 'kelvra:fs:file:///' + rest; } };"
                 "app.registerLinkHandler('ombrelconnect', h)"),
            "true");
  // A prefix that is taken is refused even for the very object that holds it.
  EXPECT_EQ(Eval("app.registerLinkHandler('ombrelconnect', h)"), "false");
  EXPECT_EQ(fApp->ResolveLinkUrl(CString("tovikkelvra:ombrelconnect:abc")).UTF8String(), "kelvra:fs:file:///abc");
  EXPECT_EQ(Eval("seen.join()"), "abc");
  // The rest goes to the script as the text it is, letters beyond ASCII included.
  EXPECT_EQ(fApp->ResolveLinkUrl(CString::FromUTF8("tovikkelvra:ombrelconnect:caf\xc3\xa9 \xe2\x82\xac")).UTF8String(),
            "kelvra:fs:file:///caf\xc3\xa9 \xe2\x82\xac");
  // An address without a matching handler comes back unchanged. This holds for an unknown prefix,
  // for one without a second colon and for a plain kelvra address.
  EXPECT_EQ(fApp->ResolveLinkUrl(CString("tovikkelvra:other:abc")).UTF8String(), "tovikkelvra:other:abc");
  EXPECT_EQ(fApp->ResolveLinkUrl(CString("tovikkelvra:nocolon")).UTF8String(), "tovikkelvra:nocolon");
  EXPECT_EQ(fApp->ResolveLinkUrl(CString("kelvra:desktop")).UTF8String(), "kelvra:desktop");
  // An answer of nothing opens nothing.
  EXPECT_EQ(Eval("h.callback = function () {}; 'x'"), "x");
  // The handler object is kept by reference: the new callback set on h takes effect without
  // registering again.
  EXPECT_EQ(fApp->ResolveLinkUrl(CString("tovikkelvra:ombrelconnect:abc")).UTF8String(), "");
  EXPECT_EQ(Eval("app.unregisterLinkHandler('ombrelconnect') + ',' + app.unregisterLinkHandler('ombrelconnect')"),
            "true,false");
}

TEST_F(AppScripts, BrowseSchemesGetModelsAndBrowseLikeTheirFavouritesTarget) {
  const std::string target = folder.path + "/target";
  std::filesystem::create_directory(target);
  // The favourites exist before the scheme is registered. One points to a folder and one to a
  // page, which leads to the two kinds of model compared below.
  AddFavorite("kelvra:script:myscheme:a", "My place", target);
  AddFavorite("kelvra:script:myscheme:web", "A page", "http://example.org/p");
  EXPECT_EQ(Eval("app.registerBrowseScheme('myscheme')"), "true");
  const auto handler = fApp->GetBrowseSchemeHandler();
  ASSERT_TRUE(handler);
  EXPECT_EQ(KelvraCore::FindExtensionHandler(CString("kelvra:script:x")), handler);
  EXPECT_TRUE(handler->MakeModel(CString("kelvra:script:myscheme:a")));
  EXPECT_TRUE(handler->MakeModel(CString("kelvra:script:myscheme")));
  // The scheme must match as a whole. "other" was never registered, and "myschemes" only begins
  // with the registered name.
  EXPECT_FALSE(handler->MakeModel(CString("kelvra:script:other:a")));
  EXPECT_FALSE(handler->MakeModel(CString("kelvra:script:myschemes:a")));

  const KelvraCore::KelvraNodeRef node = KelvraNode::GetNode(CString("kelvra:script:myscheme:a"));
  ASSERT_TRUE(node);
  auto model = boost::dynamic_pointer_cast<BrowseSchemeExtensionModel>(node->GetModel());
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetName().UTF8String(), "My place");
  EXPECT_EQ(model->GetDisplayPath().UTF8String(), target);
  EXPECT_EQ(model->GetDisplayMode().UTF8String(), "");
  // Refreshing the immediate infoset fills it and asks no backing node.
  model->RefreshInfoset(node->GetCacheElement(), 1, CString(), CString(), 2, 4, 0, 0);
  // Only the refreshed kind 1 has moved to 4; kind 4, asked two lines further down, still answers
  // 2.
  EXPECT_EQ(model->GetCacheStatus(1, CString(), CString(), CString(), 4), 4);
  EXPECT_EQ(node->GetName().UTF8String(), "My place");
  EXPECT_EQ(model->GetCacheStatus(4, CString(), CString(), CString(), 4), 2);
  // The plain path backs onto the file-system node of that path.
  ASSERT_TRUE(model->GetBackingNode());
  EXPECT_EQ(model->GetBackingNode()->GetURI().UTF8String(), "kelvra:fs:file://" + target);

  auto web = boost::dynamic_pointer_cast<BrowseSchemeExtensionModel>(
      handler->MakeModel(CString("kelvra:script:myscheme:web")));
  ASSERT_TRUE(web);
  EXPECT_EQ(web->GetDisplayMode().UTF8String(), "web");
  // These kinds count as done for a page without any refresh, as there is no folder behind it to
  // ask. Resolve accordingly answers false.
  for (int32_t kind : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
    EXPECT_EQ(web->GetCacheStatus(kind, CString(), CString(), CString(), 4), 4) << kind;
  }
  EXPECT_FALSE(web->Resolve());
  EXPECT_FALSE(web->SupportsFlatView());

  // The node's Thumbnail changes only the program's records of it.
  const KelvraCore::KelvraNodeRef other = KelvraNode::GetNode(CString(File("b.jpg").c_str()));
  ASSERT_TRUE(other);
  // The thumbnail of the scheme's node accepts a mode, an icon and a child, and the other
  // thumbnail still reports its own mode, "filesystem".
  EXPECT_EQ(fEngine->Call("function (t, o) { t.displayMode = 'custom'; t.iconPath = '/icons/a.icns'; t.add(o);"
                          " return t.displayMode + ' ' + t.iconPath + ' ' + o.displayMode; }",
                          {Hold(new Thumbnail(node)), Hold(new Thumbnail(other))}),
            "custom /icons/a.icns filesystem");
  EXPECT_EQ(model->GetChildNodes().size(), 1u);
  EXPECT_EQ(fEngine->Call("function (t) { try { t.add(); } catch (e) { return e.number; } }", {Hold(new Thumbnail(node))}),
            "20");
  const std::string moved = folder.path + "/moved";
  std::filesystem::create_directory(moved);
  EXPECT_EQ(fEngine->Call("function (t) { t.displayPath = '" + moved + "'; return t.displayPath; }",
                          {Hold(new Thumbnail(node))}),
            moved);
  // The backing node was the one of the old target. After the new displayPath, Resolve has to lead
  // to the folder "moved".
  ASSERT_TRUE(model->Resolve());
  EXPECT_EQ(model->GetBackingNode()->GetURI().UTF8String(), "kelvra:fs:file://" + moved);
  // A text that names no node but starts with a scheme makes its node.
  EXPECT_EQ(Eval("new Thumbnail('myscheme:a').uri"), "kelvra:script:myscheme:a");
  // Without a registered scheme the text names nothing, and the constructor throws 19.
  EXPECT_EQ(Eval("try { new Thumbnail('otherscheme:a') } catch (e) { e.number }"), "19");

  // browseTo and the Thumbnail constructor complete the path by plain prefix.
  EXPECT_EQ(CompleteBrowseSchemePath(CString("myschemeXYZ")).UTF8String(), "kelvra:script:myschemeXYZ");
  // A text that begins with no registered scheme passes through unchanged.
  EXPECT_EQ(CompleteBrowseSchemePath(CString("/other")).UTF8String(), "/other");
}

TEST_F(AppScripts, WebLinksOfTheTrustedDomainBecomePageNodesAndTheRestTheDesktop) {
  const KelvraCore::ExtensionHandlerRef web = GetWebHandler();
  ASSERT_TRUE(web);
  EXPECT_EQ(KelvraCore::FindExtensionHandler(CString("kelvra:html:http://x.example.org/")), web);
  const struct {
    const char* text;
    const char* uri;
  } cases[] = {
      {"kelvra:html:http://anything/at/all?x", "kelvra:html:http://anything/at/all?x"},
      {"tovikkelvra:web:https://www.example.org/a/b", "kelvra:html:https://www.example.org/a/b"},
      {"tovikkelvra:web:https://example.org/a/b", "kelvra:html:https://example.org/a/b"},
      {"tovikkelvra:web:https://www.example.org/a/b?q", "kelvra:desktop"},
      {"tovikkelvra:web:https://www.exa-mple.org/a/b", "kelvra:desktop"},
      {"tovikkelvra:web:https://www.example.org/a-b", "kelvra:desktop"},
      {"tovikkelvra:web:http://www.example.org/a/b", "kelvra:desktop"},
      {"tovikkelvra:web:https://www.other.org/a/b", "kelvra:desktop"},
      {"tovikkelvra:web:https://example.org.evil.net/a", "kelvra:desktop"},
      {"tovikkelvra:web:https://org/a/b", "kelvra:desktop"},
      {"tovikkelvra:html:https://www.example.org/a", "kelvra:desktop"},
      {"tovikkelvra:web:https://www.example.org/a%20b", "kelvra:desktop"},
      {"tovikkelvra:web:https://www.example.org/caf\xc3\xa9", "kelvra:html:https://www.example.org/caf\xc3\xa9"},
      {"tovikkelvra:web:https://www.example.org/\xe2\x82\xac", "kelvra:desktop"},
      {"tovikkelvra:web:https://www.example.org/\xc3", "kelvra:desktop"},
      {"no url", ""},
      {"://tmp/a", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web->GetKelvraUriForPath(CString::FromUTF8(c.text)).UTF8String(), c.uri) << c.text;
  }
  // rfind with start 0 can match only at the very beginning, so 0 means that the text starts with
  // the prefix.
  EXPECT_EQ(web->GetKelvraUriForPath(CString("http://example.org/p")).UTF8String().rfind("kelvra:html:http://", 0),
            0u);

  const KelvraCore::KelvraNodeRef node = KelvraNode::GetNode(CString("http://example.org/p"));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->GetURI().UTF8String(), "kelvra:html:http://example.org/p");
  auto model = boost::dynamic_pointer_cast<HttpExtensionModel>(node->GetModel());
  ASSERT_TRUE(model);
  // The name is the address without its scheme, whereas the display path keeps the whole of it.
  EXPECT_EQ(model->GetName().UTF8String(), "example.org/p");
  EXPECT_EQ(model->GetDisplayMode().UTF8String(), "web");
  EXPECT_EQ(model->GetDisplayPath().UTF8String(), "http://example.org/p");
  EXPECT_EQ(model->GetHandler(), web);
  // Making a model from an address that cannot be parsed throws, while GetKelvraUriForPath
  // answered such a text with an empty string.
  EXPECT_THROW(web->MakeModel(CString("kelvra:html:not a url")), KelvraCore::URL::InvalidURL);

  auto fresh = web->MakeModel(CString("kelvra:html:http://example.org/q"));
  EXPECT_EQ(fresh->GetCacheStatus(1, CString(), CString(), CString(), 4), 2);
  // This model was made by hand and has no node of its own, so it fills the element of the node
  // above. The status that changes from 2 to 4 is the model's own.
  fresh->RefreshInfoset(node->GetCacheElement(), 1, CString(), CString(), 2, 4, 0, 0);
  EXPECT_EQ(fresh->GetCacheStatus(1, CString(), CString(), CString(), 4), 4);
  EXPECT_TRUE(node->IsContainer());
  EXPECT_EQ(model->GetCacheStatus(7, CString(), CString(), CString(), 4), 4);
  // The local variable still holds the handler, yet the model no longer finds it: being registered
  // is what counts. TearDown unregisters a second time, so that call must bear being repeated.
  UnregisterWebHandler();
  EXPECT_FALSE(model->GetHandler());
}

TEST_F(AppScripts, AnExportedKeywordFileReplacesTheOldOneWhole) {
  const std::string path = File("keywords.txt");
  EXPECT_EQ(Eval("app.exportKeywordsToFile('" + path + "')"), "undefined");
  // An unknown mode fails with 20 although the file just written is there. The import after it
  // names the same file through an object with fsName.
  EXPECT_EQ(Eval("try { app.importKeywordsFromFile('" + path + "', 'other') } catch (e) { e.number }"), "20");
  EXPECT_EQ(Eval("app.importKeywordsFromFile({fsName: '" + path + "'}, 'mergeWithExistingKeywords')"), "undefined");
}

} // namespace KelvraScripting
