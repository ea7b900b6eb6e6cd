//===- core/metadata/NodeGetters.cpp - Node getters the readers call ------===//

#include "core/metadata/NodeGetters.h"

#include <atomic>

namespace KelvraCore {
namespace {

// Forwards each question about a node to a function in one shared, replaceable table, so this code
// needs no knowledge of the node's class. Every getter loads the table pointer once, checks the
// table and the entry for null, and then either calls the entry or answers a fixed default.
// SetNodeGetterTable must have installed a table before real answers can come; the table stays the
// installer's and has to live as long as it is installed.
std::atomic<const NodeGetterTable*> gTable{nullptr};

} // namespace

void SetNodeGetterTable(const NodeGetterTable* table) { gTable.store(table); }

bool NodeGetBestCreationDate(const KelvraNode& node, XMP_DateTime& date) {
  // One load into a local, so the null tests and the call use the same table even if the pointer
  // is changed in between.
  const NodeGetterTable* t = gTable.load();
  return t && t->getBestCreationDate && t->getBestCreationDate(node, date);
}

bool NodeGetModificationDate(const KelvraNode& node, XMP_DateTime& date) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getModificationDate && t->getModificationDate(node, date);
}

bool NodeGetBitDepth(const KelvraNode& node, Tarvo::CString& bitDepth) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getBitDepth && t->getBitDepth(node, bitDepth);
}

bool NodeGetColorProfile(const KelvraNode& node, Tarvo::CString& name) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getColorProfile && t->getColorProfile(node, name);
}

bool NodeGetColorMode(const KelvraNode& node, int32_t& mode) {
  const NodeGetterTable* t = gTable.load();
  if (t && t->getColorMode)
    return t->getColorMode(node, mode);
  // Written only when there is no entry to ask; otherwise the output is left to the entry.
  mode = -1;
  return false;
}

bool NodeGetResolution(const KelvraNode& node, uint32_t& x, uint32_t& y) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getResolution && t->getResolution(node, x, y);
}

bool NodeGetDimensions(const KelvraNode& node, int32_t& width, int32_t& height) {
  const NodeGetterTable* t = gTable.load();
  // On a missing entry the two outputs keep what the caller had in them, so the result must be
  // tested before they are used.
  return t && t->getDimensions && t->getDimensions(node, width, height);
}

bool NodeGetCreationDate(const KelvraNode& node, XMP_DateTime& date) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getCreationDate && t->getCreationDate(node, date);
}

Tarvo::CString NodeGetName(const KelvraNode& node) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getName ? t->getName(node) : Tarvo::CString();
}

Tarvo::CString NodeGetPhysicalFileName(const KelvraNode& node) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getPhysicalFileName ? t->getPhysicalFileName(node) : Tarvo::CString();
}

bool NodeIsContainer(const KelvraNode& node) {
  const NodeGetterTable* t = gTable.load();
  return t && t->isContainer && t->isContainer(node);
}

uint64_t NodeGetSize(const KelvraNode& node) {
  const NodeGetterTable* t = gTable.load();
  // A 0 may stand for an empty file as well as for a missing entry.
  return t && t->getSize ? t->getSize(node) : 0;
}

bool NodeGetMimeType(const KelvraNode& node, Tarvo::CString& mimeType) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getMimeType && t->getMimeType(node, mimeType);
}

bool NodeGetRotation(const KelvraNode& node, uint16_t& orientation) {
  const NodeGetterTable* t = gTable.load();
  if (t && t->getRotation)
    return t->getRotation(node, orientation);
  // Orientation 1 is the upright one in TIFF and EXIF, so a caller that ignores the result applies
  // no rotation.
  orientation = 1;
  return false;
}

bool NodeGetRating(const KelvraNode& node, int32_t& rating) {
  const NodeGetterTable* t = gTable.load();
  if (t && t->getRating)
    return t->getRating(node, rating);
  // The output is set here too, so the caller need not initialise it.
  rating = 0;
  return false;
}

bool NodeGetLabel(const KelvraNode& node, Tarvo::CString& label) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getLabel && t->getLabel(node, label);
}

int NodeTestDescriptor(const KelvraNode& node, uint32_t bit) {
  const NodeGetterTable* t = gTable.load();
  // The unknown answer is 2, which is not zero: compare with kNodeAnswerYes, since a plain truth
  // test would take unknown for yes.
  return t && t->testDescriptor ? t->testDescriptor(node, bit) : kNodeAnswerUnknown;
}

int NodeTestCapability(const KelvraNode& node, uint32_t bit) {
  const NodeGetterTable* t = gTable.load();
  return t && t->testCapability ? t->testCapability(node, bit) : kNodeAnswerUnknown;
}

Tarvo::CString NodeGetDefaultOpenerName(const KelvraNode& node) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getDefaultOpenerName ? t->getDefaultOpenerName(node) : Tarvo::CString();
}

} // namespace KelvraCore
