// CameraSourceTest.cpp - the camera source over libgphoto2's directory driver: a folder made to
// look like a camera.
//
// Only the "Directory Browse" driver runs here; no virtual PTP camera exists
// on this platform, so the PTP driver's own paths stay untested.
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef QUIX_GPHOTO2_PLUGIN

#if defined(__SANITIZE_ADDRESS__)
// libgphoto2 loads every camera and port driver to learn what each supports
// and unloads them again. What the drivers' libraries allocate as they load
// is lost with them; the leak check names no module for it unless the
// callers of malloc are unwound in full, which brings libgphoto2 into the
// stack, where tools/lsan.supp finds it.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {

QByteArray CameraSourceRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray CameraSourcePattern(int size, char seed) {
  QByteArray data(size, '\0');
  for (int i = 0; i < size; ++i)
    data[i] = static_cast<char>(seed + i * 7 + i / 251);
  return data;
}

class CameraSource : public ::testing::Test {
protected:
  void SetUp() override {
    card = QDir::cleanPath(cardDir.path());
    folder = card + QStringLiteral("/DCIM/100TEST01");
    ASSERT_TRUE(QDir().mkpath(folder));
    library = ::dlopen(QUIX_GPHOTO2_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto main = reinterpret_cast<void (*)(IFxBase**)>(::dlsym(library, "FxPluginMain"));
    ASSERT_NE(main, nullptr);
    IFxBase* root = nullptr;
    main(&root);
    ASSERT_TRUE(root->QueryInterface(kIdSourceManager, reinterpret_cast<void**>(&manager)));
    root->Release();
  }
  void TearDown() override {
    for (IMediaItem* item : items)
      item->Release();
    if (source)
      source->Release();
    if (manager)
      manager->Release();
  }
  void add(const char* name, const QByteArray& data) {
    QFile f(folder + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  void open() {
    const QString port = QStringLiteral("disk:") + card;
    ASSERT_EQ(manager->CreateSource(Ucs(port), &source), kQuixOk);
    IEnumMediaItem* media = nullptr;
    ASSERT_EQ(source->EnumMediaItems(kEnumAllMedia, &media, false), kQuixOk);
    CPropMediaItem r{};
    QuixSetHeader(r);
    while (media->Next(&r.hdr) == kQuixOk) {
      names << FromUcs(r.itemName);
      types.push_back(r.itemType);
      items.push_back(r.mediaItem);
    }
    media->Release();
  }

  QTemporaryDir cardDir, targetDir;
  QString card, folder;
  void* library = nullptr;
  ISourceManager* manager = nullptr;
  ISource* source = nullptr;
  QStringList names;
  std::vector<int32_t> types;
  std::vector<IMediaItem*> items;
};

TEST_F(CameraSource, ListsTheCardsFilesAndDownloadsThemVerified) {
  add("IMG_0001.JPG", CameraSourcePattern(300 * 1024, 'a'));
  add("MVI_0002.MOV", CameraSourcePattern(3 * 1024 * 1024 + 17, 'b'));
  add("IMG_0003.CR2", CameraSourcePattern(5000, 'c'));
  open();
  ASSERT_EQ(names, (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0003.CR2"),
                                QStringLiteral("MVI_0002.MOV")}));
  EXPECT_EQ(types, (std::vector<int32_t>{kMediaItemImage, kMediaItemImage, kMediaItemVideo}));

  IMediaItemDetails* details = nullptr;
  ASSERT_TRUE(items[2]->QueryInterface(kIdMediaItemDetails, reinterpret_cast<void**>(&details)));
  uint32_t size = 0;
  EXPECT_EQ(details->GetFileSize(&size), kQuixOk);
  EXPECT_EQ(size, 3u * 1024 * 1024 + 17);
  uint16_t path[256] = {};
  EXPECT_EQ(details->GetPath(path, 255), kQuixOk);
  EXPECT_TRUE(FromUcs(path).endsWith(QStringLiteral("/MVI_0002.MOV")))
      << FromUcs(path).toStdString();
  details->Release();

  const QString target = QDir::cleanPath(targetDir.path());
  int calls = 0;
  static int* sCalls;
  sCalls = &calls;
  auto progress = [](int32_t& percent) -> int32_t {
    ++*sCalls;
    return percent >= 0 && percent <= 100 ? 1 : 0;
  };
  EXPECT_EQ(items[2]->Download(Ucs(target + QStringLiteral("/Trip.MOV")), 0, progress), kQuixOk);
  EXPECT_EQ(CameraSourceRead(target + QStringLiteral("/Trip.MOV")), CameraSourcePattern(3 * 1024 * 1024 + 17, 'b'));
  EXPECT_GT(calls, 0);
  // Into a folder under its own name; a taken name moves on.
  EXPECT_EQ(items[0]->Download(Ucs(target), 0, nullptr), kQuixOk);
  EXPECT_EQ(items[0]->Download(Ucs(target), 0, nullptr), kQuixOk);
  EXPECT_EQ(CameraSourceRead(target + QStringLiteral("/IMG_0001-1.JPG")), CameraSourcePattern(300 * 1024, 'a'));
  EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), 3);
  // Bad targets.
  EXPECT_EQ(items[0]->Download(Ucs(QStringLiteral("relative/x.jpg")), 0, nullptr),
            kQuixErrInvalidArg);
  EXPECT_EQ(items[0]->Download(Ucs(target + QStringLiteral("/../x.jpg")), 0, nullptr),
            kQuixErrInvalidArg);
}

// A camera's file whose name is not UTF-8 is listed with its stray byte
// escaped (U+DC80 + byte) and copied to a target named with that escape
// under the bytes it stands for.
TEST_F(CameraSource, ANameInOtherBytesIsListedAndCopiedByItsBytes) {
  {
    FILE* f = std::fopen((QFile::encodeName(folder) + "/IMG_\xE9.JPG").constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("latin", f);
    std::fclose(f);
  }
  open();
  const char16_t escaped[] = {'I', 'M', 'G', '_', 0xDCE9, '.', 'J', 'P', 'G', 0};
  ASSERT_EQ(names, QStringList{QString::fromUtf16(escaped)});
  IMediaItemDetails* details = nullptr;
  ASSERT_TRUE(items[0]->QueryInterface(kIdMediaItemDetails, reinterpret_cast<void**>(&details)));
  uint16_t path[256] = {};
  EXPECT_EQ(details->GetPath(path, 255), kQuixOk);
  EXPECT_TRUE(FromUcs(path).endsWith(QLatin1Char('/') + QString::fromUtf16(escaped)));
  details->Release();
  const QString target = QDir::cleanPath(targetDir.path());
  EXPECT_EQ(items[0]->Download(Ucs(target + QLatin1Char('/') + QString::fromUtf16(escaped)), 0, nullptr), kQuixOk);
  FILE* copy = std::fopen((QFile::encodeName(target) + "/IMG_\xE9.JPG").constData(), "rb");
  ASSERT_NE(copy, nullptr) << "no copy under the name's bytes";
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, copy), 5u);
  std::fclose(copy);
  EXPECT_STREQ(text, "latin");
}

TEST_F(CameraSource, DeletesOnTheCameraAndReportsAGoneFile) {
  add("IMG_0001.JPG", CameraSourcePattern(1000, 'a'));
  add("IMG_0002.JPG", CameraSourcePattern(1000, 'b'));
  open();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Delete(), kQuixOk);
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/IMG_0001.JPG")));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/IMG_0002.JPG")));
  // A file taken away meanwhile: the download fails and leaves nothing.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/IMG_0002.JPG")));
  const QString target = QDir::cleanPath(targetDir.path());
  EXPECT_NE(items[1]->Download(Ucs(target + QStringLiteral("/x.JPG")), 0, nullptr), kQuixOk);
  EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CameraSource, DiskPortsAreOpenedOnlyForFoldersAndNeverListed) {
  ISource* s = nullptr;
  EXPECT_EQ(manager->CreateSource(Ucs(QStringLiteral("disk:relative")), &s), kQuixErrFail);
  EXPECT_EQ(
      manager->CreateSource(Ucs(QStringLiteral("disk:") + card + QStringLiteral("/none")), &s),
      kQuixErrFail);
  EXPECT_EQ(s, nullptr);
  // Detecting cameras keeps memory inside libgphoto2's port drivers for
  // good; it runs in a child so that the leak checker of a sanitized build
  // does not see it.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    bool ok = manager->CreateSource(Ucs(QStringLiteral("usb:999,999")), &s) == kQuixErrFail && !s;
    IEnumSource* sources = nullptr;
    ok = ok && manager->EnumSources(&sources) == kQuixOk;
    CPropSource r{};
    QuixSetHeader(r);
    while (ok && sources->Next(&r.hdr) == kQuixOk)
      ok = !FromUcs(r.name).startsWith(QStringLiteral("disk:")) && r.sourceType == kSourceCamera;
    ::_exit(ok ? 0 : 1);
  }
  int exitStatus = 0;
  ASSERT_EQ(::waitpid(child, &exitStatus, 0), child);
  EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
  ISourceManagerStatus* status = nullptr;
  ASSERT_TRUE(manager->QueryInterface(kIdSourceManagerStatus, reinterpret_cast<void**>(&status)));
  eSourceManagerCap cap = 0;
  EXPECT_EQ(status->GetPushPullStatus(cap), kQuixOk);
  EXPECT_EQ(cap, 2);
  status->Release();
}

} // namespace

#endif
