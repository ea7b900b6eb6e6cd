//===- application/browser/PathBar.h - The browser window's path bar ------===//
//
// The path bar sits in the window's dynabar under the tool bar and shows
// the path of the shown node: one crumb per folder from the top of the file
// system (or of the node's model) down to the shown node, each the folder's
// name, separated by small arrows. A click on a crumb other than the last
// shows that folder, its child on the path selected; when the folder is
// gone, it leaves the recent folders and the window steps back instead.
//
// The crumbs are computed when the bar draws, from the document's shown
// node; the window asks the bar to redraw when it shows another node.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_PATHBAR_H
#define APPLICATION_BROWSER_PATHBAR_H

#include <boost/shared_ptr.hpp>

#include <vector>

#include "framework/text/CString.h"
#include "framework/views/CFramePane.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;

class PathBar : public Tarvo::CFramePane {
public:
  /// Space between a crumb's text and the arrow, in pixels.
  static constexpr int32_t kGap = 6;
  static constexpr int32_t kArrowWidth = 6;
  /// Crumbs above this many are left out at the top.
  static constexpr size_t kMaxCrumbs = 32;

  PathBar(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~PathBar() override;
  /// "PathBar": a frame pane of the layout's size.
  static Tarvo::CViewBuilderBase* GetBuilder();

  struct Crumb {
    boost::shared_ptr<KelvraCore::KelvraNode> node;
    Tarvo::CString text;
    Tarvo::CRectL rect; // in the bar's coordinates, set when drawn
  };
  /// The crumbs of the shown node, top first; empty without one.
  std::vector<Crumb> ComputeCrumbs() const;
  /// The crumbs as last drawn.
  const std::vector<Crumb>& Crumbs() const { return fCrumbs; }

  void Draw(const Tarvo::CRegion& region) override;
  void Click(const Tarvo::CMouseClick& click) override;
  /// Shows the folder of the crumb at index (not the last) of the crumbs
  /// drawn: selects its child on the path and navigates to it; false when
  /// nothing happened.
  bool ChooseCrumb(size_t index);
  /// The window shows another node.
  void PathChanged();
  /// The crumbs computed and placed in the bar's width, as it draws them.
  void UpdateCrumbs();

private:
  BrowserWindow* GetBrowserWindow() const;
  std::vector<Crumb> fCrumbs;
};

} // namespace KelvraUI

#endif
