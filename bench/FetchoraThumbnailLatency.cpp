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
#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/engine/thumbnailcache/PtImageGridLink.h"
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"
#include "fetchora/shell/ThumbnailCacheHook.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 500;
constexpr int kPictures = 20;
int kWidth = 4000;
int kHeight = 3000;
bool gCamera = false; // 24 MP pictures with EXIF thumbnails

// A camera-like picture: gradients with sensor noise, as binary PPM.
bool WritePpm(const QString& path, int seed) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(QByteArray("P6\n") + QByteArray::number(kWidth) + ' ' + QByteArray::number(kHeight) + "\n255\n");
  std::mt19937 random{static_cast<unsigned>(seed)};
  std::vector<unsigned char> row(size_t(kWidth) * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int noise = int(random() % 24) - 12;
      row[size_t(x) * 3] = static_cast<unsigned char>(std::clamp((x * 255 / kWidth + seed * 37) % 256 + noise, 0, 255));
      row[size_t(x) * 3 + 1] = static_cast<unsigned char>(std::clamp((y * 255 / kHeight + seed * 11) % 256 + noise, 0, 255));
      row[size_t(x) * 3 + 2] = static_cast<unsigned char>(std::clamp(((x + y) / 40 + seed * 5) % 256 + noise, 0, 255));
    }
    file.write(reinterpret_cast<const char*>(row.data()), qint64(row.size()));
  }
  return true;
}

// The card's DCIM folder with its 500 files, made when missing.
QString MakeCard(const QString& root) {
  const QString cardName = gCamera ? QStringLiteral("/fetchora-latency-camera-card") : QStringLiteral("/fetchora-latency-card");
  const QString folder = root + cardName + QStringLiteral("/DCIM/100TEST01");
  if (QDir(folder).entryList(QDir::Files).size() == kFiles)
    return QDir::cleanPath(root + cardName);
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString pictures = root + cardName + QStringLiteral("/pictures");
  QDir().mkpath(pictures);
  for (int p = 0; p < kPictures; ++p) {
    const QString jpeg = pictures + QStringLiteral("/P%1.JPG").arg(p);
    if (QFile::exists(jpeg))
      continue;
    const QString ppm = pictures + QStringLiteral("/P%1.ppm").arg(p);
    std::printf("making picture %d of %d with cjpeg\n", p + 1, kPictures);
    std::fflush(stdout);
    if (!WritePpm(ppm, p))
      return QString();
    QProcess cjpeg;
    cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("92"), QStringLiteral("-outfile"),
                                          jpeg, ppm});
    if (!cjpeg.waitForFinished(120000) || cjpeg.exitCode() != 0)
      return QString();
    if (gCamera) {
      // The camera's thumbnail: the picture at 160 x 120, in its EXIF.
      const QString thumb = pictures + QStringLiteral("/T%1.jpg").arg(p);
      QProcess scale;
      scale.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"),
                                            ppm + QStringLiteral(".small"), jpeg});
      if (!scale.waitForFinished(120000) || scale.exitCode() != 0)
        return QString();
      const QImage reduced = QImage(ppm + QStringLiteral(".small")).scaled(160, 120);
      if (reduced.isNull() || !reduced.save(thumb, "JPG", 80))
        return QString();
      QProcess exif;
      exif.start(QStringLiteral("exiftool"),
                 {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                  QStringLiteral("-DateTimeOriginal=2008:03:15 14:05:09"), QStringLiteral("-ThumbnailImage<=") + thumb,
                  jpeg});
      if (!exif.waitForFinished(120000) || exif.exitCode() != 0)
        return QString();
      QFile::remove(ppm + QStringLiteral(".small"));
    }
    QFile::remove(ppm);
  }
  for (int i = 0; i < kFiles; ++i) {
    const QByteArray from = QFile::encodeName(pictures + QStringLiteral("/P%1.JPG").arg(i % kPictures));
    const QByteArray to = QFile::encodeName(folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')));
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to)))
      return QString();
  }
  return QDir::cleanPath(root + cardName);
}

// The application the libraries see: the kit's test application with the
// controller of the dialog.
class BenchApplication : public FakeApplication {
public:
  IPtController* getIPtController() override { return controller; }
  CController* controller = nullptr;
};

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
  for (; argc > first && argv[first][0] == '-'; ++first) {
    if (QByteArray(argv[first]) == "-v")
      gVerbose = true;
    else if (QByteArray(argv[first]) == "-camera")
      gCamera = true;
  }
  if (gCamera) {
    kWidth = 6000;
    kHeight = 4000;
  }
  const QString root = argc > first ? QString::fromLocal8Bit(argv[first]) : QStringLiteral(KELVRA_BENCH_DIR);
  const QString card = MakeCard(root);
  if (card.isEmpty()) {
    std::fprintf(stderr, "could not make the card's pictures (is cjpeg installed?)\n");
    return 1;
  }

  // A home of its own, the plug-ins in an application folder.
  QTemporaryDir home;
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
  AppFolder folder;
  AppUtils::setApplicationPath(folder.path());
  AppUtils::initCommonSettings(nullptr);
  folder.add(KELVRA_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  folder.add(KELVRA_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));

  CController controller;
  BenchApplication app;
  app.controller = &controller;
  AppUtils::setApplicationPath(QStringLiteral(PT_TEST_PROGRAM_DIR)); // the bitmaps
  app.mPixmaps = new PtPixmaps;
  AppUtils::setApplicationPath(folder.path());
  TovikQt::setPtApplication(&app);
  Fetchora::setPtApplication(&app);
  ThumbnailCache::setPtApplication(&app);
  PtInstallImageFrontEndInGrid(true);
  PtThumbnailCacheLink::startPool(0, 1); // as with the "bg" launch argument

  QElapsedTimer idleTime;
  idleTime.start();
  const std::vector<double> idle = RoundTrips([&] { return idleTime.elapsed() >= 3000; });

  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.devType = QStringLiteral("volume");
  args.priDevId = card;
  args.targetDir = home.path() + QStringLiteral("/target");
  bool notShown = true;
  QElapsedTimer loadTime;
  loadTime.start();
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
  dialog->setAnswerForTest(0);
  dialog->resize(1024, 768);
  dialog->show();
  int direction = 1;
  const auto everyItemLoaded = [&] {
    PtVScrollQXFGridView* grid = dialog->grid();
    if (!grid || grid->getGridMediaCount() != kFiles)
      return false;
    PtModelMediaIdList shown;
    grid->getModelMediaIdList(shown);
    for (unsigned int i = 0; i < shown.size(); ++i) {
      auto* media = static_cast<PtPreviewMediaInfo*>(dialog->previewModel()->getModelMediaInfoPtr(shown[i]));
      const bool done = media && media->getThumbnailUpdated();
      if (media)
        media->DecrRefCount();
      if (!done)
        return false;
    }
    return true;
  };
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
              "end and the background pool\n", kWidth, kHeight, gCamera ? " with EXIF thumbnails" : "");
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
