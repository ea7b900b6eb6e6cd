//===- application/browser/WindowCommandServices.cpp ----------------------===//
#include "application/browser/WindowCommandServices.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/shell/ApplicationServices.h"

namespace KelvraUI {

// Supplies the default command bodies, which call back into the window, and the lookup that leads
// from a window through its document's services to its commands.
bool WindowCommandServices::PasteInto(BrowserWindow& window,
                                      const KelvraCore::KelvraNodeRef& target) {
  return window.PasteInto(target);
}
int32_t WindowCommandServices::AskCommandDOperation(BrowserWindow& window) {
  return window.AskCommandDOperation();
}

WindowCommandServices& WindowCommands(const ApplicationServices& services) {
  // One instance serves every caller without commands, and being static it outlives the returned
  // reference.
  static NoWindowCommands unset;
  WindowCommandServices* given = services.WindowCommands();
  return given != nullptr ? *given : unset;
}

const ApplicationServices& BrowserWindow::GetServices() const {
  // A window without a document still gets a services object, so callers need no null test.
  return fDocument != nullptr ? fDocument->GetServices() : UnsetServices();
}

WindowCommandServices& BrowserWindow::WindowCommands() const {
  return KelvraUI::WindowCommands(GetServices());
}

} // namespace KelvraUI
