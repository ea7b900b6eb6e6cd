// Metadata library: moving a pool's metadata blocks into the containers of another file type.
//
// EXIF, the ICC profile, a second EXIF block, the image resources, IPTC and
// XMP are cut out of the tree with their parsed contents and hung into the
// containers the target type uses; what remains of the old tree goes to a
// holding pool that the caller destroys after writing.
#pragma once

#include <cstdint>

struct _t_MetadataPool;
struct _t_MetadataItem;

constexpr int32_t kMDIccChunk = 32000;

// 0, -1 (unsupported target) or the status of a block that could not be
// placed (the conversion then stops; the caller must not write the pool).
int ConvertMDToFileType(_t_MetadataPool* pool, int32_t targetType, _t_MetadataPool* holding);
int MDDisconnect(_t_MetadataPool* pool, const char* ns, const char* name, const char* text,
                 _t_MetadataItem** out);
int MDDisconnect2(_t_MetadataItem** link, _t_MetadataItem* list, const char* ns, const char* name,
                  const char* text, _t_MetadataItem** out);
int MDReconnect(_t_MetadataPool* pool, _t_MetadataItem* holder, const char* ns, const char* name,
                const char* text);
int MDReconnectBuf(_t_MetadataPool* pool, uint8_t* bytes, int32_t length, int owned, const char* ns,
                   const char* name, const char* text);
int MDReconnectBuf2(_t_MetadataPool* pool, uint8_t* bytes, int32_t length, int owned, const char* ns,
                    const char* name, const char* text);
int MDMakeJpegTop(_t_MetadataPool* pool);
int MDMakeVqdTop(_t_MetadataPool* pool);
int MDMakeTiffTop();
