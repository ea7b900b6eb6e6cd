//===- application/browser/WindowCommandServices.cpp ----------------------===//
#include "application/browser/WindowCommandServices.h"

#include "application/browser/BrowserWindow.h"
#include "application/shell/ApplicationServices.h"

namespace KelvraUI {

bool WindowCommandServices::PasteInto(BrowserWindow& window,
                                      const KelvraCore::KelvraNodeRef& target) {
  return window.PasteInto(target);
}
int32_t WindowCommandServices::AskCommandDOperation(BrowserWindow& window) {
  return window.AskCommandDOperation();
}

WindowCommandServices& WindowCommands() {
  static NoWindowCommands unset;
  WindowCommandServices* given = Services().WindowCommands();
  return given != nullptr ? *given : unset;
}

} // namespace KelvraUI
