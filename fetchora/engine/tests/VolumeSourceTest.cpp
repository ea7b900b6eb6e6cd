// VolumeSourceTest.cpp - the volume source plug-in seen through the Quix client: a card folder, its folders and media.
#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"

#include <gtest/gtest.h>

#include <cstring>

#ifdef QUIX_VOLUME_PLUGIN

namespace {

// Takes over the enumerator: it is released here, so a caller must not use the pointer again. A
// result other than kQuixOk ends the list, whether it means the end or an error. An item without a
// details interface or a readable path adds a name but no path, so `paths` can be shorter than the
// returned names.
QStringList Names(IEnumMediaItem* items, QStringList* paths = nullptr)
{
  QStringList names;
  CPropMediaItem r{};
  // The header is set before Next is given the structure, which it sees just through `hdr`.
  QuixSetHeader(r);
  while (items->Next(&r.hdr) == kQuixOk) {
    names << FromUcs(r.itemName);
    if (paths) {
      IMediaItemDetails* details = nullptr;
      // The answer is tested as a boolean, while Next and GetPath are compared with kQuixOk. A
      // successful query hands out a reference of its own, released below apart from the item's.
      if (r.mediaItem->QueryInterface(kIdMediaItemDetails, reinterpret_cast<void**>(&details))) {
        uint16_t path[255];
        // The 255 is the number of 16-bit units in the buffer, not its size in bytes.
        if (details->GetPath(path, 255) == kQuixOk)
          *paths << FromUcs(path);
        details->Release();
      }
    }
    r.mediaItem->Release();
  }
  items->Release();
  return names;
}

TEST(VolumeSource, ACardFolderNamedAtLaunchIsAVolumeWithItsFoldersAndMedia)
{
  EngineTestApp();
  AppFolder app;
  // The plug-ins are added to this temporary folder, so it has to be the application path before
  // the client is initialised. The path is emptied again at the end of the test.
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_TEST_SINK, QStringLiteral("sink.so"));
  app.add(QUIX_TEST_DEVICES, QStringLiteral("devices.so"));
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));

  QTemporaryDir cardDir;
  // Source names and item paths are compared with this string exactly, so it is cleaned once and
  // used in that spelling throughout.
  const QString card = QDir::cleanPath(cardDir.path());
  QDir(card).mkpath(QStringLiteral("DCIM/100TEST01"));
  for (const char* name : {"DCIM/100TEST01/IMG_0001.JPG", "DCIM/100TEST01/MVI_0002.MOV"}) {
    QFile f(card + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
  }
  // An empty folder without DCIM, the counterexample to the card: it must be refused at launch and
  // be absent from the device list.
  QTemporaryDir plain;

  CQuixClient client;
  PtQuixSource sink;
  QString appName, sinkName, naming;
  ISource* sinkSource = nullptr;
  ISinkStateInfo* state = nullptr;
  ISinkUtilHandler* util = nullptr;
  ISinkUICapabilities* ui = nullptr;
  ISinkAdvancedCapabilities* advanced = nullptr;
  IQXFPostProcessing* post = nullptr;
  ISinkManager* manager = nullptr;
  bool c1 = false, c2 = false, c4 = false, c8 = false, c16 = false, sequence = false;
  char nameSep = ' ', dateSep = ' ';
  // The results come back through the reference arguments. The sink source and the manager are
  // released at the end of the test.
  ASSERT_TRUE(client.init(sink, appName, sinkName, sinkSource, state, util, ui, advanced, post, manager, c1, c2, c4,
                          c8, c16, sequence, nameSep, dateSep, naming));
  EXPECT_EQ(sink.name(), QStringLiteral("TestSink")); // found through push/pull status 1
  EXPECT_TRUE(client.addLaunchFolder(card));
  EXPECT_FALSE(client.addLaunchFolder(QDir::cleanPath(plain.path())));

  std::vector<PtQuixSource> list;
  bool found = false;
  // `found` reports whether the folder passed as the second argument is among the listed sources.
  ASSERT_TRUE(client.getConnectedCameraList(list, card, found));
  EXPECT_TRUE(found);
  const PtQuixSource* volume = nullptr;
  for (const PtQuixSource& s : list) {
    EXPECT_NE(s.source.sourceType, kSourceScanner);
    EXPECT_NE(s.name(), QDir::cleanPath(plain.path()));
    if (s.name() == card)
      volume = &s;
  }
  // Stops the test here if the card was not listed, as the pointer is dereferenced next.
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->source.sourceType, kSourceVolume);
  EXPECT_EQ(volume->pushPullStatus, 2);
  EXPECT_EQ(volume->displayName(), QFileInfo(card).fileName());
  EXPECT_EQ(std::memcmp(volume->source.sourceManagerId, UIdUSBManager, 16), 0);
  // A copy, so the calls below work on their own object and not on an element of the list.
  PtQuixSource v = *volume;
  EXPECT_TRUE(client.checkDeviceExists(v));

  IEnumMediaItem* items = nullptr;
  ASSERT_TRUE(client.getFoldersAtSource(v, &items, false));
  // The folder named is the one inside DCIM; DCIM itself is not reported.
  EXPECT_EQ(Names(items), QStringList{QStringLiteral("100TEST01")});
  items = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(client.getAllMediaAtSource(v, &items, count), kQuixOk);
  EXPECT_EQ(count, 0u); // no count: the worker makes the thumbnails from the files
  QStringList paths;
  EXPECT_EQ(Names(items, &paths), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("MVI_0002.MOV")}));
  // value(0) gives an empty string when no path was collected, so that case fails the comparison
  // instead of reading past the list.
  EXPECT_EQ(paths.value(0), card + QStringLiteral("/DCIM/100TEST01/IMG_0001.JPG"));

  // Download copies a file item into a folder under its own name or to a
  // path under a new name, never over a file that is there; Delete removes
  // the original.
  {
    QTemporaryDir target;
    const QString t = QDir::cleanPath(target.path());
    items = nullptr;
    ASSERT_EQ(client.getAllMediaAtSource(v, &items, count), kQuixOk);
    CPropMediaItem r{};
    QuixSetHeader(r);
    ASSERT_EQ(items->Next(&r.hdr), kQuixOk);
    // The item holds its own reference and outlives the enumerator. It stays in use until its
    // Release at the end of this block.
    items->Release();
    IMediaItem* item = r.mediaItem;
    // Returns an owning string. The temporary lives until the end of the full expression, so the
    // pointer from c_str() stays valid for the whole Download call.
    auto ucs = [](const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16())); };
    auto read = [](const QString& path) {
      QFile f(path);
      // A missing file reads as a marker text, so it cannot be mistaken for an empty one.
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The destination is an existing folder, so the file keeps its name inside it. The next call
    // names a path that does not exist yet in an existing folder, and that path becomes the new
    // file.
    EXPECT_EQ(item->Download(reinterpret_cast<const uint16_t*>(ucs(t).c_str()), 0, nullptr), kQuixOk);
    EXPECT_EQ(read(t + QStringLiteral("/IMG_0001.JPG")), QByteArray("data"));
    const QString renamed = t + QStringLiteral("/Trip_0001.JPG");
    EXPECT_EQ(item->Download(reinterpret_cast<const uint16_t*>(ucs(renamed).c_str()), 0, nullptr), kQuixOk);
    EXPECT_EQ(read(renamed), QByteArray("data"));
    // The name is taken now: the next copy gets the next free one.
    EXPECT_EQ(item->Download(reinterpret_cast<const uint16_t*>(ucs(renamed).c_str()), 0, nullptr), kQuixOk);
    EXPECT_EQ(read(t + QStringLiteral("/Trip_0001-1.JPG")), QByteArray("data"));
    // Three destinations that must be refused: one ending in a parent reference, a relative one,
    // and one whose folder does not exist.
    for (const char* bad : {"/..", "relative/IMG.JPG", "/missing-folder-xyz/IMG.JPG"})
      EXPECT_NE(item->Download(reinterpret_cast<const uint16_t*>(ucs(QString::fromUtf8(bad)).c_str()), 0, nullptr),
                kQuixOk)
          << bad;
    // The three files are IMG_0001.JPG, Trip_0001.JPG and Trip_0001-1.JPG. Hidden files are
    // counted too, so a leftover from a refused copy would show.
    EXPECT_EQ(QDir(t).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_EQ(item->Delete(), kQuixOk);
    EXPECT_FALSE(QFileInfo::exists(paths.value(0)));
    // The first Delete removed the file, so a second one on the same item has to report an error
    // rather than success.
    EXPECT_EQ(item->Delete(), kQuixErrNotDeleted);
    item->Release();
  }

  // A card taken out is gone.
  cardDir.remove();
  EXPECT_FALSE(client.checkDeviceExists(v));

  sinkSource->Release();
  manager->Release();
  AppUtils::setApplicationPath(QString());
}

} // namespace

#endif
