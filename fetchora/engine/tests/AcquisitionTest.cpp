// AcquisitionTest.cpp - the download's copy from a fake card through the volume source: names, pairs and failures.
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtMediaAcquisition.h"
#include "fetchora/engine/PtSinkHandOff.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/copy/VerifiedCopy.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef QUIX_VOLUME_PLUGIN

namespace {

class Dialog : public QObject, public PtDownloadDialogLink {
public:
  ~Dialog() override { closeLink(); }
  QObject* eventTarget() override { return this; }
};

QByteArray Read(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& data)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// A file's bytes by the bytes of its path.
QByteArray ReadBytes(const std::string& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return QByteArray("<missing>");
  QByteArray data;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    data.append(buffer, static_cast<qsizetype>(n));
  std::fclose(f);
  return data;
}

void WriteBytes(const std::string& path, const QByteArray& data)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), f), static_cast<size_t>(data.size()));
  std::fclose(f);
}

// The names in a folder as readdir gives them, hidden ones left out, sorted.
std::vector<std::string> ListBytes(const std::string& folder)
{
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.')
        names.emplace_back(e->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

QByteArray Pattern(int size, char seed)
{
  QByteArray data(size, '\0');
  for (int i = 0; i < size; ++i)
    data[i] = static_cast<char>(seed + i * 13 + i / 509);
  return data;
}

// A fake card in DCIM/100TEST01, its media listed by the volume plug-in,
// and a target folder.
class Acquisition : public ::testing::Test {
protected:
  void SetUp() override
  {
    card = QDir::cleanPath(cardDir.path());
    folder = card + QStringLiteral("/DCIM/100TEST01");
    target = QDir::cleanPath(targetDir.path()) + QStringLiteral("/Pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(target));
    library = ::dlopen(QUIX_VOLUME_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
  }
  void TearDown() override
  {
    for (PtAcquireItem& item : items)
      item.item->Release();
    if (source)
      source->Release();
    if (manager)
      manager->Release();
    // The plug-in stays loaded: its objects are gone, its code may be shared.
  }

  void add(const char* name, const QByteArray& data)
  {
    Write(folder + QLatin1Char('/') + QString::fromUtf8(name), data);
    originals.emplace_back(QString::fromUtf8(name), data);
  }
  // Lists the card's media, in name order, as the download list.
  void list()
  {
    using Main = void (*)(IFxBase**);
    auto main = reinterpret_cast<Main>(::dlsym(library, "FxPluginMain"));
    ASSERT_NE(main, nullptr);
    IFxBase* root = nullptr;
    main(&root);
    ASSERT_TRUE(root->QueryInterface(kIdSourceManager, reinterpret_cast<void**>(&manager)));
    root->Release();
    ISourceLaunchFolders* launch = nullptr;
    ASSERT_TRUE(manager->QueryInterface(kIdSourceLaunchFolders, reinterpret_cast<void**>(&launch)));
    const std::u16string name = card.toStdU16String();
    ASSERT_EQ(launch->AddLaunchFolder(reinterpret_cast<const uint16_t*>(name.c_str())), kQuixOk);
    launch->Release();
    ASSERT_EQ(manager->CreateSource(reinterpret_cast<const uint16_t*>(name.c_str()), &source), kQuixOk);
    IEnumMediaItem* media = nullptr;
    ASSERT_EQ(source->EnumMediaItems(kEnumAllMedia, &media, false), kQuixOk);
    CPropMediaItem r{};
    QuixSetHeader(r);
    uint32_t id = 1;
    while (media->Next(&r.hdr) == kQuixOk) {
      PtAcquireItem item;
      item.mediaId = id++;
      item.item = r.mediaItem;
      item.folder = folder;
      item.name = FromUcs(r.itemName);
      item.mediaType = r.itemType == kMediaItemVideo ? 1 : r.itemType == kMediaItemAudio ? 2 : 0;
      items.push_back(item);
    }
    media->Release();
  }
  PtAcquireSettings settings()
  {
    PtAcquireSettings s;
    s.targetFolder = target;
    s.rawExtensions = QStringList{QStringLiteral("cr2"), QStringLiteral("nef"), QStringLiteral("dng")};
    s.post = [this](int type) { posted.push_back(type); };
    return s;
  }
  QStringList targetEntries() const
  {
    return QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  void expectOriginalsUntouched() const
  {
    for (const auto& [name, data] : originals)
      EXPECT_EQ(Read(folder + QLatin1Char('/') + name), data) << name.toStdString();
  }

  QTemporaryDir cardDir, targetDir;
  QString card, folder, target;
  void* library = nullptr;
  ISourceManager* manager = nullptr;
  ISource* source = nullptr;
  std::vector<PtAcquireItem> items;
  std::vector<std::pair<QString, QByteArray>> originals;
  std::vector<int> posted;
  Dialog dialog;
};

TEST_F(Acquisition, PairsShareANameAndOneNumberAndTheSequenceWraps)
{
  // In name order: the raw file first, then its JPEG; the TIFF gets its own
  // number; the WAV takes its image's name.
  add("IMG_0001.CR2", Pattern(5000, 'r'));
  add("IMG_0001.JPG", Pattern(3000, 'j'));
  add("IMG_0001.TIF", Pattern(2000, 't'));
  add("IMG_0002.JPG", Pattern(1000, 'k'));
  add("IMG_0002.WAV", Pattern(700, 'w'));
  list();
  ASSERT_EQ(items.size(), 5u);
  PtAcquireSettings s = settings();
  s.sequenceStart = 9999;
  s.sequenceStartEditable = true;
  s.renamer = [](const PtAcquireItem& item, const QString& sequence, int) {
    const int dot = item.name.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("Trip_") + sequence + item.name.mid(dot);
  };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 5);
  QStringList names;
  for (const PtAcquireItem& item : items) {
    names << item.name;
    EXPECT_TRUE(item.copied);
    EXPECT_EQ(item.folder, target);
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("Trip_9999.CR2"), QStringLiteral("Trip_9999.JPG"),
                                QStringLiteral("Trip_0000.TIF"), QStringLiteral("Trip_0001.JPG"),
                                QStringLiteral("Trip_0001.WAV")}));
  EXPECT_EQ(run.nextSequence(), 2);
  EXPECT_EQ(Read(target + QStringLiteral("/Trip_9999.CR2")), originals[0].second);
  EXPECT_EQ(Read(target + QStringLiteral("/Trip_0001.WAV")), originals[4].second);
  EXPECT_EQ(targetEntries().size(), 5); // the hidden folder went
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 0u);
  EXPECT_TRUE(posted.empty());
  expectOriginalsUntouched();

  EXPECT_EQ(PtMediaAcquisition::sequenceText(7, false), QStringLiteral("007"));
  EXPECT_EQ(PtMediaAcquisition::sequenceText(12345, false), QStringLiteral("12345"));
}

// A file whose name is not valid UTF-8 is listed with its stray bytes
// escaped, copied under its own bytes and deleted by them: two names that
// differ only in such bytes stay two files.
TEST_F(Acquisition, AFileNamedInBytesThatAreNotUtf8IsCopiedAndDeletedByItsOwnName)
{
  const std::string dir = QFile::encodeName(folder).toStdString();
  const std::pair<std::string, QByteArray> bytes[] = {{"IMG_\xE9t\xE9.JPG", Pattern(3000, 'a')},
                                                      {"IMG_\xE8t\xE8.JPG", Pattern(2000, 'b')}};
  for (const auto& [name, data] : bytes)
    WriteBytes(dir + "/" + name, data);
  list();
  ASSERT_EQ(items.size(), 2u);
  // Name order of the bytes: 0xE8 before 0xE9.
  const char16_t e8[] = {'I', 'M', 'G', '_', 0xDCE8, 't', 0xDCE8, '.', 'J', 'P', 'G', 0};
  const char16_t e9[] = {'I', 'M', 'G', '_', 0xDCE9, 't', 0xDCE9, '.', 'J', 'P', 'G', 0};
  EXPECT_EQ(items[0].name, QString::fromUtf16(e8));
  EXPECT_EQ(items[1].name, QString::fromUtf16(e9));
  PtMediaAcquisition run(dialog, settings());
  EXPECT_EQ(run.run(items), 2);
  for (const PtAcquireItem& item : items)
    EXPECT_TRUE(item.copied);
  EXPECT_EQ(items[0].name, QString::fromUtf16(e8));
  EXPECT_EQ(items[1].name, QString::fromUtf16(e9));
  const std::string to = QFile::encodeName(target).toStdString();
  EXPECT_EQ(ListBytes(to), (std::vector<std::string>{bytes[1].first, bytes[0].first}));
  EXPECT_EQ(ReadBytes(to + "/" + bytes[1].first), bytes[1].second);
  EXPECT_EQ(ReadBytes(to + "/" + bytes[0].first), bytes[0].second);
  // Deleting the first original removes that file only.
  ASSERT_EQ(items[0].item->Delete(), kQuixOk);
  EXPECT_EQ(ListBytes(dir), (std::vector<std::string>{bytes[0].first}));
}

// Where the target's file system refuses a name's stray bytes, the copy
// takes the name with U+FFFD for them; names that then show alike take the
// numbers from 1 on, as every other clash does, and each item keeps the
// name on the device with its bytes for the download log.
TEST_F(Acquisition, NamesTheTargetRefusesShowReplacementsNumberedFromOneOn)
{
  const std::string dir = QFile::encodeName(folder).toStdString();
  for (const char* name : {"IMG_\xE7.JPG", "IMG_\xE8.JPG", "IMG_\xE9.JPG", "IMG_0001.JPG"})
    WriteBytes(dir + "/" + name, QByteArray(name));
  list();
  ASSERT_EQ(items.size(), 4u);
  PtAcquireSettings s = settings();
  std::vector<std::string> probed;
  // A file system that takes UTF-8 names only.
  s.nameProbe = [&probed](const std::string& in, const std::string& name) {
    probed.push_back(name);
    EXPECT_NE(in.find("/.qxfdownload"), std::string::npos) << in;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8() ==
                   QByteArray::fromStdString(name)
               ? 0
               : EILSEQ;
  };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 4);
  QStringList names;
  for (const PtAcquireItem& item : items) {
    names << item.name;
    EXPECT_TRUE(item.copied) << item.name.toStdString();
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_\uFFFD.JPG"),
                                QStringLiteral("IMG_\uFFFD-1.JPG"), QStringLiteral("IMG_\uFFFD-2.JPG")}));
  // Only the names with stray bytes were tried.
  EXPECT_EQ(probed, (std::vector<std::string>{"IMG_\xE7.JPG", "IMG_\xE8.JPG", "IMG_\xE9.JPG"}));
  const char16_t e8[] = {'I', 'M', 'G', '_', 0xDCE8, '.', 'J', 'P', 'G', 0};
  EXPECT_EQ(items[2].originalName, QString::fromUtf16(e8));
  // Each copy holds its own original.
  const std::string to = QFile::encodeName(target).toStdString();
  EXPECT_EQ(ReadBytes(to + "/IMG_\xEF\xBF\xBD-1.JPG"), QByteArray("IMG_\xE8.JPG"));
  EXPECT_EQ(ListBytes(to).size(), 4u);
}

// A number from the place in the list: the files that take an earlier
// file's name share its place, so that a card with pairs and THM files is
// numbered without gaps.
TEST(AcquisitionNumbering, FilesThatShareANameShareTheirPlace)
{
  const auto item = [](const char* folder, const char* name, int type) {
    PtAcquireItem a;
    a.folder = QString::fromLatin1(folder);
    a.name = QString::fromLatin1(name);
    a.mediaType = type;
    return a;
  };
  const std::vector<PtAcquireItem> items = {
      item("/c/100", "IMG_0001.JPG", 0), item("/c/100", "IMG_0001.NEF", 0), // a pair
      item("/c/100", "IMG_0002.JPG", 0),                                   // alone
      item("/c/100", "MVI_0003.MOV", 1), item("/c/100", "MVI_0003.THM", 0), // a movie and its THM
      item("/c/101", "IMG_0001.JPG", 0),                                   // same name, another folder
      item("/c/100", "IMG_0004.CR2", 0), item("/c/100", "IMG_0004.JPG", 0),
      item("/c/100", "IMG_0004.THM", 0),                                   // raw, JPEG and THM
      item("/c/100", "IMG_0005.JPG", 0), item("/c/100", "IMG_0005.WAV", 2), // an audio annotation
      item("/c/100", "IMG_0006.TIF", 0), item("/c/100", "IMG_0006.JPG", 0), // a TIFF is no pair member
  };
  const std::vector<int> expected = {0, 0, 1, 2, 2, 3, 4, 4, 4, 5, 5, 6, 7};
  EXPECT_EQ(PtMediaAcquisition::numberPositions(items, {QStringLiteral("nef"), QStringLiteral("cr2")}), expected);
}

// The files that keep one name take one shot date: the first one read
// from their metadata, whichever sorts first; a raw that shows its file's
// date takes its JPEG's.
TEST(AcquisitionNumbering, FilesThatShareANameShareOneShotDate)
{
  const auto item = [](const char* name, int64_t shot, int64_t file) {
    PtAcquireItem a;
    a.folder = QStringLiteral("/c/100");
    a.name = QString::fromLatin1(name);
    a.shotDate = shot;
    a.fileDate = file;
    return a;
  };
  const int64_t card = 1798761600; // the card's files' own date
  const std::vector<PtAcquireItem> items = {
      item("IMG_0001.CRW", card, card), item("IMG_0001.JPG", 1071400000, card), // raw first, undated
      item("IMG_0002.DNG", 1749290000, card), item("IMG_0002.JPG", 1071500000, card), // both dated
      item("IMG_0003.NEF", card, card), item("IMG_0003.JPG", 0, card),          // JPEG unknown
      item("IMG_0004.CRW", card, card),                                        // alone
  };
  const std::vector<int64_t> expected = {1071400000, 1071400000, 1749290000, 1749290000, card, card, card};
  EXPECT_EQ(PtMediaAcquisition::groupShotDates(
                items, {QStringLiteral("crw"), QStringLiteral("dng"), QStringLiteral("nef")}),
            expected);
}

// A raw file and its JPEG keep one base name when the JPEG's name is taken
// in the target folder: both move on to the same number.
TEST_F(Acquisition, APairMovesOnToAFreeNameTogether)
{
  add("IMG_0001.CR2", Pattern(5000, 'r'));
  add("IMG_0001.JPG", Pattern(3000, 'j'));
  add("IMG_0002.CR2", Pattern(4000, 's'));
  add("IMG_0002.JPG", Pattern(2000, 'k'));
  list();
  Write(target + QStringLiteral("/IMG_0001.JPG"), "mine");  // the JPEG's name is taken
  Write(target + QStringLiteral("/IMG_0002-1.CR2"), "mine"); // and the next raw name
  Write(target + QStringLiteral("/IMG_0002.xmp"), "mine");   // a raw's sidecar name
  PtMediaAcquisition run(dialog, settings());
  EXPECT_EQ(run.run(items), 4);
  QStringList names;
  for (const PtAcquireItem& item : items)
    names << item.name;
  EXPECT_EQ(names, (QStringList{QStringLiteral("IMG_0001-1.CR2"), QStringLiteral("IMG_0001-1.JPG"),
                                QStringLiteral("IMG_0002-2.CR2"), QStringLiteral("IMG_0002-2.JPG")}));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001.JPG")), QByteArray("mine"));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001-1.JPG")), originals[1].second);
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0002-2.CR2")), originals[2].second);
  expectOriginalsUntouched();
}

// A camera's THM belongs to the video or the raw image of its base name: it
// takes their new name, whichever of them comes first, and no number of its
// own; a THM alone is a file of its own. An audio note follows the name its
// image took in the end.
TEST_F(Acquisition, AThmKeepsTheNameOfTheVideoOrRawFileItBelongsTo)
{
  add("IMG_0001.CR2", Pattern(5000, 'r'));
  add("IMG_0001.THM", Pattern(900, 'a'));
  add("IMG_0004.JPG", Pattern(1000, 'k'));
  add("IMG_0004.WAV", Pattern(700, 'w'));
  add("MVI_0002.MOV", Pattern(6000, 'm'));
  add("MVI_0002.THM", Pattern(800, 'b'));
  add("MVI_0003.MPG", Pattern(3000, 'n'));
  add("MVI_0003.THM", Pattern(600, 'c'));
  add("MVI_0005.THM", Pattern(500, 'd'));
  list();
  ASSERT_EQ(items.size(), 9u);
  // The second video's THM is listed before its video.
  std::swap(items[6], items[7]);
  Write(target + QStringLiteral("/Trip_002.JPG"), "mine"); // the JPEG moves on
  PtAcquireSettings s = settings();
  s.renamer = [](const PtAcquireItem& item, const QString& sequence, int) {
    const int dot = item.name.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("Trip_") + sequence + item.name.mid(dot);
  };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 9);
  std::map<QString, QString> names;
  for (const PtAcquireItem& item : items) {
    EXPECT_TRUE(item.copied) << item.originalName.toStdString();
    names[item.originalName] = item.name;
  }
  const std::map<QString, QString> expected = {
      {QStringLiteral("IMG_0001.CR2"), QStringLiteral("Trip_001.CR2")},
      {QStringLiteral("IMG_0001.THM"), QStringLiteral("Trip_001.THM")},
      {QStringLiteral("IMG_0004.JPG"), QStringLiteral("Trip_002-1.JPG")},
      {QStringLiteral("IMG_0004.WAV"), QStringLiteral("Trip_002-1.WAV")},
      {QStringLiteral("MVI_0002.MOV"), QStringLiteral("Trip_003.MOV")},
      {QStringLiteral("MVI_0002.THM"), QStringLiteral("Trip_003.THM")},
      {QStringLiteral("MVI_0003.THM"), QStringLiteral("Trip_004.THM")},
      {QStringLiteral("MVI_0003.MPG"), QStringLiteral("Trip_004.MPG")},
      {QStringLiteral("MVI_0005.THM"), QStringLiteral("Trip_005.THM")}};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(run.nextSequence(), 6);
  for (const auto& [original, data] : originals)
    EXPECT_EQ(Read(target + QLatin1Char('/') + expected.at(original)), data) << original.toStdString();
  expectOriginalsUntouched();
}

// A target folder that exists but cannot hold our working folder is told as
// the folder's failure, not the device's.
TEST_F(Acquisition, ATargetFolderThatCannotHoldNewFilesIsAFolderFailure)
{
  add("IMG_0001.JPG", Pattern(1000, 'a'));
  list();
  // A folder whose path leaves no room for one more name under it.
  QString deep = target;
  while (deep.size() < 4084 - 201)
    deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
  deep += QLatin1Char('/') + QString(4084 - deep.size() - 1, QLatin1Char('e'));
  ASSERT_EQ(deep.size(), 4084);
  ASSERT_TRUE(QDir().mkpath(deep));
  PtAcquireSettings s = settings();
  s.targetFolder = deep;
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 0);
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 1u);
  EXPECT_EQ(dialog.mFolderCreateFailed.load(), 1u);
  EXPECT_EQ(dialog.mFailedFolder, deep) << "the folder told is not the one that failed";
  EXPECT_EQ(dialog.mLowDiskSpace.load(), 0u);
  EXPECT_EQ(posted, std::vector<int>{kPtEvCopyFailed});
  expectOriginalsUntouched();
}

// The metadata written for a raw copy goes to a sidecar (a DNG's too), which
// lands beside the copy; the copies get the mode of any new file of the user
// even when the write replaced the file by a private one.
TEST_F(Acquisition, ARawCopysMetadataSidecarTravelsWithItAndCopiesAreReadable)
{
  add("IMG_0001.DNG", Pattern(5000, 'd'));
  add("IMG_0002.JPG", Pattern(3000, 'j'));
  list();
  PtAcquireSettings s = settings();
  s.stamp = [](const QString& file, const QString&) {
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (file.endsWith(QLatin1String(".DNG"))) {
      Write(file.left(dot) + QStringLiteral(".xmp"), "<x:xmpmeta>author</x:xmpmeta>");
    } else {
      // A write through a private temporary file renamed over the copy.
      const QByteArray bytes = Read(file);
      QFile::remove(file);
      Write(file, bytes);
      QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return PtStamp::Written;
  };
  const mode_t saved = ::umask(022);
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 2);
  ::umask(saved);
  EXPECT_EQ(targetEntries(), (QStringList{QStringLiteral("IMG_0001.DNG"), QStringLiteral("IMG_0001.xmp"),
                                          QStringLiteral("IMG_0002.JPG")}));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001.xmp")), QByteArray("<x:xmpmeta>author</x:xmpmeta>"));
  EXPECT_EQ(items[0].sidecarName, QStringLiteral("IMG_0001.xmp"));
  for (const QString& name : targetEntries()) {
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target + QLatin1Char('/') + name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name.toStdString();
  }
  expectOriginalsUntouched();
}

// A stamp that fails leaves the copy as it was made and marks the image,
// for the end-of-download message and the log; a video that takes no
// metadata is not marked.
TEST_F(Acquisition, AnImageWhoseStampFailedIsMarkedAndKeptAsCopied)
{
  add("IMG_0001.JPG", Pattern(3000, 'j'));
  add("MVI_0002.MOV", Pattern(3000, 'm'));
  add("IMG_0003.JPG", Pattern(3000, 'k'));
  list();
  ASSERT_EQ(items.size(), 3u);
  for (PtAcquireItem& a : items)
    a.mediaType = a.name.endsWith(QLatin1String(".MOV")) ? 1 : 0;
  PtAcquireSettings s = settings();
  s.stamp = [](const QString& file, const QString&) {
    return file.endsWith(QLatin1String("0003.JPG")) ? PtStamp::Written : PtStamp::Failed;
  };
  PtMediaAcquisition run(dialog, s);
  ASSERT_EQ(run.run(items), 3);
  for (const PtAcquireItem& a : items) {
    EXPECT_TRUE(a.copied) << a.name.toStdString();
    EXPECT_EQ(a.stampFailed, a.name == QLatin1String("IMG_0001.JPG")) << a.name.toStdString();
  }
  expectOriginalsUntouched();
  EXPECT_EQ(PtSinkHandOff::notStampedText({QStringLiteral("IMG_0001.JPG")}),
            QStringLiteral("The chosen metadata could not be written into 1 copied file:\n\"IMG_0001.JPG\""));
  EXPECT_EQ(PtSinkHandOff::notStampedText({QStringLiteral("A") + QChar(0xDCE9), QStringLiteral("B")}),
            QStringLiteral("The chosen metadata could not be written into 2 copied files:\n\"A\uFFFD\"\n\"B\""));
  EXPECT_EQ(PtSinkHandOff::notStampedText({}), QString());
}

TEST_F(Acquisition, AFolderNamedLikeOursAndTheUsersFilesAreLeftAlone)
{
  add("IMG_0001.JPG", Pattern(4000, 'a'));
  add("IMG_0002.JPG", Pattern(4000, 'b'));
  list();
  // The user's own ".qxfdownload" and a file that has the first name.
  ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/.qxfdownload")));
  Write(target + QStringLiteral("/.qxfdownload/notes.txt"), "keep");
  Write(target + QStringLiteral("/IMG_0001.JPG"), "mine");
  // The second name is taken between its check and its rename.
  static QString sTaken;
  sTaken = target + QStringLiteral("/IMG_0002.JPG");
  PtAcquireSettings s = settings();
  s.beforeRename = [](const std::string& path) {
    if (QString::fromStdString(path) == sTaken && !QFileInfo::exists(sTaken)) {
      QFile f(sTaken);
      if (f.open(QIODevice::WriteOnly))
        f.write("taken meanwhile");
    }
  };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 2);
  EXPECT_EQ(items[0].name, QStringLiteral("IMG_0001-1.JPG"));
  EXPECT_EQ(items[1].name, QStringLiteral("IMG_0002-1.JPG"));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001.JPG")), QByteArray("mine"));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0002.JPG")), QByteArray("taken meanwhile"));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001-1.JPG")), originals[0].second);
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0002-1.JPG")), originals[1].second);
  EXPECT_EQ(Read(target + QStringLiteral("/.qxfdownload/notes.txt")), QByteArray("keep"));
  EXPECT_EQ(targetEntries(), (QStringList{QStringLiteral(".qxfdownload"), QStringLiteral("IMG_0001-1.JPG"),
                                          QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002-1.JPG"),
                                          QStringLiteral("IMG_0002.JPG")}));
  expectOriginalsUntouched();
}

// A target folder whose name holds a byte that is not UTF-8 and that holds
// a folder of the user named like ours: the run's own hidden folder beside
// it keeps the target's bytes, the files land in the target and the run
// leaves nothing of its own behind.
TEST_F(Acquisition, AFolderNamedLikeOursInATargetNamedInStrayBytesIsLeftAlone)
{
  add("IMG_0001.JPG", Pattern(4000, 'a'));
  list();
  const std::string to = QFile::encodeName(target).toStdString() + "/Bilder_\xE9";
  ASSERT_EQ(::mkdir(to.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((to + "/.qxfdownload").c_str(), 0700), 0);
  WriteBytes(to + "/.qxfdownload/notes.txt", "keep");
  PtAcquireSettings s = settings();
  s.targetFolder = target + QStringLiteral("/Bilder_") + QChar(0xDCE9);
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 1);
  EXPECT_TRUE(items[0].copied);
  EXPECT_EQ(items[0].folder, s.targetFolder);
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 0u);
  // Every entry, hidden ones too: no folder of the run stays beside the user's.
  std::vector<std::string> entries;
  if (DIR* dir = ::opendir(to.c_str())) {
    while (const dirent* e = ::readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        entries.emplace_back(e->d_name);
    ::closedir(dir);
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{".qxfdownload", "IMG_0001.JPG"}));
  EXPECT_EQ(ReadBytes(to + "/IMG_0001.JPG"), originals[0].second);
  EXPECT_EQ(ReadBytes(to + "/.qxfdownload/notes.txt"), QByteArray("keep"));
  expectOriginalsUntouched();
}

// A run killed in the middle leaves its hidden folder with a partial copy
// and copies that never moved into place; the next run into that folder
// removes them. A folder another run still holds stays as it is.
TEST_F(Acquisition, AKilledRunsHiddenFolderGoesWithTheNextRunButALiveRunsStays)
{
  add("IMG_0001.JPG", Pattern(4000, 'a'));
  list();
  // The killed run: its owner file names a process that is gone.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const QString dead = target + QStringLiteral("/.qxfdownload");
  ASSERT_TRUE(QDir().mkpath(dead));
  Write(dead + QStringLiteral("/.qxfowner"), QByteArray::number(child) + "\n");
  Write(dead + QStringLiteral("/.qxfcopy-Ab12Cd"), Pattern(9000, 'p'));
  Write(dead + QStringLiteral("/IMG_0007.JPG"), Pattern(3000, 'w'));
  // A live run's folder: its owner file is locked.
  const QString live = target + QStringLiteral("/.qxfdownload-Zx34Yw");
  ASSERT_TRUE(QDir().mkpath(live));
  Write(live + QStringLiteral("/.qxfowner"), QByteArray::number(::getpid()) + "\n");
  Write(live + QStringLiteral("/.qxfcopy-Ef56Gh"), "copying");
  const int lock = ::open(QFile::encodeName(live + QStringLiteral("/.qxfowner")).constData(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  {
    PtMediaAcquisition run(dialog, settings());
    EXPECT_EQ(run.run(items), 1);
  }
  ::close(lock);
  EXPECT_EQ(targetEntries(), (QStringList{QStringLiteral(".qxfdownload-Zx34Yw"), QStringLiteral("IMG_0001.JPG")}));
  EXPECT_EQ(Read(live + QStringLiteral("/.qxfcopy-Ef56Gh")), QByteArray("copying"));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001.JPG")), originals[0].second);

  // Once its run is gone too, the next look removes it.
  EXPECT_EQ(PtMediaAcquisition::removeAbandonedFolders(target), 1);
  EXPECT_EQ(targetEntries(), QStringList{QStringLiteral("IMG_0001.JPG")});
}

TEST_F(Acquisition, ARawFileAndItsSidecarTakeOneFreeName)
{
  add("IMG_0001.CR2", Pattern(5000, 'r'));
  add("IMG_0001.xmp", "<x:xmpmeta/>");
  list();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[1].name, QStringLiteral("IMG_0001.xmp"));
  items[0].sidecar = items[1].item;
  std::vector<PtAcquireItem> raw(items.begin(), items.begin() + 1);
  // The user has a sidecar of the new name, not the image.
  Write(target + QStringLiteral("/Trip.xmp"), "users own");
  PtAcquireSettings s = settings();
  s.renamer = [](const PtAcquireItem&, const QString&, int) { return QStringLiteral("Trip.CR2"); };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(raw), 1);
  EXPECT_EQ(raw[0].name, QStringLiteral("Trip-1.CR2"));
  EXPECT_EQ(raw[0].sidecarName, QStringLiteral("Trip-1.xmp"));
  EXPECT_EQ(Read(target + QStringLiteral("/Trip.xmp")), QByteArray("users own"));
  EXPECT_EQ(Read(target + QStringLiteral("/Trip-1.xmp")), QByteArray("<x:xmpmeta/>"));
  EXPECT_EQ(Read(target + QStringLiteral("/Trip-1.CR2")), originals[0].second);
  EXPECT_EQ(targetEntries(), (QStringList{QStringLiteral("Trip-1.CR2"), QStringLiteral("Trip-1.xmp"),
                                          QStringLiteral("Trip.xmp")}));
  expectOriginalsUntouched();
}

TEST_F(Acquisition, AFullDiskEndsTheRunWithTheEarlierFilesWholeAndNoTemporaryEntry)
{
  add("IMG_0001.JPG", Pattern(200 * 1024, 'a'));
  add("IMG_0002.JPG", Pattern(300 * 1024, 'b'));
  add("MVI_0003.MOV", Pattern(3 * 1024 * 1024, 'c'));
  add("MVI_0004.MOV", Pattern(1024, 'd'));
  list();
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1 << 20, 1 << 20};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(100);
    PtMediaAcquisition run(dialog, settings());
    const int j = run.run(items);
    const bool ok = j == 2 && dialog.mCopyIndex.load() == 2 && dialog.mDeviceReadFailed.load() == 1 &&
                    dialog.mLowDiskSpace.load() == 1 && posted == std::vector<int>{kPtEvCopyFailed} &&
                    run.failureText().contains(QStringLiteral("full"));
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(targetEntries(), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")}));
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0001.JPG")), originals[0].second);
  EXPECT_EQ(Read(target + QStringLiteral("/IMG_0002.JPG")), originals[1].second);
  expectOriginalsUntouched();
}

// Fails the flush of one file, by name, with an errno; every other flush is
// real. It records the names flushed; flushes run on several threads.
struct FlushFault {
  static std::mutex lock;
  static QString failing;
  static int error;
  static QStringList flushed;
  static int flush(const std::string& path)
  {
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    {
      std::lock_guard<std::mutex> hold(lock);
      flushed << name;
    }
    return name == failing ? error : VerifiedCopy::FsyncFile(path);
  }
  explicit FlushFault(const QString& name, int e)
  {
    failing = name;
    error = e;
    flushed.clear();
    VerifiedCopy::gSyncFile = &flush;
  }
  ~FlushFault() { VerifiedCopy::gSyncFile = &VerifiedCopy::FsyncFile; }
};
std::mutex FlushFault::lock;
QString FlushFault::failing;
int FlushFault::error = 0;
QStringList FlushFault::flushed;

TEST_F(Acquisition, AFailedFlushKeepsTheEarlierFilesWholeAndGivesUpTheFilesWaitingBehindIt)
{
  // Sixteen media; the fifth is a raw file with the device's sidecar. Up to
  // eight wait for their flushes, so a failure shows while later files are
  // copied (the first cases) or at the run's end (the last ones).
  for (int n = 1; n <= 16; ++n) {
    const QByteArray name = QStringLiteral("IMG_%1.%2")
                                .arg(n, 4, 10, QLatin1Char('0'))
                                .arg(n == 5 ? QStringLiteral("CR2") : QStringLiteral("JPG"))
                                .toUtf8();
    add(name.constData(), Pattern(20000 + n * 7919, static_cast<char>('a' + n)));
  }
  add("IMG_0005.xmp", "<x:xmpmeta>five</x:xmpmeta>");
  list();
  ASSERT_EQ(items.size(), 17u);
  ASSERT_EQ(items[5].name, QStringLiteral("IMG_0005.xmp"));
  IMediaItem* const sidecar = items[5].item;
  items.erase(items.begin() + 5);
  items[4].sidecar = sidecar;
  const std::vector<PtAcquireItem> listed = items;
  const QStringList cardEntries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

  struct Case {
    const char* failing; // the file whose flush fails
    int index;           // its item
    int error;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", 0, EIO},     // found while the ninth file is copied
      {"IMG_0005.CR2", 4, EIO},     // the raw file
      {"IMG_0005.xmp", 4, ENOSPC},  // its sidecar: the pair stays out
      {"IMG_0012.JPG", 11, EDQUOT}, // found at the end, four given up
      {"IMG_0016.JPG", 15, EIO},    // the last file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    ASSERT_TRUE(QDir(target).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(target));
    std::vector<PtAcquireItem> run = listed;
    Dialog fresh;
    posted.clear();
    int j;
    QString failure;
    {
      FlushFault fault(QString::fromUtf8(c.failing), c.error);
      PtMediaAcquisition copy(fresh, settings());
      j = copy.run(run);
      failure = copy.failureText();
      EXPECT_TRUE(FlushFault::flushed.contains(QString::fromUtf8(c.failing)));
    }
    // Reported as a failure at the item whose flush failed.
    EXPECT_EQ(j, c.index);
    EXPECT_EQ(fresh.mCopyIndex.load(), static_cast<uint32_t>(c.index));
    EXPECT_EQ(fresh.mDeviceReadFailed.load(), 1u);
    EXPECT_EQ(fresh.mLowDiskSpace.load(), c.error == EIO ? 0u : 1u);
    EXPECT_EQ(posted, std::vector<int>{kPtEvCopyFailed});
    EXPECT_TRUE(failure.contains(QStringLiteral("could not be written to the disk"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QString::fromUtf8(c.failing).left(8))) << failure.toStdString();

    // The files before it are whole under their names; nothing else is there.
    QStringList expected;
    for (int i = 0; i < c.index; ++i) {
      const PtAcquireItem& a = run[static_cast<std::size_t>(i)];
      EXPECT_TRUE(a.copied) << i;
      EXPECT_EQ(a.folder, target) << i;
      expected << a.name;
      EXPECT_EQ(Read(target + QLatin1Char('/') + a.name), Read(folder + QLatin1Char('/') + listed[i].name)) << i;
    }
    if (c.index > 4) {
      expected << QStringLiteral("IMG_0005.xmp");
      EXPECT_EQ(run[4].sidecarName, QStringLiteral("IMG_0005.xmp"));
      EXPECT_EQ(Read(target + QStringLiteral("/IMG_0005.xmp")), QByteArray("<x:xmpmeta>five</x:xmpmeta>"));
    }
    expected.sort();
    EXPECT_EQ(targetEntries(), expected);

    // It and every later item are not copied and keep the device's names.
    for (std::size_t i = static_cast<std::size_t>(c.index); i < run.size(); ++i) {
      EXPECT_FALSE(run[i].copied) << i;
      EXPECT_EQ(run[i].folder, folder) << i;
      EXPECT_EQ(run[i].name, listed[i].name) << i;
    }
    expectOriginalsUntouched();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), cardEntries);
  }
  EXPECT_EQ(VerifiedCopy::gSyncFile, &VerifiedCopy::FsyncFile);
  sidecar->Release(); // no longer among the items the fixture releases
}

TEST_F(Acquisition, ACardTakenOutAfterTheSecondFileEndsTheRun)
{
  add("IMG_0001.JPG", Pattern(1000, 'a'));
  add("IMG_0002.JPG", Pattern(1000, 'b'));
  add("IMG_0003.JPG", Pattern(1000, 'c'));
  list();
  const QString moved = card + QStringLiteral("-out");
  std::vector<PtAcquireItem> firstTwo(items.begin(), items.begin() + 2);
  PtMediaAcquisition run(dialog, settings());
  EXPECT_EQ(run.run(firstTwo), 2);
  ASSERT_TRUE(QDir().rename(folder, moved));
  std::vector<PtAcquireItem> rest(items.begin() + 2, items.end());
  PtMediaAcquisition second(dialog, settings());
  EXPECT_EQ(second.run(rest), 0);
  EXPECT_EQ(dialog.mDeviceReadFailed.load(), 1u);
  EXPECT_EQ(dialog.mLowDiskSpace.load(), 0u);
  EXPECT_EQ(posted, std::vector<int>{kPtEvCopyFailed});
  EXPECT_FALSE(second.failureText().isEmpty());
  ASSERT_TRUE(QDir().rename(moved, folder));
  EXPECT_EQ(targetEntries(), (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG")}));
  expectOriginalsUntouched();
}

TEST_F(Acquisition, StoppingCountsTheCopiedFilesAndAsksAboutThem)
{
  add("IMG_0001.JPG", Pattern(1000, 'a'));
  add("IMG_0002.JPG", Pattern(1000, 'b'));
  list();
  PtAcquireSettings s = settings();
  s.renamer = [this](const PtAcquireItem&, const QString&, int index) {
    if (index == 0)
      dialog.mStopImport.store(1); // the user stops during the first file
    return QString();
  };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 1);
  EXPECT_EQ(dialog.mCopyIndex.load(), 1u);
  EXPECT_EQ(posted, std::vector<int>{kPtEvStoppedCopying});
  EXPECT_EQ(targetEntries(), QStringList{QStringLiteral("IMG_0001.JPG")});
}

TEST_F(Acquisition, ACopyKeepsTheDevicesDateOrTakesTheShotDateWhenThereIsNone)
{
  add("IMG_0001.JPG", Pattern(1000, 'a'));
  add("IMG_0002.JPG", Pattern(1000, 'b'));
  const QDateTime original = QDateTime::fromSecsSinceEpoch(1500000000);
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
    QFile f(folder + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(original, QFileDevice::FileModificationTime));
  }
  list();
  items[0].fileDate = 1500000000; // the device's date: kept
  items[0].shotDate = 1600000000;
  items[1].fileDate = 0; // none: the shot date stands in
  items[1].shotDate = 1600000000;
  PtMediaAcquisition run(dialog, settings());
  EXPECT_EQ(run.run(items), 2);
  EXPECT_EQ(QFileInfo(target + QStringLiteral("/IMG_0001.JPG")).lastModified().toSecsSinceEpoch(), 1500000000);
  EXPECT_EQ(QFileInfo(target + QStringLiteral("/IMG_0002.JPG")).lastModified().toSecsSinceEpoch(), 1600000000);
}

TEST_F(Acquisition, ANameOver255BytesFailsTheItemInsteadOfShorteningIt)
{
  add("IMG_0001.JPG", Pattern(1000, 'a'));
  list();
  const QString longName = QString(252, QLatin1Char('n')) + QStringLiteral(".JPG"); // 256 bytes
  {
    PtAcquireSettings s = settings();
    s.renamer = [&](const PtAcquireItem&, const QString&, int) { return longName; };
    PtMediaAcquisition run(dialog, s);
    EXPECT_EQ(run.run(items), 0);
    EXPECT_EQ(dialog.mRenamedFileCreateFailed.load(), 1u) << "the new name failed";
    EXPECT_EQ(dialog.mFileCreateFailed.load(), 0u);
    EXPECT_TRUE(run.failureText().contains(QStringLiteral("name too long")));
  }
  EXPECT_TRUE(targetEntries().isEmpty());
  dialog.mRenamedFileCreateFailed.store(0);
  dialog.mDeviceReadFailed.store(0);
  {
    PtAcquireSettings s = settings();
    s.folderNamer = [](const PtAcquireItem&, bool& tooLong) {
      tooLong = true;
      return QString();
    };
    PtMediaAcquisition run(dialog, s);
    EXPECT_EQ(run.run(items), 0);
    EXPECT_EQ(dialog.mFolderCreateFailed.load(), 1u);
    EXPECT_TRUE(run.failureText().contains(QStringLiteral("name too long")));
  }
  EXPECT_TRUE(targetEntries().isEmpty());
  // 255 bytes are a name.
  dialog.mFolderCreateFailed.store(0);
  dialog.mDeviceReadFailed.store(0);
  PtAcquireSettings s = settings();
  s.renamer = [&](const PtAcquireItem&, const QString&, int) { return longName.mid(1); };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 1);
  EXPECT_EQ(targetEntries(), QStringList{longName.mid(1)});
  expectOriginalsUntouched();
}

TEST_F(Acquisition, TheChosenMetadataGoesIntoTheCopyOnly)
{
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(folder + QStringLiteral("/IMG_0001.JPG"), "JPG"));
  originals.emplace_back(QStringLiteral("IMG_0001.JPG"), Read(folder + QStringLiteral("/IMG_0001.JPG")));
  list();
  PtAcquireSettings s = settings();
  QStringList stamped;
  s.stamp = [&](const QString& file, const QString& original) {
    stamped << QFileInfo(file).dir().dirName() + QLatin1Char('/') + original;
    PtMediaMetadata metadata(file);
    if (!metadata.isValid())
      return PtStamp::Failed;
    metadata.setAuthor({QStringLiteral("Author 1"), QStringLiteral("Author 2")});
    return metadata.writeToFile(file) ? PtStamp::Written : PtStamp::Failed;
  };
  PtMediaAcquisition run(dialog, s);
  EXPECT_EQ(run.run(items), 1);
  // The copy was stamped in the hidden folder, under the original's name.
  EXPECT_EQ(stamped, QStringList{QStringLiteral(".qxfdownload/IMG_0001.JPG")});
  EXPECT_EQ(targetEntries(), QStringList{QStringLiteral("IMG_0001.JPG")});
  expectOriginalsUntouched();
  if (!QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty()) {
    QProcess tool;
    tool.start(QStringLiteral("exiftool"),
               {QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Creator"), target + QStringLiteral("/IMG_0001.JPG")});
    ASSERT_TRUE(tool.waitForFinished(-1));
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), QStringLiteral("Author 1, Author 2"));
  }
}

} // namespace

#endif
