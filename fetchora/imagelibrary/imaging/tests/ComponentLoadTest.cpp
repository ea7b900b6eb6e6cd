// ComponentLoadTest.cpp - start-up and shut-down of the imaging components.
#include "fetchora/imagelibrary/imaging/PtColorMgr.h"
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/imagelibrary/imaging/tests/ImagingTestSupport.h"
#include "fetchora/imagelibrary/imaging/tests/StartupTestApplication.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"

#include <QDir>

namespace {

QString ComponentLoadWhat(const PtException& e)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(e.what()));
}

// Runs each test with the support layer and the host stopped, as the program
// has them before start-up, and puts the test program's state back after.
class ComponentLoadTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  StartupTestApplication app;
  QByteArray oldDataHome;
  QString oldToken;

  void SetUp() override
  {
    oldDataHome = qgetenv("XDG_DATA_HOME");
    // The common plug-in folder is looked up below this directory, so the tests see only folders
    // they made themselves.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    oldToken = LocaleSettings::mCurrentLocaleToken;
    // The plug-in path contains this locale, re-cased: "en_us" becomes "en_US".
    LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
    VQPluginSupport::setModulePath(QStringLiteral(IMAGING_TEST_ADAPTER));
    AppUtils::initCommonSettings(nullptr);
    // With all three layers down, a test that finds them running afterwards knows that start-up
    // itself did it.
    PtZQTerm();
    ZIBHostTerminate();
    YCXTerminate();
    ImageLibrary::setPtApplication(&app);
  }

  void TearDown() override
  {
    // Comes first, while the application object and the plug-in library's path are still in place
    // for the shut-down to use.
    PtComponentLoad::TerminateComponents();
    while (PtColorMgr::_instance)
      PtColorMgr::releaseInstance();
    // app is a member of the fixture and goes away after this method, so the library must not keep
    // its address.
    ImageLibrary::setPtApplication(nullptr);
    AppUtils::initCommonSettings(nullptr);
    VQPluginSupport::setModulePath(QString());
    LocaleSettings::mCurrentLocaleToken = oldToken;
    qputenv("XDG_DATA_HOME", oldDataHome);
    // Has to come before the host is started below, or that start would be the one to fail.
    YCXTesting::failHostStart(false);
    // The rest of the test program runs with everything started.
    if (!ZQ_already_initialized)
      PtZQInit();
    // The lookup returned by the host start is what the engine is initialised with, so the host
    // goes first.
    YCXInitialize(ZIBHostInit(nullptr, nullptr, nullptr), 0);
  }

  // Wraps the entries in a property list, writes it over the previous one and loads it. A failed
  // ASSERT leaves only this helper, not the calling test, so the settings then stay as they were.
  void Common(const QString& entries)
  {
    const QString path = dir.filePath(QStringLiteral("qxf_common_config.xml"));
    ASSERT_TRUE(WriteFile(path, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                               "%1</dict></plist>")
                                    .arg(entries)
                                    .toUtf8()));
    AppUtils::initCommonSettings(path.toUtf8().constData());
  }

  static QString AdapterPath()
  {
    // The procedure is found by name in the plug-in library. When it is missing, the marker text
    // makes the comparison fail readably instead of calling through null.
    auto proc = reinterpret_cast<const char* (*)()>(VQPluginSupport::entry("Test_PluginPath"));
    return proc ? QString::fromLatin1(proc()) : QStringLiteral("<no adapter>");
  }
  static int AdapterCount(const char* name)
  {
    auto proc = reinterpret_cast<int (*)()>(VQPluginSupport::entry(name));
    // -1 stands for a missing procedure. The counts belong to the adapter library and can carry
    // over between tests, so tests compare differences.
    return proc ? proc() : -1;
  }
};

TEST_F(ComponentLoadTest, StartsInOrderAndStopsOnce)
{
  const int inits = AdapterCount("Test_InitCount");
  PtComponentLoad::InitializeComponents();
  EXPECT_TRUE(PtComponentLoad::gm_isComponentLoadInited);
  EXPECT_NE(PtComponentLoad::gm_ZIBAddressProc, nullptr);
  ASSERT_NE(PtComponentLoad::gm_pColorMgr, nullptr);
  // Start-up keeps the shared manager itself, not a second one; its reference is given back at
  // shut-down, which is why _instance is null further down.
  EXPECT_EQ(PtColorMgr::_instance, PtComponentLoad::gm_pColorMgr);
  EXPECT_TRUE(YCXIsInitialized());
  EXPECT_TRUE(ZQ_already_initialized);
  EXPECT_EQ(AdapterCount("Test_InitCount"), inits + 1);
  EXPECT_FALSE(PtComponentLoad::isFileInfoInited()); // the metadata-template library is not installed

  // The plug-in library's own status and log go through the interface, localised.
  const QStringList statuses{QStringLiteral("Initializing ZIB Host..."),
                             QStringLiteral("Initializing Pelko Components..."),
                             QStringLiteral("Initializing Plug-in Host..."), QStringLiteral("Loading test plug-ins"),
                             QStringLiteral("Initializing ZQ Host...")};
  // Comparing whole lists fixes the order too: the host comes first, the adapter's own message
  // falls inside the plug-in step, and ZQ is last.
  EXPECT_EQ(app.statuses, statuses);
  ASSERT_EQ(app.logLines.size(), 2);
  // The profile line precedes the adapter's line because the colour manager is set up before the
  // plug-ins are loaded.
  EXPECT_EQ(app.logLines[0], QStringLiteral("Monitor color profile: sRGB built-in"));
  EXPECT_EQ(app.logLevels[0], 5);
  EXPECT_EQ(app.logLines[1], QStringLiteral("Test plug-ins loaded"));
  EXPECT_EQ(app.logLevels[1], 3);
  EXPECT_EQ(app.extensions, QStringList{QStringLiteral("pix,jpg")});
  // Without a VQPluginPath setting the adapter receives the plain default folder.
  EXPECT_EQ(AdapterPath(), QStringLiteral("plugins"));

  const int stops = AdapterCount("Test_UnInitCount");
  PtComponentLoad::TerminateComponents();
  EXPECT_FALSE(PtComponentLoad::gm_isComponentLoadInited);
  EXPECT_EQ(PtComponentLoad::gm_ZIBAddressProc, nullptr);
  EXPECT_EQ(PtComponentLoad::gm_pColorMgr, nullptr);
  EXPECT_EQ(PtColorMgr::_instance, nullptr);
  EXPECT_FALSE(YCXIsInitialized());
  EXPECT_FALSE(ZQ_already_initialized);
  EXPECT_EQ(AdapterCount("Test_UnInitCount"), stops + 1);
  // The first stop cleared the started flag, so the adapter's count stays at stops + 1 and does
  // not reach stops + 2.
  PtComponentLoad::TerminateComponents(); // a second stop does nothing
  EXPECT_EQ(AdapterCount("Test_UnInitCount"), stops + 1);
}

TEST_F(ComponentLoadTest, PluginFoldersFromTheCommonSettings)
{
  // The folder must exist before the plug-ins are initialised, since a missing folder turns into
  // an empty path element.
  QDir(dir.path()).mkpath(QStringLiteral("Tovik/Plug-Ins/ZS5/File Formats"));
  const QString common = dir.path() + QStringLiteral("/Tovik/Plug-Ins/ZS5/File Formats/");
  const QString locale = QStringLiteral("./Locales/en_US/Plug-Ins/File Formats");
  // A configured path gives three elements joined by semicolons: the path itself, the file-format
  // folder and the locale folder. Without one, or with an empty one, only "plugins" is passed.
  // Only the exact lower-case "true" selects the common folder.
  struct Case {
    QString entries;
    QString expected;
  } cases[] = {
      {QString(), QStringLiteral("plugins")},
      {QStringLiteral("<key>VQPluginPath</key><string></string>"), QStringLiteral("plugins")},
      {QStringLiteral("<key>VQPluginPath</key><string>/opt/p</string><key>UseCommonTGL</key><string>true</string>"),
       QStringLiteral("/opt/p;") + common + QLatin1Char(';') + locale},
      // Any other value takes the program's own folder, which does not exist: an empty element.
      {QStringLiteral("<key>VQPluginPath</key><string>/opt/p</string><key>UseCommonTGL</key><string>TRUE</string>"),
       QStringLiteral("/opt/p;;") + locale},
      {QStringLiteral("<key>VQPluginPath</key><string>/opt/p</string>"), QStringLiteral("/opt/p;;") + locale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.toStdString());
    Common(c.entries);
    // Runs once per case with no shut-down in between, so each run has to hand the adapter a
    // freshly built path.
    PtComponentLoad::InitVQPlugin();
    EXPECT_TRUE(PtComponentLoad::mhVQPluginLib);
    EXPECT_EQ(AdapterPath(), c.expected);
  }
  // The language goes to lower case and the region to upper case. "DE" has no region, and the
  // underscore stays: "de_".
  EXPECT_EQ(PtComponentLoad::util_form_locale_string(QStringLiteral("ja_jp")), QStringLiteral("ja_JP"));
  EXPECT_EQ(PtComponentLoad::util_form_locale_string(QStringLiteral("DE")), QStringLiteral("de_"));
}

// Start-up still completes without the plug-in library: only its handle and the extension list
// stay empty, and unloading what was never loaded answers 0.
TEST_F(ComponentLoadTest, MissingPluginLibraryIsNoError)
{
  VQPluginSupport::setModulePath(QStringLiteral("/nonexistent/module.so"));
  PtComponentLoad::InitializeComponents();
  EXPECT_TRUE(PtComponentLoad::gm_isComponentLoadInited);
  EXPECT_FALSE(PtComponentLoad::mhVQPluginLib);
  EXPECT_TRUE(app.extensions.isEmpty());
  EXPECT_EQ(PtComponentLoad::UnInitVQPlugin(), 0);
}

#ifdef IMAGING_RAW_MODULE
TEST_F(ComponentLoadTest, TheRawModuleReportsALocalisedStatus)
{
  // A status that is no localisation key would show, but also complain on the debug output.
  static QStringList messages;
  // The handler is a plain function pointer, so its lambda can capture nothing and the list has to
  // be static; it is cleared in case the test runs more than once in one process.
  messages.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
  VQPluginSupport::setModulePath(QStringLiteral(IMAGING_RAW_MODULE));
  PtComponentLoad::InitVQPlugin();
  // Put back before the assertions, because a failing ASSERT returns at once and would leave the
  // test's handler installed.
  qInstallMessageHandler(previous);
  ASSERT_TRUE(PtComponentLoad::mhVQPluginLib);
  EXPECT_EQ(app.statuses, QStringList{QStringLiteral("Raw reader")});
  EXPECT_TRUE(messages.filter(QStringLiteral("getZString")).isEmpty()) << messages.join(u'\n').toStdString();
}
#endif

TEST_F(ComponentLoadTest, FailingHostStopsStartUpBeforeTheColourEngine)
{
  YCXTesting::failHostStart(true);
  try {
    PtComponentLoad::InitializeComponents();
    FAIL() << "no exception";
  } catch (const PtExComponent& e) {
    // This failure carries code 0, which is shown as four hex digits.
    EXPECT_EQ(ComponentLoadWhat(e), QStringLiteral("Cannot Initialize ZIB Error:0000"));
    EXPECT_STREQ(e.descriptors[0].file, "PtComponentLoad");
    std::unique_ptr<PtException> clone(e.cloneMe());
    EXPECT_EQ(ComponentLoadWhat(*clone), ComponentLoadWhat(e));
  }
  EXPECT_FALSE(YCXIsInitialized());
  EXPECT_FALSE(PtComponentLoad::gm_isComponentLoadInited);
  EXPECT_EQ(PtColorMgr::_instance, nullptr);
  // Shut-down acts only after a completed start-up, so the adapter must not see an un-init without
  // a matching init.
  const int stops = AdapterCount("Test_UnInitCount");
  PtComponentLoad::TerminateComponents(); // nothing was completed: nothing happens
  EXPECT_EQ(AdapterCount("Test_UnInitCount"), stops);
}

TEST_F(ComponentLoadTest, ColourFailureLeavesStartUpWithTheColourException)
{
  // This step comes after the host has started. The colour manager's own exception type must reach
  // the caller, not a PtExComponent wrapped around it.
  YCXTesting::failNext("MainMonitorProfile", kYCXGeneralErr);
  try {
    PtComponentLoad::InitializeComponents();
    FAIL() << "no exception";
  } catch (const PtExColor& e) {
    EXPECT_EQ(ComponentLoadWhat(e), QStringLiteral("Cannot get main monitor profile Other internal YCX error"));
  }
  EXPECT_FALSE(PtComponentLoad::gm_isComponentLoadInited);
  EXPECT_EQ(PtColorMgr::_instance, nullptr);
}

TEST(ComponentExceptionTest, CodeInHex)
{
  const PtExComponent e(QStringLiteral("Step"), 0xab, PT_WHERE, nullptr);
  // The code is lower-case hex padded to at least four digits: 0xab gives 00ab, while 0x12345
  // keeps all five digits.
  EXPECT_EQ(ComponentLoadWhat(e), QStringLiteral("Step Error:00ab"));
  const PtExComponent wide(QStringLiteral("Step"), 0x12345, PT_WHERE, nullptr);
  EXPECT_EQ(ComponentLoadWhat(wide), QStringLiteral("Step Error:12345"));
}

} // namespace
