//===- framework/windows/WindowControls.h - The controls windows hold -----===//
//
// A window keeps a size box in its corner and knows its push buttons: the
// default one, the cancel one, the ones that swap places. The controls
// lie above the windows, so what needs the push button's or the size
// box's own class is defined with the controls
// (framework/controls/WindowControls.cpp): the two functions here and the
// window's default- and cancel-button members that read its buttons.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_WINDOWCONTROLS_H
#define FRAMEWORK_WINDOWS_WINDOWCONTROLS_H

namespace Tarvo {

class CPushButton;
class CWindow;

/// Puts a capable size box (kID_SizeBox) in window's bottom-right corner,
/// live-resizing when live is set.
void AddWindowSizeBox(CWindow& window, bool live);
/// Presses button as a click would; whether it took the press.
bool PressWindowButton(CPushButton& button);

} // namespace Tarvo

#endif
