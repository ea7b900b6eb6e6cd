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
//   work       (camera files) the pool's work for each file, its metadata
//              and its thumbnail from its first bytes, on one thread: what the
//              program adds to the floor's work, without the dialog;
//   vips       (-plain) vipsthumbnail making a 160 x 120 thumbnail of every
//              file.
// The goals: ours <= 1.5 x the floor and under 10 s on 2 cores for the camera
// files; ours <= 0.5 x vipsthumbnail's time without embedded thumbnails.
//
// Usage: fetchora-thumbnail-throughput [-plain] [-cores N] [-files N] [-window] [FOLDER]
//   (default: the build tree's bench folder; -cores keeps the process, and
//   the references, to the first N of the processors it was given, so that
//   taskset chooses which; -window prints the monotonic clock's seconds at
//   the dialog's opening and at its last thumbnail, and at the start and
//   end of the pool's work alone, for a profiler's --time filter; under
//   callgrind --collect-atstart=no only the dialog's span is counted)
#include "FetchoraCardBenchInternal.h"

#include "fetchora/engine/PtThumbnailTask.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// The processor time this process has had, all of its threads together.
double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int gFiles = 2000;
bool gPlain = false;
bool gWindow = false;

// The monotonic clock's seconds, as profilers stamp their samples.
double MonotonicSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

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

// The pool's work for each file (its metadata and its thumbnail, from the
// first bytes the worker reads) on one thread of its own, without the dialog
// and the worker, the thumbnails kept; the processor time it took goes to
// *cpu.
double PoolWork(const QStringList& files, int* made, double* cpu) {
  std::vector<QByteArray> heads;
  std::vector<char> wholes;
  for (const QString& f : files) {
    bool whole = false;
    heads.push_back(PtThumbnailPool::readJpegHead(f, whole));
    wholes.push_back(whole);
  }
  QElapsedTimer t;
  const double cpuBefore = CpuSeconds();
  t.start();
  *made = 0;
  PtThumbnailPool pool(nullptr, 1);
  for (qsizetype i = 0; i < files.size(); ++i)
    pool.submit(uint32_t(i), files[i], true, heads[size_t(i)], wholes[size_t(i)] != 0);
  PtThumbnailPool::Done done;
  // Kept, as the dialog's items keep them: each one is new memory.
  std::vector<PtPixmap> kept;
  kept.reserve(size_t(files.size()));
  while (pool.next(done, std::chrono::seconds(60), std::size_t(pool.threads()) * 4)) { // as the worker takes them
    *made += done.thumbnail.obtained && done.metadata.read ? 1 : 0;
    kept.push_back(done.thumbnail.pixmap);
  }
  *cpu = CpuSeconds() - cpuBefore;
  return t.elapsed() / 1000.0;
}

// Calls `look` right after each event that tells the dialog of new thumbnails.
class ThumbnailNotices : public QObject {
public:
  explicit ThumbnailNotices(std::function<void()> look) : mLook(std::move(look)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Type(kPtEvThumbnailDone))
      QTimer::singleShot(0, this, mLook);
    return false;
  }

private:
  std::function<void()> mLook;
};

double Vips(const QStringList& files, const QString& out) {
  QDir().mkpath(out);
  QElapsedTimer t;
  t.start();
  // In slices, so that the command line stays short.
  for (qsizetype i = 0; i < files.size(); i += 200) {
    QStringList args{QStringLiteral("--size"), QStringLiteral("160x120"), QStringLiteral("-o"), out + QStringLiteral("/%s.jpg")};
    args << files.mid(i, 200);
    if (!cardbench::Run(QStringLiteral("vipsthumbnail"), args))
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
    else if (a == "-window")
      gWindow = true;
    else if (a == "-files" && first + 1 < argc)
      gFiles = std::max(1, std::atoi(argv[++first]));
  }
  if (cores > 0 && !cardbench::PinToCores(cores)) { // the references inherit it
    std::fprintf(stderr, "this process may not run on %d processors\n", cores);
    return 1;
  }
  EngineTestApp();
  const QString root = argc > first ? QString::fromLocal8Bit(argv[first]) : QString::fromLocal8Bit(KELVRA_BENCH_DIR);
  cardbench::CardShape shape;
  shape.name = (gPlain ? QStringLiteral("fetchora-throughput-plain-card-") : QStringLiteral("fetchora-throughput-camera-card-")) +
               QString::number(gFiles);
  shape.files = gFiles;
  shape.pictures = 8;
  shape.width = 6000;
  shape.height = 4000;
  shape.camera = !gPlain;
  const QString card = cardbench::MakeCard(root, shape);
  if (card.isEmpty()) {
    std::fprintf(stderr, "could not make the card's pictures (are cjpeg, djpeg and exiftool installed?)\n");
    return 1;
  }
  const QStringList files = cardbench::CardFiles(card);
  // Read once, so that every contender finds the files in the page cache:
  // each name opened, each picture's bytes (linked under many names) read once.
  std::set<std::pair<dev_t, ino_t>> read;
  for (const QString& f : files) {
    QFile in(f);
    struct stat st{};
    if (!in.open(QIODevice::ReadOnly) || ::fstat(in.handle(), &st) != 0 || !read.insert({st.st_dev, st.st_ino}).second)
      continue;
    while (!in.read(1 << 20).isEmpty()) {
    }
  }

  cardbench::DialogSurroundings surroundings;
  // The imaging components and the metadata library, as the program starts them.
  PtComponentLoad::InitializeComponents();

  QElapsedTimer loadTime;
  const double cpuBefore = CpuSeconds();
  const double opened = MonotonicSeconds();
  CALLGRIND_TOGGLE_COLLECT; // under callgrind --collect-atstart=no, the dialog's span alone
  loadTime.start();
  std::unique_ptr<DoDidirIrazav> dialog = surroundings.openDialog(card);
  cardbench::ThumbnailsDone everyItemLoaded(*dialog, gFiles);
  double gridSeconds = 0;
  {
    QEventLoop loop;
    const auto look = [&] {
      if (gridSeconds == 0 && dialog->grid() && dialog->grid()->getGridMediaCount() == gFiles)
        gridSeconds = loadTime.elapsed() / 1000.0;
      if (everyItemLoaded() || loadTime.elapsed() > 20 * 60 * 1000)
        loop.quit();
    };
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, look);
    check.start(10);
    // Also as soon as the dialog hears of new thumbnails, not only at the
    // next tick: other work of the dialog's may be queued behind them.
    ThumbnailNotices notices(look);
    dialog->installEventFilter(&notices);
    loop.exec();
    dialog->removeEventFilter(&notices);
  }
  const double ours = loadTime.elapsed() / 1000.0;
  const double ended = MonotonicSeconds();
  CALLGRIND_TOGGLE_COLLECT;
  const double oursCpu = CpuSeconds() - cpuBefore;
  const int obtained = everyItemLoaded.real();
  dialog.reset();

  std::printf("fetchora thumbnail throughput: %d JPEGs of %d x %d %s, %s\n", gFiles, shape.width, shape.height,
              gPlain ? "without embedded thumbnails" : "with 160 x 120 EXIF thumbnails",
              cores > 0 ? qPrintable(QStringLiteral("on %1 cores").arg(cores)) : "on every core");
  std::printf("ours   %8.2f s   (grid full at %.2f s; %d real thumbnails; %.2f s of processor time)\n", ours,
              gridSeconds, obtained, oursCpu);
  if (gWindow)
    std::printf("window %.6f,%.6f\n", opened, ended);
  if (!gPlain) {
    int decoded = 0;
    const double floorCpuBefore = CpuSeconds();
    const double floor = Floor(files, &decoded);
    std::printf("floor  %8.2f s   (libexiv2 + libjpeg-turbo, one core; %d decoded; %.2f s of processor time)\n", floor,
                decoded, CpuSeconds() - floorCpuBefore);
    std::printf("ratio  %8.2f     goal <= 1.5, and ours under 10 s on 2 cores\n", floor > 0 ? ours / floor : 0.0);
    int made = 0;
    double workCpu = 0;
    const double workOpened = MonotonicSeconds();
    const double work = PoolWork(files, &made, &workCpu);
    if (gWindow)
      std::printf("work window %.6f,%.6f\n", workOpened, MonotonicSeconds());
    std::printf("work   %8.2f s   (the pool's work for every file on one thread, no dialog; %d made; %.2f x the floor; "
                "%.2f s of processor time)\n",
                work, made, floor > 0 ? work / floor : 0.0, workCpu);
  } else {
    const double vips = Vips(files, surroundings.home() + QStringLiteral("/vips"));
    std::printf("vips   %8.2f s   (vipsthumbnail --size 160x120)\n", vips);
    std::printf("ratio  %8.2f     goal <= 0.5\n", vips > 0 ? ours / vips : 0.0);
  }
  PtComponentLoad::TerminateComponents();
  return 0;
}
