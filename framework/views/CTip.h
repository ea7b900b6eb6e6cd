//===- framework/views/CTip.h - Help tips of views ------------------------===//
//
// A help tip of a view: a kind (the view's own value: 0 tip in any state,
// 1 tip while able, 2 tip while not able, 10 help text in any state, 11
// help text while able, 12 help text while not able), a text (plain or a
// localised-string key) and an optional rectangle in the view's local
// coordinates; an empty text or rectangle is asked from the view when the
// tip shows. A view keeps its tips in a list, newest first, and names the
// tip and the help text under the pointer as the current ones.
//
// The current tip shows its tag after the pointer has rested on it for one
// second and takes it away after five, or at once on a click, a key (not a
// modifier) or text input. Moving to another tip while a tag shows, or
// within a second after a shown tag went away for that move, shows the next
// tag without the delay. The tag is our own frameless window that never
// takes the focus, placed next to the pointer; it is made and shown with
// the windows (framework/windows/CViewWindows.cpp).
//
// Main thread only; the state is the process's.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CTIP_H
#define FRAMEWORK_VIEWS_CTIP_H

#include <cstdint>

#include "framework/runtime/CRect.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CTimer;
class CView;
class CWindow;

class CTip {
public:
  CTip(CView& view, const CString& text, uint32_t kind) : fKind(kind), fView(&view), fText(text) {}
  CTip(CView& view, const CString& text, const CRectL& rect, uint32_t kind)
      : fKind(kind), fView(&view), fText(text), fRect(rect) {}
  /// A tip that goes stops being current (its tag goes with it).
  virtual ~CTip();
  CTip(const CTip&) = delete;
  CTip& operator=(const CTip&) = delete;

  uint32_t Kind() const { return fKind; }
  CView* View() const { return fView; }
  const CString& Text() const { return fText; }
  /// Empty when the view supplies the rectangle.
  const CRectL& Rect() const { return fRect; }
  /// 0: the tag below the pointer; 1: right of the tip's rectangle.
  int32_t Placement() const { return fPlacement; }
  void SetPlacement(int32_t placement) { fPlacement = placement; }

  /// The next tip of the view's list.
  CTip* Next() const { return fNext; }
  void SetNext(CTip* next) { fNext = next; }

  /// Shows the tag now, or after the delay; nothing without a rectangle
  /// or a text.
  virtual void Show(bool now);
  /// Takes the tag away and drops a pending one.
  virtual void Hide();
  /// A click or key over the tip: a shown tag hides (the tip stays current
  /// and does not come back until the pointer leaves), a pending one is
  /// dropped.
  virtual void Cancel();

  /// The tip under the pointer; null when none.
  static void SetCurrentTip(CTip* tip);
  static void ClearCurrentTip() { SetCurrentTip(nullptr); }
  static CTip* CurrentTip() { return gCurrentTip; }
  /// The tip whose help text describes what is under the pointer; the
  /// process shows the text.
  static void SetCurrentHelpText(CTip* tip);
  static void ClearCurrentHelpText() { SetCurrentHelpText(nullptr); }
  static CTip* CurrentHelpText() { return gCurrentHelpText; }

  /// Every event of the application passes here first: button presses and
  /// releases, text input and keys other than modifier changes cancel the
  /// current tip.
  static void TipEvent(const void* event, uint32_t eventClass, uint32_t kind);
  /// The delay's end: a pending tag shows, a shown one goes.
  static void HandleTimer();

  static bool IsTagPending() { return gPending; }
  static bool IsTagShown() { return gShown; }
  /// The window that shows the tag; null while none shows.
  static CWindow* TagWindow();
  /// The tag's frame (global) and text while one shows.
  static const CRectL& TagFrame() { return gTagFrame; }
  static const CString& TagText() { return gTagText; }

  static constexpr double kShowDelay = 1.0;
  static constexpr double kHideDelay = 5.0;

private:
  static void Arm(double seconds);
  static void StopTimer();
  static void DisposeTip();

  CTip* fNext = nullptr;
  uint32_t fKind;
  CView* fView;
  CString fText;
  CRectL fRect;
  int32_t fPlacement = 0;

  static inline CTip* gCurrentTip = nullptr;
  static inline CTip* gCurrentHelpText = nullptr;
  static inline bool gPending = false;
  static inline bool gShown = false;
  static inline bool gRecentlyHidden = false;
  static inline CSystemTime gHideTime;
  static inline CRectL gTagFrame;
  static inline CString gTagText;
};

} // namespace Tarvo

#endif
