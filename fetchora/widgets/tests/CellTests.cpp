// CellTests.cpp - cell geometry, date text, the tag line and cell painting.
#include "GridTestSupport.h"

#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/widgets/PtMediaThumbnailDraw.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests where a media cell puts its parts, which texts and icons it shows, and what it paints. A
// typical test fills in the fake media item and the application's tag tables, builds a
// PtMediaThumbnailRect for that item's id, then compares the rectangles and strings the cell
// returns. The painting tests pass the cell on to PtMediaThumbnailDraw, which paints on a white
// QImage whose pixels are read back. Date order, the record of PtImage calls and the current
// application are shared by the whole process, so tests have to reset or restore them.
constexpr unsigned int kDialogFlags = 0x34880;

// A font in which every character advances exactly 5 pixels.
QFont FivePixelFont() {
  // Relies on this font advancing 6 pixels at size 10, which the letter spacing of -1 brings down
  // to 5. TagLineWithNames asserts the result (8 characters, 40 pixels) before it trusts any
  // position derived from it.
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(10);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
  return font;
}

// Gives each test a model holding one item, with id 1, and a known starting point for the static
// state that cells and painting read.
class CellTest : public GridTest {
protected:
  // The base class goes first because the model it provides is used right after. The statics are
  // set here as well as in TearDown, so a test doesn't depend on what ran before it; sCalls in
  // particular must start empty, since tests count its entries.
  void SetUp() override {
    GridTest::SetUp();
    mMedia = mModel.add(1);
    PtDateTimeUtil::mDateFormatOrder = PtDateTimeUtil::kMonthDayYear;
    PtImage::sScript = nullptr;
    PtImage::sCalls.clear();
  }
  // Undoes the static settings before the base class takes down its part. The date order goes back
  // to -1, not to the month-first order that SetUp chooses.
  void TearDown() override {
    PtDateTimeUtil::mDateFormatOrder = -1;
    PtImage::sScript = nullptr;
    GridTest::TearDown();
  }
  // The model's item 1. Tests change its fields directly, and the fixture itself never releases
  // it.
  FakeMedia* mMedia = nullptr;
};

//===-- Geometry ---------------------------------------------------------------------===//

TEST_F(CellTest, DownloadDialogCell) {
  PtMediaThumbnailRect cell(QSize(160, 175), 1, QString(), kDialogFlags, 1);
  ASSERT_EQ(cell.mediaInfo(), mMedia);
  const QRect box = cell.pixmapBoundingRect(0, 0);
  // QRect built from two points includes both corners, so the width is 153 - 6 + 1 = 148 and the
  // height 124 - 14 + 1 = 111, a 4:3 box.
  EXPECT_EQ(box, QRect(QPoint(6, 14), QPoint(153, 124)));
  EXPECT_EQ(box.size(), QSize(148, 111));
  const QFontMetrics metrics(QApplication::font());
  const QRect date = cell.datePosition(0, 0, metrics);
  // Neighbouring parts share their border row: the box ends on row 124 where the date begins, and
  // the date ends on row 146 where the file name begins.
  EXPECT_EQ(date.top(), 124);
  EXPECT_EQ(date.bottom(), 146);
  EXPECT_EQ(cell.fileNamePosition(0, 0), QRect(QPoint(6, 146), QPoint(137, 168)));
  // The check box starts at x = 137, the last column of the file name, so the name stops short of
  // the box's right edge at 153 to make room for it.
  EXPECT_EQ(cell.dualSelectionCheckBoxRect(0, 0),
            QRect(137, 124 - BitmapSize(272).height() + 27, 16, 16));
  EXPECT_TRUE(cell.mediaSizePosition(0, 0).isEmpty());
  // Moved cells move every part.
  EXPECT_EQ(cell.pixmapBoundingRect(100, 50), box.translated(100, 50));
  EXPECT_EQ(cell.selectionRect(0, 0), cell.pixmapRect(0, 0).adjusted(-3, -3, 3, 3));
}

TEST_F(CellTest, TextLinesNeedACell120Wide) {
  mApp.mTagCategories[5] = 0;
  mApp.mDisplayed[5] = true;
  // Tag lists end with a 0, as in every test here that fills one. Tag 5 also needs its entries in
  // the application's tables above for the cell to have an icon to show.
  mMedia->mTags = {5, 0};
  const unsigned int flags = kThumbFileName | kThumbCaption | kThumbMediaSize | kThumbTagIcons;
  // 119 and 120 sit on either side of the limit, so a change from >= to > in the width check shows
  // up here.
  for (int width : {119, 120}) {
    PtMediaThumbnailRect cell(QSize(width, 200), 1, QString(), flags, 1);
    const bool shows = width >= 120;
    EXPECT_EQ(cell.hasFileName(), shows) << width;
    EXPECT_EQ(cell.hasCaption(), shows) << width;
    EXPECT_EQ(cell.hasMediaSize(), shows) << width;
    EXPECT_EQ(cell.hasTagIcons(), shows) << width;
    EXPECT_EQ(cell.fileNamePosition(0, 0).isEmpty(), !shows) << width;
    EXPECT_EQ(cell.captionPosition(0, 0).isEmpty(), !shows) << width;
    // The tiny icon on the picture is the counterpart of the tag line: it appears exactly when the
    // cell is too narrow for the line.
    EXPECT_EQ(cell.hasPixmapTinyTagIcon(), !shows) << width;
  }
}

TEST_F(CellTest, PicturesFitTheirBox) {
  struct Case {
    ModelMediaType type;
    QSize pixels;
    QSize cell;
    QRect picture;
  };
  // Without flags the cell keeps 3 pixels free on each side, so 206 x 106 leaves 200 x 100. There
  // 100 * 4 / 3 = 133.3 is rounded up to 134, and the left edge is 3 + (200 - 134) / 2 = 36. The
  // audio row ignores its 10 x 10 size and gets 320 x 240, while a picture of unknown size takes
  // the whole box.
  const Case cases[] = {
      // 640 x 480 in a 200 x 100 box: 134 x 100, centred.
      {kMediaPicture, QSize(640, 480), QSize(206, 106), QRect(36, 3, 134, 100)},
      {kMediaPicture, QSize(640, 480), QSize(406, 406), QRect(3, 53, 400, 300)},
      // A video without a size is 320 x 240, and no item other than a
      // picture grows beyond 320 x 240.
      {kMediaVideo, QSize(-1, -1), QSize(406, 406), QRect(43, 83, 320, 240)},
      {kMediaVideo, QSize(100, 100), QSize(406, 406), QRect(83, 83, 240, 240)},
      {kMediaAudio, QSize(10, 10), QSize(406, 406), QRect(43, 83, 320, 240)},
      {kMediaPicture, QSize(-1, -1), QSize(206, 106), QRect(QPoint(3, 3), QPoint(202, 102))},
  };
  for (const Case& c : cases) {
    mMedia->mType = c.type;
    mMedia->mPixelSize = c.pixels;
    PtMediaThumbnailRect cell(c.cell, 1, QString(), 0, 1);
    EXPECT_EQ(cell.pixmapRect(0, 0), c.picture) << c.type << " " << c.pixels.width();
  }
  // An item marked empty and an id the model doesn't know (42) both give a default QRect, so
  // callers get an empty rectangle and not a stale or box-sized one.
  mMedia->mEmpty = true;
  PtMediaThumbnailRect empty(QSize(206, 106), 1, QString(), 0, 1);
  EXPECT_EQ(empty.pixmapRect(0, 0), QRect());
  PtMediaThumbnailRect missing(QSize(206, 106), 42, QString(), 0, 1);
  EXPECT_EQ(missing.mediaInfo(), nullptr);
  EXPECT_EQ(missing.pixmapRect(0, 0), QRect());
}

TEST_F(CellTest, CheckBoxColumnSelectsWithABox) {
  PtMediaThumbnailRect cell(QSize(200, 150), 1, QString(), kThumbCheckBoxColumn, 1);
  // bottom() - top() is the height less one, so subtracting 15 and halving centres a box 16 pixels
  // high. The picture then begins 19 pixels further right than the usual inset of 3.
  const QRect column = cell.boundingInsetFrameRect(0, 0).adjusted(3, 3, -3, -3);
  EXPECT_EQ(cell.selectionRect(0, 0),
            QRect(column.left(), column.top() + (column.bottom() - column.top() - 15) / 2, 16, 16));
  EXPECT_EQ(cell.pixmapBoundingRect(0, 0).left(), 3 + 19);
}

TEST_F(CellTest, DateAndTime) {
  const PtDate when(2006, 3, 9, 14, 5, 0, 0);
  mMedia->mDateTime = when.localTime64();
  // The time text comes from the same helper the cell is compared with, so the test doesn't fix
  // its format. It must not be empty, or the rows on either side of a width limit would expect the
  // same text.
  const QString time = PtDateTimeUtil::getAMPMString(when, true);
  ASSERT_FALSE(time.isEmpty());
  struct Case {
    int width;
    unsigned int flags;
    int dateType;
    QString text;
  };
  // The time joins the date from a width of 160, or 240 when tag icons share the line. Date type 1
  // drops the time even at 160, and type 2 turns a time-only text into "?". The blank after the
  // date stays when no time follows. The last row leaves mDateType at 0 for the checks after the
  // loop.
  const Case cases[] = {
      {159, kThumbDate, 0, "03/09/2006 "},
      {160, kThumbDate, 0, "03/09/2006 " + time},
      {239, kThumbDate | kThumbTagIcons, 0, "03/09/2006 "},
      {240, kThumbDate | kThumbTagIcons, 0, "03/09/2006 " + time},
      {160, kThumbDate, 1, "03/09/2006 "},
      {100, kThumbTimeOnly, 0, time},
      {300, kThumbTimeOnly, 2, "?"},
      {300, 0, 0, ""},
  };
  for (const Case& c : cases) {
    mMedia->mDateType = c.dateType;
    PtMediaThumbnailRect cell(QSize(c.width, 200), 1, QString(), c.flags, 1);
    EXPECT_EQ(cell.dateString(), c.text) << c.width << " " << c.flags;
  }
  PtDateTimeUtil::mDateFormatOrder = PtDateTimeUtil::kDayMonthYear;
  PtMediaThumbnailRect european(QSize(100, 200), 1, QString(), kThumbDate, 1);
  EXPECT_EQ(european.dateString(), "09/03/2006 ");
  // A time of 0 means there is no date, and the text is then empty even in a cell wide enough for
  // date and time.
  mMedia->mDateTime = 0;
  PtMediaThumbnailRect none(QSize(300, 200), 1, QString(), kThumbDate, 1);
  EXPECT_TRUE(none.dateString().isEmpty());
}

TEST_F(CellTest, OverlayIconsAndVideoParts) {
  // Widths are read from the bitmaps, so the expected positions follow the artwork if it is
  // replaced.
  const int w87 = BitmapSize(87).width(), w436 = BitmapSize(436).width(),
            w146 = BitmapSize(146).width();
  mMedia->mType = kMediaVideo;
  mMedia->mPixelSize = QSize(640, 480);
  mMedia->mDuplicate = true;
  {
    PtMediaThumbnailRect cell(QSize(206, 156), 1, QString(), kThumbDuplicateIcon, 1);
    const QRect p = cell.pixmapRect(0, 0);
    // The icons are placed from the picture's right edge inwards: the video icon first, then the
    // duplicate icon to its left with its own width and 2 more pixels taken off.
    EXPECT_EQ(cell.pixmapVideoIconPosition(0, 0), QPoint(p.right() - w87 - 1, p.top() + 1));
    EXPECT_EQ(cell.pixmapDuplicateIconPosition(0, 0),
              QPoint(p.right() - w87 - 1 - w436 - 2, p.top() + 1));
    EXPECT_EQ(cell.duplicateIconRect(0, 0).size(), BitmapSize(436));
    EXPECT_EQ(cell.pixmapOfflineIconPosition(0, 0), QPoint(0, 0)) << "not offline";
  }
  {
    // Video, duplicate and offline icons wider than the picture: the row is
    // centred on the cell.
    mMedia->mOffline = true;
    PtMediaThumbnailRect cell(QSize(60, 60), 1, QString(), kThumbDuplicateIcon | kThumbOfflineIcon,
                              1);
    const QRect p = cell.pixmapRect(0, 0);
    // The row is measured with the width of bitmap 87 for all three icons, plus 2 pixels for the
    // second and third. The assertion below makes sure the row really is wider than the picture,
    // since otherwise the normal placement would be tested again.
    const int row = w87 + (w87 + 2) + (w87 + 2);
    ASSERT_GT(row, p.width());
    // 59 is the last column of the 60 pixel cell. When the row is wider than the cell, (60 - row)
    // / 2 is negative and the icon starts further right.
    EXPECT_EQ(cell.pixmapVideoIconPosition(0, 0).x(), 59 - (60 - row) / 2 - w87);
    // The offline icon stands left of the video icon but never starts to the right of the
    // picture's left edge, hence the smaller of the two values.
    EXPECT_EQ(cell.pixmapOfflineIconPosition(0, 0).x(),
              std::min(cell.pixmapVideoIconPosition(0, 0).x() - w146 - 1, p.left()));
    // With a number shown, the offline icon moves behind the number box and lines up with the top
    // of the picture.
    PtMediaThumbnailRect numbered(QSize(206, 156), 1, QStringLiteral("7"), kThumbOfflineIcon, 1);
    EXPECT_EQ(numbered.pixmapOfflineIconPosition(0, 0),
              QPoint(numbered.numberRect(0, 0, QStringLiteral("7")).right() + 2,
                     numbered.pixmapRect(0, 0).top()));
    // The blocks share one media item, so the flag is cleared before the next cell is built.
    mMedia->mOffline = false;
  }
  {
    PtMediaThumbnailRect cell(QSize(206, 156), 1, QString(), kThumbVideoControls, 1);
    const QRect b = cell.pixmapBoundingRect(0, 0);
    EXPECT_TRUE(cell.includeVideoControls());
    EXPECT_EQ(cell.videoPlayAndStopRect(0, 0),
              QRect(QPoint(b.left() + 2, b.bottom() - BitmapSize(485).height()), BitmapSize(485)));
    // The product is cut to a whole number, not rounded: a box 200 pixels wide gives 157.16 and so
    // 157. The scrubber starts at right() - d and is d wide, so it ends one column before the box
    // does.
    const int d = int(b.width() * 0.7858);
    EXPECT_EQ(cell.videoScrubberRect(0, 0),
              QRect(b.right() - d, b.bottom() - BitmapSize(490).height() + 2, d,
                    BitmapSize(490).height()));
    // One quarter of the frame's width, cut to a whole pixel first, so that 4 * q by 3 * q is
    // exactly 4:3. A box 200 pixels wide gives q = 40 and a frame of 160 x 120.
    const int q = int(b.width() * 0.8 * 0.25);
    EXPECT_EQ(cell.videoThumbnailRect(0, 0).size(), QSize(4 * q, 3 * q));
    // A 4:3 video fills the 4:3 frame.
    EXPECT_EQ(cell.GetVideoThumbnailSize(0, 0).size(), QSize(4 * q, 3 * q));
    EXPECT_EQ(cell.selectionRect(0, 0), b.adjusted(-3, -3, 3, 3)) << "the box, not the picture";
  }
  {
    mApp.mEditing = {1};
    mMedia->mType = kMediaPicture;
    PtMediaThumbnailRect cell(QSize(206, 156), 1, QString(), kThumbLockIcon, 1);
    const QRect p = cell.pixmapRect(0, 0);
    EXPECT_TRUE(cell.hasPixmapLockIcon());
    EXPECT_EQ(cell.lockStripeRect(0, 0),
              QRect(p.left(), p.top() + (p.bottom() - p.top() - 19) / 2, p.width(), 20));
    // The same cell is asked again without being rebuilt, so the stripe has to follow the current
    // set of edited items and not a state stored when the cell was made.
    mApp.mEditing.clear();
    EXPECT_TRUE(cell.lockStripeRect(0, 0).isEmpty());
  }
}

//===-- Tag line ---------------------------------------------------------------------===//

TEST_F(CellTest, TagLineWithNames) {
  // Three categories whose names are 0, 40 and 30 pixels wide.
  mApp.mTagCategories = {{1, 0}, {2, 1}, {3, 2}};
  mApp.mTagNames = {{1, ""}, {2, "xxxxxxxx"}, {3, "xxxxxx"}};
  // The tags are deliberately out of category order; the entries below come back with the highest
  // category first, laid out from the right end of the line.
  mMedia->mTags = {3, 1, 2, 0};
  PtMediaThumbnailRect cell(QSize(206, 150), 1, QString(), kThumbTagIcons | kThumbTagNames, 1);
  const QFontMetrics metrics(FivePixelFont());
  ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("xxxxxxxx")), 40);
  const QRect line = cell.tagIconsPosition(0, 0, metrics);
  ASSERT_EQ(line.width(), 200);
  std::vector<TagTextLayout> out;
  // No name is shortened: three slots of 24 pixels and 70 pixels of text make 142, well inside
  // 200. The result is 0 because each category got its own icon.
  EXPECT_EQ(cell.buildTagTextLayoutInformation(metrics, out, false, 0, 0), 0);
  ASSERT_EQ(out.size(), 3u);
  const int r = line.right();
  EXPECT_EQ(out[0].categoryIndex, 2);
  // Name and icon are adjacent: the 30 pixel name covers r - 34 to r - 5 and the 16 pixel icon
  // starts at r - 50. The next entry lies 40 + 16 + 8 = 64 further left, at r - 114, and the one
  // without a name 24 further, at r - 138.
  EXPECT_EQ(out[0].iconPosition.x(), r - 50);
  EXPECT_EQ(out[0].textRect.left(), r - 34);
  EXPECT_EQ(out[0].textRect.right(), r - 5);
  EXPECT_EQ(out[1].iconPosition.x(), r - 114);
  EXPECT_EQ(out[1].textRect.left(), r - 98);
  EXPECT_EQ(out[1].textRect.right(), r - 59);
  EXPECT_EQ(out[2].iconPosition.x(), r - 138);
  EXPECT_TRUE(out[2].textRect.isEmpty());
  EXPECT_EQ(out[0].iconPosition.y(), line.top() + (line.height() - 16) / 2);
  EXPECT_EQ(out[1].tagIds, std::vector<unsigned long>{2});
}

TEST_F(CellTest, NarrowTagLineShowsTheGenericIcon) {
  // Three ordinary categories and one with index -2, whose entry is the favourites icon expected
  // further down.
  mApp.mTagCategories = {{1, 0}, {2, 1}, {3, -2}, {4, 7}};
  mMedia->mTags = {1, 2, 3, 4, 0};
  PtMediaThumbnailRect cell(QSize(206, 150), 1, QString(), kThumbTagIcons | kThumbTagNames, 1);
  const QFontMetrics metrics(QApplication::font());
  const QRect line(100, 10, 60, 23);
  std::vector<TagTextLayout> out;
  EXPECT_EQ(cell.buildTagTextLayoutInformation(metrics, out, false, line), 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].iconIndex, 85);
  // line.right() is 100 + 60 - 1 = 159, so the icon is at x = 143. Its y is 10 + 7 / 2 = 13, the
  // half pixel being dropped.
  EXPECT_EQ(out[0].iconPosition, QPoint(line.right() - 16, 10 + (23 - 16) / 2));
  // For tool tips the favourites keep their icon and the generic entry
  // carries every ordinary category's tags.
  out.clear();
  EXPECT_EQ(cell.buildTagTextLayoutInformation(metrics, out, true, line), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].iconIndex, 17);
  EXPECT_EQ(out[1].iconIndex, 85);
  // These are tags 1, 2 and 4; tag 3 belongs to the favourites and stays with their entry.
  EXPECT_EQ(out[1].tagIds.size(), 3u);
  // Five slots and four categories: every category has its own icon.
  out.clear();
  EXPECT_EQ(cell.buildTagTextLayoutInformation(metrics, out, false, QRect(0, 0, 100, 23)), 0);
}

TEST_F(CellTest, TagsOfOneCategoryInNameOrder) {
  mApp.mTagCategories = {{1, 3}, {2, 3}, {3, -1}};
  mApp.mTagNames = {{1, "beta"}, {2, "Alpha"}};
  // Tags 1 and 2 share category 3, and the item lists 1 first. Getting {2, 1} back therefore shows
  // that the names, "Alpha" before "beta", decide the order.
  mMedia->mTags = {1, 3, 2, 0};
  PtMediaThumbnailRect cell(QSize(206, 150), 1, QString(), kThumbTagIcons, 1);
  PtTagList<PtTagLayoutListItem>& list = cell.tagCategoryList(true);
  ASSERT_EQ(list.count(), 1u) << "category -1 is skipped";
  EXPECT_EQ(list.at(0).tagIds, (std::vector<unsigned long>{2, 1}));
}

TEST_F(CellTest, AtMostAHundredTagsAreRead) {
  // Every tag has a category of its own, so the number of categories in the list equals the number
  // of tags read.
  for (unsigned long t = 1; t <= 150; ++t) {
    mApp.mTagCategories[t] = int(t);
    mMedia->mTags.push_back(t);
  }
  mMedia->mTags.push_back(0);
  PtMediaThumbnailRect cell(QSize(206, 150), 1, QString(), kThumbTagIcons, 1);
  EXPECT_EQ(cell.tagCategoryList(false).count(), 100u);
}

TEST(TagNames, ShortenedToShareTheLine) {
  TestApp();
  GridApplication app;
  app.mPixmaps = TestApp().mPixmaps;
  app.mTagCategories = {{1, 0}, {2, 1}};
  app.mTagNames = {{1, QString(40, 'x')}, {2, "xx"}};
  // The list looks up categories and names through the current application, so the local one must
  // be installed before buildList runs. It dies with this test, which is why the shared one is put
  // back at the end.
  TovikQt::setPtApplication(&app);
  FakeMedia* media = new FakeMedia;
  media->mTags = {1, 2, 0};
  PtTagList<PtTagLayoutListItem> list;
  list.buildList(media, true);
  QStringList names;
  std::vector<int> widths;
  const QFontMetrics metrics(FivePixelFont());
  // 100 pixels: 48 for two icon slots, a share of 26 each; the short name
  // leaves 16 more for the long one.
  buildFormattedTagIconText(list, 100, metrics, names, widths);
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[1], "xx");
  // 42 is the share of 26 plus the 16 pixels left by "xx", which needs only 10. At 5 pixels each,
  // that holds five letters and "...", 40 pixels.
  EXPECT_LE(widths[0], 42);
  EXPECT_TRUE(names[0].endsWith("...")) << names[0].toStdString();
  names.clear();
  widths.clear();
  // Two slots take 48 of the 50 pixels, which leaves 2 for both names. The long name then becomes
  // an empty string of width 0, not a lone "...".
  buildFormattedTagIconText(list, 50, metrics, names, widths);
  EXPECT_TRUE(names[0].isEmpty()) << "only \"...\" would fit";
  EXPECT_EQ(widths[0], 0);
  media->DecrRefCount();
  TovikQt::setPtApplication(&TestApp());
}

//===-- Painting ---------------------------------------------------------------------===//

QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // A QImage made from a size has undefined contents, and the tests treat white as "nothing
  // painted here".
  image.fill(Qt::white);
  return image;
}

TEST_F(CellTest, FocusFrameAndNumberBox) {
  PtMediaThumbnailRect cell(QSize(160, 175), 1, QStringLiteral("12"), kDialogFlags, 1);
  QImage image = Canvas(200, 200);
  {
    // The inner block destroys the painter, and so finishes painting, before any pixel is read.
    // Other tests call end() for the same purpose.
    QPainter p(&image);
    PtMediaThumbnailDraw::drawFocusRect(&p, &cell, 10, 10);
    PtMediaThumbnailDraw::drawNumber(&p, &cell, 10, 10, cell.numberText());
  }
  const QRect frame = cell.boundingInsetFrameRect(10, 10);
  const QColor green(42, 159, 0);
  // Four pixels across the edge: two outside, two inside.
  for (int dx = -2; dx <= 1; ++dx)
    EXPECT_EQ(image.pixelColor(frame.left() + dx, frame.center().y()), green) << dx;
  EXPECT_EQ(image.pixelColor(frame.left() - 3, frame.center().y()), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(frame.left() + 2, frame.center().y()), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(frame.center().x(), frame.bottom() + 1), green);

  const QRect n = cell.numberRect(10, 10, cell.numberText());
  EXPECT_EQ(n.height(), 13);
  EXPECT_EQ(n.topLeft(), cell.pixmapRect(10, 10).topLeft());
  // The top left corner shows the fill while the bottom left and top right corners are black, so
  // an outline drawn on all four sides would fail.
  EXPECT_EQ(image.pixelColor(n.left(), n.top()), QColor(124, 141, 190));
  EXPECT_EQ(image.pixelColor(n.left(), n.bottom()), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(n.right(), n.top()), QColor(Qt::black));
}

TEST_F(CellTest, SelectionInTheCheckBoxColumn) {
  PtMediaThumbnailRect cell(QSize(200, 150), 1, QString(), kThumbCheckBoxColumn, 1);
  const QRect box = cell.selectionRect(0, 0);
  // QImage comparison also takes the pixel format into account, so the bitmaps are converted to
  // the canvas's format first.
  const QImage ticked = TestApp().mPixmaps->getImage(273).convertToFormat(QImage::Format_RGB32);
  const QImage empty = TestApp().mPixmaps->getImage(272).convertToFormat(QImage::Format_RGB32);
  QImage image = Canvas(220, 170);
  QPainter p(&image);
  PtMediaThumbnailDraw::drawSelection(&p, &cell, Qt::red, 0, 0);
  EXPECT_EQ(image.copy(QRect(box.topLeft(), ticked.size())), ticked);
  PtMediaThumbnailDraw::clearSelection(&p, &cell, Qt::white, 0, 0);
  EXPECT_EQ(image.copy(QRect(box.topLeft(), empty.size())), empty);
  p.end();
  // No frame round the picture.
  const QRect picture = cell.pixmapRect(0, 0);
  // Three pixels left of the picture is where the selection frame runs in cells without the check
  // box column.
  EXPECT_EQ(image.pixelColor(picture.left() - 3, picture.center().y()), QColor(Qt::white));
}

TEST_F(CellTest, SelectionFrameIsAThreePixelOutline) {
  PtMediaThumbnailRect cell(QSize(206, 106), 1, QString(), 0, 1);
  QImage image = Canvas(230, 130);
  QPainter p(&image);
  PtMediaThumbnailDraw::drawSelection(&p, &cell, QColor(62, 105, 166), 10, 10);
  const QRect s = cell.selectionRect(10, 10);
  // The frame is centred on the selection rectangle's edge: one pixel outside, the edge itself and
  // one inside.
  for (int dx = -1; dx <= 1; ++dx)
    EXPECT_EQ(image.pixelColor(s.left() + dx, s.center().y()), QColor(62, 105, 166));
  PtMediaThumbnailDraw::clearSelection(&p, &cell, Qt::white, 10, 10);
  EXPECT_EQ(image.pixelColor(s.left(), s.center().y()), QColor(Qt::white));
}

TEST_F(CellTest, MissingPictureShowsTheMissingFileBitmap) {
  PtMediaThumbnailRect cell(QSize(206, 106), 1, QString(), 0, 1);
  QImage image = Canvas(220, 120);
  {
    QPainter p(&image);
    const int id = PtMediaThumbnailDraw::drawThumbnail(&p, &cell, 0, 0,
                                                       PtSmartPointer<PtImageReceiver>(), false);
    EXPECT_GT(id, 0) << "the picture will come later";
  }
  const QRect box = cell.pixmapBoundingRect(0, 0);
  // The bitmap is stretched over the whole box, not just the picture's rectangle, so the box's
  // corner and centre are both compared.
  const QImage missing =
      TestApp().mPixmaps->getImage(258).scaled(box.size()).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.pixelColor(box.center()), missing.pixelColor(box.center() - box.topLeft()));
  EXPECT_EQ(image.pixelColor(box.topLeft()), missing.pixelColor(0, 0));
  ASSERT_EQ(PtImage::sCalls.size(), 1u);
  EXPECT_EQ(PtImage::sCalls[0].width, cell.pixmapRect(0, 0).width());
  EXPECT_EQ(PtImage::sCalls[0].form, 3);
}

TEST_F(CellTest, PictureFromTheModelIsDrawnCentred) {
  mMedia->mThumbnail.convertFromImage([] {
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    return red;
  }());
  PtMediaThumbnailRect cell(QSize(206, 106), 1, QString(), 0, 1);
  QImage image = Canvas(220, 120);
  {
    QPainter p(&image);
    EXPECT_EQ(PtMediaThumbnailDraw::drawThumbnail(&p, &cell, 0, 0,
                                                  PtSmartPointer<PtImageReceiver>(), false),
              0);
  }
  const QRect picture = cell.pixmapRect(0, 0);
  EXPECT_EQ(image.pixelColor(picture.center()), QColor(200, 0, 0));
  EXPECT_EQ(image.pixelColor(picture.left() - 1, picture.center().y()), QColor(Qt::white));
}

// Rows of blue, green and red, bottom row first, of odd width and with
// padding at each row's end: every pixel comes out with its own colour, the
// last ones of a row too, and the padding is never read as a pixel.
TEST_F(CellTest, EveryPixelOfRawRowsKeepsItsColour) {
  // 63 * 3 + 5 gives rows of 194 bytes. The padding is filled with 0xAB, so reading it as a pixel
  // gives a wrong colour.
  const int w = 63, h = 47, stride = w * 3 + 5;
  std::vector<unsigned char> rows(size_t(stride) * h, 0xAB);
  // Red and green stay below 256 (62 * 4 = 248, 46 * 5 = 230) and together identify one position,
  // so a picture shifted by a single pixel is noticed.
  auto colour = [](int x, int y) { return qRgb(x * 4, y * 5, (x * 7 + y * 3) & 255); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The top row, y = 0, is stored last, at offset 194 * 46 = 8924.
      unsigned char* p = rows.data() + size_t(stride) * size_t(h - 1 - y) + 3 * x;
      p[0] = uchar(qBlue(colour(x, y)));
      p[1] = uchar(qGreen(colour(x, y)));
      p[2] = uchar(qRed(colour(x, y)));
    }
  PtMediaThumbnailRect cell(QSize(206, 106), 1, QString(), 0, 1);
  QImage image = Canvas(220, 120);
  {
    QPainter p(&image);
    PtMediaThumbnailDraw::drawPixmap(w, h, stride, rows.data(), rows.size(), &p, &cell, 0, 0);
  }
  const QRect box = cell.pixmapBoundingRect(0, 0);
  // Repeats the centring with whole-number division, step by step, because odd sizes would
  // otherwise be off by one. For a box from 3 to 202 the left edge is 205 / 2 - 31 = 71.
  const QPoint origin((box.left() + box.right()) / 2 - (w - 1) / 2,
                      (box.top() + box.bottom()) / 2 - (h - 1) / 2);
  // Mistakes are counted so that a shift gives one failure and not up to 2961.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      wrong += image.pixel(origin + QPoint(x, y)) != colour(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST_F(CellTest, OversizedPicturesAreNeverRequested) {
  mMedia->mPixelSize = QSize(8000, 6000);
  PtMediaThumbnailRect cell(QSize(5006, 5006), 1, QString(), kThumbFileName, 1);
  QImage image = Canvas(10, 10);
  QPainter p(&image);
  EXPECT_EQ(PtMediaThumbnailDraw::drawThumbnail(&p, &cell, 0, 0, PtSmartPointer<PtImageReceiver>(),
                                                false),
            -1);
  // The variant taking a request mode is held to the same limit: after both calls PtImage must not
  // have been asked for anything.
  PtMediaThumbnailDraw::drawThumbnail(&p, &cell, 0, 0, kSycRequestCached, false);
  EXPECT_TRUE(PtImage::sCalls.empty());
}

TEST_F(CellTest, RawDataThatDoesNotHoldThePictureDrawsTheMissingFileBitmap) {
  PtMediaThumbnailRect cell(QSize(206, 106), 1, QString(), 0, 1);
  const QRect box = cell.pixmapBoundingRect(0, 0);
  const QImage missing =
      TestApp().mPixmaps->getImage(258).scaled(box.size()).convertToFormat(QImage::Format_RGB32);
  std::vector<unsigned char> rows(20 * 12, 0); // 12 black rows of 20 bytes
  struct Case {
    long w, h, stride;
    size_t bytes;
    bool drawn;
  };
  // The buffer holds 240 bytes. Twelve rows of 20 just fit, thirteen need 260, and 8 pixels take
  // 24 bytes, more than the stride. The last height would become 0 if cut to 32 bits, so it also
  // checks that sizes aren't narrowed before the comparison.
  const Case cases[] = {
      {4, 12, 20, rows.size(), true},       {4, 13, 20, rows.size(), false}, // rows beyond the data
      {8, 12, 20, rows.size(), false},      // a row wider than its stride
      {4, 12, -20, rows.size(), false},     // negative stride
      {0, 12, 20, rows.size(), false},      // no width
      {4, 1L << 40, 20, rows.size(), false} // a height beyond any picture
  };
  for (const Case& c : cases) {
    QImage image = Canvas(220, 120);
    QPainter p(&image);
    PtMediaThumbnailDraw::drawPixmap(c.w, c.h, c.stride, rows.data(), c.bytes, &p, &cell, 0, 0);
    p.end();
    // The rows are all zero, so a picture that was drawn leaves the box's centre black, while a
    // refused one shows the bitmap's own centre.
    const QColor centre = image.pixelColor(box.center());
    if (c.drawn)
      EXPECT_EQ(centre, QColor(Qt::black)) << c.w << "x" << c.h;
    else
      EXPECT_EQ(centre, missing.pixelColor(box.center() - box.topLeft())) << c.w << "x" << c.h;
  }
}

TEST(MediaSize, Texts) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  // Units change at powers of 1024, so 1023 stays in bytes and 3000000 / 1048576 = 2.86 becomes
  // 2.9. A size of 0 gives no text. The values above 32 bits would read "1.0 GB" and "1 B" if they
  // were cut.
  const Case cases[] = {{1536, "1.5 KB"},       {3000000, "2.9 MB"},
                        {1073741824, "1.0 GB"}, {1023, "1023 B"},
                        {1024, "1.0 KB"},       {0, ""},
                        {5ull << 30, "5.0 GB"}, {(1ull << 32) + 1, "4.0 GB"}};
  for (const Case& c : cases)
    EXPECT_EQ(PtMediaThumbnailDraw::mediaSizeString(c.bytes), c.text) << c.bytes;
}

TEST_F(CellTest, MediaSizeLineReadsTheWholeSize) {
  mMedia->mSize = 5ull << 30; // 5 GiB: 1 GiB when cut to 32 bits
  PtMediaThumbnailRect cell(QSize(200, 300), 1, QString(), kThumbMediaSize, 1);
  const QRect line = cell.mediaSizePosition(0, 0);
  ASSERT_FALSE(line.isEmpty());
  // Whole images are compared, so drawMediaSize has to use the painter's default font and pen,
  // start at the top left of the line and paint nothing else.
  QImage drawn = Canvas(220, 320), expected = Canvas(220, 320);
  {
    QPainter p(&drawn);
    PtMediaThumbnailDraw::drawMediaSize(&p, &cell, 0, 0);
    QPainter q(&expected);
    q.drawText(line, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("5.0 GB"));
  }
  EXPECT_EQ(drawn, expected);
}

} // namespace
