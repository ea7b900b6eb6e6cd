//===- application/webpanels/PublishViews.cpp - The Export panel and the progress window =//

#include "application/webpanels/PublishViews.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/ExportServices.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenamePresetExecutor.h"
#include "application/rename/BatchRenamePresets.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/ExportServices.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/ShellLibraries.h"
#include "application/webpanels/PublishPanelMenu.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/PublishOperator.h"
#include "core/services/Operator.h"
#include "framework/docking/CTabDock.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/views/CBuilders.h"
#include "application/browser/WindowSidePanels.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Puts the movies' program sides into the application: an Export panel for each browser window and
// one shared progress window, with services backed by nodes, dialogs and operators. A job goes
// from a panel's movie through PanelServices to gProgressWindow, whose pane starts a
// PublishOperator; the operator's message returns in HandleOther, the renditions pass through
// PublishRenamer when a preset was chosen, and job events go back to the panels through
// BroadcastJobEvent. Panes exist only once built, so lookups can return null, and most take a flag
// that says whether to create what is missing.
constexpr const char kVimblePaneID[] = "Kelvra/PublishPane/PublishVimblePane";
constexpr const char kProgressPaneID[] = "PublishProgressVimblePane";
constexpr const char kProgressBoundsKey[] = "PublishProgressWindow";
// The largest signed 32-bit value, passed by PublishPanel for both coordinates of the last of its
// three points.
constexpr long kPanelUnbounded = 2147483647;
/// kWin_CanClose, kWin_CanMove and kWin_CanMinimize.
constexpr unsigned long kProgressFeatures = 67;

// The one progress window, owned here: made by GetPublishProgressWindow, deleted by
// DeletePublishProgressWindow and null in between.
PublishProgressWindow* gProgressWindow = nullptr;

// Turns a node that is not live into a null reference, so callers need a single test for both
// "unknown" and "gone".
KelvraCore::KelvraNodeRef LiveNodeOf(const std::string& uriOrPath) {
  KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(CString::FromUTF8(uriOrPath), CString());
  return node && node->IsLive() ? node : KelvraCore::KelvraNodeRef();
}

/// Renditions made a moment ago have no item data read yet, which the
/// rename reads where the core's readers are halted and would wait for
/// forever: it is asked for and waited for here, for a few seconds at most.
void WaitForItemData(const BatchRenameNodeList& nodes) {
  // All requests go out before the waiting starts, so the nodes share one wait instead of each
  // having its own.
  for (const KelvraCore::KelvraNodeRef& node : nodes)
    node->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityHigh, KelvraCore::kLevelUnlimited);
  const auto read = [&] {
    return std::all_of(nodes.begin(), nodes.end(), [](const KelvraCore::KelvraNodeRef& node) {
      return node->GetInfosetStatus(KelvraCore::kItemInfoset) == KelvraCore::kStatusGood;
    });
  };
  // At most 200 sleeps of 25 ms, about five seconds, during which the calling thread is blocked.
  // An empty list counts as read at once, and when the time runs out the function simply returns,
  // so the caller goes on without being told.
  for (int step = 0; step < 200 && !read(); ++step)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

/// The first browser window open.
BrowserWindow* FirstBrowserWindow() {
  if (PApplication* app = PApplication::Get())
    for (ShellDocument* document : app->BrowserDocuments())
      if (auto* doc = AsBrowserDocument(document); doc != nullptr && doc->GetWindow() != nullptr)
        return doc->GetWindow();
  return nullptr;
}

// The services keep a reference to the view and are stored in the view's own program, so the two
// end together. The view is still being constructed when this runs; only its reference is taken,
// and its window is asked for at each call.
PublishPanelServices PanelServices(Tarvo::CView& view) {
  PublishPanelServices services;
  services.resourcesFolder = &ResourcesFolder;
  services.revealFile = [&view](const std::string& path) {
    auto* window = dynamic_cast<BrowserWindow*>(view.GetWindow());
    KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(CString::FromUTF8(path), CString());
    // False when the view is not in a browser window or the path has no node; RevealNode runs only
    // when both are there.
    return window != nullptr && node && window->RevealNode(node, true, false);
  };
  services.batchRenamePresetNames = [] {
    std::vector<BatchRenamePresetInfo> presets;
    ListBatchRenamePresets(presets);
    std::vector<std::string> names;
    for (const BatchRenamePresetInfo& preset : presets)
      names.push_back(preset.displayName.UTF8String());
    return names;
  };
  services.metadataTemplateNames = []() -> std::optional<std::vector<std::string>> {
    std::vector<CString> names;
    // A library that does not start, or a result other than 0, gives nullopt, which keeps the pane
    // from sending a list; an empty list would be sent.
    if (!InitializeFileInfoLibrary() || FileInfoGetPresetList(names) != 0)
      return std::nullopt;
    std::vector<std::string> listed;
    for (const CString& name : names)
      listed.push_back(name.UTF8String());
    return listed;
  };
  services.runBatchRenameDialog = [] {
    // The dialog edits presets only: renaming is off and Cancel reads Close.
    InstallBatchRenameDialog();
    // Owned by the unique_ptr, so the window is destroyed on leaving, also when it turns out not
    // to be a BatchRenameDialog and nothing is run.
    std::unique_ptr<Tarvo::CWindow> made(Tarvo::MakeWindowFromResourceName("PBatchRenameDialog.yvo", GetAlertOwner()));
    if (auto* dialog = dynamic_cast<BatchRenameDialog*>(made.get())) {
      dialog->SetPresetEditingMode();
      dialog->UpdateControls(false);
      dialog->Run();
    }
  };
  services.askDeletePreset = [&view](const std::string& question) {
    AlertRequest request;
    request.owner = view.GetWindow();
    request.message = CString::FromUTF8(question);
    request.style = Tarvo::kAlertStyle_YesNo;
    request.key = "DNSADeleteExportPreset";
    return ShowDontShowAgainAlert(request);
  };
  services.sendJobToProgressWindow = [](const std::string& job) {
    PublishProgressWindow* window = GetPublishProgressWindow(true);
    // A collapsed window is left collapsed rather than opened in front of the user; the job is
    // handed over in either case.
    if (!window->IsCollapsed()) {
      window->OpenAndUpdate();
      window->Select();
    }
    window->AddPublishJobToQueue(job);
  };
  services.presetsFolder = [] { return AppSupportFilePath("Export Presets"); };
  services.modulesFolder = &GetExportPanelPreferencesFolder;
  return services;
}

class PublishVimblePaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  PublishVimblePaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PublishVimblePane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new PublishVimblePaneView(parent, view);
  }
};

class PublishPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  PublishPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("PublishPane") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    // The pointer's real type is not checked, so whoever loads the resource has to pass exactly a
    // PBrowserTabPanel pointer; MakePane casts to that base for this reason.
    auto* panel = static_cast<PBrowserTabPanel*>(view.ClientPointer());
    // The pane is built only inside a browser window and with its panel at hand; otherwise null is
    // returned and MakePane ends up without a pane.
    if (panel == nullptr || dynamic_cast<BrowserWindow*>(parent.GetWindow()) == nullptr)
      return nullptr;
    return new PublishPane(parent, view, *panel);
  }
};

// Asks the progress window first and then each window's Export panel, and stops at the first that
// is busy. Everything is looked up without creating it: a window or panel that was never made has
// no jobs.
bool ExportJobsRunning(const std::vector<ShellDocument*>& documents) {
  if (PublishProgressWindow* window = GetPublishProgressWindow(false); window != nullptr && window->HasPendingJobs())
    return true;
  for (ShellDocument* document : documents)
    if (auto* doc = AsBrowserDocument(document); doc != nullptr && doc->GetWindow() != nullptr)
      if (PublishPane* pane = GetWindowPublishPane(*doc->GetWindow(), false); pane != nullptr && pane->HasPendingJobs())
        return true;
  return false;
}

void CancelExportJobs() {
  if (PublishProgressWindow* window = GetPublishProgressWindow(false))
    window->CancelAllJobs();
}

} // namespace

void PublishToExportPanel(BrowserWindow& window, const CString& name, const CString& service,
                          const CString& kind, const KelvraCore::NodeList& nodes) {
  // Creates the panel if need be, since the files have to be stored in its program even when it
  // was never shown.
  PublishPane* pane = GetWindowPublishPane(window, true);
  PublishVimblePaneView* movie = pane != nullptr ? pane->GetVimblePane() : nullptr;
  if (movie == nullptr)
    return;
  std::vector<std::string> paths;
  // Null nodes are skipped. If none remains, AddFilesToPublish ignores the empty list, but the
  // panel still comes forward.
  for (const KelvraCore::KelvraNodeRef& node : nodes)
    if (node)
      paths.push_back(node->GetFilePath().UTF8String());
  movie->GetProgram().AddFilesToPublish(name.UTF8String(), service.UTF8String(), kind.UTF8String(), paths);
  // The files wait in the Export panel: it comes forward, in its side.
  const CString tab("publishTab");
  PBrowserTabHub* hub = window.GetTabHub();
  PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(tab) : nullptr;
  if (panel == nullptr)
    return;
  // A hidden panel is shown, and that is all; one already shown may lie behind other tabs, so it
  // is selected in the hub and then in its dock.
  if (!window.SidePanels().IsPanelShown(tab)) {
    window.SidePanels().ShowPanel(tab, true);
    return;
  }
  hub->SetSelectedTab(panel->Enclosure(), panel->Dock(), panel->Tab());
  if (Tarvo::CTabPane* pane = panel->Pane(); pane != nullptr && pane->Dock() != nullptr)
    pane->Dock()->SetSelectedTab(pane);
}

namespace {

PBrowserTabPanel* MakePublishPanel(PBrowserTabHub& hub) { return new PublishPanel(hub); }

} // namespace

// The progress window's movie pane --------------------------------------------------------------

class PublishProgressVimblePaneView : public VimblePaneView {
public:
  // Services() runs before fOperators is constructed. That works because its functions only
  // capture this and touch the members when called later; using fOperators directly in Services()
  // would not.
  explicit PublishProgressVimblePaneView(Tarvo::CView& parent)
      : VimblePaneView(parent, parent.Bounds(), Tarvo::kView_Bullseye, Tarvo::kBind_Sizeable,
                       Tarvo::CObjID(kProgressPaneID)),
        fProgram(*this, Services()) {
    GetMovie().SetHostCallback(
        [this](intptr_t context, const std::string& request) { return fProgram.HandleExternalCall(context, request); });
  }

  PublishProgressVimblePane& GetProgram() { return fProgram; }

  /// The operators' messages: a completed one hands its renditions back.
  bool HandleOther(const Tarvo::CMessage& message) override {
    const auto* node = dynamic_cast<const KelvraNodeMessage*>(&message);
    // Messages that are not node messages of this kind, or that carry no operator, belong to the
    // base class. Every operator message is consumed here, whatever its status.
    if (node == nullptr || node->Kind() != 2)
      return VimblePaneView::HandleOther(message);
    auto data = boost::dynamic_pointer_cast<KelvraCore::OperatorMessageData>(node->Notice());
    if (!data || !data->GetOperator())
      return VimblePaneView::HandleOther(message);
    auto publish = boost::dynamic_pointer_cast<KelvraCore::PublishOperator>(data->GetOperator());
    // Only a completed publish operator has its files read; the pairs are copied into plain
    // strings, since the program side does not know the core's types.
    if (publish && data->GetProcessingStatus() == kPublishOperatorCompleted) {
      std::vector<PublishAsset> assets;
      for (const auto& [source, rendition] : publish->GetPreparedFiles())
        assets.emplace_back(source.UTF8String(), rendition.UTF8String());
      fProgram.OnOperatorFinished(data->GetProcessingStatus(), assets);
    }
    // Dropped after the renditions were handed over. The list holds shared pointers, so this gives
    // up the pane's share in the operator.
    if (data->GetProcessingStatus() == kPublishOperatorCompleted)
      std::erase(fOperators, data->GetOperator());
    return true;
  }

private:
  PublishProgressServices Services() {
    PublishProgressServices services;
    services.resourcesFolder = &ResourcesFolder;
    services.lookupLiveFile = [](const std::string& url) {
      KelvraCore::KelvraNodeRef node = LiveNodeOf(url);
      return node ? node->GetFilePath().UTF8String() : std::string();
    };
    // Looks the nodes up again from the paths, so a file that went away since the first lookup is
    // left out. False when none is left or no operator could be made; PrepareFiles then answers
    // "false".
    services.startPublish = [this](const std::vector<std::string>& files, const KelvraCore::PublishOptions& options) {
      KelvraCore::NodeList nodes;
      for (const std::string& file : files)
        if (KelvraCore::KelvraNodeRef node = LiveNodeOf(file))
          nodes.push_back(node);
      if (nodes.empty())
        return false;
      auto op = KelvraCore::PublishOperator::Create(nodes, options, MakeMessengerCallback(this), 0, false);
      if (!op)
        return false;
      op->Start();
      fOperators.push_back(op);
      return true;
    };
    // More than a search: Choose also loads the preset for the coming run, which is why the
    // function below can ignore the preset name it is given.
    services.findRenamePreset = [this](const std::string& preset) { return fRenamer.Choose(preset); };
    services.runRenamePreset = [this](const std::string&, const std::vector<std::string>& files,
                                      std::function<void(const PublishRenamer::Renamed&)> completion) {
      return fRenamer.Run(files, std::move(completion));
    };
    services.broadcastJobEvent = &BroadcastJobEvent;
    services.revealPath = [](const std::string& path) {
      // Shown in a browser window; never opened.
      BrowserWindow* window = FirstBrowserWindow();
      KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(CString::FromUTF8(path), CString());
      if (window != nullptr && node)
        window->RevealNode(node, true, false);
    };
    services.stopOperators = [this] {
      // Goes over a copy, so a change to fOperators while an operator is being stopped cannot
      // invalidate the loop.
      for (const auto& op : std::vector<boost::shared_ptr<KelvraCore::Operator>>(fOperators))
        op->Stop();
    };
    return services;
  }

  // Declared before fProgram, whose services call into it, so it is built earlier and destroyed
  // later.
  PublishRenamer fRenamer;
  PublishProgressVimblePane fProgram;
  // The operators started and not yet reported complete; this is the list that stopOperators works
  // through.
  std::vector<boost::shared_ptr<KelvraCore::Operator>> fOperators;
};

// The job's batch-rename preset ---------------------------------------------------------------

PublishRenamer::PublishRenamer() = default;
PublishRenamer::~PublishRenamer() = default;

// Selects the preset for the next Run. The name has to equal the display name exactly, and the
// first match wins. Without a match no executor is left, so a later Run returns false.
bool PublishRenamer::Choose(const std::string& name) {
  // Finished executors are freed here, at the next choice, rather than when they end.
  std::erase_if(fRetired, [](const auto& executor) { return !executor->IsRunning(); });
  // An executor still at work is set aside instead of destroyed, so its rename can finish while a
  // new one is loaded.
  if (fExecutor && fExecutor->IsRunning())
    fRetired.push_back(std::move(fExecutor));
  fExecutor.reset();
  std::vector<BatchRenamePresetInfo> presets;
  ListBatchRenamePresets(presets);
  for (const BatchRenamePresetInfo& preset : presets)
    if (preset.displayName.UTF8String() == name) {
      fExecutor = std::make_unique<BatchRenamePresetExecutor>(preset);
      return true;
    }
  return false;
}

// True promises that the completion will be called; false means it will not, and the caller has to
// go on by itself. It is refused without a loaded preset, while a rename is running, and without a
// live file or an open browser window.
bool PublishRenamer::Run(const std::vector<std::string>& paths,
                         std::function<void(const Renamed&)> completion) {
  if (!fExecutor || !fExecutor->IsLoaded() || fExecutor->IsRunning())
    return false;
  BatchRenameNodeList nodes;
  for (const std::string& path : paths)
    if (KelvraCore::KelvraNodeRef node = LiveNodeOf(path))
      nodes.push_back(node);
  WaitForItemData(nodes);
  BrowserWindow* window = FirstBrowserWindow();
  if (nodes.empty() || window == nullptr)
    return false;
  // Stored before the executor starts, so that OnRenamed finds it however early it is called; a
  // failed start clears it again below.
  fCompletion = std::move(completion);
  // The renamer lives with the progress window, to the program's end.
  if (fExecutor->Run(window, nodes,
                     KelvraCore::MakeCallback(&OnRenamed,
                                              KelvraCore::UserDataRef(this, [](PublishRenamer*) {}))))
    return true;
  fCompletion = nullptr;
  return false;
}

// Static because the callback takes a plain function; the renamer comes back through the user
// data, which was wrapped with a deleter that does nothing, so the callback never owns it.
void PublishRenamer::OnRenamed(int32_t, int32_t, const KelvraCore::NoticeRef&,
                               const KelvraCore::UserDataRef& data) {
  auto* self = static_cast<PublishRenamer*>(data.get());
  Renamed renamed;
  if (self->fExecutor)
    for (const auto& [from, to] : self->fExecutor->GetRenameResults())
      if (from && to)
        renamed.emplace_back(from->GetFilePath().UTF8String(), to->GetFilePath().UTF8String());
  // Taken out of the member before it is called, so it runs at most once and may itself store a
  // new one. The member is set to null because a moved-from std::function has no guaranteed state.
  if (auto completion = std::move(self->fCompletion)) {
    self->fCompletion = nullptr;
    completion(renamed);
  }
}

// The Export movie's pane -----------------------------------------------------------------------

PublishVimblePaneView::PublishVimblePaneView(Tarvo::CView& parent, Tarvo::CExpressView& view)
    : VimblePaneView(parent, view), fProgram(*this, PanelServices(*this)) {
  GetMovie().SetHostCallback(
      [this](intptr_t context, const std::string& request) { return fProgram.HandleExternalCall(context, request); });
}

// The builder is made on the first call and lives to the program's end. Callers that drop the
// result, such as MakePane, call this just so that it exists.
Tarvo::CViewBuilderBase* PublishVimblePaneView::GetBuilder() {
  static PublishVimblePaneBuilder builder;
  return &builder;
}

void PublishVimblePaneView::DoShow() {
  VimblePaneView::DoShow();
  // Tried at every showing: it does nothing once the movie is loaded and tries again after a
  // failed load.
  fProgram.EnsureMovieLoaded();
}

// The Export panel's pane -----------------------------------------------------------------------

PublishPane::PublishPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

// Removes the listener only if InitializeView added it, so a pane that was never initialized
// leaves the list alone.
PublishPane::~PublishPane() {
  if (fListening)
    PPreferences::RemoveListener(this);
}

Tarvo::CViewBuilderBase* PublishPane::GetBuilder() {
  static PublishPaneBuilder builder;
  return &builder;
}

void PublishPane::InitializeView() {
  PBrowserTabPane::InitializeView();
  // Keeps a second initialization from adding the same listener twice, which the single removal in
  // the destructor would not undo.
  if (!fListening) {
    PPreferences::AddListener(this);
    fListening = true;
  }
}

// Searched anew on each call and null when the layout holds no such pane or one of another class;
// every caller tests for it.
PublishVimblePaneView* PublishPane::GetVimblePane() const {
  return dynamic_cast<PublishVimblePaneView*>(FindChildPane(Tarvo::CObjID(kVimblePaneID), true));
}

bool PublishPane::HasPendingJobs() const {
  PublishVimblePaneView* pane = GetVimblePane();
  return pane != nullptr && pane->GetProgram().HasPendingJobs();
}

bool PublishPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  if (message.ID() == ManageModulesCommand()) {
    // The command counts as handled even when there is no movie pane to pass it to.
    if (PublishVimblePaneView* pane = GetVimblePane())
      pane->GetProgram().RunPreferences();
    return true;
  }
  if (message.ID() == ExportProgressCommand()) {
    // Asked to create, the function does not return null, so the result needs no test.
    PublishProgressWindow* window = GetPublishProgressWindow(true);
    window->OpenAndUpdate();
    window->Select();
    window->ActivateAndFocus();
  }
  return PBrowserTabPane::HandleCommand(message);
}

bool PublishPane::HandleOther(const Tarvo::CMessage& message) {
  // Every preference message ends here, but only a change of the background colour leads to a
  // call; the movie gets both colours anew.
  if (dynamic_cast<const PrefMessage*>(&message) == nullptr)
    return PBrowserTabPane::HandleOther(message);
  if (message.ID() == PrefIDs::BackColorChanged())
    if (PublishVimblePaneView* pane = GetVimblePane())
      pane->GetProgram().SendPanelBackground();
  return true;
}

// The Export panel ------------------------------------------------------------------------------

PublishPanel::PublishPanel(PBrowserTabHub& hub)
    : PBrowserTabPanel(hub, "$$$/Kelvra/BrowserWindow/Export=Export", CString("publishTab"), Tarvo::CPointL(206, 96),
                       Tarvo::CPointL(206, 96), Tarvo::CPointL(kPanelUnbounded, kPanelUnbounded), 0, 1, 7, false, 0) {
  // Each panel holds one share in the common flyout menu, given back in the destructor; the two
  // calls have to stay paired, or the menu goes too early or never.
  AcquirePublishPanelMenu();
}

PublishPanel::~PublishPanel() { ReleasePublishPanelMenu(); }

Tarvo::CTabPane* PublishPanel::MakePane(Tarvo::CTabDock& dock) {
  // Both builders have to exist before the resource is read, because the layout names these panes
  // and they are made through their builders.
  PublishPane::GetBuilder();
  PublishVimblePaneView::GetBuilder();
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName("PublishPane.yvo", dock, static_cast<PBrowserTabPanel*>(this));
  if (auto* pane = dynamic_cast<PublishPane*>(built))
    return pane;
  // Reached when the resource gave another class of pane or none; deleting a null pointer does
  // nothing.
  delete built;
  return nullptr;
}

PublishPanelMenu* PublishPanel::GetFlyoutMenu() const { return GetPublishPanelMenu(); }

// The progress window ---------------------------------------------------------------------------

PublishProgressWindow::PublishProgressWindow()
    : Tarvo::CWindow(nullptr, Tarvo::kWin_Document, Tarvo::CFlags<unsigned long>(kProgressFeatures),
                     Tarvo::CWindowState(Tarvo::kMonitor_Main, Tarvo::CPointL(340, 290), Tarvo::CPointL(-50, -33)),
                     Tarvo::CObjID(), false) {
  // The window is owned by gProgressWindow, so it must not delete itself on closing and leave that
  // pointer dangling.
  SetAutoDelete(false);
}

PublishProgressWindow::~PublishProgressWindow() {
  // Closed here, while this class's overrides still answer: once the base destructor runs, a
  // virtual call would no longer reach DoDispose.
  Close();
  DestructWindow();
}

void PublishProgressWindow::DoBuild() {
  fPane = new PublishProgressVimblePaneView(*this);
  fPane->InitializeHierarchy();
  SetTitle(GetDialogTitle());
}

// Sets the pointer to null as well, because GetProgram takes a null fPane to mean "not built".
void PublishProgressWindow::DoDispose() {
  delete fPane;
  fPane = nullptr;
}

PublishProgressVimblePane* PublishProgressWindow::GetProgram() const {
  return fPane != nullptr ? &fPane->GetProgram() : nullptr;
}

void PublishProgressWindow::AddPublishJobToQueue(const std::string& job) {
  // Without a pane there is no movie to take the job, so the window is opened first; the program
  // is then tested again, and the job is passed on only if it is there.
  if (fPane == nullptr)
    OpenAndUpdate();
  if (PublishProgressVimblePane* program = GetProgram())
    program->AddPublishJobToQueue(job);
}

bool PublishProgressWindow::HasPendingJobs() const {
  const PublishProgressVimblePane* program = GetProgram();
  return program != nullptr && program->HasPendingJobs();
}

void PublishProgressWindow::CancelAllJobs() {
  if (PublishProgressVimblePane* program = GetProgram())
    program->StopAllOperators();
}

bool PublishProgressWindow::OpenAndUpdate() {
  // Opens the window once; a later call only redraws it, so this can be called for every job.
  if (!IsOpen())
    Open();
  InvalidateAll();
  return true;
}

void PublishProgressWindow::Show() {
  // The default size comes first, so that stored bounds can replace it; without preferences or a
  // stored entry it stands.
  Size(425, 350);
  if (PPreferences* prefs = GetPreferences())
    prefs->RestoreWindowBounds(CString(kProgressBoundsKey), *this, true, false);
  Tarvo::CWindow::Show();
}

void PublishProgressWindow::Hide() {
  // Saved before the base class hides the window, under the same key that Show reads.
  if (PPreferences* prefs = GetPreferences())
    prefs->SaveWindowBounds(CString(kProgressBoundsKey), *this);
  Tarvo::CWindow::Hide();
}

bool PublishProgressWindow::HandleCommand(const Tarvo::CCommandMessage& message) {
  // The close box only hides the window. The pane, its movie and the running operators stay, so
  // jobs go on and later ones find the movie loaded.
  if (message.ID() == Tarvo::kID_CloseBox.ID()) {
    Hide();
    return true;
  }
  return Tarvo::CWindow::HandleCommand(message);
}

PublishProgressWindow* GetPublishProgressWindow(bool create) {
  if (gProgressWindow == nullptr && create)
    gProgressWindow = new PublishProgressWindow();
  return gProgressWindow;
}

// Harmless without a window, and since the pointer is set to null, a later request to create makes
// a new one.
void DeletePublishProgressWindow() {
  delete gProgressWindow;
  gProgressWindow = nullptr;
}

// Browser windows -------------------------------------------------------------------------------

PublishPane* GetWindowPublishPane(BrowserWindow& window, bool create) {
  // Null when there is no panel and create is false, and also when the pane found is of another
  // class.
  return dynamic_cast<PublishPane*>(window.SidePanels().GetPublishPane(create));
}

// Works on a copy of the document list, so a window opened or closed while events go out does not
// disturb the loop. Panels are not created for it: one that does not exist yet simply misses the
// event.
void BroadcastJobEvent(const std::string& event) {
  if (PApplication* app = PApplication::Get())
    for (ShellDocument* document : std::vector<ShellDocument*>(app->BrowserDocuments()))
      if (auto* doc = AsBrowserDocument(document); doc != nullptr && doc->GetWindow() != nullptr)
        if (PublishPane* pane = GetWindowPublishPane(*doc->GetWindow(), false))
          if (PublishVimblePaneView* movie = pane->GetVimblePane())
            movie->GetProgram().SendJobEvent(event);
}

namespace {

// The first start's load of the first window's export services.
void LoadExportServices(ShellDocument* document) {
  auto* doc = AsBrowserDocument(document);
  if (doc == nullptr || doc->GetWindow() == nullptr)
    return;
  // Creates the panel and loads its movie before it is ever shown, so the movie can be ready by
  // the time files are added.
  if (PublishPane* pane = GetWindowPublishPane(*doc->GetWindow(), true))
    if (PublishVimblePaneView* movie = pane->GetVimblePane())
      movie->GetProgram().EnsureMovieLoaded();
}

void CloseAndDeleteProgressWindow() {
  // Hidden first because Hide stores the window's bounds, which deleting it alone would not do.
  if (PublishProgressWindow* window = GetPublishProgressWindow(false))
    window->Hide();
  DeletePublishProgressWindow();
}

} // namespace

namespace {

class ExportJobs final : public ExportServices {
public:
  // The qualification is needed: inside the class the plain name means this method, which takes
  // the same argument and would call itself.
  void LoadExportServices(ShellDocument* document) override { ::KelvraUI::LoadExportServices(document); }
  void DeleteExportProgressWindow() override { CloseAndDeleteProgressWindow(); }
  bool ExportJobsRunning(const std::vector<ShellDocument*>& documents) override {
    return ::KelvraUI::ExportJobsRunning(documents);
  }
  // Stops the operators but leaves the window in place; deleting it is the separate call above.
  void ExportQuitting() override { CancelExportJobs(); }
};

} // namespace

ExportServices& GetExportServices() {
  static ExportJobs services;
  return services;
}

// Creates both builders up front and registers the maker under "publishTab", the same tab name
// that PublishPanel is built with and PublishToExportPanel looks for; the three have to agree.
void InstallWebPanels() {
  InstallMoviePaneViews();
  PublishPane::GetBuilder();
  PublishVimblePaneView::GetBuilder();
  RegisterStandardPanelMaker("publishTab", &MakePublishPanel);
}

} // namespace KelvraUI
