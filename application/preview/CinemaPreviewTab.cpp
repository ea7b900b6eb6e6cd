//===- application/preview/CinemaPreviewTab.cpp - The Preview panel --------===//
#include "application/preview/CinemaPreviewTab.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/DynamicMediaControlPane.h"
#include "application/shell/CoreNotifications.h"
#include "application/shell/PreviewPanelServices.h"
#include "core/nodes/MessageData.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI {

namespace {

// Shows a browser window's selection in a preview browser that exists while the pane is shown, and
// passes keys and application requests on to it. The panel makes the pane. The pane's DoShow
// builds the browser and the control bar, then calls back into the panel's ActivatePanel, which
// reads the selection from the window's node adapter and hands it to the browser. Code outside the
// pane reaches the browser through GetPreviewCinemaBrowser, which answers null when there is no
// panel, pane or browser, so its callers test for that.
constexpr const char kPreviewKey[] = "$$$/Kelvra/BrowserWindow/CinemaPreview=Preview";
constexpr int32_t kUnbounded = 2147483647;

PBrowserTabPanel* MakePreviewPanel(PBrowserTabHub& hub) { return new CinemaPreviewTabPanel(hub); }

CinemaPreviewTabPanel* PreviewPanelOf(const BrowserWindow& window) {
  PBrowserTabHub* hub = window.GetTabHub();
  // The cast gives null both when the hub has no such panel and when the panel found is of another
  // type.
  return hub != nullptr ? dynamic_cast<CinemaPreviewTabPanel*>(hub->FindPanel(Tarvo::CString("cinemaPreviewTab")))
                        : nullptr;
}

/// The player pauses when it plays and plays the current cell's movie when
/// it does not.
void PlayOrPause(CinemaBrowser& browser) {
  if (browser.IsMediaPlaying())
    browser.PauseMedia();
  else
    browser.PlayMedia(false);
}

} // namespace

// The descriptor --------------------------------------------------------------------------

CinemaPreviewTabPanel::CinemaPreviewTabPanel(PBrowserTabHub& hub)
    : PBrowserTabPanel(hub, kPreviewKey, Tarvo::CString("cinemaPreviewTab"), Tarvo::CPointL(0, 0),
                       Tarvo::CPointL(0, 0), Tarvo::CPointL(kUnbounded, kUnbounded), 0, 1, 4, false, 0) {}

Tarvo::CTabPane* CinemaPreviewTabPanel::MakePane(Tarvo::CTabDock& dock) {
  return new CinemaPreviewTabPane(*this, dock);
}

CinemaPreviewTabPane* CinemaPreviewTabPanel::GetPreviewPane() const {
  return dynamic_cast<CinemaPreviewTabPane*>(Pane());
}

// Hands the selection over without comparing it, so that a browser just built or just emptied is
// filled. The panel must already be shown and the pane must already have its browser, or nothing
// happens.
void CinemaPreviewTabPanel::ActivatePanel(BrowserWindow& window) {
  CinemaPreviewTabPane* pane = GetPreviewPane();
  if (pane == nullptr || pane->GetBrowser() == nullptr || !IsShown())
    return;
  if (BrowserNodeAdapter* adapter = window.GetNodeAdapter())
    pane->GetBrowser()->SetItems(adapter->GetSelection(true), false, true);
}

void CinemaPreviewTabPanel::FollowSelection(BrowserWindow& window) {
  CinemaPreviewTabPane* pane = GetPreviewPane();
  BrowserNodeAdapter* adapter = window.GetNodeAdapter();
  if (pane == nullptr || pane->GetBrowser() == nullptr || adapter == nullptr || !IsShown())
    return;
  // Compared first so that a call without a real change does not set the same items again.
  if (adapter->GetSelection(true) != pane->GetBrowser()->Nodes())
    ActivatePanel(window);
}

// The pane --------------------------------------------------------------------------------

CinemaPreviewTabPane::CinemaPreviewTabPane(PBrowserTabPanel& panel, Tarvo::CTabDock& dock)
    : PBrowserTabPane(panel, dock) {}

void CinemaPreviewTabPane::DoShow() {
  // Views from an earlier showing are reused; a further DoShow then just takes the selection again
  // and adjusts the layout.
  if (fBrowser == nullptr) {
    fBrowser = new CinemaBrowser(ServicesOf(GetDocument()), *this, Bounds(), Tarvo::kView_NoOptions,
                                 Tarvo::kBind_Sizeable, Tarvo::CObjID());
    fBrowser->InitializeHierarchy();
    fBrowser->AdjustView(Tarvo::CRectL());
    const Tarvo::CRectL b = Bounds();
    fControls = new DynamicMediaControlPane(
        *this, Tarvo::CRectL(b.left, b.bottom - DynamicMediaControlPane::kHeight, b.right, b.bottom),
        Tarvo::kBind_SizeBottom,
        [this]() -> DynamicMediaPlayer* {
          // The movie is looked up at each call instead of being stored, because the current cell
          // can change while the bar lives. Without a browser, a cell or a movie the bar gets
          // null.
          CinemaBrowserCell* cell = fBrowser != nullptr ? fBrowser->CurrentCell() : nullptr;
          return cell != nullptr ? cell->GetMovie() : nullptr;
        },
        [this](bool shown) { ShowControls(shown); });
    // The bar starts hidden, since the browser fills the whole pane until ShowControls makes room
    // for it.
    fControls->Hide();
    fBrowser->SetMovieHook([this] {
      if (fControls != nullptr)
        fControls->Sync();
    });
  }
  // This has to follow the building of the browser, as ActivatePanel returns at once while
  // GetBrowser() is null.
  if (auto* window = dynamic_cast<BrowserWindow*>(GetWindow()))
    if (PBrowserTabPanel* panel = GetBrowserPanel())
      panel->ActivatePanel(*window);
  fBrowser->AdjustView(Tarvo::CRectL());
}

// Both views are children of the pane, so deleting the children frees them. The pointers must be
// cleared as well: DoShow builds new views only when fBrowser is null, and GetBrowser hands the
// pointer out. Clearing fMinimizedAway keeps a later normalize or maximize from acting on the old
// state.
void CinemaPreviewTabPane::DoHide() {
  DeleteAllChildren();
  fBrowser = nullptr;
  fControls = nullptr;
  fMinimizedAway = false;
}

void CinemaPreviewTabPane::DoMinimize() {
  // The flag makes a repeated minimize do nothing and tells ShowAfterMinimize that there is
  // something to bring back.
  if (fBrowser == nullptr || fMinimizedAway)
    return;
  fBrowser->SetItems(CinemaNodeList(), false, false);
  fBrowser->Hide();
  fBrowser->Suspend();
  fMinimizedAway = true;
}

// Undoes DoMinimize, and does nothing when none came before, so normalizing or maximizing a window
// that was not minimized leaves its items alone. The items were dropped on the way down, so they
// are read again from the current selection, which may have changed meanwhile.
void CinemaPreviewTabPane::ShowAfterMinimize() {
  if (!fMinimizedAway)
    return;
  fMinimizedAway = false;
  if (fBrowser == nullptr)
    return;
  fBrowser->Show();
  if (auto* window = dynamic_cast<BrowserWindow*>(GetWindow()))
    if (PBrowserTabPanel* panel = GetBrowserPanel())
      panel->ActivatePanel(*window);
}

void CinemaPreviewTabPane::ShowControls(bool shown) {
  if (fBrowser == nullptr || fControls == nullptr)
    return;
  const Tarvo::CRectL b = Bounds();
  Tarvo::CRectL above = b;
  // The limit keeps the browser's bottom from rising above its top: in a pane lower than the bar,
  // the browser gets no height and the bar takes the whole pane. With the bar hidden, above.bottom
  // stays at the pane's bottom and the bar's rectangle is empty.
  if (shown)
    above.bottom = std::max(b.top, b.bottom - DynamicMediaControlPane::kHeight);
  fControls->SetEnclosureView(Tarvo::CRectL(b.left, above.bottom, b.right, b.bottom));
  shown ? fControls->Show() : fControls->Hide();
  fBrowser->SetEnclosureView(above);
  fBrowser->AdjustView(Tarvo::CRectL());
  InvalidateAll();
}

void CinemaPreviewTabPane::DoNormalize() { ShowAfterMinimize(); }
void CinemaPreviewTabPane::DoMaximize() { ShowAfterMinimize(); }

// A window of another type gives a null adapter, with which the arrow keys go unhandled while
// Space still works.
bool CinemaPreviewTabPane::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  if (Tarvo::CProcess::gEmbeddedVimbleHasFocus)
    return PBrowserTabPane::HandleKeyboard(message);
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  return HandlePreviewPanelKey(message, window != nullptr ? window->GetNodeAdapter() : nullptr, fBrowser);
}

// Keys ------------------------------------------------------------------------------------

bool HandlePreviewPanelKey(const Tarvo::CKeyboardMessage& message, BrowserNodeAdapter* adapter,
                           CinemaBrowser* browser) {
  // The focus is tested here too, because this function can be called without going through the
  // pane.
  if (message.ID() != Tarvo::kMsg_KeyDown.ID() || Tarvo::CProcess::gEmbeddedVimbleHasFocus)
    return false;
  const bool extend = (message.Modifiers().Flags() & Tarvo::CKeyboardMod::kShift) != 0;
  switch (message.Key().KeyCode()) {
  case 123: // left
  case 126: // up
  case 124: // right
  case 125: // down
    if (adapter == nullptr)
      return false;
    switch (message.Key().KeyCode()) {
    case 123: adapter->SelectItemToLeft(extend); break;
    case 126: adapter->SelectItemAbove(extend); break;
    case 124: adapter->SelectItemToRight(extend); break;
    // Stands for 125, the one arrow code left, as the outer cases let no other code in.
    default: adapter->SelectItemBelow(extend); break;
    }
    return true;
  case 49: // space
    // With several cells, or nothing playable, Space is reported as unhandled and stays free for
    // other use.
    if (browser == nullptr || browser->Cells().size() != 1 || !browser->HasPlayableMedia())
      return false;
    PlayOrPause(*browser);
    return true;
  default:
    return false;
  }
}

CinemaBrowser* GetPreviewCinemaBrowser(const BrowserWindow& window) {
  CinemaPreviewTabPanel* panel = PreviewPanelOf(window);
  CinemaPreviewTabPane* pane = panel != nullptr ? panel->GetPreviewPane() : nullptr;
  return pane != nullptr ? pane->GetBrowser() : nullptr;
}

// Unlike the Space key, this does not ask for a single cell or for playable media, and it answers
// true whenever a browser exists.
bool PlayOrPausePreviewPanel(BrowserWindow& window) {
  CinemaBrowser* browser = GetPreviewCinemaBrowser(window);
  if (browser == nullptr)
    return false;
  PlayOrPause(*browser);
  return true;
}

bool ShowSelectionInPreviewPanel(BrowserWindow& window, bool force) {
  CinemaBrowser* browser = GetPreviewCinemaBrowser(window);
  BrowserNodeAdapter* adapter = window.GetNodeAdapter();
  // force passes over two tests: the browser may be hidden, and the items are set even when they
  // equal those already there. Without it an unchanged selection still answers true.
  if (browser == nullptr || adapter == nullptr || (!browser->IsVisible() && !force))
    return false;
  const CinemaNodeList& selection = adapter->GetSelection(true);
  if (force || selection != browser->Nodes())
    browser->SetItems(selection, false, true);
  return true;
}

void InstallPreviewPanels() { RegisterStandardPanelMaker("cinemaPreviewTab", &MakePreviewPanel); }

PreviewPanelServices& GetPreviewPanelServices() {
  // Made at the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static struct Panels final : PreviewPanelServices {
    void RefreshPreviewPanels(const KelvraCore::NoticeRef& notice) override {
      // The cast is unchecked: notices sent here must carry a KelvraNode or nothing. A missing
      // notice and one without data both end at the null test.
      const auto node = notice ? boost::static_pointer_cast<KelvraCore::KelvraNode>(notice->GetData())
                               : KelvraCore::KelvraNodeRef();
      if (!node)
        return;
      for (BrowserWindow* window : AllBrowserWindows())
        if (CinemaBrowser* browser = GetPreviewCinemaBrowser(*window))
          browser->ReloadCell(node);
    }
    void ReleaseNodeMedia(const KelvraCore::KelvraNodeRef& node) override {
      for (BrowserWindow* window : AllBrowserWindows())
        if (CinemaBrowser* browser = GetPreviewCinemaBrowser(*window))
          browser->ReleaseMediaForNode(node);
    }
    void ShowSelectionAnew(ShellDocument* document) override {
      auto* browser = AsBrowserDocument(document);
      BrowserWindow* window = browser != nullptr ? browser->GetWindow() : nullptr;
      CinemaBrowser* preview = window != nullptr ? GetPreviewCinemaBrowser(*window) : nullptr;
      if (preview == nullptr || !preview->IsVisible())
        return;
      // Emptying the browser first makes it take the selection as new items, even when it already
      // shows the same nodes.
      preview->SetItems(CinemaNodeList(), false, true);
      ShowSelectionInPreviewPanel(*window, true);
    }
    bool SourceWindowBounds(ShellDocument* document, Tarvo::CRectL& bounds) override {
      // The presentations' sources are browser documents.
      auto* browser = AsBrowserDocument(document);
      BrowserWindow* window = browser != nullptr ? browser->GetWindow() : nullptr;
      if (window == nullptr || window->GetOSWindow() == nullptr)
        return false;
      // The structure region is the whole window with its frame and title bar, in global
      // coordinates.
      plat::Rect r{};
      plat::GetWindowBounds(window->GetOSWindow(), plat::kWindowStructureRgn, &r);
      bounds = Tarvo::CRectL(r.left, r.top, r.right, r.bottom);
      return true;
    }
    void SuspendPreviewPanels() override {
      for (BrowserWindow* window : AllBrowserWindows())
        if (CinemaBrowser* browser = GetPreviewCinemaBrowser(*window))
          browser->Suspend();
    }
    void ResumePreviewPanels() override {
      const std::vector<BrowserWindow*> windows = AllBrowserWindows();
      if (windows.empty())
        return;
      // Only the first window of the list gets its selection again, and ActivatePanel does nothing
      // there if the panel is not shown.
      if (CinemaPreviewTabPanel* panel = PreviewPanelOf(*windows.front()))
        panel->ActivatePanel(*windows.front());
    }
  } panels;
  return panels;
}

} // namespace KelvraUI
