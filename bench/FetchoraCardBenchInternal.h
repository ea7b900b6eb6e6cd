// FetchoraCardBenchInternal.h - the fake card, the dialog's surroundings and the wait for its thumbnails,
// shared by the benchmarks of the download dialog's thumbnails.
//
// A card is a folder <card>/DCIM/100TEST01 of IMG_0001.JPG ... made once in
// the build tree from a few different pictures, each linked under many names:
// noisy gradients written by cjpeg at quality 92, and for camera cards the
// same with a 160 x 120 EXIF thumbnail and a shot date written by exiftool,
// as a camera's files have them.
#ifndef KELVRA_BENCH_FETCHORACARDBENCH_H
#define KELVRA_BENCH_FETCHORACARDBENCH_H

#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace cardbench {

struct CardShape {
  QString name;      // the card's folder under the root
  int files = 0;     // on the card
  int pictures = 0;  // different pictures among them
  int width = 0, height = 0;
  bool camera = false; // with EXIF thumbnails and a shot date
};

// A camera-like picture: gradients with sensor noise, as binary PPM.
inline bool WritePpm(const QString& path, int width, int height, int seed) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(QByteArray("P6\n") + QByteArray::number(width) + ' ' + QByteArray::number(height) + "\n255\n");
  std::mt19937 random{static_cast<unsigned>(seed)};
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int noise = int(random() % 24) - 12;
      row[size_t(x) * 3] = static_cast<unsigned char>(std::clamp((x * 255 / width + seed * 37) % 256 + noise, 0, 255));
      row[size_t(x) * 3 + 1] = static_cast<unsigned char>(std::clamp((y * 255 / height + seed * 11) % 256 + noise, 0, 255));
      row[size_t(x) * 3 + 2] = static_cast<unsigned char>(std::clamp(((x + y) / 40 + seed * 5) % 256 + noise, 0, 255));
    }
    file.write(reinterpret_cast<const char*>(row.data()), qint64(row.size()));
  }
  return true;
}

inline bool Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The card's root folder, its files made when missing; empty when cjpeg,
// djpeg or exiftool failed.
inline QString MakeCard(const QString& root, const CardShape& shape) {
  const QString card = QDir::cleanPath(root + QLatin1Char('/') + shape.name);
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  if (QDir(folder).entryList(QDir::Files).size() == shape.files)
    return card;
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString pictures = card + QStringLiteral("/pictures");
  QDir().mkpath(pictures);
  for (int p = 0; p < shape.pictures; ++p) {
    const QString jpeg = pictures + QStringLiteral("/P%1.JPG").arg(p);
    if (QFile::exists(jpeg))
      continue;
    const QString ppm = pictures + QStringLiteral("/P%1.ppm").arg(p);
    const QString written = pictures + QStringLiteral("/W%1.JPG").arg(p);
    std::printf("making picture %d of %d\n", p + 1, shape.pictures);
    std::fflush(stdout);
    if (!WritePpm(ppm, shape.width, shape.height, p) ||
        !Run(QStringLiteral("cjpeg"),
             {QStringLiteral("-quality"), QStringLiteral("92"), QStringLiteral("-outfile"), written, ppm}))
      return QString();
    if (shape.camera) {
      // The camera's thumbnail: the picture at 160 x 120, in its EXIF.
      const QString small = ppm + QStringLiteral(".small");
      const QString thumb = pictures + QStringLiteral("/T%1.jpg").arg(p);
      if (!Run(QStringLiteral("djpeg"),
               {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"), small, written}))
        return QString();
      const QImage reduced = QImage(small).scaled(160, 120);
      if (reduced.isNull() || !reduced.save(thumb, "JPG", 80) ||
          !Run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                            QStringLiteral("-DateTimeOriginal=2008:03:15 14:05:09"),
                                            QStringLiteral("-ThumbnailImage<=") + thumb, written}))
        return QString();
      QFile::remove(small);
    }
    QFile::remove(ppm);
    if (!QFile::rename(written, jpeg))
      return QString();
  }
  for (int i = 0; i < shape.files; ++i) {
    const QByteArray from = QFile::encodeName(pictures + QStringLiteral("/P%1.JPG").arg(i % shape.pictures));
    const QByteArray to = QFile::encodeName(folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')));
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(QString::fromLocal8Bit(from), QString::fromLocal8Bit(to)))
      return QString();
  }
  return card;
}

// The card's files in name order.
inline QStringList CardFiles(const QString& card) {
  QStringList files;
  const QString dcim = card + QStringLiteral("/DCIM/100TEST01");
  for (const QString& n : QDir(dcim).entryList(QDir::Files, QDir::Name))
    files << dcim + QLatin1Char('/') + n;
  return files;
}

// Keeps the process, and the programs it starts, to the first `cores` of the
// processors it was given (by taskset, say); false when it has fewer.
inline bool PinToCores(int cores) {
  cpu_set_t given, chosen;
  if (cores <= 0 || ::sched_getaffinity(0, sizeof given, &given) != 0)
    return false;
  CPU_ZERO(&chosen);
  int taken = 0;
  for (int c = 0; c < CPU_SETSIZE && taken < cores; ++c)
    if (CPU_ISSET(c, &given)) {
      CPU_SET(c, &chosen);
      ++taken;
    }
  return taken == cores && ::sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// The application the libraries see: the kit's test application with the
// controller of the dialog.
class BenchApplication : public FakeApplication {
public:
  IPtController* getIPtController() override { return controller; }
  CController* controller = nullptr;
};

// A private home, the plug-ins in an application folder, the controller and
// the application, as the program sets them up before its first dialog.
class DialogSurroundings {
public:
  DialogSurroundings() {
    qputenv("HOME", QFile::encodeName(mHome.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mHome.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.path() + QStringLiteral("/data")));
    AppUtils::setApplicationPath(mFolder.path());
    AppUtils::initCommonSettings(nullptr);
    mFolder.add(KELVRA_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
    mFolder.add(KELVRA_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
    mApp.controller = &mController;
    AppUtils::setApplicationPath(QStringLiteral(PT_TEST_PROGRAM_DIR)); // the bitmaps
    mApp.mPixmaps = new PtPixmaps;
    AppUtils::setApplicationPath(mFolder.path());
    TovikQt::setPtApplication(&mApp);
    Fetchora::setPtApplication(&mApp);
  }
  DialogSurroundings(const DialogSurroundings&) = delete;
  DialogSurroundings& operator=(const DialogSurroundings&) = delete;

  QString home() const { return mHome.path(); }
  BenchApplication& app() { return mApp; }

  // The download dialog on the card's volume, shown at 1024 x 768.
  std::unique_ptr<DoDidirIrazav> openDialog(const QString& card) {
    PtDownloadDialogArgs args;
    args.controller = &mController;
    args.devType = QStringLiteral("volume");
    args.priDevId = card;
    args.targetDir = mHome.path() + QStringLiteral("/target");
    bool notShown = true;
    auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
    dialog->setAnswerForTest(0);
    dialog->resize(1024, 768);
    dialog->show();
    return dialog;
  }

private:
  QTemporaryDir mHome;
  AppFolder mFolder;
  CController mController;
  BenchApplication mApp;
};

// Whether every item of the dialog's grid holds its final thumbnail. Items
// keep their final thumbnails, so each look starts at the first item that
// had none the last time: looking often costs the dialog's thread little.
class ThumbnailsDone {
public:
  ThumbnailsDone(DoDidirIrazav& dialog, int files) : mDialog(dialog), mFiles(files) {}

  bool operator()() {
    PtVScrollQXFGridView* grid = mDialog.grid();
    if (!grid || grid->getGridMediaCount() != mFiles)
      return false;
    PtModelMediaIdList shown;
    grid->getModelMediaIdList(shown);
    std::vector<unsigned int> ids(shown.size());
    for (unsigned int i = 0; i < shown.size(); ++i)
      ids[i] = shown[i];
    if (ids != mIds) { // listed anew or sorted: look again from the start
      mIds = std::move(ids);
      mFirstOpen = 0;
      mReal = 0;
    }
    for (; mFirstOpen < mIds.size(); ++mFirstOpen) {
      auto* media = static_cast<PtPreviewMediaInfo*>(mDialog.previewModel()->getModelMediaInfoPtr(mIds[mFirstOpen]));
      const bool done = media && media->getThumbnailUpdated();
      if (done && media->getIsDisplayed())
        ++mReal;
      if (media)
        media->DecrRefCount();
      if (!done)
        return false;
    }
    return true;
  }
  // Items with a real picture, not a placeholder; valid once done.
  int real() const { return mReal; }

private:
  DoDidirIrazav& mDialog;
  int mFiles;
  std::vector<unsigned int> mIds;
  std::size_t mFirstOpen = 0;
  int mReal = 0;
};

} // namespace cardbench

#endif
