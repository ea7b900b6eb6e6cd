//===- core/extensions/ExtensionTypes.h - Names the extensions pass around ===//
//
// Forward declarations and handle types shared by the extension handlers,
// their models and the registry. The extension layer lies below the node
// model, so nodes, cache elements and operators are only named here; their
// definitions live with the node model and the operators. NodeList is the
// node layer's list of node handles.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_EXTENSIONTYPES_H
#define CORE_EXTENSIONS_EXTENSIONTYPES_H

#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CDrop;
class CDrag;
} // namespace Tarvo

namespace KelvraCore {

class CacheElement;
struct SortCriterion;
class Callback;
class ExtensionHandler;
class ExtensionModel;
class KelvraNode;
class Operator;
class SearchDefinition;
struct FilterDescription;
struct SearchSpecification;

using CacheElementRef = boost::shared_ptr<CacheElement>;
using CallbackRef = boost::shared_ptr<Callback>;
using ExtensionHandlerRef = boost::shared_ptr<ExtensionHandler>;
using ExtensionModelRef = boost::shared_ptr<ExtensionModel>;
using KelvraNodeRef = boost::shared_ptr<KelvraNode>;
using OperatorRef = boost::shared_ptr<Operator>;

/// From a node to the node URIs of its sidecar files, in the order of the
/// extensions asked for.
using SidecarMap = std::map<KelvraNodeRef, std::vector<Tarvo::CString>>;
using SidecarMapRef = boost::shared_ptr<SidecarMap>;

/// What a stored node record keeps of its item beyond the cookies: the
/// size, the inode and the nanoseconds of the modification time (an inode
/// of 0 in a record written before the store kept them), and the change
/// time in nanoseconds since 1970 (0 in a record written before the store
/// kept it).
struct StoredItemMarks {
  uint64_t size = 0;
  uint64_t inode = 0;
  uint32_t modifiedNanoseconds = 0;
  uint64_t changeTime = 0;
};

/// A node with the label to give it.
using NodeLabel = std::pair<KelvraNodeRef, Tarvo::CString>;

} // namespace KelvraCore

#endif
