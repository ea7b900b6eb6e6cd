// WorkerDownloadTest.cpp - a whole download through the worker: a fake card on the volume source
// into the folder sink.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

namespace {

// Atomic because Qt calls a message handler on the thread that logs, while the test thread polls
// the count.
std::atomic<int> gEnd{0};
QtMessageHandler gPrevious = nullptr;
// Turns the worker's end-of-operation message into a counter that run() waits on. That message is
// swallowed whatever its type, other debug messages are dropped, and the rest go to the handler
// that was installed before.
void Counting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("End of Operation")))
    ++gEnd;
  else if (gPrevious && type != QtDebugMsg)
    gPrevious(type, context, text);
}

// Records the events and acknowledges each; stops the copy after `stopAt`
// progress events and then declines the import.
class WorkerDownloadDialog : public QObject, public PtDownloadDialogLink {
public:
  // The link is closed while this object's members still exist, before the base classes are torn
  // down.
  ~WorkerDownloadDialog() override { closeLink(); }
  QObject* eventTarget() override { return this; }
  // Event types in order of arrival; count() answers from this list, so its numbers cover the
  // whole test and not just the latest operation.
  std::vector<int> types;
  std::vector<PtQuixSource> lastSources;
  int stopAt = -1;
  int count(int type) const {
    return static_cast<int>(std::count(types.begin(), types.end(), type));
  }

protected:
  // Runs on the test thread when its event loop is pumped, so an event the worker waits on is
  // answered during PumpUntil or processEvents. The stop flag is set before the acknowledgement: a
  // worker released by the acknowledgement already finds the flag set.
  void customEvent(QEvent* e) override {
    types.push_back(e->type());
    if (auto* sources = dynamic_cast<PtUpdateSourcesEvent*>(e))
      lastSources = sources->sources();
    // The event was added to the list above, so the count is at least 1 here and the default -1
    // never matches. With stopAt = 1 the first progress event sets the flag.
    if (int(e->type()) == int(kPtEvAcquireProgress) && count(kPtEvAcquireProgress) == stopAt)
      mStopImport.store(1);
    if (int(e->type()) != int(kPtEvFoundCount)) // told, not answered
      mEventHandledEvent.set(1);
  }
};

QByteArray WorkerDownloadRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test a temporary card, target, plug-in folder and settings directories. A test puts
// files on the card, calls openCard(), then sends operations through run(), which returns after
// the worker has reported the end.
class WorkerDownload : public ::testing::Test {
protected:
  void SetUp() override {
    EngineTestApp();
    gPrevious = qInstallMessageHandler(&Counting);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      saved.emplace_back(name, qgetenv(name));
    // Settings and logs go below the temporary folder, so a test reads its own log and leaves the
    // user's files alone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/data")));
    AppUtils::setApplicationPath(app.path());
    AppUtils::initCommonSettings(nullptr);
    app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
    app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));

    card = QDir::cleanPath(cardDir.path());
    folder = card + QStringLiteral("/DCIM/100TEST01");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Just the path is formed: neither the target nor the import folder is created here.
    target = QDir::cleanPath(targetDir.path()) + QStringLiteral("/Pictures");
    import = QDir::cleanPath(importDir.path()) + QStringLiteral("/import");
  }
  void TearDown() override {
    // Set when the test did not shut the worker down itself, for instance after a failed
    // assertion. The cancel request comes before the shutdown, and the join before the delete, so
    // the thread has ended when its object goes.
    if (worker) {
      dialog.mCancelRequested.store(1);
      worker->startOperation(eQuixOpShutdown);
      worker->join();
      delete worker;
    }
    qInstallMessageHandler(gPrevious);
    AppUtils::setApplicationPath(QString());
    for (const auto& [name, value] : saved)
      value.isNull() ? qunsetenv(name) : qputenv(name, value);
  }
  // One flat colour fills the picture, so a test can recognise it later by a single pixel or by
  // its bytes. A failed assertion leaves this helper, not the calling test.
  void image(const char* name, Qt::GlobalColor colour) {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromUtf8(name), "JPG"));
  }
  void run(eQuixOperation code) {
    // Read before the operation starts. Read afterwards, it could already include a quick
    // operation's end, and the wait would then never see a higher number.
    const int before = gEnd.load();
    worker->startOperation(code);
    ASSERT_TRUE(PumpUntil([&] { return gEnd.load() > before; }));
    // Delivers events that are still queued when the end message is counted, so the counts checked
    // next include them.
    QCoreApplication::processEvents();
  }
  // Starts the worker on the card and lists its media, with thumbnails
  // unless told not to load them.
  void openCard(bool load = true) {
    // The worker receives the dialog in its constructor, so these inputs are in place before it
    // exists.
    dialog.mLaunchDeviceId = card;
    dialog.mTempImportFolder = import;
    dialog.mTargetFolder = target;
    worker = new PtImageThumbnailThread(&dialog, &controller);
    worker->begin();
    // The direct wait needs no event loop; the ready event does, and is therefore pumped for
    // separately on the next line.
    ASSERT_EQ(dialog.mWorkerReadyEvent.wait(), 0);
    ASSERT_TRUE(PumpUntil([&] { return dialog.count(kPtEvWorkerReady) == 1; }));
    run(eQuixOpListSources);
    // The dialog's device list: the card.
    ASSERT_TRUE(PumpUntil([&] { return dialog.count(kPtEvUpdateSources) == 1; }));
    const std::vector<PtQuixSource> sources = dialog.lastSources;
    dialog.mSources = sources;
    // Stays at -1 if the card is not in the list, which the assertion after the loop catches
    // before a source is opened.
    dialog.mCurrentSourceIndex = -1;
    for (std::size_t i = 0; i < sources.size(); ++i)
      if (sources[i].name() == card)
        dialog.mCurrentSourceIndex = static_cast<int>(i);
    ASSERT_GE(dialog.mCurrentSourceIndex, 0);
    run(eQuixOpOpenSource);
    if (load)
      run(eQuixOpLoadThumbnails);
  }
  // The caller gives the item back with DecrRefCount when done with it.
  PtPreviewMediaInfo* item(unsigned int id) {
    return static_cast<PtPreviewMediaInfo*>(worker->previewModel()->getModelMediaInfoPtr(id));
  }

  QTemporaryDir xdg, cardDir, targetDir, importDir;
  AppFolder app;
  QString card, folder, target, import;
  CController controller;
  // The worker holds pointers to this dialog and to the controller. TearDown ends and deletes it
  // before the fixture's members are destroyed.
  WorkerDownloadDialog dialog;
  PtImageThumbnailThread* worker = nullptr;
  std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(WorkerDownload, ACardLandsInItsTargetFolderWithThumbnailsLogAndDeletion) {
  image("DSC05123.JPG", Qt::red);
  image("IMG_0002.JPG", Qt::blue);
  {
    // A sidecar with the same base name as the first picture. It is not selected for the copy, so
    // it must survive the deletion of the originals.
    QFile xmp(folder + QStringLiteral("/DSC05123.XMP"));
    ASSERT_TRUE(xmp.open(QIODevice::WriteOnly));
    xmp.write("<x:xmpmeta/>");
  }
  // Taken before the copy, as the original will have been deleted by the end.
  const QByteArray first = WorkerDownloadRead(folder + QStringLiteral("/DSC05123.JPG"));
  // The sink is asked to delete the originals.
  ASSERT_TRUE(QDir().mkpath(xdg.path() + QStringLiteral("/config/fetchora")));
  {
    // Lies below the redirected XDG_CONFIG_HOME and is written before the worker starts.
    QFile plist(xdg.path() + QStringLiteral("/config/fetchora/FolderSink.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<plist><dict><key>DeleteOriginals</key><true/></dict></plist>");
  }

  openCard();
  // Three files are on the card, but the sidecar is counted in its own list.
  EXPECT_EQ(dialog.mLoadedMedia.size(), 2u);
  ASSERT_EQ(dialog.mSidecarIdList.size(), 1u); // ".XMP" never shows in the grid
  // Pictures made together are announced together: no round trip for each.
  EXPECT_GE(dialog.count(kPtEvThumbnailDone), 1);
  EXPECT_LE(dialog.count(kPtEvThumbnailDone), 2);
  for (unsigned int i = 0; i < dialog.mLoadedMedia.size(); ++i) {
    PtPreviewMediaInfo* it = item(dialog.mLoadedMedia[i]);
    PtPixmap thumb;
    EXPECT_TRUE(it->getThumbnailPixmap(thumb));
    // The 640 by 480 picture is reduced to a quarter on both sides, 160 by 120, which keeps its
    // shape.
    EXPECT_EQ(thumb.width(), 160);
    EXPECT_EQ(thumb.height(), 120);
    EXPECT_TRUE(it->getThumbnailUpdated());
    if (it->currentFileName() == QStringLiteral("DSC05123.JPG"))
      EXPECT_EQ(it->getImageUniqueId(), QStringLiteral("05123"));
    it->DecrRefCount();
  }

  dialog.mCheckedMedia = dialog.mLoadedMedia;
  run(eQuixOpVerifyDevice);
  EXPECT_EQ(dialog.count(kPtEvStartGetPhoto), 1);
  run(eQuixOpAcquire);
  EXPECT_EQ(dialog.mCopyIndex.load(), 0u); // counted only when the copy ends early
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 0u);
  EXPECT_EQ(dialog.count(kPtEvAcquireProgress), 3); // two items and the end
  EXPECT_EQ(WorkerDownloadRead(target + QStringLiteral("/DSC05123.JPG")), first);
  // After the copy the model points at the target folder, while the name from the card is still
  // available.
  PtPreviewMediaInfo* copied = item(dialog.mCheckedMedia[0]);
  EXPECT_EQ(copied->currentPath(), target);
  EXPECT_EQ(copied->getOrignalFileName(), QStringLiteral("DSC05123.JPG"));
  copied->DecrRefCount();

  run(eQuixOpApplyToSink);
  EXPECT_EQ(dialog.count(kPtEvHideAndAccept), 1);
  worker->startOperation(eQuixOpShutdown);
  // The files and the log are checked after the join, when the worker can no longer be changing
  // them.
  worker->join();
  delete worker;
  // Tells TearDown that there is no worker left to stop.
  worker = nullptr;
  // The originals went, the sidecar that was not downloaded stays.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("DSC05123.XMP")});
  // Hidden files are included, so a temporary file left by the copy would fail the comparison.
  EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("DSC05123.JPG"), QStringLiteral("IMG_0002.JPG")}));
  const QStringList logs =
      QDir(xdg.path() + QStringLiteral("/data/fetchora/logs")).entryList(QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  const QByteArray log = WorkerDownloadRead(xdg.path() + QStringLiteral("/data/fetchora/logs/") + logs[0]);
  EXPECT_EQ(log.count("<item "), 2) << log.constData();
}

// A file whose name is not valid UTF-8 is listed with its stray bytes
// escaped, gets its own thumbnail (made from a copy the source reads by the
// file's bytes, as Qt's file calls cannot spell its name; the copy is gone
// afterwards), does not end the thumbnails of the files after it, lands in
// the target folder under its own bytes and is logged with them.
TEST_F(WorkerDownload, AFileNamedInOtherBytesIsListedAndCopied) {
  image("A_0001.JPG", Qt::red);
  // In UTF-8 the byte E9 starts a three-byte sequence. Here it is followed by "t" and by ".",
  // neither a continuation byte, so both occurrences are invalid.
  const QByteArray odd = QFile::encodeName(folder) + "/B_\xE9t\xE9.JPG";
  {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // Qt saves under a plain name, and rename() then sets the raw bytes, which a QString path
    // could not carry. The plain name is gone before the card is listed.
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/tmp.JPG"), "JPG"));
    ASSERT_EQ(::rename(QFile::encodeName(folder + QStringLiteral("/tmp.JPG")).constData(), odd.constData()), 0);
  }
  image("C_0003.JPG", Qt::blue);
  QByteArray oddBytes;
  {
    // Read with the C library because its calls take the name as bytes.
    FILE* f = std::fopen(odd.constData(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      oddBytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(f);
  }
  openCard();
  ASSERT_EQ(dialog.mLoadedMedia.size(), 3u);
  QStringList names;
  for (unsigned int i = 0; i < dialog.mLoadedMedia.size(); ++i) {
    PtPreviewMediaInfo* it = item(dialog.mLoadedMedia[i]);
    names << it->currentFileName();
    EXPECT_TRUE(it->getThumbnailUpdated()) << it->currentFileName().toStdString();
    EXPECT_TRUE(it->getIsDisplayed()) << it->currentFileName().toStdString();
    if (it->currentFileName().startsWith(QLatin1String("B_"))) {
      PtPixmap shown;
      ASSERT_TRUE(it->getThumbnailPixmap(shown));
      const QImage picture = shown.convertToImage();
      ASSERT_FALSE(picture.isNull());
      // JPEG does not keep colours exactly, so the middle pixel is tested against limits and not
      // for equality with pure green.
      const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
      EXPECT_LT(middle.red(), 40);
      EXPECT_GT(middle.green(), 200);
      EXPECT_LT(middle.blue(), 40);
    }
    it->DecrRefCount();
  }
  EXPECT_TRUE(QDir(import).entryList(QDir::Files | QDir::Hidden).isEmpty())
      << QDir(import).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
  // A stray byte is shown as the code unit 0xDC00 plus its value, so E9 becomes 0xDCE9, a lone
  // surrogate that valid text does not contain. The closing 0 ends the string for fromUtf16.
  const char16_t escaped[] = {'B', '_', 0xDCE9, 't', 0xDCE9, '.', 'J', 'P', 'G', 0};
  EXPECT_EQ(names, (QStringList{QStringLiteral("A_0001.JPG"), QString::fromUtf16(escaped),
                                QStringLiteral("C_0003.JPG")}));
  // The odd name must not have made the worker cancel the session.
  EXPECT_EQ(dialog.mCancelRequested.load(), 0u);

  dialog.mCheckedMedia = dialog.mLoadedMedia;
  run(eQuixOpVerifyDevice);
  run(eQuixOpAcquire);
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 0u);
  // The expected path is built from bytes too; going through QString would not give back the two
  // E9 bytes.
  const QByteArray copy = QFile::encodeName(target) + "/B_\xE9t\xE9.JPG";
  QByteArray copied;
  {
    FILE* f = std::fopen(copy.constData(), "rb");
    ASSERT_NE(f, nullptr) << "no copy under the original's bytes";
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      copied.append(buffer, static_cast<qsizetype>(n));
    std::fclose(f);
  }
  EXPECT_EQ(copied, oddBytes);
  run(eQuixOpApplyToSink);
  worker->startOperation(eQuixOpShutdown);
  worker->join();
  delete worker;
  worker = nullptr;
  const QStringList logs = QDir(xdg.path() + QStringLiteral("/data/fetchora/logs")).entryList(QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  const QByteArray log = WorkerDownloadRead(xdg.path() + QStringLiteral("/data/fetchora/logs/") + logs[0]);
  // EF BF BD is the UTF-8 form of the replacement character U+FFFD. The readable attributes hold
  // one for each stray byte, so the log text stays valid but no longer tells which byte it was.
  EXPECT_TRUE(log.contains("filename=\"B_\xEF\xBF\xBDt\xEF\xBF\xBD.JPG\" "
                           "nameondevice=\"B_\xEF\xBF\xBDt\xEF\xBF\xBD.JPG\""))
      << log.constData();
  // The separate byte attributes keep that information: E9 is written out as the four characters
  // \xE9.
  EXPECT_TRUE(log.contains("filenamebytes=\"B_\\xE9t\\xE9.JPG\" nameondevicebytes=\"B_\\xE9t\\xE9.JPG\""))
      << log.constData();
  // The original stays; the card's folder is removed by names Qt cannot spell.
  EXPECT_EQ(::unlink(odd.constData()), 0);
  // unlink() succeeds just when a file of exactly this name exists, so the check also confirms the
  // copy's name.
  EXPECT_EQ(::unlink(copy.constData()), 0);
}

// The thumbnails a listing begins are for the thumbnail loading that follows
// it: after any other operation the loading makes them anew, from the files
// as they are then. Pictures with embedded thumbnails, as a camera's are,
// whose thumbnails come from their first bytes.
TEST_F(WorkerDownload, ThumbnailsBegunByAListingServeOnlyTheLoadingRightAfterIt) {
  if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
    GTEST_SKIP() << "exiftool is not installed";
  PtComponentLoad::InitializeComponents(); // the metadata library, as the program starts it
  // Saves a picture and embeds a thumbnail of the same colour in it. Calling it again for a name
  // replaces both, so an outdated thumbnail can be told by its colour.
  const auto camera = [this](const char* name, Qt::GlobalColor colour) {
    image(name, colour);
    QImage small(160, 120, QImage::Format_RGB32);
    small.fill(colour);
    // Lies next to the import folder and not on the card, so it is not listed as a picture.
    const QString thumb = import + QStringLiteral("-thumb.jpg");
    QDir().mkpath(QFileInfo(thumb).path());
    ASSERT_TRUE(small.save(thumb, "JPG"));
    QProcess tool;
    // Without -overwrite_original, exiftool would leave a backup of the picture in the card's
    // folder. The "<=" form takes the tag's value from a file.
    tool.start(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                            QStringLiteral("-ThumbnailImage<=") + thumb,
                                            folder + QLatin1Char('/') + QString::fromLatin1(name)});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
  };
  camera("IMG_0001.JPG", Qt::red);
  camera("IMG_0002.JPG", Qt::blue);
  // Opens the card but leaves out the loading, so the picture can be changed between the two.
  openCard(false);
  ASSERT_EQ(dialog.mLoadedMedia.size(), 2u);
  camera("IMG_0001.JPG", Qt::green);
  // The operation that comes between the listing and the loading. The loading after it must see
  // the first picture as green, although it was red when the card was opened.
  run(eQuixOpListSources);
  run(eQuixOpLoadThumbnails);
  for (unsigned int i = 0; i < dialog.mLoadedMedia.size(); ++i) {
    PtPreviewMediaInfo* it = item(dialog.mLoadedMedia[i]);
    PtPixmap shown;
    EXPECT_TRUE(it->getThumbnailUpdated());
    ASSERT_TRUE(it->getThumbnailPixmap(shown));
    EXPECT_TRUE(it->getIsDisplayed());
    const QImage picture = shown.convertToImage();
    ASSERT_FALSE(picture.isNull());
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    const bool first = it->currentFileName() == QStringLiteral("IMG_0001.JPG");
    // Holds for both pictures, as the second is blue. A thumbnail kept from the opening would be
    // red for the first and fail here.
    EXPECT_LT(middle.red(), 40) << it->currentFileName().toStdString();
    EXPECT_GT(first ? middle.green() : middle.blue(), 200) << it->currentFileName().toStdString();
    it->DecrRefCount();
  }
}

TEST_F(WorkerDownload, AStoppedAndDeclinedCopyLogsWhatLandedAndDeletesNothing) {
  image("IMG_0001.JPG", Qt::red);
  image("IMG_0002.JPG", Qt::green);
  image("IMG_0003.JPG", Qt::blue);
  openCard();
  dialog.mCheckedMedia = dialog.mLoadedMedia;
  // The flag is set at the first progress event, so one of the three files still lands and the
  // copy index ends at 1.
  dialog.stopAt = 1; // the user stops during the first file and declines
  run(eQuixOpAcquire);
  EXPECT_EQ(dialog.count(kPtEvStoppedCopying), 1);
  EXPECT_EQ(dialog.mCopyIndex.load(), 1u);
  PtPreviewMediaInfo* first = item(dialog.mCheckedMedia[0]);
  // The item points at the card again, and the restored path ends in a slash.
  EXPECT_EQ(first->currentPath().toStdString(),
            (folder + QLatin1Char('/')).toStdString()); // names restored
  first->DecrRefCount();
  run(eQuixOpApplyToSink);
  // A declined import closes the dialog, where an accepted one sends kPtEvHideAndAccept.
  EXPECT_EQ(dialog.count(kPtEvCloseDialog), 1);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
  // The file that was already copied is left in the target folder.
  EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("IMG_0001.JPG")});
  const QStringList logs =
      QDir(xdg.path() + QStringLiteral("/data/fetchora/logs")).entryList(QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  // The log names the file where it landed, not where the model points.
  const QByteArray log = WorkerDownloadRead(xdg.path() + QStringLiteral("/data/fetchora/logs/") + logs[0]);
  EXPECT_EQ(log.count("<item "), 1) << log.constData();
  EXPECT_TRUE(log.contains("path=\"" + QFile::encodeName(target) + "\"")) << log.constData();
}

// The flush of the second file fails while more files wait behind it.
int FailSecondFlush(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is then compared
  // as the name.
  const std::size_t slash = path.rfind('/');
  // The failure is returned as an error number; other files get the real flush and its result.
  return path.compare(slash + 1, std::string::npos, "IMG_0002.JPG") == 0 ? EIO
                                                                         : VerifiedCopy::FsyncFile(path);
}

TEST_F(WorkerDownload, AFailedFlushLogsWhatLandedAndDeletesNoOriginalThoughTheSinkWouldDelete) {
  // Ten different colours give the files different contents, so a mix-up between two of them would
  // show in the byte comparisons below.
  const Qt::GlobalColor colours[] = {Qt::red,  Qt::green,    Qt::blue,   Qt::cyan,     Qt::magenta,
                                     Qt::yellow, Qt::darkRed, Qt::gray, Qt::darkBlue, Qt::black};
  std::vector<QByteArray> originals;
  for (int n = 1; n <= 10; ++n) {
    // Pads the number to four digits: 1 gives IMG_0001.JPG and 10 gives IMG_0010.JPG.
    const QByteArray name = QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')).toUtf8();
    image(name.constData(), colours[n - 1]);
    originals.push_back(WorkerDownloadRead(folder + QLatin1Char('/') + QString::fromUtf8(name)));
  }
  ASSERT_TRUE(QDir().mkpath(xdg.path() + QStringLiteral("/config/fetchora")));
  {
    QFile plist(xdg.path() + QStringLiteral("/config/fetchora/FolderSink.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<plist><dict><key>DeleteOriginals</key><true/></dict></plist>");
  }
  openCard();
  ASSERT_EQ(dialog.mLoadedMedia.size(), 10u);
  dialog.mCheckedMedia = dialog.mLoadedMedia;
  // Replaced for this one operation. A failed assertion inside run() returns from run() alone, so
  // the line that restores the real flush is still reached and later tests are not affected.
  VerifiedCopy::gSyncFile = &FailSecondFlush;
  run(eQuixOpAcquire);
  VerifiedCopy::gSyncFile = &VerifiedCopy::FsyncFile;
  EXPECT_EQ(dialog.count(kPtEvCopyFailed), 1);
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 1u);
  // One file was finished before the failure, and the files behind the failed one do not count as
  // copied.
  EXPECT_EQ(dialog.mCopyIndex.load(), 1u);
  for (unsigned int i = 0; i < dialog.mCheckedMedia.size(); ++i) {
    PtPreviewMediaInfo* it = item(dialog.mCheckedMedia[i]);
    // Just the first item may point into the target; the other nine must still point at the card.
    EXPECT_EQ(it->currentPath().startsWith(target), i == 0) << i;
    it->DecrRefCount();
  }
  run(eQuixOpApplyToSink);
  EXPECT_EQ(dialog.count(kPtEvCloseDialog), 1);
  // The import is not accepted, so the originals stay even though the settings ask for their
  // deletion.
  EXPECT_EQ(dialog.count(kPtEvHideAndAccept), 0);
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(WorkerDownloadRead(folder + QStringLiteral("/IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'))), originals[n - 1]) << n;
  // Folders and hidden entries are listed as well, so neither the unflushed second file nor a
  // working folder may remain.
  EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("IMG_0001.JPG")});
  EXPECT_EQ(WorkerDownloadRead(target + QStringLiteral("/IMG_0001.JPG")), originals[0]);
  const QStringList logs =
      QDir(xdg.path() + QStringLiteral("/data/fetchora/logs")).entryList(QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  const QByteArray log = WorkerDownloadRead(xdg.path() + QStringLiteral("/data/fetchora/logs/") + logs[0]);
  // The log holds one item for the file that landed, together with the reason why the copy ended.
  EXPECT_EQ(log.count("<item "), 1) << log.constData();
  EXPECT_TRUE(log.contains("could not be written to the disk")) << log.constData();
}

} // namespace

#endif
