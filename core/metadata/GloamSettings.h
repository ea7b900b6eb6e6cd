//===- core/metadata/GloamSettings.h - Raw-converter settings summary -----===//
//
// The raw converter keeps its development settings for a file in the gls
// namespace (kNS_RawSettings). These answer whether a file carries such
// settings and whether it carries a crop (the content pane badges a
// thumbnail for each), and how a setting the converter may choose by
// itself reads ("Auto", or "Auto (+0.50)").
//
// A flag property is true when it starts with "T" or "t". With a node the
// node's cached descriptors decide and the metadata is not read (a node
// whose quick metadata is not loaded yet has no badge). None of these
// throws; any thread; no lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_GLOAMSETTINGS_H
#define CORE_METADATA_GLOAMSETTINGS_H

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// The node's hasRawSettings descriptor; without a node, gls "HasSettings"
/// when stored, else whether any of the converter's adjustments is stored.
/// False with neither.
bool HasGloamSettings(const boost::shared_ptr<KelvraNode>& node,
                      const boost::shared_ptr<Metadata>& metadata);
/// The node's hasCrop descriptor; without a node, gls "HasCrop" when
/// stored, else false.
bool HasGloamCrop(const boost::shared_ptr<KelvraNode>& node,
                  const boost::shared_ptr<Metadata>& metadata);
/// A gls value whose gls flag says the converter chose it: the localised
/// "Auto (value)", or "Auto" for a blank value; with the flag off the value
/// as stored.
Tarvo::CString GetGloamAutoValueDisplayString(const boost::shared_ptr<Metadata>& metadata,
                                              const char* valueProperty, const char* autoProperty);

} // namespace KelvraCore

#endif
