//===- framework/views/CTip.h - Help tips of views ------------------------===//
//
// A help tip of a view: a kind, a text (plain or a localised-string key)
// and an optional rectangle in the view's local coordinates. A view keeps
// its tips in a list, newest first, and names the tip and the help text
// under the pointer as the current ones; the kinds a view asks for are
// 0 tip in any state, 1 tip while able, 2 tip while not able, 10 help
// text in any state, 11 help text while able, 12 help text while not able.
//
// STAND-IN until tips are shown: this class records the current tip and
// the current help-text tip and nothing more. The tip window with its
// delays, the help-text display and the cancelling of a shown tip by
// clicks and keys (TipEvent does nothing) come with the tip service.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CTIP_H
#define FRAMEWORK_VIEWS_CTIP_H

#include <cstdint>

#include "framework/drawing/CRect.h"
#include "framework/text/CString.h"

namespace Tarvo {

class CView;

class CTip {
public:
  CTip(CView& view, const CString& text, uint32_t kind) : fKind(kind), fView(&view), fText(text) {}
  CTip(CView& view, const CString& text, const CRectL& rect, uint32_t kind)
      : fKind(kind), fView(&view), fText(text), fRect(rect) {}
  /// A tip that goes stops being current.
  virtual ~CTip() {
    if (gCurrentTip == this)
      SetCurrentTip(nullptr);
    if (gCurrentHelpText == this)
      SetCurrentHelpText(nullptr);
  }
  CTip(const CTip&) = delete;
  CTip& operator=(const CTip&) = delete;

  uint32_t Kind() const { return fKind; }
  CView* View() const { return fView; }
  const CString& Text() const { return fText; }
  /// Empty when the view supplies the rectangle.
  const CRectL& Rect() const { return fRect; }

  /// The next tip of the view's list.
  CTip* Next() const { return fNext; }
  void SetNext(CTip* next) { fNext = next; }

  /// The tip under the pointer; null when none.
  static void SetCurrentTip(CTip* tip) { gCurrentTip = tip; }
  static void ClearCurrentTip() { SetCurrentTip(nullptr); }
  static CTip* CurrentTip() { return gCurrentTip; }
  /// The tip whose help text describes what is under the pointer.
  static void SetCurrentHelpText(CTip* tip) { gCurrentHelpText = tip; }
  static void ClearCurrentHelpText() { SetCurrentHelpText(nullptr); }
  static CTip* CurrentHelpText() { return gCurrentHelpText; }

  /// Every event of the application passes here first.
  static void TipEvent(const void* /*event*/, uint32_t /*eventClass*/, uint32_t /*kind*/) {}

private:
  CTip* fNext = nullptr;
  uint32_t fKind;
  CView* fView;
  CString fText;
  CRectL fRect;

  static inline CTip* gCurrentTip = nullptr;
  static inline CTip* gCurrentHelpText = nullptr;
};

} // namespace Tarvo

#endif
