// ContentScrollCompare.cpp - the browser window's content pane scrolled and
// first painted, beside a QListView in icon mode.
//
// Ours: a browser window (1200 x 800, the default workspace with its
// panels, over a started core with its cache database in a private home)
// on a folder of 10,000 JPEG files (made once in bench/content-scroll-files),
// in the thumbnails view at size 128 with names, labels and ratings shown;
// each file carries a rating, a label and raw-converter settings with a crop
// (two badges). The thumbnail quality is "draft", so that no previews are
// made and the cells show their thumbnails. Once the core has read the
// folder, every item's thumbnail is one of 16 deterministic 160 x 120
// pictures placed in memory in its thumbnail infoset (marked high quality),
// and a warm-up pass over the scrolled range lets the core read the labels
// and ratings of the cells shown there. The node cache's limit is raised
// above the folder's size, so that the folder's children (and with them the
// pictures in memory) are not trimmed while the window shows the empty
// folder between first paints: the first paint is that of a folder whose
// thumbnails are in memory, as the goal asks.
//
// The reference: a QListView in icon mode (uniform item sizes, icon size
// 128, static movement) over a QStandardItemModel of the same names and the
// same 16 pictures as QPixmaps, the size of our pane's view, with the grid
// of our cells (so that both show the same cells).
//
// Scrolling: 1,000 steps of 40 pixels down, each followed by the update
// that paints into the window's backing image (ours: ScrollTo and the
// window's UpdateAll; the reference: verticalScrollBar()->setValue and
// viewport()->repaint()); the time of each step, median and 95th
// percentile over three runs of each side, alternating.
//
// First paint: ours from the moment the window hands the first batch of
// the folder's children to the pane's adapter to the end of the pane's
// first draw in which every visible cell drew its thumbnail (no
// placeholder), the main loop's work run in between as the program runs
// it; also from the window's load start (before it reads the folder's
// children) and until the main loop runs again (every cell made). The
// reference from setModel to the end of its first viewport repaint. Five
// runs each, the median counts.
//
// Goals: a step at or below the reference (ratio <= 1) and a first paint
// under one frame (16 ms).
//
// Run it on the release build:
//   taskset -c 4-7 build/release/bench/content-scroll
// It runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// Usage: content-scroll [COUNT [ours|paint]]  (COUNT files, default 10,000)
// With "ours" only our scrolling runs, with "paint" only our first paint,
// twenty times, for a profiler to attach to once "profile" is printed.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/PaneLoading.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "bench/BenchEvents.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/fs/FileSystemExtension.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetValue.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ExtensionLayer.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "formats/pixels/Pixels.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CSystemTime.h"
#include "platform/loop/PlatLoop.h"
#include "tools/testing/PrivateTestFolder.h"

namespace fs = std::filesystem;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;
using benchevents::RunUntil;
using benchevents::WaitForIdleCore;

namespace {

constexpr int kSteps = 1000;
constexpr int kStep = 40;
constexpr int kScrollRuns = 3;
constexpr int kPaintRuns = 5;
constexpr int kPool = 16;
constexpr int kPictureWidth = 160, kPictureHeight = 120;
constexpr int kThumbnailSize = 128;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Pool picture n: bands and a disc whose colours depend on n.
QImage Picture(int n) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  QPainter p(&image);
  for (int y = 0; y < kPictureHeight; y += 8)
    p.fillRect(0, y, kPictureWidth, 8, QColor::fromHsv((n * 23 + y) % 360, 120, 90 + y));
  p.setBrush(QColor::fromHsv((n * 47) % 360, 200, 230));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(30 + n * 6, 60), 26, 26);
  return image;
}

/// The name of item n.
std::string ItemName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%05d.jpg", n);
  return name;
}

/// The JPEG of pool picture n % 16 with an XMP packet: rating n % 6,
/// label (n % 5) + 1, raw-converter settings and a crop.
QByteArray PhotoFile(int n) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  Picture(n % kPool).save(&buffer, "JPG", 85);
  static const char* const kLabels[5] = {"Select", "Second", "Approved", "Review", "To Do"};
  const QByteArray packet =
      QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                        "xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" xmp:Rating=\"") +
      QByteArray::number(n % 6) + "\" xmp:Label=\"" + kLabels[n % 5] +
      "\" crs:HasSettings=\"True\" crs:HasCrop=\"True\"/></rdf:RDF></x:xmpmeta>"
      "<?xpacket end=\"w\"?>";
  const QByteArray body = QByteArrayLiteral("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
  const int length = int(body.size()) + 2;
  QByteArray app1("\xFF\xE1", 2);
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  app1 += body;
  jpeg.insert(2, app1); // after the start-of-image marker
  return jpeg;
}

/// The folder of count photos, made when it holds fewer.
std::string PhotoFolder(int count) {
  const std::string folder =
      std::string(KELVRA_BENCH_DIR) + "/content-scroll-files/" + std::to_string(count);
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    const std::string path = folder + "/" + ItemName(i);
    if (fs::exists(path))
      continue;
    const QByteArray bytes = PhotoFile(i);
    std::ofstream(path + ".part", std::ios::binary).write(bytes.constData(), bytes.size());
    fs::rename(path + ".part", path);
  }
  return folder;
}

/// The pool picture as the pixels a thumbnail infoset holds.
boost::shared_ptr<Velmira::Pixels> PoolPixels(const QImage& image) {
  auto pixels = Velmira::Pixels::Make(kPictureWidth, kPictureHeight, false, Velmira::kRGB,
                                      Velmira::Pixels::kChunky, false, 3, true);
  for (int y = 0; y < kPictureHeight; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uint8_t* out = pixels->Base() + size_t(y) * pixels->rowBytes;
    for (int x = 0; x < kPictureWidth; ++x) {
      out[x * 3] = uint8_t(qRed(in[x]));
      out[x * 3 + 1] = uint8_t(qGreen(in[x]));
      out[x * 3 + 2] = uint8_t(qBlue(in[x]));
    }
  }
  return pixels;
}


struct Figures {
  double median = 0, p95 = 0;
};

Figures Summarize(std::vector<double> samples) {
  Figures f;
  if (samples.empty())
    return f;
  std::sort(samples.begin(), samples.end());
  f.median = samples[samples.size() / 2];
  f.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
  return f;
}

} // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const std::string only = argc > 2 ? argv[2] : "";
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = kelvra_testing::EnterPrivateTestFolder();
  if (home.empty())
    return 1;
  const std::string empty = home + "/empty";
  fs::create_directories(empty);

  QApplication qapp(argc, argv);
  plat::InitEventLoop(argc, argv, true);
  const std::string photos = PhotoFolder(count);

  // Ours.
  Tarvo::YvoRegisterClasses();
  KelvraUI::PApplication app("com.tovik.Kelvra.ContentScroll");
  app.Services().SetWorkspaces(&KelvraUI::GetBrowserWorkspaces());
  app.Initialize();
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraCore::SetNodeLimit(std::max(KelvraCore::GetNodeLimit(), 2 * count + 1000));
  KelvraUI::PPreferences* prefs = KelvraUI::GetPreferences();
  prefs->SetLong(KelvraUI::PaneLayout::GetThumbnailSizePrefKey(KelvraUI::BrowserPane::kThumbnailView),
                 kThumbnailSize);
  prefs->SetShowName(true, true);
  prefs->SetShowLabels(true, true);
  // Thumbnails only: no preview is made, so the cells draw the thumbnails
  // placed in memory below.
  prefs->SetThumbnailQuality(CString("draft"), true);

  auto node = [](const std::string& path) {
    return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
  };
  auto* document =
      new KelvraUI::BrowserDocument(app.Services(), KelvraCore::NodeList{node(empty)}, 0);
  document->Open();
  KelvraUI::BrowserWindow* window = document->GetWindow();
  window->PositionFrame(CRectL(0, 0, 1200, 800));
  KelvraUI::BrowserPane* pane =
      window->GetNodeAdapter() != nullptr ? window->GetNodeAdapter()->GetBrowserPane() : nullptr;
  if (pane == nullptr) {
    std::fprintf(stderr, "content-scroll: the window has no content pane\n");
    return 1;
  }
  const auto open = [&](const std::string& path, long expected) {
    document->SetPath(KelvraCore::NodeList{node(path)}, false);
    return RunUntil([&] { return pane->GetShownCellCount() == expected && !window->IsBusy(); },
                    900);
  };
  if (!open(photos, count)) {
    std::fprintf(stderr, "content-scroll: the pane never showed the folder (%d of %d cells)\n",
                 pane->GetShownCellCount(), count);
    return 1;
  }
  if (pane->GetThumbnailSize() != kThumbnailSize)
    pane->Layout().SetThumbnailSizeKeepingFocus(kThumbnailSize, true);
  WaitForIdleCore(900);

  // The pictures placed in memory, as the cache would hold them.
  std::vector<QImage> pool;
  std::vector<boost::shared_ptr<Velmira::Pixels>> poolPixels;
  for (int i = 0; i < kPool; ++i) {
    pool.push_back(Picture(i));
    poolPixels.push_back(PoolPixels(pool.back()));
  }
  const auto placePictures = [&] {
    int placed = 0;
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i) {
      KelvraUI::BrowserCell* cell = pane->GetShownCell(i);
      const auto element = cell && cell->GetNode() ? cell->GetNode()->GetCacheElement() : nullptr;
      const auto thumbnail = element ? element->GetThumbnailInfoset() : nullptr;
      if (!thumbnail)
        continue;
      const std::string name = cell->GetNode()->GetName().UTF8String();
      thumbnail->SetPixels(poolPixels[size_t(std::atoi(name.c_str() + 4) % kPool)]);
      thumbnail->AddFlags(0x20000); // high quality
      thumbnail->SetStatus(KelvraCore::kStatusGood);
      ++placed;
    }
    pane->ReleaseAllCellImages();
    return placed;
  };
  const int placed = placePictures();
  // The folder's nodes stay in memory with their pictures while the pane
  // lets go of its cells between first paints.
  KelvraCore::NodeList keep;
  pane->GetAllNodes(keep);

  const auto oursScroll = [&](std::vector<double>* samples) {
    pane->ScrollTo(CPointL(0, 0), true, false);
    window->UpdateAll();
    for (int i = 0; i < kSteps; ++i) {
      const auto start = Clock::now();
      pane->ScrollTo(pane->GetScrollPosition() + CPointL(0, kStep), true, false);
      window->UpdateAll();
      if (samples != nullptr)
        samples->push_back(Since(start));
    }
  };
  // The warm-up: the cells of the scrolled range ask for their labels and
  // ratings; the core answers before anything is timed.
  oursScroll(nullptr);
  WaitForIdleCore(300);
  RunUntil([&] { return !pane->IsScrolling(); }, 5);

  if (only == "ours") {
    std::fprintf(stderr, "profile\n");
    std::vector<double> samples;
    for (int run = 0; run < 20; ++run)
      oursScroll(&samples);
    const Figures f = Summarize(samples);
    std::printf("ours %.3f ms per step (median), %.3f ms (95th percentile)\n", f.median * 1000,
                f.p95 * 1000);
    std::fflush(stdout);
    kelvra_testing::RemoveTree(home);
    std::_Exit(0);
  }

  // Whether every visible cell has drawn its picture.
  const auto allDrawn = [&] {
    long first = 0, end = 0, total = 0;
    pane->GetVisibleCellRange(first, end, total);
    if (end <= first)
      return false;
    for (long i = first; i < end; ++i) {
      KelvraUI::BrowserCell* cell = pane->GetShownCell(i);
      if (cell == nullptr || !cell->IsDrawn())
        return false;
    }
    return true;
  };
  // The first paint ends when the pane's first draw with every visible
  // thumbnail ends (it may draw while it still makes the other cells); the
  // main loop runs again when the window's work for the folder is done.
  struct FirstPaint {
    double paint = -1, loop = -1, fromWindow = -1;
  };
  const auto oursFirstPaint = [&] {
    open(empty, 0);
    window->UpdateAll();
    document->SetPath(KelvraCore::NodeList{node(photos)}, false);
    FirstPaint f;
    const bool done = RunUntil([&] {
      window->UpdateAll();
      return pane->GetShownCellCount() > 0 && allDrawn();
    }, 60);
    const double end = Tarvo::CSystemTime::Now().Seconds();
    if (done) {
      // From the hand-over of the first batch; the window's load start is
      // before it asks the folder for its children.
      const double start = pane->Loading().GetFirstBatchTime(),
                   drawn = pane->Loading().GetFirstCompleteDrawTime();
      f.loop = end - start;
      f.paint = drawn > 0 ? drawn - start : f.loop;
      f.fromWindow = (drawn > 0 ? drawn : end) - pane->GetLoadStartTime();
    }
    RunUntil([&] { return pane->GetShownCellCount() == count && !window->IsBusy(); });
    return f;
  };
  if (only == "paint") {
    std::fprintf(stderr, "profile\n");
    std::vector<double> samples, loops, windows;
    for (int run = 0; run < 20; ++run) {
      const FirstPaint f = oursFirstPaint();
      samples.push_back(f.paint);
      loops.push_back(f.loop);
      windows.push_back(f.fromWindow);
    }
    std::printf("ours first paint %.3f ms (median; %.3f ms from the window's load start), main "
                "loop again after %.3f ms\n",
                Summarize(samples).median * 1000, Summarize(windows).median * 1000,
                Summarize(loops).median * 1000);
    std::fflush(stdout);
    kelvra_testing::RemoveTree(home);
    std::_Exit(0);
  }

  // The reference, the size of our pane's view, with the grid of our cells.
  CRectL view;
  pane->GetView(view);
  const CPointL cell = pane->ActualCellSize();
  const CPointL gap = pane->CellSpacing();
  QStandardItemModel items;
  {
    std::vector<QIcon> icons;
    for (const QImage& image : pool)
      icons.emplace_back(QPixmap::fromImage(image));
    for (int i = 0; i < count; ++i)
      items.appendRow(new QStandardItem(icons[size_t(i % kPool)], QString::fromStdString(ItemName(i))));
  }
  QListView list;
  list.setViewMode(QListView::IconMode);
  list.setIconSize(QSize(kThumbnailSize, kThumbnailSize));
  list.setGridSize(QSize(cell.x + gap.x, cell.y + gap.y));
  list.setUniformItemSizes(true);
  list.setResizeMode(QListView::Adjust);
  list.setMovement(QListView::Static);
  list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list.setFrameShape(QFrame::NoFrame);
  list.setModel(&items);
  list.resize(view.Width() + list.verticalScrollBar()->sizeHint().width(), view.Height());
  list.show();
  for (int i = 0; i < 20; ++i)
    QCoreApplication::processEvents();
  QScrollBar* bar = list.verticalScrollBar();
  const auto referenceScroll = [&](std::vector<double>& samples) {
    bar->setValue(0);
    list.viewport()->repaint();
    for (int i = 0; i < kSteps; ++i) {
      const auto start = Clock::now();
      bar->setValue(bar->value() + kStep);
      list.viewport()->repaint();
      samples.push_back(Since(start));
    }
  };
  const auto referenceFirstPaint = [&] {
    list.setModel(nullptr);
    list.viewport()->repaint();
    QCoreApplication::processEvents();
    const auto start = Clock::now();
    list.setModel(&items);
    list.viewport()->repaint();
    return Since(start);
  };

  std::vector<double> ours, reference;
  for (int run = 0; run < kScrollRuns; ++run) {
    oursScroll(&ours);
    referenceScroll(reference);
  }
  const int oursEnd = pane->GetScrollPosition().y, referenceEnd = bar->value();
  std::vector<double> oursPaint, oursLoop, oursWindow, referencePaint;
  for (int run = 0; run < kPaintRuns; ++run) {
    const FirstPaint f = oursFirstPaint();
    oursPaint.push_back(f.paint);
    oursLoop.push_back(f.loop);
    oursWindow.push_back(f.fromWindow);
    referencePaint.push_back(referenceFirstPaint());
  }
  const Figures o = Summarize(ours), r = Summarize(reference);
  const Figures op = Summarize(oursPaint), ol = Summarize(oursLoop), ow = Summarize(oursWindow),
                rp = Summarize(referencePaint);

  std::printf("platform %s; %d JPEG files in %s, %d thumbnails placed in memory\n",
              qPrintable(QGuiApplication::platformName()), count, photos.c_str(), placed);
  std::printf("  pane view %d x %d, cells %d x %d, size %d; %d steps of %d px, %d runs\n",
              view.Width(), view.Height(), cell.x, cell.y, pane->GetThumbnailSize(), kSteps, kStep,
              kScrollRuns);
  std::printf("  ours       %8.3f ms per step (median), %8.3f ms (95th percentile), end at %d px\n",
              o.median * 1000, o.p95 * 1000, oursEnd);
  std::printf("  QListView  %8.3f ms per step (median), %8.3f ms (95th percentile), end at %d px\n",
              r.median * 1000, r.p95 * 1000, referenceEnd);
  std::printf("  ratio      %8.3f (median), %8.3f (95th percentile); goal <= 1\n",
              o.median / r.median, o.p95 / r.p95);
  if (op.median < 0)
    std::printf("  first paint: ours never drew every visible thumbnail\n");
  else
    std::printf("  first paint (median of %d): ours %.3f ms, QListView %.3f ms, ratio %.3f; "
                "goal under 16 ms\n",
                kPaintRuns, op.median * 1000, rp.median * 1000, op.median / rp.median);
  if (op.median >= 0)
    std::printf("  ours: %.3f ms from the window's load start (its children read first); the "
                "main loop runs again %.3f ms after the hand-over (every cell made)\n",
                ow.median * 1000, ol.median * 1000);
  std::fflush(stdout);
  kelvra_testing::RemoveTree(home);
  std::_Exit(0);
}
