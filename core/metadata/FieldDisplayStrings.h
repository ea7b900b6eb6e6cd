//===- core/metadata/FieldDisplayStrings.h - Field keys as display text ---===//
//
// Views that show a few chosen facts about a file (the text lines under a
// thumbnail, list and details columns, tooltips, preview captions, the
// filter panel, scripts) and the cache database's metadata columns name
// those facts by a short field key ("date-created", "dimensions",
// "keywords", "exposure" ...) or by a namespace prefix, "#" and a property
// ("tiff#Make", "dc#subject"; a prefix that is not a known one is taken as
// the namespace URI itself). GetFieldDisplayString turns a key into the
// text shown for one item, alone or behind the field's localised label.
//
// Keys and prefixes match ignoring ASCII case. A key that is not known
// gives "" in every mode. Node and metadata may be empty: a fact that needs
// one is then "" (the dates "--").
//
// Errors: none of its own. boost::bad_weak_ptr of a metadata object not
// owned by a shared_ptr, and the XMP library's XMP_Error of the "#" form
// (an unregistered namespace, a path it refuses, a malformed packet) reach
// the caller.
//
// Threads: any thread; no state, no lock of its own.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_FIELDDISPLAYSTRINGS_H
#define CORE_METADATA_FIELDDISPLAYSTRINGS_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// What GetFieldDisplayString answers.
enum class FieldDisplayMode : uint32_t {
  ValueOnly = 0, ///< the value alone
  Tooltip = 1,   ///< "Label: value" for the keys that are labelled in tooltips and the dates
  Labelled = 2,  ///< "Label: value" for every labelled key with a value, the dates and "name"
  LabelOnly = 3, ///< the localised label alone
};

/// The text of one field key for an item, in a mode.
Tarvo::CString GetFieldDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                     const boost::shared_ptr<Metadata>& metadata,
                                     const Tarvo::CString& key, FieldDisplayMode mode);
/// The localised label of a key ("Color Mode" for "color-mode"); "" for a
/// key that is not known.
Tarvo::CString GetFieldLabel(const Tarvo::CString& key);

} // namespace KelvraCore

#endif
