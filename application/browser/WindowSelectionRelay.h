//===- application/browser/WindowSelectionRelay.h - After the selection ---===//
//
// WindowSelectionRelay passes a change of a browser window's selection on:
// at once to the other windows of its group and to the Preview panel,
// and after a short one-shot timer (0.01 s, or 0.5 s for a rapid change)
// to the status text, the tool buttons, every panel that follows the
// selection and the menus. It answers what the tool buttons and menus ask
// of the selection. The window owns one; the timer is the window's one
// framework timer.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WINDOWSELECTIONRELAY_H
#define APPLICATION_BROWSER_WINDOWSELECTIONRELAY_H

#include <memory>

namespace Tarvo {
class CMenuMessage;
class CSystemTime;
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;

class WindowSelectionRelay {
public:
  explicit WindowSelectionRelay(BrowserWindow& window);
  ~WindowSelectionRelay();
  WindowSelectionRelay(const WindowSelectionRelay&) = delete;
  WindowSelectionRelay& operator=(const WindowSelectionRelay&) = delete;

  /// The selection changed (or force): the grouped windows reveal it, the
  /// Preview panel follows, and the timer starts; nothing once the timer
  /// is released, or without a change unless forced.
  void NotifySelectionChanged(bool force, bool delayed);
  /// What the timer runs, once.
  void OnWindowTimer();
  /// The Preview panel shows the selection; a single item's neighbours
  /// have their previews asked for.
  void UpdatePreviewForSelection(bool late, bool force);
  void UpdateToolButtons();
  bool SelectionCanRotate() const;
  bool CanOpenSelectionInGloam() const;
  bool CanCopyGloamSettings() const;
  bool SelectionHasLinkedFiles() const;
  bool UpdateBatchRenameItem(Tarvo::CMenuMessage& msg) const;
  Tarvo::CTimer& GetWindowTimer() { return *fTimer; }
  /// The window is taken down: the timer goes, and later notices from
  /// the pane do nothing.
  void ReleaseTimer();

private:
  static void TimerProc(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                        const Tarvo::CSystemTime& elapsed, void* data);

  BrowserWindow& fWindow;
  std::unique_ptr<Tarvo::CTimer> fTimer;
};

} // namespace KelvraUI

#endif
