//===- application/shell/PApplication.cpp - Start-up and shut-down --------===//
#include "application/shell/PApplication.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/ExportServices.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/RemotePanelServices.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/SystemServices.h"
#include "application/shell/UIIdentifiers.h"
#include "application/shell/UsageLogging.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CompanionLauncher.h"
#include "application/shell/CoreNotifications.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellServices.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/ShellTimers.h"
#include "application/shell/UILanguage.h"
#include "application/shell/Workspaces.h"
#include "core/metadata/NumberFormatters.h"
#include "common/FileSystemUtilities.h"
#include "common/FolderUtilities.h"
#include "common/ZFileSpec.h"
#include "core/extensions/CorePreferences.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"
#include "core/services/RenditionHelpers.h"
#include "core/startup/CoreStartup.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/AutoReleasePoolWrapper.h"
#include "framework/support/CBlock.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CDesktop.h"
#include "framework/layout/CExpressView.h"
#include "platform/loop/PlatEvent.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/files/CStringTable.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

/// One event line of the start-up or shut-down.
void Event(const char* text) { KelvraCommon::LogEvent(CString(text)); }

// Carries the program from construction to shut-down, with fServices as the way to the scripts,
// windows, exports and core. Initialize publishes the object and starts the core; RunStart then
// asks the system questions, and a No there skips favorites, scripts and windows. fBrowserDocs is
// the shared list of open documents: the open methods append to it, and DoClose and the destructor
// empty it from the back. ConfirmClose can refuse a quit before anything closes, and Exit takes
// down what Initialize and RunStart set up, with the core after the scripts that were started on
// top of it.
const char kSubmessage[] =
    "$$$/Kelvra/Alert/SysReq/submessage=The application may perform poorly. Are you sure you "
    "want to continue?";

/// A system-requirements question; true to go on.
bool AskToContinue(const CString& message) {
  AlertRequest r;
  r.message = message;
  r.detail = CString(kSubmessage);
  r.style = 2;
  // The memory, disk and system version questions all go out under this one key.
  r.key = "DNSASystemRequirements";
  r.persistent = true;
  return ShowDontShowAgainAlert(r);
}

/// Adds the language's dictionary file to the string table; the built-in
/// texts stay when there is none.
void LoadDictionary(const char* name, int kind) {
  // Each kind has its own language: 0 for the texts, 1 for the shortcuts. With en_us the string
  // table is left untouched.
  if (GetUILanguage(kind).CompareASCII("en_us", false) == 0)
    return;
  Tarvo::CStringTable* table = Tarvo::CStringTable::Get(false);
  if (table == nullptr)
    return;
  Tarvo::CFile file;
  if (!FindLocalizedResource(CString(name), file, kind))
    return;
  std::string bytes;
  try {
    // A file that cannot be opened gives an empty range, not an exception, as streams do not throw
    // by default.
    std::ifstream in(file.Ref().path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (...) {
    // What was read is used.
  }
  Tarvo::CMemoryBlock block(0, 4096);
  block.Assign(bytes.data(), 0, bytes.size());
  table->AddDictionary(block, true);
}

} // namespace

// The limit itself passes: 534773760 bytes give no warning, 534773759 do.
bool PhysicalMemoryWarns(uint64_t bytes) { return bytes >= 1 && bytes < kLeastPhysicalMemory; }
bool FreeDiskWarns(uint64_t bytes) { return bytes >= 1 && bytes < kLeastFreeDisk; }
// Unlike the two sizes, 0 is not exempt here. 0x1047 warns and 0x1048 does not.
bool SystemVersionWarns(uint32_t version) { return version < kLeastSystemVersion; }

// Construction -------------------------------------------------------------------------------

PApplication::PApplication(const char* preferencesDomain, const DocumentHost& documents,
                           const ApplicationServices& services)
    : fPool(std::make_unique<KelvraCommon::AutoReleasePoolWrapper>()),
      fRequests(std::make_unique<ApplicationRequests>(*this)),
      fWorkspaces(std::make_unique<WorkspaceLists>(fServices)), fCreated(Tarvo::CSystemTime::Now()),
      fDocuments(documents), fServices(services) {
  // Only gHosting is set here. gApplication waits for Initialize, so Get() does not yet answer
  // this object while the start-up options are read below.
  gHosting = this;
  fServices.fApplication = nullptr;
  // Points at the member copy, not at the caller's argument, so a part replaced through
  // Documents() is seen through the services too.
  fServices.fDocuments = &fDocuments;
  SetThemeServices(&fServices);
  fPreviewPanelsActive = true;
  // A store that already exists is kept, and the given domain is then not used.
  if (GetPreferences() == nullptr)
    new PPreferences(preferencesDomain != nullptr ? preferencesDomain : kPreferencesDomain);
  ProcessCommandLine(true);
}

// The log closes late because each Event above it still writes a line; a new step that logs
// belongs before CloseLog. After a normal quit DoClose has usually emptied fBrowserDocs, and the
// loop here takes care of documents still listed.
PApplication::~PApplication() {
  Event("Quitting Kelvra");
  Event("PPreferences::Terminate()");
  PPreferences::Terminate();
  Event("WriteKeywordsToDisk()");
  RunShellSaver(ShellSave::kKeywordSet);
  Event("WriteMetadataToDisk()");
  RunShellSaver(ShellSave::kMetadataFieldChoices);
  Event("fBrowserDocs.DeleteAndRemoveAll()");
  // Last first; each is out of the list before it closes.
  while (!fBrowserDocs.empty()) {
    ShellDocument* document = fBrowserDocs.back();
    fBrowserDocs.pop_back();
    Services().Browser().CloseBrowserDocument(document);
  }
  // The progress dialogs' lists are kept by the dialogs subsystem.
  Event("fCopyProgressDialogs.DeleteAndRemoveAll()");
  Event("fProgressDialogs.DeleteAndRemoveAll()");
  Event("fBuildCacheStatusDialogs.DeleteAndRemoveAll()");
  Documents().OperationWindows().DeleteAllDialogs();
  // True only once Initialize has run on this object, so one that never got that far leaves the
  // core's callback and the published pointer alone.
  if (gApplication == this) {
    KelvraCore::SetApplicationMessageCallback(nullptr);
    gApplication = nullptr;
    fServices.fApplication = nullptr;
  }
  Event("Delete and free all workspaces");
  if (fWorkspaces)
    fWorkspaces->DeleteWorkspaces();
  Event("Close Log");
  KelvraCommon::CloseLog();
  // If another application object has been made since, gHosting and the theme services belong to
  // that one and must stay.
  if (gHosting == this) {
    gHosting = nullptr;
    SetThemeServices(nullptr);
  }
  // What the framework's end still closes (the documents left open) finds
  // every part unset, as it would without an application.
  fServices = ApplicationServices();
}

// Single copy and start-up ----------------------------------------------------------------------

bool PApplication::InitInstance() { return !Services().System().OtherCopyRuns(); }

void PApplication::Initialize() {
  PPreferences& prefs = *GetPreferences();
  // Comes first so that the steps below find the log open. A missing or empty name falls back to
  // KelvraLog.txt.
  if (prefs.GetCreateLog()) {
    CString name;
    if (!prefs.GetString(CString("LogFileName"), name) || name.IsEmpty())
      name = CString("KelvraLog.txt");
    KelvraCommon::CreateLog(name.UTF8String().c_str());
  }
  Event("Start");
  // From here Get() answers, ahead of the dictionaries, the workspaces and the core's callback.
  gApplication = this;
  fServices.fApplication = this;

  Event("MigratePreferences");
  prefs.MigratePreferences();
  Event("Load ZString file for strings");
  LoadDictionary("strings.txt", 0);
  Event("Load ZString file for shortcuts");
  LoadDictionary("shortcuts.txt", 1);

  {
    // The step object lives as long as its braces, so the block must enclose exactly the work its
    // log line is to time.
    KelvraCommon::StLogEvent step("Registering dialog builders");
    LinkShellStatics();
  }
  {
    KelvraCommon::StLogEvent step("Creating default workspaces");
    fLogThumbnails = false;
    fWorkspaces->CreateStandardWorkspaces();
    // The workspaces the user and the extensions saved in earlier runs.
    fWorkspaces->ListUserWorkspaces(true);
    fWorkspaces->ListExtensionWorkspaces(true);
  }
  LaunchFetchoraIfDevicePresent();
  StartImageCaptureNotifications();
  {
    KelvraCommon::StLogEvent step("InitializeZIBLibs");
    Event("Init Zib Libraries");
    InitializeZIBLibs();
  }
  {
    KelvraCommon::StLogEvent step("InitializeFBCore");
    Event("Init Kelvra Core");
    // Installed before StartCore so that notices the core sends during its own start already have
    // a receiver.
    KelvraCore::SetApplicationMessageCallback(&OnCoreAppNotification);
    // A failed start does not end Initialize. The flag instead holds back the recent item source
    // and the favorites, and later tells Exit whether there is a core to stop.
    fCoreStarted = Services().System().StartCore();
    if (fCoreStarted) {
      Services().Dialogs().CoreStarted();
      InstallRecentItemSource();
    }
    Event("Initalized Kelvra Core");
  }
  {
    KelvraCommon::StLogEvent step("InitializeFavoritesExtension");
    if (fCoreStarted)
      Services().RemotePanels().RegisterFavorites();
  }
  {
    KelvraCommon::StLogEvent step("KelvraScripting::Initialize (core)");
    // Scripting starts in three stages: 0 here, 1 in RunStart before any window is opened there,
    // and 2 once the first windows have been dealt with.
    Services().Scripts().StartScripting(0);
  }
  // The core's late start is part of its start.
  { KelvraCommon::StLogEvent step("KelvraCore::FBCoreLateInitalize"); }
  if (prefs.GetUseHighQualityPreviews()) {
    KelvraCommon::StLogEvent step("KelvraNode::SetPreviewSize");
    Event("Setting KelvraNode preview size with largest desktop dimension");
    KelvraCore::SetPreviewSize(GetLargestDisplayDimension());
    Event("KelvraNode preview size has been set");
  }
}

bool PApplication::CheckSystemRequirements() {
  // Keeps new browser windows from opening while the questions are up, since NewBrowserWindow and
  // OpenPath return at once under this flag.
  SetInAppModalUI(true);
  Event("Check the system requirements");
  Event("Check Requirements");
  // Starts true and can only fall to false. Every check still runs after a No, so the user may be
  // asked up to three times.
  bool go = true;

  Event("Check physical RAM");
  // The limit is 510 MiB although the text speaks of 512 MB, so a machine reporting 511 MiB is not
  // asked.
  if (PhysicalMemoryWarns(Services().System().PhysicalMemory()))
    go = AskToContinue(CString("$$$/Kelvra/Alert/SysReq/PhysMem/Mac=At least 512 MB of physical "
                               "memory is required."));

  Event("Check free disk space");
  // Read once, so the number tested is also the number shown. With 314572800 bytes (300 MiB) free,
  // which is below 419430400, the question appears with that size in place of ^0.
  const uint64_t free = Services().System().FreeDiskBytes();
  if (FreeDiskWarns(free)) {
    CString message(
        "$$$/Kelvra/Alert/SysReq/FreeDisk/Mac=There is only ^0 left on your disk.");
    message.ConvertZString();
    message.ReplaceHatParam(0, KelvraCore::FormatFileSize(free));
    if (!AskToContinue(message))
      go = false;
  }

  Event("Check operating system");
  if (SystemVersionWarns(Services().System().SystemVersion())) {
    CString message(
        "$$$/Kelvra/Alert/SysReq/Os/Mac=This application requires at least Mac OS X ^0.");
    message.ConvertZString();
    // This text spells out kLeastSystemVersion, 0x1048; the two must change together.
    message.ReplaceHatParam(0, CString("10.4.8"));
    if (!AskToContinue(message))
      go = false;
  }
  SetInAppModalUI(false);
  return go;
}

Tarvo::CMenuBar* PApplication::MakeMainMenuBar() {
  Tarvo::CMenuBar* bar = Services().Browser().MakeMainMenuBar(Services());
  if (bar != nullptr)
    Tarvo::SetSystemPrefsMenuKey(Tarvo::CKeyCommand("cmd+k"));
  return bar;
}

bool PApplication::RunStart() {
  Event("TovikCrashReporterInitialize()");
  // Runs before the cache folder is read, so a preference changed in the dialog would count in
  // this same start.
  OfferResetDialog();
  PPreferences& prefs = *GetPreferences();
  const CString cacheFolder = prefs.GetCacheDirectory();
  // With no folder set in the preferences, the core keeps the one it has.
  if (cacheFolder.NotEmpty())
    KelvraCore::SetCacheFolderPath(cacheFolder);

  bool result = CheckSystemRequirements();
  if (result) {
    {
      KelvraCommon::StLogEvent step("Favorites::Loading");
      Services().Favorites().LoadFavorites();
    }
    {
      KelvraCommon::StLogEvent step("KelvraScripting::Initialize");
      Services().Scripts().StartScripting(1);
      // A script run in this stage may have asked the program to quit; the start then ends just as
      // after a No.
      result = !IsClosing();
    }
  }
  if (result) {
    { KelvraCommon::StLogEvent step("Favorites::AfterScriptingInitialize"); }
    if (Tarvo::CMenuBar* bar = GetMainMenuBar())
      Tarvo::CDesktop::Get(true)->InstallMenuBar(bar);
    // Launch arguments may open documents of their own, and the start-up window below is opened
    // only when they left the list empty.
    ProcessCommandLine(false);
    if (fBrowserDocs.empty()) {
      KelvraCommon::StLogEvent step("HandleOpenApplication");
      HandleOpenApplication();
    }
    {
      KelvraCommon::StLogEvent step("KelvraScripting::Initialize (part II)");
      Services().Scripts().StartScripting(2);
    }
    {
      KelvraCommon::StLogEvent step("TbConnection::Initialize");
      // Failure here costs only the remote connection: it is logged and the start goes on.
      if (!Services().RemotePanels().StartServer())
        KelvraCommon::LogString("Cannot create Client from tollbox");
    }
    Event("Registering Kelvra URL Protocol");
    // The pointer is not stored here; Exit gets the object back through IdleTimeLoader::Get() and
    // deletes it.
    new IdleTimeLoader(fServices);
    // Both counts are cleared before the timer that works with them begins to tick.
    fLastJobCount = 0;
    fMaxJobCount = 0;
    // Ticks every quarter second and carries a bare pointer to this object, so the timer must be
    // gone before the object is; Exit resets it.
    fJobStatusTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.25), &OnJobStatusTimer, this);
    fJobStatusTimer->StartTicking();
    KelvraCore::SetJobsQueuedObserver(&JobsQueued);
    AskToStartAtLogin();
    // True when the preference is missing or still false. It is set to true below, so this block
    // is passed over in later starts.
    if (bool done = false; !prefs.GetBool(CString("exportServicesInstalled"), done) || !done) {
      if (!fBrowserDocs.empty())
        Services().Exports().LoadExportServices(fBrowserDocs.front());
      prefs.SetBool(CString("exportServicesInstalled"), true);
    }
  }
  if (KelvraCore::IsTrackingPerformance()) {
    KelvraCommon::StLogEvent step("TrackPerformance");
    // Milliseconds to seconds: 3500 becomes 3.5. Without performance tracking the duration stays
    // 0.
    fLaunchDuration = KelvraCommon::StLogEvent::TimeElapsedSinceLaunch() / 1000.0;
  }
  // Stays false after a No or a quit during scripting. The launch time below is recorded in either
  // case.
  fStartupComplete = result;
  if (result)
    StartUsageLogTimer();
  RecordLaunchTime();
  Event("Init Really Completed");
  return result;
}

void PApplication::OfferResetDialog() {
  if ((plat::GetCurrentKeyModifiers() & plat::optionKey) == 0)
    return;
  // The earlier state is put back after the catch block, so a dialog that throws cannot leave the
  // flag set and block new windows.
  const bool wasModal = IsInAppModalUI();
  SetInAppModalUI(true);
  try {
    Open();
    Tarvo::RunWindowFromResourceName("PResetDialog.yvo", Tarvo::GetAppModalOwner());
  } catch (...) {
    // The start goes on whatever the dialog did.
  }
  SetInAppModalUI(wasModal);
}

void PApplication::AskToStartAtLogin() {
  PPreferences& prefs = *GetPreferences();
  bool asked = false;
  if (prefs.GetBool(CString("RunOnStartupDialogDisplayed"), asked) && asked)
    return;
  bool answer = false;
  Tarvo::CDirectory support;
  // Without a support folder the path is empty, the marker files are not looked for, and the user
  // is asked.
  const std::filesystem::path folder =
      GetAppSupportDirectory(support) ? std::filesystem::path(support.Path().UTF8String())
                                      : std::filesystem::path();
  std::error_code ec;
  // The skip file decides whether to ask and the enable file gives the answer. Both present means
  // yes, the skip file alone means no, and the enable file alone still brings up the question.
  // With the error code passed in, a failed lookup counts as absent.
  if (!folder.empty() && std::filesystem::exists(folder / "skip_first_launch_dialog.txt", ec)) {
    answer = std::filesystem::exists(folder / "enable_launch_at_login.txt", ec);
  } else {
    AlertRequest r;
    r.message = CString("$$$/Kelvra/Alert/FirstLaunch/Stealth=Do you want Kelvra to start at login so "
                        "that it is instantly available when needed? This option can be changed in "
                        "the advanced section of the preferences.");
    r.style = 2;
    r.persistent = true;
    answer = ShowDontShowAgainAlert(r);
  }
  prefs.SetStartAtLogin(answer, true);
  // Written after the answer, so a program that ends while the question is still open asks again
  // at the next start.
  prefs.SetBool(CString("RunOnStartupDialogDisplayed"), true);
}

void PApplication::RecordLaunchTime() {
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count();
  // Keeps the fraction: 1700000000123 ms becomes 1700000000.123 s.
  fLaunchTime = static_cast<double>(ms) / 1000.0;
}

void PApplication::NewBrowserWindow() {
  if (IsInAppModalUI())
    return;
  // A null result means that no document was made; it is not appended, so the list holds no null
  // entry from here.
  if (ShellDocument* doc =
          Services().Browser().OpenBrowserDocument(fServices, BrowserTarget::kStartup, CString()))
    fBrowserDocs.push_back(doc);
}

void PApplication::OpenPath(const CString& given) {
  if (IsInAppModalUI())
    return;
  CString uri = given;
  const std::string text = given.UTF8String();
  // rfind with position 0 tests for a prefix only, and case counts: "kelvra:x" goes to the script
  // services, "Kelvra:x" is used as given. A link that resolves to nothing opens no window.
  if (text.rfind("tovikkelvra:", 0) == 0 || text.rfind("kelvra:", 0) == 0) {
    uri = Services().Scripts().ResolveLinkUrl(given);
    if (uri.IsEmpty())
      return;
  }
  if (ShellDocument* doc =
          Services().Browser().OpenBrowserDocument(fServices, BrowserTarget::kNodeURL, uri))
    fBrowserDocs.push_back(doc);
}

void PApplication::HandleOpenApplication() {
  try {
    // Makes a repeated call harmless: once a document is open, nothing more happens.
    if (!IsOpen() || !fBrowserDocs.empty())
      return;
    // A stealth start skips just the window; the log line and the exit-after-launch option below
    // still apply.
    if (!fStealth)
      NewBrowserWindow();
    Event("Init Completed");
    if (fExitAfterLaunch)
      SetClosing(true);
  } catch (...) {
    // An exception while the first window opens ends the program instead of leaving it running
    // without one.
    SetClosing(true);
  }
}

void PApplication::HandleReopenApplication() {
  try {
    // Does not look at fStealth, so this is a way for a stealth start to get its first window.
    // With documents open, the framework's own handling runs.
    if (IsOpen() && fBrowserDocs.empty()) {
      NewBrowserWindow();
      Event("Init Completed");
      return;
    }
    Tarvo::CApplication::HandleReopenApplication();
  } catch (...) {
  }
}

// Shut-down ---------------------------------------------------------------------------------

bool PApplication::ConfirmClose() {
  if (Services().Exports().ExportJobsRunning(fBrowserDocs)) {
    AlertRequest r;
    r.message = CString("$$$/Kelvra/Alert/Publish/JobInProgress=Quiting Kelvra now will clear all "
                        "queued files from the Export panel and cancel all pending and in progress "
                        "export jobs.  Do you want to quit Kelvra?");
    r.style = 2;
    r.persistent = true;
    if (!ShowDontShowAgainAlert(r))
      return false;
  }
  // Told only after the question above, so a No leaves the export side untouched.
  Services().Exports().ExportQuitting();
  ShellDocument* document = nullptr;
  for (ShellDocument* doc : fBrowserDocs)
    if (IsCurrentDocument(doc))
      document = doc;
  // With no current document the first in the list stands in; with an empty list neither the group
  // count nor the state is written.
  if (document == nullptr && !fBrowserDocs.empty())
    document = fBrowserDocs.front();
  if (document != nullptr) {
    if (PPreferences* prefs = GetPreferences())
      prefs->SetLong(CString("WindowGroupCount"), Services().Browser().WindowGroupSize(document));
    SaveDocumentState(document);
  }
  // A true result means a script handler stopped the close, hence the negation. The state above
  // has been saved by then even if the program stays open.
  return !Services().Scripts().SendScriptAppEvent("close");
}

void PApplication::DoClose() {
  Services().Exports().DeleteExportProgressWindow();
  while (!fBrowserDocs.empty()) {
    ShellDocument* doc = fBrowserDocs.back();
    fBrowserDocs.pop_back();
    // Tested after the removal, so it holds for the last one left. With three documents, the third
    // and second just close, then the first is saved and closed.
    if (fBrowserDocs.empty())
      SaveDocumentState(doc);
    Services().Browser().CloseBrowserDocument(doc);
  }
  // Sent once every browser document is closed, but before the framework's own close.
  Services().Scripts().SendScriptAppEvent("destroy");
  Tarvo::CApplication::DoClose();
}

// Does nothing when the document is not in the list, as when DoClose has already taken it out
// before closing it.
void PApplication::ForgetBrowserDocument(ShellDocument* document) { std::erase(fBrowserDocs, document); }

bool PApplication::HandleOther(const Tarvo::CMessage& msg) { return HandleAppMessage(msg); }

bool PApplication::HandleAppMessage(const Tarvo::CMessage& msg) {
  // A core notice is recognised by its type and its handler's answer is final; every other message
  // goes to fRequests.
  if (const auto* notice = dynamic_cast<const CoreAppMessage*>(&msg))
    return HandleCoreAppMessage(*notice, fServices);
  return fRequests->Handle(msg);
}

void PApplication::Exit() {
  // Edits of the last seconds are written while the core still runs.
  RunShellSaver(ShellSave::kPendingEdits);
  StopImageCaptureNotifications();
  delete IdleTimeLoader::Get();
  // The observer and both timers go before the core stops, so none of them can fire into a core
  // that is shutting down.
  KelvraCore::SetJobsQueuedObserver(nullptr);
  fJobStatusTimer.reset();
  fAutoExportTimer.reset();
  Event("SaveGlobalMRUFolders()");
  // Must come before the clear below, while the list still has its entries to write.
  SaveRecentFolders();
  Event("ClearGlobalMRUFolders()");
  fRecentFolders.clear();
  Event("RequestManager::Terminate()");
  // Held for the rest of the shut-down: Terminate runs now, while NotifyQuit and StopLink wait
  // until the core, the libraries and the pool are finished.
  RemotePanelServices& remotePanel = Services().RemotePanels();
  remotePanel.Terminate();
  Event("KelvraCache::MustReleaseChildren()");
  Event("KelvraNode::ClearNodeCache()");
  Event("PlacesModel::Terminate()");
  Services().Favorites().DeleteFavorites();
  Event("KelvraScripting::Terminate()");
  // Scripting was started after the core, so it stops before it.
  Services().Scripts().StopScripting();
  Event("Save panel registry");
  RunShellSaver(ShellSave::kPanelRegistry);
  Event("ShutdownFBCore()");
  // Skipped when StartCore failed. CoreStopped answers the CoreStarted call of Initialize, and
  // clearing the flag keeps the core from being stopped twice.
  if (fCoreStarted) {
    Services().System().StopCore();
    Services().Dialogs().CoreStopped();
    fCoreStarted = false;
  }
  Event("Velmira::ExitQuickTime()");
  Event("CleanUpOpenWithAppCache()");
  Event("TerminateFileInfo()");
  TerminateFileInfoLibrary();
  Event("TerminateVYQ()");
  TerminateZPELibrary();
  Event("TerminateZIBLibs()");
  // These libraries were set up before the core started and so outlast it here.
  TerminateZIBLibs();
  // Clean-up of the temporary folder may fail without holding up the steps after it.
  try {
    Tarvo::CDirectory temp;
    if (KelvraCommon::FolderUtilities::GetKelvraTempFolder(temp, false))
      KelvraCommon::FileSystemUtilities::DeleteFile(ZFileSpec(temp.Path()));
  } catch (...) {
    // A temporary folder left behind is made empty at the next start.
  }
  // Deletes the workspaces but not fWorkspaces itself, which lives until the destructor and gets
  // the same call again there.
  fWorkspaces->DeleteWorkspaces();
  fPool->Drain();
  remotePanel.NotifyQuit();
  Event("TbConnection::Terminate()");
  remotePanel.StopLink();
  Event("CApplication::Exit()");
  // The framework's part comes last, after all of the program's own.
  Tarvo::CApplication::Exit();
}

} // namespace KelvraUI
