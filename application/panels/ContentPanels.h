//===- application/panels/ContentPanels.h - The Content panel -------------===//
//
// The content pane of a browser window sits in a tabbed panel like the
// side panels, so that it docks, stacks and resizes with them:
//
//   ThumbnailPanel      the descriptor: "Content", "contentTab", 206 by 96,
//                       sharing one flyout menu with every content panel of
//                       the process (made with the first, deleted with the
//                       last)
//   ThumbnailPane       the tab pane built from "ThumbnailPane.yvo", which
//                       holds the window's content pane and answers the
//                       flyout menu's layout items
//   ThumbnailPanelMenu  Horizontal, Vertical and Auto Layout
//
// The layout items are enabled in the thumbnails views of a file-system
// window, with the content pane's orientation checked; choosing one sets
// that orientation unless it is the current one. The pane reaches the
// content pane only through the window's node adapter.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_CONTENTPANELS_H
#define APPLICATION_PANELS_CONTENTPANELS_H

#include "application/browser/PBrowserTabHub.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI {

class BrowserPane;

class ThumbnailPanelMenu : public Tarvo::CMenu {
public:
  ThumbnailPanelMenu();
  ~ThumbnailPanelMenu() override;
  /// Item i of the block "Kelvra/ThumbnailPanelMenu/Base" (12 long); 0 to
  /// 2 are the horizontal, vertical and automatic layouts.
  static Tarvo::CItemID Item(unsigned long index);
  /// The orientation of a layout item (0 to 2); -1 for any other id.
  static int32_t OrientationOf(Tarvo::CObjID id);
};

class ThumbnailPanel : public PBrowserTabPanel {
public:
  ThumbnailPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                 unsigned long tab, bool shown);
  ~ThumbnailPanel() override;
  /// The menu shared by all content panels.
  Tarvo::CMenu* GetFlyoutMenu() override;
  /// The pane of "ThumbnailPane.yvo" holding the window's content pane;
  /// the plain pane of the panel when the layout makes no ThumbnailPane.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  void ActivatePanel(BrowserWindow&) override {}

  /// The shared menu; null while no content panel exists.
  static ThumbnailPanelMenu* SharedMenu();
};

class ThumbnailPane : public PBrowserTabPane {
public:
  ThumbnailPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~ThumbnailPane() override;
  /// "ThumbnailPane": attaches the pane to the hub's content panel.
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// The content pane inside; null before the panel gave it one.
  BrowserPane* GetBrowserPane() const { return fContent; }
  void SetBrowserPane(BrowserPane* pane) { fContent = pane; }

  /// A file-system window's status bar learns that the content shows or
  /// hides.
  void Show() override;
  void Hide() override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

private:
  BrowserPane* fContent = nullptr;
};

} // namespace KelvraUI

#endif
