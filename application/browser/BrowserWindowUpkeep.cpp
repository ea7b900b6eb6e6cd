//===- application/browser/BrowserWindowUpkeep.cpp - Menu upkeep, prompts -===//
//
// What a browser window keeps up to date in the menu bar (the raw
// converter's preset items, Open Recent, Move To, Copy To and Workspace,
// the Return To title and button), the dialogs it runs with the rotate
// items off, the Cmd+D question, and which commands the selection allows,
// found within a small time budget.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"

#include <string>

#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/WorkspaceSwitcher.h"
#include "application/browser/MessagingTargets.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/browser/WindowCommandServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/FileOpeners.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CPane.h"

namespace KelvraUI {

using Tarvo::CItemID;
using Tarvo::CMenu;
using Tarvo::CString;

namespace {

CString UpkeepText(const char* key) { return CString(key).ConvertZString(); }

/// The ordered workspace names' state at the last Workspace rebuild.
uint32_t gWorkspaceCounterSeen = 0;
// Tells "no rebuild yet" apart from a counter that is really 0. Without it, a first call that
// reads 0 would match the initial value above and never fill the menu.
bool gWorkspaceNamesKnown = false;

// In seconds, so 5 milliseconds for a whole selection, not for each node.
constexpr double kCapabilityBudget = 0.005;

} // namespace

// Menus -----------------------------------------------------------------------------------------

std::vector<CString> BrowserWindow::RawConverterPresetNames() {
  // The order matters: a name's position here becomes the number in its menu command, so
  // presets[2] is reached through "GLPreset2".
  std::vector<CString> presets;
  const unsigned long count = Velmira::GloamFormat::GetGloamPresetCount();
  for (unsigned long i = 0; i < count; ++i)
    presets.push_back(Velmira::GloamFormat::GetGloamPresetName(i));
  return presets;
}

// Replaces the tail of the submenu that holds the presets and leaves the fixed items before it
// alone. In the background or under a modal dialog the submenu is just disabled and keeps its old
// items; a later call outside that state enables and rebuilds it.
void BrowserWindow::RebuildDevelopSettingsMenu(const std::vector<CString>& presets) {
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  CMenu* menu = bar != nullptr ? bar->LocateMenu(Tarvo::CMenuID("submenu/Gloam")) : nullptr;
  if (menu == nullptr)
    return;
  if (IsInBackgroundOrModal()) {
    menu->SetEnabled(false);
    return;
  }
  menu->SetEnabled(true);
  // The presets start at the first separator from index 3 on.
  for (unsigned long i = 3; i < menu->ItemCount(); ++i)
    if (dynamic_cast<Tarvo::CSeparatorItem*>(menu->GetItem(i)) != nullptr) {
      // Removes the separator and all that follows. The index stays the same because later items
      // move down: with 9 items and the separator at 5, index 5 is disposed four times and 5 items
      // remain. If there is no separator from index 3 on, nothing is removed.
      while (menu->ItemCount() > i)
        menu->DisposeIndex(i);
      break;
    }
  // Returns after the old presets are gone, so an empty list clears them.
  if (presets.empty())
    return;
  StMenuFactory factory(menu);
  for (size_t i = 0; i < presets.size(); ++i)
    factory.AddCommand(presets[i], CItemID(("GLPreset" + std::to_string(i)).c_str()), i == 0, true,
                       Tarvo::CItemFlags(2));
}

void BrowserWindow::RebuildOpenRecentMenu() {
  if (PBrowserMenuBar* bar = GetBrowserMenuBar())
    bar->RebuildOpenRecentMenu();
}

void BrowserWindow::RebuildMoveCopyMenus() {
  if (PBrowserMenuBar* bar = GetBrowserMenuBar())
    bar->RefreshMoveCopyMenus(fDocument);
}

void BrowserWindow::UpdateWorkspaceMenu() {
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  // Leaving before the counter is read keeps the stored state unchanged, so the rebuild still
  // happens once the submenu exists.
  if (bar == nullptr || bar->LocateMenu(Tarvo::CMenuID("submenu/Workspace")) == nullptr)
    return;
  // A rebuild only when the list's change counter moved since the last one.
  uint32_t counter = 0;
  PApplication* app = GetServices().Application();
  // Returns the names and fills in the counter in one call, so the two belong together. Without an
  // application the workspaces are passed as null.
  std::vector<CString> names =
      OrderedWorkspaceNames::Instance().GetNames(app != nullptr ? &app->Workspaces() : nullptr, &counter);
  if (gWorkspaceNamesKnown && counter == gWorkspaceCounterSeen)
    return;
  // Both values are stored just before the rebuild; the next call with the same counter then
  // returns early.
  gWorkspaceCounterSeen = counter;
  gWorkspaceNamesKnown = true;
  bar->RebuildWorkspaceMenu(names);
}

// Dialogs ---------------------------------------------------------------------------------------

bool BrowserWindow::RunDialog(const char* resource, bool applicationModal) {
  if (PBrowserMenuBar* bar = GetBrowserMenuBar())
    for (const char* rotate : {"Rotate90CW", "Rotate90CCW", "Rotate180"})
      if (Tarvo::CMenuItem* item = bar->LocateItem(CItemID(rotate)))
        item->SetEnabled(false, nullptr, 0);
  WindowCommands().RunDialog(*this, resource, applicationModal);
  return true;
}

bool BrowserWindow::ShowSearchDialog() { return RunDialog("PSearchDialog.yvo", false); }

// Return To -------------------------------------------------------------------------------------

bool BrowserWindow::GetReturnToTitle(CString& title) {
  CString specifier = WindowCommands().CallingApplication();
  if (specifier.IsEmpty()) {
    if (!IsTessalineInstalled()) {
      title = UpkeepText("$$$/Kelvra/Menu/ReturnToApplication=Return to...");
      return false;
    }
    // With no caller recorded, the installed application serves as the target.
    specifier = CString("tessaline");
  }
  CString name = KelvraCore::SuiteApplicationDisplayName(specifier);
  if (name.IsEmpty()) {
    // The second source for the name, used when the suite has none for this specifier. Only names
    // from here are shortened: one of 300 units keeps its first 255.
    name = GetTargetDisplayName(specifier);
    // At most 255 UTF-16 units.
    Tarvo::CArray<unsigned short> units;
    if (name.GetUTF16(units) > 255) {
      CString cut;
      cut.AssignUTF16(units.Base(), 0, 255);
      name = cut;
    }
  }
  if (name.IsEmpty()) {
    title = UpkeepText("$$$/Kelvra/Menu/ReturnToGenericApp=Return to Last Application");
  } else {
    title = UpkeepText("$$$/Kelvra/Menu/ReturnToAppPatter=Return to ^1");
    // The marker is filled after the conversion, so the name itself doesn't pass through the
    // conversion.
    title.ReplaceHatParam(1, name);
  }
  return true;
}

void BrowserWindow::UpdateReturnToButton() {
  Tarvo::CPane* button =
      FindChildPane(Tarvo::CObjID("Kelvra/BrowserWindow/ReturnToApplicationButton"), true);
  if (button == nullptr)
    return;
  CString title;
  // The result is ignored on purpose of the tip: the title is filled in even when there is no
  // target, and then reads "Return to...".
  GetReturnToTitle(title);
  // Old tips are removed first; otherwise each update would add one more to the button.
  button->DeleteAllTips();
  button->AddTip(title, 0);
}

// Cmd+D -------------------------------------------------------------------------------------------

int32_t BrowserWindow::AskCommandDOperation() {
  MessageAlertSpec spec;
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
    spec.owner = process->DefaultAppModalOwner();
  spec.style = Tarvo::kAlertStyle_YesCancelAllNo;
  spec.icon = Tarvo::kAlertIcon_Caution;
  spec.message = UpkeepText("$$$/Kelvra/Alert/BrowserWindow/SelectCommandDOperation/MAC=What command "
                           "would you like to associate with Ctrl+D?");
  spec.detail = UpkeepText("$$$/Kelvra/Alert/BrowserWindow/ResetCommandDOperation=Use the General > "
                          "Reset button in the Preferences dialog to remove the association.");
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_Yes.ID();
  // The button IDs carry new meanings here: Yes is Duplicate, All is Deselect All and No is Go to
  // Desktop. The tests on the result below must keep to this mapping. Cancel isn't relabelled.
  spec.buttonLabels = {
      {Tarvo::kAlert_Yes.ID(), UpkeepText("$$$/Kelvra/Alert/Button/Duplicate=Duplicate")},
      {Tarvo::kAlert_All.ID(), UpkeepText("$$$/Kelvra/Alert/Button/DeselectAll=Deselect All")},
      {Tarvo::kAlert_No.ID(), UpkeepText("$$$/Kelvra/Alert/Button/GoToDesktop=Go to Desktop")}};
  const Tarvo::CObjID button = RunMessageAlert(spec).button;
  int32_t choice = 0;
  if (button == Tarvo::kAlert_Yes.ID()) {
    choice = 1;
    static const Tarvo::CKeyCommand commandD("$$$/Kelvra/Shortcut/MenuBar/CommandD=cmd+d");
    PBrowserMenuBar* bar = GetBrowserMenuBar();
    // A missing menu bar, a missing item and an item that isn't a text item all end as null here
    // and are skipped. An item that already has the shortcut isn't set again.
    if (auto* item = dynamic_cast<Tarvo::CTextItem*>(
            bar != nullptr ? bar->LocateItem(CItemID("Duplicate")) : nullptr);
        item != nullptr && !item->GetCommand().Equals(commandD))
      item->SetCommand(commandD, nullptr, 0);
  } else if (button == Tarvo::kAlert_All.ID()) {
    choice = 2;
  } else if (button == Tarvo::kAlert_No.ID()) {
    choice = 3;
  }
  // Runs for every answer, so cancelling stores 0 over an earlier choice. Without preferences the
  // choice is still returned but not kept.
  if (PPreferences* prefs = GetPreferences())
    prefs->SetLong(CString("DNSACommandDOperation"), choice);
  return choice;
}

// Selection capabilities ---------------------------------------------------------------------

namespace {

// Capability 0 is a marker for the write test, which asks the opposite question: a descriptor
// result of exactly 0 for "no write permission" becomes 1, meaning writable. Any other result
// counts as not writable. Other values go straight to the node's own capability test.
uint8_t TestNodeCapability(const KelvraCore::KelvraNodeRef& node, int32_t capability) {
  if (capability != 0)
    return node->TestCapability(capability, KelvraCore::CallbackRef());
  return node->TestDescriptor(KelvraCore::kItemNoWritePermission, KelvraCore::CallbackRef()) == 0 ? 1 : 0;
}

} // namespace

uint32_t BrowserWindow::GetSelectionCapabilities(const KelvraCore::NodeList& nodes) {
  return GetSelectionCapabilities(nodes, &TestNodeCapability);
}

// Collects the commands that at least one node allows, not those that all allow: if one node can
// only be deleted and another only duplicated, both bits are set. An empty list gives 0. When time
// runs out the result is partial, so a clear bit may also mean that the test wasn't reached. The
// test function is a parameter, and the overload above passes the default one.
uint32_t BrowserWindow::GetSelectionCapabilities(const KelvraCore::NodeList& nodes,
                                                 CapabilityTest test) {
  struct Flag {
    uint32_t bit;
    int32_t capability; ///< 0: the write-protection descriptor
  };
  static constexpr Flag kFlags[] = {
      {kCapCanDuplicate, 0x8},
      {kCapCanDelete, 0x4},
      {kCapWritable, 0},
      {kCapCanGetXmp, 0x1000},
      {kCapCanPublish, 0x200000},
  };
  // Must name the same bits as the table. A flag missing here could be cut off by the early stop,
  // and a bit without a table entry would keep that stop from ever happening.
  constexpr uint32_t kAll = kCapCanDuplicate | kCapCanDelete | kCapWritable | kCapCanGetXmp |
                            kCapCanPublish;
  const double deadline = Tarvo::CSystemTime::Now().Seconds() + kCapabilityBudget;
  uint32_t found = 0;
  for (const KelvraCore::KelvraNodeRef& node : nodes) {
    // Checked before each node, not between the tests of one node, so a slow node can run past the
    // deadline before the loop ends.
    if (found == kAll || Tarvo::CSystemTime::Now().Seconds() > deadline)
      break;
    if (!node)
      continue;
    for (const Flag& flag : kFlags)
      if ((found & flag.bit) == 0 && test(node, flag.capability) == 1)
        found |= flag.bit;
  }
  return found;
}

} // namespace KelvraUI
