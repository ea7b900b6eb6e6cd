//===- core/metadata/NodeGetters.h - Node getters the readers call --------===//
//
// STAND-IN: the node model's KelvraNode with its quick-metadata getters has
// not landed. The metadata readers reach a node only through these
// functions, which answer as the real getters will when called without a
// callback (from the cache as it is, requesting nothing). Until the node
// model lands they forward to a table that whoever owns nodes installs (the
// tests install a fake node's); with no table they answer as for a node
// whose infosets are still unknown. When KelvraNode lands, the bodies call
// its members and the table goes.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_NODEGETTERS_H
#define CORE_METADATA_NODEGETTERS_H

#include <cstdint>

#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

class KelvraNode;

/// Each getter answers whether the infoset concerned has been loaded (for
/// the quick-metadata ones, the QuickMetadata infoset; for the modification
/// date, whether the node has one) and copies its cached value out.
struct NodeGetterTable {
  bool (*getBestCreationDate)(const KelvraNode& node, XMP_DateTime& date);
  bool (*getModificationDate)(const KelvraNode& node, XMP_DateTime& date);
  bool (*getBitDepth)(const KelvraNode& node, Tarvo::CString& bitDepth);
  bool (*getColorProfile)(const KelvraNode& node, Tarvo::CString& name);
  bool (*getColorMode)(const KelvraNode& node, int32_t& mode);
  bool (*getResolution)(const KelvraNode& node, uint32_t& x, uint32_t& y);
  /// Width and height already swapped for orientations 5 to 8.
  bool (*getDimensions)(const KelvraNode& node, int32_t& width, int32_t& height);
};

/// Installs the table (not copied; null removes it). Call before any
/// reader runs, not while readers run on other threads.
void SetNodeGetterTable(const NodeGetterTable* table);

// Without a table: false, outputs unchanged, except the colour mode -1.
bool NodeGetBestCreationDate(const KelvraNode& node, XMP_DateTime& date);
bool NodeGetModificationDate(const KelvraNode& node, XMP_DateTime& date);
bool NodeGetBitDepth(const KelvraNode& node, Tarvo::CString& bitDepth);
bool NodeGetColorProfile(const KelvraNode& node, Tarvo::CString& name);
bool NodeGetColorMode(const KelvraNode& node, int32_t& mode);
bool NodeGetResolution(const KelvraNode& node, uint32_t& x, uint32_t& y);
bool NodeGetDimensions(const KelvraNode& node, int32_t& width, int32_t& height);

} // namespace KelvraCore

#endif
