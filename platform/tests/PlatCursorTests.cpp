// The cursor handed to the window system: a change shows at once, the same
// cursor set again is not handed over again.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "platform/win/PlatCursor.h"
#include "platform/win/PlatWin.h"

using namespace plat;

namespace {

Cursor Image(uint16_t row) {
  Cursor c;
  for (int i = 0; i < 16; ++i)
    c.data[i] = c.mask[i] = row;
  c.hotSpot = Point{3, 4};
  return c;
}

TEST(PlatCursor, EveryChangeReachesTheWindowSystemAndARepeatCountsAsShown) {
  if (!HaveWindows() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    GTEST_SKIP() << "no GUI application";
  const auto shown = [] {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c != nullptr ? c->shape() : Qt::BlankCursor;
  };
  const uint32_t before = GetShownCursor().changes;
  SetThemeCursor(kThemeIBeamCursor);
  EXPECT_EQ(shown(), Qt::IBeamCursor);
  SetThemeCursor(kThemeIBeamCursor);
  EXPECT_EQ(shown(), Qt::IBeamCursor);
  SetCursor(Image(0x0FF0));
  EXPECT_EQ(shown(), Qt::BitmapCursor);
  // Back to the theme cursor shown before the image.
  SetThemeCursor(kThemeIBeamCursor);
  EXPECT_EQ(shown(), Qt::IBeamCursor);
  SetThemeCursor(kThemeArrowCursor);
  EXPECT_EQ(shown(), Qt::ArrowCursor);
  // An image, the same again, then another: the last one shows.
  SetCursor(Image(0x0FF0));
  SetCursor(Image(0x0FF0));
  const QCursor* first = QGuiApplication::overrideCursor();
  ASSERT_NE(first, nullptr);
  const QPoint hot = first->hotSpot();
  EXPECT_EQ(hot, QPoint(4, 3));
  Cursor other = Image(0x3C3C);
  other.hotSpot = Point{7, 8};
  SetCursor(other);
  EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(8, 7));
  EXPECT_EQ(GetShownCursor().changes, before + 8) << "every set counts";
}

} // namespace
