// FetchoraThumbnailLatency.cpp - the GUI thread's responsiveness while the download dialog loads 500 camera JPEGs.
//
// Makes, once, a card folder of 500 JPEGs of 4000 x 3000 pixels (12 MP;
// 20 different pictures written by cjpeg from noisy gradients, each linked
// under 25 names) in the build tree; with -camera, of 6000 x 4000 pixels
// (24 MP) each carrying an EXIF thumbnail of 160 x 120 (written by
// exiftool), as a camera's files do. Then, offscreen, with the background
// pool started as the "bg" launch starts it and the image front end
// answering the grid:
//   idle     zero-delay timer round trips of the GUI thread's event loop for
//            3 s with nothing else to do;
//   loading  the same round trips from the moment the download dialog opens
//            on the card (volume source, folder sink) until the download
//            worker has made all 500 final thumbnails and the front end has
//            nothing pending, the grid being scrolled a page every 200 ms.
// A round trip is the time from posting a zero-delay timer to its firing,
// so it is the longest stretch the loop spent on anything else. The output
// is the 99th percentile and the maximum of each, against the goal of
// 16 ms and 50 ms while loading.
//
// Usage: fetchora-thumbnail-latency [-v] [-camera] [FOLDER]   (default: the build tree's bench
// folder; -v lists each round trip above 16 ms with its time)
#include "FetchoraCardBenchInternal.h"

#include "fetchora/engine/thumbnailcache/PtImageGridLink.h"
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"
#include "fetchora/shell/ThumbnailCacheHook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

constexpr int kFiles = 500;

bool gVerbose = false;

// Zero-delay timer round trips until done() answers true.
std::vector<double> RoundTrips(const std::function<bool()>& done, const std::function<void()>& tick = {}) {
  std::vector<double> trips;
  QEventLoop loop;
  QElapsedTimer posted, sinceTick, since;
  sinceTick.start();
  since.start();
  std::function<void()> next = [&] {
    trips.push_back(double(posted.nsecsElapsed()) / 1e6);
    if (gVerbose && trips.back() > 16)
      std::printf("  %8.3f s: %7.2f ms\n", since.elapsed() / 1000.0, trips.back());
    if (tick && sinceTick.elapsed() >= 200) {
      tick();
      sinceTick.restart();
    }
    if (done()) {
      loop.quit();
      return;
    }
    posted.restart();
    QTimer::singleShot(0, &loop, next);
  };
  posted.start();
  QTimer::singleShot(0, &loop, next);
  loop.exec();
  return trips;
}

void Report(const char* name, std::vector<double> trips) {
  std::sort(trips.begin(), trips.end());
  const double p99 = trips.empty() ? 0 : trips[std::min(trips.size() - 1, size_t(trips.size() * 0.99))];
  const double max = trips.empty() ? 0 : trips.back();
  std::printf("%-8s %8zu round trips   99th percentile %7.2f ms   maximum %7.2f ms\n", name, trips.size(), p99, max);
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  EngineTestApp();
  int first = 1;
  bool camera = false; // 24 MP pictures with EXIF thumbnails
  for (; argc > first && argv[first][0] == '-'; ++first) {
    if (QByteArray(argv[first]) == "-v")
      gVerbose = true;
    else if (QByteArray(argv[first]) == "-camera")
      camera = true;
  }
  cardbench::CardShape shape;
  shape.name = camera ? QStringLiteral("fetchora-latency-camera-card") : QStringLiteral("fetchora-latency-card");
  shape.files = kFiles;
  shape.pictures = 20;
  shape.width = camera ? 6000 : 4000;
  shape.height = camera ? 4000 : 3000;
  shape.camera = camera;
  const QString root = argc > first ? QString::fromLocal8Bit(argv[first]) : QString::fromLocal8Bit(KELVRA_BENCH_DIR);
  const QString card = cardbench::MakeCard(root, shape);
  if (card.isEmpty()) {
    std::fprintf(stderr, "could not make the card's pictures (are cjpeg, djpeg and exiftool installed?)\n");
    return 1;
  }

  cardbench::DialogSurroundings surroundings;
  ThumbnailCache::setPtApplication(&surroundings.app());
  PtInstallImageFrontEndInGrid(true);
  PtThumbnailCacheLink::startPool(0, 1); // as with the "bg" launch argument

  QElapsedTimer idleTime;
  idleTime.start();
  const std::vector<double> idle = RoundTrips([&] { return idleTime.elapsed() >= 3000; });

  QElapsedTimer loadTime;
  loadTime.start();
  std::unique_ptr<DoDidirIrazav> dialog = surroundings.openDialog(card);
  int direction = 1;
  cardbench::ThumbnailsDone everyItemLoaded(*dialog, kFiles);
  // Looked at every 100 ms, so that the check itself does not load the loop.
  QElapsedTimer sinceCheck;
  sinceCheck.start();
  bool loaded = false;
  const auto allLoaded = [&] {
    if (!loaded && sinceCheck.elapsed() >= 100) {
      loaded = everyItemLoaded();
      sinceCheck.restart();
    }
    return loaded;
  };
  const std::vector<double> loading = RoundTrips(
      [&] { return allLoaded() || loadTime.elapsed() > 20 * 60 * 1000; },
      [&] {
        // A page down (or up at the ends) makes the grid ask for more pictures.
        PtScrollBar* bar = dialog->grid() ? dialog->grid()->scrollBar() : nullptr;
        if (!bar)
          return;
        if (bar->value() >= bar->maximum())
          direction = -1;
        else if (bar->value() <= bar->minimum())
          direction = 1;
        bar->setValue(bar->value() + direction * bar->pageStep());
      });
  const double seconds = loadTime.elapsed() / 1000.0;

  std::printf("fetchora thumbnail latency: 500 JPEGs of %d x %d%s through the download worker, the image front "
              "end and the background pool\n", shape.width, shape.height, camera ? " with EXIF thumbnails" : "");
  Report("idle", idle);
  Report("loading", loading);
  std::printf("loading took %.1f s%s; goal while loading: 99th percentile <= 16 ms, maximum <= 50 ms\n", seconds,
              allLoaded() ? "" : " (stopped before every thumbnail was made)");

  dialog.reset();
  PtThumbnailCacheLink::stopPool();
  PtInstallImageFrontEndInGrid(false);
  ThumbnailCache::setPtApplication(nullptr);
  return 0;
}
