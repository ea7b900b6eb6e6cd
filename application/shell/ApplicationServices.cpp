//===- application/shell/ApplicationServices.cpp - What the application asks ===//
#include "application/shell/ApplicationServices.h"

#include "application/shell/SynchronizedWindows.h"
#include "application/shell/WorkspaceServices.h"

#include <cstdlib>

#include "application/shell/PApplication.h"
#include "application/shell/SingleCopy.h"
#include "core/nodes/cache/KelvraNode.h"
#include "core/operators/files/SetLabelsOperator.h"
#include "core/operators/files/SetRatingsOperator.h"
#include "core/services/KelvraController.h"
#include "core/startup/CoreStartup.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CTask.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/PlatSys.h"

namespace KelvraUI {

void ScriptServices::StartScripting(unsigned long) {}
void ScriptServices::StopScripting() {}
Tarvo::CString ScriptServices::ResolveLinkUrl(const Tarvo::CString& url) { return url; }
bool ScriptServices::SendScriptAppEvent(const char*) { return false; }
bool ScriptServices::ExecuteScript(const Tarvo::CString&, Tarvo::CString*) { return false; }
bool ScriptServices::SendPaneDocumentEvent(BrowserWindow*, const char*, const char*, const char*) { return false; }
bool ScriptServices::SendPaneThumbnailEvent(BrowserWindow*, const boost::shared_ptr<KelvraCore::KelvraNode>&,
                                            const char*, std::map<Tarvo::CString, Tarvo::CString>&) {
  return false;
}
bool ScriptServices::ScriptUICommand(const Tarvo::CCommandMessage&) { return false; }
bool ScriptServices::ScriptUIValue(const Tarvo::CValueMessage&) { return false; }

void ExportServices::LoadExportServices(ShellDocument*) {}
void ExportServices::DeleteExportProgressWindow() {}
bool ExportServices::ExportJobsRunning() { return false; }
void ExportServices::ExportQuitting() {}

void RemotePanelServices::RegisterFavorites() {}
bool RemotePanelServices::StartServer() { return false; }
void RemotePanelServices::BroadcastPreferences() {}
void RemotePanelServices::PauseAll() {}
void RemotePanelServices::NotifyPurgeAll() {}
void RemotePanelServices::ResumeAll() {}
void RemotePanelServices::Terminate() {}
void RemotePanelServices::NotifyQuit() {}
void RemotePanelServices::StopLink() {}
void RemotePanelServices::SelectItems(const boost::shared_ptr<KelvraCore::KelvraNode>&,
                                      const KelvraCore::NodeList&, const Tarvo::CString&) {}

void FavoritesServices::LoadFavorites() {}
void FavoritesServices::DeleteFavorites() {}
void FavoritesServices::AddListener(Tarvo::CMessenger*) {}
void FavoritesServices::RemoveListener(Tarvo::CMessenger*) {}
bool FavoritesServices::IsNotice(const Tarvo::CMessage&) { return false; }

void DialogServices::LoadFileAssociations() {}
void DialogServices::CoreStarted() {}
void DialogServices::CoreStopped() {}

ShellDocument* BrowserServices::OpenBrowserDocument(BrowserTarget, const Tarvo::CString&) { return nullptr; }
void BrowserServices::CloseBrowserDocument(ShellDocument*) {}
ShellDocument* BrowserServices::CurrentBrowserDocument() { return nullptr; }
boost::shared_ptr<KelvraCore::KelvraNode> BrowserServices::FolderNodeOf(ShellDocument*) { return {}; }
bool BrowserServices::RunsOperation(ShellDocument*) { return false; }
void BrowserServices::SetJobStatusText(ShellDocument*, const Tarvo::CString&) {}
BrowserMenuState BrowserServices::MenuState() { return {}; }
int32_t BrowserServices::WindowGroupSize(ShellDocument*) { return 0; }
void BrowserServices::RepaintBrowserWindows() {}
void BrowserServices::RefreshGloamPresetMenus() {}
void BrowserServices::RecentFoldersChanged(int32_t) {}
Tarvo::CTaskStack* BrowserServices::MakeTaskStack() { return new Tarvo::CTaskStack(); }
Tarvo::CMenuBar* BrowserServices::MakeMainMenuBar() { return nullptr; }
void BrowserServices::SetStatusText(const Tarvo::CString&) {}

void PreviewPanelServices::RefreshPreviewPanels(const KelvraCore::NoticeRef&) {}
void PreviewPanelServices::ReleaseNodeMedia(const boost::shared_ptr<KelvraCore::KelvraNode>&) {}
bool PreviewPanelServices::SourceWindowBounds(ShellDocument*, Tarvo::CRectL&) { return false; }
void PreviewPanelServices::SuspendPreviewPanels() {}
void PreviewPanelServices::ResumePreviewPanels() {}

void PreviewItemActions::Rotate(const Node&, int32_t) {}
void PreviewItemActions::Label(const Node&, int32_t) {}
void PreviewItemActions::Rate(const Node&, int32_t) {}
void PreviewItemActions::AdjustRating(const Node&, int32_t) {}
void PreviewItemActions::ToggleRating(const Node&) {}
void PreviewItemActions::OpenInRawConverter(const KelvraCore::NodeList&) {}
void PreviewItemActions::Open(const KelvraCore::NodeList&) {}

bool PreviewViewChoice::PassesGraphicsCheck() { return false; }
bool PreviewViewChoice::HasAcceleratedView() { return false; }
CinemaView* PreviewViewChoice::MakeAcceleratedView(Tarvo::CView&, const Tarvo::CRectL&, uint32_t, uint32_t, int32_t,
                                                   int32_t, Tarvo::CObjID) {
  return nullptr;
}

PreferenceFieldGroupList MetadataFieldServices::MetadataGroups() { return {}; }
void MetadataFieldServices::SetMetadataGroups(const PreferenceFieldGroupList&) {}
void MetadataFieldServices::RebuildMetadataPanels() {}

void KeywordEditServices::AddKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                                     const Tarvo::CString&, bool) {}
void KeywordEditServices::RemoveKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                                        const std::vector<Tarvo::CString>&, bool) {}
void KeywordEditServices::SetProperty(const Node&, const Tarvo::CString&, const Tarvo::CString&,
                                      const Tarvo::CString&) {}
void KeywordEditServices::ScheduleCommit(BrowserWindow*) {}
bool KeywordEditServices::HasPendingEdits() { return false; }
int KeywordEditServices::WriteCheck(BrowserWindow*) { return kNoWriteCheck; }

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

namespace {

template <typename Part> Part* Replace(Part*& part, Part* given) {
  Part* previous = part;
  part = given;
  return previous;
}

} // namespace

ScriptServices& ApplicationServices::Scripts() const { return OrOwn(fScripts); }
ExportServices& ApplicationServices::Exports() const { return OrOwn(fExports); }
DialogServices& ApplicationServices::Dialogs() const { return OrOwn(fDialogs); }
BrowserServices& ApplicationServices::Browser() const { return OrOwn(fBrowser); }
SystemServices& ApplicationServices::System() const { return OrOwn(fSystem); }
RemotePanelServices& ApplicationServices::RemotePanels() const { return OrOwn(fRemotePanels); }
FavoritesServices& ApplicationServices::Favorites() const { return OrOwn(fFavorites); }
WorkspaceServices& ApplicationServices::Workspaces() const { return OrOwn(fWorkspaces); }
PreviewPanelServices& ApplicationServices::PreviewPanels() const { return OrOwn(fPreviewPanels); }
PreviewItemActions& ApplicationServices::PreviewItems() const { return OrOwn(fPreviewItems); }
PreviewViewChoice& ApplicationServices::PreviewViews() const { return OrOwn(fPreviewViews); }
OperatorRunners& ApplicationServices::Operators() const { return OrOwn(fOperators); }
KeywordEditServices& ApplicationServices::KeywordEdits() const { return OrOwn(fKeywordEdits); }
MetadataFieldServices& ApplicationServices::MetadataFields() const { return OrOwn(fMetadataFields); }

ScriptServices* ApplicationServices::SetScripts(ScriptServices* services) { return Replace(fScripts, services); }
ExportServices* ApplicationServices::SetExports(ExportServices* services) { return Replace(fExports, services); }
DialogServices* ApplicationServices::SetDialogs(DialogServices* services) { return Replace(fDialogs, services); }
BrowserServices* ApplicationServices::SetBrowser(BrowserServices* services) { return Replace(fBrowser, services); }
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
WindowCommandServices* ApplicationServices::SetWindowCommands(WindowCommandServices* commands) {
  return Replace(fWindowCommands, commands);
}

const ApplicationServices& Services() {
  if (PApplication* app = PApplication::Hosting())
    return app->Services();
  static const ApplicationServices none;
  return none;
}

} // namespace KelvraUI
