//===- application/browser/QuickSearchFlyout.h - Quick-search pop-up ------===//
//
// The frame around the tool bar's quick-search field and its menu.
//
// The frame holds the menu button (its left 20 pixels) and the field, and
// keeps its right 18 pixels for a clear mark drawn while the window has a
// quick-search text. The button's command, or a click in the left 20
// pixels, has the window update the menu and then opens it; a click in the
// right 18 pixels has the window clear the search. The menu lists the
// criteria (the chosen one checked by the window's menu state), the recent
// texts and "Clear Recent Search Menu"; its items' commands go up the
// frame's supervisor chain to the window.
//
// The window owns the menu; the frame only points at it. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_QUICKSEARCHFLYOUT_H
#define APPLICATION_BROWSER_QUICKSEARCHFLYOUT_H

#include <vector>

#include "framework/menus/CMenu.h"
#include "framework/text/CString.h"
#include "framework/views/CFramePane.h"

namespace KelvraUI {

class BrowserWindow;
class QuickSearchMenu;

class QuickSearchFlyoutPopup : public Tarvo::CFramePane {
public:
  /// The menu button's width and the clear mark's, from the edges.
  static constexpr long kMenuWidth = 20;
  static constexpr long kClearWidth = 18;

  QuickSearchFlyoutPopup(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  /// "QuickSearchFlyoutPopup": a frame pane of the layout's size.
  static Tarvo::CViewBuilderBase* GetBuilder();

  void SetWindow(BrowserWindow* window) { fWindow = window; }
  BrowserWindow* GetBrowserWindow() const { return fWindow; }
  void SetMenu(QuickSearchMenu* menu);
  QuickSearchMenu* GetMenu() const { return fMenu; }
  void Redraw() { RedrawContent(false); }

  void Click(const Tarvo::CMouseClick& click) override;
  void Draw(const Tarvo::CRegion& region) override;
  /// The menu button's command opens the menu; everything else goes on up.
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

  /// The window updates the menu, which then opens under the frame's
  /// left edge (tests replace the opening with SetMenuOpener).
  void OpenMenu();
  using MenuOpener = void (*)(QuickSearchFlyoutPopup& popup, Tarvo::CMenu& menu);
  static MenuOpener SetMenuOpener(MenuOpener opener);

private:
  BrowserWindow* fWindow = nullptr;
  QuickSearchMenu* fMenu = nullptr;
};

class QuickSearchMenu : public Tarvo::CMenu {
public:
  QuickSearchMenu();
  ~QuickSearchMenu() override;

  /// The parameter names of the items' identifiers: "QuickSearch" with
  /// the criterion's name, "QuickSearchRecent" with the text.
  static constexpr const char* kCriterionParameter = "QuickSearchItem";
  static constexpr const char* kTextParameter = "QuickSearchRecentSearch";

  /// The criteria by their labels, then the recent texts as they were
  /// typed, then the clearing item.
  void Rebuild(const std::vector<Tarvo::CString>& names, const std::vector<Tarvo::CString>& labels,
               const std::vector<Tarvo::CString>& recent);
};

} // namespace KelvraUI

#endif
