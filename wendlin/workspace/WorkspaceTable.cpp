//===- wendlin/workspace/WorkspaceTable.cpp - The tab library's table -----===//
#include "wendlin/workspace/WorkspaceTable.h"

#include <cstdio>

#include "wendlin/carbon/OSWendlin.h"

namespace Wendlin {

namespace {

// Borrows and gives back the workspace library's function table through the host's callbacks, and
// turns library statuses into errors. Each lend needs one take-back, the pairing withVYQTable
// keeps; without a host, lending throws while taking back answers false.
const HostCallbacks* Host() {
  auto* wendlin = dynamic_cast<OSWendlin*>(WendlinBase::get());
  return wendlin ? wendlin->getHostCallbacks() : nullptr;
}

} // namespace

void VYQTable::check(int32_t status) {
  if (status == 0) {
    return;
  }
  // Status -50 becomes "Internal error: [-50] ", trailing space included; even the longest int
  // needs 31 bytes with the terminator.
  char text[48];
  std::snprintf(text, sizeof text, "Internal error: [%d] ", static_cast<int>(status));
  throw RuntimeError(kErrGeneral, NbCore::Variant(NbCore::String(text)));
}

namespace detail {

void* const* lendVYQTable() {
  const HostCallbacks* host = Host();
  const void* table = host && host->lendWorkspaceTable ? host->lendWorkspaceTable(host->userData) : nullptr;
  if (!table) {
    throw RuntimeError(kErrNoObject);
  }
  return static_cast<void* const*>(table);
}

bool takeBackVYQTable(void* const* table) {
  const HostCallbacks* host = Host();
  if (!host || !host->takeBackWorkspaceTable) {
    return false;
  }
  host->takeBackWorkspaceTable(table, host->userData);
  return true;
}

} // namespace detail

} // namespace Wendlin
