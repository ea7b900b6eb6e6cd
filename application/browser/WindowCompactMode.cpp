//===- application/browser/WindowCompactMode.cpp - The compact window ----===//
//
// How the window looks in its display mode, and the compact window:
// floating, fading when inactive, the ultra-compact state that shrinks it
// to its tool bar, and the preferences that keep where it was.
//
//===----------------------------------------------------------------------===//
#include "application/browser/WindowCompactMode.h"

#include <algorithm>
#include <string>

#include "application/browser/BrowserToolbar.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StatusBarFrame.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "framework/controls/CButton.h"
#include "framework/docking/CSizeBar.h"
#include "framework/drawing/CIcon.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatWinLayer.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

// Switches a browser window between its full and compact looks and keeps the compact state in the
// preferences. ApplyDisplayMode sets the panes, buttons, floating layer and activation scope for
// the current mode; SetUltraCompact then resizes the frame between full height and tool bar
// height. SaveCompactState and RestoreCompactState use the same preference keys and act only in
// compact mode. fUltraCompact, fLatentHeight and fPreClamp carry the state between these calls, so
// the order in which they are set matters.
PPreferences* CompactPrefs() { return GetPreferences(); }

// The fallback is stored first, so it is the answer when there are no preferences.
bool CompactPrefBool(const char* key, bool fallback) {
  bool value = fallback;
  if (PPreferences* prefs = CompactPrefs())
    prefs->GetBool(CString(key), value);
  return value;
}

int32_t CompactPrefLong(const char* key, int32_t fallback) {
  int32_t value = fallback;
  if (PPreferences* prefs = CompactPrefs())
    prefs->GetLong(CString(key), value);
  return value;
}

BrowserWorkspace* CompactListedWorkspace(const ApplicationServices& services, const CString& name) {
  PApplication* app = services.Application();
  return app != nullptr ? app->Workspaces().FindWorkspaceByName(name) : nullptr;
}

/// Gives a button its icons and its one tip.
void SetCompactButtonLook(Tarvo::CPane* pane, const char* icon, const char* tip) {
  // A null pane or one that is not an icon button fails the cast and is passed over, so callers
  // hand in lookup results unchecked.
  auto* button = dynamic_cast<Tarvo::CIconButton*>(pane);
  if (button == nullptr)
    return;
  button->SetIcon(Tarvo::CIconSet(icon), false);
  button->SetIconDBG(Tarvo::CIconSet((std::string(icon) + "_DBG").c_str()), false);
  // The look is set again at each mode change, so the old tips go first or they would pile up.
  button->DeleteAllTips();
  CString text(tip);
  text.ConvertZString();
  button->AddTip(text, 0);
}

} // namespace

// Display modes ------------------------------------------------------------------------------------

void WindowCompactMode::FoldSideColumns(bool fold) {
  PBrowserTabs* centre = fWindow.GetCenterTabs();
  Tarvo::CVerticalSizeBar* left = fWindow.GetLeftSizer();
  Tarvo::CVerticalSizeBar* right = fWindow.GetRightSizer();
  if (centre == nullptr)
    return;
  // Only a column pair that is (or is not) folded changes.
  const bool folded = (left != nullptr && !left->IsVisible()) ||
                      (right != nullptr && !right->IsVisible());
  if (fold == folded)
    return;
  // A missing bar counts as zero width. Unfolding relies on hidden bars keeping their width: with
  // bars 5 wide, a centre from 205 to 795 folds to 200 to 800 and unfolds to 205 to 795.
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

void WindowCompactMode::ApplyDisplayMode() {
  Tarvo::WindowRef os = fWindow.GetOSWindow();
  if (fWindow.GetDisplayMode() == kDisplayCompact) {
    if (BrowserWorkspace* compact =
            CompactListedWorkspace(fWindow.GetServices(), CString("$$$/Kelvra/Workspace/Compact=Compact Mode Workspace")))
      compact->Apply(fWindow.GetDocument(), true, false);
    if (StatusBarFrame* status = fWindow.GetStatusBarFrame())
      status->SetCompact(true);
    if (BrowserToolbar* toolbar = fWindow.GetToolbar())
      toolbar->SetMode(1);
    fWindow.SetViewMode(3, true);
    FoldSideColumns(true);
    // Must be read before UpdateUltraCompactButton, which takes zooming, the tool bar mode and the
    // button's look from it. This sets the flag alone; the frame is not resized here.
    fUltraCompact = CompactPrefBool("UltraCompact", false);
    UpdateUltraCompactButton();
    SetCompactButtonLook(fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/CompactButton"), true),
                  "P_CompactToFull_Md",
                  "$$$/Kelvra/BrowserWindow/CompactButton/SwitchToFull=Switch to Full Mode");
    fCompactFloats = CompactPrefBool("CompactFloats", true);
    SetFloating(fCompactFloats);
    if (os != nullptr)
      plat::SetWindowActivationScope(os, 1);
    return;
  }
  if (fWindow.GetCenterTabs() == nullptr)
    return;
  FoldSideColumns(false);
  if (StatusBarFrame* status = fWindow.GetStatusBarFrame())
    status->SetCompact(false);
  if (BrowserToolbar* toolbar = fWindow.GetToolbar())
    toolbar->SetMode(0);
  SetCompactButtonLook(fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/CompactButton"), true),
                "P_CompactFromFull_Md",
                "$$$/Kelvra/BrowserWindow/CompactButton/SwitchToCompact=Switch to Compact Mode");
  // Ultra-compact took the zoom feature away, so it is given back here. fUltraCompact keeps its
  // value, and the next switch to compact reads it afresh from the preferences.
  if (fUltraCompact)
    fWindow.SetFeatures(fWindow.Features() | Tarvo::kWin_CanZoom);
  SetFloating(false);
  if (os != nullptr)
    plat::SetWindowActivationScope(os, 2);
}

void WindowCompactMode::UpdateUltraCompactButton() {
  Tarvo::CFlags<unsigned long> features = fWindow.Features();
  // The zoom feature is settled before the button is looked up, so it changes even in a window
  // without that button.
  if (fUltraCompact)
    features.Clear(Tarvo::kWin_CanZoom);
  else
    features.Set(Tarvo::kWin_CanZoom);
  fWindow.SetFeatures(features);
  Tarvo::CPane* button = fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/UltraCompactButton"), true);
  if (button == nullptr)
    return;
  // Tool bar mode 2 goes with ultra-compact and 1 with plain compact; ApplyDisplayMode sets 0 for
  // the full window.
  if (BrowserToolbar* toolbar = fWindow.GetToolbar())
    toolbar->SetMode(fUltraCompact ? 2 : 1);
  if (fUltraCompact)
    SetCompactButtonLook(button, "P_CompactFromUltra_Md",
                  "$$$/Kelvra/BrowserWindow/CompactButton/SwitchFromUltra=Switch to Compact Mode");
  else
    SetCompactButtonLook(button, "P_CompactToUltra_Md",
                  "$$$/Kelvra/CompactWindow/UltraCompactButton/SwitchToUltra="
                  "Switch to Ultra-Compact Mode");
}

// Gives 0 without a tool bar, and the ultra-compact frame is then only as high as the part outside
// the content.
int32_t WindowCompactMode::ToolBarHeight() const {
  Tarvo::CPane* bar = fWindow.FindChildPane(CObjID("Kelvra/BrowserWindow/ToolBar"), true);
  return bar != nullptr ? bar->EnclosureView().Height() : 0;
}

void WindowCompactMode::SetUltraCompact(bool on) {
  if (on == fUltraCompact)
    return;
  fUltraCompact = on;
  UpdateUltraCompactButton();
  CRectL content, frame;
  // Both rectangles are taken before any move, since the height outside the content is their
  // difference.
  fWindow.GetDesktopBounds(content);
  fWindow.GetGlobalFrame(frame);
  if (on) {
    // Goes back to the corner the window had before the last expansion pushed it onto the monitor;
    // -1, -1 means that it was not pushed.
    if (fPreClamp.x != -1 || fPreClamp.y != -1) {
      const int32_t w = frame.Width(), h = frame.Height();
      frame = CRectL(fPreClamp.x, fPreClamp.y, fPreClamp.x + w, fPreClamp.y + h);
    }
    fLatentHeight = content.Height();
    // A frame 622 high with content of 600 and a tool bar of 40 becomes 22 + 40 = 62 high, and 600
    // is kept as the latent height.
    frame.bottom = frame.top + (frame.Height() - content.Height()) + ToolBarHeight();
    fWindow.MoveFrame(frame);
  } else {
    // Adds back what was taken: with a latent height of 600 and content now 40, the frame grows by
    // 560, from 62 to 622.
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
      // Kept before clamping. A window at top 900 that grows to 622 on a monitor ending at 1040
      // moves up to 418, and the next shrink returns it to 900.
      fPreClamp = Tarvo::CPointL(frame.left, frame.top);
      const CRectL m = monitor->WorkBounds();
      const int32_t w = frame.Width(), h = frame.Height();
      // The left and top tests come second so that they win: a window larger than the monitor
      // keeps its top left corner in view and runs over at the right or bottom.
      if (frame.right > m.right)
        frame.left = m.right - w;
      if (frame.left < m.left)
        frame.left = m.left;
      if (frame.bottom > m.bottom)
        frame.top = m.bottom - h;
      if (frame.top < m.top)
        frame.top = m.top;
      // Only left and top were moved, so the other edges are rebuilt from the saved size.
      frame.right = frame.left + w;
      frame.bottom = frame.top + h;
    } else {
      fPreClamp = Tarvo::CPointL(-1, -1);
    }
    fWindow.MoveFrame(frame);
  }
  // Comes after the move, because saving reads the window's present frame.
  SaveCompactState();
}

// Compact state -------------------------------------------------------------------------------------

void WindowCompactMode::SaveCompactState() {
  PPreferences* prefs = CompactPrefs();
  if (fWindow.GetDisplayMode() != kDisplayCompact || prefs == nullptr)
    return;
  // The shrunken frame is never stored, so compactBounds keeps the last full-height compact frame.
  if (!fUltraCompact) {
    CRectL frame;
    fWindow.GetGlobalFrame(frame);
    prefs->SetRect(CString("compactBounds"), frame);
  }
  prefs->SetBool(CString("UltraCompact"), fUltraCompact);
  if (fUltraCompact)
    prefs->SetLong(CString("UltraCompactLatentHeight"), fLatentHeight);
  prefs->SetBool(CString("CompactFloats"), fCompactFloats);
  prefs->SetBool(CString("CompactHidePath"), !fWindow.IsPathBarVisible());
  prefs->SetLong(CString("CompactScrollMode"), fWindow.GetScrollMode());
}

void WindowCompactMode::RestoreCompactState() {
  PPreferences* prefs = CompactPrefs();
  if (fWindow.GetDisplayMode() != kDisplayCompact)
    return;
  CRectL bounds;
  // An empty or inverted rectangle counts as no stored bounds.
  if (prefs != nullptr && prefs->GetRect(CString("compactBounds"), bounds) &&
      bounds.left < bounds.right && bounds.top < bounds.bottom) {
    fWindow.MoveFrame(bounds);
    fWindow.ConfirmOnScreen(false);
  } else {
    CRectL frame;
    fWindow.GetGlobalFrame(frame);
    Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
    Tarvo::CMonitor* monitor =
        desktop != nullptr ? desktop->GetMaximumIntersectingMonitor(frame) : nullptr;
    if (monitor == nullptr && desktop != nullptr)
      monitor = desktop->GetMainMonitor();
    if (monitor != nullptr) {
      const CRectL m = monitor->Bounds();
      // A square of 410 set 2 in from the bottom left corner: on a monitor of 1920 by 1080 at the
      // origin it runs from 2, 668 to 412, 1078.
      fWindow.MoveFrame(CRectL(m.left + 2, m.bottom - 412, m.left + 412, m.bottom - 2));
    }
  }
  bool ultra = false;
  if (prefs != nullptr && prefs->GetBool(CString("UltraCompact"), ultra)) {
    SetUltraCompact(ultra);
    int32_t latent = 0;
    // Read after SetUltraCompact, which when it shrinks the window overwrites fLatentHeight with
    // the current content height.
    if (prefs->GetLong(CString("UltraCompactLatentHeight"), latent))
      fLatentHeight = latent;
  }
  // The preference says hidden while the call takes shown, hence the negation; by default the bar
  // shows.
  fWindow.ShowPathBar(!CompactPrefBool("CompactHidePath", false));
  fWindow.SetScrollMode(CompactPrefLong("CompactScrollMode", 2));
}

// Floating and fading -------------------------------------------------------------------------------

void WindowCompactMode::SetFloating(bool on) {
  const bool was = fFloating;
  fPreviousFloating = was;
  fFloating = on;
  Tarvo::WindowRef os = fWindow.GetOSWindow();
  // The flags are updated even when this returns; the window layer changes only when the value
  // does.
  if (os == nullptr || was == on)
    return;
  plat::SetWindowLayer(os, on ? plat::kUtilityWindowClass : plat::kDocumentWindowClass);
}

void WindowCompactMode::ToggleCompactFloats() {
  // Nothing is stored here; the choice reaches the preferences at the next SaveCompactState in
  // compact mode.
  fCompactFloats = !fCompactFloats;
  SetFloating(fCompactFloats);
}

void WindowCompactMode::FadeOut(int32_t alpha) {
  if (Tarvo::WindowRef os = fWindow.GetOSWindow())
    plat::SetWindowAlpha(os, static_cast<float>(std::clamp(alpha, 125, 250)) / 255.0f);
}

void WindowCompactMode::FadeIn() {
  if (Tarvo::WindowRef os = fWindow.GetOSWindow())
    plat::SetWindowAlpha(os, 1.0f);
}

} // namespace KelvraUI
