// ClientTest.cpp - the Quix client: the plug-in folder, the sink, the device list and opening sources.
#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives a CQuixClient against test plug-ins copied into a temporary application folder. SetUp
// points AppUtils at that folder with no common settings file, WriteCommon swaps one in, and
// TearDown undoes both, since AppUtils holds them for the whole process. Init feeds the long row
// of output parameters of client.init from one Outputs object. The tests then compare those
// outputs, the device lists and the call counts that the devices plug-in keeps in its control
// block.
class ClientTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    AppUtils::setApplicationPath(app.path());
    AppUtils::initCommonSettings(nullptr);
  }
  void TearDown() override
  {
    AppUtils::initCommonSettings(nullptr);
    AppUtils::setApplicationPath(QString());
  }

  // The value goes into the XML unescaped, so it must not hold '<' or '&'. A failed open ends only
  // this helper; the calling test goes on.
  void WriteCommon(const QString& value)
  {
    const QString path = app.path() + QStringLiteral("/qxf_common_config.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>QuixPluginsPath</key><string>%1</string></dict></plist>")
                .arg(value)
                .toUtf8());
    // Closing writes out what QFile still buffers; initCommonSettings opens the file by its path
    // and would otherwise find it empty or cut short.
    f.close();
    AppUtils::initCommonSettings(path.toUtf8().constData());
  }

  struct Outputs {
    PtQuixSource sink;
    QString appName, sinkName, namingText;
    ISource* sinkSource = nullptr;
    ISinkStateInfo* state = nullptr;
    ISinkUtilHandler* util = nullptr;
    ISinkUICapabilities* ui = nullptr;
    ISinkAdvancedCapabilities* advanced = nullptr;
    IQXFPostProcessing* post = nullptr;
    ISinkManager* manager = nullptr;
    bool c1 = false, c2 = false, c4 = false, c8 = false, c16 = false, sequence = false;
    char nameSep = ' ', dateSep = ' ';
    // Null pointers are skipped, so an Outputs whose init failed can be destroyed like a filled
    // one.
    ~Outputs()
    {
      for (IFxBase* p : std::initializer_list<IFxBase*>{sinkSource, manager})
        if (p)
          p->Release();
    }
  };
  bool Init(CQuixClient& client, Outputs& o)
  {
    return client.init(o.sink, o.appName, o.sinkName, o.sinkSource, o.state, o.util, o.ui, o.advanced, o.post,
                       o.manager, o.c1, o.c2, o.c4, o.c8, o.c16, o.sequence, o.nameSep, o.dateSep, o.namingText);
  }

  AppFolder app;
};

TEST_F(ClientTest, PluginFolderStaysInsideTheApplicationFolder)
{
  const QString home = QDir::cleanPath(app.path());
  EXPECT_EQ(CQuixClient::pluginFolder(), home + QStringLiteral("/quixplugins"));
  struct Case {
    const char* setting;
    QString folder;
  };
  // A leading slash still means a path below the application folder. "a/../../b" reduces to
  // "../b", which climbs out, so the default folder is answered instead. The accepted folders are
  // not created here: the answer does not depend on their existence.
  const Case cases[] = {
      {"/plugins", home + QStringLiteral("/plugins")},
      {"more/plugins", home + QStringLiteral("/more/plugins")},
      {"../elsewhere", home + QStringLiteral("/quixplugins")},
      {"a/../../b", home + QStringLiteral("/quixplugins")},
  };
  for (const Case& c : cases) {
    WriteCommon(QString::fromUtf8(c.setting));
    EXPECT_EQ(CQuixClient::pluginFolder(), c.folder) << c.setting;
  }
}

TEST_F(ClientTest, StartOpensTheSinkAndListsDevicesWithoutScanners)
{
  // The path of the copy is kept because ControlOf later finds the loaded plug-in by it.
  const QString devices = app.add(QUIX_TEST_DEVICES, QStringLiteral("devices.so"));
  app.add(QUIX_TEST_SINK, QStringLiteral("sink.so"));
  CQuixClient client;
  Outputs o;
  ASSERT_TRUE(Init(client, o));
  EXPECT_TRUE(client.isInitialised());
  EXPECT_EQ(o.sinkName, QStringLiteral("TestSink"));
  EXPECT_EQ(o.appName, QStringLiteral("Test Application"));
  EXPECT_EQ(o.sink.pushPullStatus, 1);
  EXPECT_NE(o.sinkSource, nullptr);
  EXPECT_NE(o.manager, nullptr);
  EXPECT_EQ(o.ui, nullptr);
  EXPECT_EQ(o.post, nullptr);
  EXPECT_TRUE(o.c1);
  EXPECT_FALSE(o.c2);
  EXPECT_TRUE(o.c4);
  EXPECT_FALSE(o.c8 || o.c16);
  EXPECT_TRUE(o.sequence);
  EXPECT_EQ(o.dateSep, '-');
  EXPECT_EQ(o.nameSep, ' '); // the sink's answer failed: the default stays
  EXPECT_EQ(o.namingText, QStringLiteral("Shot date"));
  // The test sink offers no log callbacks: the log keeps nothing.
  EXPECT_EQ(client.getLogWriter().callbacks(), nullptr);
  EXPECT_TRUE(client.getLogWriter().appVersion().isEmpty());

  std::vector<PtQuixSource> list;
  bool found = false;
  ASSERT_TRUE(client.getConnectedCameraList(list, QString(), found));
  EXPECT_TRUE(found);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name(), QStringLiteral("cam1"));
  EXPECT_EQ(list[1].name(), QStringLiteral("phone1"));
  EXPECT_EQ(list[1].source.sourceType, kSourceMobile);
  EXPECT_EQ(list[0].pushPullStatus, 2);

  // A wanted device that is not there becomes one volume placeholder.
  ASSERT_TRUE(client.getConnectedCameraList(list, QStringLiteral("E:")));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].name(), QStringLiteral("E:"));
  EXPECT_EQ(list[2].source.sourceType, kSourceVolume);
  EXPECT_EQ(list[2].source.sourceClass, 6);
  EXPECT_EQ(std::memcmp(list[2].source.sourceManagerId, UIdUSBManager, 16), 0);
  // "cam1" is already listed, so no placeholder is added. The size going from 3 back to 2 also
  // shows that each call replaces the vector's contents instead of appending.
  ASSERT_TRUE(client.getConnectedCameraList(list, QStringLiteral("cam1")));
  EXPECT_EQ(list.size(), 2u);

  // ControlOf finds only a library that is already loaded, so this is the block of the copy the
  // client itself uses. It is read again after uninit, which relies on the plug-in still being
  // mapped then.
  QuixTestControl* control = ControlOf(devices);
  ASSERT_NE(control, nullptr);
  IEnumMediaItem* items = nullptr;
  // Starts at a wrong number, so the 3 expected below can only come from the call.
  uint32_t count = 99;
  ASSERT_EQ(client.getAllMediaAtSource(list[0], &items, count), kQuixOk);
  EXPECT_EQ(count, 3u);
  ASSERT_NE(items, nullptr);
  items->Release();
  ASSERT_TRUE(client.getFoldersAtSource(list[1], &items, true));
  int32_t folders = 0;
  items->GetCount(&folders);
  EXPECT_EQ(folders, 2);
  items->Release();

  // A source that always counts as present is not asked for.
  const int creates = control->createCalls.load();
  PtQuixSource always = list[0];
  always.source.sourceClass = kSourceClassAlwaysPresent;
  // From here the plug-in reports its devices as missing: list[0] must count as gone, while the
  // always-present copy passes with createCalls unchanged.
  control->missing.store(1);
  EXPECT_TRUE(client.checkDeviceExists(always));
  EXPECT_EQ(control->createCalls.load(), creates);
  EXPECT_FALSE(client.checkDeviceExists(list[0]));
  control->missing.store(0);
  EXPECT_TRUE(client.checkDeviceExists(list[0]));

  // Once stopped, sources are not opened.
  client.uninit();
  // Counted anew, because the checkDeviceExists calls above may have opened sources since the
  // earlier snapshot.
  const int before = control->createCalls.load();
  EXPECT_FALSE(client.getTopLevelMediaAtSource(list[0], &items, false));
  EXPECT_EQ(client.getAllMediaAtSource(list[0], &items, count), 0);
  EXPECT_EQ(control->createCalls.load(), before);
}

TEST_F(ClientTest, StartFailsWithoutPluginsOrWithoutASink)
{
  {
    // The inner block ends this client before the next one starts; at this point the plug-in
    // folder is still empty.
    CQuixClient client;
    Outputs o;
    EXPECT_FALSE(Init(client, o));
  }
  // Now a plug-in is there, but it is no sink, and init must still fail and leave sinkSource null.
  app.add(QUIX_TEST_DEVICES, QStringLiteral("devices.so"));
  CQuixClient client;
  Outputs o;
  EXPECT_FALSE(Init(client, o));
  EXPECT_FALSE(client.isInitialised());
  EXPECT_EQ(o.sinkSource, nullptr);
}

} // namespace
