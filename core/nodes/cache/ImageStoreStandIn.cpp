//===- core/nodes/cache/ImageStoreStandIn.cpp - Cached image files --------===//

#include "core/nodes/cache/ImageStoreStandIn.h"

#include <filesystem>

#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/CoreJobsStandIn.h"
#include "formats/pixels/Pixels.h"

namespace KelvraCore {

using Tarvo::CString;

// Answers existence, loading and copying of cached images through GetCachedImagePath, whose bool
// result tells whether a source file can be used. Source look-ups pass false as the last argument;
// the copy target alone passes true.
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
  for (int32_t code : {kCachedThumbnail, kCachedPreview, kCachedFullsize}) {
    CString source, target;
    if (!GetCachedImagePath(from, code, source, false))
      continue;
    GetCachedImagePath(to, code, target, true);
    // An empty target path leaves nowhere to copy to, so this code is skipped and the loop goes on
    // to the next.
    if (target.IsEmpty())
      continue;
    std::error_code ignored;
    // With an error_code argument a file-system failure is reported instead of thrown, so one
    // failed copy does not stop the codes after it.
    std::filesystem::copy_file(source.UTF8String(), target.UTF8String(),
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

} // namespace KelvraCore
