//===- application/shell/ShellHooks.cpp ------------------------------------===//
#include "application/shell/ShellHooks.h"

#include <atomic>
#include <cstddef>

namespace KelvraUI {
namespace {

constexpr size_t kKinds = 4;

// An out-of-range kind gets the shared empty slot, which stays null because SetShellSaver checks
// the range before it stores.
std::atomic<ShellSaver>& Slot(ShellSave kind) {
  static std::atomic<ShellSaver> savers[kKinds] = {};
  static std::atomic<ShellSaver> none{nullptr};
  const auto i = static_cast<size_t>(kind);
  return i < kKinds ? savers[i] : none;
}

} // namespace

void SetShellSaver(ShellSave kind, ShellSaver saver) {
  if (static_cast<size_t>(kind) < kKinds)
    Slot(kind).store(saver);
}

ShellSaver GetShellSaver(ShellSave kind) { return Slot(kind).load(); }

void RunShellSaver(ShellSave kind) {
  // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
  // saver in between.
  if (const ShellSaver save = GetShellSaver(kind))
    save();
}

} // namespace KelvraUI
