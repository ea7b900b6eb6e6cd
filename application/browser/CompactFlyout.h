//===- application/browser/CompactFlyout.h - The compact window's flyout --===//
//
// In the compact browser window an 18 by 18 pixel pop-up opens a short
// menu of file, view and window commands, rebuilt from the selection
// every time it pops up. The items are the program's ordinary commands:
// their state and effect come from the content pane and the window, to
// which the pop-up hands the menu's requests and chosen commands.
//
// The window owns the menu; the pop-up only points at it. The menu owns
// its Open With, Labels and Develop Settings submenus (made once, kept)
// and its View and Sort submenus (made anew at every build).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_COMPACTFLYOUT_H
#define APPLICATION_BROWSER_COMPACTFLYOUT_H

#include "framework/controls/CMenuPopup.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI {

class BrowserNodeAdapter;
class PBGloamMenu;
class PBOpenWithMenu;
class PBSortMenu;

class CompactFlyoutPopup : public Tarvo::CFlyoutPopup {
public:
  CompactFlyoutPopup(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~CompactFlyoutPopup() override;
  /// "CompactFlyoutPopup": 18 by 18 pixels.
  static Tarvo::CViewBuilderBase* GetBuilder();

  void Draw(const Tarvo::CRegion& region) override;
  /// Handed to the content pane's messenger; false without one.
  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

  void SetAdapter(BrowserNodeAdapter* adapter) { fAdapter = adapter; }
  BrowserNodeAdapter* GetAdapter() const { return fAdapter; }

  /// The glyph's icon set at the interface brightness: dark at 0.47 and
  /// below.
  static Tarvo::EIconSetTool GlyphFor(double brightness);

private:
  BrowserNodeAdapter* fAdapter = nullptr;
};

class CompactFlyoutMenu : public Tarvo::CMenu {
public:
  CompactFlyoutMenu();
  ~CompactFlyoutMenu() override;

  /// From a compact flyout pop-up with an adapter: builds first.
  void Popup(Tarvo::CMessenger* receiver, const Tarvo::CPointL& click, double xFraction,
             double yFraction, long (*rounding)(double)) override;
  /// The items for the current window's selection; a failure leaves the
  /// menu empty and passes on.
  void Build();

  Tarvo::CMenu* GetViewSubmenu() const { return fView; }
  Tarvo::CMenu* GetLabelSubmenu() const { return fLabels; }

private:
  void BuildItems();

  PBOpenWithMenu* fOpenWith = nullptr;
  Tarvo::CMenu* fLabels = nullptr;
  PBGloamMenu* fDevelop = nullptr;
  Tarvo::CMenu* fView = nullptr;
  PBSortMenu* fSort = nullptr;
};

} // namespace KelvraUI

#endif
