// FetchoraThumbnailThroughput.cpp - how long the download dialog takes to show the final thumbnails of a full card.
//
// Makes, once, a card folder of 2,000 JPEGs of 6000 x 4000 pixels (24 MP; 8
// different pictures written by cjpeg from noisy gradients, each linked under
// 250 names) in the build tree, each carrying an EXIF thumbnail of 160 x 120
// (written by exiftool), as a camera's files do; with -plain, the same
// pictures without thumbnails. Then, in one run:
//   ours       from the moment the download dialog opens on the card (volume
//              source, offscreen) until every item holds its final thumbnail;
//   floor      (camera files) each file's embedded thumbnail read with
//              libexiv2 and decoded with libjpeg-turbo, in one loop on one
//              core: the work itself, with no program around it;
//   vips       (-plain) vipsthumbnail making a 160 x 120 thumbnail of every
//              file.
// The goals: ours <= 1.5 x the floor and under 10 s on 2 cores for the camera
// files; ours <= 0.5 x vipsthumbnail's time without embedded thumbnails.
//
// Usage: fetchora-thumbnail-throughput [-plain] [-cores N] [-files N] [FOLDER]
//   (default: the build tree's bench folder; -cores pins the process, and the
//   references, to the first N processors)
#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace {

int gFiles = 2000;
constexpr int kPictures = 8;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
bool gPlain = false;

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

bool Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The card's DCIM folder with its files, made when missing.
QString MakeCard(const QString& root) {
  const QString cardName = (gPlain ? QStringLiteral("/fetchora-throughput-plain-card-")
                                   : QStringLiteral("/fetchora-throughput-camera-card-")) + QString::number(gFiles);
  const QString card = QDir::cleanPath(root + cardName);
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  if (QDir(folder).entryList(QDir::Files).size() == gFiles)
    return card;
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString pictures = root + QStringLiteral("/fetchora-throughput-pictures");
  QDir().mkpath(pictures);
  for (int p = 0; p < kPictures; ++p) {
    const QString jpeg = pictures + QStringLiteral("/P%1.JPG").arg(p);
    const QString camera = pictures + QStringLiteral("/C%1.JPG").arg(p);
    if (QFile::exists(jpeg) && QFile::exists(camera))
      continue;
    const QString ppm = pictures + QStringLiteral("/P%1.ppm").arg(p);
    std::printf("making picture %d of %d\n", p + 1, kPictures);
    std::fflush(stdout);
    if (!WritePpm(ppm, p) ||
        !Run(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("92"), QStringLiteral("-outfile"), jpeg, ppm}))
      return QString();
    // The camera's thumbnail: the picture at 160 x 120, in its EXIF.
    const QString small = ppm + QStringLiteral(".small");
    const QString thumb = pictures + QStringLiteral("/T%1.jpg").arg(p);
    if (!Run(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"), small, jpeg}))
      return QString();
    const QImage reduced = QImage(small).scaled(160, 120);
    if (reduced.isNull() || !reduced.save(thumb, "JPG", 80) || !QFile::copy(jpeg, camera) ||
        !Run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                          QStringLiteral("-DateTimeOriginal=2008:03:15 14:05:09"),
                                          QStringLiteral("-ThumbnailImage<=") + thumb, camera}))
      return QString();
    QFile::remove(small);
    QFile::remove(ppm);
  }
  for (int i = 0; i < gFiles; ++i) {
    const QByteArray from =
        QFile::encodeName(pictures + (gPlain ? QStringLiteral("/P%1.JPG") : QStringLiteral("/C%1.JPG")).arg(i % kPictures));
    const QByteArray to = QFile::encodeName(folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')));
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to)))
      return QString();
  }
  return card;
}

class BenchApplication : public FakeApplication {
public:
  IPtController* getIPtController() override { return controller; }
  CController* controller = nullptr;
};

// The floor: exiv2 finds each embedded thumbnail, libjpeg-turbo decodes it.
double Floor(const QStringList& files, int* decoded) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  QElapsedTimer t;
  t.start();
  *decoded = 0;
  std::vector<unsigned char> row;
  for (const QString& f : files) {
    try {
      Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(f).toStdString());
      image->readMetadata();
      Exiv2::ExifThumbC thumb(image->exifData());
      const Exiv2::DataBuf data = thumb.copy();
      if (data.size_ == 0)
        continue;
      jpeg_decompress_struct d;
      jpeg_error_mgr err;
      d.err = jpeg_std_error(&err);
      jpeg_create_decompress(&d);
      jpeg_mem_src(&d, data.pData_, static_cast<unsigned long>(data.size_));
      jpeg_read_header(&d, TRUE);
      jpeg_start_decompress(&d);
      row.resize(size_t(d.output_width) * d.output_components);
      while (d.output_scanline < d.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
      }
      jpeg_finish_decompress(&d);
      jpeg_destroy_decompress(&d);
      ++*decoded;
    } catch (...) {
    }
  }
  return t.elapsed() / 1000.0;
}

double Vips(const QStringList& files, const QString& out) {
  QDir().mkpath(out);
  QElapsedTimer t;
  t.start();
  // In slices, so that the command line stays short.
  for (qsizetype i = 0; i < files.size(); i += 200) {
    QStringList args{QStringLiteral("--size"), QStringLiteral("160x120"), QStringLiteral("-o"), out + QStringLiteral("/%s.jpg")};
    args << files.mid(i, 200);
    if (!Run(QStringLiteral("vipsthumbnail"), args))
      return -1;
  }
  return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int first = 1, cores = 0;
  for (; argc > first && argv[first][0] == '-'; ++first) {
    const QByteArray a(argv[first]);
    if (a == "-plain")
      gPlain = true;
    else if (a == "-cores" && first + 1 < argc)
      cores = std::atoi(argv[++first]);
    else if (a == "-files" && first + 1 < argc)
      gFiles = std::max(1, std::atoi(argv[++first]));
  }
  if (cores > 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c = 0; c < cores; ++c)
      CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set); // the references inherit it
  }
  EngineTestApp();
  const QString root = argc > first ? QString::fromLocal8Bit(argv[first]) : QStringLiteral(KELVRA_BENCH_DIR);
  const QString card = MakeCard(root);
  if (card.isEmpty()) {
    std::fprintf(stderr, "could not make the card's pictures (are cjpeg, djpeg and exiftool installed?)\n");
    return 1;
  }
  QStringList files;
  const QString dcim = card + QStringLiteral("/DCIM/100TEST01");
  for (const QString& n : QDir(dcim).entryList(QDir::Files, QDir::Name))
    files << dcim + QLatin1Char('/') + n;
  // Read once, so that every contender finds the files in the page cache.
  for (const QString& f : files) {
    QFile in(f);
    if (in.open(QIODevice::ReadOnly))
      while (!in.read(1 << 20).isEmpty()) {
      }
  }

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
  // The imaging components and the metadata library, as the program starts them.
  PtComponentLoad::InitializeComponents();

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
  int obtained = 0;
  const auto everyItemLoaded = [&] {
    PtVScrollQXFGridView* grid = dialog->grid();
    if (!grid || grid->getGridMediaCount() != gFiles)
      return false;
    PtModelMediaIdList shown;
    grid->getModelMediaIdList(shown);
    int real = 0;
    for (unsigned int i = 0; i < shown.size(); ++i) {
      auto* media = static_cast<PtPreviewMediaInfo*>(dialog->previewModel()->getModelMediaInfoPtr(shown[i]));
      const bool done = media && media->getThumbnailUpdated();
      real += media && media->getIsDisplayed() ? 1 : 0;
      if (media)
        media->DecrRefCount();
      if (!done)
        return false;
    }
    obtained = real;
    return true;
  };
  double gridSeconds = 0;
  {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (gridSeconds == 0 && dialog->grid() && dialog->grid()->getGridMediaCount() == gFiles)
        gridSeconds = loadTime.elapsed() / 1000.0;
      if (everyItemLoaded() || loadTime.elapsed() > 20 * 60 * 1000)
        loop.quit();
    });
    check.start(50);
    loop.exec();
  }
  const double ours = loadTime.elapsed() / 1000.0;
  dialog.reset();
  PtComponentLoad::TerminateComponents();

  std::printf("fetchora thumbnail throughput: %d JPEGs of %d x %d %s, %s\n", gFiles, kWidth, kHeight,
              gPlain ? "without embedded thumbnails" : "with 160 x 120 EXIF thumbnails",
              cores > 0 ? qPrintable(QStringLiteral("on %1 cores").arg(cores)) : "on every core");
  std::printf("ours   %8.2f s   (grid full at %.2f s; %d real thumbnails)\n", ours, gridSeconds, obtained);
  if (!gPlain) {
    int decoded = 0;
    const double floor = Floor(files, &decoded);
    std::printf("floor  %8.2f s   (libexiv2 + libjpeg-turbo, one core; %d decoded)\n", floor, decoded);
    std::printf("ratio  %8.2f     goal <= 1.5, and ours under 10 s on 2 cores\n", floor > 0 ? ours / floor : 0.0);
  } else {
    const double vips = Vips(files, home.path() + QStringLiteral("/vips"));
    std::printf("vips   %8.2f s   (vipsthumbnail --size 160x120)\n", vips);
    std::printf("ratio  %8.2f     goal <= 0.5\n", vips > 0 ? ours / vips : 0.0);
  }
  return 0;
}
