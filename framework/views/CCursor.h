//===- framework/views/CCursor.h - Cursors and alert sounds ---------------===//
//
// The framework's mouse cursors: the abstract cursor, cursors made from the
// framework's cursor resources ('CURS', 16 x 16 with mask and hot spot) or
// shown as one of the platform's theme cursors, the named cursors that
// views, panes, trackers and windows ask for, and the eight-frame wait
// cursor that long operations advance with Set (Reset goes back to the
// first frame; it has no timer of its own).
//
// The named cursors and the wait cursor are made on first call and kept for
// the process; a missing resource makes the first call throw, and a later
// call tries again. For the numbers 25000, 25003, 25005, 25006, 25007 and
// 25046 Set shows the theme's arrow, I-beam, open hand, closed hand,
// pointing hand and contextual arrow; every other number shows its image.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CCURSOR_H
#define FRAMEWORK_VIEWS_CCURSOR_H

#include <cstdint>
#include <memory>

namespace plat {
struct Cursor;
} // namespace plat

namespace Tarvo {

class CCursor {
public:
  virtual ~CCursor() = default;
  /// Shows this cursor.
  virtual void Set() const = 0;
  virtual void Reset() {}
};

class CSystemCursor : public CCursor {
public:
  /// Loads the cursor resource of the number; a missing one throws the
  /// resource error.
  explicit CSystemCursor(long number);
  ~CSystemCursor() override;

  void Set() const override;
  long Number() const { return fNumber; }
  const plat::Cursor& Record() const { return *fRecord; }
  /// The theme cursor Set shows, or -1 for the image.
  int32_t ThemeCursor() const;

private:
  std::unique_ptr<plat::Cursor> fRecord;
  long fNumber;
};

class CWaitCursor : public CCursor {
public:
  void Set() const override;
  void Reset() override;
  /// Frames 1 to 7 show Watches2Cursor to Watches8Cursor; 0 and any other
  /// value Watches1Cursor.
  static void SetCursor(unsigned long frame);
  unsigned long Frame() const { return fFrame; }

private:
  mutable unsigned long fFrame = 7;
};

const CSystemCursor& ArrowCursor();
const CSystemCursor& IBeamCursor();
const CSystemCursor& CrossCursor();
const CSystemCursor& HandCursor();
const CSystemCursor& ClosedHandCursor();
const CSystemCursor& PointHandCursor();
const CSystemCursor& PlusMagCursor();
const CSystemCursor& MinusMagCursor();
const CSystemCursor& WaitCursor();
const CSystemCursor& BarLtoRCursor();
const CSystemCursor& BarTtoBCursor();
const CSystemCursor& OpenTtoBCursor();
const CSystemCursor& Watches1Cursor();
const CSystemCursor& Watches2Cursor();
const CSystemCursor& Watches3Cursor();
const CSystemCursor& Watches4Cursor();
const CSystemCursor& Watches5Cursor();
const CSystemCursor& Watches6Cursor();
const CSystemCursor& Watches7Cursor();
const CSystemCursor& Watches8Cursor();
const CSystemCursor& ContextualCursor();
const CSystemCursor& ScrubCursor();
const CSystemCursor& InvisibleCursor();
/// The process's one wait cursor.
CWaitCursor& AnimatedWaitCursor();

/// The system alert sound (duration 15).
void Beep();
void BadDesktopClickSound();

} // namespace Tarvo

#endif
