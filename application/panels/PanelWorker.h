//===- application/panels/PanelWorker.h - Panels' workers and busy icon --===//
//
// What the panels that work out values for the selection share:
//
// PanelWorkerThread is a low-priority thread whose body reads the core
// only through its thread-safe getters. Its stop flag is an atomic that
// Cancel raises and Start lowers; CancelAndWait (main thread) cancels a
// running body and yields until it ended. A subclass calls
// EndBeforeDestruction in its own destructor, because the body reads the
// subclass's members. AskForMetadataOnMainThread asks, on the main thread,
// for the metadata of a selection that is not of the file system (such
// nodes answer only there); the body then asks for nothing.
//
// PanelBusyIndicator is the busy icon of a pane, driven by a 0.1 s timer:
// a calculation that ends before the first tick never shows it; once it
// shows, it steps through the frames "Busy_01" to "Busy_08" and, after
// Stop, runs eight more frames (counted for this indicator alone) before
// it hides and the timer stops. A Start during those frames carries on.
// The frame shown next is shared by every indicator.
//
// Main thread only, but for the thread's body.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PANELWORKER_H
#define APPLICATION_PANELS_PANELWORKER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/runtime/CThread.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace Tarvo {
class CStaticImage;
class CSystemTime;
class CTimer;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {

class PanelWorkerThread : public Tarvo::CThread {
public:
  PanelWorkerThread();

  // In slot order
  void Start(unsigned long stackSize) override;
  void Terminate(long result, bool wait) override;
  long Run() override;
  void Yield() override;
  [[noreturn]] void Exit(long result) override;
  virtual void Cancel() { fStop.store(true); }
  virtual bool IsCalculating() const { return IsRunning(); }

  /// Cancels a running body and yields until it ended. Main thread.
  void CancelAndWait();

  /// Asks for the nodes' metadata (and, with itemContent, their item
  /// content) when the first is not of the file system; whether the body
  /// must ask for what is missing itself.
  static bool AskForMetadataOnMainThread(
      const std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>& nodes, bool itemContent);

protected:
  /// On the main thread, just before the thread starts.
  virtual void Prepare() {}
  /// The work, on the thread; the core's thread resources are released
  /// after it.
  virtual void Body() = 0;
  const std::atomic<bool>* StopFlag() const { return &fStop; }
  bool StopRequested() const { return fStop.load(); }
  void EndBeforeDestruction();

private:
  std::atomic<bool> fStop{false};
};

class PanelBusyIndicator {
public:
  enum State : int32_t { kIdle = 0, kStarting = 1, kRunning = 2, kStopping = 3 };
  static constexpr int kFrames = 8;

  /// image finds the pane's image view (it may answer null); window owns
  /// the timer.
  PanelBusyIndicator(std::function<Tarvo::CStaticImage*()> image,
                     std::function<Tarvo::CWindow*()> window);
  ~PanelBusyIndicator();
  PanelBusyIndicator(const PanelBusyIndicator&) = delete;
  PanelBusyIndicator& operator=(const PanelBusyIndicator&) = delete;

  void Start();
  void Stop();
  /// One tick of the timer.
  void Tick();
  State GetState() const { return fState; }
  bool IsShown() const { return fShown; }
  Tarvo::CTimer* GetTimer() const { return fTimer.get(); }

private:
  static void TimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                        void* data);

  std::function<Tarvo::CStaticImage*()> fImage;
  std::function<Tarvo::CWindow*()> fWindow;
  std::unique_ptr<Tarvo::CTimer> fTimer;
  State fState = kIdle;
  int fStopTicks = 0;
  bool fShown = false;
};

} // namespace KelvraUI

#endif // APPLICATION_PANELS_PANELWORKER_H
