//===- application/browser/WindowDialogs.cpp ------------------------------===//
#include "application/browser/WindowDialogs.h"

#include <string>
#include <utility>
#include <vector>

namespace KelvraUI {
namespace {

// The list is a function-local static, built on the first call, so a runner can be registered
// before this file's other statics exist.
std::vector<std::pair<std::string, WindowDialogRunner>>& Dialogs() {
  static std::vector<std::pair<std::string, WindowDialogRunner>> dialogs;
  return dialogs;
}

WindowDialogRunner Find(std::string_view resource) {
  for (const auto& [name, run] : Dialogs())
    if (name == resource)
      return run;
  return nullptr;
}

} // namespace

bool RegisterWindowDialog(std::string_view resource, WindowDialogRunner run) {
  if (resource.empty() || run == nullptr)
    return false;
  // Registering the same pair again succeeds without a second entry; another runner under a known
  // name is refused and the first one stays.
  if (const WindowDialogRunner known = Find(resource))
    return known == run;
  // The name is copied, so the caller's view need not outlive the call.
  Dialogs().emplace_back(std::string(resource), run);
  return true;
}

bool RunWindowDialog(BrowserWindow& window, std::string_view resource) {
  const WindowDialogRunner run = Find(resource);
  return run != nullptr && run(window);
}

bool HasWindowDialog(std::string_view resource) { return Find(resource) != nullptr; }

void ForgetWindowDialogs() { Dialogs().clear(); }

} // namespace KelvraUI
