//===- formats/handlers/FormatEngines.h - Engine start and stop -----------===//
//
// The engines the format layer relies on, each with a guarded start that
// any handler may call again before it uses the engine: only the first
// successful call starts it. Every start and stop holds one engine mutex,
// and the six started flags are read and written only under it.
//
// What stands in place of each engine on Linux (FormatEngineProcs holds
// their entry points; tests may replace them):
//
//   YCX         the colour engine over Little CMS (formats/pixels): it
//               needs no start; the application object is the program's
//               registration with it
//   XMP, Vexa   our XMP library; the XML engine's start is an empty success
//   kernels     InitBottlenecks of the pixel kernels
//   QRM         the image-block host's graphics manager (platform/zib/
//               PlatQRM.h): its start checks the version word and makes the
//               working RGB and CMYK profiles the default profiles of
//               families 1 and 2, which are also kept here for the EPS path
//   Typhal      TYInit_Suite builds its support paths (shared under the
//               program's share/kelvra/, the user's under $XDG_CACHE_HOME)
//               for the image-block host's font engine (platform/zib/
//               PlatTY.h), whose TYInit keeps them and loads fontconfig
//   IPP, RasterExpress, ZIBUtils   nothing to start
//   JPEG 2000   InitJPEG2KClientCode fills the memory hooks; our
//               JP2KLibInitEx answers 0
//
// The plug-in host (formats/pluginhost) installs its start and stop
// (StartupQZ, ShutdownQZ) and the release of its temporary streams; without
// it the three do nothing.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FORMATENGINES_H
#define FORMATS_HANDLERS_FORMATENGINES_H

#include <cstddef>
#include <cstdint>

namespace Velmira {

class ColorProfile;

/// The font engine's support paths, handed to TYInit. Words 3 and 6 stay 0.
struct TYSupportRecord {
  uintptr_t word0 = 0; // 1
  const char* osFontsList = nullptr;
  const char* commonFontsList = nullptr;
  uintptr_t word3 = 0;
  const char* fontNamesDatabase = nullptr;
  const char* unicodeFolder = nullptr;
  uintptr_t word6 = 0;
  const char* cmapsFolder = nullptr;
  const char* cmapsList = nullptr;
};

/// The memory hooks of the JPEG 2000 library, in their order.
struct JP2KMemFuncsEx {
  void* (*allocateBlock)(std::size_t size); // a block record
  void* (*lockBlock)(void* record);
  int32_t (*unlockBlock)(void* record);
  int32_t (*freeBlock)(void* record);
  void* (*allocate)(std::size_t size);
  void (*release)(void* block);
  void* (*copy)(void* destination, const void* source, std::size_t count);
  void* (*set)(void* destination, int value, std::size_t count);
};

/// The imported engines' entry points.
struct FormatEngineProcs {
  int32_t (*YCXInitialize)(void* callback, int32_t flags);     // 1: started
  bool (*YCXMakeApplication)(const char* processName, int32_t); // the application object
  void (*YCXReleaseApplication)();
  void (*YCXTerminate)();
  int32_t (*ExpatInit)(void* callback, uint32_t version, int32_t* result);
  void (*ExpatTerminate)();
  void (*InitBottlenecks)();
  int32_t (*QRMInitialize)(void* callback, uint32_t version, int32_t, int32_t); // 0: started
  /// Makes profile the default of a colour-space family (0 grey, 1 RGB, 2 CMYK, 3 Lab).
  int32_t (*QRMSetDefaultProfile)(int32_t family, const ColorProfile& profile);
  void (*QRMTerminate)();
  int32_t (*TYInit)(void* callback, int32_t flags, int32_t options, const TYSupportRecord* record);
  void (*TYCleanup)();
  void (*InitializeTovikRasterExpress)();
  void (*ippStaticInit)();
  int32_t (*StartupQZ)();
  void (*ShutdownQZ)(int& a, int& b); // leaves both sums as they are when no host ran
  void (*FreeStreamsJustInCase)();
  int32_t (*ZIBUtilsInitialize)(void* callback); // 0: started
  void (*ZIBUtilsTerminate)();
  void (*LoadPersistentPlugIns)();
  int32_t (*JP2KLibInitEx)(JP2KMemFuncsEx* table); // 0: started
};

/// The procs in use (our substitutes unless replaced).
const FormatEngineProcs& GetFormatEngineProcs();
/// Replaces them (tests); answers the previous set. Not for use while
/// engines start or stop on other threads.
FormatEngineProcs SetFormatEngineProcs(const FormatEngineProcs& procs);
/// Our substitutes.
FormatEngineProcs DefaultFormatEngineProcs();

/// The plug-in host's entries (formats/pluginhost installs them).
struct PluginHostProcs {
  int32_t (*startup)();
  void (*shutdown)(int& createSum, int& modSum);
  void (*freeStreamsJustInCase)();
};
/// Makes them the defaults, and the procs in use where those still hold
/// the previous defaults (a test's own procs stay).
void SetPluginHostProcs(const PluginHostProcs& host);

// Guarded starts: nothing when the engine is started already.
/// The colour engine's guarded start (InitializeYCX itself is the program's
/// registration with the engine, in formats/pixels). Failures stay silent.
void InitializeYCXEngine();
/// Failures stay silent.
void InitializeXMP();
/// Throws the bool false on any failure.
void InitializeQRMLib();
/// Marks the font engine started whatever TYInit_Suite answers.
void InitializeTyphal();
/// Throws the bool false on any failure.
void InitializeZIBUtilties();
/// The image-editor document library, once; exceptions are swallowed.
void InitializeTovikKSQ();
/// Stops the started engines (XMP, QRM, Typhal, YCX, ZIBUtils) and clears
/// their flags, so a later start starts them again. Not KSQ.
void TerminateZIBLibs();

/// Which engines are started (under the engine mutex).
struct FormatEngineState {
  bool zibUtils, ycx, typhal, qrm, xmp, ksq;
};
FormatEngineState GetFormatEngineState();

/// QRM's default profile of a family (empty when none was set).
ColorProfile GetQRMDefaultProfile(int32_t family);

/// Builds the font engine's support paths and calls TYInit; 0 at once with
/// skip, 0 when a folder is missing or a path would pass 1023 bytes.
int32_t TYInit_Suite(void* callback, int32_t flags, int32_t options, int32_t skip);

/// Fills the hooks and starts the JPEG 2000 library; false for a null
/// table or a failed start.
bool InitJPEG2KClientCode(JP2KMemFuncsEx* table);
bool IsJPEG2KReady();
void* ClientMalloc(unsigned long size);
void ClientFree(void* block);

} // namespace Velmira

#endif
