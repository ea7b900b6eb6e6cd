//===- platform/win/PlatAlert.h - The standard alert ----------------------===//
//
// The platform's standard alert, as our own application-modal window
// (PlatWin.h, movable or fixed alert class) drawn with our theme: the
// alert's icon (stop, note, caution; none for plain), the message in bold,
// the explanation below it, and up to three buttons: the default button at
// the right, the cancel button to its left, the other button at the left
// edge. Return and Enter press the default button, Escape the cancel
// button; a click presses the button it lets go on. The alert runs a
// nested loop until a button is pressed, then hides and disposes of its
// window and leaves its modality, also when an exception passes.
//
// Main thread only; needs a GUI application (else kWindowNoGuiErr).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATALERT_H
#define PLATFORM_WIN_PLATALERT_H

#include <cstdint>
#include <string>

#include "platform/win/PlatWin.h"

namespace plat {

enum : int16_t {
  kAlertStopAlert = 0,
  kAlertNoteAlert = 1,
  kAlertCautionAlert = 2,
  kAlertPlainAlert = 3
};

// Items of the alert: the buttons by position.
enum : int16_t { kAlertStdAlertOKButton = 1, kAlertStdAlertCancelButton = 2, kAlertStdAlertOtherButton = 3 };

struct StandardAlertParams {
  int16_t type = kAlertPlainAlert;
  bool movable = true;
  std::string message;     ///< UTF-8
  std::string explanation; ///< empty: none
  std::string title;       ///< empty: none
  std::string buttons[3];  ///< default, cancel, other; empty: no button
  int16_t defaultButton = kAlertStdAlertOKButton;
  int16_t cancelButton = 0; ///< 0: none
};

/// Shows the alert and waits; itemHit is the pressed button's position.
/// An alert that ends unanswered answers paramErr, itemHit 0.
OSStatus RunStandardAlert(const StandardAlertParams& params, int16_t* itemHit);
/// Ends every alert that shows, unanswered: for a quit that cannot wait
/// for a person's answer.
void EndStandardAlerts();

/// Tests and tools: called with the alert's window once it is shown and
/// drawn, inside the alert's loop.
using AlertShownHook = void (*)(WindowRef alert, void* data);
void SetAlertShownHook(AlertShownHook hook, void* data);
/// A button's rectangle in the alert window's content (empty: none).
Rect GetAlertButtonBounds(WindowRef alert, int16_t item);
/// The rectangle the icon is drawn in (content coordinates).
Rect GetAlertIconBounds();
/// Draws the alert icon of the type (stop, note, caution; nothing for
/// plain) into the 64 x 64 box b of the port.
void DrawAlertIcon(CGrafPtr port, const Rect& b, int16_t type);

} // namespace plat

#endif
