//===- application/browser/FlatView.cpp - Items of the subfolders ---------===//

#include "application/browser/FlatView.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "core/cache/KelvraNode.h"
#include "core/query/SearchSpecification.h"

namespace KelvraUI {

// The checks all come before the document is touched, so a node that is null, offers no flat view
// or gives no search node leaves the current view in place.
bool EnterFlatView(BrowserDocument& document, const boost::shared_ptr<KelvraCore::KelvraNode>& node) {
  if (!node || !node->SupportsFlatView())
    return false;
  KelvraCore::SearchSpecification search;
  node->GetFlatViewCriteria(search);
  const boost::shared_ptr<KelvraCore::KelvraNode> flat = node->GetSearchNode(search);
  if (!flat)
    return false;
  return document.NavigateTo(flat, false);
}

bool LeaveFlatView(BrowserWindow& window) {
  // With no document the leaf stays empty, so the leaf test below also guards the use of document
  // in the last line.
  BrowserDocument* document = window.GetDocument();
  const boost::shared_ptr<KelvraCore::KelvraNode> leaf =
      document != nullptr ? document->GetLeaf() : boost::shared_ptr<KelvraCore::KelvraNode>();
  KelvraCore::SearchSpecification search;
  Tarvo::CString target;
  // The order matters: GetSearchDetails fills target, so the empty test must follow it.
  if (!leaf || !leaf->IsAssortment() || !leaf->GetSearchDetails(search, target) || target.IsEmpty())
    return false;
  const boost::shared_ptr<KelvraCore::KelvraNode> folder = KelvraCore::KelvraNode::GetNode(target);
  if (!folder)
    return false;
  return document->NavigateTo(folder, false);
}

} // namespace KelvraUI
