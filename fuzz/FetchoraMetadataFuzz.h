// FetchoraMetadataFuzz.h - shared steps of the metadata library's fuzz targets.
//
// Every target reads its input into a pool and then walks the result as the
// rest of the program would: blank texts removed, every item and every text
// visited, the orientation and pool size taken, and a few properties set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/imagelibrary/metadata/MDReaders.h"
#include "fetchora/imagelibrary/metadata/MDStream.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

namespace mdfuzz {

inline void Walk(_t_MetadataPool* pool) {
  MDDeleteNullStrings(pool);
  size_t sum = 0;
  if (MDPropIter* iter = InitMDPropIter(pool)) {
    _t_MetadataItem* item;
    while (MDPropIterNext(iter, &item, 0) == 0) {
      sum += std::strlen(item->text);
      if (item->name != nullptr)
        sum += std::strlen(item->name);
      if (item->data != nullptr && item->length > 0)
        sum += item->data[item->length - 1];
      sum += static_cast<size_t>(GetIFDInt(item));
    }
    DestroyMDPropIter(iter);
  }
  if (MDPropIter* iter = InitMDTextIter(pool)) {
    _t_MetadataItem* item;
    while (MDTextIterNext(iter, &item) == 0)
      sum += std::strlen(item->text);
    DestroyMDTextIter(iter);
  }
  sum += static_cast<size_t>(MDGetOrientation(pool)) + static_cast<size_t>(GetPoolSize(pool));
  PutMDProp(pool, "tiff", "Orientation", "short", "1", 3);
  PutMDProp(pool, "exif", "DateTimeOriginal", "ascii", "2001:01:01 00:00:00", 3);
  PutMDProp(pool, "iptc", "Keywords", "ascii", "fuzz", 1);
  volatile size_t sink = sum;
  (void)sink;
}

// Reads `bytes` with `reader` and walks the pool.
inline void ReadAndWalk(const uint8_t* data, size_t size,
                        int (*reader)(_t_ZQStmRec*, _t_MetadataPool*, int32_t)) {
  ZQZoneInitialize(PtZQHeapZone());
  std::vector<uint8_t> bytes(data, data + size);
  _t_ZQStmRec* stream = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (stream == nullptr)
    return;
  _t_MetadataPool pool;
  InitMDPool(&pool);
  reader(stream, &pool, static_cast<int32_t>(bytes.size()));
  Walk(&pool);
  MDDestroyMetadata(&pool);
  stream->procs->fClose(stream);
}

} // namespace mdfuzz
