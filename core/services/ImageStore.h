//===- core/services/ImageStore.h - Cached rendition files ----------------===//
//
// ImageStore keeps the cached renditions of nodes as files below the cache
// folder (the folder registered as 'KVfd' by the node store when it opens):
//
//   256/<container>/<name>.jpg    thumbnails           kind 0, 'KVsp'
//   1024/<container>/<name>.jpg   previews             kind 1, 'KVlp'
//   1024/<container>/<name>.mov   movie renditions
//   full/<container>/<name>.jpg   full-size images     kind 3, 'KVfp'
//
// <container> is the first 8 characters of the parent's last segment (":"
// made "_") followed by the CRC-32 of the parent URI as 8 upper-case hex
// digits; items of the file-system root go into "root00000001". <name> is
// the element name made a leaf ("/" kept as ":"); a name that cannot be a
// leaf is refused, and every path is checked to lie inside its base folder.
// The store keeps no record of what it holds.
//
// The store cannot see the cache element (it lives in a layer above), so
// the element's name, parent path, parent hash and rendition pixels, and
// the full-size preference, come through ImageStoreElementCalls, which the
// cache layer installs at start-up. (The cache element's own operations
// keep their names there; GetCachedImagePath and TrashCachedImages of the
// older naming are GetImagePath and DeleteContainerFolders here.)
//
// Writes are atomic: a rendition is written to a temporary file in the
// same folder and renamed over the old file, so a failed write or encode
// answers false and leaves the earlier file byte for byte.
//
// Threads: any. The only shared mutable state is the folder-name memo,
// under its own mutex; the base paths change only in Initialize.
//
// The process has one image store, held here (GetImageStore): the core
// services, the node store and the node cache all reach it through that
// accessor. Start-up makes it once the node store has opened.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_IMAGESTORE_H
#define CORE_SERVICES_IMAGESTORE_H

#include <cstdint>
#include <string>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class CacheElement;

/// What the store asks of a cache element; installed once by the cache
/// layer before any store use. Null entries answer empty, 0 or false.
struct ImageStoreElementCalls {
  /// The name of the element's Immediate infoset.
  Tarvo::CString (*getName)(const CacheElement& element) = nullptr;
  /// The node URI without its last segment and trailing separator.
  Tarvo::CString (*getParentPath)(const CacheElement& element) = nullptr;
  /// ParentPathHash of the parent path, kept by the element.
  uint32_t (*getParentPathHash)(const CacheElement& element) = nullptr;
  /// The element's rendition of kind 0, 1 or 3, taken under its mutex.
  Velmira::PixelsPtr (*getPixels)(const CacheElement& element, int32_t kind) = nullptr;
  /// Whether full-size images are kept (the cache relay's preference).
  bool (*shouldPersistFullsize)() = nullptr;
};

const ImageStoreElementCalls& GetImageStoreElementCalls();
void SetImageStoreElementCalls(const ImageStoreElementCalls& calls);

/// The text of a Cache Directory Tagging file.
extern const char kCacheDirTagText[];
/// Makes folder (one level) and writes its CACHEDIR.TAG; 0 or a File
/// Manager code. An existing folder is left as it is and answers 0.
int16_t MakeTaggedCacheFolder(const std::string& folder);
/// Whether folder holds a CACHEDIR.TAG with the tag's signature.
bool IsTaggedCacheFolder(const std::string& folder);

class ImageStore {
public:
  enum Kind : int32_t { kThumbnail = 0, kPreview = 1, kFullsize = 3 };

  ImageStore() = default;
  virtual ~ImageStore() = default;
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  /// Finds the cache folder ('KVfd') and makes and registers the three
  /// base folders. Throws on failure.
  void Initialize();

  void GetFolderPaths(Tarvo::CString& thumbnails, Tarvo::CString& previews, Tarvo::CString& fullsize) const;
  /// The container folder of the element's images (memoised). False (path
  /// empty) when none can be named.
  bool GetElementFolder(const CacheElement& element, int32_t kind, Tarvo::CString& path) const;
  /// The container folder for the children of containerUri.
  bool GetContainerFolder(const Tarvo::CString& containerUri, int32_t kind, Tarvo::CString& path) const;

  /// The image file's path; true when it exists. When it does not and
  /// createFolder is set, the container folder is made (not the file).
  bool GetImagePath(const CacheElement& element, int32_t kind, Tarvo::CString& path, bool createFolder) const;
  bool HasImage(const CacheElement& element, int32_t kind) const;
  bool GetMoviePath(const CacheElement& element, Tarvo::CString& path, bool createFolder) const;
  bool GetImagePathForUri(const Tarvo::CString& itemUri, const Tarvo::CString& fileName, int32_t kind,
                          Tarvo::CString& path, bool createFolder) const;

  /// Replaces the element's image of kind with the bytes; false on any
  /// failure, the earlier file kept.
  bool WriteImageData(const CacheElement& element, int32_t kind, const void* bytes, uint64_t count,
                      Tarvo::CString* path);
  /// Writes the element's rendition of kind (encoded at quality 10 with its
  /// profile, or copied from the JPEG file it stands for).
  bool WritePixels(const CacheElement& element, int32_t kind, Tarvo::CString* path);
  /// A file-backed buffer of the cached file; empty when there is none.
  Velmira::PixelsPtr ReadPixels(const CacheElement& element, int32_t kind) const;

  /// Deletes the file when it lies inside a base folder; nothing reported.
  void DeleteImageFile(const Tarvo::CString& path) const;
  void RenameImages(const CacheElement& element, const Tarvo::CString& newName) const;
  void CopyImages(const CacheElement& source, const CacheElement& target) const;
  void MoveImages(const CacheElement& source, const CacheElement& target) const;
  void MoveContainerFolders(const Tarvo::CString& targetUri, const Tarvo::CString& sourceUri) const;
  void DeleteContainerFolders(const Tarvo::CString& containerUri) const;
  /// Deletes the three base folders (those that carry the cache tag) with
  /// everything in them, then initialises again.
  virtual void PurgeAll();

  /// CRC-32 of the URI's UTF-8 bytes (zlib, start value 0).
  static uint32_t ParentPathHash(const Tarvo::CString& uri);
  /// The container folder's name for parent path P and its hash; the root
  /// forms give "root00000001".
  static std::string ContainerName(const std::string& parentPath, uint32_t hash);

private:
  const std::string& BaseFolder(int32_t kind) const;
  bool ElementFolder(const CacheElement& element, int32_t kind, std::string& folder) const;
  bool ElementFile(const CacheElement& element, int32_t kind, const char* extension, std::string& folder,
                   std::string& leaf) const;
  bool FilePath(const std::string& folder, const std::string& leaf, bool createFolder, Tarvo::CString& path) const;
  bool Inside(const std::string& path) const;

  std::string fThumbnails; // each ends in "/"
  std::string fPreviews;
  std::string fFullsize;
};

/// The process's one image store. With create set and none yet, made and
/// initialised below the cache folder (registered when the node store
/// opens); absent for the rest of the run after a failed initialisation.
/// Without create, the one there is, if any. Any thread.
ImageStore* GetImageStore(bool create = false);
/// Hands out store (not owned) in place of the one made here, or none when
/// null; a later create makes one again. For tests.
void SetImageStore(ImageStore* store);

} // namespace KelvraCore

#endif
