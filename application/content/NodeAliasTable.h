//===- application/content/NodeAliasTable.h - Nodes carried across a reload ===//
//
// Before the pane reloads its folder, callers (a batch rename, a move)
// record the nodes that must come back selected, each with the node that
// stood for it before. Keys order by sort name with the framework's
// comparison (case- and diacritic-sensitive), the empty node first, so two
// nodes of one sort name are one key. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_NODEALIASTABLE_H
#define APPLICATION_CONTENT_NODEALIASTABLE_H

#include <map>

#include "application/content/BrowserNodeAdapter.h"

namespace KelvraUI {

struct NodeSortNameLess {
  bool operator()(const BrowserNodeRef& a, const BrowserNodeRef& b) const;
};

class NodeAliasTable : public std::map<BrowserNodeRef, BrowserNodeRef, NodeSortNameLess> {};

} // namespace KelvraUI

#endif
