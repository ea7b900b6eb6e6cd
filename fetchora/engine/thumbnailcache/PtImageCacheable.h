// PtImageCacheable.h - the pictures that the object cache keeps for the image front end, their keys and factory.
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGECACHEABLE_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGECACHEABLE_H

#include "fetchora/engine/xqvcache/XqvCacheKey.h"
#include "fetchora/engine/xqvcache/XqvCacheable.h"
#include "fetchora/ptplatform/gui/PtPixmap.h"
#include "fetchora/shellbase/PtShellTypes.h"

#include <QString>

#include <string>

class Xqv;

// A picture in the cache; its encoded form is the picture as JPEG. Its type
// name is ObjectType, the empty string.
class PtImageCacheable : public XqvCacheable {
public:
  // An empty picture.
  explicit PtImageCacheable(const std::string& type);
  // The JPEG decoded into the picture; the buffer is the encoded form.
  PtImageCacheable(const std::string& type, const PtSmartPointer<XqvBuffer>& jpeg);

  static PtSmartPointer<PtImageCacheable> Create();
  static PtSmartPointer<PtImageCacheable> Create(const PtSmartPointer<XqvBuffer>& jpeg);

  // Row bytes (32-bit aligned) x rows x 3.
  int size() override;
  // True when the picture holds pixels.
  bool verify() override;
  // The picture as a new JPEG buffer, kept as the encoded form when keep.
  PtSmartPointer<XqvBuffer> encode(bool keep) override;

  const PtPixmap& picture() const { return picture_; }
  void setPicture(const PtPixmap& picture) { picture_ = picture; }

  //===-- Keys ---------------------------------------------------------------===//

  // "mediaId+width+height (quick)" without terminator; media 7 at 320 x 240,
  // not quick, gives the 13 bytes "7+320+240 (0)". Quick marks a picture taken
  // from a file's embedded thumbnail.
  static XqvCacheKey<32> CreatePrimaryKey(int mediaId, int width, int height, bool quick);
  // The 4 bytes of the media id, least significant first.
  static XqvCacheKey<16> CreateSecondaryKey(int mediaId);
  // The four numbers of a primary key; those that do not parse read 0.
  static void ParseKey(const XqvCacheKey<32>& key, int* mediaId, int* width, int* height, int* quick);

private:
  PtPixmap picture_;
};

// What a generation of a thumbnail needs: the cache, the file and its type.
struct PtCacheGenInfo {
  Xqv* cache = nullptr;
  QString path;
  ModelMediaType type = kMediaPicture;
};

// The generations under way, by primary key (guarded by g_genLock_).
class PtImageThumbnailGenerator {
public:
  // Stores the info under the key, replacing one there.
  static void InsertInfo(const XqvCacheKey<32>& key, const PtCacheGenInfo& info);
  static void RemoveInfo(const XqvCacheKey<32>& key);
  static bool FindInfo(const XqvCacheKey<32>& key, PtCacheGenInfo& info);
};

// Makes the pictures of a thumbnail cache: read back from the cache file,
// or generated from the media file that InsertInfo recorded for the key
// (its embedded thumbnail for a quick key, else the image fitted into the
// key's size). Only images are generated.
class PtImageCacheableFactory : public XqvCacheableFactory {
public:
  PtSmartPointer<XqvCacheable> generate(const XqvCacheKey<32>& key) override;
  PtSmartPointer<XqvCacheable> create(const XqvCacheKey<32>& key, const PtSmartPointer<XqvBuffer>& encoded) override;
  std::string type() override;
};

#endif
