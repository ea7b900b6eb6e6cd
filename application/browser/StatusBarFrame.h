//===- application/browser/StatusBarFrame.h - The window's status bar -----===//
//
// The frame "Kelvra/BrowserWindow/StatusBar" at the foot of a browser
// window. It lays out its children by hand: the busy icon at the left, the
// status text, the sort control (when the layout has one), the
// thumbnail-size slider group and the view-mode group at the right; only
// their left and right edges change. It runs the busy animation: eight
// icon sets "Busy_01" to "Busy_08" on a 0.1 s main-loop timer; the first
// frame shows at the second tick, and a stopped indicator runs one more
// turn before it hides.
//
// What the text says and when the window is busy is the window's status
// update; it calls StartBusy or StopBusy and then AdjustView with an empty
// rectangle.
//
// The frame index and the wind-down count are shared, without a lock, by
// every status bar of the process (main thread only).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_STATUSBARFRAME_H
#define APPLICATION_BROWSER_STATUSBARFRAME_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/views/CFramePane.h"

namespace Tarvo {
class CSystemTime;
class CIconSet;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class StatusBarFrame : public Tarvo::CFramePane {
public:
  enum BusyState : int32_t { kIdle = 0, kStarted = 1, kSpinning = 2, kWindingDown = 3 };
  static constexpr int32_t kFrames = 8;

  StatusBarFrame(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~StatusBarFrame() override;

  /// The builder registered under "StatusBarFrame": measures like a frame
  /// pane.
  static Tarvo::CViewBuilderBase* GetBuilder();

  /// Binds the busy icon, the status text, the slider group, the view group
  /// and the sort frame among the direct children.
  void InitializeView() override;
  /// The framework's adjustment, then the layout (nothing before
  /// InitializeView).
  void AdjustView(const Tarvo::CRectL& delta) override;

  void StartBusy();
  void StopBusy();
  /// One tick of the busy timer.
  void Tick();

  void SetSliderShown(bool shown);
  /// Compact windows have no view group and no sort control.
  void SetCompact(bool compact);
  /// Any content mode but 1 (thumbnails) leaves only the busy icon.
  void SetContentMode(int32_t mode);

  BusyState GetBusyState() const { return fBusyState; }
  Tarvo::CTimer* GetBusyTimer() const { return fBusyTimer.get(); }
  bool IsCompact() const { return fCompact; }
  bool IsReduced() const { return fReduced; }

private:
  static void TimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                        void* data);

  BusyState fBusyState = kIdle;
  /// The busy icon's frames, read at the first tick and kept with the bar.
  std::vector<Tarvo::CIconSet> fBusyFrames;
  std::unique_ptr<Tarvo::CTimer> fBusyTimer;
  bool fCompact = false;
  bool fSliderShown = true;
  Tarvo::CPane* fSliderGroup = nullptr;
  Tarvo::CPane* fBusyIcon = nullptr;
  Tarvo::CPane* fStatusText = nullptr;
  Tarvo::CPane* fViewGroup = nullptr;
  Tarvo::CPane* fSortFrame = nullptr;
  bool fInitialized = false;
  bool fReduced = false;
};

} // namespace KelvraUI

#endif
