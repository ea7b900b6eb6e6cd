//===- core/nodes/cache/ImageStoreStandIn.h - Cached image files ----------===//
//
// STAND-IN until the image store lands: the questions the cached images
// and cache-entry copies ask of it, over the cached-image paths its owner
// installs (CachedImagePaths, CoreJobsStandIn.h). Without installed paths
// no file exists. The image store itself exists when GetImageStore
// answers one.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_IMAGESTORESTANDIN_H
#define CORE_NODES_CACHE_IMAGESTORESTANDIN_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraCore {

class CacheElement;

/// The element's cached file of that code exists; false for null.
bool CachedImageExists(const CacheElement* element, int32_t code);
/// A file-backed buffer of the element's cached file of that code, nothing
/// decoded; empty when the file does not exist or cannot be read.
boost::shared_ptr<Velmira::Pixels> LoadCachedImage(const CacheElement& element, int32_t code);
/// Copies each of the source's cached thumbnail, preview and full-size
/// files to the target's names; errors are ignored.
void CopyCachedImages(const CacheElement& from, const CacheElement& to);

} // namespace KelvraCore

#endif
