//===- application/shell/PApplication.h - The program's application -------===//
//
// PApplication is the main program's one application object. Its
// constructor makes the preference store and reads the command line's
// start-up options; Main (the framework's) then runs, when InitInstance
// finds no other copy of the program running for this user:
//
//   Initialize  the log file (preference "CreateLog"), the interface's
//               dictionaries, the core and the core settings, each step
//               one log line, the costly ones timed ("    <step>: <n> ms");
//   Start       RunStart: the system checks (physical memory under
//               510 MiB, free disk under 400 MiB, an old system), each a
//               Yes/No question whose No closes the program before any
//               window; the launch arguments (resets, paths and node URLs
//               to open); the first browser window; then the event loop;
//   Exit        the shut-down in its fixed, logged order.
//
// The destructor writes the preferences and closes the log.
//
// The documents it drives go through the hosts it is made with
// (DocumentHost.h); the scripts, the export, the dialogs, the browser's
// windows, the core and the system through the services it is made with
// (ApplicationServices.h). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PAPPLICATION_H
#define APPLICATION_SHELL_PAPPLICATION_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CBroadcaster.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"
#include "application/shell/RecentItems.h"
#include "platform/appevents/PlatAppEvents.h"

namespace KelvraCommon {
class AutoReleasePoolWrapper;
} // namespace KelvraCommon

namespace Tarvo {
class CTimer;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class ApplicationRequests;
class PPreferences;
class WorkspaceLists;

/// The smallest physical memory, in bytes, that needs no warning (510 MiB).
inline constexpr uint64_t kLeastPhysicalMemory = 534773760;
/// The smallest free disk space, in bytes, that needs no warning (400 MiB).
inline constexpr uint64_t kLeastFreeDisk = 419430400;
/// The oldest system version, packed 0xMMmp, that needs no warning.
inline constexpr uint32_t kLeastSystemVersion = 0x1048;

/// Whether the system checks warn: a size of 0 is an unanswered query.
bool PhysicalMemoryWarns(uint64_t bytes);
bool FreeDiskWarns(uint64_t bytes);
bool SystemVersionWarns(uint32_t version);

/// The process-wide in-app-modal flag: set around application-modal user
/// interface; no new window opens while it is set.
void SetInAppModalUI(bool on);
bool IsInAppModalUI();

/// Sets the in-app-modal flag and the desktop's modal state for its life;
/// the destructor restores the flag it found.
class AppModalUIScope {
public:
  AppModalUIScope();
  virtual ~AppModalUIScope();
  AppModalUIScope(const AppModalUIScope&) = delete;
  AppModalUIScope& operator=(const AppModalUIScope&) = delete;

private:
  bool fSaved;
};

/// True when the application is not the front process or the desktop is in
/// a modal state.
bool IsInBackgroundOrModal();

/// The text of a script that sets the script's "arguments" to the items of
/// an event's argument list: texts and file paths as script string
/// literals, numbers and truth values as they read, four-character codes as
/// string literals; other items are left out.
std::string MakeScriptArguments(const plat::appevents::AEDesc& list);
/// text as a double-quoted script string literal.
std::string ScriptStringLiteral(const std::string& text);

class PApplication : public Tarvo::CApplication {
public:
  /// The pool, the preference store (domain: another one for tests), the
  /// hosts of the documents the application drives and the command line's
  /// start-up options.
  explicit PApplication(const char* preferencesDomain = nullptr, const DocumentHost& documents = {},
                        const ApplicationServices& services = {});
  ~PApplication() override;
  PApplication(const PApplication&) = delete;
  PApplication& operator=(const PApplication&) = delete;

  /// The one application object; null before Initialize and after the
  /// destructor.
  static PApplication* Get() { return gApplication; }
  /// The application object from its construction to its destruction,
  /// whose hosts Documents() answers; null without one.
  static PApplication* Hosting() { return gHosting; }

  /// The hosts the application was made with; a test may replace a part.
  DocumentHost& Documents() { return fDocuments; }
  const DocumentHost& Documents() const { return fDocuments; }
  /// The services the application was made with; a test may replace a
  /// part.
  ApplicationServices& Services() { return fServices; }
  const ApplicationServices& Services() const { return fServices; }
  /// Whether the Preview panels may be resumed when a full-screen window
  /// goes (initially set; every application object starts with it set).
  /// A review launched over another clears it while the old one ends, and
  /// the going window sets it again.
  static bool PreviewPanelsMayResume() { return fPreviewPanelsActive; }
  static void SetPreviewPanelsMayResume(bool allowed) { fPreviewPanelsActive = allowed; }

  // Lifecycle
  bool InitInstance() override;
  void Initialize() override;
  void Exit() override;
  bool RunStart() override;
  void RunEnd() override {}
  void HandleOpenApplication() override;
  void HandleReopenApplication() override;
  /// Asks first while export jobs run (No keeps the program), writes
  /// "WindowGroupCount" and the state of the current (else the first)
  /// browser document, and lets a script's "close" handler stop the close.
  bool ConfirmClose() override;
  /// Closes the browser documents, the last first, saving the state of the
  /// first just before it closes.
  void DoClose() override;

  // Events and the process's own answers
  /// Runs a script event; refuses a quit while a browser window runs an
  /// operation; the rest to the framework.
  bool HandleApple(const Tarvo::CAppleEventMessage& msg) override;
  /// The script event: the direct parameter's text, else the text of the
  /// file it names, run with the event's arguments; the reply gets the
  /// error.
  void HandleDoScriptEvent(const Tarvo::CAppleEventMessage& msg);
  void GetProcessName(Tarvo::CString& name) const override;
  const char* GetWindowClassName(int kind) const override;
  /// The interface brightness setting, 0 (dark) to 1 (light), which the
  /// framework's controls and the browser's windows draw by.
  double GetBrightness() const override;
  /// With an Asian interface language the small and micro interface fonts
  /// are the medium ones.
  bool MakeFont(Tarvo::EFont kind, Tarvo::CFont& font) override;
  /// Enables the application's menus and commands by the state of the
  /// current document; the rest to the framework.
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  /// Preferences and Quit only while in front and not modal.
  bool UpdateHICommand(const plat::HICommand& command, bool& enabled) override;
  /// The browser's menu bar; the system's Preferences item gets Cmd+K.
  Tarvo::CMenuBar* MakeMainMenuBar() override;
  /// Printing a file opens it.
  void HandlePrintFile(const Tarvo::CFile& file) override;
  /// False while a browser window runs an operation.
  bool CanQuitNow() const;
  /// True when the application object exists.
  bool RegisterURLHandler();
  /// The application's listeners (browser windows and the like).
  Tarvo::CBroadcaster& Broadcaster() { return fBroadcaster; }
  /// Tells them "Note/LastSender": the last calling application changed.
  void BroadcastLastSender();

  // Messages
  /// Every message that is not a command, value, keyboard, menu or Apple
  /// event message goes to HandleAppMessage.
  bool HandleOther(const Tarvo::CMessage& msg) override;
  /// The core's notices (CoreNotifications.h) and the request messages
  /// (ApplicationRequests.h); true when handled.
  virtual bool HandleAppMessage(const Tarvo::CMessage& msg);
  /// The application-wide commands; the rest to script menus, script-made
  /// controls and the framework (ApplicationCommands.cpp).
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  /// Script-made controls first, then the framework.
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  ApplicationRequests& Requests() { return *fRequests; }
  WorkspaceLists& Workspaces() { return *fWorkspaces; }

  // Browser documents, opened paths and files, the clipboard
  size_t CountBrowserDocuments() const { return fBrowserDocs.size(); }
  /// Null when out of range.
  ShellDocument* GetBrowserDocument(size_t index) const;
  bool IsCurrentDocument(ShellDocument* document) const;
  /// Makes, opens and registers a browser document on the path, with the
  /// window group of "WindowGroupCount" windows unless single; null when
  /// none could be made (or while the in-app-modal flag is set).
  ShellDocument* NewBrowserDocument(const Tarvo::CString& path, bool single);
  /// The system's open-documents request: OpenFile for each.
  void HandleOpenFile(const Tarvo::CFile& file) override;
  /// One file or folder the system asks the program to open.
  void OpenFile(const Tarvo::CString& path, bool flag);
  /// An open-path ('GURL') event: its direct parameter's text.
  void HandleOpenPathEvent(const Tarvo::CAppleEventMessage& msg);
  /// An open-path event's text: a new window more than 20 s after launch,
  /// else the front window navigates there.
  void HandleOpenPathText(const Tarvo::CString& path);
  bool SaveDocumentState(ShellDocument* document);
  bool SaveCurrentDocumentState();
  const KelvraCore::NodeList& GetClipboardNodes() const { return fClipboardNodes; }
  /// 0 cut, 1 copy, 2 move to (a chosen folder or a Move to item).
  uint8_t GetClipboardMode() const { return fClipboardMode; }
  bool IsClipboardEmpty() const { return fClipboardNodes.empty(); }
  void SetClipboard(const KelvraCore::NodeList& nodes, uint8_t mode);
  /// The task stack, made on first use.
  Tarvo::CTaskStack* MakeTaskStack() override;
  /// Seconds since the application object was made, by the framework's
  /// clock.
  double SecondsSinceLaunch() const;

  // Command line
  /// startup true: the start-up options (the constructor); false: the
  /// launch arguments (RunStart). Nothing without arguments.
  virtual void ProcessCommandLine(bool startup);
  void ParseStartupArguments(const std::vector<Tarvo::CString>& args);
  void ParseLaunchArguments(const std::vector<Tarvo::CString>& args);

  /// Opens a browser document on the node for uri; nothing while the
  /// in-app-modal flag is set.
  void OpenPath(const Tarvo::CString& uri);
  /// Opens the start-up browser document.
  void NewBrowserWindow();

  // State
  bool IsStealth() const { return fStealth; }
  bool ExitsAfterLaunch() const { return fExitAfterLaunch; }
  bool RunsStartupScripts() const { return fRunStartupScripts; }
  bool LogsThumbnails() const { return fLogThumbnails; }
  void SetLogThumbnails(bool on) { fLogThumbnails = on; }
  bool IsStartupComplete() const { return fStartupComplete; }
  /// Seconds since 1970-01-01 UTC at the end of the start-up.
  double GetLaunchTime() const { return fLaunchTime; }
  /// Seconds from launch to the end of the start-up, when performance is
  /// tracked.
  double GetLaunchDuration() const { return fLaunchDuration; }
  /// Seconds the last completed folder scan took, when performance is
  /// tracked.
  double GetLastFolderScanTime() const { return fFolderListDuration; }
  void SetLastFolderScanTime(double seconds) { fFolderListDuration = seconds; }
  /// 0 "all", 1 "error", 2 "none"; the alerts obey it.
  int32_t GetDisplayDialogs() const { return fDisplayDialogs; }
  void SetDisplayDialogs(int32_t mode) { fDisplayDialogs = mode; }
  /// The browser documents open, in order of opening.
  size_t BrowserDocumentCount() const { return fBrowserDocs.size(); }
  const std::vector<ShellDocument*>& BrowserDocuments() const { return fBrowserDocs; }
  /// Takes a document out of the list; a browser document calls it as it
  /// goes, so the list never holds one that is gone.
  void ForgetBrowserDocument(ShellDocument* document);

  // Recent folders
  /// The list, read from the preferences whenever it is empty.
  const std::vector<RecentFolderEntry>& GetRecentFolders();
  /// Moves the folder to the front, or adds it there (the oldest of 36
  /// makes room); keeps a stored display name.
  void AddRecentFolder(KelvraCore::KelvraNode& folder);
  void AddRecentFolder(const Tarvo::CString& uri, const Tarvo::CString& name,
                       const Tarvo::CString& path, bool readOnly);
  /// Replaces the list and tells the browser windows.
  void SetRecentFolders(std::vector<RecentFolderEntry> list);
  /// Writes "MRUFolders-2.0", four strings per entry.
  void SaveRecentFolders();

  // Timers
  /// Exports the shown folder's cache two seconds from now, when
  /// "AutoExportCaches" is on; called after work that changes folders.
  void StartAutoExportTimer();
  /// The highest pending-job total since the queues were last empty.
  int32_t GetMaxJobCount() const { return fMaxJobCount; }

  /// While Alt is held: runs "PResetDialog.yvo" over the application's
  /// modal owner in front of the starting program; its failures are
  /// dropped.
  void OfferResetDialog();

private:
  /// The memory, disk and system questions; false when one was answered No.
  bool CheckSystemRequirements();
  void ResetPreferences();
  void RecordLaunchTime();
  /// Once per user: whether to start at login (the support folder's
  /// "skip_first_launch_dialog.txt" answers without asking).
  void AskToStartAtLogin();

  friend void OnJobStatusTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                               const Tarvo::CSystemTime& last, void* application);
  friend void JobsQueued();

  Tarvo::CBroadcaster fBroadcaster;
  int32_t fLastJobCount = 0;
  int32_t fMaxJobCount = 0;
  int32_t fDisplayDialogs = 0;
  std::vector<ShellDocument*> fBrowserDocs; // the browser window's documents
  std::vector<RecentFolderEntry> fRecentFolders;
  bool fStealth = false;
  bool fExitAfterLaunch = false;
  bool fRunStartupScripts = true;
  bool fLogThumbnails = false;
  bool fStartupComplete = false;
  bool fCoreStarted = false;
  double fLaunchTime = 0;
  double fLaunchDuration = 0;
  double fFolderListDuration = 0;
  std::unique_ptr<Tarvo::CTimer> fJobStatusTimer;
  bool fJobStatusOff = false; // "JobStatusLevel" 0 stopped it for the run
  std::unique_ptr<Tarvo::CTimer> fAutoExportTimer;
  std::unique_ptr<KelvraCommon::AutoReleasePoolWrapper> fPool;
  std::unique_ptr<ApplicationRequests> fRequests;
  std::unique_ptr<WorkspaceLists> fWorkspaces;
  KelvraCore::NodeList fClipboardNodes;
  uint8_t fClipboardMode = 0;
  bool fFirstDocumentLogged = false;
  Tarvo::CSystemTime fCreated;

  DocumentHost fDocuments;
  ApplicationServices fServices;

  static inline PApplication* gApplication = nullptr;
  static inline PApplication* gHosting = nullptr;
  static inline bool fPreviewPanelsActive = true;
};

} // namespace KelvraUI

#endif
