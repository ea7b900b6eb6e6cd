//===- core/cachedb/MetadataColumnsStandIn.cpp - Display texts of a few columns ===//
//
// STAND-IN; see the header.
//
//===----------------------------------------------------------------------===//

#include "core/cachedb/MetadataColumnsStandIn.h"

#include <cstring>

#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"

namespace KelvraCore {

using Tarvo::CString;

// Looks up the stored text of one metadata property for a search column and answers an empty
// string when there is no metadata.
CString GetFieldDisplayValue(const boost::shared_ptr<Metadata>& metadata, const char* key) {
  // The key is checked before strcmp, which must not be given a null pointer.
  if (!metadata || !key)
    return CString();
  if (std::strcmp(key, "copyright") == 0) {
    // The property is an array and only its first item is answered: "A" for the items "A" and "B",
    // an empty text for none.
    Metadata::ValueList rights = metadata->GetArrayValues(kNS_DC, "rights");
    return rights.empty() ? CString() : rights.front();
  }
  if (std::strcmp(key, "exposure") == 0)
    return metadata->GetProperty(kNS_EXIF, "ExposureTime");
  return CString();
}

CString GetExposureBiasText(const boost::shared_ptr<Metadata>& metadata) {
  return metadata ? metadata->GetProperty(kNS_EXIF, "ExposureBiasValue") : CString();
}

CString GetGpsAltitudeText(const boost::shared_ptr<Metadata>& metadata) {
  return metadata ? metadata->GetProperty(kNS_EXIF, "GPSAltitude") : CString();
}

} // namespace KelvraCore
