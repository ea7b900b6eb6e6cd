//===- application/shell/ApplicationServices.cpp - What the application asks ===//
#include "application/shell/ApplicationServices.h"

#include "application/shell/BrowserServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/ExportServices.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/KeywordEditServices.h"
#include "application/shell/MetadataFieldServices.h"
#include "application/shell/PreviewItemActions.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/PreviewViewChoice.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/SystemServices.h"
#include "application/shell/WorkspaceServices.h"

#include <cstdlib>

#include "application/shell/CompanionLauncher.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SingleCopy.h"
#include "application/shell/UILanguage.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/SetLabelsOperator.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "core/startup/CoreStartup.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CTask.h"
#include "platform/app/PlatBundle.h"
#include "platform/app/PlatDesktop.h"
#include "platform/devices/PlatDevices.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/PlatSys.h"

namespace KelvraUI {

bool PreviewViewChoice::HasAcceleratedView() { return false; }
CinemaView* PreviewViewChoice::MakeAcceleratedView(Tarvo::CView&, const Tarvo::CRectL&, uint32_t, uint32_t, int32_t,
                                                   int32_t, Tarvo::CObjID) {
  return nullptr;
}

bool SystemServices::OtherCopyRuns() { return KelvraUI::OtherCopyRuns(); }
bool SystemServices::StartCore() { return KelvraCore::StartCore(); }
void SystemServices::StopCore() { KelvraCore::StopCore(); }
int32_t SystemServices::PendingJobCount(int32_t kind) { return KelvraCore::GetPendingJobCount(kind); }
void SystemServices::ExportFolderCache(const boost::shared_ptr<KelvraCore::KelvraNode>& folder) {
  if (folder)
    folder->ExportCache(2);
}
boost::shared_ptr<KelvraCore::Operator>
SystemServices::MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& requests, int32_t mode) {
  return KelvraCore::SetRatingsOperator::Create(requests, mode, KelvraCore::CallbackRef(), 0, true,
                                                Tarvo::CString());
}

boost::shared_ptr<KelvraCore::Operator>
SystemServices::MakeLabelsOperator(const std::vector<KelvraCore::LabelEntry>& requests) {
  return KelvraCore::SetLabelsOperator::Create(requests, KelvraCore::CallbackRef(), 0, true, Tarvo::CString());
}

uint64_t SystemServices::PhysicalMemory() { return plat::sys::PhysicalMemory(); }

uint64_t SystemServices::FreeDiskBytes() {
  const char* home = std::getenv("HOME");
  plat::fs::Ref ref;
  ref.path = home != nullptr && *home == '/' ? home : "/";
  int16_t refNum = 0;
  plat::fs::VolumeInfo info;
  if (plat::fs::GetVolumeOf(ref, refNum) != 0 || plat::fs::GetVolumeInfo(refNum, info) != 0)
    return 0;
  return info.freeBytes;
}

uint32_t SystemServices::SystemVersion() {
  int32_t version = 0;
  return plat::sys::Gestalt(0x73797376 /* 'sysv' */, version) == 0 ? static_cast<uint32_t>(version) : 0;
}

size_t SystemServices::ImageDeviceCount() { return plat::devices::ListImageDevices().size(); }

CompanionLocation SystemServices::Companion() {
  const plat::app::BundleLayout& bundle = plat::app::MainBundle();
  return {bundle.frameworks + "/qxfhook.so", bundle.executable};
}

bool SystemServices::LanguageShips(const Tarvo::CString& code) { return IsLanguageAvailable(code, false); }

bool SystemServices::UpdateColorSettings() { return KelvraCore::UpdateColorSettings(1); }

bool SystemServices::RevealFolder(const std::string& folder) { return plat::app::OpenItem(folder); }

MessageAlertAnswer SystemServices::RunMessageAlert(const MessageAlertSpec& spec) {
  return RunFrameworkMessageAlert(spec);
}

SystemServices& HostingSystem() {
  const PApplication* app = PApplication::Hosting();
  return app != nullptr ? app->Services().System() : UnsetServices().System();
}

namespace {

template <typename Part> Part* Replace(Part*& part, Part* given) {
  Part* previous = part;
  part = given;
  return previous;
}

// What a part left unset does: nothing, answering false, null, zero or
// empty (the link URL itself, the framework's plain undo stack, no write
// check).

class UnsetScriptServices final : public ScriptServices {
public:
  NbCore::LiveObject* MakeNavbar(BrowserDocument&, int32_t) override { return nullptr; }
  void StartScripting(unsigned long) override {}
  void StopScripting() override {}
  Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url) override { return url; }
  bool SendScriptAppEvent(const char*) override { return false; }
  bool ExecuteScript(const Tarvo::CString&, Tarvo::CString*) override { return false; }
  bool SendPaneDocumentEvent(BrowserWindow*, const char*, const char*, const char*) override {
    return false;
  }
  bool SendPaneThumbnailEvent(BrowserWindow*, const boost::shared_ptr<KelvraCore::KelvraNode>&,
                              const char*, std::map<Tarvo::CString, Tarvo::CString>&) override {
    return false;
  }
  bool ScriptUICommand(const Tarvo::CCommandMessage&) override { return false; }
  bool InstallStartupScript(const Tarvo::CString&) override { return false; }
  bool ScriptUIValue(const Tarvo::CValueMessage&) override { return false; }
};

class UnsetExportServices final : public ExportServices {
public:
  void LoadExportServices(ShellDocument*) override {}
  void DeleteExportProgressWindow() override {}
  bool ExportJobsRunning(const std::vector<ShellDocument*>&) override { return false; }
  void ExportQuitting() override {}
};

class UnsetDialogServices final : public DialogServices {
public:
  void LoadFileAssociations() override {}
  void CoreStarted() override {}
  void CoreStopped() override {}
};

class UnsetRemotePanelServices final : public RemotePanelServices {
public:
  Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel&, Tarvo::CTabDock&) override { return nullptr; }
  void RegisterFavorites() override {}
  bool StartServer() override { return false; }
  void BroadcastPreferences() override {}
  void PauseAll() override {}
  void NotifyPurgeAll() override {}
  void ResumeAll() override {}
  void Terminate() override {}
  void NotifyQuit() override {}
  void StopLink() override {}
  void SelectItems(const boost::shared_ptr<KelvraCore::KelvraNode>&, const KelvraCore::NodeList&,
                   const Tarvo::CString&) override {}
};

class UnsetFavoritesServices final : public FavoritesServices {
public:
  void LoadFavorites() override {}
  void DeleteFavorites() override {}
  void AddListener(Tarvo::CMessenger*) override {}
  void RemoveListener(Tarvo::CMessenger*) override {}
  bool IsNotice(const Tarvo::CMessage&) override { return false; }
  std::vector<Tarvo::CString> PlaceURIs(int32_t) override { return {}; }
};

class UnsetBrowserServices final : public BrowserServices {
public:
  ShellDocument* OpenBrowserDocument(const ApplicationServices&, BrowserTarget,
                                     const Tarvo::CString&) override {
    return nullptr;
  }
  void CloseBrowserDocument(ShellDocument*) override {}
  ShellDocument* CurrentBrowserDocument(const DocumentHost&) override { return nullptr; }
  boost::shared_ptr<KelvraCore::KelvraNode> FolderNodeOf(ShellDocument*) override { return {}; }
  bool RunsOperation(ShellDocument*) override { return false; }
  void SetJobStatusText(ShellDocument*, const Tarvo::CString&) override {}
  BrowserMenuState MenuState() override { return {}; }
  int32_t WindowGroupSize(ShellDocument*) override { return 0; }
  void RepaintBrowserWindows() override {}
  void RefreshGloamPresetMenus() override {}
  void RecentFoldersChanged(int32_t) override {}
  Tarvo::CTaskStack* MakeTaskStack(const DocumentHost&) override { return new Tarvo::CTaskStack(); }
  Tarvo::CMenuBar* MakeMainMenuBar(const ApplicationServices&) override { return nullptr; }
  void SetStatusText(const Tarvo::CString&) override {}
};

class UnsetPreviewPanelServices final : public PreviewPanelServices {
public:
  void RefreshPreviewPanels(const KelvraCore::NoticeRef&) override {}
  void ReleaseNodeMedia(const boost::shared_ptr<KelvraCore::KelvraNode>&) override {}
  bool SourceWindowBounds(ShellDocument*, Tarvo::CRectL&) override { return false; }
  void ShowSelectionAnew(ShellDocument*) override {}
  void SuspendPreviewPanels() override {}
  void ResumePreviewPanels() override {}
};

class UnsetPreviewItemActions final : public PreviewItemActions {
public:
  void Rotate(const Node&, int32_t) override {}
  void Label(const Node&, int32_t) override {}
  void Rate(const Node&, int32_t) override {}
  void AdjustRating(const Node&, int32_t) override {}
  void ToggleRating(const Node&) override {}
  void OpenInRawConverter(const KelvraCore::NodeList&) override {}
  void Open(const KelvraCore::NodeList&) override {}
};

class UnsetPreviewViewChoice final : public PreviewViewChoice {
public:
  bool PassesGraphicsCheck() override { return false; }
};

class UnsetMetadataFieldServices final : public MetadataFieldServices {
public:
  PreferenceFieldGroupList MetadataGroups() override { return {}; }
  void SetMetadataGroups(const PreferenceFieldGroupList&) override {}
  void RebuildMetadataPanels(const ApplicationServices&) override {}
};

class UnsetKeywordEditServices final : public KeywordEditServices {
public:
  void AddKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                  const Tarvo::CString&, bool) override {}
  void RemoveKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                     const std::vector<Tarvo::CString>&, bool) override {}
  void SetProperty(const Node&, const Tarvo::CString&, const Tarvo::CString&,
                   const Tarvo::CString&) override {}
  void ScheduleCommit(BrowserWindow*) override {}
  bool HasPendingEdits() override { return false; }
  int WriteCheck(BrowserWindow*) override { return kNoWriteCheck; }
};

class UnsetWorkspaceServices final : public WorkspaceServices {
public:
  BrowserWorkspace* MakeBuiltIn(int32_t) override { return nullptr; }
  BrowserWorkspace* LoadFile(const Tarvo::CString&, int32_t) override { return nullptr; }
  Tarvo::CString DisplayName(const BrowserWorkspace&) override { return Tarvo::CString(); }
  int32_t KeyIndex(const BrowserWorkspace&) override { return kNoWorkspaceKey; }
  void Destroy(BrowserWorkspace*) override {}
  void WorkspacesChanged() override {}
};

class UnsetOperatorRunners final : public OperatorRunners {
public:
  bool RunModal(const OperatorRef&, void*) override { return false; }
  bool RunInBackground(const OperatorRef&) override { return false; }
  void* MakeProgressDialog(const OperatorRef&, void*) override { return nullptr; }
  void WatchOperator(void*, const OperatorRef&) override {}
};

/// The part, or the unset one when it is null.
template <typename Unset, typename Part> Part& OrUnset(Part* part) {
  static Unset unset;
  return part != nullptr ? *part : unset;
}

} // namespace

ApplicationServices::ApplicationServices(const Parts& parts)
    : fScripts(&parts.scripts), fExports(&parts.exports), fDialogs(&parts.dialogs), fBrowser(&parts.browser),
      fRemotePanels(&parts.remotePanels), fFavorites(&parts.favorites), fWorkspaces(&parts.workspaces),
      fPreviewPanels(&parts.previewPanels), fPreviewItems(&parts.previewItems), fPreviewViews(&parts.previewViews),
      fOperators(&parts.operators), fKeywordEdits(&parts.keywordEdits), fMetadataFields(&parts.metadataFields),
      fDevelopSettings(&parts.developSettings), fFileInfo(&parts.fileInfo), fThumbnailMenus(&parts.thumbnailMenus),
      fDisplayTemplates(&parts.displayTemplates), fFileTasks(&parts.fileTasks),
      fFolderRenames(&parts.folderRenames),
      fWindowCommands(&parts.windowCommands),
      fDialogScripts(&parts.dialogScripts), fRenameSettings(&parts.renameSettings),
      fModelRenames(&parts.modelRenames), fPreferencesDialogs(&parts.preferencesDialogs) {}

ScriptServices& ApplicationServices::Scripts() const {
  return OrUnset<UnsetScriptServices>(fScripts);
}
ExportServices& ApplicationServices::Exports() const {
  return OrUnset<UnsetExportServices>(fExports);
}
DialogServices& ApplicationServices::Dialogs() const {
  return OrUnset<UnsetDialogServices>(fDialogs);
}
BrowserServices& ApplicationServices::Browser() const {
  return OrUnset<UnsetBrowserServices>(fBrowser);
}
SystemServices& ApplicationServices::System() const { return OrOwn(fSystem); }
RemotePanelServices& ApplicationServices::RemotePanels() const {
  return OrUnset<UnsetRemotePanelServices>(fRemotePanels);
}
FavoritesServices& ApplicationServices::Favorites() const {
  return OrUnset<UnsetFavoritesServices>(fFavorites);
}
WorkspaceServices& ApplicationServices::Workspaces() const {
  return OrUnset<UnsetWorkspaceServices>(fWorkspaces);
}
PreviewPanelServices& ApplicationServices::PreviewPanels() const {
  return OrUnset<UnsetPreviewPanelServices>(fPreviewPanels);
}
PreviewItemActions& ApplicationServices::PreviewItems() const {
  return OrUnset<UnsetPreviewItemActions>(fPreviewItems);
}
PreviewViewChoice& ApplicationServices::PreviewViews() const {
  return OrUnset<UnsetPreviewViewChoice>(fPreviewViews);
}
OperatorRunners& ApplicationServices::Operators() const {
  return OrUnset<UnsetOperatorRunners>(fOperators);
}
KeywordEditServices& ApplicationServices::KeywordEdits() const {
  return OrUnset<UnsetKeywordEditServices>(fKeywordEdits);
}
MetadataFieldServices& ApplicationServices::MetadataFields() const {
  return OrUnset<UnsetMetadataFieldServices>(fMetadataFields);
}

ScriptServices* ApplicationServices::SetScripts(ScriptServices* services) {
  return Replace(fScripts, services);
}
ExportServices* ApplicationServices::SetExports(ExportServices* services) {
  return Replace(fExports, services);
}
DialogServices* ApplicationServices::SetDialogs(DialogServices* services) {
  return Replace(fDialogs, services);
}
BrowserServices* ApplicationServices::SetBrowser(BrowserServices* services) {
  return Replace(fBrowser, services);
}
SystemServices* ApplicationServices::SetSystem(SystemServices* services) { return Replace(fSystem, services); }
RemotePanelServices* ApplicationServices::SetRemotePanels(RemotePanelServices* services) {
  return Replace(fRemotePanels, services);
}
FavoritesServices* ApplicationServices::SetFavorites(FavoritesServices* services) {
  return Replace(fFavorites, services);
}
WorkspaceServices* ApplicationServices::SetWorkspaces(WorkspaceServices* services) {
  return Replace(fWorkspaces, services);
}
PreviewPanelServices* ApplicationServices::SetPreviewPanels(PreviewPanelServices* services) {
  return Replace(fPreviewPanels, services);
}
PreviewItemActions* ApplicationServices::SetPreviewItems(PreviewItemActions* actions) {
  return Replace(fPreviewItems, actions);
}
PreviewViewChoice* ApplicationServices::SetPreviewViews(PreviewViewChoice* choice) {
  return Replace(fPreviewViews, choice);
}
OperatorRunners* ApplicationServices::SetOperators(OperatorRunners* runners) { return Replace(fOperators, runners); }
KeywordEditServices* ApplicationServices::SetKeywordEdits(KeywordEditServices* services) {
  return Replace(fKeywordEdits, services);
}
MetadataFieldServices* ApplicationServices::SetMetadataFields(MetadataFieldServices* services) {
  return Replace(fMetadataFields, services);
}
DevelopSettingsServices* ApplicationServices::SetDevelopSettings(DevelopSettingsServices* services) {
  return Replace(fDevelopSettings, services);
}
FileInfoServices* ApplicationServices::SetFileInfo(FileInfoServices* services) { return Replace(fFileInfo, services); }
ThumbnailMenuServices* ApplicationServices::SetThumbnailMenus(ThumbnailMenuServices* services) {
  return Replace(fThumbnailMenus, services);
}
DisplayTemplateServices* ApplicationServices::SetDisplayTemplates(DisplayTemplateServices* services) {
  return Replace(fDisplayTemplates, services);
}
FileTaskServices* ApplicationServices::SetFileTasks(FileTaskServices* services) {
  return Replace(fFileTasks, services);
}
FolderRenameServices* ApplicationServices::SetFolderRenames(FolderRenameServices* services) {
  return Replace(fFolderRenames, services);
}
WindowCommandServices* ApplicationServices::SetWindowCommands(WindowCommandServices* commands) {
  return Replace(fWindowCommands, commands);
}
DialogScripts* ApplicationServices::SetDialogScripting(DialogScripts* scripts) {
  return Replace(fDialogScripts, scripts);
}
RenameSettingsServices* ApplicationServices::SetRenameSettings(RenameSettingsServices* services) {
  return Replace(fRenameSettings, services);
}
ModelRenameServices* ApplicationServices::SetModelRenames(ModelRenameServices* services) {
  return Replace(fModelRenames, services);
}
PreferencesDialogObjects* ApplicationServices::SetPreferencesDialogs(PreferencesDialogObjects* objects) {
  return Replace(fPreferencesDialogs, objects);
}

const DocumentHost& ApplicationServices::Documents() const {
  static const DocumentHost none;
  return fDocuments != nullptr ? *fDocuments : none;
}

const ApplicationServices& UnsetServices() {
  static const ApplicationServices none;
  return none;
}

} // namespace KelvraUI
