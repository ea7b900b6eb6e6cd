//===- core/metadata/StructArrays.cpp - Structure arrays read from packets ===//
#include "core/metadata/StructArrays.h"

#include <string>

#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"

namespace KelvraCore {
namespace {

// Appends one structure per item 1..count of (ns, arrayName); false when
// a field failed. Errors other than a field's reach the caller.
bool ReadItems(const Metadata& metadata, const char* ns, const char* arrayName, int32_t count,
               IptcExtStructList& items) {
  bool result = true;
  const Tarvo::CString name = Tarvo::CString::FromUTF8(arrayName);
  // XMP array items are numbered from 1, so count itself is included. A count of 0 leaves the list
  // as it is and returns true.
  for (int32_t i = 1; i <= count; ++i) {
    IptcExtStructPtr item = CreateIptcExtStruct(name);
    // The name is the same for every item, so an unknown one ends the loop; result stays true.
    if (!item)
      break;
    std::string itemPath;
    // Outside the inner try: an error here leaves the function, with the items already added still
    // in the list.
    SXMPUtils::ComposeArrayItemPath(ns, arrayName, i, &itemPath);
    const std::string fieldNS = item->GetFieldNamespace().UTF8String();
    for (uint32_t f = 0; f < item->GetFieldCount(); ++f) {
      const Tarvo::CString field = item->GetFieldName(f);
      // One try per field lets the remaining fields be read after a failure, and the partly filled
      // item is still added.
      try {
        std::string path;
        SXMPUtils::ComposeStructFieldPath(ns, itemPath.c_str(), fieldNS.c_str(),
                                          field.UTF8String().c_str(), &path);
        item->SetFieldValue(field, metadata.GetProperty(ns, path.c_str()));
      } catch (const XMP_Error&) {
        result = false;
      }
    }
    items.push_back(item);
  }
  return result;
}

} // namespace

bool ReadStructArray(const Metadata& metadata, const char* ns, const char* arrayName,
                     IptcExtStructList& items) {
  // Cleared before counting, so a failed count leaves an empty list.
  items.clear();
  try {
    const int32_t count = metadata.GetXMP().CountArrayItems(ns, arrayName);
    return ReadItems(metadata, ns, arrayName, count, items);
  } catch (...) {
    return false;
  }
}

bool ReadLicensorDetails(const Metadata& metadata, const char* ns, const char* arrayName,
                         IptcExtStructList& items) {
  // The null tests come first because the comparisons read both strings.
  if (ns == nullptr || arrayName == nullptr ||
      Tarvo::CString(ns).CompareASCII(kNS_PLUS, false) != 0 ||
      std::string(arrayName) != "Licensor")
    return false;
  ns = kNS_PLUS; // the library's spelling of the URI
  int32_t count = 0;
  try {
    // Counting comes before the clear, so here a failed count keeps the caller's old list, unlike
    // in ReadStructArray.
    count = metadata.GetXMP().CountArrayItems(ns, arrayName);
  } catch (...) {
    return false;
  }
  items.clear();
  try {
    return ReadItems(metadata, ns, arrayName, count, items);
  } catch (...) {
    return false;
  }
}

} // namespace KelvraCore
