//===- application/browser/PathBar.cpp - The browser window's path bar ----===//

#include "application/browser/PathBar.h"

#include <algorithm>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/FramePaneBuilder.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/UsageLogging.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

PathBar::PathBar(Tarvo::CView& parent, Tarvo::CExpressView& layout) : Tarvo::CFramePane(parent, layout) {}

PathBar::~PathBar() = default;

// One builder serves every call: the function-local static is made on the first call and lives
// until the program ends, so the returned pointer stays valid.
Tarvo::CViewBuilderBase* PathBar::GetBuilder() {
  static FramePaneBuilder<PathBar> builder("PathBar");
  return &builder;
}

// Null when there is no window or the window is of another class, so callers test the result.
BrowserWindow* PathBar::GetBrowserWindow() const { return dynamic_cast<BrowserWindow*>(GetWindow()); }

// Walks from the document's leaf up through its parents, then reverses the list, so the topmost
// folder comes first and the shown node last. Empty without a window, document or leaf.
std::vector<PathBar::Crumb> PathBar::ComputeCrumbs() const {
  std::vector<Crumb> crumbs;
  BrowserWindow* window = GetBrowserWindow();
  BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr;
  KelvraCore::KelvraNodeRef node = document != nullptr ? document->GetLeaf() : KelvraCore::KelvraNodeRef();
  // Since the walk starts at the leaf, reaching kMaxCrumbs drops the topmost ancestors, not the
  // shown node.
  while (node && crumbs.size() < kMaxCrumbs) {
    Crumb crumb;
    crumb.node = node;
    crumb.text = node->GetName();
    if (crumb.text.IsEmpty())
      crumb.text = CString("/");
    crumbs.push_back(crumb);
    KelvraCore::KelvraNodeRef parent = node->GetParent();
    // The computer node gets no crumb of its own, and a node that is its own parent ends the walk
    // instead of repeating up to the limit.
    if (!parent || parent == node || parent->IsComputerNode())
      break;
    node = parent;
  }
  std::reverse(crumbs.begin(), crumbs.end());
  return crumbs;
}

// Replaces the crumbs, then lays them out from left to right. Measuring text needs the port;
// without one the crumbs have their nodes and names but no layout.
void PathBar::UpdateCrumbs() {
  fCrumbs = ComputeCrumbs();
  Tarvo::CSystemPort* port = GetPort();
  const CRectL bounds = Bounds();
  if (port == nullptr)
    return;
  Draw2DContext context(*port);
  const TextStyle& style = GetPanelItemTextStyle(false);
  int32_t x = bounds.left + 6;
  for (Crumb& crumb : fCrumbs) {
    const int32_t width = context.GetStyledTextWidth(crumb.text, style);
    crumb.rect = CRectL(x, bounds.top + 2, x + width, bounds.bottom - 2);
    x += width + kGap + kArrowWidth + kGap;
  }
  // Too long for the bar: the top crumbs give way, the shown node stays.
  if (!fCrumbs.empty() && fCrumbs.back().rect.right > bounds.right - 4) {
    // With bounds.right at 400 and the last crumb ending at 450, the shift is 450 - 396 = 54, so a
    // crumb starting at 6 moves to -48.
    const int32_t shift = fCrumbs.back().rect.right - (bounds.right - 4);
    for (Crumb& crumb : fCrumbs) {
      crumb.rect.left -= shift;
      crumb.rect.right -= shift;
    }
  }
}

void PathBar::Draw(const Tarvo::CRegion& region) {
  Tarvo::CFramePane::Draw(region);
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  UpdateCrumbs();
  const CRectL bounds = Bounds();
  Draw2DContext context(*port, bounds);
  // A copy of the style UpdateCrumbs measured with; only the colour changes, so the widths still
  // fit.
  TextStyle style = GetPanelItemTextStyle(false);
  style.color = IsUIDark() ? 0xFFDDDDDD : 0xFF202020;
  const int32_t cy = (bounds.top + bounds.bottom) / 2;
  for (size_t i = 0; i < fCrumbs.size(); ++i) {
    const Crumb& crumb = fCrumbs[i];
    // Pushed wholly off the left edge: neither the crumb nor the arrow after it is drawn.
    if (crumb.rect.right < bounds.left)
      continue;
    context.DrawStyledText(crumb.text, crumb.rect, style);
    if (i + 1 < fCrumbs.size()) {
      // A small arrow between two crumbs.
      const int32_t ax = crumb.rect.right + kGap;
      context.SetStrokeGray(IsUIDark() ? 0.8f : 0.35f, 1.0f);
      context.StrokeLine(Tarvo::CPointL(ax, cy - 4), Tarvo::CPointL(ax + kArrowWidth - 2, cy));
      context.StrokeLine(Tarvo::CPointL(ax + kArrowWidth - 2, cy), Tarvo::CPointL(ax, cy + 4));
    }
  }
}

// Only x decides the hit, and the gap to the right of a crumb counts as part of it. The last crumb
// is left out, so a click there goes to the base class.
void PathBar::Click(const Tarvo::CMouseClick& click) {
  const Tarvo::CPointL where = click.Where();
  if (fCrumbs.empty())
    UpdateCrumbs();
  for (size_t i = 0; i + 1 < fCrumbs.size(); ++i)
    if (where.x >= fCrumbs[i].rect.left && where.x < fCrumbs[i].rect.right + kGap) {
      ChooseCrumb(i);
      return;
    }
  Tarvo::CFramePane::Click(click);
}

bool PathBar::ChooseCrumb(size_t index) {
  BrowserWindow* window = GetBrowserWindow();
  BrowserDocument* document = window != nullptr ? window->GetDocument() : nullptr;
  if (document == nullptr)
    return false;
  // The crumbs the person saw: a folder gone since then is still one.
  const std::vector<Crumb> crumbs = fCrumbs.empty() ? ComputeCrumbs() : fCrumbs;
  // The last crumb is the node already shown. Of three crumbs, 0 and 1 can be chosen and 2 is
  // refused; adding to the index rather than subtracting from the size also covers an empty list.
  if (index + 1 >= crumbs.size())
    return false;
  LogUsageEvent("PathBarCrumb", "PathBar::Click");
  // Refers into the local copy, so it outlives a PathChanged that clears fCrumbs during the
  // navigation below.
  const KelvraCore::KelvraNodeRef& node = crumbs[index].node;
  if (!node->Exists()) {
    // A folder that went away: it is no recent folder any more and the
    // window goes back to where it was before.
    RemoveRecentFolder(window->GetServices().Application(), node->GetURI());
    if (BrowserController* controller = document->GetController())
      controller->StepBack(false);
    return true;
  }
  // The next crumb down is the child the path came through: in A, B, C, choosing A selects B and
  // then opens A.
  document->SelectNode(crumbs[index + 1].node, false);
  document->NavigateTo(node, false);
  return true;
}

// Rebuilds nothing itself: the next Draw, or a Click that comes first, computes the crumbs again.
void PathBar::PathChanged() {
  fCrumbs.clear();
  RedrawView(false);
}

} // namespace KelvraUI
