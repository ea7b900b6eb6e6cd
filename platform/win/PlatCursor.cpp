//===- platform/win/PlatCursor.cpp - The mouse cursor and the alert sound --===//
#include "platform/win/PlatCursor.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>

#include <cstring>

#include <dlfcn.h>

#include "platform/win/PlatWinInternal.h"

namespace plat {

namespace {

ShownCursor gShown;
uint32_t gBeeps = 0;
bool gOverride = false;
/// What the window system was last given: a theme cursor, or an image.
bool gGivenTheme = false;
int32_t gGivenThemeCursor = -1;
Cursor gGivenImage;

bool SameImage(const Cursor& a, const Cursor& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) == 0 &&
         std::memcmp(a.mask, b.mask, sizeof a.mask) == 0 && a.hotSpot.h == b.hotSpot.h &&
         a.hotSpot.v == b.hotSpot.v;
}

void Show(const QCursor& c) {
  if (gOverride) {
    QGuiApplication::changeOverrideCursor(c);
  } else {
    QGuiApplication::setOverrideCursor(c);
    gOverride = true;
  }
}

Qt::CursorShape ShapeOf(int32_t theme) {
  switch (theme) {
  case kThemeCopyArrowCursor: return Qt::DragCopyCursor;
  case kThemeAliasArrowCursor: return Qt::DragLinkCursor;
  case kThemeIBeamCursor: return Qt::IBeamCursor;
  case kThemeCrossCursor:
  case kThemePlusCursor: return Qt::CrossCursor;
  case kThemeWatchCursor: return Qt::WaitCursor;
  case kThemeClosedHandCursor: return Qt::ClosedHandCursor;
  case kThemeOpenHandCursor: return Qt::OpenHandCursor;
  case kThemePointingHandCursor: return Qt::PointingHandCursor;
  case kThemeNotAllowedCursor: return Qt::ForbiddenCursor;
  default: return Qt::ArrowCursor;
  }
}

QBitmap Bits(const uint16_t rows[16]) {
  uchar bytes[32];
  for (int i = 0; i < 16; ++i) {
    bytes[2 * i] = static_cast<uchar>(rows[i] >> 8);
    bytes[2 * i + 1] = static_cast<uchar>(rows[i] & 0xFF);
  }
  return QBitmap::fromData(QSize(16, 16), bytes, QImage::Format_Mono);
}

} // namespace

void SetThemeCursor(int32_t themeCursor) {
  gShown.theme = true;
  gShown.themeCursor = themeCursor;
  ++gShown.changes;
  // The same cursor again is not sent again: the loop sets the arrow at
  // every turn that finds the pointer outside the program's views.
  if (gOverride && gGivenTheme && gGivenThemeCursor == themeCursor)
    return;
  // Qt's cursors need the GUI application (made now when the display allows).
  if (HaveGui()) {
    Show(QCursor(ShapeOf(themeCursor)));
    gGivenTheme = true;
    gGivenThemeCursor = themeCursor;
  }
}

void SetCursor(const Cursor& cursor) {
  gShown.theme = false;
  gShown.themeCursor = -1;
  gShown.image = cursor;
  ++gShown.changes;
  if (gOverride && !gGivenTheme && SameImage(gGivenImage, cursor))
    return;
  if (HaveGui()) {
    Show(QCursor(Bits(cursor.data), Bits(cursor.mask), cursor.hotSpot.h, cursor.hotSpot.v));
    gGivenTheme = false;
    gGivenImage = cursor;
  }
}

ShownCursor GetShownCursor() { return gShown; }

void SysBeep(int16_t) {
  ++gBeeps;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !app->inherits("QApplication"))
    return;
  // QApplication::beep lives in Qt's widgets, which only such a program
  // links; look it up there.
  using BeepFn = void (*)();
  if (auto beep = reinterpret_cast<BeepFn>(dlsym(RTLD_DEFAULT, "_ZN12QApplication4beepEv")))
    beep();
}

uint32_t BeepCount() { return gBeeps; }

} // namespace plat
