// HandOffTest.cpp - handing the copied files to the sink: the items, the log, retries and which
// originals may go.
#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtMediaAcquisition.h"
#include "fetchora/engine/PtSinkHandOff.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

namespace {

// The link is closed in this class's own destructor, while eventTarget() can still be answered. In
// a base class destructor the override would no longer be reached.
class HandOffDialog : public QObject, public PtDownloadDialogLink {
public:
  ~HandOffDialog() override { closeLink(); }
  QObject* eventTarget() override { return this; }
};

// A file that can't be opened gives a text of its own, so a comparison tells a missing file from
// an empty one.
QByteArray HandOffRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function that returns void. On failure it leaves only this helper, and the
// calling test goes on.
void HandOffWrite(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// A device item that counts its deletions and answers a set result.
class FakeItem : public IMediaItem {
public:
  explicit FakeItem(int32_t answer = kQuixOk) : mAnswer(answer) {}
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  // The items live on the test's stack, so references are not counted and Release() destroys
  // nothing.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t EnumMediaItems(int32_t, IEnumMediaItem**, bool) override { return kQuixErrFail; }
  int32_t Download(const uint16_t*, int32_t, QuixProgressProc) override { return kQuixErrFail; }
  int32_t Delete() override {
    // Counted before the answer is given, so a refused or failed deletion counts as well.
    ++deletes;
    return mAnswer;
  }
  int32_t GetThumbnailSize(int32_t*) override { return kQuixErrFail; }
  int32_t GetThumbnailData(void*, int32_t) override { return kQuixErrFail; }
  int deletes = 0;

private:
  int32_t mAnswer;
};

// A sink whose import asks to delete the listed ids and records what it
// was given; its first answers can be set.
class FakeSink : public ISource, public ISinkImport {
public:
  // The class has two interface bases at different addresses. The cast picks the ISinkImport part;
  // a plain this would give the caller the wrong function table.
  bool QueryInterface(int32_t id, void** out) override {
    *out = id == kIdSinkImport ? static_cast<ISinkImport*>(this) : nullptr;
    return *out != nullptr;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t EnumMediaItems(int32_t, IEnumMediaItem**, bool) override { return kQuixErrFail; }
  int32_t ShowUI(void*, IEnumMediaItem**) override { return kQuixErrFail; }
  // Reads the items to their end first, then asks for the deletions, and only then takes its
  // answer. A failing answer therefore comes after the items were read and the deletions
  // requested.
  int32_t Import(ISinkEnumMediaItem* items, int32_t& count, void*,
                 QuixDeleteProc deleteItem) override {
    ++imports;
    hadDeleteProc = deleteItem != nullptr;
    // Emptied at each import, so after a retry it holds the items of the last import, not the sum
    // of them all.
    received.clear();
    CPropSinkMediaItem2 r{};
    // The record needs its header before Next() is called; the same record is then filled again
    // for each item.
    QuixSetHeader(r);
    while (items->Next(&r.hdr) == kQuixOk)
      received.push_back(FromUcs(r.fileName) + QStringLiteral("@") +
                         QString::number(r.orientation));
    EXPECT_EQ(count, static_cast<int32_t>(received.size()));
    if (deleteItem)
      for (int32_t id : deleteIds) {
        // The callback overwrites the id with its status. A copy is passed, so deleteIds stays as
        // set and can serve another import.
        int32_t io = id;
        deleteItem(io);
        statuses.push_back(io);
      }
    // Answers are used up from the front, one for each import; once none is left, the import
    // succeeds.
    if (!answers.empty()) {
      const int32_t a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    return kQuixOk;
  }
  // A test sets deleteIds and answers before the run and reads the others after it. Unlike
  // received, statuses grows over several imports.
  std::vector<int32_t> deleteIds, statuses, answers;
  std::vector<QString> received;
  int imports = 0;
  bool hadDeleteProc = false;
};

// The folder sink started through the Quix client, with private XDG
// folders whose preferences ask for the originals to be deleted.
class HandOff : public ::testing::Test {
protected:
  // The environment and the application path are redirected before the settings are initialised
  // and the client starts, so that what reads them from here on finds the private folders. If an
  // ASSERT fails here, gtest skips the test body but still calls TearDown().
  void SetUp() override {
    EngineTestApp();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
      saved.emplace_back(name, qgetenv(name));
    // The old values were saved first. qgetenv() gives a null array for a variable that is not set
    // and an empty one for a variable set to nothing, and TearDown() needs that difference.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/data")));
    AppUtils::setApplicationPath(app.path());
    AppUtils::initCommonSettings(nullptr);
    app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
    app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
    PtQuixSource sink;
    QString appName, sinkName, naming;
    ISinkStateInfo* state = nullptr;
    ISinkUtilHandler* util = nullptr;
    ISinkUICapabilities* ui = nullptr;
    ISinkAdvancedCapabilities* advanced = nullptr;
    IQXFPostProcessing* post = nullptr;
    ISinkManager* sinkManager = nullptr;
    bool c1 = false, c2 = false, c4 = false, c8 = false, c16 = false, sequence = false;
    char nameSep = 0, dateSep = 0;
    ASSERT_TRUE(client.init(sink, appName, sinkName, sinkSource, state, util, ui, advanced, post,
                            sinkManager, c1, c2, c4, c8, c16, sequence, nameSep, dateSep, naming));
    // The sink's faces are the caller's, as the worker's are; these tests
    // hand off through the source alone.
    for (IFxBase* face : std::initializer_list<IFxBase*>{state, util, ui, advanced, post, sinkManager})
      if (face)
        face->Release();
    // The tests pass this record to the hand-off as the source of the items. Its type matters: a
    // volume gets the delete callback, a source with its own window does not.
    device.hdr = {CPropSource::kVersion, CPropSource::kSize};
    device.sourceType = kSourceVolume;
  }
  void TearDown() override {
    // Null when SetUp() stopped early. The pointer is given back while the client is still up,
    // since a call through it after its plug-in was unloaded would crash.
    if (sinkSource)
      sinkSource->Release();
    client.uninit();
    AppUtils::setApplicationPath(QString());
    // A null value means the variable was not set before, so it is removed rather than set to an
    // empty text.
    for (const auto& [name, value] : saved)
      value.isNull() ? qunsetenv(name) : qputenv(name, value);
  }
  // SetUp() has already started the sink when a test calls this, so the tests that expect
  // deletions rely on the sink reading the list after that. It must be called before run().
  void setDeleteOriginals(bool on) {
    const QString folder = xdg.path() + QStringLiteral("/config/fetchora");
    ASSERT_TRUE(QDir().mkpath(folder));
    HandOffWrite(folder + QStringLiteral("/FolderSink.plist"),
          QByteArray("<?xml version=\"1.0\"?>\n<plist "
                     "version=\"1.0\"><dict>\n<key>DeleteOriginals</key>\n") +
              (on ? "<true/>" : "<false/>") + "\n</dict></plist>\n");
  }
  // The media of the card at card (its files in folder) as the volume
  // source lists them, as the download list.
  static void listCard(const QString& card, const QString& folder, ISourceManager*& manager, ISource*& source,
                       std::vector<PtAcquireItem>& acquired) {
    // The handle is not closed here, because the manager, the source and the items handed back run
    // code from this library. RTLD_LOCAL keeps its symbols out of the lookup of other libraries.
    void* library = ::dlopen(QUIX_VOLUME_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto main = reinterpret_cast<void (*)(IFxBase**)>(::dlsym(library, "FxPluginMain"));
    IFxBase* root = nullptr;
    main(&root);
    ASSERT_TRUE(root->QueryInterface(kIdSourceManager, reinterpret_cast<void**>(&manager)));
    // The manager holds a reference of its own, so the root is no longer needed.
    root->Release();
    ISourceLaunchFolders* launch = nullptr;
    ASSERT_TRUE(manager->QueryInterface(kIdSourceLaunchFolders, reinterpret_cast<void**>(&launch)));
    // The card is announced as a launch folder before a source is created for the same path.
    ASSERT_EQ(launch->AddLaunchFolder(Ucs(card)), kQuixOk);
    launch->Release();
    ASSERT_EQ(manager->CreateSource(Ucs(card), &source), kQuixOk);
    IEnumMediaItem* media = nullptr;
    ASSERT_EQ(source->EnumMediaItems(kEnumAllMedia, &media, false), kQuixOk);
    CPropMediaItem r{};
    QuixSetHeader(r);
    while (media->Next(&r.hdr) == kQuixOk) {
      PtAcquireItem a;
      // Ids follow the order of the listing and start at 1: with an empty list, the first item
      // gets 0 + 1.
      a.mediaId = static_cast<uint32_t>(acquired.size() + 1);
      // The next call of Next() overwrites the record, so the pointer moves into the list along
      // with its reference. The test that called listCard() must release each item at its end.
      a.item = r.mediaItem;
      a.folder = folder;
      a.name = FromUcs(r.itemName);
      acquired.push_back(a);
    }
    media->Release();
  }
  // Hidden files are listed too, so a log whose name starts with a dot is found as well.
  QStringList logs() const {
    return QDir(xdg.path() + QStringLiteral("/data/fetchora/logs"))
        .entryList(QDir::Files | QDir::Hidden);
  }
  // First by name, as entryList() sorts. Without a log the result is empty, so a count of its
  // items is 0 instead of a crash on first().
  QByteArray firstLog() const {
    const QStringList all = logs();
    return all.isEmpty() ? QByteArray()
                         : HandOffRead(xdg.path() + QStringLiteral("/data/fetchora/logs/") + all.first());
  }

  // Members are destroyed in reverse order: the client goes before the application folder and the
  // XDG folders that it was started with.
  QTemporaryDir xdg;
  AppFolder app;
  CQuixClient client;
  ISource* sinkSource = nullptr;
  CPropSource device{};
  std::vector<std::pair<const char*, QByteArray>> saved;
};

// Builds an item as if it had been copied, without a file behind it. The verified flag is set by
// hand and decides whether run() shows the item to the sink and logs it; the original name and the
// copy's name are the same here.
PtHandOffItem Item(uint32_t id, IMediaItem* item, const char* name, bool verified,
                   int rotation = 0) {
  PtHandOffItem h;
  h.mediaId = id;
  h.item = item;
  h.originalName = QString::fromUtf8(name);
  h.name = QString::fromUtf8(name);
  h.folder = QStringLiteral("/pictures");
  h.rotation = rotation;
  h.verified = verified;
  return h;
}

// The sink asks for more than it may have, and the hand-off must filter the requests. An original
// goes only if its item was verified and was not already asked for in this run.
TEST_F(HandOff, OnlyOriginalsVerifiedInThisRunAreDeletedAndOnlyOnce) {
  FakeItem copied, refusing(kQuixErrNotDeleted), failing(kQuixErrFail), notCopied;
  std::vector<PtHandOffItem> items{
      Item(1, &copied, "A.JPG", true, 90), Item(2, &refusing, "B.JPG", true, -90),
      Item(3, &failing, "C.JPG", true, 180), Item(4, &notCopied, "D.JPG", false)};
  FakeSink sink;
  // 1 twice, the refusing and failing items, one not copied, one unknown.
  sink.deleteIds = {1, 1, 2, 3, 4, 99};
  PtSinkHandOff handOff(client, &sink);
  // A count of 0 sets no limit, so all three verified items reach the sink. Deletions that fail do
  // not change the result of the import.
  EXPECT_EQ(handOff.run(device, items, nullptr, 0, {}), kQuixOk);
  // D.JPG was not verified and is left out. The number after the name is the orientation made from
  // the rotation: 90 gives 1, -90 gives 2 and 180 gives 3.
  EXPECT_EQ(sink.received,
            (std::vector<QString>{QStringLiteral("A.JPG@1"), QStringLiteral("B.JPG@2"),
                                  QStringLiteral("C.JPG@3")}));
  // Status by request: the first 1 is deleted and gives 0, the second 1 gives 2. Item 2 refuses
  // and gives 1, item 3 fails and gives 2, and the unverified 4 and the unknown 99 give 2 without
  // reaching a device item.
  EXPECT_EQ(sink.statuses, (std::vector<int32_t>{0, 2, 1, 2, 2, 2}));
  EXPECT_EQ(copied.deletes, 1);
  EXPECT_EQ(notCopied.deletes, 0);
  // What the device kept is told with why, once each.
  ASSERT_EQ(handOff.notDeleted().size(), 2u);
  // The list holds originals that the device was asked to delete and kept. The second request for
  // 1, the unverified 4 and the unknown 99 add no entry.
  EXPECT_EQ(handOff.notDeleted()[0].name, QStringLiteral("B.JPG"));
  EXPECT_EQ(handOff.notDeleted()[0].reason, QStringLiteral("the device refused to delete it"));
  EXPECT_EQ(handOff.notDeleted()[1].name, QStringLiteral("C.JPG"));
  EXPECT_EQ(handOff.notDeleted()[1].reason, QStringLiteral("deleting it failed"));
  EXPECT_EQ(PtSinkHandOff::notDeletedText(handOff.notDeleted()),
            QStringLiteral("2 original files were copied but not deleted from the device:\n"
                           "\"B.JPG\": the device refused to delete it.\n\"C.JPG\": deleting it failed."));
  EXPECT_EQ(PtSinkHandOff::notDeletedText({}), QString());

  // After the hand-off nothing more is deleted.
  int32_t io = 2;
  // The callback has no context argument, so it is static and depends on a hand-off being in
  // progress. Here handOff still exists but its run is over: the call returns 0, leaves io as it
  // was and does not reach the item.
  EXPECT_EQ(PtSinkHandOff::deleteFromDevice(io), 0);
  EXPECT_EQ(io, 2);
  EXPECT_EQ(refusing.deletes, 1);

  // A source with its own window never gets the callback.
  device.sourceType = kSourceOwnWindow;
  PtSinkHandOff second(client, &sink);
  second.run(device, items, nullptr, 0, {});
  EXPECT_FALSE(sink.hadDeleteProc);
}

// Two rules in one run: the count cuts the list before the sink sees it, and a sink that is busy
// or can't be launched is tried again for as long as the hook says so.
TEST_F(HandOff, CountLimitsTheItemsAndABusySinkIsRetriedWhileTheUserAsks) {
  FakeItem item;
  std::vector<PtHandOffItem> items;
  for (uint32_t id = 1; id <= 5; ++id)
    items.push_back(
        Item(id, &item, QStringLiteral("IMG_%1.JPG").arg(id).toUtf8().constData(), true));
  FakeSink sink;
  // One answer for each import expected; a fourth import would succeed and so fail the test.
  sink.answers = {kQuixErrSinkBusy, kQuixErrSinkLaunch, kQuixErrSinkBusy};
  std::vector<int> asked;
  PtSinkHandOff::Hooks hooks;
  // The size is compared after the new entry was added: 1 and 2 are below 3 and ask for a retry, 3
  // is not and ends the run with the last error.
  hooks.askRetry = [&](int type) {
    asked.push_back(type);
    return asked.size() < 3; // retry twice, then exit
  };
  PtSinkHandOff handOff(client, &sink);
  EXPECT_EQ(handOff.run(device, items, nullptr, 2, hooks), kQuixErrSinkBusy);
  EXPECT_EQ(sink.imports, 3);
  // Each error reaches the hook as its own event type, so the user can be told a busy sink from
  // one that did not start.
  EXPECT_EQ(asked, (std::vector<int>{kPtEvSinkBusy, kPtEvSinkLaunchFailed, kPtEvSinkBusy}));
  EXPECT_EQ(sink.received.size(), 2u);
  // Of five items only the first two are logged, and the three imports do not log them again.
  const QByteArray log = firstLog();
  EXPECT_EQ(log.count("<item "), 2) << log.constData();
  EXPECT_TRUE(log.contains("IMG_2.JPG"));
  EXPECT_FALSE(log.contains("IMG_3.JPG"));
}

TEST_F(HandOff, AFailedCopyLogsTheFilesThatLandedWithTheFailureText) {
  FakeItem item;
  std::vector<PtHandOffItem> items{Item(1, &item, "A.JPG", true), Item(2, &item, "B.JPG", false)};
  PtSinkHandOff handOff(client, sinkSource);
  // Writes the log without an import, so the sink gets no chance to ask for deletions. B.JPG was
  // not verified and gets no entry; the failure text goes into the log with its quotation marks
  // escaped.
  handOff.logOnly(device, items, QStringLiteral("The disk holding \"/p\" is full."));
  const QByteArray log = firstLog();
  EXPECT_EQ(log.count("<item "), 1) << log.constData();
  EXPECT_TRUE(log.contains("is full.")) << log.constData();
  EXPECT_TRUE(log.contains("&quot;/p&quot;"));
  EXPECT_EQ(item.deletes, 0);
}

// End to end: a fake card copied by the volume source, handed to the folder
// sink that asks for the originals to go.
TEST_F(HandOff, TheFolderSinkDeletesOnlyTheVerifiedOriginalsWhenItsPreferenceIsOn) {
  QTemporaryDir cardDir, targetDir;
  const QString card = QDir::cleanPath(cardDir.path());
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Each file holds 3000 times its own digit: name[7] of IMG_0001.JPG is '1'. A copy that landed
  // under the wrong name would show by its content.
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"})
    HandOffWrite(folder + QLatin1Char('/') + QString::fromUtf8(name), QByteArray(3000, name[7]));

  std::vector<PtAcquireItem> acquired;
  ISourceManager* manager = nullptr;
  ISource* source = nullptr;
  listCard(card, folder, manager, source, acquired);
  // An ASSERT that fails in listCard() leaves only that helper, so the list is checked before it
  // is used. The first two items are taken from it without a further test.
  ASSERT_EQ(acquired.size(), 3u);

  // Two are copied; the third is not.
  HandOffDialog dialog;
  PtAcquireSettings settings;
  settings.targetFolder = QDir::cleanPath(targetDir.path());
  // The records are copied but the item pointers are shared and no reference is added. That is why
  // the end of the test releases the items of acquired only.
  std::vector<PtAcquireItem> two(acquired.begin(), acquired.begin() + 2);
  PtMediaAcquisition copy(dialog, settings);
  ASSERT_EQ(copy.run(two), 2);
  std::vector<PtHandOffItem> items;
  // The first two records come from the list that went through the copy. The third is taken from
  // acquired, which no copy has touched, so it does not count as verified.
  for (const PtAcquireItem& a : two)
    items.push_back(PtSinkHandOff::fromAcquired(a));
  items.push_back(PtSinkHandOff::fromAcquired(acquired[2]));

  setDeleteOriginals(true);
  PtSinkHandOff handOff(client, sinkSource);
  EXPECT_EQ(handOff.run(device, items, nullptr, 0, {}), kQuixOk);
  // The sink's preference asks for the originals to go, yet the one that was never copied must
  // stay on the card.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("IMG_0003.JPG")});
  EXPECT_EQ(HandOffRead(settings.targetFolder + QStringLiteral("/IMG_0001.JPG")), QByteArray(3000, '1'));
  EXPECT_EQ(HandOffRead(settings.targetFolder + QStringLiteral("/IMG_0002.JPG")), QByteArray(3000, '2'));
  EXPECT_EQ(firstLog().count("<item "), 2);

  // Gives back the references taken in listCard(): the items first, then their source, then the
  // manager.
  for (PtAcquireItem& a : acquired)
    a.item->Release();
  source->Release();
  manager->Release();
}

// The card's folder is renamed after its files were copied: the sink's
// requests to delete them find nothing at the paths they were copied from,
// and each original is told as not deleted, with why; the card keeps them.
TEST_F(HandOff, OriginalsWhoseFolderWasRenamedAreToldAsNotDeleted) {
  QTemporaryDir cardDir, targetDir;
  const QString card = QDir::cleanPath(cardDir.path());
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"})
    HandOffWrite(folder + QLatin1Char('/') + QString::fromUtf8(name), QByteArray(3000, name[7]));
  std::vector<PtAcquireItem> acquired;
  ISourceManager* manager = nullptr;
  ISource* source = nullptr;
  listCard(card, folder, manager, source, acquired);
  ASSERT_EQ(acquired.size(), 2u);

  HandOffDialog dialog;
  PtAcquireSettings settings;
  settings.targetFolder = QDir::cleanPath(targetDir.path());
  {
    // The acquisition ends with this block, before the folder is renamed.
    PtMediaAcquisition copy(dialog, settings);
    ASSERT_EQ(copy.run(acquired), 2);
  }
  std::vector<PtHandOffItem> items;
  for (const PtAcquireItem& a : acquired)
    items.push_back(PtSinkHandOff::fromAcquired(a));
  const QString renamed = card + QStringLiteral("/DCIM/101TEST01");
  // The items were built before this step, so they still hold the old path. The files themselves
  // are intact, only under another folder.
  ASSERT_TRUE(QDir().rename(folder, renamed));

  setDeleteOriginals(true);
  PtSinkHandOff handOff(client, sinkSource);
  // The import still succeeds: originals that could not be deleted are told through notDeleted(),
  // not through the result.
  EXPECT_EQ(handOff.run(device, items, nullptr, 0, {}), kQuixOk);
  EXPECT_EQ(QDir(renamed).entryList(QDir::Files),
            (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")}));
  ASSERT_EQ(handOff.notDeleted().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const QString name = QStringLiteral("IMG_000%1.JPG").arg(i + 1);
    EXPECT_EQ(handOff.notDeleted()[i].name, name);
    // Giving both values to one arg() call fills the two places in a single pass, so a percent
    // sign in the folder's path is not taken for a place to fill.
    EXPECT_EQ(handOff.notDeleted()[i].reason,
              QStringLiteral("it is no longer at \"%1/%2\" on the device (its folder was renamed or moved "
                             "while the files were copied)")
                  .arg(folder, name));
  }
  // The download log, written before the import, records each with why.
  const QByteArray log = firstLog();
  EXPECT_EQ(log.count("<item "), 2) << log.toStdString();
  // The entries are added to a log that was already written, so their place counts: after the
  // media element is closed and before the session is, in the order of the items. The quotation
  // marks around the path are escaped inside the attribute.
  EXPECT_TRUE(log.endsWith("</media>\n<notdeleted nameondevice=\"IMG_0001.JPG\" reason=\"it is no longer at &quot;" +
                           folder.toUtf8() +
                           "/IMG_0001.JPG&quot; on the device (its folder was renamed or moved while the files were "
                           "copied)\" />\n<notdeleted nameondevice=\"IMG_0002.JPG\" reason=\"it is no longer at &quot;" +
                           folder.toUtf8() +
                           "/IMG_0002.JPG&quot; on the device (its folder was renamed or moved while the files were "
                           "copied)\" />\n</session>\n</qxflog>\n"))
      << log.toStdString();

  for (PtAcquireItem& a : acquired)
    a.item->Release();
  source->Release();
  manager->Release();
}

// End to end on a target whose file system refuses names that are not
// UTF-8: two card files named in Latin-1 land under U+FFFD names, numbered
// from 1 on where they clash; the log keeps the bytes of each original,
// and the sink's delete requests remove the originals by their bytes.
TEST_F(HandOff, NamesTheTargetRefusesAreReplacedAndTheLogKeepsTheirBytes) {
  QTemporaryDir cardDir, targetDir;
  const QString card = QDir::cleanPath(cardDir.path());
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The rest of the path is built from bytes. A QString could not carry the single byte E8 or E9
  // through its conversion to UTF-8, so the files are made with fopen().
  const QByteArray dir = QFile::encodeName(folder);
  for (const char* name : {"IMG_\xE8.JPG", "IMG_\xE9.JPG"}) {
    FILE* f = std::fopen((dir + "/" + name).constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(name, f);
    std::fclose(f);
  }
  std::vector<PtAcquireItem> acquired;
  ISourceManager* manager = nullptr;
  ISource* source = nullptr;
  listCard(card, folder, manager, source, acquired);
  ASSERT_EQ(acquired.size(), 2u);

  HandOffDialog dialog;
  PtAcquireSettings settings;
  settings.targetFolder = QDir::cleanPath(targetDir.path());
  // Stands in for the target's file system: 0 accepts a name, EILSEQ refuses it. The replaced name
  // passes, because U+FFFD is EF BF BD in UTF-8 and has neither of the two bytes.
  settings.nameProbe = [](const std::string&, const std::string& name) {
    return name.find_first_of("\xE8\xE9") == std::string::npos ? 0 : EILSEQ;
  };
  {
    PtMediaAcquisition copy(dialog, settings);
    ASSERT_EQ(copy.run(acquired), 2);
  }
  std::vector<PtHandOffItem> items;
  for (const PtAcquireItem& a : acquired)
    items.push_back(PtSinkHandOff::fromAcquired(a));
  // Both names become the same once the odd byte is replaced, so the second one gets a number. It
  // is listed first because the minus sign sorts before the dot.
  EXPECT_EQ(QDir(settings.targetFolder).entryList(QDir::Files),
            (QStringList{QStringLiteral("IMG_\uFFFD-1.JPG"), QStringLiteral("IMG_\uFFFD.JPG")}));

  setDeleteOriginals(true);
  PtSinkHandOff handOff(client, sinkSource);
  EXPECT_EQ(handOff.run(device, items, nullptr, 0, {}), kQuixOk);
  EXPECT_TRUE(handOff.notDeleted().empty());
  // The originals are gone although their names can't be told apart as text, so the requests must
  // have used the bytes.
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  const QByteArray log = firstLog();
  // Both entries show the same name on the device; only the name of the copy differs. The bytes
  // attribute below is what tells the two originals apart.
  EXPECT_TRUE(log.contains("filename=\"IMG_\xEF\xBF\xBD.JPG\" nameondevice=\"IMG_\xEF\xBF\xBD.JPG\""))
      << log.constData();
  EXPECT_TRUE(log.contains("filename=\"IMG_\xEF\xBF\xBD-1.JPG\" nameondevice=\"IMG_\xEF\xBF\xBD.JPG\""))
      << log.constData();
  // The log holds the byte as readable text: a backslash, an x and two hex digits.
  EXPECT_TRUE(log.contains("nameondevicebytes=\"IMG_\\xE8.JPG\"")) << log.constData();
  EXPECT_TRUE(log.contains("nameondevicebytes=\"IMG_\\xE9.JPG\"")) << log.constData();
  // The names of the copies are valid UTF-8, so no bytes are logged for them.
  EXPECT_FALSE(log.contains("filenamebytes")) << log.constData();

  for (PtAcquireItem& a : acquired)
    a.item->Release();
  source->Release();
  manager->Release();
}

// No preference file exists when the hand-off starts, so the sink works with its defaults. The
// item is verified and could be deleted; only the preference keeps it.
TEST_F(HandOff, WithThePreferenceOffNothingIsDeletedAndTheDefaultsAreWritten) {
  FakeItem item;
  std::vector<PtHandOffItem> items{Item(1, &item, "A.JPG", true)};
  PtSinkHandOff handOff(client, sinkSource);
  EXPECT_EQ(handOff.run(device, items, nullptr, 0, {}), kQuixOk);
  EXPECT_EQ(item.deletes, 0);
  const QByteArray plist = HandOffRead(xdg.path() + QStringLiteral("/config/fetchora/FolderSink.plist"));
  EXPECT_TRUE(plist.contains("<key>DeleteOriginals</key>\n\t<false/>")) << plist.constData();
  EXPECT_TRUE(plist.contains("<key>TargetFolder</key>"));
  // No hidden helper file may stay behind next to the list. The filter looks for the word with a
  // dot before it, so FolderSink.plist itself does not match.
  EXPECT_TRUE(QDir(xdg.path() + QStringLiteral("/config/fetchora"))
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QStringLiteral(".FolderSink"))
                  .isEmpty());
}

// A whole record goes through SavePreferences() and GetPreferences() and must come back byte for
// byte, though it is kept as a property list in between.
TEST_F(HandOff, TheFolderSinkKeepsTheDialogsPreferenceRecordInItsPropertyList)
{
  ISinkInfo* info = nullptr;
  ASSERT_TRUE(sinkSource->QueryInterface(kIdSinkInfo, reinterpret_cast<void**>(&info)));
  ISinkUtilHandler* util = nullptr;
  ASSERT_EQ(info->GetUtilHandler(&util), kQuixOk);
  info->Release();
  ASSERT_NE(util, nullptr);

  // 5160 bytes: header, device id, target folder, then the rest.
  std::vector<unsigned char> record(5160, 0);
  // The record starts with its header. Version and size must be set before the call, as a record
  // of another size is refused.
  auto* hdr = reinterpret_cast<CProp*>(record.data());
  hdr->version = 5;
  hdr->size = 5160;
  ASSERT_EQ(util->GetPreferences(hdr), kQuixOk);
  // The target folder starts at byte 528 and takes 520 bytes, that is 260 units of 16 bits, so the
  // rest begins at 1048. The text is read up to its first zero unit.
  const QString fresh = QString::fromUtf16(reinterpret_cast<const char16_t*>(record.data() + 528));
  EXPECT_TRUE(fresh.endsWith(QStringLiteral("/Pictures"))) << fresh.toStdString();

  // A pattern that changes from byte to byte shows a part that was cut or moved. Byte 1048 gets
  // 1048 * 31 = 32488, of which the low eight bits are 232.
  for (std::size_t i = 1048; i < record.size(); ++i)
    record[i] = static_cast<unsigned char>(i * 31);
  const std::u16string folder = u"/data/Fotos & <Mai>";
  // The whole field is cleared first: the new path may be shorter than the old one, and memcpy()
  // below copies no closing zero. The path has characters that XML must escape.
  std::memset(record.data() + 528, 0, 520);
  std::memcpy(record.data() + 528, folder.data(), folder.size() * 2);
  ASSERT_EQ(util->SavePreferences(hdr), kQuixOk);
  std::vector<unsigned char> back(5160, 0);
  auto* backHdr = reinterpret_cast<CProp*>(back.data());
  backHdr->version = 5;
  backHdr->size = 5160;
  ASSERT_EQ(util->GetPreferences(backHdr), kQuixOk);
  // Compares all 5160 bytes, so the header, the device id and the bytes behind the folder's
  // closing zero must match too.
  EXPECT_EQ(back, record);
  const QByteArray plist = HandOffRead(xdg.path() + QStringLiteral("/config/fetchora/FolderSink.plist"));
  EXPECT_TRUE(plist.contains("<string>/data/Fotos &amp; &lt;Mai&gt;</string>")) << plist.constData();

  // The buffer is still 5160 bytes long; only the size it claims is wrong. Reading and saving both
  // refuse it.
  backHdr->size = 5000;
  EXPECT_EQ(util->GetPreferences(backHdr), kQuixErrInvalidArg);
  EXPECT_EQ(util->SavePreferences(backHdr), kQuixErrInvalidArg);
  util->Release();
}

} // namespace

#endif
