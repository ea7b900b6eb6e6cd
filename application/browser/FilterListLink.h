//===- application/browser/FilterListLink.h - The window's Filter list ----===//
//
// What a browser window asks of its Filter panel's list. The list lives
// with the side panels, above this folder: it registers itself with its
// window when it is built (BrowserWindow::SetFilterTabList) and leaves
// before it dies, so the window never holds a dead list.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_FILTERLISTLINK_H
#define APPLICATION_BROWSER_FILTERLISTLINK_H

namespace KelvraUI {

class FilterSet;

class FilterListLink {
public:
  virtual ~FilterListLink() = default;
  /// Installs the window's filter set (null for none) and rebuilds the list
  /// when the set changed since it was last shown.
  virtual void SetFilterSet(FilterSet* set) = 0;
  /// "kBrowserEvent_InitialIterationStarted": the content starts anew.
  virtual void InitialIterationStarted() = 0;
  /// "kBrowserEvent_PreloaderCompleted": every item was counted.
  virtual void PreloaderCompleted() = 0;
};

} // namespace KelvraUI

#endif
