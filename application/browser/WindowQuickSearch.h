//===- application/browser/WindowQuickSearch.h - The quick-search field ---===//
//
// WindowQuickSearch is a browser window's tool-bar quick search: the
// field, its pop-up with the criteria of the location and the recent
// texts, the criterion chosen and the text last typed. Return searches
// the current location (or a saved search's target) for the field's text
// in the chosen criterion and shows the results. The window owns one.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWQUICKSEARCH_H
#define APPLICATION_BROWSER_WINDOWQUICKSEARCH_H

#include <memory>

#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWindow;
class QuickSearchMenu;

class WindowQuickSearch {
public:
  explicit WindowQuickSearch(BrowserWindow& window);
  ~WindowQuickSearch();
  WindowQuickSearch(const WindowQuickSearch&) = delete;
  WindowQuickSearch& operator=(const WindowQuickSearch&) = delete;

  /// Searches the current location (a saved search's target) for the
  /// field's text in the chosen criterion and shows the results; an empty
  /// field leaves the search. False without a document or controller.
  bool RunQuickSearch();
  /// The field name follows the location's quick-search criteria.
  void UpdateQuickSearchMenu();
  /// The field sits 3 pixels lower in the panels' item font at 5/8 of its
  /// height, and leaves the function keys and the up and down arrows to
  /// the window.
  void SetUpQuickSearch();
  void ClearQuickSearch();
  /// The pop-up shows its clear mark while there is a quick-search text.
  void RedrawQuickSearchPopup();
  /// The pop-up's criterion of that name is chosen, and kept.
  void ChooseField(const Tarvo::CString& field);
  /// A recent text goes into the field and is searched for.
  void RunRecent(const Tarvo::CString& text);
  /// The field's text changed: the pop-up follows when it gains or loses
  /// its text.
  void FieldTextChanged(const Tarvo::CString& text);
  /// The field's text; empty without the field.
  Tarvo::CString GetQuickSearchFieldText() const;
  const Tarvo::CString& GetQuickSearchField() const { return fQuickSearchField; }
  const Tarvo::CString& GetQuickSearchText() const { return fQuickSearchText; }
  QuickSearchMenu* GetQuickSearchMenu() const { return fQuickSearchMenu.get(); }

private:
  BrowserWindow& fWindow;
  std::unique_ptr<QuickSearchMenu> fQuickSearchMenu;
  Tarvo::CString fQuickSearchField;
  Tarvo::CString fQuickSearchText;
};

} // namespace KelvraUI

#endif
