//===- core/metadata/NodeGetters.cpp - Node getters the readers call ------===//
//
// STAND-IN (see the header).
//
//===----------------------------------------------------------------------===//
#include "core/metadata/NodeGetters.h"

#include <atomic>

namespace KelvraCore {
namespace {

std::atomic<const NodeGetterTable*> gTable{nullptr};

} // namespace

void SetNodeGetterTable(const NodeGetterTable* table) { gTable.store(table); }

bool NodeGetBestCreationDate(const KelvraNode& node, XMP_DateTime& date) {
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
  mode = -1;
  return false;
}

bool NodeGetResolution(const KelvraNode& node, uint32_t& x, uint32_t& y) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getResolution && t->getResolution(node, x, y);
}

bool NodeGetDimensions(const KelvraNode& node, int32_t& width, int32_t& height) {
  const NodeGetterTable* t = gTable.load();
  return t && t->getDimensions && t->getDimensions(node, width, height);
}

} // namespace KelvraCore
