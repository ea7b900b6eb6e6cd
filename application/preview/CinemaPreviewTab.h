//===- application/preview/CinemaPreviewTab.h - The Preview panel ----------===//
//
// The Preview panel of a browser window shows the window's selected items
// in a preview browser. CinemaPreviewTabPanel is its descriptor in the
// window's panel hub ("cinemaPreviewTab", panel number 4), and
// CinemaPreviewTabPane the pane that holds the preview browser while the
// panel is shown: hidden, it holds no pictures or movies, and the next
// showing builds a new browser on the current selection.
//
// Under a movie that has controls the pane shows its control bar.
//
// The pane also takes keys: the arrows move the content pane's selection
// (extending it with Shift), and Space plays or pauses the movie when the
// browser shows exactly one item with playable media. While an embedded
// animation player has the keyboard focus the keys are its own.
//
// InstallPreviewPanels makes the hub build this panel (other panels go to
// the factory installed before). The Preview panel services the program
// hands the application (GetPreviewPanelServices) show a node's item anew
// in every Preview panel on a core notice about it, let go of the media of
// a file about to change, and give the full-screen presentations the
// browser windows' bounds and Preview panels; the window commands play the
// panel's player and feed it the selection (PlayOrPausePreviewPanel,
// ShowSelectionInPreviewPanel).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAPREVIEWTAB_H
#define APPLICATION_PREVIEW_CINEMAPREVIEWTAB_H

#include "application/browser/PBrowserTabHub.h"

namespace Tarvo {
class CKeyboardMessage;
} // namespace Tarvo

namespace KelvraUI {

class BrowserNodeAdapter;
class BrowserWindow;
class CinemaBrowser;
class CinemaPreviewTabPane;
class DynamicMediaControlPane;
class PreviewPanelServices;

class CinemaPreviewTabPanel : public PBrowserTabPanel {
public:
  explicit CinemaPreviewTabPanel(PBrowserTabHub& hub);

  /// A CinemaPreviewTabPane in the dock.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// With a pane that shows a browser while the panel is shown: the
  /// browser gets the window's selection as its items.
  void ActivatePanel(BrowserWindow& window) override;
  /// The same, when the selection is no longer what the browser shows.
  void FollowSelection(BrowserWindow& window) override;

  /// The panel's pane; null while it has none.
  CinemaPreviewTabPane* GetPreviewPane() const;
};

class CinemaPreviewTabPane : public PBrowserTabPane {
public:
  CinemaPreviewTabPane(PBrowserTabPanel& panel, Tarvo::CTabDock& dock);

  /// Builds the browser on first showing and loads the window's selection.
  void DoShow() override;
  /// Deletes the browser with its items.
  void DoHide() override;
  /// A minimized window's browser lets its items go and hides; the window
  /// normalized or maximized shows it again on the selection.
  void DoMinimize() override;
  void DoNormalize() override;
  void DoMaximize() override;
  /// The Preview panel's keys (above); anything else is not handled.
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& message) override;

  /// The preview browser; null while hidden.
  CinemaBrowser* GetBrowser() const { return fBrowser; }
  /// The control bar under a movie with controls; null while hidden. It
  /// is shown only while the current item is such a movie, the browser
  /// above it.
  DynamicMediaControlPane* GetControls() const { return fControls; }

private:
  void ShowAfterMinimize();
  /// Shows or hides the control bar, the browser taking the room left.
  void ShowControls(bool shown);

  CinemaBrowser* fBrowser = nullptr;           // a child view
  DynamicMediaControlPane* fControls = nullptr; // a child view
  bool fMinimizedAway = false;
};

/// True when the key was handled; the adapter or the browser may be null.
bool HandlePreviewPanelKey(const Tarvo::CKeyboardMessage& message, BrowserNodeAdapter* adapter,
                           CinemaBrowser* browser);

/// The window's Preview panel's browser; null while it shows none.
CinemaBrowser* GetPreviewCinemaBrowser(const BrowserWindow& window);

/// The window's Preview panel's player pauses when it plays and plays when
/// it does not; false while the panel shows no browser.
bool PlayOrPausePreviewPanel(BrowserWindow& window);
/// The window's Preview panel shows the selection now when its browser is
/// shown, or force is set; true when the browser exists and is shown or
/// forced.
bool ShowSelectionInPreviewPanel(BrowserWindow& window, bool force);
/// Installs the panel's factory (see above).
void InstallPreviewPanels();
/// The Preview panels as the application reaches them (see above). The
/// program hands them to the application.
PreviewPanelServices& GetPreviewPanelServices();

} // namespace KelvraUI

#endif
