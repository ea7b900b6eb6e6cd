// ThumbnailTaskTest.cpp - final thumbnails on their own thread: pictures, poster frames,
// placeholders and stopping.
#include "fetchora/engine/PtThumbnailTask.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "ChildPeakMemory.h"
#include "fetchora/dct/tests/HostileJpeg.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <zlib.h>
#include <vector>

namespace {

QString MakeMovie(const QString& folder, const QString& name) {
  const QString path = folder + QLatin1Char('/') + name;
  QProcess p;
  p.start(QStringLiteral("ffmpeg"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
           QStringLiteral("color=black:s=160x120:r=25:d=2"), QStringLiteral("-f"),
           QStringLiteral("lavfi"), QStringLiteral("-i"),
           QStringLiteral("testsrc=s=160x120:r=25:d=8"), QStringLiteral("-filter_complex"),
           QStringLiteral("[0:v][1:v]concat=n=2:v=1[v]"), QStringLiteral("-map"),
           QStringLiteral("[v]"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"), path});
  return p.waitForFinished(60000) && p.exitCode() == 0 ? path : QString();
}

TEST(ThumbnailTask, PicturesVideosAndFilesWithoutThumbnails) {
  EngineTestApp();
  QTemporaryDir dir;
  const QString jpeg = dir.path() + QStringLiteral("/DSC05123.JPG");
  QImage picture(640, 400, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(jpeg, "JPG"));

  PtThumbnailTask task(jpeg, 0, nullptr);
  ASSERT_TRUE(task.waitFor(std::chrono::seconds(60)));
  EXPECT_TRUE(task.result().obtained);
  EXPECT_EQ(task.result().pixmap.width(), 160);
  EXPECT_EQ(task.result().pixmap.height(), 100);

  // Not an image after all: no picture, only the (absent) placeholder.
  const QString broken = dir.path() + QStringLiteral("/BROKEN.JPG");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a JPEG");
  f.close();
  const PtThumbnailResult none = PtThumbnailTask::make(broken, 0, nullptr, std::stop_token());
  EXPECT_FALSE(none.obtained);
  EXPECT_TRUE(none.pixmap.isNull());

  // Audio, PDFs and unknown files get nothing; a "vmv" video no player.
  for (const char* name : {"/a.WAV", "/b.pdf", "/c.xyz", "/d.vmv"}) {
    const PtThumbnailResult r = PtThumbnailTask::make(dir.path() + QString::fromUtf8(name),
                                                      name[1] == 'd' ? 1 : 2, nullptr, {});
    EXPECT_FALSE(r.obtained) << name;
    EXPECT_FALSE(r.playPauseEnabled) << name;
  }

  if (!QFile::exists(QStringLiteral("/usr/bin/ffmpeg")))
    GTEST_SKIP() << "ffmpeg is not installed";
  const QString movie = MakeMovie(dir.path(), QStringLiteral("MVI_0001.MOV"));
  ASSERT_FALSE(movie.isEmpty());
  PtThumbnailTask video(movie, 1, nullptr);
  ASSERT_TRUE(video.waitFor(std::chrono::seconds(60)));
  EXPECT_TRUE(video.result().obtained);
  EXPECT_EQ(video.result().posterFrameMs, 2000);
  EXPECT_TRUE(video.result().setAsPosterFrameEnabled && video.result().playPauseEnabled &&
              video.result().scrubbingEnabled);

  // Asked to stop at once, the task ends; nothing is killed.
  PtThumbnailTask stopped(movie, 1, nullptr);
  stopped.stop();
  EXPECT_TRUE(stopped.waitFor(std::chrono::milliseconds(0)));
  EXPECT_FALSE(stopped.result().obtained && stopped.result().posterFrameMs != 2000);
}

namespace {

QByteArray BigEndian(quint32 v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return QByteArray(b, 4);
}

QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
  const QByteArray body = type + data;
  return BigEndian(quint32(data.size())) + body +
         BigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// A PNG whose text or palette chunk declares 1.86 GB in a file of a few
// bytes is refused before Qt's reader (and libpng under it) allocates the
// declared length; a whole PNG with text chunks, and one cut in its image
// data, still make thumbnails.
TEST(ThumbnailTask, PngChunksLongerThanTheirFilesAreNotHandedToTheReader) {
  EngineTestApp();
  QTemporaryDir dir;
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer out(&png);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly) && picture.save(&out, "PNG"));
  const QByteArray signatureAndHeader = png.left(33);
  const QByteArray withText = signatureAndHeader + Chunk("tEXt", QByteArray("Comment\0a picture", 17)) + png.mid(33);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool fits, thumbnail;
  };
  const Case cases[] = {
      {"plain.png", png, true, true},
      {"text.png", withText, true, true},
      {"cut.png", withText.left(withText.size() - 40), true, false},
      {"bomb-tEXt.png", signatureAndHeader + BigEndian(1862271013u) + "tEXtComment" + QByteArray(5, 'x'), false, false},
      {"bomb-zTXt.png", signatureAndHeader + BigEndian(1862271013u) + "zTXtComment" + QByteArray(5, 'x'), false, false},
      {"bomb-iTXt.png", signatureAndHeader + BigEndian(1862271013u) + "iTXtComment" + QByteArray(5, 'x'), false, false},
      {"bomb-sPLT.png", signatureAndHeader + BigEndian(1862271013u) + "sPLTpalette" + QByteArray(5, 'x'), false, false},
      {"not-png.png", QByteArray("\x89PNX and more"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    buffer.setData(c.bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(0));
    EXPECT_EQ(PtThumbnailTask::fitsItsBytes(buffer), c.fits);
    EXPECT_EQ(buffer.pos(), 0);
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(c.name);
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    if (QByteArray(c.name).startsWith("bomb")) {
      const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
        return PtThumbnailTask::make(path, 0, nullptr, std::stop_token()).obtained ? 1 : 0;
      });
      ASSERT_TRUE(run.ran);
      EXPECT_EQ(run.answer, 0);
      EXPECT_LT(run.peakGrowth, int64_t(200) << 20);
    } else if (c.thumbnail) {
      const PtThumbnailResult r = PtThumbnailTask::make(path, 0, nullptr, std::stop_token());
      EXPECT_TRUE(r.obtained);
      EXPECT_EQ(r.pixmap.width(), 160);
    }
  }
}

// JPEGs whose frames their bytes cannot fill, with 1,500 scans, or whose
// scans visit a large frame hundreds of times are refused before any
// decoder allocates their frame; honest JPEGs of each coding, and one of
// a bit a block, still make thumbnails. The refusals end with the picture
// of their media type.
TEST(ThumbnailTask, JpegsCostNoMoreThanTheirBytesAllow) {
  EngineTestApp();
  QTemporaryDir dir;
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray baseline, progressive;
  for (auto [bytes, mode] : {std::pair{&baseline, 0}, std::pair{&progressive, 1}}) {
    QBuffer out(bytes);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QImageWriter writer(&out, "JPEG");
    writer.setProgressiveScanWrite(mode == 1);
    ASSERT_TRUE(writer.write(picture));
  }
  const auto bytes = [](const hostile_jpeg::Shape& shape) {
    const std::vector<uint8_t> b = hostile_jpeg::Build(shape);
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    bool fits;
  };
  const Case cases[] = {
      {"baseline.jpg", baseline, true},
      {"progressive.jpg", progressive, true},
      {"a-bit-a-block.jpg", bytes({1024, 1024, 1, true, 2048, 1}), true},
      {"bomb-841-bytes-60000.jpg", bytes({60000, 60000, 3, false, 0, 0, 841}), false},
      {"bomb-166-bytes-63877x50944.jpg", bytes({63877, 50944, 1, false, 26}), false},
      {"bomb-progressive-6400.jpg", bytes({6400, 6400, 3, true, 62 * 1024 - 200}), false},
      {"bomb-progressive-8192-grey.jpg", bytes({8192, 8192, 1, true, 62 * 1024 - 200}), false},
      {"bomb-1500-scans.jpg", bytes({4096, 2048, 1, true, 16384, 1499}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer buffer;
    buffer.setData(c.bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(PtThumbnailTask::fitsItsBytes(buffer), c.fits);
    EXPECT_EQ(buffer.pos(), 0);
    const QString path = dir.path() + QLatin1Char('/') + QLatin1String(c.name);
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(PtThumbnailTask::fitsItsBytes(file), c.fits);
    EXPECT_EQ(file.pos(), 0);
    const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
      return PtThumbnailTask::make(path, 0, nullptr, std::stop_token()).obtained ? 1 : 0;
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.answer, c.fits ? 1 : 0);
    EXPECT_LT(run.peakGrowth, int64_t(200) << 20);
  }
}

// The pool hands back each picture's thumbnail in the order the pictures
// went in, whichever thread made it; a file that is no picture comes back
// without one, and stopping drops what is still waiting.
TEST(ThumbnailPool, ResultsComeBackInTheirOrder) {
  EngineTestApp();
  QTemporaryDir dir;
  const int widths[] = {640, 320, 480, 800, 160, 200, 640, 720, 960, 400, 560, 240};
  std::vector<QString> paths;
  for (int i = 0; i < 12; ++i) {
    QImage picture(widths[i], 120 * 4, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(i * 30, 200, 200));
    paths.push_back(dir.path() + QStringLiteral("/P%1.JPG").arg(i));
    ASSERT_TRUE(picture.save(paths.back(), "JPG"));
  }
  const QString broken = dir.path() + QStringLiteral("/BROKEN.JPG");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a JPEG");
  f.close();

  PtThumbnailPool pool(nullptr, 3);
  EXPECT_EQ(pool.threads(), 3);
  for (int i = 0; i < 12; ++i)
    pool.submit(static_cast<uint32_t>(100 + i), paths[static_cast<size_t>(i)], i % 2 == 0);
  pool.submit(99, broken, true);
  EXPECT_EQ(pool.pending(), 13u);
  for (int i = 0; i < 12; ++i) {
    PtThumbnailPool::Done done;
    ASSERT_TRUE(pool.next(done, std::chrono::seconds(60))) << i;
    EXPECT_EQ(done.id, static_cast<uint32_t>(100 + i));
    EXPECT_TRUE(done.thumbnail.obtained) << i;
    // Fitted into 160 x 120 in proportion: each picture is 480 high.
    const int w = widths[i];
    EXPECT_EQ(done.thumbnail.pixmap.width(), w <= 640 ? w / 4 : 160) << i;
    EXPECT_EQ(done.metadata.read, i % 2 == 0) << i;
  }
  PtThumbnailPool::Done last;
  ASSERT_TRUE(pool.next(last, std::chrono::seconds(60)));
  EXPECT_EQ(last.id, 99u);
  EXPECT_FALSE(last.thumbnail.obtained);
  EXPECT_FALSE(pool.next(last, std::chrono::milliseconds(10))); // nothing pending

  for (int i = 0; i < 12; ++i)
    pool.submit(static_cast<uint32_t>(i), paths[static_cast<size_t>(i)], true);
  pool.stop();
  EXPECT_EQ(pool.pending(), 0u);
  EXPECT_FALSE(pool.next(last, std::chrono::milliseconds(10)));
}


// A taker that asks for its results in batches gets each of them once, in
// order, also those submitted while it takes; with fewer pending than a
// batch it hears of them once they are made, not at the end of its wait.
TEST(ThumbnailPool, ABatchedTakerGetsEveryResultInOrderAndTheLastAtOnce) {
  EngineTestApp();
  QTemporaryDir dir;
  std::vector<QString> paths;
  for (int i = 0; i < 6; ++i) {
    QImage picture(320 + 40 * i, 240, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(i * 50, 200, 200));
    paths.push_back(dir.path() + QStringLiteral("/B%1.JPG").arg(i));
    ASSERT_TRUE(picture.save(paths.back(), "JPG"));
  }
  PtThumbnailPool pool(nullptr, 2);
  uint32_t submitted = 0, taken = 0;
  for (; submitted < 20; ++submitted)
    pool.submit(submitted, paths[submitted % paths.size()], false);
  while (taken < 40) {
    PtThumbnailPool::Done done;
    ASSERT_TRUE(pool.next(done, std::chrono::seconds(60), 8)) << taken;
    EXPECT_EQ(done.id, taken);
    EXPECT_EQ(done.thumbnail.pixmap.width(), 160) << taken;
    ++taken;
    // More while it takes: a few one by one, then the rest at once.
    while (submitted < 40 && (taken % 3 == 0 || taken == 20)) {
      pool.submit(submitted, paths[submitted % paths.size()], false);
      ++submitted;
      if (taken != 20)
        break;
    }
  }
  EXPECT_EQ(pool.pending(), 0u);

  // One job and a batch of eight asked for: it comes as soon as it is made.
  pool.submit(40, paths[0], false);
  const auto asked = std::chrono::steady_clock::now();
  PtThumbnailPool::Done one;
  ASSERT_TRUE(pool.next(one, std::chrono::seconds(60), 8));
  EXPECT_EQ(one.id, 40u);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(30));
  EXPECT_FALSE(pool.next(one, std::chrono::milliseconds(10), 8)); // nothing pending
}

// What the worker reads of a JPEG for its thumbnail: the bytes up to its
// first scan, which give the same metadata and embedded thumbnail as the
// whole file does, the camera files' and files cut short or not JPEGs.
TEST(ThumbnailPool, AJpegsFirstBytesGiveWhatItsFileGives) {
  EngineTestApp();
  QTemporaryDir dir;
  // Cut short before its scan, the file is all there is.
  QByteArray cut;
  {
    QFile f(QStringLiteral(ENGINE_CAMERA_DATA "/test1.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    cut = f.read(300);
    QFile out(dir.path() + QStringLiteral("/CUT.JPG"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(cut);
  }
  {
    QFile out(dir.path() + QStringLiteral("/TEXT.JPG"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a JPEG at all");
  }
  bool whole = true;
  EXPECT_TRUE(PtThumbnailPool::readJpegHead(dir.path() + QStringLiteral("/TEXT.JPG"), whole).isEmpty());
  EXPECT_TRUE(PtThumbnailPool::readJpegHead(dir.path() + QStringLiteral("/NONE.JPG"), whole).isEmpty());
  EXPECT_EQ(PtThumbnailPool::readJpegHead(dir.path() + QStringLiteral("/CUT.JPG"), whole), cut);
  EXPECT_TRUE(whole);
  {
    // A segment of 40,000 bytes before the camera's: the head takes several reads.
    QFile f(QStringLiteral(ENGINE_CAMERA_DATA "/test1.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray camera = f.readAll();
    const QByteArray cameraHead = PtThumbnailPool::readJpegHead(f.fileName(), whole);
    ASSERT_FALSE(cameraHead.isEmpty());
    const QByteArray big = camera.left(2) + QByteArray("\xFF\xEF\x9C\x40", 4) + QByteArray(39998, 'x') + camera.mid(2);
    QFile out(dir.path() + QStringLiteral("/BIG.JPG"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(big);
    out.close();
    EXPECT_EQ(PtThumbnailPool::readJpegHead(out.fileName(), whole), big.left(40002 + cameraHead.size()));
    EXPECT_FALSE(whole);
  }

  PtThumbnailPool pool(nullptr, 2);
  const QStringList names = QDir(QStringLiteral(ENGINE_CAMERA_DATA)).entryList({QStringLiteral("*.jpg")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  int cameras = 0;
  for (const QString& name : names) {
    const QString path = QStringLiteral(ENGINE_CAMERA_DATA "/") + name;
    const QByteArray head = PtThumbnailPool::readJpegHead(path, whole);
    if (head.isEmpty())
      continue;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    ASSERT_TRUE(all.startsWith(head)) << name.toStdString();
    ++cameras;
    // Made by the pool from the file and from its first bytes.
    PtThumbnailPool::Done fromFile, fromHead;
    pool.submit(1, path, true);
    pool.submit(2, path, true, head, whole);
    ASSERT_TRUE(pool.next(fromFile, std::chrono::seconds(60))) << name.toStdString();
    ASSERT_TRUE(pool.next(fromHead, std::chrono::seconds(60))) << name.toStdString();
    const PtPictureMetadata& a = fromFile.metadata;
    const PtPictureMetadata& b = fromHead.metadata;
    EXPECT_EQ(a.read, b.read) << name.toStdString();
    EXPECT_EQ(a.date, b.date) << name.toStdString();
    EXPECT_EQ(a.fNumber, b.fNumber) << name.toStdString();
    EXPECT_EQ(a.exposureTimeText, b.exposureTimeText) << name.toStdString();
    EXPECT_EQ(a.isoSpeed, b.isoSpeed) << name.toStdString();
    EXPECT_EQ(a.lens, b.lens) << name.toStdString();
    EXPECT_EQ(a.width, b.width) << name.toStdString();
    EXPECT_EQ(a.height, b.height) << name.toStdString();
    EXPECT_EQ(a.imageUniqueId, b.imageUniqueId) << name.toStdString();
    EXPECT_EQ(a.author, b.author) << name.toStdString();
    PtThumbnailPool::Done made = fromHead;
    if (fromHead.wantsWholeFile) {
      // No embedded thumbnail: made again from all of the bytes.
      EXPECT_FALSE(fromHead.thumbnail.obtained) << name.toStdString();
      pool.submit(3, path, false, all, true);
      ASSERT_TRUE(pool.next(made, std::chrono::seconds(60))) << name.toStdString();
      EXPECT_FALSE(made.wantsWholeFile);
    }
    EXPECT_EQ(made.thumbnail.obtained, fromFile.thumbnail.obtained) << name.toStdString();
    EXPECT_EQ(made.thumbnail.dateTime, fromFile.thumbnail.dateTime) << name.toStdString();
    EXPECT_EQ(made.thumbnail.pixmap.width(), fromFile.thumbnail.pixmap.width()) << name.toStdString();
    EXPECT_EQ(made.thumbnail.pixmap.height(), fromFile.thumbnail.pixmap.height()) << name.toStdString();
  }
  EXPECT_GE(cameras, 5);
}

} // namespace
