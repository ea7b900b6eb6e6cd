//===- application/content/BrowserPaneDirinfo.cpp - Lookups and filter glue ===//
//
// The content pane's node lookups, its scroll target and filter glue.
//
//===----------------------------------------------------------------------===//
#include "application/content/BrowserPane.h"

#include <cstring>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ItemKeys.h"
#include "application/content/PaneSorting.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "core/cache/KelvraNode.h"

namespace KelvraUI {

using Tarvo::CString;

// Finds the cell for a node and the node for a cell, and passes changes on to the filter set. Both
// cell lookups run through FindIn, which starts from fCellsOfNode and keeps only cells of the
// block asked for. fNodeTable maps some nodes to others, and the alias and preselection answers
// depend on it. The ordering puts a null node before a real one and treats two nulls as equal, so
// containers sorted with it stay consistent.
bool NodeSortNameLess::operator()(const BrowserNodeRef& a, const BrowserNodeRef& b) const {
  if (!a || !b)
    return !a && b;
  return a->GetSortName().Compare(b->GetSortName(), true, true, false) < 0;
}

// Lookups ---------------------------------------------------------------------------------

BrowserCell* BrowserPane::FindShownCell(const BrowserNodeRef& node, long* index) const {
  return FindIn(Cells(), node, index);
}

BrowserCell* BrowserPane::FindHiddenCell(const BrowserNodeRef& node, long* index) const {
  return FindIn(fHiddenCells.get(), node, index);
}

// The map holds cells of both blocks in no positional order, so each candidate's index in this
// block is checked and the lowest wins: cells at 7 and 3 give 3. A cell of the other block has a
// negative index and is passed over. When nothing is found, index receives -1.
BrowserCell* BrowserPane::FindIn(const Tarvo::CCellList* block, const BrowserNodeRef& node,
                                 long* index) const {
  if (index != nullptr)
    *index = -1;
  if (!node || block == nullptr)
    return nullptr;
  // The first in the block of the node's cells (most nodes have one).
  BrowserCell* found = nullptr;
  long foundAt = -1;
  auto [first, last] = fCellsOfNode.equal_range(node.get());
  for (; first != last; ++first)
    if (const long at = IndexOfCell(block, first->second);
        at >= 0 && (found == nullptr || at < foundAt)) {
      found = first->second;
      foundAt = at;
    }
  if (index != nullptr)
    *index = foundAt;
  return found;
}

// The list stays empty unless the window mode is 1. Shown cells come before hidden ones, and a
// node with several cells is listed once for each.
void BrowserPane::GetAllNodes(KelvraCore::NodeList& nodes) const {
  nodes.clear();
  if (fHost->GetWindowMode() != 1)
    return;
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    if (const BrowserNodeRef& node = GetShownCell(i)->GetNode())
      nodes.push_back(node);
  for (int32_t i = 0; i < GetHiddenCellCount(); ++i)
    if (const BrowserNodeRef& node = GetHiddenCell(i)->GetNode())
      nodes.push_back(node);
}

// The starting point is the node's first shown cell, and a node without one has no neighbour. With
// wrap and five cells, forward from index 4 leads to 0 and backward from 0 leads to 4.
BrowserNodeRef BrowserPane::GetNeighbourNode(const BrowserNodeRef& node, bool forward,
                                             bool wrap) const {
  long i = -1;
  if (FindShownCell(node, &i) == nullptr)
    return BrowserNodeRef();
  const long count = GetShownCellCount();
  long j = forward ? i + 1 : i - 1;
  if (j > count - 1)
    j = wrap ? 0 : count - 2;
  if (j < 0) {
    if (wrap && count == 0)
      return BrowserNodeRef();
    j = wrap ? count - 1 : 0;
  }
  BrowserCell* cell = GetShownCell(j);
  return cell != nullptr ? cell->GetNode() : BrowserNodeRef();
}

BrowserNodeRef BrowserPane::GetAliasedNode(const BrowserCell* cell) const {
  if (cell == nullptr)
    return BrowserNodeRef();
  const BrowserNodeRef& node = cell->GetNode();
  if (node && !fNodeTable.empty())
    if (const auto alias = fNodeTable.find(node); alias != fNodeTable.end())
      return alias->second;
  return node;
}

BrowserNodeRef BrowserPane::GetCurrentNode() const { return fHost->GetCurrentNode(); }

bool BrowserPane::IsInAssortment() const {
  const BrowserNodeRef current = GetCurrentNode();
  return current && current->IsAssortment();
}

// The table counts only up to the kAssortmentLoading phase; later phases answer false whatever it
// holds.
bool BrowserPane::IsPreselected(const BrowserNodeRef& node) const {
  if (fNodeTable.empty() || !node || fLoadPhase > kAssortmentLoading)
    return false;
  return fNodeTable.find(node) != fNodeTable.end();
}

// Filter glue ---------------------------------------------------------------------------------

void BrowserPane::RefreshFilterPanel() { fHost->InstallFilterSet(fFilterSet.get()); }

// A null node removes nothing but still refreshes the panel. A caller with more removals to come
// can pass deferRefresh and refresh once at the end.
void BrowserPane::ForgetNodeInFilter(const BrowserNodeRef& node, bool deferRefresh) {
  if (node)
    fFilterSet->RemoveNode(node);
  if (!deferRefresh)
    RefreshFilterPanel();
}

void BrowserPane::ForgetAllNodesInFilter() {
  if (!fNodeTable.empty()) {
    fAdapter->SaveDirinfo(true);
    fUserOrderPart->StopDeferredUpdate();
  }
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    ForgetNodeInFilter(GetShownCell(i)->GetNode(), false);
}

// An idle pane just restarts the prerequisites. While it scrolls, resizes or loads, that restart
// is skipped: recording resumes, the panel is refreshed and completion is posted at once.
void BrowserPane::RefreshAfterFilterChange() {
  if (!fScrolling && !IsResizing() && !fHost->IsLoading()) {
    StartRenditionPrerequisites();
    return;
  }
  fSuspendFilterRecording = false;
  RefreshFilterPanel();
  fHost->PostPreloaderCompletedToFilterList();
}

void BrowserPane::StartRenditionPrerequisites() {
  if (fPrerequisites)
    fPrerequisites->Restart(true);
}

} // namespace KelvraUI
