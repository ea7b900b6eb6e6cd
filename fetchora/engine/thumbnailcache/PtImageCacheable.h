// PtImageCacheable.h - the pictures that the object cache keeps for the image front end, and their keys.
#ifndef FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGECACHEABLE_H
#define FETCHORA_ENGINE_THUMBNAILCACHE_PTIMAGECACHEABLE_H

#include "fetchora/engine/xqvcache/XqvCacheKey.h"

class PtImageCacheable {
public:
  //===-- Keys ---------------------------------------------------------------===//

  // "mediaId+width+height (quick)" without terminator; media 7 at 320 x 240,
  // not quick, gives the 13 bytes "7+320+240 (0)". Quick marks a picture taken
  // from a file's embedded thumbnail.
  static XqvCacheKey<32> CreatePrimaryKey(int mediaId, int width, int height, bool quick);
  // The 4 bytes of the media id, least significant first.
  static XqvCacheKey<16> CreateSecondaryKey(int mediaId);
  // The four numbers of a primary key; those that do not parse read 0.
  static void ParseKey(const XqvCacheKey<32>& key, int* mediaId, int* width, int* height, int* quick);
};

#endif
