//===- application/browser/tests/BrowserTestSupport.h ---------------------===//
//
// Browser documents over real folders in the test's private home, with
// preferences and a support folder of the test's own, the
// file-system extension registered, alerts recorded, one 1280 x 800
// monitor, the application object (alerts and posted messages need it)
// with window commands that record what they are asked, and a node
// adapter that answers counts, a selection and texts from its fields and
// records what it was asked to reveal.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_TESTS_BROWSERTESTSUPPORT_H
#define APPLICATION_BROWSER_TESTS_BROWSERTESTSUPPORT_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/SystemServices.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/WindowCommandServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/tests/BrowserServicesFake.h"
#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/menus/CMenuItem.h"
#include "framework/tests/WindowTestSupport.h"
#include "platform/app/PlatPreferences.h"
#include "platform/win/PlatWinTesting.h"

namespace KelvraUI::testing {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CString;

inline CString C(const std::string& text) { return CString::FromUTF8(text); }
inline std::string S(const CString& text) { return text.UTF8String(); }

/// Answers the node's capability with yes (or no), the infoset of the kind
/// loaded.
inline void Grant(const KelvraNodeRef& node, const char* capability, bool on = true,
                  int32_t kind = KelvraCore::kItemInfoset) {
  const CString none;
  node->GetCacheElement()->SetPropertyValue(kind, none, none, C(capability),
                                            KelvraCore::InfosetValue(on));
  node->GetCacheElement()->SetInfosetStatus(
      kind, none, none, KelvraCore::InfosetStatus(C("s"), KelvraCore::kStatusGood, 0));
}

/// The menu's items: "-" for a separator, else the text.
inline std::vector<std::string> MenuItemTexts(const Tarvo::CGroupItem* menu) {
  std::vector<std::string> out;
  for (unsigned long i = 0; menu != nullptr && i < menu->ItemCount(); ++i) {
    Tarvo::CMenuItem* item = menu->GetItem(i);
    out.push_back(dynamic_cast<Tarvo::CSeparatorItem*>(item) != nullptr ? "-"
                                                                        : S(item->GetText()));
  }
  return out;
}

class FakeAdapter : public BrowserNodeAdapter {
public:
  int32_t GetItemCount() override { return items; }
  int32_t GetSelectionCount() override { return static_cast<int32_t>(selection.size()); }
  int32_t GetHiddenItemCount() override { return hidden; }
  NodeList& GetSelection(bool) override { return selection; }
  KelvraNodeRef GetFirstSelectedNode() override {
    return selection.empty() ? KelvraNodeRef() : selection.front();
  }
  CString& GetStatusText() override { return activity; }
  bool GetStatusFlag() override { return quiet; }
  CString GetTypedText() override { return typed; }
  bool IsSelectionDirty() override { return dirty; }
  bool RevealNode(const KelvraNodeRef& node, bool, bool) override {
    revealed.push_back(node);
    return true;
  }
  void RevealNewNodes(const NodeList& nodes) override { groupSelections.push_back(nodes); }
  bool RevealNodes(const NodeList& nodes, bool select, bool) override {
    revealedLists.push_back(nodes);
    revealedSelected = select;
    return true;
  }
  // Layout, as the content pane keeps it.
  int32_t GetViewMode() override { return viewMode; }
  void SetViewMode(int32_t mode) override { viewMode = mode; }
  int32_t GetOrientation() override { return orientation; }
  void SetOrientation(int32_t o) override { orientation = o; }
  void GetThumbnailSizeRange(int32_t& min, int32_t& max) override { min = minSize, max = maxSize; }
  int32_t GetThumbnailSize() override { return size; }
  void SetThumbnailSize(int32_t s, bool) override { size = std::clamp(s, minSize, maxSize); }
  bool IsGridLocked() override { return gridLock; }
  void SetGridLock(bool on) override { gridLock = on; }
  bool IsThumbnailsOnly() override { return thumbnailsOnly; }
  void SetThumbnailsOnly(bool on) override { thumbnailsOnly = on; }
  void RebuildCells(bool) override { ++rebuilt; }
  void SetSortCriterionByKey(const CString& key, bool descending, bool) override {
    fSortCriterion.key = key;
    fSortReversed = descending;
  }

  int32_t items = 0, hidden = 0;
  NodeList selection;
  CString activity, typed;
  bool quiet = false, dirty = false;
  std::vector<KelvraNodeRef> revealed;
  std::vector<NodeList> groupSelections;
  std::vector<NodeList> revealedLists;
  bool revealedSelected = false;
  int32_t viewMode = 0, orientation = 2, size = 100, minSize = 33, maxSize = 640;
  bool gridLock = false, thumbnailsOnly = false;
  int32_t rebuilt = 0;
};

/// Window commands that record each call as one line, for the parts of
/// the program above the browser: "dialog NAME", "rotate ANGLE N",
/// "favorite URI", "details TITLE N", "finish keyword edit", "fullscreen
/// N", "refresh folders" (or "refresh folders force"), "reset folders",
/// "toggle player", "redraw collection lists", "editor N", "raw converter
/// N", "publish PRESET SERVICE TYPE N", "edit collection PATH" and "save
/// smart collection". A dialog and the full-screen preview open; the
/// player and a smart collection's edit do not. The rest do nothing and
/// answer false or empty; paste and the Cmd+D question are the window's.
class RecordedWindowCommands : public WindowCommandServices {
public:
  bool HandleTemplateCommand(BrowserWindow&, const Tarvo::CCommandMessage&) override { return false; }
  bool IsFavorite(const KelvraNodeRef&) override { return false; }
  bool FeedPreviewPanel(BrowserWindow&, bool, bool) override { return false; }
  CString CallingApplication() override { return CString(); }
  bool RunDialog(BrowserWindow&, const char* resource, bool) override {
    Record(std::string("dialog ") + resource);
    return true;
  }
  void RotateNodes(BrowserWindow&, const NodeList& nodes, int32_t angle) override {
    Record("rotate " + std::to_string(angle) + " " + std::to_string(nodes.size()));
  }
  void PublishNodes(BrowserWindow&, const CString& preset, const CString& service,
                    const CString& type, const NodeList& nodes) override {
    Record("publish " + S(preset) + " " + S(service) + " " + S(type) + " " +
           std::to_string(nodes.size()));
  }
  bool OpenFullScreenPreview(BrowserWindow&, const NodeList& items, const KelvraNodeRef&, bool,
                             const bool[5]) override {
    Record("fullscreen " + std::to_string(items.size()));
    return true;
  }
  void ToggleFavorite(BrowserWindow&, const KelvraNodeRef& node) override {
    Record("favorite " + (node ? S(node->GetURI()) : std::string()));
  }
  void ShowDetailsTable(BrowserWindow&, const CString& title,
                        const std::vector<CString>& rows) override {
    Record("details " + S(title) + " " + std::to_string(rows.size()));
  }
  void FinishKeywordEdit(BrowserWindow&, Tarvo::CPane&) override { Record("finish keyword edit"); }
  void RefreshFolderRows(BrowserWindow&, bool force) override {
    Record(force ? "refresh folders force" : "refresh folders");
  }
  void ResetClosedFolderRows(BrowserWindow&) override { Record("reset folders"); }
  bool TogglePreviewPlayer(BrowserWindow&) override {
    Record("toggle player");
    return false;
  }
  void RedrawCollectionLists(BrowserWindow&) override { Record("redraw collection lists"); }
  void RunRawConverterSession(BrowserWindow&, const NodeList& nodes, const OpenTarget&,
                              NodeList&) override {
    Record("raw converter " + std::to_string(nodes.size()));
  }
  void SendNodesToImageEditor(const NodeList& nodes) override {
    Record("editor " + std::to_string(nodes.size()));
  }
  bool EditSmartCollection(BrowserWindow&, const CString& path) override {
    Record("edit collection " + S(path));
    return false;
  }
  void SaveSearchAsSmartCollection(BrowserWindow&) override { Record("save smart collection"); }
  void OpenKeywordSearch(BrowserWindow&, const CString& keyword) override {
    Record("keyword search " + S(keyword));
  }
  void OpenMetadataSearch(BrowserWindow&) override { Record("metadata search"); }
  bool MakeCollection(BrowserWindow&, const NodeList& nodes, const CString& name) override {
    Record("collection " + S(name) + " " + std::to_string(nodes.size()));
    return false;
  }

  /// What was asked since the last take, oldest first.
  std::vector<std::string> Take() { return std::exchange(fRecords, {}); }

private:
  void Record(std::string line) { fRecords.push_back(std::move(line)); }
  std::vector<std::string> fRecords;
};

/// Counts the "Note/Target" broadcasts of one document.
class TargetCounter : public Tarvo::CListener {
public:
  void HandleBroadcast(const Tarvo::CBroadcast& b, Tarvo::CBroadcaster*) override {
    if (b.ID() == DocumentNotes::Target())
      ++targets;
  }
  int targets = 0;
};

class BrowserTest : public Tarvo::testing::WindowTest {
protected:
  void SetUp() override {
    UseOwnSettingFolders();
    Tarvo::testing::WindowTest::SetUp();
    if (IsSkipped())
      return;
    plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{
        Tarvo::testing::Monitor(0, 0, 1280, 800, 22, true, 0)});
    delete Tarvo::CDesktop::Get(false);
    desktop = Tarvo::CDesktop::Get(true);
    Tarvo::YvoRegisterClasses(); // as the program's entry does
    process = std::make_unique<PApplication>("com.tovik.KelvraBrowserTest");
    process->Services().SetWorkspaces(&GetBrowserWorkspaces());
    process->Services().SetSystem(&core);
    process->Services().SetWindowCommands(&windowCommands);
    process->Initialize();
    KelvraCore::RegisterFileSystemExtension();
    previous = Tarvo::CAlertPresenter::Install(&alerts);
    root = std::string(std::getenv("HOME")) + "/" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(root);
    process->SetRecentFolders({});
    KelvraCore::GetCacheRelay().SetCacheVolumeFull(false);
    // A new window applies the last workspace stored: every test starts
    // with none, so its windows open with the default layout.
    std::filesystem::remove_all(GetWorkspaceFolderPath(0));
    if (PPreferences* prefs = GetPreferences())
      prefs->SetLastButtonUsed(1, false);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // A test's own commands went with it.
      UseWindowCommands(windowCommands);
      for (auto& model : linkModels)
        model->Terminate();
      linkModels.clear();
      // What the test left for the main thread (core threads' notices
      // among it) runs while its windows are there; the closing's own
      // follows. None of it reaches the next test.
      RunLeftEvents();
      for (BrowserDocument* document : documents)
        delete document;
      documents.clear();
      RunLeftEvents();
      Tarvo::CAlertPresenter::Install(previous);
      KelvraCore::UnregisterFileSystemExtension();
      process.reset();
      std::filesystem::remove_all(root);
    }
    Tarvo::testing::WindowTest::TearDown();
    PutBackSettingFolders();
  }

  /// The browser's own calls, and its documents' host and services on the
  /// test's application object; without mainMenuBar, the process keeps no
  /// main menu bar (for a test that deletes the bar before the windows).
  void UseBrowserDocuments(bool mainMenuBar = true) {
    process->Documents().SetBrowser(&GetBrowserDocumentHost());
    process->Services().SetBrowser(mainMenuBar ? &GetBrowserServices() : &withoutMenuBar);
  }
  /// The windows' commands go to the given ones (the test's recording ones
  /// at the start and after the test).
  void UseWindowCommands(WindowCommandServices& commands) {
    process->Services().SetWindowCommands(&commands);
  }
  /// The application opens the program's browser documents on the paths
  /// and node URLs it is given, and asks the browser nothing else.
  void OpenBrowserDocuments() { process->Services().SetBrowser(&opening); }

  /// Preferences (under XDG_CONFIG_HOME) and the support folder (under
  /// XDG_DATA_HOME: presets, workspaces) are the program's, shared by every
  /// test it runs; each test gets fresh ones that go with it.
  void UseOwnSettingFolders() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    settingFolder = std::filesystem::temp_directory_path() /
                    (std::string(test->test_suite_name()) + "." + test->name() + ".settings");
    std::filesystem::remove_all(settingFolder);
    for (auto& [variable, previous] : settingVariables) {
      const char* value = std::getenv(variable);
      previous = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
      const std::filesystem::path folder = settingFolder / variable;
      std::filesystem::create_directories(folder);
      ::setenv(variable, folder.c_str(), 1);
    }
    // The preference store keeps a domain in memory once read: the last
    // test's values must not outlive its folder.
    plat::app::ForgetPreferences();
  }
  void PutBackSettingFolders() {
    for (const auto& [variable, previous] : settingVariables)
      previous ? ::setenv(variable, previous->c_str(), 1) : ::unsetenv(variable);
    std::filesystem::remove_all(settingFolder);
    plat::app::ForgetPreferences();
  }
  /// Runs the events queued for the main thread until none is left (a
  /// bound keeps one that queues itself again from holding the test).
  void RunLeftEvents() {
    for (int i = 0; i < 200000 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }

  std::string Folder(const std::string& name) {
    std::filesystem::create_directories(root + "/" + name);
    return root + "/" + name;
  }
  std::string File(const std::string& name, size_t bytes = 0) {
    std::ofstream(root + "/" + name) << std::string(bytes, 'x');
    return root + "/" + name;
  }
  KelvraNodeRef Node(const std::string& path) {
    KelvraNodeRef node = KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(C(path)));
    EXPECT_TRUE(node) << path;
    return node;
  }
  static NodeList Path(const KelvraNodeRef& node) { return NodeList{node}; }
  /// A symbolic link to target, as a folder's listing gives it: its node
  /// is the link, not what it points to. Item infoset read.
  KelvraNodeRef Link(const std::string& name, const std::string& target) {
    const std::string path = root + "/" + name;
    std::filesystem::create_symlink(target, path);
    const size_t slash = path.find_last_of('/');
    ZFileSpec spec;
    EXPECT_EQ(MakeNewParentObjectZFileSpec(ZFileSpec(C(path.substr(0, slash))),
                                           C(path.substr(slash + 1)), spec),
              0);
    auto model = boost::make_shared<KelvraCore::FileSystemModel>(spec, KelvraCore::URL(), 0);
    const CString uri = KelvraCore::MakeFileSystemUri(C(path));
    auto element =
        KelvraCore::CacheElement::Create(KelvraCore::FileSystemExtension::Instance(), uri, model);
    element->SetInterest(true);
    model->RegisterInterest(element);
    linkModels.push_back(model);
    KelvraNodeRef node = KelvraNode::MakeNodeForElement(
        uri, KelvraCore::FileSystemExtension::Instance(), 2, element, model);
    EXPECT_TRUE(node && node->IsLink()) << path;
    if (node)
      node->WaitForInfoset(KelvraCore::kItemInfoset);
    return node;
  }

  /// An open document on the folder, with a fake adapter at index 1 in
  /// place of its content pane's.
  BrowserDocument* Open(const std::string& folder) {
    auto* document = new BrowserDocument(process->Services(), Path(Node(folder)), 0);
    documents.push_back(document);
    document->Open();
    adapters.push_back(std::make_unique<FakeAdapter>());
    document->GetWindow()->UnregisterNodeAdapter(1);
    EXPECT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, adapters.back().get()));
    return document;
  }
  /// Brings the named panel's tab to the front of its dock; a window opens
  /// with the default workspace, where a dock shows only one of its panels.
  static void BringTabToFront(BrowserDocument* document, const char* name) {
    PBrowserTabHub* hub = GetOrCreateTabHub(document);
    PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(C(name)) : nullptr;
    ASSERT_NE(panel, nullptr) << name;
    ASSERT_NE(panel->Pane(), nullptr) << name << " is in no dock";
    panel->Pane()->Select();
  }
  FakeAdapter& AdapterOf(BrowserDocument* document) {
    return *static_cast<FakeAdapter*>(document->GetWindow()->GetNodeAdapter());
  }
  std::string LeafPath(BrowserDocument* document) {
    KelvraNodeRef leaf = document->GetLeaf();
    return leaf ? S(leaf->GetFilePath()) : std::string();
  }
  /// The alerts' messages (their beeps left out).
  std::vector<std::string> Alerts() const {
    std::vector<std::string> out;
    for (const Tarvo::CRecordingPresenter::Entry& entry : alerts.Entries())
      if (!entry.beep)
        out.push_back(S(entry.message));
    return out;
  }
  size_t AlertCount() const { return Alerts().size(); }

  std::filesystem::path settingFolder;
  std::pair<const char*, std::optional<std::string>> settingVariables[2] = {
      {"XDG_CONFIG_HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
  std::unique_ptr<PApplication> process;
  RecordedWindowCommands windowCommands;
  /// The core counts as started; nothing starts or stops it.
  struct StartedCore : SystemServices {
    bool StartCore() override { return true; }
    void StopCore() override {}
  } core;
  struct : BrowserWindowServices {
    Tarvo::CMenuBar* MakeMainMenuBar(const ApplicationServices&) override { return nullptr; }
  } withoutMenuBar;
  struct : FakeBrowserServices {
    ShellDocument* OpenBrowserDocument(const ApplicationServices& services, BrowserTarget,
                                       const Tarvo::CString& uri) override {
      return KelvraUI::OpenBrowserDocument(
          services, KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(uri)});
    }
  } opening;
  Tarvo::CRecordingPresenter alerts;
  Tarvo::CAlertPresenter* previous = nullptr;
  std::string root;
  std::vector<BrowserDocument*> documents;
  std::vector<std::unique_ptr<FakeAdapter>> adapters;
  std::vector<boost::shared_ptr<KelvraCore::FileSystemModel>> linkModels; // of Link's nodes
};

} // namespace KelvraUI::testing

#endif
