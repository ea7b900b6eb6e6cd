//===- application/content/PaneReveal.cpp - The cells a load is to show -===//
//
// Setting and clearing the scroll target and the pending selection.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneReveal.h"

namespace KelvraUI {

void PaneReveal::SetScrollTargetNode(const BrowserNodeRef& node, bool select, bool second) {
  fScrollTarget = node;
  fScrollTargets.clear();
  fScrollTargetSelect = select;
  fScrollTargetSecond = second;
}

void PaneReveal::SetScrollTargetNodes(const KelvraCore::NodeList& nodes, bool select, bool second) {
  if (nodes.empty())
    return;
  fScrollTarget = nodes.front();
  fScrollTargets = nodes;
  fScrollTargetSelect = select;
  fScrollTargetSecond = second;
}

void PaneReveal::ClearScrollTarget() {
  fScrollTarget.reset();
  fScrollTargets.clear();
}

void PaneReveal::SetPendingSelection(const BrowserNodeRef& node) {
  if (!node)
    fPendingSelection.clear();
  else
    fPendingSelection.push_back(node);
}

} // namespace KelvraUI
