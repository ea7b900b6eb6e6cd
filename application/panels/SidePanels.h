//===- application/panels/SidePanels.h - The side panels' descriptors -----===//
//
// The descriptors of the four side panels a browser document's hub makes
// (Folders, Favorites, Metadata, Keywords), and the Folders pane and list
// that show the first of them.
//
// Each descriptor has its title, tab id, default place and the side-panel
// sizes (206 by 96, no maximum), and builds its pane from its layout the
// first time the panel shows; it keeps the pane only when the layout made
// a pane of the panel's own class. ActivatePanel gives the panel's main
// list the keyboard focus.
//
// The panes and lists are built by layout builders registered under their
// class names ("FoldersPane", "FoldersList"); a pane builder finds its
// descriptor in the hub of the browser window it is built into.
// InstallSidePanels, called once at start, makes the builders and has every
// hub made afterwards use these descriptors.
//
// The Metadata panel keeps any browser pane its layout makes and, without
// a layout, shows an empty pane as the hub's plain panels do; the program
// replaces it with the Metadata panel's own descriptor. The Keywords panel
// builds its pane (PKeywordsPane.h) and shares one flyout menu among all
// Keywords panels of the process, made with the first and deleted with
// the last.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_SIDEPANELS_H
#define APPLICATION_PANELS_SIDEPANELS_H

#include <memory>

#include "application/browser/PBrowserTabHub.h"
#include "application/panels/FoldersList.h"
#include "application/panels/LivenessToken.h"

namespace Tarvo {
class CMenu;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class FavoritesServices;

class FoldersPanel : public PBrowserTabPanel {
public:
  explicit FoldersPanel(PBrowserTabHub& hub);
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// Activates the window's Folders list and its parent when the window is
  /// active; nothing without a list.
  void ActivatePanel(BrowserWindow& window) override;
  /// The window's Folders list checks that a row's folder still exists
  /// on its next click.
  void ContentsRenamed(BrowserWindow& window) override;
};

class PlacesPanel : public PBrowserTabPanel {
public:
  explicit PlacesPanel(PBrowserTabHub& hub);
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// Activates the window's Favorites list when the window is active, and
  /// selects the row of the window's location.
  void ActivatePanel(BrowserWindow& window) override;
};

class PMetadataPanel : public PBrowserTabPanel {
public:
  explicit PMetadataPanel(PBrowserTabHub& hub);
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
};

class PKeywordsPanel : public PBrowserTabPanel {
public:
  explicit PKeywordsPanel(PBrowserTabHub& hub);
  ~PKeywordsPanel() override;
  Tarvo::CMenu* GetFlyoutMenu() override;
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// With an enabled Keywords pane, the list schedules a recalculation and
  /// applies the disclosure.
  void ActivatePanel(BrowserWindow& window) override;
  /// While the panel is the front tab of its dock, the list recalculates.
  void FollowSelection(BrowserWindow& window) override;
};

/// The pane of the Folders panel: a scroller holding the Folders list.
class FoldersPane : public PBrowserTabPane {
public:
  FoldersPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~FoldersPane() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  void InitializeView() override;
  /// Enables the pane's own items; hands the others on.
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  /// Its own item refreshes the window; New Folder, Move to Trash and
  /// Reveal, when the list left them, go to the window.
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

  /// The list inside the pane; null when the layout has none.
  FoldersList* GetFoldersList() const;
};

/// The Folders list of the window; null when it has none.
FoldersList* FindFoldersList(const BrowserWindow& window);

/// Makes the builders and registers the makers of the side panels' own
/// descriptors (the content panel's and the Inspector's among them) for
/// every hub made afterwards.
void InstallSidePanels();
/// The favourites model's load, deletion and listeners
/// (ApplicationServices.h); one for the program, which its entry hands to
/// the application object.
FavoritesServices& GetFavoritesServices();

} // namespace KelvraUI

#endif
