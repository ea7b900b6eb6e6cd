//===- framework/views/CTracker.h - Modal mouse tracking ------------------===//
//
// While a tracker runs over a view, the view's painting goes through the
// tracker, so that a subclass can draw feedback on top of the content.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CTRACKER_H
#define FRAMEWORK_VIEWS_CTRACKER_H

#include "framework/views/CPane.h"

namespace Tarvo {

class CTracker {
public:
  explicit CTracker(CView* view) : fView(view) {}
  virtual ~CTracker() = default;
  CTracker(const CTracker&) = delete;
  CTracker& operator=(const CTracker&) = delete;

  CView* GetView() const { return fView; }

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

  /// The running tracker when it tracks view; null otherwise.
  static CTracker* TrackerOver(const CView* view) {
    return gTracker != nullptr && gTracker->fView == view ? gTracker : nullptr;
  }

  /// The running tracker; null when none.
  static inline CTracker* gTracker = nullptr;

protected:
  CView* fView;
};

} // namespace Tarvo

#endif
