// PaletteStyleTests.cpp - the colour map and fonts, the window style and the override cursors.
#include "WidgetTestSupport.h"

#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtOverrideCursor.h"
#include "fetchora/tovikqt/widgets/PtWindowStyle.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

//===-- Palette ---------------------------------------------------------------===//

// A program folder "app" beside "shared_assets" with an optional colour map
// and language settings; the palette is rebuilt for each test.
class PaletteTest : public ::testing::Test {
protected:
  // The locale token names the folder that WriteColorMap fills, so it is set before a palette is
  // built. Deleting the shared palette makes the next getGlobalPalette() build a new one from this
  // test's files. Nothing here clears mpGlobalPalette after the delete, so the fixture relies on
  // the palette's destructor to do it.
  void SetUp() override {
    TestApp();
    AppUtils::setApplicationPath(mRoot.path() + "/app");
    QDir().mkpath(mRoot.path() + "/app");
    LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
    AppUtils::initLanguageSettings(nullptr);
    delete PtGlobalPalette::mpGlobalPalette;
  }
  // The palette, the language settings and the program folder are shared by the whole process.
  // They are put back here so that later tests see the folder that TestApp() installed, not a
  // deleted temporary one.
  void TearDown() override {
    delete PtGlobalPalette::mpGlobalPalette;
    AppUtils::initLanguageSettings(nullptr);
    AppUtils::setApplicationPath(QStringLiteral(PT_TEST_PROGRAM_DIR));
  }
  // Call this before the palette is built, or delete the palette afterwards, because an existing
  // palette does not pick up the new text. Opening with WriteOnly truncates, so a second call
  // replaces the earlier map. The file is flushed and closed when f goes out of scope.
  void WriteColorMap(const QByteArray& text) {
    const QString folder = mRoot.path() + "/shared_assets/locales/en_us";
    QDir().mkpath(folder);
    QFile f(folder + "/colormap.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // The body holds only the key and string pairs; the plist wrapper is added here. As with the
  // colour map, this has to run before the first getGlobalPalette() of the test.
  void WriteLanguageSettings(const QString& body) {
    const QString path = mRoot.path() + "/language.plist";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
             "</dict></plist>\n")
                .toUtf8());
    // The settings are read back by path on the next line, so the buffered text must reach the
    // disk first.
    f.close();
    AppUtils::initLanguageSettings(path.toUtf8().constData());
  }

  QTemporaryDir mRoot;
};

// The built-in colours by number.
const int kDefaults[34][3] = {
    {0, 0, 0},       {255, 0, 0},     {255, 255, 0},   {210, 210, 210}, {147, 162, 202},
    {103, 115, 157}, {147, 162, 202}, {208, 217, 235}, {205, 155, 210}, {102, 185, 102},
    {65, 141, 75},   {102, 185, 102}, {170, 223, 170}, {180, 180, 180}, {70, 70, 70},
    {250, 250, 250}, {210, 210, 210}, {0, 0, 0},       {100, 100, 100}, {159, 169, 196},
    {185, 193, 212}, {240, 243, 248}, {243, 243, 243}, {62, 105, 166},  {230, 230, 230},
    {100, 100, 100}, {230, 230, 230}, {170, 170, 170}, {213, 218, 228}, {51, 88, 166},
    {129, 129, 129}, {170, 170, 170}, {230, 230, 230}, {136, 146, 180}};

// Row 0 of kDefaults is a filler that lets the row index equal the colour number; the loop
// therefore starts at 1.
TEST_F(PaletteTest, WithoutAColourMapEveryColourKeepsItsDefault) {
  PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette();
  for (int n = 1; n <= 33; ++n)
    EXPECT_EQ(palette->color(n), QColor(kDefaults[n][0], kDefaults[n][1], kDefaults[n][2]))
        << "colour " << n;
  // The named members and color(n) must give the same colours; row 23 is 62, 105, 166.
  EXPECT_EQ(palette->mColor23, QColor(62, 105, 166));
  EXPECT_EQ(palette->mColor18, QColor(100, 100, 100));
  // A second call hands back the same object instead of building another palette.
  EXPECT_EQ(PtGlobalPalette::getGlobalPalette(), palette);
}

// A line holds a number and three components, split at every single blank or tab. Missing
// components count as 0 and extra ones are ignored. In "5  10 20 30" the double space yields an
// empty red field, so the colour becomes 0, 10, 20 and the 30 is left over. A leading space makes
// the number field itself empty, and the line is dropped. For a repeated number the last line
// wins.
TEST_F(PaletteTest, ColourMapLines) {
  struct Case {
    const char* text;
    QColor colour5;
  };
  // This is row 5 of kDefaults, expected wherever the line is rejected.
  const QColor unchanged(103, 115, 157);
  const Case cases[] = {
      {"5 255 0 0\n", QColor(255, 0, 0)},
      {"0 255 0 0\n", unchanged},
      {"34 255 0 0\n", unchanged},
      {"-1 255 0 0\n", unchanged},
      {"x 255 0 0\n", unchanged},
      {"5 10 20\n", QColor(10, 20, 0)},
      {"5\n", QColor(0, 0, 0)},
      {"5  10 20 30\n", QColor(0, 10, 20)},
      {" 5 10 20 30\n", unchanged},
      {"5\t10\t20\t30\n", QColor(10, 20, 30)},
      {"5 1 1 1\n\n5 2 2 2 99\n", QColor(2, 2, 2)},
      {"5 1 2 3\r\n", QColor(1, 2, 3)},
  };
  for (const Case& c : cases) {
    WriteColorMap(c.text);
    // Without this the palette of the previous case would be returned and the new file would not
    // be read.
    delete PtGlobalPalette::mpGlobalPalette;
    PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette();
    EXPECT_EQ(palette->mColor5, c.colour5) << c.text;
    // A rejected number such as 0 or 34 must not spill into a neighbouring colour, so the other 32
    // are checked for each case too.
    for (int n = 1; n <= 33; ++n) {
      if (n != 5) {
        EXPECT_EQ(palette->color(n), QColor(kDefaults[n][0], kDefaults[n][1], kDefaults[n][2]))
            << c.text;
      }
    }
  }
}

// Red is n and green is 100 + n, so two numbers that were swapped or wired to the same member
// would show up. Number 32, for example, must give 32, 132, 7.
TEST_F(PaletteTest, EveryNumberReachesItsOwnColour) {
  QByteArray text;
  for (int n = 1; n <= 33; ++n)
    text += QByteArray::number(n) + " " + QByteArray::number(n) + " " +
            QByteArray::number(100 + n) + " 7\n";
  WriteColorMap(text);
  PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette();
  for (int n = 1; n <= 33; ++n)
    EXPECT_EQ(palette->color(n), QColor(n, 100 + n, 7));
  EXPECT_EQ(palette->mColor32, QColor(32, 132, 7));
  // The background is colour 32, so a colour map that changes that number changes the background
  // as well.
  EXPECT_EQ(palette->getBackgroundColor(), QColor(32, 132, 7));
}

TEST_F(PaletteTest, FontsFromTheLanguageSettings) {
  WriteLanguageSettings("<key>PrimaryFontName</key><string>DejaVu Sans</string>"
                        "<key>PrimaryFontSize</key><string>13</string>");
  PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette();
  EXPECT_EQ(palette->mPrimaryFontName, "DejaVu Sans");
  // There is no small font name in these settings, and the small font falls back to the
  // application's family instead of borrowing the primary one.
  EXPECT_EQ(palette->mSmallFontName, QApplication::font().family());
  EXPECT_EQ(palette->mPrimaryFont.pointSize(), 13);
  EXPECT_EQ(palette->mPrimaryFont.weight(), QFont::Normal);
  EXPECT_EQ(palette->mPrimaryBoldFont.weight(), QFont::Bold);
  EXPECT_EQ(palette->mPrimaryDemiBoldFont.weight(), QFont::DemiBold);
  EXPECT_FALSE(palette->mPrimaryFont.italic());
  // No "SmallFontSize": 7 points.
  EXPECT_EQ(palette->mSmallFont.pointSize(), 7);
  EXPECT_EQ(palette->mSmallDemiBoldFont.pointSize(), 7);
  EXPECT_EQ(palette->mSmallDemiBoldFont.weight(), QFont::DemiBold);
  // Building the palette also sets the tooltip font, which is global to the application.
  EXPECT_EQ(QToolTip::font(), palette->mPrimaryFont);
}

// The primary and small fonts fall back separately: the small font keeps its own name and 9
// points, while the primary font, which has no size key, takes the application's point size.
TEST_F(PaletteTest, MissingFontKeysTakeTheApplicationFont) {
  WriteLanguageSettings(
      "<key>SmallFontName</key><string>DejaVu Sans Mono</string>"
      "<key>SmallFontSize</key><string>9</string><key>PrimaryFontName</key><string></string>");
  PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette();
  EXPECT_EQ(palette->mPrimaryFontName, QApplication::font().family());
  EXPECT_EQ(palette->mPrimaryFont.pointSize(), QApplication::font().pointSize());
  EXPECT_EQ(palette->mSmallFont.family(), "DejaVu Sans Mono");
  EXPECT_EQ(palette->mSmallFont.pointSize(), 9);
  EXPECT_EQ(QToolTip::font(), palette->mPrimaryFont);
}

// Weights on the old scale, where 50 is normal and 75 is bold, are translated to Qt's enumerators.
// A value that already is QFont::Normal passes through unchanged, so callers may use either form.
// createFont accepts the old scale too: 63 comes out as DemiBold.
TEST(PaletteWeights, OldScaleMapsToQtWeights) {
  EXPECT_EQ(PtGlobalPalette::qtWeight(50), QFont::Normal);
  EXPECT_EQ(PtGlobalPalette::qtWeight(63), QFont::DemiBold);
  EXPECT_EQ(PtGlobalPalette::qtWeight(75), QFont::Bold);
  EXPECT_EQ(PtGlobalPalette::qtWeight(QFont::Normal), QFont::Normal);
  const QFont font = PtGlobalPalette::createFont(QStringLiteral("DejaVu Sans"), 11, 63, true);
  EXPECT_EQ(font.weight(), QFont::DemiBold);
  EXPECT_EQ(font.pointSize(), 11);
  EXPECT_EQ(font.styleStrategy(), QFont::PreferAntialias);
}

//===-- Window style ------------------------------------------------------------===//

// The style with a default-button indicator of 4 pixels.
class IndicatorStyle : public PtWindowStyle {
public:
  // A fixed indicator width makes the expected rectangles independent of the platform style
  // underneath.
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    return metric == PM_ButtonDefaultIndicator ? 4
                                               : PtWindowStyle::pixelMetric(metric, option, widget);
  }
};

TEST(WindowStyle, FocusRectangleIsADottedBlackOutlineOnePixelOutside) {
  TestApp();
  PtWindowStyle style;
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&image);
    QStyleOptionFocusRect option;
    option.rect = QRect(10, 10, 20, 20);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p);
  }
  // The 20 by 20 rectangle at 10, 10 grows by one pixel on each side, which gives 22 by 22 at 9,
  // 9.
  const QRect outline(9, 9, 22, 22);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // An edge pixel lies in the outline but not in the outline shrunk by one. Dots fall where
      // the offsets from the corner add up to an even number: 9, 9 is black and 10, 9 stays white.
      // Comparing all pixels also proves that nothing is painted inside.
      const bool onEdge = outline.contains(x, y) && !outline.adjusted(1, 1, -1, -1).contains(x, y);
      const bool black = onEdge && (x - 9 + y - 9) % 2 == 0;
      EXPECT_EQ(image.pixel(x, y), black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }
}

TEST(WindowStyle, TabFrameIsABlackOutline) {
  TestApp();
  PtWindowStyle style;
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    QStyleOption option;
    option.rect = QRect(2, 3, 10, 8);
    style.drawPrimitive(QStyle::PE_FrameTabWidget, &option, &p);
  }
  EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 0));
  // The rectangle spans columns 2 to 11 and rows 3 to 10, so 11, 10 is its last pixel and 12, 10
  // is already outside.
  EXPECT_EQ(image.pixel(11, 10), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(12, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(WindowStyle, PushButtonFocusRectangle) {
  TestApp();
  IndicatorStyle style;
  QPushButton button;
  button.resize(80, 24);
  QStyleOptionButton option;
  option.initFrom(&button);
  option.features = QStyleOptionButton::DefaultButton;
  // The inset is the 4 pixel indicator plus 1, on each side: 80 - 10 = 70 wide and 24 - 10 = 14
  // high.
  EXPECT_EQ(style.subElementRect(QStyle::SE_PushButtonFocusRect, &option, &button),
            QRect(5, 5, 70, 14));
  option.features = QStyleOptionButton::None;
  // With the default feature and autoDefault both off, no room is kept for the indicator and only
  // the 1 pixel inset remains: 80 - 2 = 78 and 24 - 2 = 22.
  button.setAutoDefault(false);
  EXPECT_EQ(style.subElementRect(QStyle::SE_PushButtonFocusRect, &option, &button),
            QRect(1, 1, 78, 22));
}

TEST(WindowStyle, RoundButtonStyleDrawsNoFrameOnAPressedOrFocusedButton) {
  TestApp();
  PtRoundButtonStyle style;
  for (QStyle::State state :
       {QStyle::State_Sunken, QStyle::State_HasFocus, QStyle::State_FocusAtBorder}) {
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QStyleOptionFocusRect option;
    option.rect = QRect(5, 5, 10, 10);
    option.state = state;
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p);
    // The painter shares its scope with the check, so it is ended by hand before the image is
    // read.
    p.end();
    // This is the corner of the outline one pixel outside the rectangle, where PtWindowStyle puts
    // a black dot. White here means that no frame was drawn.
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));
  }
  QPushButton button;
  button.resize(60, 20);
  QStyleOptionButton option;
  option.initFrom(&button);
  // The contents take the whole button, with no margin for a frame.
  EXPECT_EQ(style.subElementRect(QStyle::SE_PushButtonContents, &option, &button),
            QRect(0, 0, 60, 20));
}

//===-- Override cursors --------------------------------------------------------===//

Qt::CursorShape Shown() {
  // BlankCursor stands for "no override"; the tests below do not set that shape, so the answer is
  // unambiguous.
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::BlankCursor;
}

// Qt's override cursors form one stack for the whole application. A level left behind would change
// the outcome of the next test, so both ends of each test require an empty stack. TearDown runs
// after the test body's locals are destroyed, and so sees the state after their destructors.
class OverrideCursorTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestApp();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  void TearDown() override { EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); }
};

TEST_F(OverrideCursorTest, InnerEndsFirst) {
  auto a = std::make_unique<PtOverrideCursor>(QCursor(Qt::WaitCursor), __FILE__, __LINE__);
  auto b = std::make_unique<PtOverrideCursor>(QCursor(Qt::ArrowCursor), __FILE__, __LINE__);
  EXPECT_EQ(Shown(), Qt::ArrowCursor);
  b.reset();
  EXPECT_EQ(Shown(), Qt::WaitCursor);
  a.reset();
}

TEST_F(OverrideCursorTest, OuterEndsFirst) {
  auto a = std::make_unique<PtOverrideCursor>(QCursor(Qt::WaitCursor), __FILE__, __LINE__);
  auto b = std::make_unique<PtOverrideCursor>(QCursor(Qt::ArrowCursor), __FILE__, __LINE__);
  // Qt can pop only the top of its stack, so the level of a has to stay buried under b until b
  // ends as well.
  a.reset();
  EXPECT_EQ(Shown(), Qt::ArrowCursor);
  EXPECT_EQ(PtOverrideCursor::top(), b.get());
  // Popping two levels leaves no override cursor.
  b.reset();
  EXPECT_EQ(PtOverrideCursor::top(), nullptr);
}

// While b covers it, a only remembers the newest cursor. The cross is replaced by the I-beam
// before it could show, and the I-beam appears when b goes out of scope.
TEST_F(OverrideCursorTest, ChangeBelowTheTopWaitsUntilItIsOnTop) {
  PtOverrideCursor a(QCursor(Qt::WaitCursor), __FILE__, __LINE__);
  {
    PtOverrideCursor b(QCursor(Qt::ArrowCursor), __FILE__, __LINE__);
    a.setOverride(QCursor(Qt::CrossCursor));
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
    a.setOverride(QCursor(Qt::IBeamCursor));
    EXPECT_EQ(Shown(), Qt::ArrowCursor);
  }
  EXPECT_EQ(Shown(), Qt::IBeamCursor);
  // Now a is on top, so the change takes effect at once.
  a.setOverride(QCursor(Qt::PointingHandCursor));
  EXPECT_EQ(Shown(), Qt::PointingHandCursor);
  a.restore();
  EXPECT_FALSE(a.isActive());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A second restore, and the destructor's, do nothing.
  a.restore();
}

TEST_F(OverrideCursorTest, MiddleOfThreeEndsFirst) {
  auto a = std::make_unique<PtOverrideCursor>(QCursor(Qt::WaitCursor), __FILE__, __LINE__);
  auto b = std::make_unique<PtOverrideCursor>(QCursor(Qt::CrossCursor), __FILE__, __LINE__);
  auto c = std::make_unique<PtOverrideCursor>(QCursor(Qt::ArrowCursor), __FILE__, __LINE__);
  // Ending the middle one leaves c showing. When c ends, the level of b must go with it, so the
  // wait cursor of a appears and not the cross.
  b.reset();
  EXPECT_EQ(Shown(), Qt::ArrowCursor);
  c.reset();
  EXPECT_EQ(Shown(), Qt::WaitCursor);
  a.reset();
}

} // namespace
