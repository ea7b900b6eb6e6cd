// ApplicationTest.cpp - the application object: arguments, interface registry, alerts, preferences, module faces and start-up.
#include "ShellTestSupport.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/shell/CController.h"
#include "fetchora/shell/CFetchoraMgr.h"
#include "fetchora/shell/IPtPreferences.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/tovikqt/widgets/PtWindowStyle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Drives a CApplication, held by a TestApp, from argument parsing through alerts and module
// loading to a full init() and uninit(). The earlier tests work on the application without running
// init(); the last two run start-up and check what it leaves in Qt's application-wide style and
// palette. The module tests follow reference counts and the process-wide count of live module
// objects, so the order of their acquire and release calls matters.
TEST(CApplication, ParsesTheArgumentsQtLeaves)
{
  TestApp app({"-platform", "offscreen", "bg", "params|targetDir=/photos"});
  EXPECT_TRUE(app.app->getArgList().hasArg("bg"));
  EXPECT_EQ(app.app->getArgList().getArgValue("targetDir"), "/photos");
  EXPECT_FALSE(app.app->getArgList().hasArg("unknown"));
  // The default module is supplied for an empty argument list; here "bg" is present without a
  // module key, so the name stays empty.
  EXPECT_TRUE(app.app->getModuleName().isEmpty());
}

TEST(CApplication, InterfaceRegistry)
{
  TestApp t;
  CApplication& app = *t.app;
  int a = 0, b = 0;
  EXPECT_TRUE(app.addInterfacePtr(1, &a));
  EXPECT_FALSE(app.addInterfacePtr(1, &b));
  // Starting at &b makes the lookup's write visible: the change to &a also shows that the refused
  // second registration did not replace the first.
  void* out = &b;
  EXPECT_TRUE(app.getInterfacePtr(1, out));
  EXPECT_EQ(out, &a);

  // An unknown id returns false and leaves the pointer alone, while id 3, registered with null,
  // returns false but writes null. The return value alone does not tell the two apart.
  out = &b;
  EXPECT_FALSE(app.getInterfacePtr(2, out));
  EXPECT_EQ(out, &b);
  EXPECT_TRUE(app.addInterfacePtr(3, nullptr));
  EXPECT_FALSE(app.getInterfacePtr(3, out));
  EXPECT_EQ(out, nullptr);

  EXPECT_TRUE(app.removeInterfacePtr(1));
  EXPECT_FALSE(app.removeInterfacePtr(1));
  EXPECT_EQ(app.getCategoryIdxFromTagId(12345ul), -5);
  EXPECT_TRUE(app.getGeneralScaleThumbnailsFlag());
}

TEST(CApplication, StartupAlertsContinueUnlessStopped)
{
  TestApp t;
  const struct {
    QString press;
    bool result;
  } cases[] = {{"Continue", true}, {QString(), true}, {"Stop", false}};
  for (const auto& c : cases) {
    AlertResponder responder(c.press);
    EXPECT_EQ(t.app->lowMemoryStartupAlert(), c.result) << c.press.toStdString();
    // Stops the test unless exactly one alert was seen, because the lines below read seen[0].
    ASSERT_EQ(responder.seen.size(), 1u);
    EXPECT_EQ(responder.seen[0].caption, AppUtils::getAppName());
    EXPECT_TRUE(responder.seen[0].text.startsWith("Your system is low on memory"));
    EXPECT_EQ(responder.seen[0].buttons.size(), 2);
  }
  AlertResponder responder("Stop");
  EXPECT_FALSE(t.app->lowDiskSpaceStartupAlert());
}

TEST(CApplication, PreferencesModuleIsLoadedOnceAndCounted)
{
  TestApp t;
  QTemporaryDir empty;
  // The folder holds no module, so both calls give null. The later success on a new path shows
  // that a failed load is not remembered.
  t.app->getModuleLoader().SetModulePath(reinterpret_cast<const unsigned short*>(empty.path().utf16()));
  EXPECT_EQ(t.app->getIPtPreferences(), nullptr);
  EXPECT_EQ(t.app->getIPtPreferences(), nullptr);

  const QString folder = QStringLiteral(PT_TEST_MODULE_DIR);
  t.app->getModuleLoader().SetModulePath(reinterpret_cast<const unsigned short*>(folder.utf16()));
  IPtPreferences* first = t.app->getIPtPreferences();
  ASSERT_NE(first, nullptr);
  IPtPreferences* second = t.app->getIPtPreferences();
  EXPECT_EQ(first, second);
  // The application's reference and the two callers'.
  EXPECT_EQ(first->IncrRefCount(), 4);
  // These three releases take the count from 4 back to 1: one undoes the increment just tested and
  // two return the callers' references. The last one belongs to the application.
  first->DecrRefCount();
  first->DecrRefCount();
  second->DecrRefCount();
}

TEST(CFetchoraMgr, ThreeFacesOnOneCount)
{
  TestApp t;
  // Read first because the count covers the whole process; the test then checks only the change it
  // causes.
  const int before = TestModule::live().load();
  IPtBase* base = nullptr;
  ASSERT_TRUE(PtModuleMain(&base));
  EXPECT_EQ(TestModule::live().load(), before + 1);

  IPtComponentProperties* properties = nullptr;
  IPtModuleMgr* manager = nullptr;
  IPtModule* module = nullptr;
  // Every successful query adds a reference to the one shared count: PtModuleMain() gives 1 and
  // the three queries bring it to 4. The releases at the end therefore return 3, 2, 1 and 0,
  // whichever face they go through.
  ASSERT_TRUE(base->QueryInterface(IPtComponentPropertiesID, reinterpret_cast<void**>(&properties)));
  ASSERT_TRUE(properties->QueryInterface(IPtModuleMgrID, reinterpret_cast<void**>(&manager)));
  ASSERT_TRUE(manager->QueryInterface(IPtModuleID, reinterpret_cast<void**>(&module)));
  EXPECT_EQ(static_cast<void*>(manager), static_cast<void*>(base));
  // Starts non-null so that the refused query can be seen to reset it to null.
  void* none = &t;
  unsigned char other[16] = {1};
  EXPECT_FALSE(base->QueryInterface(other, &none));
  EXPECT_EQ(none, nullptr);

  properties->setIPtApplication(t.app.get());
  EXPECT_EQ(properties->getIPtApplication(), t.app.get());
  // Eight units leave room for at most seven of the name, since the last must hold the terminator.
  unsigned short name[8];
  EXPECT_TRUE(module->GetModuleName(name, 8));
  EXPECT_EQ(name[7], 0);

  EXPECT_EQ(module->DecrRefCount(), 3);
  EXPECT_EQ(properties->DecrRefCount(), 2);
  EXPECT_EQ(manager->DecrRefCount(), 1);
  EXPECT_EQ(base->DecrRefCount(), 0);
  EXPECT_EQ(TestModule::live().load(), before);
}

TEST(CApplication, InitMakesTheDialogTheMainWidgetAndUninitUndoesIt)
{
  TestApp t({"bg"});
  CApplication& app = *t.app;
  ASSERT_EQ(app.init(), 0);
  EXPECT_TRUE(app.isInitialised());
  ASSERT_NE(app.getIPtController(), nullptr);
  QWidget* dialog = app.mainWidget();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(app.getIPtController()->getDesktopWidget(), dialog);
  EXPECT_NE(app.getPixDepot(), nullptr);
  EXPECT_TRUE(PtComponentLoad::gm_isComponentLoadInited);
  EXPECT_FALSE(app.isXPStyle());
  EXPECT_NE(qobject_cast<PtWindowStyle*>(QApplication::style()), nullptr);
  EXPECT_EQ(app.getCustomWindowsStyle(), QApplication::style());
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(230, 230, 230));
  EXPECT_EQ(TestModule::live().load(), 0); // the module object is gone, its dialog stays

  // Events posted through the interface reach the dialog's controller.
  app.postEvent(new PtImageViewUpdateEvent(kPtImageViewUpdateEvent, 5));
  QCoreApplication::processEvents();

  // A QPointer turns null when its object is destroyed, so the test can see that uninit() deleted
  // the dialog without touching the old pointer.
  QPointer<QWidget> watch(dialog);
  app.uninit();
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(app.getIPtController(), nullptr);
  EXPECT_FALSE(app.isInitialised());
  EXPECT_FALSE(PtComponentLoad::gm_isComponentLoadInited);
}

TEST(CApplication, TheApplicationPaletteIsBuiltFromTheBackgroundColourOfTheColourMap)
{
  QTemporaryDir root;
  // The path and the locale token are static and would carry over into other tests, so both are
  // saved here and put back at the end.
  const QString oldPath = AppUtils::g_applicationPath;
  const QString oldToken = LocaleSettings::mCurrentLocaleToken;
  ASSERT_TRUE(QDir().mkpath(root.path() + "/app"));
  AppUtils::setApplicationPath(root.path() + "/app");
  LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
  // The locale folder is looked for beside the application's own directory, which is why "app" and
  // "shared_assets" share one parent.
  const QString folder = root.path() + "/shared_assets/locales/en_us";
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile map(folder + "/colormap.txt");
  ASSERT_TRUE(map.open(QIODevice::WriteOnly));
  // The last three numbers come back below as the red, green and blue of the Button and Window
  // roles, in place of the default 230, 230, 230.
  map.write("32 200 210 220\n");
  map.close();
  {
    // The inner scope destroys the application before the path and the locale token are restored,
    // so it sees one configuration for its whole life.
    TestApp t({"bg"});
    ASSERT_EQ(t.app->init(), 0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(200, 210, 220));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(200, 210, 220));
    t.app->uninit();
  }
  AppUtils::setApplicationPath(oldPath);
  LocaleSettings::mCurrentLocaleToken = oldToken;
}
