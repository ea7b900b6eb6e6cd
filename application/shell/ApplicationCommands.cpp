//===- application/shell/ApplicationCommands.cpp - Application-wide commands ===//
//
// The last stop of a command on its way up from the keyboard target: the
// commands that need no window (help, about, preferences, quit, new
// windows, slideshow and review, the download companion), the document
// commands that mean nothing here (consumed), and the rest on to the
// script menus, the controls and menus that scripts made, and the
// framework. Values reach those controls before the framework. While
// another program is in front everything goes on; while the desktop is
// modal everything but help, review, slideshow and the backdrop does.
//
// The help commands open the product's help pages through the help client
// (platform/app/PlatHelp.h), readied again on each command in the user
// interface's locale.
//
//===----------------------------------------------------------------------===//
#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/CompanionLauncher.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/RecentItems.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/UILanguage.h"
#include "application/shell/UsageLogging.h"
#include "core/services/CoreSettings.h"
#include "core/services/FormatLibraryCalls.h"
#include "core/services/KelvraController.h"
#include "framework/controls/CEditString.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CDesktop.h"
#include "platform/app/PlatHelp.h"

namespace KelvraUI {

using Tarvo::CItemID;
using Tarvo::CObjID;

namespace {

const char kCommandCaller[] = "PApplication::HandleCommand";

bool Is(CObjID id, const char* name) { return id == CItemID(name); }

const char kHelpProductKey[] = "Kelvra_4.0";

void ShowHelpPage(const char* page) {
  if (plat::help::InitializeTovikHelpClient(kHelpProductKey, GetUILocale().UTF8String(), 0) != 0)
    return;
  const int32_t shown = plat::help::DisplayTovikHelpClientPage(page);
  if (shown == 0)
    return;
  // Nothing else would show that the command did nothing.
  MessageAlertSpec spec;
  spec.owner = Tarvo::GetAppModalOwner();
  spec.style = Tarvo::kAlertStyle_OK;
  spec.icon = Tarvo::kAlertIcon_Caution;
  spec.title = GetDialogTitle();
  spec.message =
      shown == -10814
          ? Tarvo::CString("$$$/Kelvra/Alert/Help/NoBrowser=Help cannot be shown because no web "
                           "browser is installed.")
          : Tarvo::CString("$$$/Kelvra/Alert/Help/NotShown=Help cannot be shown.");
  spec.message.ConvertZString();
  spec.detail =
      shown == -10814
          ? Tarvo::CString("$$$/Kelvra/Alert/Help/NoBrowser/Sub=Install a web browser to read "
                           "the help pages.")
          : Tarvo::CString("$$$/Kelvra/Alert/Help/NotShown/Sub=The help pages could not be "
                           "found or opened.");
  spec.detail.ConvertZString();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  RunMessageAlert(spec);
}

/// Usage reporting's dialog, when its library can be started; otherwise
/// an alert says why nothing else shows.
void ShowUsageReporting() {
  if (StartUsageReporting()) {
    ShowUsageReportingDialog(nullptr);
    return;
  }
  MessageAlertSpec spec;
  spec.owner = Tarvo::GetAppModalOwner();
  spec.style = Tarvo::kAlertStyle_OK;
  spec.icon = Tarvo::kAlertIcon_Caution;
  spec.title = GetDialogTitle();
  spec.message = Tarvo::CString("$$$/Kelvra/Alert/UsageReporting/NotShown=Usage reporting cannot be shown "
                                "because its library is not installed.");
  spec.message.ConvertZString();
  spec.detail = Tarvo::CString("$$$/Kelvra/Alert/UsageReporting/NotShown/Sub=Kelvra reports no usage on this "
                               "computer.");
  spec.detail.ConvertZString();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  RunMessageAlert(spec);
}

bool IsAny(CObjID id, std::initializer_list<const Tarvo::CNamedItemID*> commands) {
  for (const Tarvo::CNamedItemID* c : commands)
    if (id == c->ID())
      return true;
  return false;
}

bool DesktopIsModal() {
  const Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
  return desktop != nullptr && desktop->InModalState();
}

ShellDocument* CurrentBrowserDocument(const DocumentHost& documents) {
  return documents.Browser().CurrentDocument();
}

void LogCommand(const DocumentHost& documents, CObjID id) {
  documents.Commands().LogCommandEvent(id.Value(), kCommandCaller);
}

} // namespace

bool PApplication::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  bool served = false;
  if (IsFrontProcess()) {
    served = true;
    // Served even while the desktop is modal.
    if (id == Tarvo::kCmnd_Help.ID()) {
      ShowHelpPage("HV_HOME");
    } else if (Is(id, "SupportCenter")) {
      ShowHelpPage("HV_RESOURCES");
    } else if (Is(id, "PlimsyHelp")) {
      // Consumed, no action.
    } else if (Is(id, "ReviewMode") || Is(id, "ReviewModeWF")) {
      if (Tarvo::CTaskStack* tasks = GetTaskStack())
        tasks->Do(nullptr);
      ShellDocument* origin = CurrentBrowserDocument(Documents());
      fRequests->SetSlideshowOrigin(origin);
      if (origin != nullptr) {
        Documents().Browser().LeaveFloatingGroup(origin);
        try {
          fRequests->StartReviewMode(origin, 0, 0, 1, 0);
        } catch (...) {
          // A review that cannot start shows nothing.
        }
      }
    } else if (Is(id, "SlideShow")) {
      StartSlideshowMessage start;
      start.flags = {0, 0, 1, 0};
      fRequests->Handle(start);
    } else if (Is(id, "SlideShowShowBackdrop") || Is(id, "SlideShowHideBackdrop")) {
      if (fRequests->FullscreenIsSlideshow())
        Documents().Presentations().ShowBackdrop(fRequests->GetFullscreenDocument(), Is(id, "SlideShowShowBackdrop"));
    } else if (DesktopIsModal()) {
      served = false;
    } else if (id == Tarvo::kCmnd_About.ID()) {
      Documents().Commands().RunAboutBox();
    } else if (id == Tarvo::kCmnd_Preferences.ID()) {
      ShellDocument* current = CurrentBrowserDocument(Documents());
      if (current != nullptr)
        Documents().Browser().LeaveFloatingGroup(current);
      Tarvo::CExpressView().RunWindowFromResourceName("PPreferencesDialog.yvo",
                                                      Tarvo::GetAppModalOwner());
      if (current != nullptr)
        Documents().Browser().RestoreFloatingGroup(current);
    } else if (Is(id, "Minimize")) {
      if (ShellDocument* current = CurrentBrowserDocument(Documents()); current != nullptr)
        Documents().Browser().Minimize(current);
    } else if (Is(id, "NewSynchronizedWindow")) {
      ShellDocument* current = CurrentBrowserDocument(Documents());
      if (current != nullptr && !IsInAppModalUI()) {
        SynchronizedWindowGroup* group = Documents().Browser().MakeWindowGroup(current);
        Tarvo::CString target;
        if (PPreferences* prefs = GetPreferences())
          prefs->GetString(Tarvo::CString("target"), target);
        if (ShellDocument* document =
                Documents().Browser().NewDocument(fServices, target, current, 0, group))
          fBrowserDocs.push_back(document);
      }
    } else if (Is(id, "BringAllToFront")) {
      MakeFrontProcess(true);
    } else if (id == Tarvo::kCmnd_Quit.ID()) {
      if (CanQuitNow()) {
        for (ShellDocument* document : fBrowserDocs)
          Documents().Browser().PrepareForClosing(document);
        SetClosing(true);
      }
    } else if (id == Tarvo::kCmnd_New.ID()) {
      if (!IsInAppModalUI())
        NewBrowserWindow();
    } else if (IsAny(id, {&Tarvo::kCmnd_Close, &Tarvo::kCmnd_Save, &Tarvo::kCmnd_SaveAs,
                          &Tarvo::kCmnd_Revert, &Tarvo::kCmnd_PageSetup, &Tarvo::kCmnd_Print,
                          &Tarvo::kCmnd_Cut, &Tarvo::kCmnd_Copy, &Tarvo::kCmnd_Paste,
                          &Tarvo::kCmnd_Clear, &Tarvo::kCmnd_SelectAll})) {
      // Document commands mean nothing to the application: consumed.
    } else if (Is(id, "ImageIngest")) {
      LaunchFetchora();
    } else if (Is(id, "SlideShowOptions")) {
      fRequests->ShowSlideshowOptions(0, 0, 1, 0);
    } else if (Is(id, "GLPreferences")) {
      KelvraCore::CHaltWorkerThreads halt(true);
      const KelvraCore::FormatLibraryCalls& formats = KelvraCore::GetFormatLibraryCalls();
      if (Velmira::FBFileFormat* handler = KelvraCore::GetGloamFormat())
        if (formats.displayGloamPreferences != nullptr)
          formats.displayGloamPreferences(handler);
    } else if (Is(id, "TovikLNX")) {
      ShowUsageReporting();
    } else if (Is(id, "SharedSettings")) {
      Tarvo::CExpressView().RunWindowFromResourceName("PColorSettingsDialog.yvo",
                                                      Tarvo::GetAppModalOwner());
    } else if (IsAny(id, {&Tarvo::kCmnd_Undo, &Tarvo::kCmnd_Redo, &Tarvo::kCmnd_UndoRedo})) {
      // A text field's own undo: consumed here; any other goes to the
      // task stack below.
      served = dynamic_cast<Tarvo::CEditString*>(Tarvo::CMessenger::Bullseye()) != nullptr;
    } else {
      // A file of the Open Recent menu, opened by the program that used it.
      served = HandleOpenRecentCommand(msg);
    }
  }
  if (served) {
    LogCommand(Documents(), id);
    return true;
  }
  // The fall-back chain.
  if (Documents().Browser().ScriptMenuCommand(id.Value())) {
    LogCommand(Documents(), id);
    return true;
  }
  if (Services().Scripts().ScriptUICommand(msg)) {
    LogCommand(Documents(), id);
    return true;
  }
  if (IsAny(id, {&Tarvo::kCmnd_Undo, &Tarvo::kCmnd_Redo, &Tarvo::kCmnd_UndoRedo}))
    LogCommand(Documents(), id);
  return Tarvo::CApplication::HandleCommand(msg);
}

bool PApplication::HandleValue(const Tarvo::CValueMessage& msg) {
  // The controls that scripts made hear their values first.
  return Services().Scripts().ScriptUIValue(msg) || Tarvo::CApplication::HandleValue(msg);
}

} // namespace KelvraUI
