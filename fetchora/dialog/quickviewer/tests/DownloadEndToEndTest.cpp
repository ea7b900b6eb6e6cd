// DownloadEndToEndTest.cpp - a fake card downloaded end to end through the dialog, the worker, the
// volume source and the folder sink: every folder, name and byte checked.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/rename/PtBatchRenameData.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/shell/CController.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QComboBox>
#include <QLineEdit>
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
#include <sys/stat.h>

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so it cannot pass for a
// file that is there but empty.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs a tool; false when it is missing or fails.
bool RunTool(const QString& program, const QStringList& args, const QString& output = QString()) {
  // With an output path the tool's standard output goes into that file. cjpeg needs this, as it
  // writes its JPEG there when no output file is named.
  QProcess p;
  if (!output.isEmpty())
    p.setStandardOutputFile(output);
  p.start(program, args);
  // Waits without a time limit. A program that could not start makes waitForFinished return false,
  // and the exit status is checked as well because a crashed process has no meaningful exit code.
  return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The text names no time zone, so touch takes it as local time.
bool Touch(const QString& path, const char* when) {
  return RunTool(QStringLiteral("touch"), {QStringLiteral("-d"), QString::fromLatin1(when), path});
}

// Five files on the card make four media, as the XMP travels with its raw file. The test builds
// the card with outside tools, drives the real dialog over it, then compares the complete folder
// listing, the bytes and the log with what the dates call for.
TEST(DownloadEndToEnd, AFakeCardLandsInShotDateFoldersUnderShotDateNamesByteForByte) {
  // Runs before any shared setting is changed: GTEST_SKIP leaves the function at once, so there is
  // nothing to put back.
  for (const char* tool : {"cjpeg", "exiftool", "ffmpeg", "touch"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  EngineTestApp();
  PrivateHome xdg;
  QTemporaryDir cardDir, picturesDir;
  // The token is static and outlives the test, so its old value is kept for the last lines. The
  // waits below match English text such as "[4 subfolders]".
  const QString token = LocaleSettings::mCurrentLocaleToken;
  LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
#ifdef E2E_RAW_MODULE
  // The raw reader names the raw formats, whose sidecars go along.
  VQPluginSupport::setModulePath(QStringLiteral(E2E_RAW_MODULE));
#endif

  // The card: two JPEGs (one with a shot date, one with only its file's
  // date), a raw file with its sidecar and a two-second movie.
  const QString card = QDir::cleanPath(cardDir.path());
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The source picture lies in the private home, not on the card, so it is not offered for
  // download.
  const QString ppm = xdg.path() + QStringLiteral("/picture.ppm");
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(ppm, "PPM"));
  // Both files come from the same picture with the same settings and start out equal; the date
  // written into the first one below makes them differ.
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"})
    ASSERT_TRUE(RunTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("85"), ppm},
                    folder + QLatin1Char('/') + QString::fromLatin1(name)));
  // Without -overwrite_original exiftool would leave a second file ending in "_original" on the
  // card. It also renews the file's modification time, which is why the dates are set with touch
  // only after this.
  ASSERT_TRUE(RunTool(QStringLiteral("exiftool"),
                  {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                   QStringLiteral("-DateTimeOriginal=2008:03:15 14:05:09"),
                   QStringLiteral("-CreateDate=2008:03:15 14:05:09"), folder + QStringLiteral("/IMG_0001.JPG")}));
  {
    // The block closes both files at its end. Their data is then on disk before touch sets the
    // dates and before the originals are read.
    QFile raw(folder + QStringLiteral("/IMG_0003.CR2"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    QByteArray bytes(20000, '\0');
    // The term i * 7 alone would repeat every 256 bytes. With i / 251 added, byte 0 is 0 but byte
    // 256 is 1793 cut to 8 bits, which is 1, so a block copied to the wrong place does not match.
    for (int i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(i * 7 + i / 251);
    // The length is given because the text holds a zero byte; without it write() would stop after
    // three bytes. The file ends up 20004 bytes long.
    raw.write("II*\0", 4);
    raw.write(bytes);
    // The extension is in capitals on the card, while the copy is expected with ".xmp" in small
    // letters and the raw file's new name.
    QFile xmp(folder + QStringLiteral("/IMG_0003.XMP"));
    ASSERT_TRUE(xmp.open(QIODevice::WriteOnly));
    xmp.write("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>\n");
  }
  // The movie comes from ffmpeg's own test pattern, so no input file is needed: 2 seconds at 10
  // frames a second, 20 frames. With -y ffmpeg does not stop to ask about an existing file.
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
  // The file's date is the 20th but its shot date is the 15th. It must therefore get the last
  // number, 0004, and still land in "2008 03 15", which shows if the two dates are mixed up.
  ASSERT_TRUE(Touch(folder + QStringLiteral("/IMG_0001.JPG"), "2008-03-20 10:00:00"));
  // Filled after the last change to the card. It serves twice: to compare the copies, and to show
  // at the end that the card was left alone.
  std::map<QString, QByteArray> originals;
  for (const QString& name : QDir(folder).entryList(QDir::Files))
    originals[name] = Read(folder + QLatin1Char('/') + name);

  // The path is cleaned because its length is used later to cut the folder off each landed path; a
  // doubled or trailing slash would shift that cut.
  const QString pictures = QDir::cleanPath(picturesDir.path()) + QStringLiteral("/Pictures");
  ASSERT_TRUE(QDir().mkpath(pictures));
  CController controller;
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.devType = QStringLiteral("volume");
  args.priDevId = card;
  args.targetDir = pictures;
  // Starts as true so that the check after construction proves the dialog has set it to false.
  bool notShown = true;
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
  ASSERT_FALSE(notShown);
  dialog->setAnswerForTest(0);
  // Four, not five: the XMP sidecar is not a medium of its own.
  ASSERT_TRUE(PumpUntil([&] { return dialog->grid()->getGridMediaCount() == 4; }));

  // Subfolder by shot date (yyyy mm dd), renamed by it with sequence 1.
  auto* subfolders = dialog->findChild<QComboBox*>(QStringLiteral("quickviewer.createsubfolder.combo"));
  auto* rename = dialog->findChild<QComboBox*>(QStringLiteral("rename_preset_combo"));
  // A combo box sends activated() only for a user's choice, not for setCurrentIndex, so the slot
  // is called directly with the same index.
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
  // The end of the download is seen by the dialog's result, so events have to be pumped until it
  // turns to Accepted.
  ASSERT_TRUE(PumpUntil([&] { return dialog->result() == QDialog::Accepted; }));
  // The dialog goes before the folder is read, so the listing shows what remains once it has been
  // destroyed. It was also given a pointer to the local controller, which has to outlive it.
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
  // Hidden entries and folders are listed too, so a leftover work folder or an empty day folder
  // would make the comparison fail.
  QDirIterator it(pictures, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    landed << it.next().mid(pictures.size() + 1);
  // QDirIterator promises no order, so both lists are sorted before they are compared.
  landed.sort();
  QStringList wanted;
  for (const auto& [path, original] : expected)
    wanted << path;
  // The iterator reports each day folder as an entry of its own: five files and four folders make
  // nine entries.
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
  // An assertion and not an expectation, because the first entry is read right after it.
  ASSERT_EQ(logFiles.size(), 1);
  const QByteArray log = Read(logs + QLatin1Char('/') + logFiles[0]);
  // Four items for five landed files, as the sidecar has no entry of its own.
  EXPECT_EQ(log.count("<item "), 4) << log.constData();
  for (const char* name : {"2008 03 16 0001.JPG", "2008 03 17 0002.CR2", "2008 03 18 0003.MOV",
                           "2008 03 15 0004.JPG"})
    EXPECT_TRUE(log.contains(name)) << name << "\n" << log.constData();

  // These three settings belong to the whole process, so they are reset for the tests that run
  // after this one.
  VQPluginSupport::setModulePath(QString());
  LocaleSettings::mCurrentLocaleToken = token;
  AppUtils::setApplicationPath(QString());
}

// The output of a tool, trimmed; empty when it fails.
QString ToolText(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(-1) || p.exitCode() != 0)
    return QString();
  // exiftool ends a value with a line break; trimming lets the text be compared with a plain
  // literal.
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// With -s3 exiftool prints the bare value without the tag's name, and nothing when the tag is
// absent. With -n it prints the stored number, such as 6, where it would otherwise print words for
// an orientation.
QString Exif(const QString& file, const char* tag, bool numeric = false) {
  QStringList args{QStringLiteral("-s3")};
  if (numeric)
    args << QStringLiteral("-n");
  return ToolText(QStringLiteral("exiftool"), args << QStringLiteral("-") + QLatin1String(tag) << file);
}

// A JPEG's entropy-coded picture: everything from its first start-of-scan
// marker on. A write of metadata must leave it byte for byte.
QByteArray ScanData(const QByteArray& jpeg) {
  // Segment by segment from the start of image, so that a thumbnail inside
  // a segment is passed over.
  qsizetype at = 2;
  // Four bytes must be left, two for the marker and two for the segment's length, before either is
  // read. A byte other than 0xFF means the walk is no longer on a marker.
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    if (marker == 0xDA)
      return jpeg.mid(at);
    // The length is stored high byte first and counts its own two bytes but not the marker, hence
    // the extra 2. A first segment at 2 with the length bytes 00 10 holds 16, so the next marker
    // is at 2 + 2 + 16 = 20.
    at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
  }
  // A copy whose segments are broken gives this text, which cannot equal the scan of a sound
  // original.
  return QByteArray("<no scan>");
}

// The name Advanced Rename gives from a picture's exposure, as its rules
// below ask: focal length, aperture, exposure time, sequence number.
QString ExposureName(const QString& file, int sequence, const QString& extension) {
  // Read as a number and printed with one decimal, so a stored 35 becomes "35.0".
  const QString focal = QString::number(Exif(file, "FocalLength", true).toDouble(), 'f', 1);
  // A slash cannot stand in a file name, so 1/60 becomes "1_60".
  const QString exposure = Exif(file, "ExposureTime").replace(QLatin1Char('/'), QLatin1Char('_'));
  // For 35 mm, f/5.6, 1/60 s and number 2 this gives "35.0 mm_f_5.6_1_60 s_0002.JPG"; the number
  // is padded with zeros to four digits.
  return focal + QStringLiteral(" mm_f_") + Exif(file, "FNumber") + QLatin1Char('_') + exposure +
         QStringLiteral(" s_") + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0')) + extension;
}

TEST(DownloadEndToEnd, ACameraCardLandsRenamedFromItsExposureWithAuthorCopyrightAndTurns) {
  for (const char* tool : {"cjpeg", "exiftool", "ffmpeg", "touch"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  EngineTestApp();
  PrivateHome xdg;
  QTemporaryDir cardDir, picturesDir;
  const QString token = LocaleSettings::mCurrentLocaleToken;
  LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
#ifdef E2E_RAW_MODULE
  // The raw reader: it names the raw formats and writes a raw file's sidecar.
  VQPluginSupport::setModulePath(QStringLiteral(E2E_RAW_MODULE));
#endif

  // The card: two DCIM folders; JPEGs with a camera's EXIF and an embedded
  // thumbnail; a raw file beside its JPEG; a movie with its THM.
  const QString card = QDir::cleanPath(cardDir.path());
  const QString first = card + QStringLiteral("/DCIM/100TEST01");
  const QString second = card + QStringLiteral("/DCIM/101TEST02");
  ASSERT_TRUE(QDir().mkpath(first));
  ASSERT_TRUE(QDir().mkpath(second));
  const QString ppm = xdg.path() + QStringLiteral("/picture.ppm");
  const QString small = xdg.path() + QStringLiteral("/small.ppm");
  {
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    ASSERT_TRUE(picture.save(ppm, "PPM"));
    ASSERT_TRUE(picture.scaled(160, 120).save(small, "PPM"));
  }
  const QString thumb = xdg.path() + QStringLiteral("/thumb.jpg");
  // This small JPEG is used twice, as the thumbnail inside both pictures and as the movie's THM
  // file.
  ASSERT_TRUE(RunTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("80"), small}, thumb));
  struct Shot {
    QString path;
    const char* date;
    const char* fnumber;
    const char* exposure;
    const char* focal;
    const char* uniqueId;
  };
  // The shot dates equal the file dates set further down, so for these two pictures the order on
  // the card and the day folders agree.
  const Shot shots[] = {
      {first + QStringLiteral("/IMG_0001.JPG"), "2008:03:15 14:05:09", "2.8", "1/125", "50",
       "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
      {second + QStringLiteral("/IMG_0002.JPG"), "2008:03:16 10:00:00", "5.6", "1/60", "35",
       "1A1B2C3D4E5F60718293A4B5C6D7E8F9"}};
  for (const Shot& shot : shots) {
    ASSERT_TRUE(RunTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("90"), ppm}, shot.path));
    // The "#" after Orientation makes exiftool take 1 as the stored number, and "<=" loads the
    // thumbnail from a file. Orientation 1 means not turned, the starting point for the checks on
    // the turn.
    ASSERT_TRUE(RunTool(QStringLiteral("exiftool"),
                        {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                         QStringLiteral("-DateTimeOriginal=") + QLatin1String(shot.date),
                         QStringLiteral("-CreateDate=") + QLatin1String(shot.date),
                         QStringLiteral("-FNumber=") + QLatin1String(shot.fnumber),
                         QStringLiteral("-ExposureTime=") + QLatin1String(shot.exposure),
                         QStringLiteral("-FocalLength=") + QLatin1String(shot.focal),
                         QStringLiteral("-ImageUniqueID=") + QLatin1String(shot.uniqueId),
                         QStringLiteral("-Orientation#=1"), QStringLiteral("-ThumbnailImage<=") + thumb,
                         shot.path}));
  }
  {
    // Shares its base name and folder with IMG_0002.JPG, which makes the two a pair.
    QFile raw(second + QStringLiteral("/IMG_0002.CR2"));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    QByteArray bytes(30000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<char>(i * 13 + i / 253);
    raw.write("II*\0", 4);
    raw.write(bytes);
  }
  ASSERT_TRUE(RunTool(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                       QStringLiteral("-i"), QStringLiteral("testsrc=duration=2:size=160x120:rate=10"),
                       QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-y"),
                       first + QStringLiteral("/MVI_0003.MOV")}));
  ASSERT_TRUE(QFile::copy(thumb, first + QStringLiteral("/MVI_0003.THM")));
  // The files' own dates: the pair's raw file, which its reader cannot
  // open, has a later day of its own.
  ASSERT_TRUE(Touch(first + QStringLiteral("/IMG_0001.JPG"), "2008-03-15 14:05:09"));
  ASSERT_TRUE(Touch(second + QStringLiteral("/IMG_0002.JPG"), "2008-03-16 10:00:00"));
  // Although dated the 20th, the raw file is expected in "2008 03 16" beside its JPEG. Filed by
  // its own date it would add a fourth day folder and break the listing.
  ASSERT_TRUE(Touch(second + QStringLiteral("/IMG_0002.CR2"), "2008-03-20 09:00:00"));
  ASSERT_TRUE(Touch(first + QStringLiteral("/MVI_0003.MOV"), "2008-03-17 10:00:00"));
  ASSERT_TRUE(Touch(first + QStringLiteral("/MVI_0003.THM"), "2008-03-17 10:00:00"));
  // The key is the bare file name, so no name may occur in both folders; a second one would
  // replace the first.
  std::map<QString, QByteArray> originals;
  for (const QString& folder : {first, second})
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
  ASSERT_TRUE(PumpUntil([&] { return dialog->grid()->getGridMediaCount() >= 4; }));

  // Subfolders by shot date; Advanced Rename from the exposure.
  auto* subfolders = dialog->findChild<QComboBox*>(QStringLiteral("quickviewer.createsubfolder.combo"));
  auto* rename = dialog->findChild<QComboBox*>(QStringLiteral("rename_preset_combo"));
  subfolders->setCurrentIndex(3);
  dialog->slotSubFolderPresetSelected(3);
  PtBatchRenameData rules;
  // Builds one rename rule; -1 stands for an index that the rule's type does not use.
  const auto rule = [](int type, const char* value, bool entered, int valueIndex, int formatIndex) {
    PtBatchRenameWidgetState r;
    r.type = type;
    r.value = QString::fromUtf8(value);
    r.valueEntered = entered;
    r.valueIndex = valueIndex;
    r.formatIndex = formatIndex;
    return r;
  };
  // The seven parts run focal length, "_", aperture, "_", exposure time, "_", number. A movie
  // without exposure values leaves three parts empty, so just the underscores and the number
  // remain: "___0003".
  rules.rules = {rule(Metadata, "", false, FocalLength, -1), rule(Text, "_", true, -1, -1),
                 rule(Metadata, "", false, Aperture, -1),    rule(Text, "_", true, -1, -1),
                 rule(Metadata, "", false, ExposureTime, -1), rule(Text, "_", true, -1, -1),
                 rule(SequenceNumber, "1", false, -1, FourDigits)};
  std::string text;
  // The operator writes the rules out into the text, which is then handed to the dialog.
  rules >> text;
  dialog->setBatchRenameRulesForTest(text);
  rename->setCurrentIndex(gBatchRename);
  dialog->slotRenamePresetSelected(gBatchRename);
  // Author and copyright.
  dialog->findChild<QLineEdit*>(QStringLiteral("quickviewer.metadata.author.lineedit"))
      ->setText(QStringLiteral("Author 1; Author 2"));
  dialog->findChild<QLineEdit*>(QStringLiteral("quickviewer.metadata.copyright.lineedit"))
      ->setText(QStringLiteral("(c) 2008 Author 1"));
  // Checked before the download starts, so a dialog that did not take up the two fields stops the
  // test here and not at a missing tag later.
  ASSERT_EQ(dialog->currentMetadataChoice().kind, PtMetadataChoice::Basic);
  ASSERT_TRUE(PumpUntil([&] { return dialog->effectiveTargetDir().endsWith(QStringLiteral("subfolders]")); }))
      << dialog->effectiveTargetDir().toStdString();
  // The first photo turned a quarter right.
  PtModelMediaIdList all;
  dialog->grid()->getModelMediaIdList(all);
  for (unsigned int i = 0; i < all.size(); ++i) {
    // Each pointer comes with a reference, given back at the end of the pass whether or not the
    // item was the one looked for.
    auto* item = static_cast<PtPreviewMediaInfo*>(dialog->previewModel()->getModelMediaInfoPtr(all[i]));
    // The item is found by its name on the card, so the test does not depend on the grid's order.
    if (item->currentFileName() == QStringLiteral("IMG_0001.JPG"))
      item->setRotationAngle(90);
    item->DecrRefCount();
  }

  dialog->slotGetPhotosClicked();
  ASSERT_TRUE(PumpUntil([&] { return dialog->result() == QDialog::Accepted; }));
  // The list belongs to the dialog, so it has to be read before the reset.
  EXPECT_TRUE(dialog->questionsAsked().isEmpty()) << dialog->questionsAsked().join(QLatin1Char('|')).toStdString();
  dialog.reset();

  QStringList landed;
  QDirIterator it(pictures, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    landed << it.next().mid(pictures.size() + 1);
  landed.sort();
  // The expected names are worked out from the files on the card, not from the copies, so an error
  // in the copies cannot hide itself.
  const QString jpeg1 = ExposureName(first + QStringLiteral("/IMG_0001.JPG"), 1, QStringLiteral(".JPG"));
  const QString jpeg2 = ExposureName(second + QStringLiteral("/IMG_0002.JPG"), 2, QStringLiteral(".JPG"));
  // Cuts off the four characters of ".JPG", so that the raw file and its sidecar can be given the
  // same base name.
  const QString base2 = jpeg2.left(jpeg2.size() - 4);
  // Pins the helper to a fixed text; without it a wrong helper would only show up as a puzzling
  // difference in the listing.
  EXPECT_EQ(jpeg1, QStringLiteral("50.0 mm_f_2.8_1_125 s_0001.JPG"));
  const std::map<QString, QString> expected = {
      {QStringLiteral("2008 03 15/") + jpeg1, QStringLiteral("IMG_0001.JPG")},
      {QStringLiteral("2008 03 16/") + jpeg2, QStringLiteral("IMG_0002.JPG")},
      {QStringLiteral("2008 03 16/") + base2 + QStringLiteral(".CR2"), QStringLiteral("IMG_0002.CR2")},
      // The pair took one number: the movie has the next. Its THM keeps the
      // movie's name.
      {QStringLiteral("2008 03 17/___0003.MOV"), QStringLiteral("MVI_0003.MOV")},
      {QStringLiteral("2008 03 17/___0003.THM"), QStringLiteral("MVI_0003.THM")}};
  QStringList wanted;
  for (const auto& [path, original] : expected)
    wanted << path;
  // The raw file its reader cannot open takes the author and copyright in a
  // sidecar of its own.
  const QString sidecar = QStringLiteral("2008 03 16/") + base2 + QStringLiteral(".xmp");
  // Kept out of the expected map because no file on the card matches it; its two tags are read
  // further down instead.
  wanted << sidecar;
  wanted << QStringLiteral("2008 03 15") << QStringLiteral("2008 03 16") << QStringLiteral("2008 03 17");
  wanted.sort();
  EXPECT_EQ(landed, wanted) << landed.join(QLatin1Char('|')).toStdString();

  // umask() can only be read by setting it, so the second call puts the old mask back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  for (const auto& [path, original] : expected) {
    const QString copy = pictures + QLatin1Char('/') + path;
    const QByteArray bytes = Read(copy);
    // Writing tags changes a JPEG's bytes, so only the part from the start of scan on can be
    // compared with the original.
    if (original.endsWith(QLatin1String(".JPG"))) {
      // The picture byte for byte; the metadata as chosen.
      EXPECT_EQ(ScanData(bytes), ScanData(originals[original])) << path.toStdString();
      // The field's text parts the names with a semicolon, but exiftool joins the entries of a
      // list with a comma. This result shows that two creators were stored and not one long text.
      EXPECT_EQ(Exif(copy, "XMP-dc:Creator"), QStringLiteral("Author 1, Author 2")) << path.toStdString();
      EXPECT_EQ(Exif(copy, "XMP-dc:Rights"), QStringLiteral("(c) 2008 Author 1")) << path.toStdString();
      const QString from = (original == QStringLiteral("IMG_0002.JPG") ? second : first) + QLatin1Char('/') + original;
      // The camera's own tags must survive the writing of the new ones.
      EXPECT_EQ(Exif(copy, "DateTimeOriginal"), Exif(from, "DateTimeOriginal")) << path.toStdString();
      EXPECT_EQ(Exif(copy, "ImageUniqueID"), Exif(from, "ImageUniqueID")) << path.toStdString();
    } else {
      EXPECT_EQ(bytes, originals[original]) << path.toStdString();
    }
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    // Copies must have the permissions of an ordinarily created file: with a mask of 022 that is
    // 0644. A stricter mode such as 0600 would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~static_cast<unsigned>(mask)) << path.toStdString();
  }
  EXPECT_EQ(Exif(pictures + QLatin1Char('/') + sidecar, "XMP-dc:Creator"), QStringLiteral("Author 1, Author 2"));
  EXPECT_EQ(Exif(pictures + QLatin1Char('/') + sidecar, "XMP-dc:Rights"), QStringLiteral("(c) 2008 Author 1"));
  // The turn is in the copy's orientation, not in the original's.
  EXPECT_EQ(Exif(pictures + QStringLiteral("/2008 03 15/") + jpeg1, "IFD0:Orientation", true), QStringLiteral("6"));
  // A quarter turn right is stored as orientation 6 in the copy, while the file on the card must
  // still say 1.
  EXPECT_EQ(Exif(first + QStringLiteral("/IMG_0001.JPG"), "IFD0:Orientation", true), QStringLiteral("1"));
  // The second picture was not turned, so its copy shows that the turn reached only the item it
  // was set on.
  EXPECT_EQ(Exif(pictures + QStringLiteral("/2008 03 16/") + jpeg2, "IFD0:Orientation", true), QStringLiteral("1"));
  // The card keeps its files.
  for (const QString& folder : {first, second})
    for (const QString& name : QDir(folder).entryList(QDir::Files))
      EXPECT_EQ(Read(folder + QLatin1Char('/') + name), originals[name]) << name.toStdString();

  VQPluginSupport::setModulePath(QString());
  LocaleSettings::mCurrentLocaleToken = token;
  AppUtils::setApplicationPath(QString());
}

} // namespace

#endif
