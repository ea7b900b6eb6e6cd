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
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserToolbar.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/CompactFlyout.h"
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
#include "framework/drawing/CIcon.h"
#include "framework/runtime/CProcess.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatWinLayer.h"
#include "core/services/CoreSettings.h"
#include "application/browser/BrowserDocuments.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowWorkspaceState.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

/// The browser window that was active last (or deactivated last).
BrowserWindow* gLastActive = nullptr;

PPreferences* Prefs() { return GetPreferences(); }

bool PrefBool(const char* key, bool fallback) {
  bool value = fallback;
  if (PPreferences* prefs = Prefs())
    prefs->GetBool(CString(key), value);
  return value;
}

int32_t PrefLong(const char* key, int32_t fallback) {
  int32_t value = fallback;
  if (PPreferences* prefs = Prefs())
    prefs->GetLong(CString(key), value);
  return value;
}

BrowserWorkspace* ListedWorkspace(const CString& name) {
  PApplication* app = PApplication::Get();
  return app != nullptr ? app->Workspaces().FindWorkspaceByName(name) : nullptr;
}

/// Gives a button its icons and its one tip.
void SetButtonLook(Tarvo::CPane* pane, const char* icon, const char* tip) {
  auto* button = dynamic_cast<Tarvo::CIconButton*>(pane);
  if (button == nullptr)
    return;
  button->SetIcon(Tarvo::CIconSet(icon), false);
  button->SetIconDBG(Tarvo::CIconSet((std::string(icon) + "_DBG").c_str()), false);
  button->DeleteAllTips();
  CString text(tip);
  text.ConvertZString();
  button->AddTip(text, 0);
}

} // namespace

// Setup ------------------------------------------------------------------------------------------

void BrowserWindow::InitializeView() {
  Tarvo::CWindow::InitializeView();
  fContentMode = kContentThumbnails;
  fHangers->ResetViewFlags();
  SetUpQuickSearch();
  BrowserNodeAdapter* adapter = GetNodeAdapter();
  if (Tarvo::CTovikSlider* slider = GetThumbnailSlider()) {
    int32_t minimum = 0, maximum = 0;
    adapter->GetThumbnailSizeRange(minimum, maximum);
    slider->SetValueAndLimits(adapter->GetThumbnailSize(), minimum, maximum);
  }
  fHangers->InitHangers();
  fHangers->LayoutSearchHanger();
  if (auto* flyout = dynamic_cast<CompactFlyoutPopup*>(
          FindChildPane(CObjID("Kelvra/BrowserWindow/CompactFlyout"), true))) {
    flyout->SetAdapter(adapter);
    fFlyoutMenu = std::make_unique<CompactFlyoutMenu>();
    flyout->SetMenu(fFlyoutMenu.get());
  }
  UpdateReturnToButton();
  if (Tarvo::CPane* tabs = FindChildPane(CObjID("Kelvra/BrowserWindow/TabsButton"), true)) {
    tabs->DeleteAllTips();
    CString tip("$$$/Kelvra/BrowserWindow/TabsButton/Tip=Show/hide panels^nTab");
    tip.ConvertZString();
    tip.ConvertEscapeSequences();
    tabs->AddTip(tip, 0);
  }
  if (fFavorites == nullptr) {
    fFavorites = &Services().Favorites();
    fFavorites->AddListener(this);
  }
  PPreferences::AddListener(this);
  CString alpha;
  if (PPreferences* prefs = Prefs(); prefs != nullptr && prefs->GetString(CString("CompactAlpha"), alpha))
    fInactiveAlpha = std::atoi(alpha.UTF8String().c_str());
  ApplyDisplayMode();
  UpdateToolButtons();
  // The application's notices, "Note/LastSender" among them.
  if (PApplication* app = PApplication::Get())
    app->Broadcaster().AddListener(this);
}

// Activation -------------------------------------------------------------------------------------

BrowserWindow* BrowserWindow::GetLastActive() { return gLastActive; }

void BrowserWindow::DoResume(bool flag) {
  Tarvo::CWindow::DoResume(flag);
  Refresh(false);
  gLastActive = this;
  SetRebuildRawPresets(true);
}

void BrowserWindow::DoActivate() {
  if (gLastActive != nullptr && gLastActive != this)
    Refresh(false);
  gLastActive = this;
  if (fDocument != nullptr)
    Documents().Scripts().DocumentEvent(fDocument, "select");
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    app->SetCurrentDocument(fDocument);
  GetNodeAdapter()->InvalidateMenus();
  Tarvo::CWindow::DoActivate();
  if (fDisplayMode == kDisplayCompact && !fUltraCompact && fInactiveAlpha > 0)
    FadeIn();
  // The converter's handling of files that are not raws may have changed
  // while another program was in front: the selections' raw flags follow.
  const int32_t first = KelvraCore::GetFirstNonRawHandling();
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
  gLastActive = this;
  if (fDisplayMode == kDisplayCompact && !fUltraCompact && fInactiveAlpha > 0)
    FadeOut(fInactiveAlpha);
  if (fDocument != nullptr)
    Documents().Scripts().DocumentEvent(fDocument, "deselect");
  Tarvo::CWindow::DoDeactivate();
}

void BrowserWindow::ForgetLastActive() {
  if (gLastActive == this)
    gLastActive = nullptr;
}

void BrowserWindow::DoNormalize() { fMaximized = false; }

void BrowserWindow::DoMaximize() {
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
  if (fDisplayMode == kDisplayCompact)
    SaveCompactState();
  else if (prefs != nullptr)
    prefs->SetBrowserBounds(GetSavedBounds(), fMaximized);
  fDisplayMode = fDisplayMode == kDisplayCompact ? kDisplayFull : kDisplayCompact;
  if (fDisplayMode == kDisplayFull) {
    ApplyDisplayMode();
    fWorkspaceState->ApplyLastMenuWorkspace(true);
  } else {
    if (fMaximized) {
      Normalize();
      fMaximized = false;
    }
    XmlWorkspace lastMenu(CString("!!LastMenu"));
    lastMenu.Records()[0].hasBounds = true;
    lastMenu.Capture(fDocument);
    fWorkspaceState->SaveLastWorkspace(true);
    fUltraCompact = false;
    if (prefs != nullptr)
      prefs->SetBool(CString("UltraCompact"), false);
    ApplyDisplayMode();
    if (!lastMenu.Records().empty()) {
      const WorkspaceSettings& full = lastMenu.Records()[0];
      SetShowHiddenFiles(full.showHidden);
      SetShowRejectFiles(full.showRejects);
      GetNodeAdapter()->SetThumbnailsOnly(full.thumbnailsOnly);
      SetShowFolders(full.showFolders);
    }
    RestoreCompactState();
  }
  GetNodeAdapter()->ScrollToSelection();
}

// Display modes ------------------------------------------------------------------------------------

void BrowserWindow::FoldSideColumns(bool fold) {
  PBrowserTabs* centre = GetCenterTabs();
  Tarvo::CVerticalSizeBar* left = GetLeftSizer();
  Tarvo::CVerticalSizeBar* right = GetRightSizer();
  if (centre == nullptr)
    return;
  // Only a column pair that is (or is not) folded changes.
  const bool folded = (left != nullptr && !left->IsVisible()) ||
                      (right != nullptr && !right->IsVisible());
  if (fold == folded)
    return;
  const int32_t leftWidth = left != nullptr ? left->EnclosureView().Width() : 0;
  const int32_t rightWidth = right != nullptr ? right->EnclosureView().Width() : 0;
  CRectL r = centre->EnclosureView();
  const int32_t d = fold ? 1 : -1;
  r.left -= d * leftWidth;
  r.right += d * rightWidth;
  centre->SetEnclosureView(r);
  for (Tarvo::CVerticalSizeBar* bar : {left, right})
    if (bar != nullptr)
      bar->SetVisible(!fold);
}

void BrowserWindow::ApplyDisplayMode() {
  Tarvo::WindowRef os = GetOSWindow();
  if (fDisplayMode == kDisplayCompact) {
    if (BrowserWorkspace* compact =
            ListedWorkspace(CString("$$$/Kelvra/Workspace/Compact=Compact Mode Workspace")))
      compact->Apply(fDocument, true, false);
    if (StatusBarFrame* status = GetStatusBarFrame())
      status->SetCompact(true);
    if (BrowserToolbar* toolbar = GetToolbar())
      toolbar->SetMode(1);
    SetViewMode(3, true);
    FoldSideColumns(true);
    fUltraCompact = PrefBool("UltraCompact", false);
    UpdateUltraCompactButton();
    SetButtonLook(FindChildPane(CObjID("Kelvra/BrowserWindow/CompactButton"), true),
                  "P_CompactToFull_Md",
                  "$$$/Kelvra/BrowserWindow/CompactButton/SwitchToFull=Switch to Full Mode");
    fCompactFloats = PrefBool("CompactFloats", true);
    SetFloating(fCompactFloats);
    if (os != nullptr)
      plat::SetWindowActivationScope(os, 1);
    return;
  }
  if (GetCenterTabs() == nullptr)
    return;
  FoldSideColumns(false);
  if (StatusBarFrame* status = GetStatusBarFrame())
    status->SetCompact(false);
  if (BrowserToolbar* toolbar = GetToolbar())
    toolbar->SetMode(0);
  SetButtonLook(FindChildPane(CObjID("Kelvra/BrowserWindow/CompactButton"), true),
                "P_CompactFromFull_Md",
                "$$$/Kelvra/BrowserWindow/CompactButton/SwitchToCompact=Switch to Compact Mode");
  if (fUltraCompact)
    SetFeatures(Features() | Tarvo::kWin_CanZoom);
  SetFloating(false);
  if (os != nullptr)
    plat::SetWindowActivationScope(os, 2);
}

void BrowserWindow::UpdateUltraCompactButton() {
  Tarvo::CFlags<unsigned long> features = Features();
  if (fUltraCompact)
    features.Clear(Tarvo::kWin_CanZoom);
  else
    features.Set(Tarvo::kWin_CanZoom);
  SetFeatures(features);
  Tarvo::CPane* button = FindChildPane(CObjID("Kelvra/BrowserWindow/UltraCompactButton"), true);
  if (button == nullptr)
    return;
  if (BrowserToolbar* toolbar = GetToolbar())
    toolbar->SetMode(fUltraCompact ? 2 : 1);
  if (fUltraCompact)
    SetButtonLook(button, "P_CompactFromUltra_Md",
                  "$$$/Kelvra/BrowserWindow/CompactButton/SwitchFromUltra=Switch to Compact Mode");
  else
    SetButtonLook(button, "P_CompactToUltra_Md",
                  "$$$/Kelvra/CompactWindow/UltraCompactButton/SwitchToUltra="
                  "Switch to Ultra-Compact Mode");
}

int32_t BrowserWindow::ToolBarHeight() const {
  Tarvo::CPane* bar = FindChildPane(CObjID("Kelvra/BrowserWindow/ToolBar"), true);
  return bar != nullptr ? bar->EnclosureView().Height() : 0;
}

void BrowserWindow::SetUltraCompact(bool on) {
  if (on == fUltraCompact)
    return;
  fUltraCompact = on;
  UpdateUltraCompactButton();
  CRectL content, frame;
  GetDesktopBounds(content);
  GetGlobalFrame(frame);
  if (on) {
    if (fPreClamp.x != -1 || fPreClamp.y != -1) {
      const int32_t w = frame.Width(), h = frame.Height();
      frame = CRectL(fPreClamp.x, fPreClamp.y, fPreClamp.x + w, fPreClamp.y + h);
    }
    fLatentHeight = content.Height();
    frame.bottom = frame.top + (frame.Height() - content.Height()) + ToolBarHeight();
    MoveFrame(frame);
  } else {
    frame.bottom += fLatentHeight - content.Height();
    Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
    CRectL work;
    if (desktop != nullptr)
      desktop->GetWorkBounds(work);
    Tarvo::CMonitor* monitor =
        desktop != nullptr ? desktop->GetMaximumIntersectingMonitor(frame) : nullptr;
    const bool fits = frame.left >= work.left && frame.top >= work.top &&
                      frame.right <= work.right && frame.bottom <= work.bottom;
    if (monitor != nullptr && !fits) {
      fPreClamp = Tarvo::CPointL(frame.left, frame.top);
      const CRectL m = monitor->WorkBounds();
      const int32_t w = frame.Width(), h = frame.Height();
      if (frame.right > m.right)
        frame.left = m.right - w;
      if (frame.left < m.left)
        frame.left = m.left;
      if (frame.bottom > m.bottom)
        frame.top = m.bottom - h;
      if (frame.top < m.top)
        frame.top = m.top;
      frame.right = frame.left + w;
      frame.bottom = frame.top + h;
    } else {
      fPreClamp = Tarvo::CPointL(-1, -1);
    }
    MoveFrame(frame);
  }
  SaveCompactState();
}

Tarvo::CPointL BrowserWindow::GetMinSize() const {
  if (fDisplayMode == kDisplayCompact && fUltraCompact)
    return {200, ToolBarHeight()};
  return {200, 200};
}

Tarvo::CPointL BrowserWindow::GetMaxSize() const {
  Tarvo::CPointL size = Tarvo::CWindow::GetMaxSize();
  if (fDisplayMode == kDisplayCompact && fUltraCompact)
    size.y = ToolBarHeight();
  return size;
}

// Compact state -------------------------------------------------------------------------------------

void BrowserWindow::SaveCompactState() {
  PPreferences* prefs = Prefs();
  if (fDisplayMode != kDisplayCompact || prefs == nullptr)
    return;
  if (!fUltraCompact) {
    CRectL frame;
    GetGlobalFrame(frame);
    prefs->SetRect(CString("compactBounds"), frame);
  }
  prefs->SetBool(CString("UltraCompact"), fUltraCompact);
  if (fUltraCompact)
    prefs->SetLong(CString("UltraCompactLatentHeight"), fLatentHeight);
  prefs->SetBool(CString("CompactFloats"), fCompactFloats);
  prefs->SetBool(CString("CompactHidePath"), !IsPathBarVisible());
  prefs->SetLong(CString("CompactScrollMode"), GetScrollMode());
}

void BrowserWindow::RestoreCompactState() {
  PPreferences* prefs = Prefs();
  if (fDisplayMode != kDisplayCompact)
    return;
  CRectL bounds;
  if (prefs != nullptr && prefs->GetRect(CString("compactBounds"), bounds) &&
      bounds.left < bounds.right && bounds.top < bounds.bottom) {
    MoveFrame(bounds);
    ConfirmOnScreen(false);
  } else {
    CRectL frame;
    GetGlobalFrame(frame);
    Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
    Tarvo::CMonitor* monitor =
        desktop != nullptr ? desktop->GetMaximumIntersectingMonitor(frame) : nullptr;
    if (monitor == nullptr && desktop != nullptr)
      monitor = desktop->GetMainMonitor();
    if (monitor != nullptr) {
      const CRectL m = monitor->Bounds();
      MoveFrame(CRectL(m.left + 2, m.bottom - 412, m.left + 412, m.bottom - 2));
    }
  }
  bool ultra = false;
  if (prefs != nullptr && prefs->GetBool(CString("UltraCompact"), ultra)) {
    SetUltraCompact(ultra);
    int32_t latent = 0;
    if (prefs->GetLong(CString("UltraCompactLatentHeight"), latent))
      fLatentHeight = latent;
  }
  ShowPathBar(!PrefBool("CompactHidePath", false));
  SetScrollMode(PrefLong("CompactScrollMode", 2));
}

// Floating and fading -------------------------------------------------------------------------------

void BrowserWindow::SetFloating(bool on) {
  const bool was = fFloating;
  fPreviousFloating = was;
  fFloating = on;
  Tarvo::WindowRef os = GetOSWindow();
  if (os == nullptr || was == on)
    return;
  plat::SetWindowLayer(os, on ? plat::kUtilityWindowClass : plat::kDocumentWindowClass);
}

void BrowserWindow::FadeOut(int32_t alpha) {
  if (Tarvo::WindowRef os = GetOSWindow())
    plat::SetWindowAlpha(os, static_cast<float>(std::clamp(alpha, 125, 250)) / 255.0f);
}

void BrowserWindow::FadeIn() {
  if (Tarvo::WindowRef os = GetOSWindow())
    plat::SetWindowAlpha(os, 1.0f);
}

} // namespace KelvraUI
