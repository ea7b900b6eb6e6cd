//===- application/dialogs/tests/RunningDialogKeys.h ----------------------===//
//
// A key pressed on the window of the dialog that is running, as the window
// system delivers it, from a timer of the main loop: what a user's Escape or
// Return does to a dialog run modally.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_TESTS_RUNNINGDIALOGKEYS_H
#define APPLICATION_DIALOGS_TESTS_RUNNINGDIALOGKEYS_H

#include <cstdint>

#include "framework/controls/CSystemButton.h"
#include "framework/runtime/CExecutable.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"

namespace KelvraUI::testing {

/// While it lives, a 10 ms timer waits until the running dialog's button
/// for the key (its default button for Return, its cancel button for
/// Escape) can be pressed, then presses the key once on the dialog's
/// window. A dialog still running 20 ticks after the press is closed, so a
/// key that never reaches it fails the test instead of hanging it
/// (`closedForIt`).
class KeyOnRunningDialog {
public:
  static constexpr uint32_t kEscape = 53;
  static constexpr uint32_t kReturn = 36;

  explicit KeyOnRunningDialog(uint32_t keyCode) : fKeyCode(keyCode) {
    plat::InstallEventLoopTimer(plat::GetMainEventLoop(), 0, 0.01, &Tick, this, &fTimer);
  }
  ~KeyOnRunningDialog() {
    if (fTimer != nullptr)
      plat::RemoveEventLoopTimer(fTimer);
  }
  KeyOnRunningDialog(const KeyOnRunningDialog&) = delete;
  KeyOnRunningDialog& operator=(const KeyOnRunningDialog&) = delete;

  int presses = 0;
  bool closedForIt = false;

private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<KeyOnRunningDialog*>(data);
    auto* dialog = dynamic_cast<Tarvo::CWindow*>(Tarvo::CExecutable::GetRunning());
    if (dialog == nullptr || dialog->IsClosing())
      return;
    if (self->presses == 0) {
      const bool ready = self->fKeyCode == kReturn ? dialog->GetDefaultButton() != nullptr
                                                   : dialog->GetCancelButton() != nullptr;
      if (!ready)
        return;
      ++self->presses;
      plat::SimulateKey(dialog->GetOSWindow(), self->fKeyCode, self->fKeyCode == kReturn ? u"\r" : u"\x1b", 0,
                        true);
      return;
    }
    if (++self->fTicksSincePress > 20) {
      self->closedForIt = true;
      dialog->SetClosing(true);
    }
  }

  uint32_t fKeyCode;
  int fTicksSincePress = 0;
  plat::EventLoopTimerRef fTimer = nullptr;
};

} // namespace KelvraUI::testing

#endif
