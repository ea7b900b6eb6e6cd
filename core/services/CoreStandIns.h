//===- core/services/CoreStandIns.h - Services the core services wait for --===//
//
// STAND-IN: the least of other subsystems' services that the controller,
// the enumeration thread and the rendition helpers call and that have not
// landed yet. Each entry names what it waits for; when that lands, the
// entry goes and its callers call the real service.
//
//   FormatLibraryCalls   the format layer's reading front end (proof,
//                        draft and movie renditions), its two main-thread
//                        libraries (media and support library), the raw
//                        converter's options and preferences, the colour
//                        settings update and the three pixel caches.
//                        An entry left null falls back to the least
//                        behaviour its comment gives.
//   CoreServiceHooks     core start-up's per-thread clean-up, the cache
//                        relay's volume space test, the collection
//                        extension (pause, resume, path rename) and the
//                        recent-file extension's refresh; null entries do
//                        nothing.
//   ResizeLongestSide    the image buffer's Resize(longest side, quality).
//
// Both tables are set once, on the main thread, before any worker runs
// (start-up, or a test's set-up), and only read afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CORESTANDINS_H
#define CORE_SERVICES_CORESTANDINS_H

#include <cstdint>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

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

struct CoreServiceHooks {
  /// Run by every worker thread of the core as the last thing it does.
  void (*cleanupThreadResources)() = nullptr;
  /// The cache relay's test of free space on the cache volume.
  void (*checkCacheVolumeSpace)() = nullptr;
  /// Pauses (true) or resumes (false) the threads of all hand-made
  /// collections.
  void (*pauseCollectionThreads)(bool pause) = nullptr;
  /// Replaces a file path by another in all hand-made collections.
  void (*renamePathInCollections)(const Tarvo::CString& oldPath, const Tarvo::CString& newPath) = nullptr;
  /// Asks the recent-file root node for its children again.
  void (*refreshRecentFiles)() = nullptr;
};

const CoreServiceHooks& GetCoreServiceHooks();
void SetCoreServiceHooks(const CoreServiceHooks& hooks);

/// A new buffer whose longer side is size, or empty when source already
/// fits, holds nothing or cannot be scaled. quality: 0 bilinear, 1 bicubic.
Velmira::PixelsPtr ResizeLongestSide(const Velmira::PixelsPtr& source, long size, int32_t quality);

} // namespace KelvraCore

#endif
