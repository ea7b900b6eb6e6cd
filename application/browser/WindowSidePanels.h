//===- application/browser/WindowSidePanels.h - The side panels -----------===//
//
// WindowSidePanels lays out a browser window's panels: it shows and hides
// a panel of the document's hub by name (a hidden panel comes back at the
// dock and tab it left), opens and closes the side columns through their
// size bars, remembers which sides the Tabs button closed last, makes the
// sides give way before the centre column falls below 150 pixels, and
// fits the content panel to one row of thumbnails. The window owns one
// and reaches its views through the window.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWSIDEPANELS_H
#define APPLICATION_BROWSER_WINDOWSIDEPANELS_H

#include <cstdint>
#include <optional>

#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CTabPane;
class CTabStack;
class CVerticalSizeBar;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class PBrowserTabPanel;

class WindowSidePanels {
public:
  explicit WindowSidePanels(BrowserWindow& window) : fWindow(window) {}
  WindowSidePanels(const WindowSidePanels&) = delete;
  WindowSidePanels& operator=(const WindowSidePanels&) = delete;

  /// Shows or hides the hub's panel of that internal name; a hidden panel
  /// comes back at the dock and tab it left.
  void ShowPanel(const Tarvo::CString& name, bool show);
  /// In the centre, or on a side that is open.
  bool IsPanelShown(const Tarvo::CString& name) const;
  void SetPanelShown(PBrowserTabPanel* panel, bool show);
  /// Opens a closed side or closes an open one; nothing without a sizer.
  void ToggleSide(Tarvo::CVerticalSizeBar* sizer);
  /// The Metadata and Keywords panels follow the selection when in front.
  void RefreshFrontPanels(bool flag);
  /// The Export panel's pane; null when it is not built. With create, a
  /// pane not built yet is built in the panel's dock and the panel put
  /// away again, hidden where it would show.
  Tarvo::CTabPane* GetPublishPane(bool create);
  /// Opens or closes the left (or right) column through its size bar.
  void SetSideColumnOpen(bool open, bool animated, bool rightSide);
  /// The Tabs button and the Tab key: shift toggles what is open;
  /// otherwise the side closed last opens again, or the open sides (both
  /// when both are alike) toggle and are remembered.
  void ToggleSidePanels(bool shift);
  /// "left", "right", "both" or empty.
  const Tarvo::CString& GetSideToggleMemory() const { return fSideToggleMemory; }
  /// The window's size changes by delta, before its views follow: the
  /// sides give way before the centre falls below 150 pixels. A window
  /// narrowed below the width from which it was widened first has its
  /// sides back at the widths they had then.
  void GiveWayToCentre(const Tarvo::CRectL& delta);
  /// After the views followed a change of the window's size: while the
  /// window is wider than when its open sides were last placed (by a drag,
  /// a workspace, a toggle), each side keeps its share of the window's
  /// width from then, so that a maximised window's side panels grow with
  /// it and come back to their widths when it is normalised.
  void KeepSideShares();
  /// Gives the content panel's dock the height of one row of cells of the
  /// thumbnail size, with the shown hangers, taking it from the stack's
  /// other dock unless that would leave 150 pixels or less; only while
  /// the content panel is its dock's front tab and the pane has a
  /// renderer (false otherwise).
  bool FitContentPanelToThumbnails(int32_t size);

private:
  /// The stack of column 0, 1 or 2 (any other: the right).
  Tarvo::CTabStack* StackOfColumn(unsigned long enclosure) const;

  /// The open sides' widths (0 for a closed one) and the window's width
  /// when it began to widen, and the size bars' locations as KeepSideShares
  /// left them: a bar found elsewhere was placed anew, and the shares go.
  struct SideShares {
    int32_t width = 0, left = 0, right = 0;
    long leftAt = -1, rightAt = -1;
  };
  /// Whether the sides stand as KeepSideShares left them.
  bool SharesHold() const;

  BrowserWindow& fWindow;
  Tarvo::CString fSideToggleMemory;
  std::optional<SideShares> fShares;
};

} // namespace KelvraUI

#endif
