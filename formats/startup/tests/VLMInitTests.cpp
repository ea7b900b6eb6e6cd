// Tests of Velmira's start-up record, start and stop, and colour-settings updates.
#include "formats/startup/VLMInit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/KSQLibrary.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "platform/colour/PlatColour.h"
#include "framework/windows/CDesktop.h"
#include "platform/colour/PlatMonitors.h"
#include "platform/colour/PlatMonitorsTesting.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

// Drives the start, stop and colour-update calls with format engines that note their calls instead
// of doing the work. The fixture installs those engines before each test and puts the old ones
// back afterwards, and it points profiles, presets and configuration at a temporary folder. The
// tests then look at the noted calls, at the record behind gVLMParamsPtr, and at whether monitor
// transforms and the document library's working space follow a settings change. The colour tests
// also release the transform manager and colour state, which otherwise outlive a test.
std::vector<std::string> gStarted;
// The lambdas in NotingProcs capture nothing, so they report through these globals.
void* gCallback = nullptr;
std::string gProcessName;

/// Engines that only note that they were started and stopped.
FormatEngineProcs NotingProcs() {
  // Starting from the defaults keeps a usable entry for each procedure not replaced below.
  FormatEngineProcs p = DefaultFormatEngineProcs();
  p.YCXInitialize = [](void* callback, int32_t) -> int32_t {
    gCallback = callback;
    return 1;
  };
  p.YCXMakeApplication = [](const char* name, int32_t) {
    gProcessName = name;
    return true;
  };
  p.InitBottlenecks = [] { gStarted.push_back("kernels"); };
  p.StartupQZ = []() -> int32_t {
    gStarted.push_back("plug-ins");
    return 0;
  };
  p.ShutdownQZ = [](int& a, int& b) {
    // Two unequal values, one of them negative, reveal swapped sums or a lost sign in VLMShutdown.
    a = 1234;
    b = -5678;
  };
  p.LoadPersistentPlugIns = [] {};
  return p;
}

// Only its address matters: the test compares it with the callback the engine receives.
int32_t Services(const char*, const char*, const char*) { return 0; }

class StartupTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string t = (fs::temp_directory_path() / "kelvra-startup-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer of t.
    root = mkdtemp(t.data());
    plat::colour::SetProfileFolders({});
    plat::colour::SetPresetFolders({root + "/presets"});
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    unsetenv("DISPLAY");
  }
  static void TearDownTestSuite() {
    // The error_code overload reports a failed removal without throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void SetUp() override {
    // The list outlives a test and is compared whole, so entries from an earlier start would fail
    // the comparison.
    gStarted.clear();
    TerminateZIBLibs(); // so the colour engine starts again and sees the record
    fOld = SetFormatEngineProcs(NotingProcs());
  }
  void TearDown() override {
    // The libraries stop while the test's procedures are still installed; the old ones return
    // afterwards.
    TerminateZIBLibs();
    SetFormatEngineProcs(fOld);
  }

  static inline std::string root;
  FormatEngineProcs fOld;
};

} // namespace

TEST_F(StartupTest, TheRecordTakesTheCallersTextsAndStartsTheFormatLayer) {
  VLMInitParams params;
  params.libraryServices = &Services;
  // VLMInit takes over these texts, so the test hands it copies and frees none of them itself.
  params.applicationFolder = VLMCopyString("/opt/kelvra/bin");
  params.applicationFolder2 = VLMCopyString("/opt/kelvra/bin");
  params.usePluginCache = 1;
  params.cacheFile = VLMCopyString("/home/u/.cache/Tovik/Kelvra ZS5/Tovik Kelvra Plug-in Cache");
  params.processName = VLMCopyString("kelvra");
  params.createSum = 11;
  params.modSum = -12;
  ASSERT_TRUE(VLMInit(params));
  EXPECT_EQ(params.applicationFolder, nullptr);
  EXPECT_EQ(params.applicationFolder2, nullptr);
  EXPECT_EQ(params.cacheFile, nullptr);
  EXPECT_EQ(params.processName, nullptr);
  ASSERT_NE(gVLMParamsPtr, nullptr);
  EXPECT_EQ(gVLMParamsPtr->libraryServices, &Services);
  EXPECT_STREQ(gVLMParamsPtr->applicationFolder, "/opt/kelvra/bin");
  EXPECT_STREQ(gVLMParamsPtr->applicationFolder2, "/opt/kelvra/bin");
  EXPECT_STREQ(gVLMParamsPtr->cacheFile, "/home/u/.cache/Tovik/Kelvra ZS5/Tovik Kelvra Plug-in Cache");
  EXPECT_STREQ(gVLMParamsPtr->processName, "kelvra");
  EXPECT_EQ(gVLMParamsPtr->usePluginCache, 1);
  EXPECT_EQ(gVLMParamsPtr->createSum, 11);
  EXPECT_EQ(gVLMParamsPtr->modSum, -12);
  // The whole list is compared, so this checks the order, kernels before plug-ins, and that
  // neither started twice.
  EXPECT_EQ(gStarted, (std::vector<std::string>{"kernels", "plug-ins"}));
  // The format layer's engines start with the record's callback and name.
  EXPECT_EQ(gCallback, reinterpret_cast<void*>(&Services));
  EXPECT_EQ(gProcessName, "kelvra");

  // A second start replaces the record; a null callback stays null.
  VLMInitParams again;
  // Only the name is set here, so the null cacheFile checked below shows that nothing of the first
  // record is carried over.
  again.processName = VLMCopyString("second");
  ASSERT_TRUE(VLMInit(again));
  EXPECT_EQ(again.processName, nullptr);
  EXPECT_EQ(gVLMParamsPtr->libraryServices, nullptr);
  EXPECT_STREQ(gVLMParamsPtr->processName, "second");
  EXPECT_EQ(gVLMParamsPtr->cacheFile, nullptr);

  int createSum = 0, modSum = 0;
  VLMShutdown(createSum, modSum);
  EXPECT_EQ(createSum, 1234);
  EXPECT_EQ(modSum, -5678);
  EXPECT_STREQ(gVLMParamsPtr->processName, "second"); // kept until exit
}

TEST_F(StartupTest, UnchangedColourSettingsRebuildNothing) {
  plat::MonitorInfo monitor;
  // The 10 by 10 screen rectangle used below lies inside this single monitor.
  monitor.bounds = monitor.work = plat::Rect{0, 0, 100, 100};
  monitor.main = true;
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor});
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
  // Both singletons are dropped so that they are made again from the test's monitor and the
  // freshly started colour engine.
  MonitorTransformMgr::Release();
  ColorState::Shutdown();
  InitializeYCX();
  ColorState::Instance();
  const Tarvo::CRectL screen{0, 0, 10, 10};
  const MonitorTransformPtr before = MonitorTransformMgr::Instance()->GetMonitorTransform(screen);
  ASSERT_TRUE(before);
  EXPECT_FALSE(VLMUpdateColorSettings(false));
  EXPECT_EQ(MonitorTransformMgr::Instance()->GetMonitorTransform(screen), before);

  // Forced, the settings are read again and the transforms rebuilt.
  EXPECT_TRUE(VLMUpdateColorSettings(true));
  EXPECT_NE(MonitorTransformMgr::Instance()->GetMonitorTransform(screen), before);
  MonitorTransformMgr::Release();
  ColorState::Shutdown();
  // Removing the test's monitor list is not enough: the desktop must update too, or later tests
  // would still see the fake monitor.
  plat::SetMonitorsForTesting(std::nullopt);
  Tarvo::CDesktop::Get(true)->UpdateMonitors();
}

namespace {

/// Whether the document library takes a colour space of this profile for
/// its working space.
bool IsLibraryWorkingSpace(const ColorProfile& profile, KSQImageMode mode) {
  // Held in a local so that the profile's bytes stay valid while the library reads them.
  const ICCProfile icc = profile.AsICCProfile();
  KSQColorSpace* space = nullptr;
  // A profile the library refuses counts as not being the working space; no space is released on
  // this path.
  if (KSQCreateColorSpace(&space, mode, icc.Data(), icc.Size()) != 0)
    return false;
  bool working = false;
  KSQColorSpaceIsWorkingSpace(space, &working);
  KSQRelease(space);
  return working;
}

} // namespace

TEST_F(StartupTest, ChangedColourSettingsReachTheDocumentLibrary) {
  MonitorTransformMgr::Release();
  ColorState::Shutdown();
  InitializeYCX();
  ColorState::Instance();
  ASSERT_TRUE(VLMUpdateColorSettings(true));
  EXPECT_TRUE(IsLibraryWorkingSpace(ColorProfile::GetDefaultRGBProfile(), 3));
  EXPECT_FALSE(IsLibraryWorkingSpace(ColorProfile::GetTovikRGBProfile(), 3));

  // Another program makes the maker's RGB the working space.
  const std::string path = root + "/tovik-rgb.csf";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the settings are read from it.
  std::ofstream(path) << "KelvraColorSettings 1\n'wRGB' profile code ZQ98\n";
  const plat::colour::YCX_FileSpec settings{path};
  plat::colour::YCX_Application other = 0;
  ASSERT_EQ(plat::colour::YCX_RegisterApplicationProc(&other, "other", 1), 0);
  plat::colour::YCX_SetColorWorkflowProc(other, &settings, 0, 0);
  // Not forced: the update has to notice the other program's change by itself.
  EXPECT_TRUE(VLMUpdateColorSettings(false));
  EXPECT_TRUE(IsLibraryWorkingSpace(ColorProfile::GetTovikRGBProfile(), 3));
  EXPECT_FALSE(IsLibraryWorkingSpace(ColorProfile::GetDefaultRGBProfile(), 3));
  EXPECT_FALSE(VLMUpdateColorSettings(false)); // nothing new

  // The program's own settings again.
  plat::colour::YCX_FileSpec shipped;
  ASSERT_TRUE(ColorState::LocateDefaultColorSettings(shipped));
  // Going back to the shipped settings is itself a change, so the next unforced update must report
  // true.
  plat::colour::YCX_SetColorWorkflowProc(other, &shipped, 0, 0);
  EXPECT_TRUE(VLMUpdateColorSettings(false));
  EXPECT_TRUE(IsLibraryWorkingSpace(ColorProfile::GetDefaultRGBProfile(), 3));
  MonitorTransformMgr::Release();
  ColorState::Shutdown();
}

TEST_F(StartupTest, TheDocumentLibraryReportsItsStart) {
  // Compared with the engine state rather than with false, so the check holds even if an earlier
  // test started the library.
  EXPECT_EQ(IsTovikKSQStarted(), GetFormatEngineState().ksq);
  InitializeTovikKSQ();
  EXPECT_TRUE(IsTovikKSQStarted());
}
