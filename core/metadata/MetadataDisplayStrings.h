//===- core/metadata/MetadataDisplayStrings.h - Display text of metadata --===//
//
// One dispatch turns one metadata field of an item into the text people
// read: the metadata panel and its camera placard, the content pane's
// lists, tooltips, batch-rename tokens, scripts and the cache database's
// searchable columns all ask here. A field is an XMP namespace URI with a
// property (or property path) of it, or, with no namespace, a field key
// that names a value computed from the node and its metadata ("FileSize",
// "Dimensions", "Exposure", "GloamCrop" ...).
//
// The program's table of displayable properties says which properties are
// dates, lists, language alternatives, coded values with localised words
// or numbers with units, and what each yields when missing. Property names
// of the IPTC Extension and PLUS namespaces match ignoring ASCII case, all
// other names and the field keys byte for byte. A property without a rule
// of its own shows its value (a list's items joined by ", "); raw-converter,
// IPTC Extension and PLUS properties show their stored text.
//
// Errors: none are reported; missing inputs give "" or the fallback word of
// the property's rule. The XMP library's XMP_Error of a language-text or
// structure-field read (a malformed packet) reaches the caller, as does
// boost::bad_weak_ptr from Metadata::GetDisplayString.
//
// Threads: any thread. The rule tables and the list separators are made
// once, on first use, and only read afterwards; nothing here takes a lock
// of its own (the localised-text dictionary has its own).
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

/// Option bits of GetMetadataDisplayString.
enum : uint32_t {
  kDisplayDateOnly = 0x1, ///< dates without the time of day
  kDisplayXMPDates = 0x2, ///< namespace dates as XMP text (not the field-key dates)
};

/// The localised text for one property (ns not empty) or field key (ns
/// null or empty) of an item; "" when there is nothing to show. node and
/// metadata may be empty.
Tarvo::CString GetMetadataDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                        const boost::shared_ptr<Metadata>& metadata, const char* ns,
                                        const char* property, uint32_t options);
/// GetMetadataDisplayString for a field key with options 0.
Tarvo::CString GetMetadataDisplayStringForKey(const boost::shared_ptr<KelvraNode>& node,
                                              const boost::shared_ptr<Metadata>& metadata,
                                              const char* key);

} // namespace KelvraCore

#endif
