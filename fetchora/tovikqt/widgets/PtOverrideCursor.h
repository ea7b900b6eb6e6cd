// PtOverrideCursor.h - scoped override cursors that may end in any order.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTOVERRIDECURSOR_H
#define FETCHORA_TOVIKQT_WIDGETS_PTOVERRIDECURSOR_H

#include "fetchora/ptplatform/public/includes/PtMutex.h"

class QCursor;

// Shows a cursor as the application's override cursor while the object
// lives. The objects form a stack of their own beside the application's
// override-cursor stack: an object that ends while others lie above it hands
// its level over to the one above, so the right cursor stays on screen
// whatever the order of destruction. The class-wide mutex guards the stack
// and is held across every override-cursor call made for it. Made and
// destroyed on the main thread.
class PtOverrideCursor {
public:
  // file and line record where the object was made; nothing else uses them.
  PtOverrideCursor(const QCursor& cursor, const char* file, unsigned line);
  ~PtOverrideCursor();
  PtOverrideCursor(const PtOverrideCursor&) = delete;
  PtOverrideCursor& operator=(const PtOverrideCursor&) = delete;

  // Shows the cursor now when this object is on top (pushing a level when
  // it is not in the stack yet), else keeps it until the object gets there.
  void setOverride(const QCursor& cursor);
  // Takes this object's cursor away; a second call does nothing.
  void restore();

  bool isActive() const { return mActive; }
  static PtOverrideCursor* top() { return m_pTopCursor; }

private:
  PtOverrideCursor* mAbove = nullptr;
  PtOverrideCursor* mBelow = nullptr;
  bool mActive = false;
  // Application levels this object pops besides its own, inherited from
  // objects above it that ended first.
  unsigned int mExtraLevels = 0;
  QCursor* mPendingCursor = nullptr;
  const char* mFile = nullptr;
  unsigned int mLine = 0;

  static PtOverrideCursor* m_pTopCursor;
  static PtMutex m_gPtCursorMutex;
};

#endif
