//===- core/cache/CachedImageFiles.h - An element's cached images ---===//
//
// The cached thumbnail, preview and full-size JPEG files of a cache element
// as the node layer reaches them. The image store that keeps them
// (core/services/ImageStore.h) names files after the element, which it
// cannot see, so the node layer does not call it directly: core start-up
// installs a CachedImagePaths that asks the image store (tests install
// their own). Without installed paths no file exists and nothing is
// written.
//
// Threads: any. The installed paths are read atomically; whoever installs
// them keeps them alive until they are removed.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_CACHEDIMAGEFILES_H
#define CORE_NODES_CACHE_CACHEDIMAGEFILES_H

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraCore {

class CacheElement;

/// Image codes of the image store.
enum CachedImageCode : int32_t { kCachedThumbnail = 0, kCachedPreview = 1, kCachedFullsize = 3 };

/// Where the image store keeps an element's files, and what it does with
/// them.
class CachedImagePaths {
public:
  virtual ~CachedImagePaths() = default;
  /// The path of the element's cached image of that code; true when the
  /// file exists.
  virtual bool GetCachedImagePath(const CacheElement& element, int32_t code, Tarvo::CString& path,
                                  bool createFolder) = 0;
  virtual bool GetCachedMoviePath(const CacheElement& element, Tarvo::CString& path,
                                  bool createFolder) = 0;
  /// Writes the pixels as the element's cached JPEG file of that code and
  /// gives its path; false (nothing written) unless the store writes.
  virtual bool WriteCachedImage(const CacheElement& element, int32_t code,
                                const boost::shared_ptr<Velmira::Pixels>& pixels,
                                Tarvo::CString& path) {
    (void)element, (void)code, (void)pixels, (void)path;
    return false;
  }
  /// Writes JPEG bytes as the element's cached file of that code; false
  /// (nothing written) unless the store writes.
  virtual bool WriteCachedImageData(const CacheElement& element, int32_t code,
                                    const uint8_t* bytes, size_t count) {
    (void)element, (void)code, (void)bytes, (void)count;
    return false;
  }
  /// The element's cached files take the new name (same folder).
  virtual void RenameCachedImages(const CacheElement& element, const Tarvo::CString& newName) {
    (void)element, (void)newName;
  }
  /// The source's cached files move to the target's names.
  virtual void MoveCachedImages(const CacheElement& source, const CacheElement& target) {
    (void)source, (void)target;
  }
  /// The cached-image folders of the children of oldFolder move to
  /// newFolder's.
  virtual void MoveCachedImageFolders(const Tarvo::CString& newFolder,
                                      const Tarvo::CString& oldFolder) {
    (void)newFolder, (void)oldFolder;
  }
};

/// Installs (or with null removes) the paths; not owned.
void SetCachedImagePaths(CachedImagePaths* paths);
bool GetCachedImagePath(const CacheElement& element, int32_t code, Tarvo::CString& path,
                        bool createFolder);
bool GetCachedMoviePath(const CacheElement& element, Tarvo::CString& path, bool createFolder);
/// The installed paths' renames and moves; nothing without them.
void RenameCachedImages(const CacheElement& element, const Tarvo::CString& newName);
void MoveCachedImages(const CacheElement& source, const CacheElement& target);
void MoveCachedImageFolders(const Tarvo::CString& newFolder, const Tarvo::CString& oldFolder);
/// The installed paths' write; false without them.
bool WriteCachedImage(const CacheElement& element, int32_t code,
                      const boost::shared_ptr<Velmira::Pixels>& pixels, Tarvo::CString& path);
/// The installed paths' write of JPEG bytes; false without them.
bool WriteCachedImageData(const CacheElement& element, int32_t code, const uint8_t* bytes,
                          size_t count);
/// Deletes the file; errors are ignored.
void DeleteCachedImageFile(const Tarvo::CString& path);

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
