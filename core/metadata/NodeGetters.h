//===- core/metadata/NodeGetters.h - Node getters the readers call --------===//
//
// The metadata readers lie below the node layer, so they reach a node's
// getters through a table that the node layer installs when it starts
// (KelvraNode::Initialize) and removes when it stops; tests may install a
// fake node's. Each entry answers as the node's getter called without a
// callback: from the cache as it is, requesting nothing. With no table
// they answer as for a node whose infosets are still unknown.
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

  // The getters below may be left null; a null entry answers the default
  // given beside the free function of the same name.
  bool (*getCreationDate)(const KelvraNode& node, XMP_DateTime& date);
  Tarvo::CString (*getName)(const KelvraNode& node);
  Tarvo::CString (*getPhysicalFileName)(const KelvraNode& node);
  bool (*isContainer)(const KelvraNode& node);
  uint64_t (*getSize)(const KelvraNode& node);
  /// The ItemContent infoset's validity and its MIME type.
  bool (*getMimeType)(const KelvraNode& node, Tarvo::CString& mimeType);
  /// The orientation is written whether or not the infoset is loaded.
  bool (*getRotation)(const KelvraNode& node, uint16_t& orientation);
  /// The rating is written whether or not the infoset is loaded.
  bool (*getRating)(const KelvraNode& node, int32_t& rating);
  bool (*getLabel)(const KelvraNode& node, Tarvo::CString& label);
  /// 0 no, 1 yes, 2 not known yet.
  int (*testDescriptor)(const KelvraNode& node, uint32_t bit);
  int (*testCapability)(const KelvraNode& node, uint32_t bit);
  /// The display name of the application that opens the node's file (the
  /// node's default opener as the core services name it); "" for none.
  Tarvo::CString (*getDefaultOpenerName)(const KelvraNode& node);
};

/// Descriptor bits of the QuickMetadata infoset.
inline constexpr uint32_t kNodeDescriptorHasCrop = 0x100000;
inline constexpr uint32_t kNodeDescriptorHasRawSettings = 0x200000;
/// Capability bit of the Item and ItemContent infosets.
inline constexpr uint32_t kNodeCapabilityCanSetXmp = 0x2000;

/// Answers of TestDescriptor and TestCapability.
enum NodeTestAnswer : int { kNodeAnswerNo = 0, kNodeAnswerYes = 1, kNodeAnswerUnknown = 2 };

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
// Defaults: false; "", "", false, 0; false; orientation 1 and false;
// rating 0 and false; false; kNodeAnswerUnknown twice; "".
bool NodeGetCreationDate(const KelvraNode& node, XMP_DateTime& date);
Tarvo::CString NodeGetName(const KelvraNode& node);
Tarvo::CString NodeGetPhysicalFileName(const KelvraNode& node);
bool NodeIsContainer(const KelvraNode& node);
uint64_t NodeGetSize(const KelvraNode& node);
bool NodeGetMimeType(const KelvraNode& node, Tarvo::CString& mimeType);
bool NodeGetRotation(const KelvraNode& node, uint16_t& orientation);
bool NodeGetRating(const KelvraNode& node, int32_t& rating);
bool NodeGetLabel(const KelvraNode& node, Tarvo::CString& label);
int NodeTestDescriptor(const KelvraNode& node, uint32_t bit);
int NodeTestCapability(const KelvraNode& node, uint32_t bit);
/// The display name of KelvraNode::GetDefaultOpener(): the openers belong
/// to the core services, which sit above this library, so it is asked
/// through the table (the node layer's entry asks the node); "" without a
/// table or an opener.
Tarvo::CString NodeGetDefaultOpenerName(const KelvraNode& node);

} // namespace KelvraCore

#endif
