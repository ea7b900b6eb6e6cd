//===- core/cache/CachedImageFiles.cpp - An element's cached images -===//

#include "core/cache/CachedImageFiles.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "formats/pixels/Pixels.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {
// Forwards requests about an element's cached files to the one installed CachedImagePaths, held in
// this atomic pointer. Each forwarder loads the pointer once into a local, so its null test and
// its call use the same object even when another thread swaps the pointer in between. The
// existence, loading and copying helpers go through GetCachedImagePath, so they find nothing while
// no paths are installed.
std::atomic<CachedImagePaths*> gImagePaths{nullptr};
} // namespace

void SetCachedImagePaths(CachedImagePaths* paths) { gImagePaths.store(paths); }

bool GetCachedImagePath(const CacheElement& element, int32_t code, CString& path,
                        bool createFolder) {
  // Cleared before the test, so a call without installed paths gives false and an empty path, not
  // the caller's old text.
  path.Clear();
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->GetCachedImagePath(element, code, path, createFolder);
}

bool GetCachedMoviePath(const CacheElement& element, CString& path, bool createFolder) {
  path.Clear();
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->GetCachedMoviePath(element, path, createFolder);
}

void RenameCachedImages(const CacheElement& element, const CString& newName) {
  if (CachedImagePaths* paths = gImagePaths.load())
    paths->RenameCachedImages(element, newName);
}

void MoveCachedImages(const CacheElement& source, const CacheElement& target) {
  if (CachedImagePaths* paths = gImagePaths.load())
    paths->MoveCachedImages(source, target);
}

void MoveCachedImageFolders(const CString& newFolder, const CString& oldFolder) {
  if (CachedImagePaths* paths = gImagePaths.load())
    paths->MoveCachedImageFolders(newFolder, oldFolder);
}

bool WriteCachedImage(const CacheElement& element, int32_t code,
                      const boost::shared_ptr<Velmira::Pixels>& pixels, CString& path) {
  path.Clear();
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->WriteCachedImage(element, code, pixels, path);
}

bool WriteCachedImageData(const CacheElement& element, int32_t code, const uint8_t* bytes,
                          size_t count) {
  CachedImagePaths* paths = gImagePaths.load();
  return paths && paths->WriteCachedImageData(element, code, bytes, count);
}

void DeleteCachedImageFile(const CString& path) {
  if (path.IsEmpty())
    return;
  (void)::unlink(path.UTF8String().c_str());
}

bool CachedImageExists(const CacheElement* element, int32_t code) {
  if (!element)
    return false;
  CString path;
  return GetCachedImagePath(*element, code, path, false);
}

boost::shared_ptr<Velmira::Pixels> LoadCachedImage(const CacheElement& element, int32_t code) {
  CString path;
  if (!GetCachedImagePath(element, code, path, false))
    return boost::shared_ptr<Velmira::Pixels>();
  return Velmira::Pixels::FromJPEGFile(path, 0);
}

void CopyCachedImages(const CacheElement& from, const CacheElement& to) {
  // The codes are 0, 1 and 3, so they are listed, not counted through.
  for (int32_t code : {kCachedThumbnail, kCachedPreview, kCachedFullsize}) {
    CString source, target;
    if (!GetCachedImagePath(from, code, source, false))
      continue;
    // The result is not tested: false only says that the target file does not exist yet, which is
    // no obstacle to a copy. An empty path is what rules the copy out.
    GetCachedImagePath(to, code, target, true);
    if (target.IsEmpty())
      continue;
    // With an error_code, copy_file reports file errors here instead of throwing, so a thumbnail
    // that fails to copy does not keep the preview and full-size files from their turn.
    std::error_code ignored;
    std::filesystem::copy_file(source.UTF8String(), target.UTF8String(),
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

} // namespace KelvraCore
