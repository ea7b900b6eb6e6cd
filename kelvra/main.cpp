//===- kelvra/main.cpp - The Kelvra program -------------------------------===//
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/EarlyFolderListing.h"
#include "application/browser/HandleOpenRequest.h"
#include "application/browser/WindowCommandServices.h"
#include "application/browser/WindowDialogs.h"
#include "application/content/KelvraTaskStack.h"
#include "application/dialogs/GloamOperations.h"
#include "application/dialogs/FileTaskProgress.h"
#include "application/dialogs/ImageEditorHandOver.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/RenameFolderTask.h"
#include "application/dialogs/RotateTask.h"
#include "application/dialogs/ShowDetailsDialog.h"
#include "application/dialogs/VideoMemoryCheck.h"
#include "application/find/FindServices.h"
#include "application/find/PSearchDialog.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/FoldersList.h"
#include "application/panels/PKeywordsPane.h"
#include "application/panels/PlacesList.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"
#include "application/panels/TextTemplates.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/preview/PresentationDocuments.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CoreNotifications.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/webpanels/PublishViews.h"
#include "application/webpanels/RequestManager.h"
#include "core/nodes/Callback.h"
#include "core/cache/KelvraNode.h"
#include "core/startup/CoreStartup.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/TarvoMain.h"
#include "kelvra/ThumbnailMenus.h"
#include "scripting/host/HostDialogScripts.h"
#include "scripting/host/OSWendlinScriptUI.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/TarvoWendlinScriptUI.h"
#include "scripting/model/ObjectModel.h"
#include "scripting/model/ScriptExtension.h"

namespace {

/// What the browser window's commands hand to the dialogs, the side
/// panels, the Metadata panel, the Preview panel, the full-screen preview,
/// the Export panel, Find and the scripting host.
class ProgramWindowCommands final : public KelvraUI::WindowCommandServices {
public:
  using BrowserWindow = KelvraUI::BrowserWindow;
  using NodeList = KelvraCore::NodeList;
  using NodeRef = KelvraCore::KelvraNodeRef;

  // The unnamed last argument is not used; the resource name alone picks the dialog.
  bool RunDialog(BrowserWindow& window, const char* resource, bool) override {
    return KelvraUI::RunWindowDialog(window, resource);
  }
  void RotateNodes(BrowserWindow& window, const NodeList& nodes, int32_t angle) override {
    // The task is handed to the undo stack instead of being run directly, so the stack carries it
    // out. It takes its operators from the window's own services.
    KelvraUI::GetUndoStack().Do(
        new KelvraUI::RotateTask(window.GetServices().Operators(), nodes, angle, false));
  }
  void PublishNodes(BrowserWindow& window, const Tarvo::CString& preset,
                    const Tarvo::CString& service, const Tarvo::CString& type,
                    const NodeList& nodes) override {
    KelvraUI::PublishToExportPanel(window, preset, service, type, nodes);
  }
  bool HandleTemplateCommand(BrowserWindow& window, const Tarvo::CCommandMessage& msg) override {
    // Only the command's ID is passed on. The result goes back to the window, which learns from it
    // whether the command was dealt with here.
    return KelvraUI::HandleMetadataTemplateCommand(&window, msg.ID());
  }
  bool OpenFullScreenPreview(BrowserWindow& window, const NodeList& items, const NodeRef& start,
                             bool, const bool[5]) override {
    // The unnamed bool and the array of five flags are dropped; the items and the starting node
    // alone shape the preview.
    return KelvraUI::ShowItemsFullScreen(window, items, start);
  }
  void ToggleFavorite(BrowserWindow&, const NodeRef& node) override {
    // The favourites belong to the model and not to a window, so the window is not used.
    KelvraUI::PlacesModel::ToggleFavoriteOfExisting(node);
  }
  bool IsFavorite(const NodeRef& node) override {
    return KelvraUI::PlacesModel::IsShownFavorite(node);
  }
  void ShowDetailsTable(BrowserWindow& window, const Tarvo::CString& title,
                        const std::vector<Tarvo::CString>& rows) override {
    // The title and the rows are the only parts that vary between calls; the empty string, the
    // ones and the false are the same for every table shown this way.
    KelvraUI::RunShowDetailsDialog(&window, title, Tarvo::CString(), 1, {rows}, {1}, false);
  }
  void FinishKeywordEdit(BrowserWindow&, Tarvo::CPane& pane) override {
    KelvraUI::FinishKeywordEditing(pane);
  }
  void RefreshFolderRows(BrowserWindow& window, bool force) override {
    // The folders list is looked up on each call, and a window without one is left alone, so
    // callers need not test for the panel first.
    if (KelvraUI::FoldersList* folders = KelvraUI::FindFoldersList(window))
      folders->RefreshOpenRows(force);
  }
  void ResetClosedFolderRows(BrowserWindow& window) override {
    // The counterpart of RefreshFolderRows for closed rows, with the same silent return when the
    // window has no folders list.
    if (KelvraUI::FoldersList* folders = KelvraUI::FindFoldersList(window))
      folders->ResetClosedRows();
  }
  bool TogglePreviewPlayer(BrowserWindow& window) override {
    return KelvraUI::PlayOrPausePreviewPanel(window);
  }
  bool FeedPreviewPanel(BrowserWindow& window, bool, bool force) override {
    // The first flag is ignored; only force reaches the panel.
    return KelvraUI::ShowSelectionInPreviewPanel(window, force);
  }
  void RedrawCollectionLists(BrowserWindow& window) override {
    // The list is found afresh in the given window, so each call redraws that window's list only.
    if (KelvraUI::PlacesList* places = KelvraUI::FindPlacesList(window))
      places->RedrawView(false);
  }
  void RunRawConverterSession(BrowserWindow& window, const NodeList& nodes,
                              const KelvraUI::OpenTarget& target, NodeList& deletions) override {
    // The session talks to scripts through this window's services. The caller's deletions list is
    // passed by reference, so what the session adds to it comes back to the window.
    KelvraUI::RunGloamSession(window.GetServices().DialogScripting(), nodes, target, deletions);
  }
  // The answer comes from the scripting host and not from a window: it is the last sender at the
  // time of the call, so it can change between two calls.
  Tarvo::CString CallingApplication() override { return KelvraScripting::GetLastSender(); }
  void SendNodesToImageEditor(const NodeList& nodes) override {
    // The hand-over needs the host's dialog scripts, the same object that ProgramServices gives
    // the application.
    KelvraUI::OpenInImageEditor(&KelvraScripting::GetHostDialogScripts(), nodes, nullptr);
  }
  bool EditSmartCollection(BrowserWindow& window, const Tarvo::CString& path) override {
    return KelvraUI::RunEditSmartCollection(&window, path);
  }
  void SaveSearchAsSmartCollection(BrowserWindow& window) override {
    KelvraUI::SaveWindowSearchAsSmartCollection(window);
  }
  void OpenKeywordSearch(BrowserWindow& window, const Tarvo::CString& keyword) override {
    KelvraUI::OpenKeywordSearch(window, keyword);
  }
  void OpenMetadataSearch(BrowserWindow& window) override { KelvraUI::OpenMetadataSearch(window); }
  bool MakeCollection(BrowserWindow& window, const NodeList& nodes,
                      const Tarvo::CString& name) override {
    // The nodes are copied into the list type that the collection code takes, so the caller's list
    // is not changed. The document is the window's current one at the time of the call.
    return KelvraUI::MakeCollectionForDocument(
        window.GetDocument(), KelvraUI::CinemaNodeList(nodes.begin(), nodes.end()), name, true);
  }
};

/// The hosts of the documents the application drives: the browser's, the
/// presentations', the dialogs', and the scripts' on top of the program's
/// script events; the shell's own commands.
const KelvraUI::DocumentHost& ProgramDocuments() {
  // The order of these statics matters: scripts is built on events, and documents takes the
  // address of scripts. Static objects are destroyed in reverse, so each one outlives those that
  // refer to it.
  static KelvraScripting::BrowserScriptEvents events;
  static KelvraScripting::ScriptingDocuments scripts(events);
  // The hosts go in by position, in the order browser, presentations, scripts, dialogs. Swapping
  // two pointers of the same type would still compile.
  static const KelvraUI::DocumentHost documents(&KelvraUI::GetBrowserDocumentHost(), &KelvraUI::GetPresentationHost(),
                                                &scripts, &KelvraUI::GetOperationWindowHost());
  return documents;
}

/// The services the application asks for: the scripting host's, the
/// export's, the dialogs' with their operator runners, the preview
/// browser's item actions and the presentations' view choice, the
/// browser's and its workspaces, the Preview panels', the remote-panel
/// server's, the favourites', what the content pane asks above it (the
/// side panels' display templates among them) and the window commands;
/// the system's are the shell's own.
const KelvraUI::ApplicationServices& ProgramServices() {
  // Declared before services so that it is built first and destroyed last; as a local without
  // static it would be gone once this function returned.
  static ProgramWindowCommands windowCommands;
  // The getters run once, on the first call, and later calls return the same object. Named
  // initialisers must follow the order in which the struct declares its fields, so a new service
  // goes in at its declared place and not simply at the end.
  static const KelvraUI::ApplicationServices services({
      .scripts = KelvraScripting::GetScriptingServices(),
      .exports = KelvraUI::GetExportServices(),
      .dialogs = KelvraUI::GetDialogServices(),
      .browser = KelvraUI::GetBrowserServices(),
      .remotePanels = KelvraUI::GetRemotePanelServices(),
      .favorites = KelvraUI::GetFavoritesServices(),
      .workspaces = KelvraUI::GetBrowserWorkspaces(),
      .previewPanels = KelvraUI::GetPreviewPanelServices(),
      .previewItems = KelvraUI::GetPreviewItemActions(),
      .previewViews = KelvraUI::GetPreviewViewChoice(),
      .operators = KelvraUI::GetOperatorRunners(),
      .keywordEdits = KelvraUI::GetKeywordEditServices(),
      .metadataFields = KelvraUI::GetMetadataFieldServices(),
      .developSettings = KelvraUI::GetDevelopSettingsServices(),
      .fileInfo = KelvraUI::GetFileInfoServices(),
      .thumbnailMenus = KelvraUI::GetThumbnailMenuServices(),
      .displayTemplates = KelvraUI::GetDisplayTemplateServices(),
      .fileTasks = KelvraUI::GetFileTaskServices(),
      .folderRenames = KelvraUI::GetFolderRenameServices(),
      .windowCommands = windowCommands,
      .dialogScripts = KelvraScripting::GetHostDialogScripts(),
      .renameSettings = KelvraUI::GetRenameSettingsServices(),
      .modelRenames = KelvraScripting::GetScriptModelRenames(),
      .preferencesDialogs = KelvraScripting::GetPreferencesDialogObjects(),
  });
  return services;
}

/// The application, which lists the folder of the command line early
/// (EarlyFolderListing.h) until its start is done.
class KelvraApplication final : public KelvraUI::PApplication {
public:
  using PApplication::PApplication;

  void Initialize() override {
    // The base class comes first; the early listing starts only after it, with the arguments the
    // application holds.
    PApplication::Initialize();
    fEarlyListing.Start(GetArgc(), GetArgv());
  }

  bool RunStart() override {
    const bool started = PApplication::RunStart();
    // The listing ends whether the start succeeded or failed. The result is kept in a variable
    // because End has to come after the base's start and before the return.
    fEarlyListing.End();
    return started;
  }

  /// Before the core stops, when the start did not get as far.
  void Exit() override {
    // After a start that ran to its end this is the second call of End, so End must bear being
    // called again. It stands before the base's Exit, while what the base tears down is still
    // there.
    fEarlyListing.End();
    PApplication::Exit();
  }

private:
  // Being a member, it lives exactly as long as the application and is destroyed before the base
  // class part.
  KelvraUI::EarlyFolderListing fEarlyListing;
};

} // namespace

// The calls up to TarvoMain run one after the other on the main thread, before an application
// object exists.
int main(int argc, char** argv) {
  // Before the toolkit and the platform start their threads.
  KelvraCore::KeepOneHeapArena();
  // The parts register themselves before TarvoMain, so that they are in place by the time the
  // application is created. A new part's install call belongs in this block for the same reason.
  KelvraUI::InstallDialogs();
  KelvraUI::InstallBatchRename();
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraUI::InstallPreviewPanels();
  KelvraUI::InstallWebPanels();
  KelvraUI::InstallPresentationDocuments();
  KelvraUI::InstallFind();
  // Script UI draws native widgets through the platform Wendlin object.
  KelvraScripting::SetScriptUIMakers(&KelvraScripting::MakeOSWendlinScriptUI,
                                     &KelvraScripting::MakeTarvoWendlinScriptUI);
  // The script object model is installed after the makers of script UI and still ahead of the
  // application.
  KelvraScripting::InstallScriptObjectModel();
  // TarvoMain gets a function that makes the application, not the application itself, so the
  // toolkit decides when it is built. The lambda captures nothing. What TarvoMain returns is the
  // exit code of the program.
  return Tarvo::TarvoMain(argc, argv, []() -> Tarvo::CApplication* {
    // The documents and services are asked for inside the lambda, so their statics are built at
    // this moment, after the install calls above, and not when main begins.
    return new KelvraApplication(nullptr, ProgramDocuments(), ProgramServices());
  });
}
