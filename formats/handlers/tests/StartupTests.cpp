// Tests of the engines' start and stop and of the format layer's start-up.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <filesystem>

#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "platform/zib/PlatTY.h"

using namespace Velmira;

namespace {

// Drives the start, late start and stop of the format engines through a table of procs and checks
// which engines start, in which order and with which arguments. TracingProcs takes the default
// table and swaps the start procs for ones that append a name to gTrace, so a run of starts
// becomes a list to compare. The fixture ends whatever an earlier test left running, installs that
// table, and afterwards ends the engines again before it puts the old table back. Engine state,
// handler registry and environment belong to the process, so tests that change them must restore
// them.
std::vector<std::string> gTrace;
// What the traced QRMInitialize answers: 0 counts as a start, and one test sets -1 to make the
// start fail.
int gQRMResult = 0;
bool gTYInitCalled = false;
TYSupportRecord gLastRecord;
// Copied during the TYInit call in a fixed order: the OS and common font lists, the names
// database, the Unicode and CMaps folders, then the CMaps list. The tests index it by that order,
// so 5 is the CMaps list.
std::vector<std::string> gLastPaths;

/// Procs that record each engine's start and otherwise do what ours do.
FormatEngineProcs TracingProcs() {
  // Entries not replaced below keep their default behaviour.
  FormatEngineProcs p = DefaultFormatEngineProcs();
  // This proc reports success with 1, where the XMP, QRM and Typhal ones report it with 0.
  p.YCXInitialize = [](void*, int32_t) -> int32_t {
    gTrace.push_back("YCX");
    return 1;
  };
  // Leaves no trace entry, so one engine start shows as a single "YCX".
  p.YCXMakeApplication = [](const char*, int32_t) { return true; };
  p.ExpatInit = [](void*, uint32_t version, int32_t* result) -> int32_t {
    gTrace.push_back("XMP");
    EXPECT_EQ(version, 0x03050065u);
    EXPECT_EQ(*result, 0);
    return 0;
  };
  p.InitBottlenecks = [] { gTrace.push_back("kernels"); };
  p.QRMInitialize = [](void*, uint32_t version, int32_t, int32_t) -> int32_t {
    gTrace.push_back("QRM");
    EXPECT_EQ(version, 0x41444u);
    return gQRMResult;
  };
  p.TYInit = [](void*, int32_t flags, int32_t, const TYSupportRecord* record) -> int32_t {
    gTrace.push_back("Typhal");
    EXPECT_EQ(flags, 130);
    gTYInitCalled = true;
    // Copied here because the pointer is only known to be valid during the call.
    gLastRecord = *record;
    gLastPaths = {record->osFontsList, record->commonFontsList, record->fontNamesDatabase,
                  record->unicodeFolder, record->cmapsFolder,   record->cmapsList};
    return 0;
  };
  p.InitializeTovikRasterExpress = [] { gTrace.push_back("RasterExpress"); };
  p.ippStaticInit = [] { gTrace.push_back("IPP"); };
  p.StartupQZ = []() -> int32_t {
    gTrace.push_back("plug-ins");
    return 0;
  };
  p.ZIBUtilsInitialize = [](void*) -> int32_t {
    gTrace.push_back("ZIBUtils");
    return 0;
  };
  p.LoadPersistentPlugIns = [] { gTrace.push_back("persistent plug-ins"); };
  return p;
}

class EngineTest : public testing::Test {
protected:
  void SetUp() override {
    handlers_test::SandboxRoot();
    // Must come before the traced table goes in: an engine still marked as started would be
    // skipped by the next start and be missing from the trace.
    TerminateZIBLibs();
    // gLastRecord and gLastPaths are not reset, so a test has to see gTYInitCalled true before it
    // trusts them.
    gTrace.clear();
    gQRMResult = 0;
    gTYInitCalled = false;
    fOld = SetFormatEngineProcs(TracingProcs());
  }
  void TearDown() override {
    // Ends the engines while the table they were started with is still installed; only then does
    // the old table return.
    TerminateZIBLibs();
    SetFormatEngineProcs(fOld);
  }
  FormatEngineProcs fOld;
};

} // namespace

TEST_F(EngineTest, InitializeStartsEnginesInOrder) {
  FBFormatReader::Initialize();
  EXPECT_EQ(gTrace, (std::vector<std::string>{"YCX", "XMP", "kernels", "QRM", "Typhal", "RasterExpress", "IPP",
                                              "plug-ins", "ZIBUtils", "persistent plug-ins"}));
  FormatEngineState s = GetFormatEngineState();
  EXPECT_TRUE(s.ycx && s.xmp && s.qrm && s.typhal && s.zibUtils);

  // The graphics manager keeps the working spaces as its defaults.
  boost::shared_ptr<const ColorState> state = ColorState::ConstInstance();
  EXPECT_TRUE(GetQRMDefaultProfile(1) == state->GetWorkingRGBProfile());
  EXPECT_TRUE(GetQRMDefaultProfile(2) == state->GetWorkingCMYKProfile());

  // A second round starts nothing again.
  gTrace.clear();
  FBFormatReader::Initialize();
  // The five engines with a flag in FormatEngineState are skipped. The five steps without one run
  // on each call, which leaves half of the ten names.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"kernels", "RasterExpress", "IPP", "plug-ins", "persistent plug-ins"}));
}

TEST_F(EngineTest, AFailingGraphicsManagerThrowsFalseBeforeTheFontEngine) {
  gQRMResult = -1;
  // Starts as true so that the false checked below can only come from the caught exception.
  bool thrown = true;
  try {
    FBFormatReader::Initialize();
    ADD_FAILURE() << "no exception";
  } catch (bool value) {
    thrown = value;
  }
  EXPECT_FALSE(thrown);
  // The trace ends at the engine that failed: neither Typhal nor any later step was reached.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"YCX", "XMP", "kernels", "QRM"}));
  EXPECT_FALSE(GetFormatEngineState().qrm);
  EXPECT_FALSE(GetFormatEngineState().typhal);
}

TEST_F(EngineTest, StartsAreIdempotentAndRestartAfterTermination) {
  InitializeXMP();
  InitializeXMP();
  InitializeYCXEngine();
  EXPECT_EQ(gTrace, (std::vector<std::string>{"XMP", "YCX"}));
  TerminateZIBLibs();
  EXPECT_FALSE(GetFormatEngineState().ycx);
  InitializeYCXEngine();
  // The trace was not cleared, so the second "YCX" is the restart. XMP was ended too but does not
  // come back until something asks for it.
  EXPECT_EQ(gTrace, (std::vector<std::string>{"XMP", "YCX", "YCX"}));
  EXPECT_TRUE(GetFormatEngineState().ycx);
}

TEST_F(EngineTest, FontPathsUnderTheCacheFolder) {
  InitializeTyphal();
  // Fatal on purpose: without the call gLastPaths may be empty and the indexing below would run
  // past its end.
  ASSERT_TRUE(gTYInitCalled);
  EXPECT_EQ(gLastRecord.word0, 1u);
  EXPECT_EQ(gLastRecord.word3, 0u);
  EXPECT_EQ(gLastRecord.word6, 0u);
  const std::string cache = std::getenv("XDG_CACHE_HOME");
  EXPECT_EQ(gLastPaths[0], cache + "/Tovik/TypeSupport/ZS5/TovikFnt_OSFonts.lst");
  EXPECT_EQ(gLastPaths[1], cache + "/Tovik/TypeSupport/ZS5/TovikFnt_CommonFonts.lst");
  EXPECT_EQ(gLastPaths[5], cache + "/Tovik/TypeSupport/ZS5/TovikFnt_CMaps.lst");
  // The three lists are compared as whole paths under the cache folder, but the database and the
  // two folders only by a part of their path, because they need not lie there.
  EXPECT_NE(gLastPaths[2].find("share/kelvra/Tovik/TypeSupport/ZS5/FntNames.db"), std::string::npos);
  EXPECT_NE(gLastPaths[3].find("/Tovik/TypeSupport/ZS5/Unicode"), std::string::npos);
  EXPECT_NE(gLastPaths[4].find("/Tovik/TypeSupport/ZS5/CMaps"), std::string::npos);
  EXPECT_EQ(TYInit_Suite(nullptr, 130, 0, 1), 0);
}

TEST_F(EngineTest, TheFontEngineOfTheImageBlockHostKeepsTheSupportPathsUntilTheStop) {
  // The returned table is dropped, since fOld already holds the one TearDown restores.
  SetFormatEngineProcs(DefaultFormatEngineProcs());
  InitializeTyphal();
  ASSERT_TRUE(GetFormatEngineState().typhal);
  const std::string cache = std::getenv("XDG_CACHE_HOME");
  EXPECT_EQ(plat::zib::TYSupportPath(0), cache + "/Tovik/TypeSupport/ZS5/TovikFnt_OSFonts.lst");
  EXPECT_NE(plat::zib::TYSupportPath(4).find("/Tovik/TypeSupport/ZS5/CMaps"), std::string::npos);
  TerminateZIBLibs();
  EXPECT_EQ(plat::zib::TYSupportPath(0), "");
}

TEST_F(EngineTest, AUserFolderTooLongForTheFontListsStillMarksTheFontEngineStarted) {
  const std::string saved = std::getenv("XDG_CACHE_HOME");
  // 981 bytes + "/Tovik/TypeSupport/ZS5/" = 1004; the first list name passes 1023.
  std::string folder = handlers_test::SandboxRoot() + "/long";
  // Each round adds a slash and at most 200 letters, which keeps every name within the usual
  // 255-byte limit. With 202 bytes to go, 200 letters would leave one byte, enough only for a bare
  // slash; 199 letters leave two, filled by "/d".
  while (folder.size() < 981) {
    const std::size_t room = 981 - folder.size();
    std::size_t n = std::min<std::size_t>(room - 1, 200);
    if (room - 1 - n == 1) // never leave a single byte to fill
      --n;
    folder += "/" + std::string(n, 'd');
  }
  // Both this check and the folder creation come before the variable is changed, so a failure here
  // leaves the environment as it was.
  ASSERT_EQ(folder.size(), 981u);
  std::filesystem::create_directories(folder);
  ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  EXPECT_EQ(TYInit_Suite(nullptr, 130, 0, 0), 0);
  EXPECT_FALSE(gTYInitCalled);
  InitializeTyphal();
  EXPECT_FALSE(gTYInitCalled);
  // The flag is set although TYInit was not called, so it alone does not prove that the proc ran.
  EXPECT_TRUE(GetFormatEngineState().typhal);
  ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

TEST_F(EngineTest, JPEG2000HooksAndStart) {
  // The PDF handler's tests may have made the hooks already (once per process).
  const bool readyBefore = IsJPEG2KReady();
  EXPECT_FALSE(InitJPEG2KClientCode(nullptr));
  // A null table must leave readiness unchanged, whichever value it had.
  EXPECT_EQ(IsJPEG2KReady(), readyBefore);
  JP2KMemFuncsEx table{};
  ASSERT_TRUE(InitJPEG2KClientCode(&table));
  EXPECT_TRUE(IsJPEG2KReady());
  void* record = table.allocateBlock(64);
  ASSERT_NE(record, nullptr);
  auto* bytes = static_cast<uint8_t*>(table.lockBlock(record));
  ASSERT_NE(bytes, nullptr);
  // Fills the first half of the 64 bytes, and the copy then fills the second, so byte 63 is 7 only
  // if both hooks covered their full length.
  table.set(bytes, 7, 32);
  EXPECT_EQ(table.copy(bytes + 32, bytes, 32), bytes + 32);
  EXPECT_EQ(bytes[63], 7);
  EXPECT_EQ(table.unlockBlock(record), 0);
  EXPECT_EQ(table.freeBlock(record), 0);
  EXPECT_EQ(table.freeBlock(nullptr), 0);
  void* plain = table.allocate(10);
  ASSERT_NE(plain, nullptr);
  table.release(plain);
}

TEST_F(EngineTest, ShutdownWithoutMonitorManagerSkipsThePurge) {
  // The monitor manager, once made, lasts for the process: the test runs in
  // a child process of its own, where no other test made it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed expectations inside the child do not reach the parent, so the block ends by turning
  // them into exit code 1, and only code 0 passes.
  EXPECT_EXIT(
      {
        EXPECT_FALSE(MonitorTransformMgr::IsInstanced());
        FBFormatReader::Initialize();
        int a = -1;
        int b = -1;
        FBFormatReader::Shutdown(a, b);
        EXPECT_EQ(a, -1); // no plug-in host ran: the sums stay as they were
        EXPECT_EQ(b, -1);
        EXPECT_FALSE(MonitorTransformMgr::IsInstanced());
        FormatEngineState s = GetFormatEngineState();
        EXPECT_FALSE(s.ycx || s.xmp || s.qrm || s.typhal || s.zibUtils);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineTest, LateStartRegistersTheBuiltInHandlersInOrder) {
  // The registry is the process's: what this start adds goes again at the
  // end, so later tests meet the registry they would meet on their own.
  std::vector<FBFileFormat*> before;
  for (unsigned long i = 0; i < FileFormatManager::GetCount(); ++i)
    before.push_back(FileFormatManager::GetNth(i));
  // Undoes the registrations on every way out of the test. The added handlers are gathered first
  // and removed afterwards, because removing while walking by index could shift the positions
  // still to be read.
  struct RemoveAdded {
    const std::vector<FBFileFormat*>& before;
    ~RemoveAdded() {
      std::vector<FBFileFormat*> added;
      for (unsigned long i = 0; i < FileFormatManager::GetCount(); ++i)
        if (std::find(before.begin(), before.end(), FileFormatManager::GetNth(i)) == before.end())
          added.push_back(FileFormatManager::GetNth(i));
      for (FBFileFormat* f : added)
        FileFormatManager::Instance()->RemoveFormat(f);
    }
  } removeAdded{before};
  FBFormatReader::LateInitializePlugIns();
  EXPECT_TRUE(MonitorTransformMgr::IsInstanced());
  std::vector<FBFileFormat*> order;
  for (unsigned long i = 0; i < FileFormatManager::GetCount(); ++i)
    order.push_back(FileFormatManager::GetNth(i));
  const std::vector<FBFileFormat*> builtIns{FBJPEGFormat::Instance().get(),   TessalineLibFormat::Instance().get(),
                                            FBPDFFormat::Instance().get(),    FBEPSFormat::Instance().get(),
                                            FBScitexFormat::Instance().get(), FB3DFormat::Instance().get()};
  // Keeps only the built-in handlers, in registry order: others in between do no harm, but a
  // missing, repeated or misplaced one makes the lists differ.
  std::vector<FBFileFormat*> seen;
  for (FBFileFormat* f : order)
    if (std::find(builtIns.begin(), builtIns.end(), f) != builtIns.end())
      seen.push_back(f);
  EXPECT_EQ(seen, builtIns);
}
