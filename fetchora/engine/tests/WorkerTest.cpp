// WorkerTest.cpp - the download worker: its start, operations one at a time, the event hand-shake and the plug-in callbacks.
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counts the worker's end-of-operation lines.
std::atomic<int> gEndOfOperation{0};
QtMessageHandler gPreviousHandler = nullptr;
void CountingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
  if (text.contains(QStringLiteral("End of Operation")))
    ++gEndOfOperation;
  else if (gPreviousHandler)
    gPreviousHandler(type, context, text);
}

// A dialog that records every event, answers message boxes, and signals the
// hand-shake as the download dialog does (never after the progress dialog's
// create, update and message events).
class RecordingDialog : public QObject, public PtDownloadDialogLink {
public:
  RecordingDialog() = default;
  ~RecordingDialog() override { closeLink(); }

  QObject* eventTarget() override { return this; }

  std::vector<int> types;
  std::vector<PtQuixSource> lastSources;
  std::vector<CPropMediaItem> folders;
  QString lostDevice;
  bool lostRetry = false;
  int fileProgress = -1;
  int withholdFor = 0; // a type whose handler never ends
  bool keepFolders = false; // the folders' media items are the test's to release

  int count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }

protected:
  void customEvent(QEvent* e) override
  {
    const int type = e->type();
    types.push_back(type);
    if (auto* sources = dynamic_cast<PtUpdateSourcesEvent*>(e))
      lastSources = sources->sources();
    if (auto* lost = dynamic_cast<PtDeviceNotConnectedEvent*>(e)) {
      lostDevice = lost->name();
      lostRetry = lost->retry();
    }
    if (auto* add = dynamic_cast<PtAddFoldersEvent*>(e)) {
      add->getFolderList(folders);
      if (!keepFolders)
        for (CPropMediaItem& f : folders)
          f.mediaItem->Release();
    }
    if (auto* progress = dynamic_cast<PtAcquireFileProgressEvent*>(e))
      fileProgress = progress->progress();
    if (type == kPtEvConfirmationBox) {
      const MessageInfo& info = appManagerMsgInfo();
      *info.answer = 2;
      if (info.checked)
        *info.checked = true;
    }
    if (type == withholdFor || (type >= kPtEvProgressCreate && type <= kPtEvProgressMessage) ||
        type == kPtEvFoundCount) // told, not answered
      return;
    mEventHandledEvent.set(1);
  }
};

// The top folder of a mobile source's chooser, which stands for the device.
class TopFolder : public IPtMobileFolder {
public:
  bool isSourceItem() const override { return true; }
  IMediaItem* mediaItem() const override { return nullptr; }
};

class WorkerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    EngineTestApp();
    gPreviousHandler = qInstallMessageHandler(&CountingHandler);
    AppUtils::setApplicationPath(app.path());
    AppUtils::initCommonSettings(nullptr);
    devicesPath = app.add(QUIX_TEST_DEVICES, QStringLiteral("devices.so"));
    app.add(QUIX_TEST_SINK, QStringLiteral("sink.so"));
  }
  void TearDown() override
  {
    stop();
    qInstallMessageHandler(gPreviousHandler);
    AppUtils::setApplicationPath(QString());
  }

  // Starts the worker and waits for its ready event and 1912.
  void begin()
  {
    worker = new PtImageThumbnailThread(&dialog, &controller);
    worker->begin();
    ASSERT_EQ(dialog.mWorkerReadyEvent.wait(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.types.empty(); }));
    control = ControlOf(devicesPath);
  }
  // Runs an operation and pumps until the worker has finished it.
  void run(eQuixOperation code)
  {
    const int before = gEndOfOperation.load();
    worker->startOperation(code);
    ASSERT_TRUE(PumpUntil([&] { return gEndOfOperation.load() > before; }));
    QCoreApplication::processEvents();
  }
  void stop()
  {
    if (!worker)
      return;
    dialog.mCancelRequested.store(1);
    worker->startOperation(eQuixOpShutdown);
    worker->join();
    delete worker;
    worker = nullptr;
  }
  // The events since the last call.
  std::vector<int> taken()
  {
    std::vector<int> out(dialog.types.begin() + static_cast<std::ptrdiff_t>(seen), dialog.types.end());
    seen = dialog.types.size();
    return out;
  }
  void listSources()
  {
    run(eQuixOpListSources);
    dialog.mSources = dialog.lastSources;
  }

  AppFolder app;
  QString devicesPath;
  CController controller;
  RecordingDialog dialog;
  PtImageThumbnailThread* worker = nullptr;
  QuixTestControl* control = nullptr;
  std::size_t seen = 0;
};

using Events = std::vector<int>;

TEST_F(WorkerTest, StartsListsSourcesAndOpensACamera)
{
  begin();
  EXPECT_EQ(taken(), Events{kPtEvWorkerReady});
  EXPECT_EQ(dialog.mSinkName, QStringLiteral("TestSink"));
  EXPECT_NE(controller.getIPtModel(1), nullptr);
  EXPECT_EQ(controller.getIPtModel(1), worker->previewModel());
  // The test sink offers a manager but no UI or advanced capabilities.
  EXPECT_NE(worker->sinkManager(), nullptr);
  EXPECT_EQ(worker->sinkUICapabilities(), nullptr);
  EXPECT_EQ(worker->sinkAdvancedCapabilities(), nullptr);
  EXPECT_FALSE(dialog.mCapability64);

  listSources();
  EXPECT_EQ(taken(), Events{kPtEvUpdateSources});
  ASSERT_EQ(dialog.mSources.size(), 2u);

  dialog.mCurrentSourceIndex = 0;
  run(eQuixOpOpenSource);
  EXPECT_EQ(taken(), (Events{kPtEvShowConnectingNote, kPtEvHideConnectingNote, kPtEvControlsEnabled,
                             kPtEvLoadingBegins, kPtEvFoundCount, kPtEvFoundCount, kPtEvFoundCount,
                             kPtEvLoadingEnded, kPtEvHideNote, kPtEvCheckEmptyGrid}));
  EXPECT_EQ(worker->previewModel()->count(), 3u);
  EXPECT_EQ(dialog.mLoadedMedia.size(), 3u);
  EXPECT_EQ(dialog.mItemThumbnail.load(), 1u);
  EXPECT_EQ(dialog.mImageCount.load(), 2u);
  EXPECT_EQ(dialog.mVideoCount.load(), 1u);

  // The index equal to the number of sources: nothing is posted.
  dialog.mCurrentSourceIndex = 2;
  run(eQuixOpOpenSource);
  EXPECT_TRUE(taken().empty());

  // A gone device.
  dialog.mCurrentSourceIndex = 0;
  control->missing.store(1);
  run(eQuixOpOpenSource);
  EXPECT_EQ(taken(), (Events{kPtEvShowConnectingNote, kPtEvDeviceNotConnected, kPtEvControlsEnabled,
                             kPtEvHideNote}));
  EXPECT_EQ(dialog.lostDevice, QStringLiteral("cam1"));
  EXPECT_FALSE(dialog.lostRetry);
  run(eQuixOpVerifyDevice); // the item-thumbnail flag is set: the device is checked
  EXPECT_EQ(taken(), Events{kPtEvDeviceNotConnected});
  control->missing.store(0);
  run(eQuixOpVerifyDevice);
  EXPECT_EQ(taken(), Events{kPtEvStartGetPhoto});

  stop();
  EXPECT_EQ(controller.getIPtModel(1), nullptr);
}

TEST_F(WorkerTest, OnlyTheLastCodeStoredWhileBusyRuns)
{
  begin();
  listSources();
  taken();
  dialog.mCurrentSourceIndex = 0;
  control->blockCreate.store(1);
  worker->startOperation(eQuixOpOpenSource);
  ASSERT_TRUE(PumpUntil([&] { return control->inCreate.load() == 1; }));
  worker->startOperation(eQuixOpClose);
  worker->startOperation(eQuixOpDeviceSelected);
  const int before = gEndOfOperation.load();
  control->blockCreate.store(0);
  ASSERT_TRUE(PumpUntil([&] { return gEndOfOperation.load() >= before + 2; }));
  QCoreApplication::processEvents();
  const Events events = taken();
  EXPECT_EQ(std::count(events.begin(), events.end(), kPtEvRecheckDevice), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), kPtEvCloseDialog), 0);
  EXPECT_EQ(events.back(), kPtEvRecheckDevice);
}

TEST_F(WorkerTest, AMobileSourceStartsFromItsFolders)
{
  begin();
  listSources();
  taken();
  dialog.mCurrentSourceIndex = 1;
  const int enums = control->enumMediaCalls.load();
  run(eQuixOpOpenSource);
  EXPECT_EQ(taken(), (Events{kPtEvShowConnectingNote, kPtEvMobileSource, kPtEvHideNote}));
  EXPECT_EQ(control->enumMediaCalls.load(), enums);

  run(eQuixOpResetFolderScope);
  EXPECT_EQ(taken(), Events{kPtEvLoadFolderMedia});

  // The source's own folders, then one folder's sub-folders.
  TopFolder top;
  dialog.mFolderToExpand = &top;
  const int live = control->liveObjects.load();
  run(eQuixOpExpandSourceFolders);
  EXPECT_EQ(taken(), Events{kPtEvAddFolders});
  ASSERT_EQ(dialog.folders.size(), 2u);
  EXPECT_EQ(FromUcs(dialog.folders[0].itemName), QStringLiteral("100TEST"));
  run(eQuixOpExpandFolder); // only for folder items: nothing
  EXPECT_TRUE(taken().empty());

  // A folder listing that fails is never posted; its items are released.
  control->foldersFail.store(1);
  run(eQuixOpExpandSourceFolders);
  EXPECT_EQ(taken(), (Events{kPtEvDeviceNotConnected, kPtEvCloseFolderChooser}));
  EXPECT_EQ(control->liveObjects.load(), live);
  dialog.mFolderToExpand = nullptr;
}

TEST_F(WorkerTest, AMobileSourceListsOnlyTheChosenFolders)
{
  begin();
  listSources();
  taken();
  dialog.mCurrentSourceIndex = 1;
  control->mediaCount.store(4); // the source's own top-level media
  run(eQuixOpOpenSource);
  run(eQuixOpResetFolderScope);
  TopFolder top;
  dialog.mFolderToExpand = &top;
  dialog.keepFolders = true;
  run(eQuixOpExpandSourceFolders);
  dialog.mFolderToExpand = nullptr;
  ASSERT_EQ(dialog.folders.size(), 2u);
  taken();

  // The names the last listing added.
  const auto listed = [&] {
    const std::size_t before = dialog.mLoadedMedia.size();
    run(eQuixOpLoadFolderMedia);
    QStringList names;
    for (std::size_t i = before; i < dialog.mLoadedMedia.size(); ++i) {
      auto* item = worker->previewModel()->getModelMediaInfoPtr(dialog.mLoadedMedia[static_cast<unsigned>(i)]);
      if (!item)
        continue;
      names << static_cast<PtPreviewMediaInfo*>(item)->currentFileName();
      item->DecrRefCount();
    }
    names.sort();
    return names;
  };
  const auto choose = [&](std::vector<std::pair<bool, bool>> folders, bool topFolder) {
    std::vector<std::pair<CPropMediaItem, bool>> chosen;
    for (std::size_t i = 0; i < folders.size(); ++i)
      if (folders[i].first) {
        CPropMediaItem f = dialog.folders[i];
        f.mediaItem->AddRef();
        chosen.emplace_back(f, folders[i].second);
      }
    dialog.setChosenFolders(std::move(chosen), topFolder);
  };

  // No choice yet: the top-level media.
  EXPECT_EQ(listed().size(), 4);
  EXPECT_EQ(taken().back(), kPtEvCheckEmptyGrid);
  // A folder whose sub-folders were listed gives its own files; one never
  // opened everything below it; the top folder unchecked gives nothing.
  const QString own = QStringLiteral("OWN.JPG"), below = QStringLiteral("BELOW.JPG");
  choose({{true, true}, {true, false}}, false);
  EXPECT_EQ(listed(), (QStringList{below, own, own}));
  choose({{false, false}, {true, true}}, false);
  EXPECT_EQ(listed(), QStringList{own});
  choose({{true, true}, {false, false}}, true);
  const QStringList withTop = listed();
  EXPECT_EQ(withTop.size(), 5);
  EXPECT_EQ(withTop.count(own), 1);
  choose({}, false);
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_EQ(taken().back(), kPtEvCheckEmptyGrid);
  // Cleared (a new device): the top-level media again; the worker kept no
  // reference of its own.
  choose({{true, false}}, false);
  dialog.clearChosenFolders();
  EXPECT_EQ(listed().size(), 4);
  for (CPropMediaItem& f : dialog.folders)
    EXPECT_EQ(f.mediaItem->Release(), 0);
  dialog.folders.clear();
}

TEST_F(WorkerTest, MessageBoxesAndProgressGoThroughTheDialog)
{
  begin();
  // Plug-ins call back on the worker's thread; these calls come from threads
  // of the test's, so the worker must first have taken the hand-shake of its
  // ready event, or a caller here could take it in its place and leave the
  // worker waiting. An operation that does nothing ends only after that.
  run(static_cast<eQuixOperation>(13));
  taken();
  int answer = 0;
  int32_t style = 3;
  const std::u16string caption = U16("Caption"), message = U16("Message");
  std::thread plugin([&] {
    worker->DisplayConfirmationBox(Ucs(caption), Ucs(message), style, &answer, nullptr, nullptr, nullptr);
  });
  ASSERT_TRUE(PumpUntil([&] { return answer != 0; }));
  plugin.join();
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(dialog.appManagerMsgInfo().caption, QStringLiteral("Caption"));
  EXPECT_EQ(dialog.appManagerMsgInfo().style, 3);
  EXPECT_EQ(taken(), Events{kPtEvConfirmationBox});

  int32_t percent = 40;
  EXPECT_EQ(PtImageThumbnailThread::progressUpdateCallback(percent), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(taken().empty());
  dialog.mFileProgressShown.store(true);
  std::atomic<int32_t> reported{-1};
  std::thread copy([&] { reported = PtImageThumbnailThread::progressUpdateCallback(percent); });
  ASSERT_TRUE(PumpUntil([&] { return reported.load() != -1; }));
  copy.join();
  EXPECT_EQ(reported.load(), 1);
  EXPECT_EQ(dialog.fileProgress, 40);

  EXPECT_EQ(PtImageThumbnailThread::acquireCallback(percent), 1);
  dialog.mCancelRequested.store(1);
  EXPECT_EQ(PtImageThumbnailThread::acquireCallback(percent), 0);

  // The plug-ins' faces: counted, never deleting the worker.
  void* face = &answer;
  EXPECT_FALSE(worker->QueryInterface(kIdSinkInfo, &face));
  EXPECT_EQ(face, nullptr);
  ASSERT_TRUE(worker->QueryInterface(kIdDisplayMsgHandler2, &face));
  EXPECT_EQ(face, static_cast<void*>(static_cast<IDisplayMsgHandler2*>(worker)));
  ASSERT_TRUE(worker->QueryInterface(kIdTagSupport, &face));
  EXPECT_EQ(face, static_cast<void*>(static_cast<ITagSupport*>(worker)));
  EXPECT_EQ(worker->AddRef(), 3);
  worker->Release();
  worker->Release();
  EXPECT_EQ(worker->Release(), 0);
}

TEST_F(WorkerTest, ClosingTheLinkFreesAWorkerWaitingForAHandler)
{
  begin();
  dialog.withholdFor = kPtEvUpdateSources;
  worker->startOperation(eQuixOpListSources);
  ASSERT_TRUE(PumpUntil([&] { return dialog.count(kPtEvUpdateSources) == 1; }));
  dialog.closeLink();
  stop(); // joins: the worker is no longer waiting
  EXPECT_EQ(controller.getIPtModel(1), nullptr);
}

TEST_F(WorkerTest, AWorkerWhoseOwnerKeepsTheWindowIsGivenUpNotJoined)
{
  // The owner's window handle with no widget of its own: the thread is
  // detached. The dialog goes as soon as the worker has let it go.
  auto owned = std::make_unique<RecordingDialog>();
  owned->mHostWindow = reinterpret_cast<void*>(quintptr(0x1f2e));
  auto* detached = new PtImageThumbnailThread(owned.get(), &controller);
  ASSERT_TRUE(detached->isDetached());
  detached->begin();
  ASSERT_EQ(owned->mWorkerReadyEvent.wait(), 0);
  detached->startOperation(eQuixOpListSources);
  ASSERT_TRUE(PumpUntil([&] { return owned->count(kPtEvUpdateSources) == 1; }));

  owned->mCancelRequested.store(1);
  detached->startOperation(eQuixOpShutdown);
  owned->closeLink();
  detached->waitUntilDialogReleased();
  detached->dropPreviewModel();
  EXPECT_EQ(controller.getIPtModel(1), nullptr);
  owned.reset();
  PtImageThumbnailThread::giveUp(detached);
  // Deleted on this thread once its own has ended.
  ASSERT_TRUE(PumpUntil([] { return PtImageThumbnailThread::givenUpCount() == 0; }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(PtImageThumbnailThread::givenUpCount(), 0);

  // A joinable worker (the dialog's own window) is joined as before.
  begin();
  EXPECT_FALSE(worker->isDetached());
}

TEST_F(WorkerTest, APluginHostThatDoesNotStartEndsTheThread)
{
  QFile::remove(app.plugins() + QStringLiteral("/sink.so"));
  begin();
  EXPECT_EQ(taken(), Events{kPtEvPluginsFailed});
  worker->join();
  delete worker;
  worker = nullptr;
}

// An event whose contents the posting thread writes after it made it, and a
// dialog that keeps what it read of each.
class PayloadEvent : public QEvent {
public:
  PayloadEvent() : QEvent(static_cast<QEvent::Type>(QEvent::User + 977)) {}
  std::vector<int> payload;
};

class PayloadDialog : public QObject, public PtDownloadDialogLink {
public:
  ~PayloadDialog() override { closeLink(); }
  QObject* eventTarget() override { return this; }
  std::vector<std::vector<int>> received; // the GUI thread's own

protected:
  void customEvent(QEvent* e) override
  {
    if (auto* p = dynamic_cast<PayloadEvent*>(e))
      received.push_back(p->payload);
  }
};

// The link is the one way the worker's events reach the dialog, with
// nothing else between the two threads: what the worker wrote into each
// event before it posted it is what the dialog reads, in order.
TEST(DialogLink, WhatAThreadWroteIntoAnEventBeforePostingIsWhatTheDialogReads)
{
  EngineTestApp();
  PayloadDialog dialog;
  std::thread poster([&dialog] {
    for (int i = 0; i < 3; ++i) {
      auto* e = new PayloadEvent;
      e->payload = {i, i * 10, i * 100};
      ASSERT_TRUE(dialog.post(e));
    }
  });
  // Qt may hand posted events over before its event loop reads the
  // wake-up they sent (a nested loop, a flush of the queue): the events
  // are taken from the queue alone here.
  QDeadlineTimer deadline(120000); // a hang guard only
  while (dialog.received.size() < 3 && !deadline.hasExpired()) {
    QCoreApplication::sendPostedEvents(&dialog);
    std::this_thread::yield();
  }
  poster.join();
  ASSERT_EQ(dialog.received.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dialog.received[static_cast<std::size_t>(i)], (std::vector<int>{i, i * 10, i * 100}));
}

TEST(PtImageThumbnailThread, PathHelpers)
{
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"DCIM/100TEST/IMG:1.JPG", "100TEST/IMG_1.JPG"},
      {"DCIM\\100TEST\\A:B.JPG", "100TEST/A_B.JPG"},
      {"C:IMG.JPG", "C_IMG.JPG"},
      {"", ""},
  };
  for (const Case& c : cases) {
    QString path = QString::fromUtf8(c.in);
    PtImageThumbnailThread::removeRootDirFromFilePath(path);
    EXPECT_EQ(path, QString::fromUtf8(c.out)) << c.in;
  }

  QTemporaryDir dir;
  const QString tree = dir.path() + QStringLiteral("/tree");
  QDir().mkpath(tree + QStringLiteral("/a/b"));
  QFile f(tree + QStringLiteral("/a/b/file"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(PtImageThumbnailThread::CleanDirectory(tree));
  EXPECT_FALSE(QFileInfo::exists(tree));
  EXPECT_TRUE(PtImageThumbnailThread::CleanDirectory(tree));
}

} // namespace
