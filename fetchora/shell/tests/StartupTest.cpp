// StartupTest.cpp - the program's entry: forced dictionary, the built-in alert, a normal run and a second copy.
#include "ShellTestSupport.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/FetchoraMain.h"
#include "fetchora/imagelibrary/imaging/PtColorMgr.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Runs the program's entry inside the test process, against throwaway program and configuration
// folders, and checks its status, its alerts and what it leaves behind. While Responders is armed,
// a startup function gives each new application object an alert responder. RunMain copies that
// responder's records into static storage before deleting it, so a test can read them after the
// application is gone. A test arms with reset(), builds a ProgramFolder, calls RunMain, reads the
// records and disarms. The last tests use QtSingleApplication directly, one of them with a real
// second process.
QByteArray PropertyList(const QString& body)
{
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + body +
          QStringLiteral("</dict></plist>\n"))
      .toUtf8();
}

// ASSERT_TRUE returns only from this helper, so after a failed open the test is marked failed but
// the caller carries on without the file.
void Write(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// While armed, every application object made in this process gets an alert
// responder, so that FetchoraMain's own application can be answered.
struct Responders {
  static inline bool armed = false;
  static inline QString press;
  static inline bool closeDialogs = false;
  static inline std::vector<AlertResponder::Seen> seen;
  static inline int closedDialogs = 0;
  // Has no parent object, so it outlives the application; RunMain deletes it and clears the
  // pointer.
  static inline AlertResponder* current = nullptr;

  static void install()
  {
    if (!armed)
      return;
    current = new AlertResponder(press, closeDialogs);
    // aboutToQuit is sent only when the event loop ends, so a start that stops at an alert is
    // gathered by RunMain's own collect() instead.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { collect(); });
  }
  static void collect()
  {
    if (!current)
      return;
    seen.insert(seen.end(), current->seen.begin(), current->seen.end());
    closedDialogs += current->closedDialogs;
    // Emptying the responder lets collect() run twice in one run, at aboutToQuit and again in
    // RunMain, without adding an alert twice.
    current->seen.clear();
    current->closedDialogs = 0;
  }
  // An empty p makes the responder reject alerts as Escape does. Arming lasts until a test sets
  // armed back to false, and the records start empty so that counts concern one run.
  static void reset(const QString& p, bool close)
  {
    armed = true;
    press = p;
    closeDialogs = close;
    seen.clear();
    closedDialogs = 0;
  }
};

void InstallResponder()
{
  Responders::install();
}
// Registered while the program loads and called by Qt during the construction of an application
// object, which reaches the one FetchoraMain makes for itself.
Q_COREAPP_STARTUP_FUNCTION(InstallResponder)

bool FailToOpen(bool)
{
  return false;
}

bool gForced = false;
// Returning false stops the start at the built-in alert once the flag is recorded, so no dialog
// has to be closed.
bool RecordForce(bool force)
{
  gForced = force;
  return false;
}

// Runs FetchoraMain in this process with a program folder of its own.
int RunMain(const QString& folder, std::vector<std::string> args, bool (*open)(bool))
{
  // Must precede FetchoraMain, so that XDG_RUNTIME_DIR already names the private folder when the
  // single-instance socket is looked up.
  PrivateRuntimeFolder();
  // Qt keeps references to argc and argv, so this storage has to live until FetchoraMain has
  // returned.
  TestArgs a(std::move(args));
  FetchoraStartupOptions options;
  options.applicationFolder = folder;
  options.openDictionary = open;
  const int result = FetchoraMain(a.argc(), a.argv(), options);
  Responders::collect();
  delete Responders::current;
  Responders::current = nullptr;
  return result;
}

// A program folder whose configuration names a preferences domain with the
// given language, in a configuration folder of the test's own.
class ProgramFolder {
public:
  // The domain name in the first file has to match the name of the .plist written second.
  // XDG_CONFIG_HOME is process-wide and unset by the destructor, so only one object of this class
  // can be in use at a time.
  explicit ProgramFolder(const QString& language, const QString& extra = QString())
  {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mConfig.path()));
    Write(mProgram.path() + "/bin/qxf_common_config.xml",
          PropertyList("<key>AppPreferenceID</key><string>org.test.fetchora</string>" + extra));
    Write(mConfig.path() + "/org.test.fetchora.plist",
          PropertyList("<key>Language</key><string>" + language + "</string>"));
  }
  ~ProgramFolder() { qunsetenv("XDG_CONFIG_HOME"); }
  QString bin() const { return mProgram.path() + "/bin"; }

private:
  QTemporaryDir mProgram;
  QTemporaryDir mConfig;
};

} // namespace

TEST(FetchoraMain, OnlyTheFourLettersTrueForceTheDictionary)
{
  const struct {
    const char* value;
    bool forced;
  } cases[] = {{"true", true}, {"True", false}, {"TRUE", false}, {"true ", false}, {"yes", false}, {"", false}};
  Responders::reset(QString(), false);
  for (const auto& c : cases) {
    ProgramFolder folder("en_us", QStringLiteral("<key>ForceDictionary</key><string>%1</string>").arg(c.value));
    // Preset to the opposite of the expected value, so the check also fails when the open function
    // is never called.
    gForced = !c.forced;
    EXPECT_EQ(RunMain(folder.bin(), {}, &RecordForce), 0);
    EXPECT_EQ(gForced, c.forced) << c.value;
  }
  // Without a configuration file nothing is forced.
  QTemporaryDir bare;
  gForced = true;
  EXPECT_EQ(RunMain(bare.path(), {}, &RecordForce), 0);
  EXPECT_FALSE(gForced);
  Responders::armed = false;
}

TEST(FetchoraMain, AnUnopenableDictionaryShowsTheBuiltInAlert)
{
  // The text starts with the name of what failed to start: the VandelithUI framework without
  // arguments, the path after "module=" if given, and nothing for "bg", hence the leading space.
  // Spanish expects the English words.
  const struct {
    const char* language;
    std::vector<std::string> args;
    QString caption;
    QString textStart;
  } cases[] = {
      {"fr_fr", {}, "Erreur interne", "../Frameworks/VandelithUI.framework ne peut pas démarrer"},
      {"fr_fr", {"bg"}, "Erreur interne", " ne peut pas démarrer car des fichiers sont manquants."},
      {"de_de", {"module=/opt/x"}, "Interner Fehler", "/opt/x kann nicht anfangen, weil Dateien fehlen.  Inst"},
      {"ja_jp", {"bg"}, QString::fromUtf8("内部エラー"), QString::fromUtf8(" は必要なファイルが")},
      {"es_es", {"bg"}, "Internal Error", " cannot start because of missing file(s). Please reinstall."},
  };
  for (const auto& c : cases) {
    Responders::reset(QString(), true);
    ProgramFolder folder(c.language);
    EXPECT_EQ(RunMain(folder.bin(), c.args, &FailToOpen), 0);
    // Must be an ASSERT, because the lines below read element 0.
    ASSERT_EQ(Responders::seen.size(), 1u) << c.language;
    EXPECT_EQ(Responders::seen[0].caption, c.caption);
    EXPECT_TRUE(Responders::seen[0].text.startsWith(c.textStart)) << Responders::seen[0].text.toStdString();
    EXPECT_EQ(Responders::seen[0].buttons, QStringList{"OK"});
    // The event loop never ran: no dialog was made.
    EXPECT_EQ(Responders::closedDialogs, 0);
  }
  Responders::armed = false;
}

namespace {

// Static and zero-terminated: ThrowText throws only the pointer, and the array is read after the
// throwing function has been left.
const unsigned short kWhat[] = {'d', 'i', 's', 'k', 0};

bool ThrowMemory(bool)
{
  throw PtExMemory(kWhat, PT_WHERE, nullptr);
}
bool ThrowSystem(bool)
{
  throw PtExSystem(2, PT_WHERE, nullptr);
}
bool ThrowColor(bool)
{
  throw PtExColor(QStringLiteral("Cannot get main monitor profile"), kYCXGeneralErr, PT_WHERE, nullptr);
}
bool ThrowText(bool)
{
  throw static_cast<const unsigned short*>(kWhat);
}

} // namespace

TEST(FetchoraMain, ExceptionsEndInOneAlertAndStatusZero)
{
  const struct {
    bool (*open)(bool);
    // Expected texts are compared by their beginning only. The system case takes its text from
    // strerror, so it follows the C library's own wording.
    QString caption;
    QString text;
  } cases[] = {
      {&ThrowMemory, "Memory Error", "Out of Memory"},
      {&ThrowSystem, "System Error", QString::fromLocal8Bit(strerror(2))},
      {&ThrowColor, "Color Mgmt Error", "Cannot get main monitor profile Other internal YCX error"},
      {&ThrowText, "Internal Error", "disk"},
  };
  for (const auto& c : cases) {
    Responders::reset(QString(), true);
    ProgramFolder folder("en_us");
    EXPECT_EQ(RunMain(folder.bin(), {}, c.open), 0);
    ASSERT_EQ(Responders::seen.size(), 1u) << c.caption.toStdString();
    EXPECT_EQ(Responders::seen[0].caption, c.caption);
    EXPECT_TRUE(Responders::seen[0].text.startsWith(c.text)) << Responders::seen[0].text.toStdString();
    EXPECT_EQ(Responders::seen[0].buttons, QStringList{"OK"});
  }
  Responders::armed = false;
}

TEST(FetchoraMain, ANormalRunShowsTheDialogAndEndsWhenItCloses)
{
  Responders::reset(QString(), true);
  ProgramFolder folder("en_us");
  EXPECT_EQ(RunMain(folder.bin(), {"params|targetDir=/photos"}, nullptr), 0);
  // Exactly one, since a closed dialog is no longer visible and later polls pass over it.
  EXPECT_EQ(Responders::closedDialogs, 1);
  EXPECT_TRUE(Responders::seen.empty());
  EXPECT_EQ(AppUtils::g_applicationPath, QDir::toNativeSeparators(folder.bin()));
  // These process-wide pointers must be null again, as further runs may follow in the same
  // process.
  EXPECT_EQ(TovikQt::gPtApp, nullptr);
  EXPECT_EQ(PtZString::smpDictionary, nullptr);
  Responders::armed = false;
}

TEST(QtSingleApplication, ALockWithoutAnAnswerTimesOut)
{
  TestApp t;
  // The file name repeats the id that TestApp passes. Holding the lock imitates a running copy
  // that never listens: isRunning() is true, yet the message finds no answer within 200 ms.
  QLockFile held(QtSingleApplication::socketFolder() + "/QXFSingleInstanceQXF.lock");
  ASSERT_TRUE(held.tryLock(0));
  EXPECT_TRUE(t.app->isRunning());
  EXPECT_FALSE(t.app->sendMessage("Do I exist?", 200));
  t.app->initialize(true);
  EXPECT_FALSE(t.app->isListening());
}

TEST(QtSingleApplication, FolderIsPrivateToTheUser)
{
  PrivateRuntimeFolder();
  const QString folder = QtSingleApplication::socketFolder();
  EXPECT_EQ(folder, PrivateRuntimeFolder());
  QFileInfo info(folder);
  EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
}

TEST(FetchoraProgram, ASecondCopyHandsOverAndEnds)
{
  TestApp t;
  CApplication& first = *t.app;
  // No other copy exists yet, so the question fails and this application goes on to become the
  // listener.
  EXPECT_FALSE(first.sendMessage("Do I exist?", 5000));
  first.initialize(true);
  ASSERT_TRUE(first.isListening());
  QStringList messages;
  QObject::connect(&first, &QtSingleApplication::messageReceived, [&messages](const QString& m) { messages << m; });
  QObject::connect(&first, &QtSingleApplication::messageReceived, &first, &CApplication::activateMainWidget);
  QWidget mainWidget;
  first.setMainWidget(&mainWidget);
  ASSERT_FALSE(mainWidget.isVisible());

  QProcess second;
  QEventLoop loop;
  QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
  // finished() is not sent when a process fails to start; without this connection the loop would
  // wait out the full 60 seconds.
  QObject::connect(&second, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  // The child inherits XDG_RUNTIME_DIR from this process and so meets the first copy's socket.
  second.start(QStringLiteral(PT_FETCHORA_PROGRAM), {});
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  // The first copy answers from this event loop, so a blocking wait here would leave the second
  // copy without a reply.
  loop.exec();

  ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second copy did not end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(messages, QStringList{"Do I exist?"});
  EXPECT_TRUE(mainWidget.isVisible());
}
