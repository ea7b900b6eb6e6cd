//===- application/browser/BrowserTabDock.cpp -----------------------------===//
#include "application/browser/BrowserTabDock.h"

#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/UsageLogging.h"
#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabPane.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

// Runs the context menu of a dock's tab bar, from the click to the closed or moved panel.
// ClickContextual finds the tab through TabAt, has FillMenu rebuild the menu and pops it up;
// HandleMenu enables the items and HandleCommand carries out the chosen one. A panel item holds
// its panel's name in the command identifier, while the close item holds none and depends on
// fClicked, left there by the last click on a tab. BrowserTabStack puts these docks into the
// window's columns.
constexpr const char kCloseName[] = "ViewPanelCloseContext";
constexpr const char kPanelBase[] = "ViewPanelContext";
constexpr const char kPanelParameter[] = "ViewPanelsContext";

CString DockMenuText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// Null when the view has no window or its window is not a BrowserWindow; FillMenu then adds no
// items.
PBrowserTabHub* DockHubOf(const Tarvo::CView& view) {
  auto* window = dynamic_cast<BrowserWindow*>(view.GetWindow());
  return window != nullptr ? window->GetTabHub() : nullptr;
}

} // namespace

BrowserTabDockMenu::BrowserTabDockMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/BrowserTabDockMenu/BrowserTabDock"),
                   Tarvo::CItemFlags(16)) {}

BrowserTabDockMenu::~BrowserTabDockMenu() { DetachAndDisposeAll(); }

// Stack --------------------------------------------------------------------------------------------

BrowserTabStack::BrowserTabStack(Tarvo::CTabEnclosure& enclosure, const CRectL& frame,
                                 Tarvo::CFlags<unsigned long> options,
                                 unsigned long enclosureNumber)
    : Tarvo::CTabStack(enclosure, frame, options, enclosureNumber) {}

Tarvo::CTabDock* BrowserTabStack::MakeDock(unsigned long i) {
  const CRectL b = Bounds();
  return new BrowserTabDock(*this, CRectL(b.left, b.top, b.right, b.top + Tarvo::CTabDock::kDock_Chrome),
                            Tarvo::CFlags<unsigned long>(Tarvo::kView_Target |
                                                         Tarvo::kView_ContextClick),
                            i);
}

// Dock ----------------------------------------------------------------------------------------------

BrowserTabDock::BrowserTabDock(Tarvo::CTabStack& stack, const CRectL& frame,
                               Tarvo::CFlags<unsigned long> options, unsigned long dockNumber)
    : Tarvo::CTabDock(stack, frame, options, dockNumber) {}

BrowserTabDock::~BrowserTabDock() = default;

CObjID BrowserTabDock::CloseCommand() { return CObjID(kCloseName); }

// The name travels as the single parameter pair of the identifier; HandleCommand reads it back
// from the first pair.
Tarvo::CItemID BrowserTabDock::PanelCommand(const CString& panelName) {
  return MakeCommandID(CObjID(kPanelBase), {{CString(kPanelParameter), panelName}});
}

void BrowserTabDock::InitializeView() {
  Tarvo::CTabDock::InitializeView();
  SetInvalidOnActivate(false);
}

Tarvo::CTabPane* BrowserTabDock::TabAt(const CPointL& local) {
  if (TabCount() == 0)
    return nullptr;
  // The tab regions are brought up to date before the point is tested against them.
  UpdateTabGraphics();
  Tarvo::CTabPane* selected = SelectedTab();
  if (selected == nullptr) {
    for (unsigned long i = 0; i < TabCount(); ++i)
      if (GetTab(i)->TabRegion().Contains(local))
        return GetTab(i);
    return nullptr;
  }
  CRectL box;
  GetPopupBox(box);
  // The pop-up box counts as no tab only if the selected panel has a flyout menu; otherwise the
  // point goes on to the tests below.
  if (box.Contains(local) && selected->Panel() != nullptr &&
      selected->Panel()->GetFlyoutMenu() != nullptr)
    return nullptr;
  if (selected->TabRegion().Contains(local))
    return selected;
  // The first hit wins, so the order decides where regions overlap: with five tabs and tab 2
  // selected it is 2, 1, 0, 3, 4.
  const unsigned long at = selected->TabIndex();
  // The index is tested before it is decremented, so the unsigned counter stops after tab 0
  // instead of wrapping.
  for (unsigned long i = at; i-- > 0;)
    if (GetTab(i)->TabRegion().Contains(local))
      return GetTab(i);
  for (unsigned long i = at + 1; i < TabCount(); ++i)
    if (GetTab(i)->TabRegion().Contains(local))
      return GetTab(i);
  return nullptr;
}

void BrowserTabDock::ClickContextual(const Tarvo::CMouseClick& click) {
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  if (window == nullptr || window->GetDisplayMode() == kDisplayCompact)
    return;
  Tarvo::CTabPane* tab = TabAt(click.Where());
  auto* panel = tab != nullptr ? dynamic_cast<PBrowserTabPanel*>(tab->Panel()) : nullptr;
  CPointL at = click.Where();
  if (panel != nullptr) {
    // Kept for HandleCommand, which runs after the click is over. A click beside the tabs leaves
    // the earlier name in place.
    fClicked = panel->GetName();
    FillMenu(fClicked);
    // For a tab the menu hangs two pixels below it, wherever on the tab the click fell.
    at = CPointL(tab->TabRect().left, tab->TabRect().bottom + 2);
  } else {
    FillMenu(CString());
  }
  LocalToGlobal(at);
  // FillMenu makes the menu before it looks for the hub, so fMenu is set here even when no hub was
  // found.
  fMenu->Popup(this, at, 0, 0, nullptr);
}

void BrowserTabDock::FillMenu(const CString& panelName) {
  if (!fMenu)
    fMenu = std::make_unique<BrowserTabDockMenu>();
  PBrowserTabHub* hub = DockHubOf(*this);
  if (hub == nullptr)
    return;
  fMenu->DetachAndDisposeAll();
  try {
    StMenuFactory factory(fMenu.get());
    // True only while a close item waits to be set apart: the first panel item added takes the
    // separator and clears it. Without a close item there is none.
    bool separator = false;
    PBrowserTabPanel* clicked = hub->FindPanel(panelName);
    if (clicked != nullptr && clicked->GetShowMenuItem() &&
        panelName != CString("contentTab")) {
      CString text = DockMenuText("$$$/Kelvra/Menu/View/ClosePanel=Close ^1");
      text.ReplaceHatParam(1, clicked->Title());
      factory.AddCommand(text, Tarvo::CItemID(kCloseName), false, true, Tarvo::CItemFlags(0));
      separator = true;
    }
    for (unsigned long i = 0; i < hub->PanelCount(); ++i) {
      auto* panel = dynamic_cast<PBrowserTabPanel*>(hub->GetPanel(i));
      if (panel == nullptr || !panel->GetShowMenuItem() || panel->GetName() == panelName)
        continue;
      CString text = DockMenuText("$$$/Kelvra/Menu/View/Panel=^0 Panel");
      text.ReplaceHatParam(0, panel->Title());
      factory.AddCommand(text, PanelCommand(panel->GetName()), separator, true,
                         Tarvo::CItemFlags(0));
      separator = false;
    }
  } catch (...) {
    // A half-filled menu is not kept; it is emptied and the exception goes on to the caller.
    fMenu->DetachAndDisposeAll();
    throw;
  }
}

bool BrowserTabDock::HandleMenu(const Tarvo::CMenuMessage& message) {
  // The second test looks at the identifier's base alone, so it covers the item of each panel
  // whatever its name.
  if (message.ID() == CloseCommand() || IsCommandID(message.ID(), CString(kPanelBase))) {
    message.SetEnabled(true);
    return true;
  }
  return Tarvo::CTabDock::HandleMenu(message);
}

// A panel command counts as handled even if its panel or the stack cannot be found; then nothing
// moves, but the command is still logged.
bool BrowserTabDock::HandleCommand(const Tarvo::CCommandMessage& message) {
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  const CObjID id = message.ID();
  if (window != nullptr && id == CloseCommand()) {
    // The text names the panel and the false flag asks for it to be disabled. The change itself is
    // left to the window, which receives the message.
    Tarvo::CMessageEvent::Post(BrowserMessage(this, BrowserIDs::SetTabEnabled(), fClicked, false),
                               window, Tarvo::CMessageEvent::kRouteTarget, 0);
    LogCommandEvent(message, "BrowserTabDock::HandleCommand");
    return true;
  }
  CommandIDPairs pairs;
  if (window == nullptr || !ParseCommandID(id, CString(kPanelBase), pairs))
    return Tarvo::CTabDock::HandleCommand(message);
  const CString name = pairs.empty() ? CString() : pairs.front().second;
  PBrowserTabHub* hub = window->GetTabHub();
  PBrowserTabPanel* panel = hub != nullptr ? hub->FindPanel(name) : nullptr;
  Tarvo::CTabStack* stack = Stack();
  if (panel != nullptr && stack != nullptr) {
    Tarvo::CTabPane* pane = panel->Pane();
    // Open means placed in one of the three columns, numbered up to 2, with a pane that sits in a
    // dock.
    const bool open = panel->Enclosure() <= 2 && pane != nullptr && pane->Dock() != nullptr;
    // A panel that is already in this dock stays at its place; only the docks are arranged again.
    if (open && pane->Dock() == this) {
      stack->ArrangeDocks();
      if (Tarvo::CTabEnclosure* enclosure = stack->Enclosure())
        enclosure->SnapToStack();
    } else if (open) {
      hub->MovePanelTo(panel, stack->EnclosureNumber(), DockIndex(), TabCount(), true, true);
    } else {
      // The location is set before the tab is made. TabCount() does not yet include the new tab,
      // so in a dock of three tabs the panel gets index 3, the end.
      panel->SetLocation(stack->EnclosureNumber(), DockIndex(), TabCount());
      panel->SetSelected(false);
      if (Tarvo::CTabPane* tab = AppendTab(*panel))
        SetSelectedTab(tab);
      stack->ArrangeDocks();
      if (Tarvo::CTabEnclosure* enclosure = stack->Enclosure())
        enclosure->SnapToStack();
      Expand();
      panel->ActivatePanel(*window);
    }
  }
  LogCommandEvent(message, "BrowserTabDock::HandleCommand");
  return true;
}

} // namespace KelvraUI
