//===- application/content/BrowserPaneDirinfo.cpp - Lookups and the folder's order ===//
//
// The content pane's node lookups, its scroll target and filter glue, and
// its side of the folder's dirinfo document: the item keys, the manual
// order read into the user-order map, the document written and saved, and
// the deferred re-sort and save.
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
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {

using Tarvo::CString;

bool NodeSortNameLess::operator()(const BrowserNodeRef& a, const BrowserNodeRef& b) const {
  if (!a || !b)
    return !a && b;
  return a->GetSortName().Compare(b->GetSortName(), true, true, false) < 0;
}

// Lookups ---------------------------------------------------------------------------------

namespace {
BrowserCell* FindIn(const Tarvo::CCellList* block, const BrowserNodeRef& node, long* index) {
  if (index != nullptr)
    *index = -1;
  if (!node || block == nullptr)
    return nullptr;
  for (unsigned long i = 0; i < block->Count(); ++i) {
    auto* cell = static_cast<BrowserCell*>((*block)[i]);
    if (cell != nullptr && cell->GetNode() == node) {
      if (index != nullptr)
        *index = static_cast<long>(i);
      return cell;
    }
  }
  return nullptr;
}
} // namespace

BrowserCell* BrowserPane::FindShownCell(const BrowserNodeRef& node, long* index) const {
  return FindIn(Cells(), node, index);
}

BrowserCell* BrowserPane::FindHiddenCell(const BrowserNodeRef& node, long* index) const {
  return FindIn(fHiddenCells.get(), node, index);
}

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

bool BrowserPane::IsPreselected(const BrowserNodeRef& node) const {
  if (fNodeTable.empty() || !node || fLoadPhase > kAssortmentLoading)
    return false;
  return fNodeTable.find(node) != fNodeTable.end();
}

// Scroll target ------------------------------------------------------------------------------

void BrowserPane::SetScrollTargetNode(const BrowserNodeRef& node, bool select, bool second) {
  fScrollTarget = node;
  fScrollTargets.clear();
  fScrollTargetSelect = select;
  fScrollTargetSecond = second;
}

void BrowserPane::SetScrollTargetNodes(const KelvraCore::NodeList& nodes, bool select,
                                       bool second) {
  if (nodes.empty())
    return;
  fScrollTarget = nodes.front();
  fScrollTargets = nodes;
  fScrollTargetSelect = select;
  fScrollTargetSecond = second;
}

void BrowserPane::ClearScrollTarget() {
  fScrollTarget.reset();
  fScrollTargets.clear();
}

void BrowserPane::SetPendingSelection(const BrowserNodeRef& node) {
  if (!node)
    fPendingSelection.clear();
  else
    fPendingSelection.push_back(node);
}

// Filter glue ---------------------------------------------------------------------------------

void BrowserPane::RefreshFilterPanel() { fHost->InstallFilterSet(fFilterSet.get()); }

void BrowserPane::ForgetNodeInFilter(const BrowserNodeRef& node, bool deferRefresh) {
  if (node)
    fFilterSet->RemoveNode(node);
  if (!deferRefresh)
    RefreshFilterPanel();
}

void BrowserPane::ForgetAllNodesInFilter() {
  if (!fNodeTable.empty()) {
    fAdapter->SaveDirinfo(true);
    if (fDeferredUpdateTimer)
      fDeferredUpdateTimer->StopTicking();
  }
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    ForgetNodeInFilter(GetShownCell(i)->GetNode(), false);
}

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

// Keys and the user order ------------------------------------------------------------------

bool BrowserPane::GetItemKey(const BrowserCell& cell, CString& key, bool nameOnly) const {
  if (IsInAssortment())
    return MakeUriKey(cell.GetNode(), key);
  return MakeItemSortKey(cell.GetNode(), key, nameOnly);
}

void BrowserPane::LoadUserOrder() {
  if (fSorting->GetSortCriterion().key.UTF8String() != "user")
    return;
  fUserOrder.reset();
  CString text;
  if (fHost->GetUserSortOrderText(text))
    ParseUserOrder(text);
}

void BrowserPane::ParseUserOrder(const CString& text) {
  fUserOrder = ReadUserOrder(text, IsInAssortment());
}

void BrowserPane::DiscardUserOrder() { fUserOrder.reset(); }

// The document --------------------------------------------------------------------------------

CString BrowserPane::EscapeForXml(const CString& text) {
  std::string out;
  for (const char c : text.UTF8String()) {
    switch (c) {
    case '\'': out += "&apos;"; break;
    case '"': out += "&quot;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    default: out += c; break;
    }
  }
  return CString::FromUTF8(out);
}

void BrowserPane::WriteUserSortOrder(std::string& text) {
  const bool assortment = IsInAssortment();
  text += "\n<files>";
  for (int32_t i = 0; i < GetShownCellCount(); ++i) {
    const BrowserNodeRef node = GetAliasedNode(GetShownCell(i));
    CString key;
    if (!(assortment ? MakeUriKey(node, key) : MakeItemSortKey(node, key, false)))
      continue;
    text += "\n<item key='";
    text += EscapeForXml(key).UTF8String();
    text += "' />";
  }
  text += "\n</files>";
}

bool BrowserPane::MakeDirinfoText(std::string& text, bool forceUserOrder) {
  text.clear();
  bool orderWritten = false;
  if ((forceUserOrder || fSorting->GetSortCriterion().key.UTF8String() == "user") &&
      GetShownCellCount() > 0) {
    text += kDirinfoHeader;
    WriteUserSortOrder(text);
    orderWritten = true;
  }
  const bool stacks = fStacks->AnyStackInUse();
  if (stacks)
    fStacks->WriteStacks(*this, text, orderWritten);
  if (!orderWritten && !stacks) {
    text.clear();
    return false;
  }
  if (!text.empty())
    text += "\n</dirinfo>\n";
  return true;
}

void BrowserPane::SaveDirinfo(bool forceUserOrder, bool ignoreSuspend) {
  if (fHost->IsBatchRenaming() && !ignoreSuspend)
    return;
  std::string text;
  if (MakeDirinfoText(text, forceUserOrder))
    fHost->SetUserSortOrderText(CString::FromUTF8(text));
  if (forceUserOrder) {
    fUserOrder.reset();
    ParseUserOrder(CString::FromUTF8(text));
  }
}

// The deferred update ------------------------------------------------------------------------

void BrowserPane::ScheduleDeferredUpdate(bool resort, bool save) {
  if (fHost->IsBatchRenaming())
    return;
  fResortRequested = fResortRequested || resort;
  fSaveRequested = fSaveRequested || save;
  if (!fDeferredUpdateTimer)
    fDeferredUpdateTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kDeferredUpdatePeriod), &BrowserPane::OnDeferredUpdateTimer, this);
  if (fDeferredUpdateTimer->IsTicking())
    fDeferredUpdateTimer->ResetTime();
  else
    fDeferredUpdateTimer->StartTicking();
}

void BrowserPane::OnDeferredUpdateTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                        const Tarvo::CSystemTime&, void* data) {
  auto* pane = static_cast<BrowserPane*>(data);
  timer.StopTicking();
  if (pane->fResortRequested) {
    pane->fResortRequested = false;
    pane->Sorting().Resort();
  }
  if (pane->fSaveRequested) {
    pane->fSaveRequested = false;
    pane->SaveDirinfo(true, false);
  }
}

} // namespace KelvraUI
