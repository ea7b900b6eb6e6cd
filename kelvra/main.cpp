//===- kelvra/main.cpp - The Kelvra program -------------------------------===//
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/HandleOpenRequest.h"
#include "application/browser/WindowCommandServices.h"
#include "application/content/BrowserPane.h"
#include "application/content/KelvraTaskStack.h"
#include "application/dialogs/BuildCacheOptionsDialog.h"
#include "application/dialogs/GloamOperations.h"
#include "application/dialogs/ImageEditorHandOver.h"
#include "application/dialogs/InputDialog.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/dialogs/ResetDialog.h"
#include "application/dialogs/RotateTask.h"
#include "application/dialogs/ShowDetailsDialog.h"
#include "application/dialogs/VideoMemoryCheck.h"
#include "application/find/FindServices.h"
#include "application/find/FixCollectionDialog.h"
#include "application/find/PSearchDialog.h"
#include "application/metadatapanel/PCreateTemplateDialog.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/FoldersList.h"
#include "application/panels/PKeywordsList.h"
#include "application/panels/PKeywordsPane.h"
#include "application/panels/PlacesList.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/preview/PresentationDocuments.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenamePreview.h"
#include "application/shell/CoreNotifications.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/webpanels/PublishViews.h"
#include "application/webpanels/RequestManager.h"
#include "core/nodes/Callback.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/startup/CoreStartup.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/TarvoMain.h"
#include "kelvra/ThumbnailMenus.h"
#include "scripting/host/HostDialogScripts.h"
#include "scripting/host/OSWendlinScriptUI.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/TarvoWendlinScriptUI.h"
#include "scripting/model/ObjectModel.h"

namespace {

/// The Keywords panel queues its edits in the process's metadata edit
/// queue and asks the Metadata panel's write check.
class KeywordEdits final : public KelvraUI::KeywordEditServices {
public:
  void AddKeyword(const Node& node, const Tarvo::CString& name, const Tarvo::CString& path,
                  bool writeHierarchical, const Tarvo::CString& outputDelimiter,
                  bool readHierarchical) override {
    if (node)
      Queue().AddKeyword(node, name, path, writeHierarchical, outputDelimiter, readHierarchical);
  }
  void RemoveKeyword(const Node& node, const Tarvo::CString& name, const Tarvo::CString& path,
                     bool writeHierarchical, const std::vector<Tarvo::CString>& inputDelimiters,
                     bool readHierarchical) override {
    if (node)
      Queue().RemoveKeyword(node, name, path, writeHierarchical, inputDelimiters, readHierarchical);
  }
  void SetProperty(const Node& node, const Tarvo::CString& ns, const Tarvo::CString& property,
                   const Tarvo::CString& value) override {
    if (node)
      Queue().SetProperty(node, ns, property, value);
  }
  void ScheduleCommit(KelvraUI::BrowserWindow* window) override { Queue().ScheduleCommit(window); }
  bool HasPendingEdits() override { return Queue().HasQueuedEdits(); }
  int WriteCheck(KelvraUI::BrowserWindow* window) override { return KelvraUI::CheckMetadataWrite(window); }

private:
  static KelvraUI::PendingMetadataEdits& Queue() { return KelvraUI::PendingMetadataEdits::GetInstance(); }
};

/// What the browser window's commands hand to the dialogs, the side
/// panels, the Metadata panel, the Preview panel, the full-screen preview,
/// the Export panel, Find and the scripting host.
class ProgramWindowCommands final : public KelvraUI::WindowCommandServices {
public:
  using BrowserWindow = KelvraUI::BrowserWindow;
  using NodeList = KelvraCore::NodeList;
  using NodeRef = KelvraCore::KelvraNodeRef;

  bool RunDialog(BrowserWindow& window, const char* resource, bool) override {
    const std::string_view name(resource);
    if (name == "PSearchDialog.yvo")
      return KelvraUI::RunSearchDialog(&window);
    if (name == "FixCollectionDialog.yvo")
      return KelvraUI::RunFixCollectionDialog(&window);
    using Runner = void (*)(BrowserWindow&);
    static constexpr std::pair<std::string_view, Runner> kDialogs[] = {
        {"BuildCacheOptionsDialog.yvo",
         [](BrowserWindow& w) { KelvraUI::RunBuildCacheOptionsDialog(&w); }},
        {"PBatchRenameDialog.yvo", [](BrowserWindow& w) { KelvraUI::RunBatchRenameDialog(&w); }},
        {"PPreferencesDialog.yvo", [](BrowserWindow& w) { KelvraUI::RunPreferencesDialog(&w); }},
        {"PCreateTemplateDialog.yvo",
         [](BrowserWindow& w) { KelvraUI::RunMetadataTemplateDialog(&w, nullptr); }},
        {"SaveWorkspaceDialog.yvo",
         [](BrowserWindow& w) { Tarvo::RunWindowFromResourceName("SaveWorkspaceDialog.yvo", &w); }},
        {"DeleteWorkspaceDialog.yvo",
         [](BrowserWindow& w) {
           Tarvo::RunWindowFromResourceName("DeleteWorkspaceDialog.yvo", &w);
         }},
    };
    for (const auto& [dialog, run] : kDialogs)
      if (dialog == name) {
        run(window);
        return true;
      }
    return false;
  }
  void RotateNodes(BrowserWindow&, const NodeList& nodes, int32_t angle) override {
    KelvraUI::GetUndoStack().Do(new KelvraUI::RotateTask(nodes, angle, false));
  }
  void PublishNodes(BrowserWindow& window, const Tarvo::CString& preset,
                    const Tarvo::CString& service, const Tarvo::CString& type,
                    const NodeList& nodes) override {
    KelvraUI::PublishToExportPanel(window, preset, service, type, nodes);
  }
  bool HandleTemplateCommand(BrowserWindow& window, const Tarvo::CCommandMessage& msg) override {
    return KelvraUI::HandleMetadataTemplateCommand(&window, msg.ID());
  }
  bool OpenFullScreenPreview(BrowserWindow& window, const NodeList& items, const NodeRef& start,
                             bool, const bool[5]) override {
    return KelvraUI::ShowItemsFullScreen(window, items, start);
  }
  void ToggleFavorite(BrowserWindow&, const NodeRef& node) override {
    if (KelvraUI::PlacesModel* places = KelvraUI::PlacesModel::Existing())
      places->ToggleFavorite(node);
  }
  bool IsFavorite(const NodeRef& node) override {
    KelvraUI::PlacesModel* places = KelvraUI::PlacesModel::Existing();
    if (places == nullptr || !node)
      return false;
    const Tarvo::CString uri = node->GetURI();
    return places->HasPlace(uri) && places->IndexOfPlace(KelvraUI::PlacesModel::kHidden, uri) < 0;
  }
  void ShowDetailsTable(BrowserWindow& window, const Tarvo::CString& title,
                        const std::vector<Tarvo::CString>& rows) override {
    KelvraUI::RunShowDetailsDialog(&window, title, Tarvo::CString(), 1, {rows}, {1}, false);
  }
  void FinishKeywordEdit(BrowserWindow&, Tarvo::CPane& pane) override {
    auto* keywords = dynamic_cast<KelvraUI::PKeywordsPane*>(&pane);
    KelvraUI::PKeywordsList* list = keywords != nullptr ? keywords->GetKeywordsList() : nullptr;
    if (list != nullptr && list->IsEditing())
      list->EndEditing(nullptr, false);
  }
  void RefreshFolderRows(BrowserWindow& window, bool force) override {
    if (KelvraUI::FoldersList* folders = KelvraUI::FindFoldersList(window))
      folders->RefreshOpenRows(force);
  }
  void ResetClosedFolderRows(BrowserWindow& window) override {
    if (KelvraUI::FoldersList* folders = KelvraUI::FindFoldersList(window))
      folders->ResetClosedRows();
  }
  bool TogglePreviewPlayer(BrowserWindow& window) override {
    return KelvraUI::PlayOrPausePreviewPanel(window);
  }
  bool FeedPreviewPanel(BrowserWindow& window, bool, bool force) override {
    return KelvraUI::ShowSelectionInPreviewPanel(window, force);
  }
  void RedrawCollectionLists(BrowserWindow& window) override {
    if (KelvraUI::PlacesList* places = KelvraUI::FindPlacesList(window))
      places->RedrawView(false);
  }
  void RunRawConverterSession(BrowserWindow&, const NodeList& nodes,
                              const KelvraUI::OpenTarget& target, NodeList& deletions) override {
    KelvraCommon::GloamParams params;
    params.kind = target.kind;
    params.presetName = target.name;
    params.option = target.editorMissing;
    KelvraUI::ApplyGloamSettings(std::vector<NodeRef>(nodes.begin(), nodes.end()), params,
                                 deletions);
  }
  Tarvo::CString CallingApplication() override { return KelvraScripting::GetLastSender(); }
  void SendNodesToImageEditor(const NodeList& nodes) override {
    KelvraUI::OpenInImageEditor(nodes, nullptr);
  }
  bool EditSmartCollection(BrowserWindow& window, const Tarvo::CString& path) override {
    return KelvraUI::RunEditSmartCollection(&window, path);
  }
  void SaveSearchAsSmartCollection(BrowserWindow& window) override {
    KelvraUI::SaveWindowSearchAsSmartCollection(window);
  }
};

/// The browser's document and thumbnail events reach the scripts' event
/// handlers, at location "document".
class ScriptEvents final : public KelvraUI::ScriptEventHost {
public:
  bool DocumentEvent(KelvraUI::ShellDocument* document, const char* event) override {
    const int32_t kind = KindOf(event);
    KelvraUI::BrowserDocument* browser = KelvraUI::AsBrowserDocument(document);
    return kind != 0 && browser != nullptr &&
           KelvraScripting::DispatchDocumentEvent(browser, kind, kDocumentLocation, {}, nullptr);
  }
  bool ThumbnailEvent(const KelvraCore::KelvraNodeRef& node, KelvraUI::ShellDocument* document,
                      const char* event, const Tarvo::CString& appPath) override {
    const int32_t kind = KindOf(event);
    if (kind == 0 || !node)
      return false;
    KelvraScripting::EventProperties extra;
    if (!appPath.IsEmpty())
      extra[Tarvo::CString("appPath")] = appPath;
    return KelvraScripting::DispatchThumbnailEvent(node, KelvraUI::AsBrowserDocument(document), kind,
                                                   kDocumentLocation, extra, nullptr);
  }

private:
  static constexpr int32_t kDocumentLocation = 2;
  static int32_t KindOf(const char* event) {
    using KelvraScripting::EventKindName;
    for (int32_t kind = 1; EventKindName(kind) != nullptr; ++kind)
      if (std::string(EventKindName(kind)) == event)
        return kind;
    return 0;
  }
};

/// The hosts of the documents the application drives: the browser's, the
/// presentations', the dialogs', and the scripts' on top of the program's
/// script events; the shell's own commands.
const KelvraUI::DocumentHost& ProgramDocuments() {
  static ScriptEvents events;
  static KelvraScripting::ScriptingDocuments scripts(events);
  static const KelvraUI::DocumentHost documents(&KelvraUI::GetBrowserDocumentHost(), &KelvraUI::GetPresentationHost(),
                                                &scripts, &KelvraUI::GetOperationWindowHost());
  return documents;
}

/// The services the application asks for: the scripting host's, the
/// export's, the dialogs' with their operator runners, the preview
/// browser's item actions and the presentations' view choice, the
/// browser's and its workspaces, the Preview panels', the remote-panel
/// server's, the favourites', what the content pane asks above it and the
/// window commands; the system's are the shell's own.
const KelvraUI::ApplicationServices& ProgramServices() {
  static const KelvraUI::ApplicationServices services = [] {
    KelvraUI::ApplicationServices s(&KelvraScripting::GetScriptingServices(), &KelvraUI::GetExportServices(),
                                    &KelvraUI::GetDialogServices(), &KelvraUI::GetBrowserServices());
    s.SetRemotePanels(&KelvraUI::GetRemotePanelServices());
    s.SetFavorites(&KelvraUI::GetFavoritesServices());
    s.SetWorkspaces(&KelvraUI::GetBrowserWorkspaces());
    s.SetPreviewPanels(&KelvraUI::GetPreviewPanelServices());
    s.SetPreviewItems(&KelvraUI::GetPreviewItemActions());
    s.SetPreviewViews(&KelvraUI::GetPreviewViewChoice());
    s.SetOperators(&KelvraUI::GetOperatorRunners());
    static KeywordEdits keywordEdits;
    s.SetKeywordEdits(&keywordEdits);
    s.SetMetadataFields(&KelvraUI::GetMetadataFieldServices());
    s.SetDevelopSettings(&KelvraUI::GetDevelopSettingsServices());
    s.SetFileInfo(&KelvraUI::GetFileInfoServices());
    s.SetThumbnailMenus(&KelvraUI::GetThumbnailMenuServices());
    static ProgramWindowCommands windowCommands;
    s.SetWindowCommands(&windowCommands);
    return s;
  }();
  return services;
}

/// The folder the command line opens (the first argument that is an
/// existing folder, after the options and their values); empty without.
std::string CommandLineFolder(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.empty())
      continue;
    if (arg[0] == '-') {
      const std::string_view name = arg.substr(1);
      if (name == "logfile" || name == "instance" || name == "specifier")
        ++i;
      continue;
    }
    struct stat st {};
    if (::stat(argv[i], &st) == 0)
      return S_ISDIR(st.st_mode) ? std::string(arg) : std::string();
  }
  return {};
}

/// The application, which starts listing the folder of the command line as
/// soon as the core runs: the listing's thread reads the cache and lists
/// the folder while the main thread sets up the colour transforms, the
/// scripts and the window, which then finds its children listed or being
/// listed. The early interest ends once the window has taken its own.
class KelvraApplication final : public KelvraUI::PApplication {
public:
  using PApplication::PApplication;

  void Initialize() override {
    PApplication::Initialize();
    const std::string folder = CommandLineFolder(GetArgc(), GetArgv());
    if (folder.empty() || !KelvraCore::IsCoreStarted())
      return;
    try {
      fEarlyFolder = KelvraCore::KelvraNode::GetNode(Tarvo::CString::FromUTF8(folder));
      if (!fEarlyFolder || !fEarlyFolder->IsContainer()) {
        fEarlyFolder.reset();
        return;
      }
      fEarlyInterest = KelvraCore::MakeCallback(&IgnoreNotice, {});
      fEarlyFolder->AddInfosetCallback(fEarlyInterest);
      fEarlyFolder->GetChildren(nullptr, nullptr, fEarlyInterest, KelvraCore::kPriorityNormal,
                                KelvraCore::kLevelUnlimited);
    } catch (...) {
      EndEarlyInterest();
    }
  }

  bool RunStart() override {
    const bool started = PApplication::RunStart();
    EndEarlyInterest();
    return started;
  }

  /// Before the core stops, when the start did not get as far.
  void Exit() override {
    EndEarlyInterest();
    PApplication::Exit();
  }

private:
  static void IgnoreNotice(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {}

  void EndEarlyInterest() {
    if (fEarlyFolder && fEarlyInterest) {
      fEarlyFolder->RemoveChildrenCallback(fEarlyInterest);
      fEarlyFolder->RemoveInfosetCallback(fEarlyInterest);
    }
    fEarlyInterest.reset();
    fEarlyFolder.reset();
  }

  KelvraCore::KelvraNodeRef fEarlyFolder;
  KelvraCore::CallbackRef fEarlyInterest;
};

} // namespace

int main(int argc, char** argv) {
  KelvraUI::InstallDialogs();
  // Batch rename asks for a preset's name in the text input dialog.
  KelvraUI::SetBatchRenameNamePrompt(
      [](Tarvo::CWindow* owner, const Tarvo::CString& title, Tarvo::CString& name) {
        return KelvraUI::RunInputDialog(owner, title, name);
      });
  // The reset dialog deletes the batch rename's last used settings.
  KelvraUI::SetLastRenameSettingsRemover([] { KelvraUI::DeleteLastUsedBatchRenamePreset(false); });
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraUI::InstallPreviewPanels();
  KelvraUI::InstallThumbnailMenus();
  KelvraUI::InstallWebPanels();
  KelvraUI::InstallPresentationDocuments();
  KelvraUI::InstallFind();
  KelvraUI::SetDialogScripts(&KelvraScripting::GetHostDialogScripts());
  // Script UI draws native widgets through the platform Wendlin object.
  KelvraScripting::SetScriptUIMakers(&KelvraScripting::MakeOSWendlinScriptUI,
                                     &KelvraScripting::MakeTarvoWendlinScriptUI);
  KelvraScripting::InstallScriptObjectModel();
  return Tarvo::TarvoMain(argc, argv, []() -> Tarvo::CApplication* {
    return new KelvraApplication(nullptr, ProgramDocuments(), ProgramServices());
  });
}
