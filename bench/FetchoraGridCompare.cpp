// FetchoraGridCompare.cpp - the download program's thumbnail grid beside a QListView in icon mode.
//
// Both views are 1024 x 768 and show 10,000 media whose 160 x 120
// thumbnails come from a pool of 16 generated pictures. Each side takes the
// same 1,000 scroll steps - 400 lines down, 200 pages down and back up, and
// a thumb drag of 400 even steps over the whole range - and repaints after
// every step, offscreen. The grid runs with the download dialog's flags
// (attributes 0x200, display flags 0x34980, thumbnail size 160); the list
// view with the same icon size, uniform item sizes and the file names as
// texts. Each repaint covers the whole widget on both sides, its scroll bar
// included (the grid's repaint always draws its own scroll bar, so the
// list's viewport alone would leave the reference a part of the work). Each
// side runs three times, alternating; the best run counts. The
// output is the time per repaint of each and their ratio (below 1: ours is
// faster).
//
// Usage: fetchora-grid-compare [ours|reference]
// With a side named, only that side runs, once (for a profiler).
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/tests/GridTestSupport.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMedia = 10000;
constexpr int kPool = 16;
constexpr int kSteps = 1000;

// The same 1,000 values for a scroll bar of the given range and steps.
std::vector<int> Steps(int maximum, int line, int page) {
  std::vector<int> values;
  int v = 0;
  for (int i = 0; i < 400; ++i)
    values.push_back(v = std::min(v + line, maximum));
  for (int i = 0; i < 100; ++i)
    values.push_back(v = std::min(v + page, maximum));
  for (int i = 0; i < 100; ++i)
    values.push_back(v = std::max(v - page, 0));
  for (int i = 1; i <= 400; ++i)
    values.push_back(int(static_cast<long long>(maximum) * i / 400));
  return values;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QImage Picture(int n) {
  QImage image(160, 120, QImage::Format_RGB888);
  image.fill(QColor::fromHsv((n * 360 / kPool) % 360, 120, 220));
  return image;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  FakeApplication& base = TestApp();
  GridApplication app;
  app.mPixmaps = base.mPixmaps;
  FakeModel model;
  app.mController.addIPtModel(&model, 1);
  TovikQt::setPtApplication(&app);

  std::vector<PtPixmap> pool(kPool);
  for (int i = 0; i < kPool; ++i)
    pool[i].convertFromImage(Picture(i));
  PtModelMediaIdList ids;
  for (int id = 1; id <= kMedia; ++id) {
    FakeMedia* media = model.add(unsigned(id));
    media->mThumbnail = pool[id % kPool];
    media->mName = QStringLiteral("IMG_%1.JPG").arg(id, 4, 10, QLatin1Char('0'));
    ids.push_back(unsigned(id));
  }

  // Ours.
  PtVScrollGridView grid(nullptr, &app.mController, 160, 0x200, 0x34980, 0, 1);
  grid.resize(1024, 768);
  grid.show();
  grid.load(ids, kReloadTop, 0, kReloadClearSelection, nullptr, false);
  grid.repaint();
  QScrollBar* gridBar = grid.scrollBar();
  const std::vector<int> gridSteps =
      Steps(gridBar->maximum(), gridBar->singleStep(), gridBar->pageStep());

  // The reference.
  QStandardItemModel items;
  std::vector<QIcon> icons;
  for (int i = 0; i < kPool; ++i)
    icons.emplace_back(QPixmap::fromImage(Picture(i)));
  for (int id = 1; id <= kMedia; ++id)
    items.appendRow(new QStandardItem(
        icons[size_t(id % kPool)], QStringLiteral("IMG_%1.JPG").arg(id, 4, 10, QLatin1Char('0'))));
  QListView list;
  list.setViewMode(QListView::IconMode);
  list.setIconSize(QSize(160, 120));
  list.setUniformItemSizes(true);
  list.setResizeMode(QListView::Adjust);
  list.setMovement(QListView::Static);
  list.setModel(&items);
  list.resize(1024, 768);
  list.show();
  list.doItemsLayout();
  QCoreApplication::processEvents();
  list.repaint();
  QScrollBar* listBar = list.verticalScrollBar();
  const std::vector<int> listSteps =
      Steps(listBar->maximum(), listBar->singleStep(), listBar->pageStep());

  const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const bool runOurs = only.isEmpty() || only == QLatin1String("ours");
  const bool runReference = only.isEmpty() || only == QLatin1String("reference");
  // The best of the rounds of one view: from the top, a repaint per step.
  const auto scroll = [](QScrollBar* bar, QWidget& view, const std::vector<int>& steps) {
    bar->setValue(0);
    view.repaint();
    return Seconds([&] {
      for (int v : steps) {
        bar->setValue(v);
        view.repaint();
      }
    });
  };
  double ours = 1e30, reference = 1e30;
  for (int round = 0; round < (only.isEmpty() ? 3 : 1); ++round) {
    if (runOurs)
      ours = std::min(ours, scroll(gridBar, grid, gridSteps));
    if (runReference)
      reference = std::min(reference, scroll(listBar, list, listSteps));
  }
  std::printf("scroll ranges: ours 0..%d, QListView 0..%d\n", gridBar->maximum(),
              listBar->maximum());
  std::printf("grid of %d media, %d scroll steps with a repaint each (1024 x 768, size 160)\n",
              kMedia, kSteps);
  if (runOurs)
    std::printf("  ours       %8.3f ms per repaint\n", ours * 1000 / kSteps);
  if (runReference)
    std::printf("  QListView  %8.3f ms per repaint\n", reference * 1000 / kSteps);
  if (runOurs && runReference)
    std::printf("  ratio      %8.3f\n", ours / reference);
  return 0;
}
