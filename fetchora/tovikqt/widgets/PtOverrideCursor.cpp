// PtOverrideCursor.cpp - the stack of scoped override cursors.
#include "fetchora/tovikqt/widgets/PtOverrideCursor.h"

#include <QCursor>
#include <QGuiApplication>

// Keeps a linked list of cursor objects in step with Qt's own override stack, which can only be
// changed at its top. setOverride() links an object in and pushes one level; restore(), also run
// by the destructor, unlinks it and pops or hands on its levels.
PtOverrideCursor* PtOverrideCursor::m_pTopCursor = nullptr;
PtMutex PtOverrideCursor::m_gPtCursorMutex;

PtOverrideCursor::PtOverrideCursor(const QCursor& cursor, const char* file, unsigned line)
    : mFile(file), mLine(line) {
  setOverride(cursor);
}

PtOverrideCursor::~PtOverrideCursor() { restore(); }

void PtOverrideCursor::setOverride(const QCursor& cursor) {
  PtMutexLocker lock(m_gPtCursorMutex);
  if (!mActive) {
    mBelow = m_pTopCursor;
    if (mBelow)
      mBelow->mAbove = this;
    mAbove = nullptr;
    m_pTopCursor = this;
    mActive = true;
    QGuiApplication::setOverrideCursor(cursor);
  } else if (m_pTopCursor == this) {
    QGuiApplication::changeOverrideCursor(cursor);
  } else {
    delete mPendingCursor;
    mPendingCursor = new QCursor(cursor);
  }
}

void PtOverrideCursor::restore() {
  PtMutexLocker lock(m_gPtCursorMutex);
  if (mActive && m_pTopCursor == this) {
    m_pTopCursor = mBelow;
    if (mBelow)
      mBelow->mAbove = nullptr;
    // Example: A, B and C are made in turn and B ends first, so C takes over its level and
    // mExtraLevels becomes 1. When C ends, two levels are popped and A's cursor shows.
    for (unsigned int level = 0; level <= mExtraLevels; ++level)
      QGuiApplication::restoreOverrideCursor();
    mExtraLevels = 0;
    // A cursor set while this object was covered can be applied only now that its level is Qt's
    // top one.
    if (m_pTopCursor && m_pTopCursor->mPendingCursor) {
      QGuiApplication::changeOverrideCursor(*m_pTopCursor->mPendingCursor);
      delete m_pTopCursor->mPendingCursor;
      m_pTopCursor->mPendingCursor = nullptr;
    }
  } else if (mActive) {
    // mAbove is set: this object is not on top.
    mAbove->mExtraLevels += mExtraLevels + 1;
    mAbove->mBelow = mBelow;
    if (mBelow)
      mBelow->mAbove = mAbove;
    mExtraLevels = 0;
  }
  mAbove = nullptr;
  mBelow = nullptr;
  mActive = false;
  delete mPendingCursor;
  mPendingCursor = nullptr;
}
