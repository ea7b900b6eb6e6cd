//===- core/extensions/ExtensionHandler.cpp - Base handler behaviour ------===//

#include "core/extensions/ExtensionHandler.h"

namespace KelvraCore {

using Tarvo::CString;

ExtensionHandler::~ExtensionHandler() = default;

// Ignores the path, so a subclass that overrides only MakeModel still has no canonical URI to
// offer.
CString ExtensionHandler::GetKelvraUriForPath(const CString&) { return CString(); }

ExtensionModelRef ExtensionHandler::MakeModel(const CString&) { return ExtensionModelRef(); }

CString ExtensionHandler::GetKelvraUriForSearch(const KelvraNodeRef&, const SearchSpecification&) {
  return CString();
}

// Answers a null pointer and not an empty map, so a caller must test the result before it looks
// anything up.
SidecarMapRef ExtensionHandler::GetSidecars(const NodeList&, const std::vector<CString>&) {
  return SidecarMapRef();
}

// No operator is made and the listener is never touched. A caller must check for the empty result,
// since waiting for a callback would never end; the same holds for the operations below.
OperatorRef ExtensionHandler::AcquirePhysicalFiles(const NodeList&, const CallbackRef&, int32_t,
                                                   bool, const CString&, bool) {
  return OperatorRef();
}

OperatorRef ExtensionHandler::SetXMP(const NodeList&, const CallbackRef&,
                                     const std::vector<CString>&, int32_t, bool, const CString&) {
  return OperatorRef();
}

OperatorRef ExtensionHandler::MoveToTrash(const NodeList&, const CallbackRef&, int32_t, bool,
                                          const CString&) {
  return OperatorRef();
}

OperatorRef ExtensionHandler::Rotate(const NodeList&, const CallbackRef&, int32_t, int32_t, bool,
                                     const CString&) {
  return OperatorRef();
}

// One rating applies to all the nodes, and its range is not checked here.
OperatorRef ExtensionHandler::SetRatings(const std::vector<KelvraNodeRef>&, int32_t,
                                         const CallbackRef&, int32_t, bool, const CString&) {
  return OperatorRef();
}

// Unlike SetRatings, takes no separate node list: the nodes come paired with their labels.
OperatorRef ExtensionHandler::SetLabels(const std::vector<NodeLabel>&, const CallbackRef&, int32_t,
                                        bool, const CString&) {
  return OperatorRef();
}

OperatorRef ExtensionHandler::Duplicate(const NodeList&, const CallbackRef&, int32_t, bool,
                                        const CString&) {
  return OperatorRef();
}

} // namespace KelvraCore
