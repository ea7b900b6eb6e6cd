// Metadata library: the readers of whole files, one per file type.
//
// Each reader fills the pool's summary fields and, where the format has
// them, its item tree. The caller owns the stream and passes the file's size
// (MDGetFileSize); the pool keeps a file cache on the stream, so the stream
// stays open until the pool is destroyed.
#pragma once

#include <cstdint>

struct _t_ZQStmRec;
struct _t_MetadataPool;

// 0, -2 (no file cache) or -6 (no usable frame header or quantisation table;
// what was parsed stays in the pool).
int MDGetJpegMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
// 0 or -2.
int MDGetTiffMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
// The image editor's documents: 0, -2 or -6.
int MDGetVqdMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
// Headers only, read from the stream's position: 0 or -6.
int MDGetPngMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
int MDGetBmpMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
int MDGetGifMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
// PDF files are accepted and yield no metadata: 0.
int MDGetPdfMetadata(_t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t fileSize);
