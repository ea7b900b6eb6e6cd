//===- core/metadata/MetadataDisplayStrings.h - Display text dispatch -----===//
//
// STAND-IN: the program's display-text dispatch for metadata fields (the
// table of displayable properties, the field keys, the coded vocabularies)
// comes with the metadata display strings. Until it lands these two entry
// points keep their final signatures and answer with the generic rule only:
// a namespace property gives its stored text (a localised-string key in it
// converted), and a field key gives "". Their callers here are
// Metadata::GetDisplayString and GetDisplayStringForKey and the white-balance
// text (the light-source words of exif "LightSource").
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_METADATADISPLAYSTRINGS_H
#define CORE_METADATA_METADATADISPLAYSTRINGS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// The text people read for one property (ns not empty) or field key (ns
/// null or empty) of an item; "" when there is nothing to show. Options bit
/// 0: dates without the time of day; bit 1: dates as XMP text.
Tarvo::CString GetMetadataDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                        const boost::shared_ptr<Metadata>& metadata,
                                        const char* ns, const char* property,
                                        uint32_t options);
/// GetMetadataDisplayString for a field key with options 0.
Tarvo::CString GetMetadataDisplayStringForKey(const boost::shared_ptr<KelvraNode>& node,
                                              const boost::shared_ptr<Metadata>& metadata,
                                              const char* key);

} // namespace KelvraCore

#endif
