//===- application/shell/ShellMenus.cpp - The application's menu enabling -===//
//
// Which of the application's menus and commands are enabled: most only
// while the program is in front and no modal interface runs, many only for
// a browser document, a few never (the windows enable those for
// themselves).
//
//===----------------------------------------------------------------------===//
#include <cstring>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/PApplication.h"
#include "framework/controls/CEditString.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

namespace {

enum class When {
  kAlways,
  kNever,
  kNotBlocked,
  kBrowser,           // browser and not blocked
  kUsableWindow,      // not blocked and a usable window; the framework's handling too
  kDocument,          // a current document and not blocked
  kOpenRecent,        // not blocked and more than one recent item
  kPresentation,      // not blocked, browser, usable window showing an item
  kSlideShowOptions,  // usable window
  kExtensionManager,  // the extension manager is installed
  kRawPreferences,    // not blocked and the raw handler; the framework's handling too
  kMinimize,          // a current document whose window is not minimised; the framework's too
  kSynchronized,      // not blocked and browser; the framework's handling too
  kBringAllToFront,   // not blocked; the framework's handling too
};

struct NamedRule {
  const char* name;
  When when;
};

const NamedRule kNamedRules[] = {
    {"File", When::kAlways},
    {"Edit", When::kAlways},
    {"Help", When::kAlways},
    {"Tools", When::kNotBlocked},
    {"Window", When::kNotBlocked},
    {"submenu/Gloam", When::kBrowser},
    {"submenu/ReplaceMetadata", When::kBrowser},
    {"submenu/AppendMetadata", When::kBrowser},
    {"ApplyGloam", When::kBrowser},
    {"View", When::kUsableWindow},
    {"Labels", When::kUsableWindow},
    {"SupportCenter", When::kAlways},
    {"SuiteHelp", When::kAlways},
    {"PlimsyHelp", When::kAlways},
    {"Open", When::kDocument},
    {"submenu/Place", When::kBrowser},
    {"item/Place", When::kBrowser},
    {"submenu/OpenWith", When::kBrowser},
    {"OpenWith", When::kBrowser},
    {"item/OpenRecent", When::kOpenRecent},
    {"submenu/MoveTo", When::kBrowser},
    {"item/MoveToTarget", When::kBrowser},
    {"submenu/CopyTo", When::kBrowser},
    {"item/CopyToTarget", When::kBrowser},
    {"submenu/PublishTo", When::kBrowser},
    {"ImageIngest", When::kNotBlocked},
    {"ReviewMode", When::kPresentation},
    {"ReviewModeWF", When::kPresentation},
    {"SlideShow", When::kPresentation},
    {"SlideShowOptions", When::kSlideShowOptions},
    {"ManageExtensions", When::kExtensionManager},
    {"TovikLNX", When::kNotBlocked},
    {"SharedSettings", When::kNotBlocked},
    {"GLPreferences", When::kRawPreferences},
    {"Minimize", When::kMinimize},
    {"NewSynchronizedWindow", When::kSynchronized},
    {"BringAllToFront", When::kBringAllToFront},
};

struct IDRule {
  Tarvo::CObjID id;
  When when;
};

/// The rule for the message's identifier; false when it has none.
bool FindRule(const Tarvo::CObjID& id, When& when) {
  const IDRule idRules[] = {
      {Tarvo::kMenu_Apple.ID(), When::kAlways},      {Tarvo::kMenu_File.ID(), When::kAlways},
      {Tarvo::kMenu_Edit.ID(), When::kAlways},       {Tarvo::kMenu_Help.ID(), When::kAlways},
      {Tarvo::kCmnd_About.ID(), When::kNotBlocked},  {Tarvo::kCmnd_Help.ID(), When::kAlways},
      {Tarvo::kCmnd_Preferences.ID(), When::kNotBlocked},
      {Tarvo::kCmnd_Quit.ID(), When::kNotBlocked},   {Tarvo::kCmnd_New.ID(), When::kNotBlocked},
      {Tarvo::kCmnd_Close.ID(), When::kDocument},    {Tarvo::kCmnd_Save.ID(), When::kNever},
      {Tarvo::kCmnd_SaveAs.ID(), When::kNever},      {Tarvo::kCmnd_PageSetup.ID(), When::kNever},
      {Tarvo::kCmnd_Print.ID(), When::kNever},       {Tarvo::kCmnd_Cut.ID(), When::kNever},
      {Tarvo::kCmnd_Copy.ID(), When::kNever},        {Tarvo::kCmnd_Paste.ID(), When::kNever},
      {Tarvo::kCmnd_Clear.ID(), When::kNever},       {Tarvo::kCmnd_SelectAll.ID(), When::kNever},
  };
  for (const IDRule& rule : idRules)
    if (rule.id == id) {
      when = rule.when;
      return true;
    }
  for (const NamedRule& rule : kNamedRules)
    if (id.EqualsName(rule.name)) {
      when = rule.when;
      return true;
    }
  return false;
}

bool IsUndoCommand(const Tarvo::CObjID& id) {
  return id == Tarvo::kCmnd_Undo.ID() || id == Tarvo::kCmnd_Redo.ID() ||
         id == Tarvo::kCmnd_UndoRedo.ID();
}

} // namespace

bool PApplication::HandleMenu(const Tarvo::CMenuMessage& msg) {
  const Tarvo::CObjID id = msg.ID();
  if (IsUndoCommand(id)) {
    if (dynamic_cast<Tarvo::CEditString*>(Tarvo::CMessenger::Bullseye()) != nullptr) {
      msg.SetEnabled(false);
      msg.SetText(Tarvo::CString("$$$/Tarvo/Tasks/Undo=Undo").ConvertZString());
      return true;
    }
    return Tarvo::CApplication::HandleMenu(msg);
  }
  When when = When::kAlways;
  if (!FindRule(id, when))
    return Tarvo::CApplication::HandleMenu(msg);

  const bool blocked = IsInBackgroundOrModal();
  const BrowserMenuState state = Services().Browser().MenuState();
  Tarvo::CDocument* document = GetCurrentDocument();
  bool enabled = false;
  bool framework = false;
  switch (when) {
  case When::kAlways: enabled = true; break;
  case When::kNever: enabled = false; break;
  case When::kNotBlocked: enabled = !blocked; break;
  case When::kBrowser: enabled = state.browser && !blocked; break;
  case When::kUsableWindow:
    enabled = !blocked && state.usableWindow;
    framework = true;
    break;
  case When::kDocument: enabled = document != nullptr && !blocked; break;
  case When::kOpenRecent: enabled = !blocked && state.openRecentItems > 1; break;
  case When::kPresentation:
    enabled = !blocked && state.browser && state.usableWindow && state.shownItems > 0;
    break;
  case When::kSlideShowOptions: enabled = state.usableWindow; break;
  case When::kExtensionManager: enabled = state.extensionManager; break;
  case When::kRawPreferences:
    enabled = !blocked && state.rawHandler;
    framework = true;
    break;
  case When::kMinimize: {
    const Tarvo::CWindow* window = document != nullptr ? document->GetDocumentWindow() : nullptr;
    enabled = document != nullptr && !blocked && (window == nullptr || !window->IsCollapsed());
    framework = true;
    break;
  }
  case When::kSynchronized:
    enabled = !blocked && state.browser;
    framework = true;
    break;
  case When::kBringAllToFront:
    enabled = !blocked;
    framework = true;
    break;
  }
  msg.SetEnabled(enabled);
  if (framework)
    Tarvo::CApplication::HandleMenu(msg);
  return true;
}

} // namespace KelvraUI
