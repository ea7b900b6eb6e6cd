//===- core/metadata/MetadataDisplayStrings.cpp - Display text dispatch ---===//
//
// STAND-IN (see the header): the generic text rule only.
//
//===----------------------------------------------------------------------===//
#include "core/metadata/MetadataDisplayStrings.h"

#include "core/metadata/Metadata.h"

namespace KelvraCore {

Tarvo::CString GetMetadataDisplayString(const boost::shared_ptr<KelvraNode>& /*node*/,
                                        const boost::shared_ptr<Metadata>& metadata,
                                        const char* ns, const char* property,
                                        uint32_t /*options*/) {
  if (ns == nullptr || *ns == '\0' || property == nullptr || !metadata)
    return Tarvo::CString();
  try {
    Tarvo::CString text = metadata->GetProperty(ns, property);
    return text.ConvertZString();
  } catch (const XMP_Error&) {
    return Tarvo::CString();
  }
}

Tarvo::CString GetMetadataDisplayStringForKey(const boost::shared_ptr<KelvraNode>& node,
                                              const boost::shared_ptr<Metadata>& metadata,
                                              const char* key) {
  return GetMetadataDisplayString(node, metadata, nullptr, key, 0);
}

} // namespace KelvraCore
