// GridScrollCompare.cpp - a window's grid of thumbnails scrolled beside a QListView in icon mode.
//
// Both sides are 1200 x 800 windows showing 10,000 cells, each a 160 x 120
// pixmap (one of a pool of 16 generated pictures) with its name below, in
// cells of 168 x 148. Each side takes 1,000 scroll steps of 40 pixels down,
// and every step reaches the screen before the next begins: ours scrolls
// its pane through the framework (CView::ScrollTo, with its scroll bar) and
// runs the window's update, as the main loop does before it waits; the list
// view's scroll bar is set and Qt's posted events run (the repaint and the
// flush of the scrolled area). Then both make a round trip to the X server,
// so that the server has drawn what was sent. Each side runs three times,
// alternating; the best run counts.
//
// Then a full repaint of each (ours: the whole pane invalidated and
// updated; the list: its viewport), 100 times at one position, best of
// three. Last, the two ways a port's pixels could reach the window's
// image, for a window-sized flush: rows of native words copied (how ports
// keep them), against bytes A, R, G, B swapped pixel by pixel with a
// separate image per port (a 1200 x 800 premultiplied layer, transparent
// but for strips where the names are) composited over the result; and our
// window's whole flush, presented.
//
// Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 2560x900x24" taskset -c 2-7 build/release/bench/grid-scroll-compare
// (the windows stand side by side). Without one it runs on Qt's offscreen
// platform, where presenting is a copy into memory.
//
// Usage: grid-scroll-compare [ours|reference]
// With a side named, only that side runs, once (for a profiler).
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "framework/windows/CDocumentWindow.h"
#include "platform/loop/PlatLoop.h"
#include "tools/GridDemoPane.h"

using namespace Tarvo;

namespace {

constexpr int kCells = 10000;
constexpr int kSteps = 1000;
constexpr int kStep = 40;
constexpr int kRepaints = 100;

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Waits until the X server has handled everything sent so far.
void Sync() {
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    if (xcb_connection_t* c = x11->connection())
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

/// The pool picture as a QImage, the same pixels as the pane's pixmap.
QImage PoolImage(int n) {
  const auto pixmap = griddemo::Picture(n);
  QImage image(griddemo::kThumbWidth, griddemo::kThumbHeight, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      uint8_t c[3];
      for (int p = 0; p < 3; ++p)
        c[p] = pixmap->Base()[p * pixmap->GetPlaneBytes() + y * pixmap->GetRowBytes() + x];
      row[x] = qRgb(c[0], c[1], c[2]);
    }
  }
  return image;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  plat::InitEventLoop(argc, argv, true);
  const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const bool runOurs = only.isEmpty() || only == QLatin1String("ours");
  const bool runReference = only.isEmpty() || only == QLatin1String("reference");

  // Ours.
  CDocumentWindow window(nullptr, CFlags<unsigned long>(kWin_CanTarget),
                         CWindowState(kWinState_Normal, CRectL(0, 0, 1200, 800)), CObjID());
  window.BuildWindow();
  auto* scroller =
      new CScroller(window, CRectL(0, 0, 1200, 800), kView_NoOptions, kBind_Sizeable, CObjID(1),
                    CRectL(), kScroller_YBar, kFrameEmpty, kScrollbarStyle_Kelvra);
  auto* pane = new griddemo::GridDemoPane(*scroller, scroller->Interior(0), kCells, CObjID(2));
  if (runOurs) {
    window.Open();
    window.Move(CPointL(0, 0));
  }

  // The reference.
  QStandardItemModel items;
  std::vector<QIcon> icons;
  for (int i = 0; i < griddemo::kPool; ++i)
    icons.emplace_back(QPixmap::fromImage(PoolImage(i)));
  for (int i = 0; i < kCells; ++i) {
    const CString name = griddemo::CellName(i);
    items.appendRow(
        new QStandardItem(icons[size_t(i % griddemo::kPool)],
                          QString::fromUtf8(reinterpret_cast<const char*>(name.UTF8Bytes()),
                                            static_cast<qsizetype>(name.Bytes()))));
  }
  QListView list;
  list.setViewMode(QListView::IconMode);
  list.setIconSize(QSize(griddemo::kThumbWidth, griddemo::kThumbHeight));
  list.setGridSize(QSize(griddemo::kCellWidth, griddemo::kCellHeight));
  list.setUniformItemSizes(true);
  list.setResizeMode(QListView::Adjust);
  list.setMovement(QListView::Static);
  list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list.setModel(&items);
  list.setGeometry(1220, 0, 1200, 800);
  if (runReference) {
    list.show();
    list.doItemsLayout();
  }
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  window.UpdateAll();
  Sync();
  QScrollBar* bar = list.verticalScrollBar();

  const auto oursRun = [&] {
    pane->ScrollTo(CPointL(0, 0), true, false);
    window.UpdateAll();
    QCoreApplication::processEvents();
    Sync();
    return Seconds([&] {
      for (int i = 0; i < kSteps; ++i) {
        pane->ScrollTo(pane->GetScrollPosition() + CPointL(0, kStep), true, false);
        window.UpdateAll();
        QCoreApplication::processEvents();
        Sync();
      }
    });
  };
  const auto referenceRun = [&] {
    bar->setValue(0);
    QCoreApplication::processEvents();
    Sync();
    return Seconds([&] {
      for (int i = 0; i < kSteps; ++i) {
        bar->setValue(bar->value() + kStep);
        QCoreApplication::processEvents();
        Sync();
      }
    });
  };
  double ours = 1e30, reference = 1e30;
  for (int round = 0; round < (only.isEmpty() ? 3 : 1); ++round) {
    if (runOurs)
      ours = std::min(ours, oursRun());
    if (runReference)
      reference = std::min(reference, referenceRun());
  }

  // Full repaints.
  double oursFull = 1e30, referenceFull = 1e30;
  for (int round = 0; round < 3; ++round) {
    if (runOurs)
      oursFull = std::min(oursFull, Seconds([&] {
                            for (int i = 0; i < kRepaints; ++i) {
                              pane->InvalidateView();
                              window.UpdateAll();
                              Sync();
                            }
                          }));
    if (runReference)
      referenceFull = std::min(referenceFull, Seconds([&] {
                                 for (int i = 0; i < kRepaints; ++i) {
                                   list.viewport()->update();
                                   QCoreApplication::processEvents();
                                   Sync();
                                 }
                               }));
  }

  // What a separate image per port would add to every step's flush.
  QImage screen(1200, 800, QImage::Format_RGB32);
  screen.fill(Qt::white);
  QImage layer(1200, 800, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    // What a port might hold there: half-transparent strips where the
    // names are.
    QPainter p(&layer);
    for (int y = 127; y < 800; y += griddemo::kCellHeight)
      p.fillRect(0, y, 1200, 18, QColor(0, 0, 0, 128));
  }
  const double composite = Seconds([&] {
    for (int i = 0; i < kSteps; ++i) {
      QPainter p(&screen);
      p.drawImage(0, 0, layer);
    }
  });
  // What a flush of the whole window costs in its copy into the window's
  // image: rows of native words (as ports keep them) against pixels kept as
  // the bytes A, R, G, B and swapped into words one by one.
  constexpr int kW = 1200, kH = 800;
  std::vector<uint32_t> words(size_t(kW) * kH, 0xFF336699u);
  std::vector<uint8_t> bytes(size_t(kW) * kH * 4, 0x66);
  uchar* bits = screen.bits();
  const qsizetype line = screen.bytesPerLine();
  const double copyRows = Seconds([&] {
    for (int i = 0; i < kSteps; ++i)
      for (int y = 0; y < kH; ++y)
        std::memcpy(bits + y * line, &words[size_t(y) * kW], size_t(kW) * 4);
  });
  const double swapPixels = Seconds([&] {
    for (int i = 0; i < kSteps; ++i)
      for (int y = 0; y < kH; ++y) {
        const uint8_t* src = &bytes[size_t(y) * kW * 4];
        auto* dst = reinterpret_cast<uint32_t*>(bits + y * line);
        for (int x = 0; x < kW; ++x, src += 4)
          dst[x] = 0xFF000000u | uint32_t(src[1]) << 16 | uint32_t(src[2]) << 8 | src[3];
      }
  });
  // The whole flush of our window, presented.
  double flush = 0;
  if (runOurs)
    flush = Seconds([&] {
      for (int i = 0; i < kRepaints; ++i) {
        window.WindowPort().FlushPortBuffer();
        Sync();
      }
    });

  std::printf("platform %s; %d cells, %d steps of %d px (1200 x 800, cells 168 x 148)\n",
              qPrintable(QGuiApplication::platformName()), kCells, kSteps, kStep);
  if (runOurs)
    std::printf("  ours       %8.3f ms per step, %8.3f ms per full repaint (end at %d px)\n",
                ours * 1000 / kSteps, oursFull * 1000 / kRepaints, pane->GetScrollPosition().y);
  if (runReference)
    std::printf("  QListView  %8.3f ms per step, %8.3f ms per full repaint (end at %d px)\n",
                reference * 1000 / kSteps, referenceFull * 1000 / kRepaints, bar->value());
  if (runOurs && runReference)
    std::printf("  ratio      %8.3f per step, %8.3f per full repaint\n", ours / reference,
                oursFull / referenceFull);
  std::printf("  a window-sized flush's copy: rows of words %.3f ms, bytes A, R, G, B swapped "
              "%.3f ms; a per-port layer composited over it %.3f ms\n",
              copyRows * 1000 / kSteps, swapPixels * 1000 / kSteps, composite * 1000 / kSteps);
  if (runOurs)
    std::printf("  our whole window flushed and presented: %.3f ms\n", flush * 1000 / kRepaints);
  window.Hide();
  return 0;
}
