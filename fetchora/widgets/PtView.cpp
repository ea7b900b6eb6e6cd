// PtView.cpp - view identities and event dispatch to sub-views.
#include "fetchora/widgets/PtView.h"

#include "fetchora/shell/PtEvent.h"

#include <algorithm>

// Finds views by number in a tree of sub-views and offers them events until one reports it
// handled.
unsigned int PtView::mIdCounter_ = 0;

PtView* PtView::findView(unsigned long id) const {
  for (PtView* view : mSubViews) {
    if (view->mViewId == id)
      return view;
    if (PtView* found = view->findView(id))
      return found;
  }
  return nullptr;
}

bool PtView::onEvent(PtEvent* event) {
  // Null when no sub-view has the id; the loop then tries them all.
  PtView* target = findView(event->requestorId());
  if (target && target->onEvent(event))
    return true;
  for (PtView* view : mSubViews)
    if (view != target && view->onEvent(event))
      return true;
  return false;
}
