//===- core/cachedb/MetadataColumnsStandIn.h - Display texts of a few columns ===//
//
// STAND-IN until the field display strings and the key rules of the
// metadata display strings land: the texts of the metadata columns that
// come from a field key or a key rule (copyright, exposure, exposure bias,
// GPS altitude). Each answers the stored text of its property, the least
// the search needs (a text that is there when the property is), and moves
// to the display operations then.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_METADATACOLUMNSSTANDIN_H
#define CORE_CACHEDB_METADATACOLUMNSSTANDIN_H

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class Metadata;

/// The value part of a field key's display text: "copyright" the first
/// item of dc "rights", "exposure" the exif "ExposureTime"; "" for others.
Tarvo::CString GetFieldDisplayValue(const boost::shared_ptr<Metadata>& metadata, const char* key);
/// The key rule of "ExposureBias": the exif "ExposureBiasValue".
Tarvo::CString GetExposureBiasText(const boost::shared_ptr<Metadata>& metadata);
/// The key rule of "GPSAltitude": the exif "GPSAltitude".
Tarvo::CString GetGpsAltitudeText(const boost::shared_ptr<Metadata>& metadata);

} // namespace KelvraCore

#endif
