// ModuleTest.cpp - the download module's faces, identity and launch keys.
#include "fetchora/engine/CFetchoraMgr.h"
#include "fetchora/engine/PtDownloadDialogFactory.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/shell/PtArgList.h"
#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Records what the module asks the dialog factory for.
struct FactoryLog {
  int calls = 0;
  PtDownloadDialogArgs last;
  bool declineToShow = false;
  bool acceptAtOnce = false;
};
// The factory is a plain function without a context argument, so what it records has to be global.
// SetUp resets it for each test.
FactoryLog gLog;

QDialog* RecordingFactory(const PtDownloadDialogArgs& args, bool& notShown)
{
  ++gLog.calls;
  gLog.last = args;
  // A dialog is returned even when it declines to be shown, so the module has to deal with both
  // the flag and the object.
  notShown = gLog.declineToShow;
  auto* dialog = new QDialog(args.parent);
  // The timer fires only when an event loop runs, that is inside the dialog's own loop. Without it
  // showUI would wait for a user.
  if (gLog.acceptAtOnce)
    QTimer::singleShot(0, dialog, &QDialog::accept);
  return dialog;
}

class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    EngineTestApp();
    gLog = FactoryLog();
    PtSetDownloadDialogFactory(&RecordingFactory);
    IPtBase* base = nullptr;
    ASSERT_TRUE(FetchoraEngineModuleMain(&base));
    // The cast goes back through IFetchoraMgr, the face the module also gives for IPtBaseID; going
    // through another face could give a wrong address.
    mgr = static_cast<CFetchoraMgr*>(static_cast<IFetchoraMgr*>(base));
  }
  void TearDown() override
  {
    // Unload comes first, while the test's reference still keeps the manager alive.
    mgr->OnUnload();
    mgr->DecrRefCount();
    PtSetDownloadDialogFactory(nullptr);
  }

  static PtArgList Args(std::vector<std::pair<const char*, const char*>> kv)
  {
    PtArgList list;
    for (auto& [k, v] : kv)
      list.push_back(PtArg{QString::fromUtf8(k), QString::fromUtf8(v)});
    return list;
  }

  // Takes the arguments by value so that tests can pass temporaries; the parent is null, so a
  // parent widget found later was made by the module.
  QWidget* Construct(PtArgList args)
  {
    PtModelMediaIdList media;
    return mgr->constructUIWidget(nullptr, media, args);
  }

  CFetchoraMgr* mgr = nullptr;
};

TEST_F(ModuleTest, FacesIdentityAndCounting)
{
  void* face = nullptr;
  // Each successful query adds a reference: the count goes from 1 to 6 over the five queries. Each
  // face is compared with its own cast, since the faces of one object can have different
  // addresses.
  ASSERT_TRUE(mgr->QueryInterface(IPtModuleID, &face));
  EXPECT_EQ(face, static_cast<void*>(static_cast<IPtModule*>(mgr)));
  EXPECT_EQ(mgr->getRefCount(), 2);
  ASSERT_TRUE(mgr->QueryInterface(IPtBaseID, &face));
  EXPECT_EQ(face, static_cast<void*>(static_cast<IFetchoraMgr*>(mgr)));
  EXPECT_EQ(mgr->getRefCount(), 3);
  ASSERT_TRUE(mgr->QueryInterface(IPtModuleMgrID, &face));
  EXPECT_EQ(face, static_cast<void*>(static_cast<IFetchoraMgr*>(mgr)));
  ASSERT_TRUE(mgr->QueryInterface(IPtComponentPropertiesID, &face));
  EXPECT_EQ(face, static_cast<void*>(static_cast<IPtComponentProperties*>(mgr)));
  ASSERT_TRUE(mgr->QueryInterface(IFetchoraMgrID, &face));
  EXPECT_EQ(mgr->getRefCount(), 6);
  unsigned char other[16] = {9};
  // An unknown id clears the pointer and adds no reference.
  EXPECT_FALSE(mgr->QueryInterface(other, &face));
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(mgr->getRefCount(), 6);
  // Gives back the five references taken above, leaving the one that TearDown drops.
  for (int i = 0; i < 5; ++i)
    mgr->DecrRefCount();

  unsigned short name[300];
  // A fill value that the name does not contain shows exactly how far each call writes.
  std::fill(std::begin(name), std::end(name), 0xAAAA);
  // With room for 5 units it writes five letters and no terminating zero; unit 5 stays as it was.
  mgr->GetModuleName(name, 5);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name), 5), QStringLiteral("Tovik"));
  EXPECT_EQ(name[5], 0xAAAA);
  // The given length exceeds the array, which works because the name takes only 15 units: 14
  // characters and a zero. Unit 15 must be untouched.
  mgr->GetModuleName(name, 1000);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(name)), QStringLiteral("Tovik Fetchora"));
  EXPECT_EQ(name[15], 0xAAAA);

  unsigned char uid[16];
  mgr->GetModuleUID(uid);
  EXPECT_EQ(uid[0], 0xb0);
  EXPECT_EQ(uid[15], 0xcd);
}

TEST_F(ModuleTest, LaunchKeysReachTheDialog)
{
  struct Case {
    std::vector<std::pair<const char*, const char*>> args;
    bool setterPref;
    bool setForce;
    bool dateTimeFolderPref;
    bool force;
  };
  // The text is trimmed but case matters: " true " counts, while "TRUE" and "1" mean false and
  // override a setter that said true. For force the mere presence of the key is enough, even with
  // an empty value.
  const Case cases[] = {
      {{{"datetimefolderpref", " true "}}, false, false, true, false},
      {{{"datetimefolderpref", "TRUE"}}, true, false, false, false},
      {{{"datetimefolderpref", "1"}}, true, false, false, false},
      // Absent: the setter's value, even with other keys given.
      {{{"targetDir", "/photos"}}, true, true, true, false},
      {{{"force", ""}}, false, false, false, true},
      // No keys at all: every value comes from the setters.
      {{}, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "empty" : c.args[0].first);
    mgr->setDateTimeFolderPref(c.setterPref);
    // The fourth row sets this and still expects force to be false: once any key is given, the
    // setter's force no longer counts, unlike its folder preference. Only the empty list takes
    // both from the setters.
    if (c.setForce)
      mgr->setForceLaunch();
    QWidget* w = Construct(Args(c.args));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gLog.last.dateTimeFolderPref, c.dateTimeFolderPref);
    EXPECT_EQ(gLog.last.force, c.force);
    mgr->OnUnload();
  }

  QString target = QStringLiteral("/from/setter");
  mgr->setTargetPath(target);
  // targetDir is given here as well as through the setter, and the key wins.
  Construct(Args({{"devType", "camera"}, {"priDevId", "usb:1"}, {"secDevId", "s"}, {"targetDir", "/t"},
                  {"readpreffordeviceid", ""}}));
  EXPECT_EQ(gLog.last.devType, QStringLiteral("camera"));
  EXPECT_EQ(gLog.last.priDevId, QStringLiteral("usb:1"));
  EXPECT_EQ(gLog.last.secDevId, QStringLiteral("s"));
  EXPECT_EQ(gLog.last.targetDir, QStringLiteral("/t"));
  EXPECT_TRUE(gLog.last.readPrefForDeviceId);
  // Without keys the setter's path is back and devType is empty, so nothing of the previous launch
  // is carried over.
  Construct(PtArgList());
  EXPECT_EQ(gLog.last.targetDir, target);
  EXPECT_TRUE(gLog.last.devType.isEmpty());
}

TEST_F(ModuleTest, ModesAndDriveLettersDecideWhetherADialogIsBuilt)
{
  PtModelMediaIdList media;
  struct Case {
    std::vector<std::pair<const char*, const char*>> args;
    bool widget;     // constructUIWidget gives a widget
    int factoryRuns; // dialogs constructUIWidget built
  };
  // A bare drive letter stops the widget only for a camera: "E:" gives none, but "E:/" does, and
  // so does "E:" on a volume.
  const Case cases[] = {
      {{{"mode", "select"}}, false, 0},
      {{{"mode", "direct"}}, true, 1},
      {{{"mode", ""}}, true, 1},
      {{{"devType", "camera"}, {"priDevId", "E:"}}, false, 0},
      {{{"devType", "camera"}, {"priDevId", "E:/"}}, true, 1},
      {{{"devType", "volume"}, {"priDevId", "E:"}}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args[0].first) + "=" + c.args[0].second);
    // Cleared for each row, so that the count belongs to one call.
    gLog.calls = 0;
    QWidget* w = Construct(Args(c.args));
    EXPECT_EQ(w != nullptr, c.widget);
    EXPECT_EQ(gLog.calls, c.factoryRuns);
    mgr->OnUnload();
  }

  // showUI: "select" builds and runs the dialog, "direct" does nothing.
  gLog.acceptAtOnce = true;
  gLog.calls = 0;
  PtArgList select = Args({{"mode", "select"}});
  EXPECT_TRUE(mgr->showUI(nullptr, media, select));
  EXPECT_EQ(gLog.calls, 1);
  PtArgList direct = Args({{"mode", "direct"}});
  EXPECT_FALSE(mgr->showUI(nullptr, media, direct));
  // Still 1: "direct" returned before the factory was asked.
  EXPECT_EQ(gLog.calls, 1);
  // A dialog that declines to be shown is not run.
  gLog.declineToShow = true;
  EXPECT_FALSE(mgr->showUI(nullptr, media, select));
  // The same holds for the widget path: a declined dialog is neither returned nor kept by the
  // manager.
  EXPECT_EQ(Construct(PtArgList()), nullptr);
  EXPECT_EQ(mgr->dialog(), nullptr);
}

TEST_F(ModuleTest, ParentHandleMakesAWrapperThatUnloadDeletes)
{
  QWidget* w = Construct(Args({{"parenthandle", "1f2e"}}));
  ASSERT_NE(w, nullptr);
  // The handle is read as hexadecimal without a prefix: "1f2e" becomes 0x1f2e, or 7982.
  EXPECT_EQ(gLog.last.ownerHandle, reinterpret_cast<void*>(quintptr(0x1f2e)));
  // A QPointer turns null when its widget is deleted, so both deletions can be checked without
  // touching freed memory.
  QPointer<QWidget> wrapper(w->parentWidget());
  ASSERT_FALSE(wrapper.isNull());
  QPointer<QWidget> dialog(w);
  mgr->OnUnload();
  EXPECT_TRUE(wrapper.isNull());
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(mgr->dialog(), nullptr);

  // A handle that can't be read does not stop the launch: the dialog is built without a wrapper
  // and the owner handle is null.
  w = Construct(Args({{"parenthandle", "not hex"}}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parentWidget(), nullptr);
  EXPECT_EQ(gLog.last.ownerHandle, nullptr);
}

} // namespace
