// FolderSinkTest.cpp - the folder sink plug-in seen through the Quix client: found as the sink, its naming and log settings.
#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

namespace {

// Starts a client on the volume and folder sink plug-ins in a temporary application folder and
// checks what the sink answers. The first test compares the names, separators and capabilities
// from init, then calls the log and import interfaces of the returned source. The second repeats
// the start under three unusable values of HOME and reads the target folder out of the sink's
// preferences record. Environment variables and the application path belong to the whole process,
// so each test resets what it changed before it ends.
TEST(FolderSink, IsTheSinkWithBlankSeparatorsSequenceNumbersAndItsLogFolder)
{
  EngineTestApp();
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));

  CQuixClient client;
  PtQuixSource sink;
  // This text, and the '_' and '-' given to the separators below, differ from the expected
  // answers, so the empty text and the blanks must come from the sink.
  QString appName, sinkName, naming = QStringLiteral("unset");
  ISource* sinkSource = nullptr;
  ISinkStateInfo* state = nullptr;
  ISinkUtilHandler* util = nullptr;
  ISinkUICapabilities* ui = nullptr;
  ISinkAdvancedCapabilities* advanced = nullptr;
  IQXFPostProcessing* post = nullptr;
  ISinkManager* manager = nullptr;
  bool c1 = false, c2 = false, c4 = false, c8 = false, c16 = false, sequence = false;
  char nameSep = '_', dateSep = '-';
  ASSERT_TRUE(client.init(sink, appName, sinkName, sinkSource, state, util, ui, advanced, post, manager, c1, c2, c4,
                          c8, c16, sequence, nameSep, dateSep, naming));
  EXPECT_EQ(sinkName, QStringLiteral("FolderSink"));
  EXPECT_EQ(appName, QStringLiteral("Folder"));
  EXPECT_EQ(sink.pushPullStatus, 1);
  EXPECT_TRUE(sequence);
  EXPECT_EQ(nameSep, ' ');
  EXPECT_EQ(dateSep, ' ');
  EXPECT_TRUE(naming.isEmpty());
  EXPECT_EQ(post, nullptr); // the copy runs without sink processing
  ASSERT_NE(state, nullptr); // the record of what it downloaded
  void* duplicates = nullptr;
  EXPECT_TRUE(state->QueryInterface(kIdSinkDuplicateInfo, &duplicates));
  ASSERT_NE(duplicates, nullptr);
  // Release belongs to IFxBase, so the reference from QueryInterface can be given back without the
  // interface's own type.
  static_cast<IFxBase*>(duplicates)->Release();
  EXPECT_TRUE(c1);  // Help
  EXPECT_TRUE(c2);  // rotation offered
  EXPECT_TRUE(c16); // movies play in their cells
  EXPECT_FALSE(c4 || c8);
  EXPECT_NE(client.getLogWriter().callbacks(), nullptr);
  EXPECT_EQ(client.getLogWriter().appName(), QStringLiteral("Folder"));
  EXPECT_EQ(client.getLogWriter().appVersion(), QStringLiteral("4.0"));

  IQXFLogCallbacks* log = nullptr;
  ASSERT_TRUE(sinkSource->QueryInterface(kIdQXFLogCallbacks, reinterpret_cast<void**>(&log)));
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  QTemporaryDir data;
  // The folder name holds a blank on purpose: the log path must carry it through unchanged.
  const QString home = QDir::cleanPath(data.path()) + QStringLiteral("/xdg data");
  ASSERT_TRUE(QDir().mkpath(home));
  // Until the variable is restored only EXPECT checks are used. An ASSERT that failed in between
  // would leave the process pointing at a temporary folder that is gone.
  qputenv("XDG_DATA_HOME", home.toUtf8());
  uint16_t path[260] = {};
  uint32_t flags = 0;
  EXPECT_EQ(log->GetLogSettings(path, 260, &flags), kQuixOk);
  const QString logPath = FromUcs(path);
  EXPECT_TRUE(logPath.startsWith(home + QStringLiteral("/fetchora/logs/download-")));
  EXPECT_TRUE(logPath.endsWith(QStringLiteral(".xml")));
  // Masking with ReadOther must leave nothing: other users may not read the log folder.
  EXPECT_EQ(QFileInfo(home + QStringLiteral("/fetchora/logs")).permissions() & QFileDevice::ReadOther,
            QFileDevice::Permissions());
  EXPECT_EQ(flags, 0xB1u);
  // "/fetchora/logs/download-" alone takes 24 units, so 10 cannot hold the path, and the call must
  // fail.
  EXPECT_EQ(log->GetLogSettings(path, 10, &flags), kQuixErrFail); // does not fit
  if (saved.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", saved);
  log->Release();

  ISinkImport* import = nullptr;
  EXPECT_TRUE(sinkSource->QueryInterface(kIdSinkImport, reinterpret_cast<void**>(&import)));
  // A count of 5 with null for every other argument: the import must refuse it and not trust the
  // count.
  int32_t count = 5;
  EXPECT_EQ(import->Import(nullptr, count, nullptr, nullptr), kQuixErrInvalidArg);
  import->Release();

  // The sink's faces are the caller's to release, as the worker's are.
  for (IFxBase* face : {static_cast<IFxBase*>(util), static_cast<IFxBase*>(ui), static_cast<IFxBase*>(advanced),
                        static_cast<IFxBase*>(manager), static_cast<IFxBase*>(state)})
    if (face)
      face->Release();
  sinkSource->Release();
  AppUtils::setApplicationPath(QString());
}

// Started without a usable HOME, the sink's download folder is the
// Pictures folder of the account's home, never "/Pictures" at the root of
// the file system.
TEST(FolderSink, WithoutAHomeTheTargetIsTheAccountsPicturesNotTheRoots)
{
  EngineTestApp();
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
  QTemporaryDir config;
  const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
  // Keeps the sink's preferences in a temporary folder, so the file removed in the loop is never
  // the user's own.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // The account database does not depend on HOME, so one expected path holds for all three passes.
  struct passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const QString expected = QDir::cleanPath(QString::fromLocal8Bit(account->pw_dir) + QStringLiteral("/Pictures"));
  // Not set, empty and relative all count as no usable home. An empty HOME simply joined with
  // "/Pictures" would give the folder at the root. The cast gives the list one element type; a
  // bare nullptr beside strings would not compile.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    SCOPED_TRACE(home ? home : "(no HOME)");
    if (home)
      qputenv("HOME", home);
    else
      qunsetenv("HOME");
    // Preferences stored by an earlier pass could answer with their saved target; without the file
    // the default has to be worked out again.
    QFile::remove(config.path() + QStringLiteral("/fetchora/FolderSink.plist"));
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
    char nameSep = '_', dateSep = '-';
    ASSERT_TRUE(client.init(sink, appName, sinkName, sinkSource, state, util, ui, advanced, post, manager, c1, c2,
                            c4, c8, c16, sequence, nameSep, dateSep, naming));
    ASSERT_NE(util, nullptr);
    // The record is handled as raw bytes, zeroed by the vector. Version and size must be filled in
    // before the call, as they tell the sink which layout it is given and how much room there is.
    std::vector<unsigned char> record(5160);
    reinterpret_cast<CProp*>(record.data())->version = 5;
    reinterpret_cast<CProp*>(record.data())->size = 5160;
    ASSERT_EQ(util->GetPreferences(reinterpret_cast<CProp*>(record.data())), kQuixOk);
    uint16_t units[260];
    // The target folder starts at byte 528 and takes 520 bytes, 260 units of two bytes each, so it
    // ends at 1048, well inside the record. Copying it out avoids reading the byte buffer through
    // a pointer of another type.
    std::memcpy(units, record.data() + 8 + 520, sizeof units);
    const QString target = FromUcs(units);
    EXPECT_EQ(target, expected);
    // The application's own helper must come to the same folder as the sink.
    EXPECT_EQ(AppUtils::getMyPicturesPath(), expected);
    // Every pass has its own client, so its interfaces are given back before the loop body ends
    // and that client is destroyed.
    for (IFxBase* face : {static_cast<IFxBase*>(util), static_cast<IFxBase*>(ui), static_cast<IFxBase*>(advanced),
                          static_cast<IFxBase*>(manager), static_cast<IFxBase*>(state)})
      if (face)
        face->Release();
    sinkSource->Release();
  }
  // qgetenv answers a null array for a variable that was not set, which is not the same as an
  // empty one. Such a variable is removed again, not set to an empty text.
  savedHome.isNull() ? qunsetenv("HOME") : qputenv("HOME", savedHome);
  savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
  AppUtils::setApplicationPath(QString());
}

} // namespace

#endif
