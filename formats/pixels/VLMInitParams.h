//===- formats/pixels/VLMInitParams.h - Velmira's start-up record ----------===//
//
// The record the core start-up hands Velmira: the few facts it cannot find
// itself. VLMTakeInitParams (called by VLMInit, formats/startup) takes the
// four owned texts out of the caller's record, leaving null there, and
// keeps a copy of all eight fields for the rest of the run: gVLMParamsPtr
// points at it from then on (null before) and is never cleared; a second
// start replaces the record. The record is read-only once kept and is read
// from any thread.
//
// The owned texts are zero-terminated UTF-8 from the C allocator (malloc,
// or VLMCopyString); the kept record frees them with free.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_VLMINITPARAMS_H
#define FORMATS_PIXELS_VLMINITPARAMS_H

#include <cstdint>

namespace Velmira {

/// The application's library services: three texts in, an integer out.
using VLMLibraryServicesProc = int32_t (*)(const char*, const char*, const char*);

/// Eight fields, in this order.
struct VLMInitParams {
  /// Handed to every imported library's start and to plug-ins; may be null.
  VLMLibraryServicesProc libraryServices = nullptr;
  /// The folder of the "Plug-Ins" and "Required" folders (owned).
  char* applicationFolder = nullptr;
  /// The folder of the "Presets" folder (owned).
  char* applicationFolder2 = nullptr;
  /// Read and write the plug-in cache file (32-bit boolean).
  int32_t usePluginCache = 0;
  /// The plug-in cache file (owned).
  char* cacheFile = nullptr;
  /// The application name given to the colour engine (owned).
  char* processName = nullptr;
  /// The plug-in cache's date sums saved at the last shut-down.
  int32_t createSum = 0;
  int32_t modSum = 0;
};

/// The record in use; null before the first start.
extern VLMInitParams* gVLMParamsPtr;

/// Takes the owned texts out of params (its fields become null) into a
/// new kept record, which gVLMParamsPtr then points at. When the record
/// cannot be made, the taken texts are freed and the error passes on.
void VLMTakeInitParams(VLMInitParams& params);
/// Drops the kept record (at program exit); gVLMParamsPtr keeps its value.
void VLMReleaseInitParams();

/// A malloc'd copy of text for an owned field; null for null.
char* VLMCopyString(const char* text);

/// The raster engine's start: nothing to do in this system. The format
/// layer and the PDF, EPS and parser paths call it before rendering.
void InitializeTovikRasterExpress();
/// The assertion notice the format layer registers with the XMP library:
/// does nothing.
void VLMXMPAssertNotify(void* refCon, const char* message);

} // namespace Velmira

#endif
