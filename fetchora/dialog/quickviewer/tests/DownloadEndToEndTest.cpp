// DownloadEndToEndTest.cpp - a fake card downloaded end to end through the dialog, the worker, the
// volume source and the folder sink: every folder, name and byte checked.
#include "fetchora/dialog/PtPreviewMediaInfo.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/shell/CController.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

namespace {

bool PumpUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(120000); // a hang guard only
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs a tool; false when it is missing or fails.
bool RunTool(const QString& program, const QStringList& args, const QString& output = QString()) {
  QProcess p;
  if (!output.isEmpty())
    p.setStandardOutputFile(output);
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Touch(const QString& path, const char* when) {
  return RunTool(QStringLiteral("touch"), {QStringLiteral("-d"), QString::fromLatin1(when), path});
}

TEST(DownloadEndToEnd, AFakeCardLandsInShotDateFoldersUnderShotDateNamesByteForByte) {
  for (const char* tool : {"cjpeg", "exiftool", "ffmpeg", "touch"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  EngineTestApp();
  QTemporaryDir xdg, cardDir, picturesDir;
  std::vector<std::pair<const char*, QByteArray>> saved;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
    saved.emplace_back(name, qgetenv(name));
  qputenv("HOME", QFile::encodeName(xdg.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/data")));
  const QString token = LocaleSettings::mCurrentLocaleToken;
  LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));

  // The card: two JPEGs (one with a shot date, one with only its file's
  // date), a raw file with its sidecar and a two-second movie.
  const QString card = QDir::cleanPath(cardDir.path());
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString ppm = xdg.path() + QStringLiteral("/picture.ppm");
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(ppm, "PPM"));
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"})
    ASSERT_TRUE(RunTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("85"), ppm},
                    folder + QLatin1Char('/') + QString::fromLatin1(name)));
  ASSERT_TRUE(RunTool(QStringLiteral("exiftool"),
                  {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                   QStringLiteral("-DateTimeOriginal=2008:03:15 14:05:09"),
                   QStringLiteral("-CreateDate=2008:03:15 14:05:09"), folder + QStringLiteral("/IMG_0001.JPG")}));
  {
    QFile raw(folder + QStringLiteral("/IMG_0003.CR2"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    QByteArray bytes(20000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(i * 7 + i / 251);
    raw.write("II*\0", 4);
    raw.write(bytes);
    QFile xmp(folder + QStringLiteral("/IMG_0003.XMP"));
    ASSERT_TRUE(xmp.open(QIODevice::WriteOnly));
    xmp.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>\n");
  }
  ASSERT_TRUE(RunTool(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                   QStringLiteral("-i"), QStringLiteral("testsrc=duration=2:size=160x120:rate=10"),
                   QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-y"),
                   folder + QStringLiteral("/MVI_0004.MOV")}));
  // The files' own dates give the order on the card and date the rest.
  ASSERT_TRUE(Touch(folder + QStringLiteral("/IMG_0002.JPG"), "2008-03-16 10:00:00"));
  ASSERT_TRUE(Touch(folder + QStringLiteral("/IMG_0003.CR2"), "2008-03-17 10:00:00"));
  ASSERT_TRUE(Touch(folder + QStringLiteral("/IMG_0003.XMP"), "2008-03-17 10:00:00"));
  ASSERT_TRUE(Touch(folder + QStringLiteral("/MVI_0004.MOV"), "2008-03-18 10:00:00"));
  ASSERT_TRUE(Touch(folder + QStringLiteral("/IMG_0001.JPG"), "2008-03-20 10:00:00"));
  std::map<QString, QByteArray> originals;
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    originals[name] = Read(folder + QLatin1Char('/') + name);

  const QString pictures = QDir::cleanPath(picturesDir.path()) + QStringLiteral("/Pictures");
  ASSERT_TRUE(QDir().mkpath(pictures));
  CController controller;
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.devType = QStringLiteral("volume");
  args.priDevId = card;
  args.targetDir = pictures;
  bool notShown = true;
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
  ASSERT_FALSE(notShown);
  dialog->setAnswerForTest(0);
  ASSERT_TRUE(PumpUntil([&] { return dialog->grid()->getGridMediaCount() == 4; }));

  // Subfolder by shot date (yyyy mm dd), renamed by it with sequence 1.
  auto* subfolders = dialog->findChild<QComboBox*>(QStringLiteral("quickviewer.createsubfolder.combo"));
  auto* rename = dialog->findChild<QComboBox*>(QStringLiteral("rename_preset_combo"));
  subfolders->setCurrentIndex(3);
  dialog->slotSubFolderPresetSelected(3);
  rename->setCurrentIndex(gShotDate_yyyymmdd);
  dialog->slotRenamePresetSelected(gShotDate_yyyymmdd);
  // Four days once every date is read.
  ASSERT_TRUE(PumpUntil([&] { return dialog->effectiveTargetDir().endsWith(QStringLiteral("[4 subfolders]")); }))
      << dialog->effectiveTargetDir().toStdString();
  EXPECT_EQ(dialog->sequenceText(), QStringLiteral("0001"));
  EXPECT_EQ(dialog->currentMetadataChoice().authors, QStringList());

  dialog->slotGetPhotosClicked();
  ASSERT_TRUE(PumpUntil([&] { return dialog->result() == QDialog::Accepted; }));
  dialog.reset();

  // Oldest file first: 0002 (16th), the raw pair (17th), the movie (18th),
  // then 0001, whose shot date is the 15th.
  const std::map<QString, QString> expected = {
      {QStringLiteral("2008 03 16/2008 03 16 0001.JPG"), QStringLiteral("IMG_0002.JPG")},
      {QStringLiteral("2008 03 17/2008 03 17 0002.CR2"), QStringLiteral("IMG_0003.CR2")},
      {QStringLiteral("2008 03 17/2008 03 17 0002.xmp"), QStringLiteral("IMG_0003.XMP")},
      {QStringLiteral("2008 03 18/2008 03 18 0003.MOV"), QStringLiteral("MVI_0004.MOV")},
      {QStringLiteral("2008 03 15/2008 03 15 0004.JPG"), QStringLiteral("IMG_0001.JPG")}};
  QStringList landed;
  QDirIterator it(pictures, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    landed << it.next().mid(pictures.size() + 1);
  landed.sort();
  QStringList wanted;
  for (const auto& [path, original] : expected)
    wanted << path;
  for (const char* day : {"2008 03 15", "2008 03 16", "2008 03 17", "2008 03 18"})
    wanted << QString::fromLatin1(day);
  wanted.sort();
  // No hidden download folder stays behind.
  EXPECT_EQ(landed, wanted) << landed.join(QLatin1Char('|')).toStdString();
  for (const auto& [path, original] : expected)
    EXPECT_EQ(Read(pictures + QLatin1Char('/') + path), originals[original]) << path.toStdString();
  // The card keeps its files.
  for (const auto& [name, bytes] : originals)
    EXPECT_EQ(Read(folder + QLatin1Char('/') + name), bytes) << name.toStdString();

  // The download log lists each medium under its new name.
  const QString logs = xdg.path() + QStringLiteral("/data/fetchora/logs");
  const QStringList logFiles = QDir(logs).entryList(QDir::Files);
  ASSERT_EQ(logFiles.size(), 1);
  const QByteArray log = Read(logs + QLatin1Char('/') + logFiles[0]);
  EXPECT_EQ(log.count("<item "), 4) << log.constData();
  for (const char* name : {"2008 03 16 0001.JPG", "2008 03 17 0002.CR2", "2008 03 18 0003.MOV",
                           "2008 03 15 0004.JPG"})
    EXPECT_TRUE(log.contains(name)) << name << "\n" << log.constData();

  LocaleSettings::mCurrentLocaleToken = token;
  AppUtils::setApplicationPath(QString());
  for (const auto& [name, value] : saved)
    value.isNull() ? qunsetenv(name) : qputenv(name, value);
}

} // namespace

#endif
