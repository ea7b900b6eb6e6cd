//===- application/browser/WindowCompactMode.h - The compact window -------===//
//
// WindowCompactMode gives a browser window the look of its display mode
// (full, or compact with its own workspace, tool bar and floating layer)
// and keeps the compact window's state: whether it floats above other
// programs' windows, how far it fades while inactive, and the
// ultra-compact state that shrinks it to its tool bar, with the height it
// gives back and where it stood before leaving pushed it into its
// monitor. The preferences keep that state between runs. The window owns
// one; the display mode itself stays the window's.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWCOMPACTMODE_H
#define APPLICATION_BROWSER_WINDOWCOMPACTMODE_H

#include <cstdint>

#include "framework/runtime/CPoint.h"

namespace KelvraUI {

class BrowserWindow;

class WindowCompactMode {
public:
  explicit WindowCompactMode(BrowserWindow& window) : fWindow(window) {}
  WindowCompactMode(const WindowCompactMode&) = delete;
  WindowCompactMode& operator=(const WindowCompactMode&) = delete;

  /// Makes the window look like its display mode.
  void ApplyDisplayMode();
  /// The compact window's frame, states and options to the preferences.
  void SaveCompactState();
  /// Places the compact window where the preferences say (410 by 410 at
  /// the monitor's bottom-left without a frame stored).
  void RestoreCompactState();
  /// Shrinks the compact window to its tool bar or gives it its content
  /// height back, pushed into its monitor (and back there next time).
  void SetUltraCompact(bool on);
  bool IsUltraCompact() const { return fUltraCompact; }
  /// Not ultra-compact any more, the frame left where it is.
  void LeaveUltraCompactState() { fUltraCompact = false; }
  void UpdateUltraCompactButton();
  /// Above other programs' windows (the utility layer) or a document window.
  void SetFloating(bool on);
  bool IsFloating() const { return fFloating; }
  /// Whether the window floated before the last SetFloating.
  bool WasFloating() const { return fPreviousFloating; }
  /// The compact window's own choice to float flips, and it floats or not.
  void ToggleCompactFloats();
  /// The system window's opacity: alpha (held to 125 .. 250) / 255, or 1.
  void FadeOut(int32_t alpha);
  void FadeIn();
  /// 0 to 255; 0 never fades.
  int32_t GetInactiveAlpha() const { return fInactiveAlpha; }
  void SetInactiveAlpha(int32_t alpha) { fInactiveAlpha = alpha; }
  int32_t GetLatentHeight() const { return fLatentHeight; }
  /// The user moved the window: it has no place to go back to.
  void ForgetPreClamp() { fPreClamp = Tarvo::CPointL(-1, -1); }
  int32_t ToolBarHeight() const;

private:
  /// Widens the centre column over the side bars and hides them, or the
  /// reverse; a pair already in that state stays.
  void FoldSideColumns(bool fold);

  BrowserWindow& fWindow;
  bool fFloating = false;
  bool fUltraCompact = false;
  int32_t fLatentHeight = 0;
  /// Where the frame stood before leaving ultra-compact pushed it into its
  /// monitor; (-1, -1) for nowhere.
  Tarvo::CPointL fPreClamp{-1, -1};
  bool fCompactFloats = true;
  bool fPreviousFloating = false;
  int32_t fInactiveAlpha = 0;
};

} // namespace KelvraUI

#endif
