//===- core/services/FormatLibraryCalls.h - The format layer's calls ------===//
//
// The calls of the format layer that the controller, the rendition helpers
// and the settings make: its reading front end (proof, draft and movie
// renditions), its two main-thread libraries (the media library and the
// support library), the raw converter's options and preferences, the
// colour-settings update and the three process-wide pixel caches.
//
// Core start-up (core/startup) installs the format layer's own calls; a
// test installs its own. An entry left null falls back to the least
// behaviour its comment gives.
//
// The table is set on the main thread before any worker runs (start-up,
// or a test's set-up), and only read afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FORMATLIBRARYCALLS_H
#define CORE_SERVICES_FORMATLIBRARYCALLS_H

#include <cstdint>

#include "formats/pixels/Pixels.h"

class ZFileSpec;

namespace Velmira {
class FBFileFormat;
struct ThumbnailMetaInfo;
} // namespace Velmira

namespace KelvraCore {

struct FormatLibraryCalls {
  /// A rendition at size; may set needsQuickTime. Null: the handler's own
  /// ReadFile.
  Velmira::PixelsPtr (*makeProofFromFile)(Velmira::FBFileFormat* handler, const ZFileSpec& file,
                                          unsigned long size, Velmira::ThumbnailMetaInfo& info,
                                          bool& needsQuickTime) = nullptr;
  /// Null: the handler's own ReadDraftThumbnail.
  Velmira::PixelsPtr (*makeDraftFromFile)(Velmira::FBFileFormat* handler, const ZFileSpec& file,
                                          Velmira::ThumbnailMetaInfo& info) = nullptr;
  /// Main thread only. Null: nothing made.
  Velmira::PixelsPtr (*makeFromQuickTime)(const ZFileSpec& file, long size) = nullptr;
  /// Null: the start counts as attempted (movies need no main thread here).
  bool (*hasQuickTimeInitBeenAttempted)() = nullptr;
  /// Starts the media library (main thread). Null: nothing to start.
  bool (*isQuickTimeAvailable)() = nullptr;
  /// Null: the support library counts as started.
  bool (*isSupportLibraryStarted)() = nullptr;
  /// Main thread. Null: nothing to start.
  void (*initializeSupportLibrary)() = nullptr;
  /// The raw converter's two non-raw handling options. Null: both 0.
  void (*getNonRawHandling)(int32_t& first, int32_t& second) = nullptr;
  /// The raw converter's preferences dialog. Null: false.
  bool (*displayGloamPreferences)(Velmira::FBFileFormat* handler) = nullptr;
  /// Null: false.
  bool (*updateColorSettings)(bool flag) = nullptr;
  /// Empties one process-wide pixel cache: 0 thumbnails, 1 previews,
  /// 2 full-size images. Null: nothing.
  void (*clearPixelsCache)(int32_t which) = nullptr;
};

/// The installed table (all null until set).
const FormatLibraryCalls& GetFormatLibraryCalls();
void SetFormatLibraryCalls(const FormatLibraryCalls& calls);

} // namespace KelvraCore

#endif
