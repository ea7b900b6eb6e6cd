//===- formats/handlers/FormatEngines.cpp - Engine start and stop ---------===//

#include "formats/handlers/FormatEngines.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pixels/PixelStreams.h"
#include "formats/pixels/VLMInitParams.h"
#include "framework/support/CMutex.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"
#include "platform/zib/PlatQRM.h"
#include "platform/zib/PlatTY.h"
#include "platform/xmp/TXMPMeta.h"

namespace Velmira {

namespace {

// --- Our substitutes for the imported engines -----------------------------------
//
// The graphics manager and the font engine are the image-block host's
// (platform/zib): their starts and stops go to it, and the default
// profiles are kept here as well for the EPS handler's own drawing path.

int32_t YCXInitializeProc(void*, int32_t) { return 1; }
// Both arguments go unused: the program registers through InitializeYCX, and a non-zero
// application object afterwards counts as success.
bool YCXMakeApplicationProc(const char*, int32_t) {
  InitializeYCX();
  return GetYCXApplication() != 0;
}
// Stands in for the entry points with nothing to do. TerminateZIBLibs and Initialize call such
// entries without a null test, so each needs a real function.
void NoOp() {}
int32_t ExpatInitProc(void*, uint32_t, int32_t* result) {
  if (result)
    *result = 0;
  return 0;
}
int32_t QRMInitializeProc(void* callback, uint32_t version, int32_t a, int32_t b) {
  return plat::zib::QRMInitialize(callback, version, a, b);
}

// The graphics manager's default profiles, kept for the EPS path.
ColorProfile gQRMDefaults[4];

int32_t QRMSetDefaultProfileProc(int32_t family, const ColorProfile& profile) {
  // The range check comes first because family also indexes gQRMDefaults, which has four entries:
  // 0 to 3 pass, while -1 or 4 answers -50 and touches nothing.
  if (family < 0 || family > 3)
    return -50;
  const int32_t e = plat::zib::QRMSetDefaultProfile(family, profile.Handle());
  if (e != 0)
    return e;
  // Kept only after the graphics manager has accepted the profile, so a refused one leaves the
  // earlier copy in place and both sides agree.
  gQRMDefaults[family] = profile;
  return 0;
}
void QRMTerminateProc() {
  plat::zib::QRMTerminate();
  // Emptying the copies makes GetQRMDefaultProfile answer an empty profile once the graphics
  // manager has stopped.
  for (ColorProfile& p : gQRMDefaults)
    p = ColorProfile();
}
int32_t TYInitProc(void* callback, int32_t flags, int32_t options, const TYSupportRecord* record) {
  // word0 marks a filled record: TYInit_Suite sets it to 1, while a default-made record has 0 and
  // is refused before its paths are read.
  if (!record || record->word0 != 1)
    return plat::zib::kTYBadParameter;
  plat::zib::TYSupportPaths paths;
  paths.osFontsList = record->osFontsList;
  paths.commonFontsList = record->commonFontsList;
  paths.fontNamesDatabase = record->fontNamesDatabase;
  paths.unicodeFolder = record->unicodeFolder;
  paths.cmapsFolder = record->cmapsFolder;
  paths.cmapsList = record->cmapsList;
  return plat::zib::TYInit(callback, flags, options, &paths);
}
int32_t StartupQZProc() { return 0; }
void ShutdownQZProc(int&, int&) {}
int32_t ZeroProc(void*) { return 0; }
int32_t JP2KLibInitExProc(JP2KMemFuncsEx*) { return 0; }

// Holds the plug-in host's current defaults. DefaultFormatEngineProcs copies from here, and
// SetPluginHostProcs compares against it to tell a default entry from a replaced one.
PluginHostProcs& HostProcs() {
  static PluginHostProcs host = {StartupQZProc, ShutdownQZProc, NoOp};
  return host;
}

// The live table that the starts and stops call through. It is filled on first use, which also
// creates HostProcs.
FormatEngineProcs& Procs() {
  static FormatEngineProcs procs = DefaultFormatEngineProcs();
  return procs;
}

// --- Engine state -----------------------------------------------------------------

Tarvo::CMutex& EngineMutex() {
  // InitializeTyphal holds this mutex while TYInit_Suite takes it again on the same thread, so it
  // has to be a mutex that its owner can lock twice.
  static Tarvo::CMutex sMutex;
  return sMutex;
}

bool gZIBUtilsStarted = false;
bool gYCXStarted = false;
bool gTyphalStarted = false;
bool gQRMStarted = false;
bool gXMPStarted = false;
// These two are atomic because they are read without the engine mutex: InitializeTovikKSQ tests
// its flag before it locks anything, and IsJPEG2KReady takes no lock.
std::atomic<bool> gKSQStarted{false};
std::atomic<bool> gJP2KReady{false};

void* CallbackValue() {
  // Null until the init parameters are set, so a start made before that passes a null callback to
  // its engine.
  return gVLMParamsPtr ? reinterpret_cast<void*>(gVLMParamsPtr->libraryServices) : nullptr;
}

const char* ProcessName() {
  // Falls back to the fixed name in three cases: no parameters, a null name or an empty one.
  return gVLMParamsPtr && gVLMParamsPtr->processName && *gVLMParamsPtr->processName ? gVLMParamsPtr->processName
                                                                                    : "Kelvra";
}

// --- The JPEG 2000 library's block records ------------------------------------------

void* AllocateBlockHook(std::size_t size) {
  // A failure answers null: an exception must not cross the C library.
  void* bytes = std::malloc(size == 0 ? 1 : size);
  if (!bytes)
    return nullptr;
  auto* record = static_cast<JP2KMemoryRecord*>(std::malloc(sizeof(JP2KMemoryRecord)));
  if (!record) {
    // Without a record nobody could reach the block again, so it is released before null is
    // answered.
    std::free(bytes);
    return nullptr;
  }
  *record = JP2KMemoryRecord{bytes, size, nullptr, bytes};
  return record;
}
int32_t FreeBlockHook(void* record) {
  if (!record)
    return 0;
  // The block's address is stored in the record, so the block has to go first and the record last.
  std::free(static_cast<JP2KMemoryRecord*>(record)->block);
  std::free(record);
  return 0;
}

// Appends text to path when the result stays within 1023 bytes.
bool AppendChecked(std::string& path, const char* text) {
  // Checked before appending, so a refusal leaves path unchanged. A path of 1000 bytes takes 23
  // more (1023 in all) but refuses 24. The terminating null is not counted.
  if (path.size() + std::strlen(text) > 1023)
    return false;
  path += text;
  return true;
}

} // namespace

// --- Procs ------------------------------------------------------------------------------

FormatEngineProcs DefaultFormatEngineProcs() {
  FormatEngineProcs p{};
  p.YCXInitialize = YCXInitializeProc;
  p.YCXMakeApplication = YCXMakeApplicationProc;
  p.YCXReleaseApplication = NoOp;
  p.YCXTerminate = NoOp;
  p.ExpatInit = ExpatInitProc;
  p.ExpatTerminate = NoOp;
  p.InitBottlenecks = ::InitBottlenecks;
  p.QRMInitialize = QRMInitializeProc;
  p.QRMSetDefaultProfile = QRMSetDefaultProfileProc;
  p.QRMTerminate = QRMTerminateProc;
  p.TYInit = TYInitProc;
  p.TYCleanup = plat::zib::TYCleanup;
  p.InitializeTovikRasterExpress = Velmira::InitializeTovikRasterExpress;
  p.ippStaticInit = NoOp;
  // The host entries come from HostProcs rather than being fixed here, so a table built after
  // SetPluginHostProcs has the installed host in it.
  p.StartupQZ = HostProcs().startup;
  p.ShutdownQZ = HostProcs().shutdown;
  p.FreeStreamsJustInCase = HostProcs().freeStreamsJustInCase;
  p.ZIBUtilsInitialize = ZeroProc;
  p.ZIBUtilsTerminate = NoOp;
  p.LoadPersistentPlugIns = FileFormatManager::LoadPersistentPlugIns;
  p.JP2KLibInitEx = JP2KLibInitExProc;
  return p;
}

// Answers the live table itself, not a copy: a later SetFormatEngineProcs or SetPluginHostProcs
// shows through the reference.
const FormatEngineProcs& GetFormatEngineProcs() { return Procs(); }

FormatEngineProcs SetFormatEngineProcs(const FormatEngineProcs& procs) {
  Tarvo::CMutexLocker hold(EngineMutex());
  // Copied before the overwrite and answered by value, so the caller can hand it back later to
  // restore the previous set.
  FormatEngineProcs old = Procs();
  Procs() = procs;
  return old;
}

// --- Guarded starts --------------------------------------------------------------------

void InitializeYCXEngine() {
  Tarvo::CMutexLocker hold(EngineMutex());
  if (gYCXStarted)
    return;
  try {
    // This engine reports success with 1, unlike QRM and ZIBUtils, which answer 0. Any other value
    // leaves the flag clear, so the next call tries again.
    if (Procs().YCXInitialize(CallbackValue(), 0) != 1)
      return;
    // The answer is dropped: the engine counts as started even when no application object was
    // made.
    Procs().YCXMakeApplication(ProcessName(), 1);
    gYCXStarted = true;
  } catch (...) {
  }
}

void InitializeXMP() {
  Tarvo::CMutexLocker hold(EngineMutex());
  if (gXMPStarted)
    return;
  try {
    int32_t result = 0;
    Procs().ExpatInit(CallbackValue(), 0x03050065, &result);
    // Only the XMP library's own answer decides the flag; the XML engine's result is not looked
    // at. When it is false, a later call runs the whole sequence again.
    gXMPStarted = TXMPMeta<std::string>::Initialize(nullptr, nullptr);
    TXMPMeta<std::string>::RegisterAssertNotify(VLMXMPAssertNotify, nullptr);
  } catch (...) {
  }
}

void InitializeQRMLib() {
  Tarvo::CMutexLocker hold(EngineMutex());
  if (gQRMStarted)
    return;
  try {
    if (Procs().QRMInitialize(CallbackValue(), 0x41444, 0, 0) != 0)
      throw false;
    // The working profiles come from the colour state and can be set only once the graphics
    // manager runs. Family 1 takes RGB and family 2 CMYK; 0 and 3 get no default here.
    boost::shared_ptr<const ColorState> state = ColorState::ConstInstance();
    if (Procs().QRMSetDefaultProfile(1, state->GetWorkingRGBProfile()) != 0 ||
        Procs().QRMSetDefaultProfile(2, state->GetWorkingCMYKProfile()) != 0)
      throw false;
    // Set last, after both profiles were accepted, so a set flag means that the defaults are in
    // place too.
    gQRMStarted = true;
  } catch (...) {
    // Turns whatever was thrown, the colour state's exceptions included, into the one type that
    // callers have to catch.
    throw false;
  }
}

void InitializeTyphal() {
  Tarvo::CMutexLocker hold(EngineMutex());
  if (gTyphalStarted)
    return;
  try {
    TYInit_Suite(CallbackValue(), 130, 0, 0);
    gTyphalStarted = true;
  } catch (...) {
  }
}

void InitializeZIBUtilties() {
  Tarvo::CMutexLocker hold(EngineMutex());
  if (gZIBUtilsStarted)
    return;
  try {
    if (Procs().ZIBUtilsInitialize(CallbackValue()) != 0)
      throw false;
    gZIBUtilsStarted = true;
  } catch (...) {
    throw false;
  }
}

void InitializeTovikKSQ() {
  if (gKSQStarted.load())
    return;
  // Without the image-editor adapter's mutex a lock of its own guards the
  // flag, so two first calls never both start the library.
  static Tarvo::CMutex sKSQMutex;
  Tarvo::CMutexLocker hold(sKSQMutex);
  // Tested again under the lock: a thread that waited while another one started the library finds
  // the flag set and leaves.
  if (gKSQStarted.load())
    return;
  // Set before Startup runs, so a start that throws is not tried again.
  gKSQStarted = true;
  try {
    TessalineLibFormat::Startup();
  } catch (...) {
  }
}

void TerminateZIBLibs() {
  Tarvo::CMutexLocker hold(EngineMutex());
  // Each engine is stopped only when its flag is set, so calling this twice, or after a partial
  // start, does not stop an engine that never ran.
  if (gXMPStarted) {
    try {
      // The assert callback is withdrawn while the XMP library is still up. An exception here is
      // swallowed so that the remaining engines are still stopped.
      TXMPMeta<std::string>::UnregisterAssertNotify(VLMXMPAssertNotify);
    } catch (...) {
    }
    TXMPMeta<std::string>::Terminate();
    Procs().ExpatTerminate();
    gXMPStarted = false;
  }
  if (gQRMStarted) {
    Procs().QRMTerminate();
    gQRMStarted = false;
  }
  if (gTyphalStarted) {
    Procs().TYCleanup();
    gTyphalStarted = false;
  }
  if (gYCXStarted) {
    Procs().YCXReleaseApplication();
    Procs().YCXTerminate();
    gYCXStarted = false;
  }
  if (gZIBUtilsStarted) {
    Procs().ZIBUtilsTerminate();
    gZIBUtilsStarted = false;
  }
}

FormatEngineState GetFormatEngineState() {
  Tarvo::CMutexLocker hold(EngineMutex());
  // The values are positional and must follow the field order of FormatEngineState; all are bool,
  // so a swapped pair would still compile.
  return FormatEngineState{gZIBUtilsStarted, gYCXStarted, gTyphalStarted, gQRMStarted, gXMPStarted,
                           gKSQStarted.load()};
}

ColorProfile GetQRMDefaultProfile(int32_t family) {
  Tarvo::CMutexLocker hold(EngineMutex());
  // Answers a copy made under the mutex, so a later QRMTerminate cannot change the caller's
  // profile. A family outside 0 to 3 answers an empty one.
  return family >= 0 && family <= 3 ? gQRMDefaults[family] : ColorProfile();
}

// --- Font engine paths ---------------------------------------------------------------

int32_t TYInit_Suite(void* callback, int32_t flags, int32_t options, int32_t skip) {
  Tarvo::CMutexLocker hold(EngineMutex()); // guards the kept paths
  TYSupportRecord record;
  record.word0 = 1;
  if (skip != 0)
    return 0;

  static const char kSupport[] = "Tovik/TypeSupport/ZS5/";
  std::string shared = plat::app::MainBundle().resources;
  if (shared.empty())
    return 0;
  if (shared.back() != '/')
    shared += '/';
  plat::fs::Ref cache;
  if (plat::fs::FindFolder(plat::fs::kUserDomain, FourCharCode("cach"), true, cache) != 0)
    return 0;
  std::string user = cache.path + "/";
  // The support folder is 22 bytes and the longest user file name 24, so the user's cache path may
  // have 977 bytes with its slash (1023 - 22 - 24). The longest shared name has 11, which leaves
  // 990 for the resources path.
  if (!AppendChecked(shared, kSupport) || !AppendChecked(user, kSupport))
    return 0;

  // The paths live as long as the font engine may read them.
  static std::string osFonts, commonFonts, cmapsList, fontNames, unicode, cmaps;
  // All six paths are finished in local strings first. If one is too long, the function leaves
  // without having changed the static strings that an earlier TYInit was given.
  std::string paths[6] = {user, user, user, shared, shared, shared};
  const char* names[6] = {"TovikFnt_OSFonts.lst", "TovikFnt_CommonFonts.lst", "TovikFnt_CMaps.lst",
                          "FntNames.db", "Unicode", "CMaps"};
  for (int i = 0; i < 6; ++i)
    if (!AppendChecked(paths[i], names[i]))
      return 0;
  osFonts = paths[0];
  commonFonts = paths[1];
  cmapsList = paths[2];
  fontNames = paths[3];
  unicode = paths[4];
  cmaps = paths[5];

  // The record is a local and holds only pointers; the static strings behind them stay valid after
  // it is gone, until the next successful pass assigns them anew.
  record.osFontsList = osFonts.c_str();
  record.commonFontsList = commonFonts.c_str();
  record.fontNamesDatabase = fontNames.c_str();
  record.unicodeFolder = unicode.c_str();
  record.cmapsFolder = cmaps.c_str();
  record.cmapsList = cmapsList.c_str();
  return Procs().TYInit(callback, flags, options, &record);
}

// --- JPEG 2000 --------------------------------------------------------------------------

void* ClientMalloc(unsigned long size) { return std::malloc(size); }
void ClientFree(void* block) { std::free(block); }

bool InitJPEG2KClientCode(JP2KMemFuncsEx* table) {
  if (!table)
    return false;
  // Blocks and plain memory are two separate pairs: allocateBlock answers a record that only
  // freeBlock can release, while allocate answers raw bytes for release. Mixing them would free
  // the wrong address.
  table->allocateBlock = AllocateBlockHook;
  table->lockBlock = JP2KLockMemory;
  table->unlockBlock = JP2KUnlockMemory;
  table->freeBlock = FreeBlockHook;
  table->allocate = [](std::size_t size) { return ClientMalloc(size); };
  table->release = ClientFree;
  table->copy = JP2KCopyMemory;
  table->set = JP2KSetMemory;
  // The table is complete before the library sees it, since the library may allocate during its
  // start.
  if (Procs().JP2KLibInitEx(table) != 0)
    return false;
  gJP2KReady = true;
  return true;
}

void SetPluginHostProcs(const PluginHostProcs& host) {
  Tarvo::CMutexLocker hold(EngineMutex());
  FormatEngineProcs& p = Procs();
  PluginHostProcs& old = HostProcs();
  // An entry is replaced only while it still equals the previous default, so each of the three is
  // decided on its own. With a test's StartupQZ in place, ShutdownQZ can still move to the new
  // host.
  if (p.StartupQZ == old.startup)
    p.StartupQZ = host.startup;
  if (p.ShutdownQZ == old.shutdown)
    p.ShutdownQZ = host.shutdown;
  if (p.FreeStreamsJustInCase == old.freeStreamsJustInCase)
    p.FreeStreamsJustInCase = host.freeStreamsJustInCase;
  // old refers to the stored defaults themselves, so it is overwritten only after the three
  // comparisons that need the previous values.
  old = host;
}

bool IsJPEG2KReady() { return gJP2KReady.load(); }

// --- Start-up and shutdown of the format layer ------------------------------------------

void FBFormatReader::Initialize() {
  InitializeYCXEngine();
  InitializeXMP();
  Procs().InitBottlenecks();
  // This start and InitializeZIBUtilties throw false, which ends Initialize at once: after a
  // failed QRM start neither Typhal nor the plug-in host is started and no plug-ins are loaded.
  // YCX and XMP failures let it go on.
  InitializeQRMLib();
  InitializeTyphal();
  Procs().InitializeTovikRasterExpress();
  Procs().ippStaticInit();
  Procs().StartupQZ();
  InitializeZIBUtilties();
  // Runs last, when the engines and the plug-in host have been started.
  Procs().LoadPersistentPlugIns();
}

void FBFormatReader::LateInitializePlugIns() {
  MonitorTransformMgr::Instance();
  ColorState::ConstInstance();
  FBJPEGFormat::Initialize();
  TessalineLibFormat::Initialize();
  FBPDFFormat::Initialize();
  FBEPSFormat::Initialize();
  FBScitexFormat::Initialize();
  FB3DFormat::Initialize();
}

void FBFormatReader::Shutdown(int& a, int& b) {
  // The one entry tested for null before its call, so a host may leave it out.
  if (Procs().FreeStreamsJustInCase)
    Procs().FreeStreamsJustInCase();
  TessalineLibFormat::Shutdown();
  FBPDFFormat::ShutdownKobrel();
  FileFormatManager::UnloadPersistentPlugIns();
  static_cast<FB3DFormat*>(FB3DFormat::Instance().get())->Shutdown();
  ColorState::Shutdown();
  Procs().ShutdownQZ(a, b);
  // Instance() is called only when the manager exists already, so shutdown does not create one
  // just to purge it.
  if (MonitorTransformMgr::IsInstanced())
    MonitorTransformMgr::Instance()->PurgeTransforms(true);
  // The engines stop after the handlers, plug-ins, colour state and monitor transforms above have
  // been shut down; only the EPS handler follows.
  TerminateZIBLibs();
  FBEPSFormat::Shutdown();
}

} // namespace Velmira
