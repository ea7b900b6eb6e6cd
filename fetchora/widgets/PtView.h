// PtView.h - the base of the program's views: an identity, sub-views and event dispatch.
#ifndef FETCHORA_WIDGETS_PTVIEW_H
#define FETCHORA_WIDGETS_PTVIEW_H

#include <vector>

class PtEvent;
class PtMediaChangeFlags;

// Everything that shows media and takes the program's events. Views are
// numbered 0, 1, 2 ... in order of construction; asynchronous work carries
// the number as its requestor. The sub-view list does not own its entries.
// Main thread only.
class PtView {
public:
  PtView() : mViewId(mIdCounter_++) {}
  virtual ~PtView() { mSubViews.clear(); }
  PtView(const PtView&) = delete;
  PtView& operator=(const PtView&) = delete;

  virtual void mediaChanged(PtMediaChangeFlags&) {}
  // True when this view's sub-views handled the event: first the one it is
  // meant for, then every other in turn.
  virtual bool onEvent(PtEvent* event);

  // The first sub-view, depth first, with the id; the view itself is not
  // compared.
  PtView* findView(unsigned long id) const;
  void addSubView(PtView* view) { mSubViews.push_back(view); }

  unsigned int viewId() const { return mViewId; }

protected:
  std::vector<PtView*> mSubViews;
  unsigned int mViewId;

  static unsigned int mIdCounter_;
};

#endif
