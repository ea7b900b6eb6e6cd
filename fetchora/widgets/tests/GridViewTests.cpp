// GridViewTests.cpp - the virtual-scrolling grid: flags, loading and removing, painting from the
// memory pixmap, scrolling, thumbnails delivered by workers and keyboard selection.
#include "GridTestSupport.h"

#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/widgets/PtImageViewReceiver.h"
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/PtImage.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A grid of count media (ids 1..count) in a 700 x 400 window, every
// thumbnail at hand in the media items unless asked otherwise.
class GridView : public GridTest {
protected:
  std::unique_ptr<PtVScrollGridView> Make(unsigned attributes, unsigned flags, unsigned count,
                                          int size = 100, QSize window = QSize(700, 400)) {
    PtImage::sScript = nullptr;
    PtImage::sCalls.clear();
    PtImage::sCancelled.clear();
    for (unsigned id = 1; id <= count; ++id) {
      FakeMedia* media = mModel.add(id);
      PtPixmap picture(40, 30, 24);
      std::fill(picture.getBuffer(), picture.getBuffer() + picture.getStride() * 30, 0x80);
      media->mThumbnail = picture;
    }
    auto grid = std::make_unique<PtVScrollGridView>(nullptr, &mApp.mController, size, attributes,
                                                    flags, 0, 1);
    grid->resize(window);
    grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    PtModelMediaIdList ids;
    for (unsigned id = 1; id <= count; ++id)
      ids.push_back(id);
    grid->load(ids, kReloadTop, 0, kReloadClearSelection, nullptr, false);
    Settle(*grid);
    return grid;
  }
  static void Settle(PtVScrollGridView& grid) {
    grid.repaint();
    QCoreApplication::processEvents();
  }
  static QImage Screen(PtVScrollGridView& grid) {
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

} // namespace

TEST_F(GridView, FlagsSelectionsAndSignalSignatures) {
  auto grid = Make(0x200, 0, 0);
  EXPECT_EQ(grid->objectName(), "smooth scroll view");
  EXPECT_EQ(grid->thumbnailDisplayFlags() & 0x10100, 0x10100u);
  EXPECT_NE(grid->selection(), nullptr);
  EXPECT_NE(grid->alternateSelection(), nullptr);
  EXPECT_EQ(grid->scrollBar()->objectName(), "thumb grid scroll bar");

  // Signals that name tDbId take connections that name it.
  QObject receiver;
  EXPECT_TRUE(QObject::connect(grid.get(), SIGNAL(signalMediaThumbnailAddedToSelection(tDbId)),
                               &receiver, SLOT(deleteLater())));
  EXPECT_TRUE(QObject::connect(grid.get(),
                               SIGNAL(signalDualCheckBoxSelectionChangedForMediaId(tDbId, bool)),
                               &receiver, SLOT(deleteLater())));

  grid->setGridAttributesFlags(0x80, false);
  EXPECT_EQ(grid->selection(), nullptr);
  EXPECT_EQ(grid->alternateSelection(), nullptr);
}

// Cells show details for the flags 0x4A00, in the list view (thumbnail
// width -1) for the flags 0x7E00.
TEST_F(GridView, DetailsFollowTheDisplayFlagsAndTheListView) {
  auto grid = Make(0x200, 0, 3);
  const struct {
    int size;
    unsigned flags;
    bool details;
  } cases[] = {{100, 0x200, true},  {100, 0x4000, true}, {100, 0x400, false}, {100, 0x8100, false},
               {-1, 0x400, true},   {-1, 0x1000, true},  {-1, 0x8100, false}};
  for (const auto& c : cases) {
    grid->setThumbSize(c.size, false);
    grid->setThumbnailDisplayFlags(c.flags, false);
    EXPECT_EQ(grid->hasDetails(), c.details) << "size " << c.size << ", flags 0x" << std::hex << c.flags;
  }
}

TEST_F(GridView, AnEmptyGridShowsItsWatermarkAndNoRange) {
  auto grid = Make(0x200, 0, 0);
  grid->setWatermarkOnEmptyGridView("No media found");
  grid->redrawWatermark();
  Settle(*grid);
  EXPECT_EQ(grid->scrollBar()->maximum(), 0);
  EXPECT_TRUE(grid->scrollBar()->isHidden());
  const QImage screen = Screen(*grid);
  EXPECT_EQ(screen.pixelColor(5, 5), QColor(210, 210, 210));
  // Text pixels in colour 18 around the centre, none near the corners.
  int inked = 0;
  for (int y = 180; y < 220; ++y)
    for (int x = 250; x < 450; ++x)
      inked += screen.pixelColor(x, y) != QColor(210, 210, 210);
  EXPECT_GT(inked, 20);
  // clearView of an empty grid does nothing.
  QSignalSpy updated(grid.get(), &PtVScrollGridView::signalViewUpdated);
  grid->clearView();
  EXPECT_EQ(updated.count(), 0);
}

TEST_F(GridView, LoadPositionsAndRemovals) {
  auto grid = Make(0x200, 0, 60);
  ASSERT_GT(grid->scrollBar()->maximum(), 0);
  const int rowH = grid->calculator()->rowHeight();
  const int columns = int(grid->calculator()->columns());

  // A target that is not in the list: the top.
  grid->scrollBar()->setValue(2 * rowH);
  PtModelMediaIdList ids;
  grid->getModelMediaIdList(ids);
  grid->load(ids, kReloadKeepMedia, 999, kReloadClearSelection, nullptr, false);
  EXPECT_EQ(grid->scrollBar()->value(), 0);

  // A target in the list: its row at the top.
  const unsigned long target = 3 * columns + 2; // media id, row 3
  grid->load(ids, kReloadKeepMedia, target, kReloadClearSelection, nullptr, false);
  EXPECT_EQ(grid->scrollBar()->value(), std::min(3 * rowH, grid->scrollBar()->maximum()));
  Settle(*grid);

  // Removing the first displayed media keeps the next one at the top.
  grid->scrollBar()->setValue(rowH);
  Settle(*grid);
  const int firstIndex = grid->firstDisplayed().index;
  ASSERT_EQ(firstIndex, columns);
  PtModelMediaIdList gone;
  gone.push_back(ids[unsigned(firstIndex)]);
  grid->remove(gone);
  Settle(*grid);
  EXPECT_EQ(grid->getGridMediaCount(), 59u);
  PtModelMediaIdList now;
  grid->getModelMediaIdList(now);
  const int top = grid->getFirstFullyDisplayedMediaIndex(false);
  EXPECT_EQ(now[unsigned(top)], ids[unsigned(firstIndex) + 1]);

  // Appending with keepPosition shows the first appended media.
  PtModelMediaIdList more;
  for (unsigned long id = 100; id < 130; ++id) {
    mModel.add(id);
    more.push_back(id);
  }
  grid->append(more, true);
  Settle(*grid);
  const int shown = grid->getFirstFullyDisplayedMediaIndex(false);
  const int last = grid->getLastDisplayedMediaIndex();
  EXPECT_LE(shown, 59);
  EXPECT_GE(last, 59);
}

TEST_F(GridView, PaintsBackgroundDividersAndSelection) {
  struct Case {
    unsigned flags;
    bool dividers;
  } cases[] = {{0x100 | 0x40, true}, {0x100, false}};
  for (const Case& c : cases) {
    auto grid = Make(0x4, c.flags, 6);
    EXPECT_EQ(grid->showDividers(), c.dividers);
    const QImage screen = Screen(*grid);
    EXPECT_EQ(screen.pixelColor(grid->width() - 30, grid->height() - 5), QColor(210, 210, 210));
    // The top-left corner of the first cell: a divider in the light colour, or background.
    const QColor corner = screen.pixelColor(0, 0);
    if (c.dividers)
      EXPECT_EQ(corner, grid->palette().color(QPalette::Active, QPalette::Light));
    else
      EXPECT_EQ(corner, QColor(210, 210, 210));
  }

  // A selected cell has its frame in colour 23 (with a wide margin; the
  // check-box column shows a ticked box instead).
  auto grid = Make(0x4, 0x100 | 0x80, 6);
  grid->slotSelectRight(); // nothing anchored: the first displayed media
  Settle(*grid);
  ASSERT_TRUE(grid->selection()->isSelected(1));
  const QImage screen = Screen(*grid);
  int framed = 0;
  for (int y = 0; y < grid->calculator()->rowHeight(); ++y)
    for (int x = 0; x < grid->calculator()->columnWidth(); ++x)
      framed += screen.pixelColor(x, y) == QColor(62, 105, 166);
  EXPECT_GT(framed, 20);
}

TEST_F(GridView, CellDividersHaveThePixelsOfThePaintersOneWideLines) {
  auto grid = Make(0x4, 0x100 | 0x40, 6);
  const QImage screen = Screen(*grid);
  const QColor light = grid->palette().color(QPalette::Active, QPalette::Light);
  const int w = grid->calculator()->columnWidth(), h = grid->calculator()->thumbnailHeight();
  ASSERT_GT(w, 2);
  ASSERT_GT(h, 2);
  for (int column = 0; column < 2; ++column) {
    SCOPED_TRACE(column);
    // The lines a cell's background has, drawn by the painter on black.
    const QRect r(column * w, 0, w, h);
    QImage lines(screen.size(), QImage::Format_RGB32);
    lines.fill(Qt::black);
    {
      QPainter p(&lines);
      p.setPen(Qt::white);
      p.drawLine(r.left(), r.top(), r.right(), r.top());
      p.drawLine(r.left(), r.top(), r.left(), r.bottom());
      p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom() + 1);
      p.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
    }
    // Along the cell's edges (the lines and the pixels just inside), the
    // grid shows the light colour exactly where the painter drew.
    const QRect outer = r.adjusted(0, 0, 1, 1);
    const QRect inner = r.adjusted(2, 2, -1, -1);
    int drawn = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
      for (int x = outer.left(); x <= outer.right(); ++x) {
        if (inner.contains(x, y))
          continue;
        const bool line = lines.pixelColor(x, y) == QColor(Qt::white);
        drawn += line;
        EXPECT_EQ(screen.pixelColor(x, y) == light, line) << x << "," << y;
      }
    EXPECT_GE(drawn, 2 * (w + h));
  }
}

TEST_F(GridView, ScrollingWithinTheSpareRowsDrawsNoCell) {
  auto grid = Make(0x4, 0, 200);
  const int rowH = grid->calculator()->rowHeight();
  ASSERT_GT(grid->memoryPixmap().height(), grid->height());
  const int spare = grid->memoryPixmap().height() - grid->height();
  const int before = grid->cellsDrawn();
  grid->scrollBar()->setValue(std::min(spare - 1, rowH / 2));
  Settle(*grid);
  EXPECT_EQ(grid->cellsDrawn(), before);
  // A whole row further draws the rows that come in, not the window.
  const int columns = int(grid->calculator()->columns());
  grid->scrollBar()->setValue(grid->scrollBar()->value() + rowH);
  Settle(*grid);
  EXPECT_GT(grid->cellsDrawn(), before);
  EXPECT_LE(grid->cellsDrawn() - before, 2 * columns);
}

TEST_F(GridView, WheelLinesSnappingAndResize) {
  auto grid = Make(0x4, 0, 200);
  const int line = grid->scrollBar()->singleStep();
  for (int delta : {-120, -1, -960}) {
    const int before = grid->scrollBar()->value();
    QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid.get(), &wheel);
    EXPECT_EQ(grid->scrollBar()->value(), before + line) << delta;
  }
  QWheelEvent up(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 480),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  const int before = grid->scrollBar()->value();
  QCoreApplication::sendEvent(grid.get(), &up);
  EXPECT_EQ(grid->scrollBar()->value(), before - line);

  // A resize keeps the first displayed row at the top.
  Settle(*grid);
  const int rowY = grid->scrollBar()->value() / grid->calculator()->rowHeight() *
                   grid->calculator()->rowHeight();
  grid->resize(600, 300);
  Settle(*grid);
  EXPECT_EQ(grid->scrollBar()->value(), rowY);

  // One column of the largest pictures: values snap to row tops.
  auto single = Make(0x4, 0, 10, -1, QSize(300, 200));
  const int rowH = single->calculator()->rowHeight();
  ASSERT_GT(rowH, 0);
  single->scrollBar()->setValue(rowH + 7);
  EXPECT_EQ(single->scrollBar()->value() % rowH, 0);
}

// A thumb dragged to the end and let go far ahead of the view: the view
// follows in full rows, then slows down and stops on the thumb's value.
TEST_F(GridView, AfterAThumbDragTheViewDeceleratesOntoTheValue) {
  auto grid = Make(0x4, 0, 2000);
  PtScrollBar* bar = grid->scrollBar();
  const int rowH = grid->calculator()->rowHeight();
  bar->setSliderDown(true);
  QMetaObject::invokeMethod(grid.get(), "slotScrollThumbPressed");
  bar->setValue(10);                // the first move goes back to the press
  bar->setValue(bar->maximum() / 2); // then far away
  // The view starts to chase the thumb, past its start phase.
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  ASSERT_GT(grid->shownPosition(), 0);
  ASSERT_LT(grid->shownPosition(), bar->maximum() / 2 - 4 * rowH);
  const int shown = grid->shownPosition();
  bar->setSliderDown(false); // the release
  const std::vector<int>& frames = grid->decelerationFrames();
  ASSERT_GE(frames.size(), 3u);
  // The animation starts where the view was, not at the thumb.
  EXPECT_LE(frames.front(), shown + rowH);
  EXPECT_EQ(frames.back(), bar->maximum() / 2);
  EXPECT_EQ(grid->currentScrollPosition(), bar->maximum() / 2);
  int previous = frames.front(), last = rowH + 1;
  bool slowing = false;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const int step = frames[i] - frames[i - 1];
    EXPECT_GT(step, 0) << i;
    EXPECT_LE(step, rowH) << i;
    // Once below a row, every step is at most the one before.
    if (step < rowH)
      slowing = true;
    if (slowing && i + 1 < frames.size())
      EXPECT_LE(step, last) << i;
    last = step;
    previous = frames[i];
  }
  EXPECT_TRUE(slowing);
  EXPECT_EQ(previous, bar->maximum() / 2);
  EXPECT_FALSE(grid->isGated());
  EXPECT_FALSE(grid->isFastDraw());
}

TEST_F(GridView, GatedStartStepsAndDecelerationEnds) {
  auto grid = Make(0x4, 0, 2000);
  PtScrollBar* bar = grid->scrollBar();
  bar->setSliderDown(true);
  QMetaObject::invokeMethod(grid.get(), "slotScrollThumbPressed");
  ASSERT_TRUE(grid->isGated());
  const int threshold = int(0.05 * bar->maximum());
  ASSERT_GT(threshold, 24);
  // The first move only goes back to the press value.
  bar->setValue(threshold / 2);
  EXPECT_EQ(bar->value(), 0);
  // Then the view chases the thumb in small steps until it has moved 5 percent.
  bar->setValue(threshold - 1);
  int previous = grid->shownPosition();
  for (int i = 0; i < 20 && grid->shownPosition() < threshold - 1; ++i) {
    QCoreApplication::processEvents();
    EXPECT_LE(grid->shownPosition() - previous, 12);
    previous = grid->shownPosition();
  }
  EXPECT_GT(grid->shownPosition(), 0);
  bar->setSliderDown(false);
  QMetaObject::invokeMethod(grid.get(), "slotScrollThumbReleased");
  for (int i = 0; i < 200 && grid->isGated(); ++i)
    QCoreApplication::processEvents();
  EXPECT_FALSE(grid->isGated());
  EXPECT_FALSE(grid->isFastDraw());

  // The estimate ends for small views too, and keeps its value elsewhere.
  auto small = Make(0x4, 0, 50, 100, QSize(400, 120));
  EXPECT_GE(small->gatedScrollDecelerationFullRows(10000, 0.9), 1);
  EXPECT_EQ(small->gatedScrollDecelerationFullRows(1, 0.9), 0);
  const int rowH = grid->calculator()->rowHeight();
  // A 400-pixel view starts at 20 and grows by 10 percent to a row.
  int s = 20, total = 20;
  while (s < rowH) {
    s = int(s + 0.1 * s);
    total += s;
  }
  EXPECT_EQ(grid->gatedScrollDecelerationFullRows(total + 10 * rowH, 0.9), 10);
}

TEST_F(GridView, ThumbnailsFromAWorkerThread) {
  // The service starts work for every cell: ids from 1000 up.
  int next = 1000;
  std::map<int, int> mediaOf;
  PtImage::sScript = [&](const PtImage::Call& call, PtImage::Result& result) {
    if (call.form == 3) {
      result.requestId = ++next;
      mediaOf[next] = call.mediaId;
    }
  };
  auto grid = std::make_unique<PtVScrollGridView>(nullptr, &mApp.mController, 100, 0x4, 0, 0, 1);
  for (unsigned id = 1; id <= 200; ++id)
    mModel.add(id);
  mModel.mMedia[2]->mAngle = 90;
  grid->resize(700, 400);
  grid->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  PtModelMediaIdList ids;
  for (unsigned id = 1; id <= 200; ++id)
    ids.push_back(id);
  grid->load(ids, kReloadKeepFocus, 0, kReloadClearSelection, nullptr, false);
  grid->repaint();
  ASSERT_GT(grid->pendingRequestCount(), 0u);
  int requestOf2 = 0, requestOf1 = 0;
  for (auto& [request, media] : mediaOf) {
    if (media == 2)
      requestOf2 = request;
    if (media == 1)
      requestOf1 = request;
  }
  ASSERT_GT(requestOf2, 0);

  // Scroll media 1's row out of view (the pending requests stay).
  grid->scrollBar()->setValue(grid->calculator()->rowHeight());
  grid->repaint();
  ASSERT_GT(grid->pendingRequestCount(), 0u);
  PtPixmap wide(40, 30, 24);
  std::fill(wide.getBuffer(), wide.getBuffer() + wide.getStride() * 30, 0x40);
  // Deliver as the controller does: the event goes to the grid as a view.
  PtImageViewUpdateEvent event(kPtImageViewUpdateEvent, grid->viewId());
  event.push_back(PtImageUpdate(unsigned(requestOf2), wide, PtImageUpdate::kDelivered));
  event.push_back(PtImageUpdate(unsigned(requestOf1), PtPixmap(), PtImageUpdate::kCancelled));
  event.push_back(PtImageUpdate(424242, wide, PtImageUpdate::kDelivered)); // unknown
  EXPECT_TRUE(grid->onEvent(&event));
  // Off screen: kept in the item, turned a quarter counter-clockwise.
  EXPECT_EQ(mModel.mMedia[2]->mThumbnail.width(), 30);
  EXPECT_EQ(mModel.mMedia[2]->mThumbnail.height(), 40);
  // A cancelled one off screen is asked for again when next drawn.
  EXPECT_FALSE(mModel.mMedia[1]->mRequested);
  PtImage::sScript = nullptr;
}

TEST_F(GridView, ReceiverPostsFromWorkersAndKeepsEachRequestsMedia) {
  PtImageViewReceiver* receiver = new PtImageViewReceiver(77, 1);
  PtSmartPointer<PtImageReceiver> hold(receiver);
  mModel.add(5)->mPath = QStringLiteral("/card/DCIM/a.jpg");
  mModel.add(6)->mPath = QStringLiteral("/card/DCIM/b.jpg");

  struct Catcher : QObject {
    std::vector<PtImageUpdate> seen;
    unsigned requestor = 0;
    bool event(QEvent* e) override {
      if (auto* u = dynamic_cast<PtImageViewUpdateEvent*>(e)) {
        requestor = u->requestorId();
        seen.insert(seen.end(), u->updates().begin(), u->updates().end());
        return true;
      }
      return QObject::event(e);
    }
  };
  // The controller is where results go first.
  Catcher catcher;
  struct RoutingController : FakeController {
    QObject* target = nullptr;
    bool event(QEvent* e) override {
      return target ? QCoreApplication::sendEvent(target, e) : false;
    }
  } controller;
  controller.target = &catcher;
  controller.addIPtModel(&mModel, 1);
  struct App : GridApplication {
    IPtController* c = nullptr;
    IPtController* getIPtController() override { return c; }
  } routed;
  routed.mPixmaps = mApp.mPixmaps;
  routed.c = &controller;
  TovikQt::setPtApplication(&routed);

  receiver->setRequestInfo(5, 96, 72);
  receiver->recordRequest(11);
  receiver->setRequestInfo(6, 48, 36);
  receiver->recordRequest(12);
  EXPECT_EQ(receiver->keptRequests(), 2u);

  std::thread worker([&] {
    static const unsigned short kText[] = {'b', 'r', 'o', 'k', 'e', 'n', 0};
    const PtExMemory failure(kText, PT_WHERE, nullptr);
    receiver->failed(11, failure); // the older request fails
    receiver->notify(12, PtPixmap(8, 8, 24));
  });
  worker.join();
  QCoreApplication::processEvents();
  ASSERT_EQ(catcher.seen.size(), 2u);
  EXPECT_EQ(catcher.requestor, 77u);
  EXPECT_EQ(catcher.seen[0].mMediaId, 11u);
  EXPECT_EQ(catcher.seen[0].mStatus, PtImageUpdate::kFailed);
  // The failure picture is made at the failed request's own size.
  EXPECT_EQ(catcher.seen[0].mPixmap.width(), 96);
  EXPECT_EQ(catcher.seen[1].mStatus, PtImageUpdate::kDelivered);
  EXPECT_EQ(receiver->keptRequests(), 0u);
  TovikQt::setPtApplication(&mApp);
}

TEST_F(GridView, KeyboardSelectionAndClearing) {
  auto grid = Make(0x4, 0, 40);
  const unsigned columns = grid->calculator()->columns();
  // Nothing selected: Down selects the last displayed media.
  const int last = grid->lastDisplayed().index;
  grid->slotSelectLineDown();
  EXPECT_TRUE(grid->selection()->isSelected(unsigned(last) + 1));
  EXPECT_EQ(grid->getSelectedMediaCount(), 1);

  grid->clearSelection();
  grid->slotScrollToTop();
  Settle(*grid);
  grid->slotExtendSelectPageUp();
  EXPECT_TRUE(grid->selection()->isSelected(1));
  grid->slotSelectLineDown();
  EXPECT_TRUE(grid->selection()->isSelected(columns + 1));

  QSignalSpy removed(grid.get(),
                     SIGNAL(signalMediaThumbnailRemovedFromSelection(PtModelMediaIdList&)));
  QSignalSpy changed(grid.get(), SIGNAL(signalSelectionChanged(bool)));
  grid->clearSelection();
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(grid->getSelectedMediaCount(), 0);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_FALSE(changed[0][0].toBool());

  grid->selectAll();
  EXPECT_EQ(grid->getSelectedMediaCount(), 40);
  PtModelMediaIdList selected;
  grid->getSelectedModelMediaIdList(selected);
  EXPECT_EQ(selected.size(), 40u);
}

TEST_F(GridView, CheckingTheSelectedMediaTouchesOnlyThoseThatChange) {
  auto grid = Make(0x200, 0, 8);
  QSignalSpy reported(grid.get(), SIGNAL(signalDualCheckBoxSelectionChangedForMediaId(tDbId, bool)));
  grid->setAlternateSelectionForMedia({2, 7});
  grid->selection()->addRange(1, 3, true, false);
  reported.clear();
  auto checked = [&] {
    std::vector<unsigned> out;
    for (unsigned i = 1; i <= 8; ++i)
      if (grid->alternateSelection()->isSelected(i))
        out.push_back(i);
    return out;
  };
  grid->setAlternateSelectionForSelectedMedia();
  EXPECT_EQ(checked(), (std::vector<unsigned>{1, 2, 3, 7}));
  EXPECT_EQ(reported.count(), 2) << "media 2 was checked already";
  grid->clearAlternateSelectionForSelectedMedia();
  EXPECT_EQ(checked(), (std::vector<unsigned>{7})) << "an unselected media keeps its check";
  EXPECT_EQ(reported.count(), 5);
  EXPECT_FALSE(reported.last()[1].toBool());
}

TEST_F(GridView, TheAlternateSelectionNumbersSelectedCells) {
  auto grid = Make(0x100, 0x180, 6);
  ASSERT_NE(grid->alternateSelection(), nullptr);
  grid->selection()->addRange(1, 1, true, false);
  grid->alternateSelection()->addRange(2, 2, true, false);
  grid->refreshAll();
  Settle(*grid);
  const QImage screen = Screen(*grid);
  const int w = grid->calculator()->columnWidth(), h = grid->calculator()->rowHeight();
  // The number boxes' fill, per cell of the first row.
  auto boxPixels = [&](int column) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = column * w; x < (column + 1) * w; ++x)
        n += screen.pixelColor(x, y) == QColor(124, 141, 190);
    return n;
  };
  EXPECT_GT(boxPixels(0), 20); // "1" on the selected cell
  EXPECT_GT(boxPixels(1), 20); // "2" on the alternate one
  EXPECT_EQ(boxPixels(2), 0);
  EXPECT_NE(screen.copy(0, 0, w, h), screen.copy(w, 0, w, h));
}

TEST_F(GridView, RowsComeFullyIntoViewAndReloadsKeepTheirOffset) {
  auto grid = Make(0x4, 0, 200);
  const int rowH = grid->calculator()->rowHeight();
  const int thumbH = grid->calculator()->thumbnailHeight();
  const int view = grid->height();
  // A row partly below the view ends at its bottom edge; one above starts at its top.
  grid->scrollBar()->setValue(0);
  const int below = (view / rowH) * rowH;
  grid->ensureThumbIsInFullView(unsigned(below));
  EXPECT_EQ(grid->scrollBar()->value(), below + thumbH - view);
  grid->scrollBar()->setValue(5 * rowH);
  grid->ensureThumbIsInFullView(unsigned(3 * rowH));
  EXPECT_EQ(grid->scrollBar()->value(), 3 * rowH);
  // A row already in full view changes nothing.
  grid->ensureThumbIsInFullView(unsigned(3 * rowH));
  EXPECT_EQ(grid->scrollBar()->value(), 3 * rowH);

  // A reload that keeps the media in the first visible row keeps its distance
  // from the top.
  grid->scrollBar()->setValue(3 * rowH + 20);
  Settle(*grid);
  const int columns = int(grid->calculator()->columns());
  PtModelMediaIdList ids;
  grid->getModelMediaIdList(ids);
  const unsigned long kept = ids[unsigned(4 * columns)]; // first cell of the second visible row
  PtModelMediaIdList fewer;
  for (unsigned i = unsigned(columns); i < ids.size(); ++i)
    fewer.push_back(ids[i]); // the first row goes: everything moves up a row
  grid->load(fewer, kReloadKeepMedia, kept, kReloadClearSelection, nullptr, true);
  EXPECT_EQ(grid->scrollBar()->value(), 2 * rowH + 20);
}
