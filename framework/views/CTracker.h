//===- framework/views/CTracker.h - Modal mouse tracking ------------------===//
//
// A tracker takes over the event loop from a press until its release: it
// captures the mouse for its context, keeps the port set to the tracked
// view, converts each pointer position to the view's local coordinates,
// auto-scrolls the view while the pointer is outside it, and reports each
// change to its callbacks. While it runs, the tracked view's painting goes
// through the tracker, so that a subclass can draw feedback on top.
//
// CPanner drags a scrollable view's content with the pointer; CViewTracker
// hands each step to the tracked view's own tracking hooks.
//
// The loop runs one step at a time through the step function (the process
// installs the one that waits for and dispatches the next event; see
// SetStepFunction). A tracker always releases its capture and calls
// TrackEnd and TrackDispose as due, also when a callback throws.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CTRACKER_H
#define FRAMEWORK_VIEWS_CTRACKER_H

#include <functional>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CPane.h"

namespace Tarvo {

enum : uint32_t {
  kTracker_XAutoScroll = 1,
  kTracker_YAutoScroll = 2,
  kTracker_KeyEvents = 4,
  kTracker_ClickEvents = 8,
  kTracker_IdleEvents = 0x10,
  kTracker_PinMouse = 0x20,
};

enum : uint32_t { kPanner_Horizontal = 1, kPanner_Vertical = 2 };

class CTracker {
public:
  enum : uint32_t {
    kTracking = 0x1,
    kInitialized = 0x2,
    kBegun = 0x4,
    kCaptured = 0x8,
    kPinMouse = 0x10,
    kXAutoScroll = 0x20,
    kYAutoScroll = 0x40,
    kAutoScroll = 0x80,
    kKeyEvents = 0x100,
    kClickEvents = 0x200,
    kIdleEvents = 0x400,
    kCompleted = 0x800,
    kCancelled = 0x1000,
  };

  CTracker(CView* view, uint32_t options);
  CTracker(uint32_t options, CContext* context);
  virtual ~CTracker();
  CTracker(const CTracker&) = delete;
  CTracker& operator=(const CTracker&) = delete;

  CView* GetView() const { return fView; }
  CContext* GetContext() const { return fContext; }
  uint32_t Flags() const { return fFlags; }
  bool IsTracking() const { return fFlags & kTracking; }
  bool IsCompleted() const { return fFlags & kCompleted; }
  bool IsCancelled() const { return fFlags & kCancelled; }
  const CMouseClick& StartClick() const { return fStart; }
  const CMouseState& CurrentState() const { return fCurrent; }
  const CMouseState& PreviousState() const { return fPrevious; }

  void InitOptions(uint32_t options);
  void SetAutoScroll(bool x, bool y);
  void SetPinMouseToBounds(bool pin);
  void SetKeyEvents(bool on) { SetBit(kKeyEvents, on); }
  void SetClickEvents(bool on) { SetBit(kClickEvents, on); }
  void SetIdleEvents(bool on) { SetBit(kIdleEvents, on); }
  void SetMinimumStep(int32_t x, int32_t y) {
    fMinStepX = x;
    fMinStepY = y;
  }
  bool WantsKeyEvents() const;
  bool WantsClickEvents() const { return fFlags & kClickEvents; }
  bool WantsIdleEvents() const { return fFlags & kIdleEvents; }

  /// Runs the loop from click (local to the view; global without one).
  virtual void Track(const CMouseClick& click);
  /// Ends the loop after the current step.
  virtual void MouseUp() { fFlags &= ~kTracking; }
  /// Ends tracking from outside as cancelled.
  virtual void Cancel();
  virtual void ReleaseMouseCapture();

  virtual bool IsAutoScrollLocation(const CPointL& local) const;
  /// Whether the pointer at a global point would scroll the view now.
  virtual bool WouldAutoScroll(const CPointL& global) const;
  virtual void PreAutoScroll(const CPointL&) {}
  virtual void PostAutoScroll(const CPointL&) {}
  virtual void OffsetLocalCoordinates(int32_t, int32_t) {}

  // Events from the loop (points global); each answers whether it changed
  // anything.
  virtual bool HandleMouse(const CMouseState& state);
  virtual void HandleKeyboard(const CKeyboardMessage& message);
  virtual void HandleClick(const CMouseClick& click);
  virtual void HandleIdle(const CSystemTime& time);

  // Painting of the tracked view; each runs the view's own by default.
  virtual void DrawView(const CRegion& r) { fView->DrawView(r); }
  virtual void DrawContent(const CRegion& r) { fView->DrawContent(r); }
  virtual void Draw(const CRegion& r) { fView->Draw(r); }
  virtual void DrawBounds(const CRegion& r) { fView->DrawBounds(r); }
  virtual void DrawBackground(const CRegion& r) { fView->DrawBackground(r); }
  virtual void DrawPane(const CRegion& r) {
    if (auto* pane = dynamic_cast<CPane*>(fView))
      pane->DrawPane(r);
  }
  virtual void DrawFrame(const CRegion& r) {
    if (auto* pane = dynamic_cast<CPane*>(fView))
      pane->DrawFrame(r);
  }

  // Callbacks
  virtual void TrackInitialize() {}
  virtual bool TrackBegin() { return true; }
  virtual bool TrackChange(bool /*moved*/, bool /*modifiersChanged*/) { return true; }
  virtual bool TrackKeyboard(const CKeyboardMessage&) { return true; }
  virtual bool TrackClick(const CMouseClick&) { return true; }
  virtual bool TrackIdle(const CSystemTime&) { return true; }
  virtual void TrackEnd(bool /*cancelled*/) {}
  virtual void TrackDispose() {}

  /// The running tracker when it tracks view; null otherwise.
  static CTracker* TrackerOver(const CView* view) {
    return gTracker != nullptr && gTracker->fView == view && view != nullptr ? gTracker : nullptr;
  }

  /// One step of the loop: waits for the next event and hands it to the
  /// tracker. The process installs it; without one there is no event
  /// source and a step ends tracking.
  using StepFunction = std::function<void(CTracker&)>;
  static void SetStepFunction(StepFunction step) { gStep = std::move(step); }

  /// The running tracker; null when none.
  static inline CTracker* gTracker = nullptr;

protected:
  void SetBit(uint32_t bit, bool on) { fFlags = on ? (fFlags | bit) : (fFlags & ~bit); }
  void RestorePort();
  /// Global to the view's local coordinates through the port.
  CPointL GlobalToDraw(const CPointL& global) const;
  CPointL PinToBounds(const CPointL& p) const;
  CPointL AutoScrollStep(const CPointL& local) const;
  /// Scrolls the view by delta inside the scroll region, keeping the saved
  /// origin and clip in step.
  void ScrollInPlace(const CPointL& delta);
  void Finish(bool cancelled);

  CView* fView;
  CContext* fContext;
  uint32_t fFlags = 0;
  int32_t fMinStepX = 0;
  int32_t fMinStepY = 0;
  CPointL fSavedOrigin;
  CRegion fSavedClip;
  CRegion fScrollRegion;
  CMouseClick fStart;
  CMouseState fCurrent;
  CMouseState fPrevious;

private:
  static inline StepFunction gStep;
};

class CPanner : public CTracker {
public:
  CPanner(CView* view, uint32_t options);

  void SetConstraints(bool horizontal, bool vertical);
  void Track(const CMouseClick& click) override;
  bool HandleMouse(const CMouseState& state) override;
  virtual bool TrackPan() { return true; }

  CPointL LastPosition() const { return fLast; }

private:
  uint32_t fConstraints = 0;
  CPointL fPanOrigin;
  CPointL fStartPos;
  CPointL fLast;
  CPointL fNew;
};

/// A tracker that hands each step to the view's own tracking hooks.
class CViewTracker : public CTracker {
public:
  CViewTracker(CView& view, uint32_t options, void* data)
      : CTracker(&view, options), fData(data) {}
  void TrackView(const CMouseClick& click, void* data) {
    fData = data;
    Track(click);
  }
  void* Data() const { return fData; }

  void TrackInitialize() override { fView->TrackInitialize(*this); }
  bool TrackBegin() override { return fView->TrackBegin(*this); }
  bool TrackChange(bool moved, bool modifiersChanged) override {
    return fView->TrackChange(*this, moved, modifiersChanged);
  }
  bool TrackKeyboard(const CKeyboardMessage& message) override {
    return fView->TrackKeyboard(*this, message);
  }
  bool TrackClick(const CMouseClick& click) override { return fView->TrackClick(*this, click); }
  bool TrackIdle(const CSystemTime& time) override { return fView->TrackIdle(*this, time); }
  void TrackEnd(bool cancelled) override { fView->TrackEnd(*this, cancelled); }
  void TrackDispose() override { fView->TrackDispose(*this); }

private:
  void* fData;
};

} // namespace Tarvo

#endif
