//===- core/fs/NodeAccess.h - How the models reach nodes -------===//
//
// How the file-system extension's GetSidecars reads a node's file path,
// physical file name and URI and makes the node of a path: the node
// object's own calls unless a test sets others; unset functions make
// GetSidecars find nothing.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_NODEACCESS_H
#define CORE_EXTENSIONS_FS_NODEACCESS_H

#include "core/extensions/ExtensionTypes.h"
#include "framework/text/CString.h"

namespace KelvraCore {

inline namespace fs_node_access {

/// How GetSidecars reaches nodes.
struct NodeAccess {
  /// The node of a path or URI (no extension name); empty for none.
  KelvraNodeRef (*getNode)(const Tarvo::CString& pathOrUri) = nullptr;
  /// The Immediate infoset's display path (the POSIX path).
  Tarvo::CString (*getFilePath)(const KelvraNodeRef& node) = nullptr;
  Tarvo::CString (*getPhysicalFileName)(const KelvraNodeRef& node) = nullptr;
  Tarvo::CString (*getURI)(const KelvraNodeRef& node) = nullptr;
};
void SetNodeAccess(const NodeAccess& access);
/// Back to the node object's own calls.
void ResetNodeAccess();
NodeAccess GetNodeAccess();

} // namespace fs_node_access

} // namespace KelvraCore

#endif
