//===- core/metadata/StructArrays.h - Structure arrays read from packets --===//
//
// Reads an array of IPTC Extension or PLUS structures (Iptc4xmpExt
// "LocationShown", plus "Licensor" ...) from a metadata object into a list
// of structure objects (IptcExtStruct.h), every field as its stored
// text. With ReadArtworkOrObjectDetails (DocumentStructures.h) and the
// writers of MutableMetadata they form one family: the artwork and
// licensor arrays have their own members, every other array goes to
// ReadStructArray and MutableMetadata::WriteStructArray.
//
// The readers never throw: a field the XMP library refuses makes the
// result false and the next field is read; the list keeps what was read.
// They take the metadata read-only and any thread holding it may call.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_STRUCTARRAYS_H
#define CORE_METADATA_STRUCTARRAYS_H

#include "core/metadata/IptcExtStruct.h"

namespace KelvraCore {

class Metadata;

/// Empties the list, then adds one new structure per item of (ns,
/// arrayName) with its fields filled; an array name CreateIptcExtStruct
/// does not know adds nothing. True unless a field failed.
bool ReadStructArray(const Metadata& metadata, const char* ns, const char* arrayName,
                     IptcExtStructList& items);
/// The same for plus "Licensor" only (the namespace URI compared ignoring
/// ASCII case, the name exactly); false with the list untouched for any
/// other array.
bool ReadLicensorDetails(const Metadata& metadata, const char* ns, const char* arrayName,
                         IptcExtStructList& items);

} // namespace KelvraCore

#endif
