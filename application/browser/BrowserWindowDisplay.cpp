//===- application/browser/BrowserWindowDisplay.cpp - Full and compact ----===//
//
// The window's setup once its views are built, its activation, maximizing
// and normalizing, the switch between the full and the compact display
// mode, and the compact window: floating, fading when inactive, the
// ultra-compact state that shrinks it to its tool bar, and the preferences
// that keep where it was.
//
//===----------------------------------------------------------------------===//
#include "application/browser/BrowserWindow.h"
#include "application/browser/DynamicMenus.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserToolbar.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/CompactFlyout.h"
#include "application/browser/FilterListLink.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StatusBarFrame.h"
#include "application/browser/XmlWorkspace.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CCustomSlider.h"
#include "framework/docking/CSizeBar.h"
#include "framework/docking/CTabDock.h"
#include "framework/docking/CTabPane.h"
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CProcess.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatWinLayer.h"
#include "core/services/CoreSettings.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowSidePanels.h"
#include "application/browser/WindowWorkspaceState.h"
#include "application/browser/WindowCompactMode.h"
#include "application/browser/WindowQuickSearch.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

/// The browser window that was active last (or deactivated last).
BrowserWindow* gLastActive = nullptr;

// The result can be null; the callers below test it before they read or write a preference.
PPreferences* Prefs() { return GetPreferences(); }

} // namespace

// Setup ------------------------------------------------------------------------------------------

void BrowserWindow::InitializeView() {
  // The base class sets up first, then the window's helpers, and stored preferences are read
  // before the display mode is applied. GetNodeAdapter must already return an adapter here,
  // because the slider and the flyout are filled from it.
  Tarvo::CWindow::InitializeView();
  fContentMode = kContentThumbnails;
  fHangers->ResetViewFlags();
  fQuickSearch->SetUpQuickSearch();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (Tarvo::CTovikSlider* slider = GetThumbnailSlider()) {
    int32_t minimum = 0, maximum = 0;
    adapter->GetThumbnailSizeRange(minimum, maximum);
    // Value and limits come from the adapter in one call, so the slider starts at the size the
    // thumbnails already have.
    slider->SetValueAndLimits(adapter->GetThumbnailSize(), minimum, maximum);
  }
  fHangers->InitHangers();
  fHangers->LayoutSearchHanger();
  if (auto* flyout = dynamic_cast<CompactFlyoutPopup*>(
          FindChildPane(CObjID("Kelvra/BrowserWindow/CompactFlyout"), true))) {
    flyout->SetAdapter(adapter);
    // The window owns this menu and the flyout gets a plain pointer to it, so fFlyoutMenu must
    // live as long as the flyout may use it.
    fFlyoutMenu = std::make_unique<CompactFlyoutMenu>();
    flyout->SetMenu(fFlyoutMenu.get());
  }
  UpdateReturnToButton();
  if (Tarvo::CPane* tabs = FindChildPane(CObjID("Kelvra/BrowserWindow/TabsButton"), true)) {
    // Old tips go first, so that running the setup again does not add a second tip to the button.
    tabs->DeleteAllTips();
    CString tip("$$$/Kelvra/BrowserWindow/TabsButton/Tip=Show/hide panels^nTab");
    // The localised text has to be looked up before the escapes are converted, because the ^n is
    // part of that text.
    tip.ConvertZString();
    tip.ConvertEscapeSequences();
    tabs->AddTip(tip, 0);
  }
  // A set fFavorites also marks the window as registered, which keeps a repeated setup from adding
  // it as a listener twice.
  if (fFavorites == nullptr) {
    fFavorites = &GetServices().Favorites();
    fFavorites->AddListener(this);
  }
  PPreferences::AddListener(this);
  CString alpha;
  // Without a stored value the present alpha stays. Text that does not begin with a number gives 0
  // from atoi, and at 0 DoActivate and DoDeactivate skip the fading.
  if (PPreferences* prefs = Prefs(); prefs != nullptr && prefs->GetString(CString("CompactAlpha"), alpha))
    fCompactMode->SetInactiveAlpha(std::atoi(alpha.UTF8String().c_str()));
  fCompactMode->ApplyDisplayMode();
  fSelectionRelay->UpdateToolButtons();
  // The application's notices, "Note/LastSender" among them.
  if (PApplication* app = GetServices().Application())
    app->Broadcaster().AddListener(this);
}

// The Filter panel and the window's size --------------------------------------------------------

bool BrowserWindow::IsFilterListVisible() const {
  // Hub, panel, pane and dock are looked up in turn, and a missing link gives false instead of an
  // error.
  PBrowserTabHub* hub = GetTabHub();
  PBrowserTabPanel* filter = hub != nullptr ? hub->FindPanel(CString("filterTab")) : nullptr;
  Tarvo::CTabPane* pane = filter != nullptr ? filter->Pane() : nullptr;
  // Being the selected tab is not enough: the pane stays selected in its dock while the side
  // panels report it as not shown, so both are asked.
  return pane != nullptr && pane->Dock() != nullptr && pane->Dock()->SelectedTab() == pane &&
         fSidePanels->IsPanelShown(CString("filterTab"));
}

void BrowserWindow::InstallFilterSetInList(FilterSet* set) {
  // Without a filter list this does nothing, so the key handlers can call it whether or not the
  // Filter panel was built.
  if (fFilterList != nullptr)
    fFilterList->SetFilterSet(set);
}

void BrowserWindow::AdjustView(const CRectL& delta) {
  // The side panels act on both sides of the base call: they get the delta before the base class
  // applies it, and settle their shares on the sizes that result.
  fSidePanels->GiveWayToCentre(delta);
  Tarvo::CWindow::AdjustView(delta);
  fSidePanels->KeepSideShares();
}

// Activation -------------------------------------------------------------------------------------

BrowserWindow* BrowserWindow::GetLastActive() { return gLastActive; }

void BrowserWindow::DoResume(bool flag) {
  // Unlike DoActivate, a resume refreshes even if this window was the last active one.
  Tarvo::CWindow::DoResume(flag);
  Refresh(false);
  gLastActive = this;
  SetRebuildRawPresets(true);
}

void BrowserWindow::DoActivate() {
  // The content is refreshed on coming from another browser window. Returning to the same one
  // skips it, since DoDeactivate leaves gLastActive pointing here. The test must come before
  // gLastActive is overwritten.
  if (gLastActive != nullptr && gLastActive != this)
    Refresh(false);
  gLastActive = this;
  if (fDocument != nullptr)
    GetServices().Documents().Scripts().DocumentEvent(fDocument, "select");
  // This runs without a document too; the application's current document then becomes null instead
  // of staying that of another window.
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    app->SetCurrentDocument(fDocument);
  GetNodeAdapter()->InvalidateMenus();
  Tarvo::CWindow::DoActivate();
  // These conditions match those in DoDeactivate, so a window that was faded out there is faded in
  // here. The ultra-compact window does not fade, and an inactive alpha of 0 means no fading.
  if (fDisplayMode == kDisplayCompact && !fCompactMode->IsUltraCompact() &&
      fCompactMode->GetInactiveAlpha() > 0)
    fCompactMode->FadeIn();
  // The converter's handling of files that are not raws may have changed
  // while another program was in front: the selections' raw flags follow.
  const int32_t first = KelvraCore::GetFirstNonRawHandling();
  // Both values must be read before RefreshNonRawHandling, or there would be no earlier state to
  // compare with. If either differs afterwards, every open browser window with a selection is
  // updated, not just this one.
  const int32_t second = KelvraCore::GetSecondNonRawHandling();
  KelvraCore::RefreshNonRawHandling();
  if (first != KelvraCore::GetFirstNonRawHandling() ||
      second != KelvraCore::GetSecondNonRawHandling())
    for (BrowserWindow* window : OpenBrowserWindows())
      if (BrowserNodeAdapter* adapter = window->GetNodeAdapter();
          adapter != nullptr && adapter->GetSelectionCount() > 0)
        adapter->UpdateDevelopSettingsState(false);
}

void BrowserWindow::DoDeactivate() {
  Tarvo::CProcess::gEmbeddedVimbleHasFocus = false;
  // A window that loses activation still counts as the last active one, so GetLastActive has an
  // answer while another program is in front.
  gLastActive = this;
  if (fDisplayMode == kDisplayCompact && !fCompactMode->IsUltraCompact() &&
      fCompactMode->GetInactiveAlpha() > 0)
    fCompactMode->FadeOut(fCompactMode->GetInactiveAlpha());
  if (fDocument != nullptr)
    GetServices().Documents().Scripts().DocumentEvent(fDocument, "deselect");
  Tarvo::CWindow::DoDeactivate();
}

void BrowserWindow::ForgetLastActive() {
  // The pointer does not own its window. It is cleared only if it points to this one, so a window
  // that goes away does not wipe out the record of another.
  if (gLastActive == this)
    gLastActive = nullptr;
}

void BrowserWindow::DoNormalize() { fMaximized = false; }

void BrowserWindow::DoMaximize() {
  // Maximizing a compact window means going back to the full display. It is normalized first, and
  // the base class's maximizing is skipped.
  if (fDisplayMode == kDisplayCompact) {
    Normalize();
    ToggleDisplayMode();
    return;
  }
  Tarvo::CWindow::DoMaximize();
  fMaximized = true;
}

// The display-mode switch --------------------------------------------------------------------------

void BrowserWindow::ToggleDisplayMode() {
  PPreferences* prefs = Prefs();
  // The state of the mode being left is saved before fDisplayMode changes: the compact state in
  // one direction, the full window's bounds and maximized flag in the other.
  if (fDisplayMode == kDisplayCompact)
    fCompactMode->SaveCompactState();
  else if (prefs != nullptr)
    prefs->SetBrowserBounds(GetSavedBounds(), fMaximized);
  fDisplayMode = fDisplayMode == kDisplayCompact ? kDisplayFull : kDisplayCompact;
  if (fDisplayMode == kDisplayFull) {
    // The full layout is applied first, and the last menu workspace is then laid over it.
    fCompactMode->ApplyDisplayMode();
    fWorkspaceState->ApplyLastMenuWorkspace(true);
  } else {
    // The bounds were stored above together with fMaximized, so the flag can be cleared here
    // without losing it from the preferences.
    if (fMaximized) {
      Normalize();
      fMaximized = false;
    }
    // This local workspace captures the full window's view settings while they still hold; they
    // are put back once the compact layout is applied.
    XmlWorkspace lastMenu(CString("!!LastMenu"));
    lastMenu.Records()[0].hasBounds = true;
    lastMenu.Capture(fDocument);
    fWorkspaceState->SaveLastWorkspace(true);
    // The compact window opens with its content showing: both the live ultra-compact state and its
    // stored preference are cleared before the layout is applied.
    fCompactMode->LeaveUltraCompactState();
    if (prefs != nullptr)
      prefs->SetBool(CString("UltraCompact"), false);
    fCompactMode->ApplyDisplayMode();
    if (!lastMenu.Records().empty()) {
      // Hidden files, rejects, thumbnails-only and folders carry over from the full window, so the
      // switch does not change which items are listed.
      const WorkspaceSettings& full = lastMenu.Records()[0];
      SetShowHiddenFiles(full.showHidden);
      SetShowRejectFiles(full.showRejects);
      GetNodeAdapter()->SetThumbnailsOnly(full.thumbnailsOnly);
      SetShowFolders(full.showFolders);
    }
    // Runs last, so the stored compact state is laid over the finished compact layout.
    fCompactMode->RestoreCompactState();
  }
  GetNodeAdapter()->ScrollToSelection();
}

// Display modes ------------------------------------------------------------------------------------

Tarvo::CPointL BrowserWindow::GetMinSize() const {
  // In the ultra-compact state minimum and maximum height are both the tool bar's height, so only
  // the width can change. With a tool bar of 40, the minimum is 200 by 40 and the maximum height
  // is 40.
  if (fDisplayMode == kDisplayCompact && fCompactMode->IsUltraCompact())
    return {200, fCompactMode->ToolBarHeight()};
  return {200, 200};
}

Tarvo::CPointL BrowserWindow::GetMaxSize() const {
  Tarvo::CPointL size = Tarvo::CWindow::GetMaxSize();
  if (fDisplayMode == kDisplayCompact && fCompactMode->IsUltraCompact())
    size.y = fCompactMode->ToolBarHeight();
  return size;
}

} // namespace KelvraUI
