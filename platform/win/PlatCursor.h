//===- platform/win/PlatCursor.h - The mouse cursor and the alert sound ----===//
//
// The cursor is the application's override cursor: a theme cursor shows a
// Qt cursor shape (arrow, copy and alias arrows, I-beam, cross, watch,
// open, closed and pointing hand, not allowed; the contextual-menu arrow is
// the arrow), a cursor record our own 16 x 16 image with its mask and hot
// spot. What was shown last is kept for tests. Without a GUI application
// nothing is shown, and the record is kept all the same.
//
// The alert sound is QApplication::beep() when the application object is a
// QApplication (a program that links Qt's widgets), else nothing; beeps are
// counted for tests.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_WIN_PLATCURSOR_H
#define PLATFORM_WIN_PLATCURSOR_H

#include <cstdint>

#include "platform/geom/PlatGeom.h"

namespace plat {

enum : int32_t {
  kThemeArrowCursor = 0,
  kThemeCopyArrowCursor = 1,
  kThemeAliasArrowCursor = 2,
  kThemeContextualMenuArrowCursor = 3,
  kThemeIBeamCursor = 4,
  kThemeCrossCursor = 5,
  kThemePlusCursor = 6,
  kThemeWatchCursor = 7,
  kThemeClosedHandCursor = 8,
  kThemeOpenHandCursor = 9,
  kThemePointingHandCursor = 10,
  kThemeNotAllowedCursor = 18
};

/// 16 rows of 16 pixels, most significant bit leftmost: data 1 black, mask
/// 1 opaque.
struct Cursor {
  uint16_t data[16] = {};
  uint16_t mask[16] = {};
  Point hotSpot;
};

void SetThemeCursor(int32_t themeCursor);
void SetCursor(const Cursor& cursor);

struct ShownCursor {
  bool theme = true;       ///< a theme cursor (else the image)
  int32_t themeCursor = -1; ///< -1: none shown yet
  Cursor image;
  uint32_t changes = 0;    ///< cursors shown so far
};
ShownCursor GetShownCursor();

void SysBeep(int16_t duration);
uint32_t BeepCount();

} // namespace plat

#endif
