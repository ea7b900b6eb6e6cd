//===- application/content/PaneReveal.h - The cells a load is to show --===//
//
// PaneReveal holds what a content pane is to show and select once their
// cells are there: the scroll target (one node or several, whether to
// select them and whether a second action follows), the nodes waiting
// for their cells to be selected, and a hidden node asked to be selected.
// The pane owns one.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANEREVEAL_H
#define APPLICATION_CONTENT_PANEREVEAL_H

#include "application/content/BrowserNodeAdapter.h"

namespace KelvraUI {

class PaneReveal {
public:
  PaneReveal() = default;
  PaneReveal(const PaneReveal&) = delete;
  PaneReveal& operator=(const PaneReveal&) = delete;

  void SetScrollTargetNode(const BrowserNodeRef& node, bool select, bool second);
  void SetScrollTargetNodes(const KelvraCore::NodeList& nodes, bool select, bool second);
  void ClearScrollTarget();
  const BrowserNodeRef& GetScrollTargetNode() const { return fScrollTarget; }
  const KelvraCore::NodeList& GetScrollTargetNodes() const { return fScrollTargets; }
  bool GetScrollTargetSelects() const { return fScrollTargetSelect; }
  bool GetScrollTargetActivates() const { return fScrollTargetSecond; }
  /// A null node empties the list.
  void SetPendingSelection(const BrowserNodeRef& node);
  /// A node whose cell is hidden, asked to be selected; the next reveal
  /// that finds no shown cell takes it.
  void SetPendingFocusNode(const BrowserNodeRef& node) { fPendingFocus = node; }
  BrowserNodeRef TakePendingFocusNode() {
    BrowserNodeRef node = fPendingFocus;
    fPendingFocus.reset();
    return node;
  }
  const KelvraCore::NodeList& GetPendingSelection() const { return fPendingSelection; }
  KelvraCore::NodeList& GetPendingSelection() { return fPendingSelection; }

private:
  BrowserNodeRef fScrollTarget;
  KelvraCore::NodeList fScrollTargets;
  bool fScrollTargetSelect = false;
  bool fScrollTargetSecond = false;
  KelvraCore::NodeList fPendingSelection;
  BrowserNodeRef fPendingFocus;
};

} // namespace KelvraUI

#endif
