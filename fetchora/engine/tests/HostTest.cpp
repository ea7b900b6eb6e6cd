// HostTest.cpp - the plug-in host: which folder entries load, ids, the cursor, interfaces and unloading.
#include "fetchora/engine/CQuixFramework.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

int32_t LoadFolder(CQuixFramework& host, const QString& folder)
{
  EXPECT_EQ(host.SetPluginPath(Ucs(folder)), kQuixOk);
  return host.LoadAllFxPlugins();
}

TEST(CQuixFramework, LoadsOnlyTheFirstPluginOfAnIdFromTheFolderItself)
{
  AppFolder app;
  const QString first = app.add(QUIX_TEST_DEVICES, QStringLiteral("a.so"));
  const QString second = app.add(QUIX_TEST_DEVICES, QStringLiteral("b.so"));
  QDir(app.plugins()).mkdir(QStringLiteral("sub"));
  const QString nested = app.add(QUIX_TEST_SINK, QStringLiteral("c.so"), app.plugins() + QStringLiteral("/sub"));
  QFile text(app.plugins() + QStringLiteral("/x.so"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a shared object\n");
  text.close();

  CQuixFramework host;
  EXPECT_EQ(LoadFolder(host, app.plugins()), 1);
  ASSERT_EQ(host.pluginCount(), 1u);
  FxPluginInfo info;
  host.resetCursor();
  ASSERT_EQ(host.GetNextFxPlugin(info), kQuixOk);
  EXPECT_TRUE(FromUcs(info.bundlePath).endsWith(QStringLiteral("/a.so")));
  EXPECT_EQ(FromUcs(info.pluginName), QStringLiteral("Test Devices"));
  EXPECT_EQ(info.pluginType, 1);
  EXPECT_EQ(info.pluginId[0], 0x52);
  EXPECT_TRUE(IsLoaded(first));
  EXPECT_FALSE(IsLoaded(second));
  EXPECT_FALSE(IsLoaded(nested));
  QuixTestControl* control = ControlOf(first);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->initializeCalls.load(), 1);

  // The end of the list leaves the record alone.
  FxPluginInfo untouched;
  untouched.pluginType = 99;
  EXPECT_EQ(host.GetNextFxPlugin(untouched), kQuixEnumEnd);
  EXPECT_EQ(untouched.pluginType, 99);
  unsigned char unknown[16] = {0x77};
  EXPECT_EQ(host.FindFxPlugin(unknown, untouched), kQuixNotFound);
  EXPECT_EQ(static_cast<uint32_t>(kQuixNotFound), 0x40000001u);
  EXPECT_EQ(host.GetNextFxPlugin(untouched), kQuixEnumEnd);
  ASSERT_EQ(host.FindFxPlugin(info.pluginId, untouched), kQuixOk);

  // Interfaces of a loaded plug-in only, into an empty out pointer.
  void* manager = nullptr;
  ASSERT_EQ(host.GetPluginInterface(info.bundlePath, kIdSourceManager, &manager), kQuixOk);
  void* again = manager;
  EXPECT_EQ(host.GetPluginInterface(info.bundlePath, kIdSourceManager, &again), kQuixErrFail);
  static_cast<IFxBase*>(manager)->Release();
  void* none = nullptr;
  EXPECT_EQ(host.GetPluginInterface(Ucs(second), kIdSourceManager, &none), kQuixErrFail);
  EXPECT_EQ(host.GetPluginInterface(info.bundlePath, 1234, &none), kQuixErrFail);

  // A record whose bundle is not loaded: nothing to do, the list stays.
  FxPluginInfo other;
  QuixCopyText(other.bundlePath, kQuixNameUnits, Ucs(nested));
  EXPECT_EQ(host.UnloadPlugin(other), kQuixOk);
  EXPECT_EQ(host.pluginCount(), 1u);

  EXPECT_EQ(host.UnloadAllFxPlugins(), 1);
  EXPECT_EQ(host.pluginCount(), 0u);
  EXPECT_FALSE(IsLoaded(first));
}

TEST(CQuixFramework, RefusesFoldersOthersCanWriteAndPathsItCannotUse)
{
  AppFolder app;
  app.add(QUIX_TEST_DEVICES, QStringLiteral("a.so"));
  QFile::setPermissions(app.plugins(), QFile::permissions(app.plugins()) | QFileDevice::WriteGroup);
  CQuixFramework host;
  EXPECT_EQ(LoadFolder(host, app.plugins()), 0);
  EXPECT_EQ(host.pluginCount(), 0u);

  EXPECT_EQ(LoadFolder(host, app.path() + QStringLiteral("/missing")), 0);

  // Null keeps the folder.
  EXPECT_EQ(host.SetPluginPath(nullptr), kQuixErrInvalidArg);
  EXPECT_EQ(FromUcs(reinterpret_cast<const uint16_t(&)[kQuixNameUnits]>(*host.pluginPath())),
            app.path() + QStringLiteral("/missing"));

  // A path over 259 units is refused, never cut to another one.
  AppFolder deep;
  const QString longName = QString(240, QLatin1Char('p')) + QStringLiteral(".so");
  deep.add(QUIX_TEST_DEVICES, longName);
  ASSERT_GT((deep.plugins() + QLatin1Char('/') + longName).size(), 259);
  EXPECT_EQ(LoadFolder(host, deep.plugins()), 0);
}

TEST(CQuixFramework, AnAlreadyLoadedBundleCountsButGetsNoRecord)
{
  AppFolder app;
  const QString path = app.add(QUIX_TEST_DEVICES, QStringLiteral("a.so"));
  PtBundle* bundle = PtLoadLibrary(Ucs(path));
  ASSERT_NE(bundle, nullptr);
  CQuixFramework host;
  EXPECT_EQ(LoadFolder(host, app.plugins()), 1);
  EXPECT_EQ(host.pluginCount(), 0u);
  PtUnloadLibrary(bundle);
}

// A bundle whose code stays mapped after its host unloaded it, as one that
// defines a unique C++ symbol does, belongs to no other part: the next host
// lists and starts it again.
TEST(CQuixFramework, ABundleThatStayedMappedAfterItsUnloadIsListedAgain)
{
  AppFolder app;
  const QString path = app.add(QUIX_TEST_DEVICES, QStringLiteral("a.so"));
  {
    CQuixFramework host;
    EXPECT_EQ(LoadFolder(host, app.plugins()), 1);
    void* pin = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    ASSERT_NE(pin, nullptr);
    ::dlclose(pin);
    EXPECT_EQ(host.UnloadAllFxPlugins(), 1);
  }
  ASSERT_TRUE(IsLoaded(path));
  CQuixFramework host;
  EXPECT_EQ(LoadFolder(host, app.plugins()), 1);
  ASSERT_EQ(host.pluginCount(), 1u);
  ASSERT_NE(ControlOf(path), nullptr);
  EXPECT_EQ(ControlOf(path)->initializeCalls.load(), 2);
  EXPECT_EQ(host.UnloadAllFxPlugins(), 1);
}

} // namespace
