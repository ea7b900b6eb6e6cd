//===- core/services/LoadToMemory.h - Decoding cached renditions ----------===//
//
// A rendition that comes from the image store is at first a pixel buffer
// that names its JPEG file. LoadToMemoryJob decodes one rendition of one
// cache element into its process-wide pixel cache on a controller thread
// (the queue is LoadPixelsToMemoryManager, served before any other).
//
// The decoding itself is the cache element's LoadPixels (a layer above),
// reached through LoadToMemoryCalls; AddRenditionToPixelsCache is what it
// calls for the cache's part, answering -43 when the file has vanished
// (the element then marks the rendition bad with kUnavailableCacheImage).
// ScheduleLoadToMemory is the queuing half of the element's
// RequestLoadToMemory, called under the element's mutex.
//
// Rendition kinds are infoset kinds: 7 thumbnail, 8 preview, 9 full size.
// Lock order: element, then queue; the job's mutex is taken alone.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_LOADTOMEMORY_H
#define CORE_SERVICES_LOADTOMEMORY_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/services/JobManagers.h"
#include "core/services/ManagedJob.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CMutex.h"

namespace Velmira {
class PixelsCache;
} // namespace Velmira

namespace KelvraCore {

class CacheElement;

enum RenditionKind : int32_t { kThumbnailRendition = 7, kPreviewRendition = 8, kFullsizeRendition = 9 };

/// The cookie of a rendition whose cached file could not be loaded.
extern const char kUnavailableCacheImage[];

/// Installed once by the cache layer. A null loadPixels does nothing.
struct LoadToMemoryCalls {
  /// CacheElement::LoadPixels(kind); may throw.
  void (*loadPixels)(const boost::shared_ptr<CacheElement>& element, int32_t kind) = nullptr;
};
const LoadToMemoryCalls& GetLoadToMemoryCalls();
void SetLoadToMemoryCalls(const LoadToMemoryCalls& calls);

/// The pixel cache of a rendition kind (thumbnails for anything else).
Velmira::PixelsCache& PixelsCacheForRendition(int32_t kind);
/// Enters pixels into its rendition's cache, decoding a buffer that only
/// names its file: 0, -43 (file missing or undecodable), -108 (no image),
/// -50 for no pixels.
int32_t AddRenditionToPixelsCache(int32_t kind, const Velmira::PixelsPtr& pixels);

class LoadToMemoryJob : public ManagedJob {
public:
  /// Queued by manager (null: the controller's load-to-memory manager,
  /// when there is a controller).
  LoadToMemoryJob(const boost::shared_ptr<CacheElement>& element, int32_t kind, int32_t priority,
                  LoadPixelsToMemoryManager* manager = nullptr);

  void Run() override;
  void Cancel() override;
  int32_t GetRenditionKind() const { return fKind; }

private:
  Tarvo::CMutex fMutex;
  boost::shared_ptr<CacheElement> fElement;
  int32_t fKind;
};

/// The job priority of a request level: 1, 2, 3 as given, else 0.
int32_t LoadPriorityForLevel(int32_t level);

/// Queues the decoding of pixels (the element's rendition of kind) unless
/// it holds decoded samples (entered into its cache at once) or its cache
/// holds it already; null pixels: a rendition still to be looked up in the
/// image store, which the job does before it decodes. job is the element's job field for that rendition:
/// made and queued when empty; else, for a level above 1, raised to the
/// level's priority and queued again in its new place.
void ScheduleLoadToMemory(LoadPixelsToMemoryManager& manager, const boost::shared_ptr<CacheElement>& element,
                          int32_t kind, int32_t level, const Velmira::PixelsPtr& pixels, ManagedJobRef& job);

} // namespace KelvraCore

#endif
