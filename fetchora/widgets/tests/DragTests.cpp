// DragTests.cpp - media drag data (the in-process handle, file URLs, pictures on demand) and
// drops that reorder a grid's media or insert another grid's.
#include "GridTestSupport.h"

#include "fetchora/widgets/PtDrag.h"
#include "fetchora/widgets/PtMediaThumbnailRect.h"
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/PtImage.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Drops are handed straight to the grid, as a drag manager does.
class DropGrid : public PtVScrollGridView {
public:
  using PtVScrollGridView::PtVScrollGridView;
  // QWidget declares these handlers protected, so the subclass forwards to them. The event stays
  // the caller's, which can read its accepted state afterwards.
  void drop(QDropEvent* e) { dropEvent(e); }
  void move(QDragMoveEvent* e) { dragMoveEvent(e); }
  void leave(QDragLeaveEvent* e) { dragLeaveEvent(e); }
};

// Fixture for the drag tests. Drops and moves go through Half, which turns a media's position into
// a pointer position, so the tests don't depend on exact cell sizes.
class GridDrag : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // The base SetUp registers the model under id 1. Here the same model also answers to id 0, so
    // a lookup by either id finds the same media.
    mApp.mController.addIPtModel(&mModel, 0);
  }
  // Puts the media into the model before the grid loads their ids, so a lookup made while loading
  // or painting finds them. A second call with the same ids replaces those media in the shared
  // model, also for a grid made earlier in the test.
  std::unique_ptr<DropGrid> Make(unsigned attributes, std::vector<unsigned long> ids) {
    // The script is static and outlives a test, so one left behind would answer this grid's image
    // calls too.
    PtImage::sScript = nullptr;
    for (unsigned long id : ids)
      mModel.add(id)->mName = QStringLiteral("IMG_%1.JPG").arg(id);
    auto grid = std::make_unique<DropGrid>(nullptr, &mApp.mController, 100, attributes, 0, 0, 1);
    grid->resize(700, 400);
    grid->show();
    // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which doesn't compile in a
    // function that returns a grid.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    PtModelMediaIdList list;
    for (unsigned long id : ids)
      list.push_back(id);
    grid->load(list, kReloadTop, 0, kReloadClearSelection, nullptr, false);
    // repaint() paints before it returns, so the grid has drawn its cells once before a test sends
    // it events.
    grid->repaint();
    return grid;
  }
  // A view point in the left or right part of a media's picture.
  static QPoint Half(PtVScrollGridView& grid, unsigned index, bool left) {
    // The index counts from 0, unlike positions in the selection, which count from 1: index 7 is
    // the eighth media.
    const PtVGridLayoutCalculator* calc = grid.calculator();
    std::unique_ptr<PtVGridLayoutIter> it(calc->iterator());
    it->set(index, kGridObjectThumbnail);
    const PtGridLayoutPosition pos = *it->pos();
    // Two pixels inside the picture's edge: with pos.x 10 and a width of 100, the left point is at
    // 12 and the right one at 108, on either side of the middle.
    const int x = left ? pos.x + 2 : pos.x + calc->thumbnailWidth() - 2;
    // Layout positions count from the top of the content, so the scroll position is taken off to
    // get a point in the view.
    return QPoint(x, pos.y + calc->thumbnailHeight() / 2 - grid.currentScrollPosition());
  }
  static bool Drop(DropGrid& grid, const QMimeData* data, QPoint at) {
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so a true result can only come from the grid accepting the drop.
    drop.setAccepted(false);
    grid.drop(&drop);
    return drop.isAccepted();
  }
  static std::vector<unsigned long> Ids(PtVScrollGridView& grid) {
    PtModelMediaIdList list;
    grid.getModelMediaIdList(list);
    std::vector<unsigned long> out;
    for (unsigned i = 0; i < list.size(); ++i)
      out.push_back(list[i]);
    return out;
  }
  static PtModelMediaIdList List(std::initializer_list<unsigned long> ids) {
    PtModelMediaIdList list;
    for (unsigned long id : ids)
      list.push_back(id);
    return list;
  }
};

} // namespace

TEST_F(GridDrag, DroppedOnTheLeftHalfOfTheLastMediaTheSelectionMovesAsOneBlock) {
  auto grid = Make(0x19, {1, 2, 3, 4, 5, 6, 7, 8});
  // Positions count from 1 and the ids were loaded in order, so positions 2, 5 and 6 are media 2,
  // 5 and 6.
  for (unsigned i : {2u, 5u, 6u})
    grid->selection()->add(i, Qt::ControlModifier);
  PtModelMediaIdList dragged;
  grid->getSelectedModelMediaIdList(dragged);
  // The grid's own view id and pointer go into the data, which makes the drop a reordering and not
  // an insertion.
  std::unique_ptr<PtDrag> data(PtDrag::makeDragObject(dragged, grid->viewId(), grid.get()));
  ASSERT_TRUE(data);
  QSignalSpy rearranged(grid.get(), SIGNAL(signalMediaRearranged()));
  EXPECT_TRUE(Drop(*grid, data.get(), Half(*grid, 7, true)));
  // Without 2, 5 and 6 the order is 1, 3, 4, 7, 8. The block goes in before 8, whose left half was
  // hit, and keeps its inner order.
  EXPECT_EQ(Ids(*grid), std::vector<unsigned long>({1, 3, 4, 7, 2, 5, 6, 8}));
  // The selection moves with the media: 2, 5 and 6 now stand at positions 5 to 7, and media 7 at
  // position 4 is not selected.
  for (unsigned i = 1; i <= 8; ++i)
    EXPECT_EQ(grid->selection()->isSelected(i), i >= 5 && i <= 7) << i;
  EXPECT_EQ(rearranged.count(), 1);
  EXPECT_TRUE(grid->insertionRect().isEmpty());
}

TEST_F(GridDrag, AnotherGridsMediaAreInsertedOnceAtTheDropPoint) {
  auto grid = Make(0x11, {1, 2, 3, 4});
  // Media 9 is in the model but not in the grid. Media 2 is in both, so 9 is the only newcomer of
  // the two dragged.
  mModel.add(9);
  std::unique_ptr<PtDrag> data(
      PtDrag::makeDragObject(List({2, 9}), grid->viewId() + 1000, nullptr));
  EXPECT_TRUE(Drop(*grid, data.get(), Half(*grid, 0, false)));
  // The right half of the first cell means after media 1. Media 2 is neither doubled nor moved.
  EXPECT_EQ(Ids(*grid), std::vector<unsigned long>({1, 9, 2, 3, 4}));

  // Without the drop attribute, or with data that is not ours, nothing is taken.
  auto closed = Make(0x1, {1, 2});
  EXPECT_FALSE(Drop(*closed, data.get(), Half(*closed, 0, true)));
  QMimeData foreign;
  // The format name and length match a real handle, a four-character prefix and eight hex digits,
  // so the refusal can't be due to the shape of the text.
  foreign.setData("plain/type", "IM21deadbeef");
  EXPECT_FALSE(Drop(*grid, &foreign, Half(*grid, 0, true)));
  EXPECT_EQ(Ids(*grid).size(), 5u);
}

TEST_F(GridDrag, TheHandleNamesOnlyLiveRecordsOfThisProcess) {
  mModel.add(1);
  mModel.add(2);
  // An empty list gives null, not a drag object without media, so callers have to check the
  // result.
  EXPECT_EQ(PtDrag::makeDragObject(PtModelMediaIdList(), 1, nullptr), nullptr);
  // A raw pointer, because the test has to end the object's life midway and then look up its
  // handle again.
  auto* data = PtDrag::makeDragObject(List({1, 2}), 77, nullptr);
  ASSERT_NE(data, nullptr);
  const QByteArray handle = data->data("plain/type");
  ASSERT_EQ(handle.size(), 12);
  EXPECT_TRUE(handle.startsWith("IM21"));
  const PtDragMediaInfo* info = PtDrag::getDragInfo(data);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->viewId, 77u);
  EXPECT_EQ(info->ids.size(), 2u);

  // One file URL per media; only copy-safe text formats without a picture.
  const QList<QUrl> urls = data->urls();
  ASSERT_EQ(urls.size(), 2);
  for (const QUrl& url : urls)
    EXPECT_TRUE(url.toString().startsWith("file:///media/card/IMG_"))
        << url.toString().toStdString();
  EXPECT_FALSE(data->formats().contains("image/png"));

  // In turn: a cut prefix, a prefix without digits, six digits where eight belong, a wrong prefix
  // before valid digits, and the right length with characters that are not hex.
  struct Case {
    QByteArray text;
  } bad[] = {{"IM2"}, {"IM21"}, {"IM21000000"}, {"XX21" + handle.mid(4)}, {"IM21zzzzzzzz"}};
  for (const Case& c : bad) {
    QMimeData other;
    other.setData("plain/type", c.text);
    EXPECT_EQ(PtDrag::getDragInfo(&other), nullptr) << c.text.constData();
  }
  // The lookup goes by the bytes and not by the class of the mime object, so a plain copy of the
  // handle finds the record while the PtDrag lives.
  QMimeData copy;
  copy.setData("plain/type", handle);
  EXPECT_NE(PtDrag::getDragInfo(&copy), nullptr);
  delete data; // the drag is over
  // The record goes with its PtDrag: the same bytes that worked before the delete now find
  // nothing.
  EXPECT_EQ(PtDrag::getDragInfo(&copy), nullptr);
}

TEST_F(GridDrag, OnlyPngAndJpegPicturesAreOfferedAndMadeOnRequest) {
  mModel.add(1);
  std::unique_ptr<PtDrag> data(PtDrag::makeDragObject(List({1}), 1, nullptr));
  QImage small(48, 48, QImage::Format_RGB32);
  small.fill(Qt::red);
  // The path doesn't exist, so the only picture to encode is the small one passed in.
  data->setImage(small, "/nonexistent/IMG_1.JPG");
  const QStringList formats = data->formats();
  QStringList images;
  for (const QString& f : formats)
    if (f.startsWith("image/"))
      images << f;
  EXPECT_EQ(images, QStringList({"image/png", "image/jpeg"}));
  const QByteArray png = data->data("image/png");
  EXPECT_TRUE(png.startsWith("\x89PNG")) << "the small picture when the file cannot be read";
  QImage back;
  ASSERT_TRUE(back.loadFromData(png, "PNG"));
  // 48 x 48 is the size of the picture passed in, not the 640 x 480 that the fake media reports.
  EXPECT_EQ(back.size(), QSize(48, 48));
  EXPECT_TRUE(data->data("image/jpeg").startsWith("\xFF\xD8"));
}

TEST_F(GridDrag, TheInsertionMarkerStandsBeforeOrAfterTheCellUnderThePointer) {
  auto grid = Make(0x11, {1, 2, 3, 4, 5, 6, 7, 8});
  std::unique_ptr<PtDrag> data(PtDrag::makeDragObject(List({1}), grid->viewId(), grid.get()));
  const PtVGridLayoutCalculator* calc = grid->calculator();
  std::unique_ptr<PtVGridLayoutIter> it(calc->iterator());
  it->set(2u, kGridObjectThumbnail);
  const PtGridLayoutPosition cell = *it->pos();
  // Cells share the visible width evenly, rounded down: 700 pixels in 6 columns would give 116
  // each.
  const int cellWidth = grid->visibleWidth() / int(calc->columns());
  struct Case {
    bool left;
    // The expected left edge of the marker, one pixel before this cell or before the next one.
    // With cell.x 232 and a cell width of 116 that is 231 or 347.
    int x;
  } cases[] = {{true, cell.x - 1}, {false, cell.x + cellWidth - 1}};
  for (const Case& c : cases) {
    QDragMoveEvent move(Half(*grid, 2, c.left), Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    move.setAccepted(false);
    grid->move(&move);
    EXPECT_TRUE(move.isAccepted());
    // Three pixels wide, so the marker covers the pixel before the boundary, the boundary and the
    // one after it. The layout's y is used unadjusted, which holds while the grid is scrolled to
    // its top.
    EXPECT_EQ(grid->insertionRect(), QRect(c.x, cell.y, 3, calc->thumbnailHeight() - 2));
  }
  QDragLeaveEvent leave;
  grid->leave(&leave);
  EXPECT_TRUE(grid->insertionRect().isEmpty());

  QMimeData foreign;
  foreign.setUrls({QUrl::fromLocalFile("/tmp/x.jpg")});
  QDragMoveEvent move(Half(*grid, 2, true), Qt::CopyAction, &foreign, Qt::LeftButton,
                      Qt::NoModifier);
  // Starts as accepted here, the reverse of the loop above, so the grid has to refuse the move
  // actively.
  move.setAccepted(true);
  grid->move(&move);
  EXPECT_FALSE(move.isAccepted());
  EXPECT_TRUE(grid->insertionRect().isEmpty());
}

TEST_F(GridDrag, ASinglePictureIsReadFromItsFileOnTheFirstRequest) {
  QTemporaryDir dir;
  // An unusual size, unlike the 640 x 480 the fake media reports, so getting 10 x 7 back proves
  // that the file was read.
  QImage picture(10, 7, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(dir.filePath("IMG_1.PNG")));
  FakeMedia* media = mModel.add(1);
  media->mPath = dir.path();
  media->mName = QStringLiteral("IMG_1.PNG");
  std::unique_ptr<PtDrag> data(PtDrag::makeDragObject(List({1}), 1, nullptr));
  EXPECT_TRUE(data->formats().contains("image/png"));
  QImage back;
  ASSERT_TRUE(back.loadFromData(data->data("image/png"), "PNG"));
  EXPECT_EQ(back.size(), QSize(10, 7));
  QFile::remove(dir.filePath("IMG_1.PNG")); // read once: still served
  EXPECT_TRUE(back.loadFromData(data->data("image/jpeg"), "JPEG"));

  // A picture named in bytes that are not UTF-8 gets the address of those
  // bytes, and is read from them.
  const std::string odd = dir.path().toStdString() + "/IMG_\xE9 %.PNG";
  // Saved under a plain name first; std::rename then passes the raw bytes of the odd name on
  // without Qt encoding them.
  ASSERT_TRUE(picture.save(dir.filePath("IMG_1.PNG")));
  ASSERT_EQ(std::rename(dir.filePath("IMG_1.PNG").toStdString().c_str(), odd.c_str()), 0);
  // The byte E9 is not valid UTF-8 here, so the name carries it as the lone surrogate 0xDC00 +
  // 0xE9 = 0xDCE9.
  media->mName = QStringLiteral("IMG_") + QChar(0xDCE9) + QStringLiteral(" %.PNG");
  {
    std::unique_ptr<PtDrag> named(PtDrag::makeDragObject(List({1}), 1, nullptr));
    // Each special byte is escaped on its own: E9 becomes %E9, the space %20 and the percent sign
    // %25. The line ends in CR LF.
    EXPECT_EQ(named->data("text/uri-list"), PtDrag::fileUri(dir.path().toStdString()) + "/IMG_%E9%20%25.PNG\r\n");
    ASSERT_TRUE(back.loadFromData(named->data("image/png"), "PNG"));
    EXPECT_EQ(back.size(), QSize(10, 7));
  }
  // Slashes and the characters ~ - _ . stay as they are, while the two UTF-8 bytes C3 A9 are
  // escaped one by one.
  EXPECT_EQ(PtDrag::fileUri("/a b/\xC3\xA9~x-_.y"), QByteArray("file:///a%20b/%C3%A9~x-_.y"));

  // Videos and several media carry no picture.
  mModel.add(2)->mType = kMediaVideo;
  mModel.add(3);
  // Media 1 and 3 are both pictures, so in the second list it is their number that rules a picture
  // out, not their type.
  for (auto ids : {List({2}), List({1, 3})}) {
    std::unique_ptr<PtDrag> other(PtDrag::makeDragObject(ids, 1, nullptr));
    EXPECT_FALSE(other->formats().contains("image/png"));
  }
}
