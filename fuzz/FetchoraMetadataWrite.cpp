// FetchoraMetadataWrite.cpp - reads any bytes as a JPEG, TIFF or document, marks every item
// modified, writes the file anew and reads the result back.
#include <cstdio>
#include <cstdlib>

#include "FetchoraMetadataFuzz.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDPack.h"

namespace {

// Walks siblings in the loop and children by recursion, so stack depth follows the nesting and not
// the list length. A null root or child ends at once.
void MarkAll(_t_MetadataItem* item) {
  for (; item != nullptr; item = item->next) {
    item->flags |= kMDModified;
    MarkAll(item->child);
  }
}

// The default branch serves both kMDFileVQD and kMDFileVUV, the only other types the caller lets
// through.
int ReadAs(int32_t type, _t_ZQStmRec* stream, _t_MetadataPool* pool, int32_t size) {
  switch (type) {
  case kMDFileJPEG: return MDGetJpegMetadata(stream, pool, size);
  case kMDFileTIFF: return MDGetTiffMetadata(stream, pool, size);
  default: return MDGetVqdMetadata(stream, pool, size);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZQZoneInitialize(PtZQHeapZone());
  std::vector<uint8_t> bytes(data, data + size);
  _t_ZQStmRec* stream = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (stream == nullptr)
    return 0;
  const int32_t type = MDGetFileType(stream);
  if (type != kMDFileJPEG && type != kMDFileTIFF && type != kMDFileVQD && type != kMDFileVUV) {
    stream->procs->fClose(stream);
    return 0;
  }
  _t_MetadataPool pool;
  InitMDPool(&pool);
  ReadAs(type, stream, &pool, static_cast<int32_t>(bytes.size()));
  pool.fileType = type;
  MarkAll(pool.root);
  char* written = nullptr;
  size_t writtenSize = 0;
  FILE* out = open_memstream(&written, &writtenSize);
  if (out != nullptr) {
    // The writer takes the source stream as well as the pool, so both stay open until it is done.
    const int status = MDPutMetadataIntoFileCopyFile(stream, &pool, out, nullptr);
    std::fclose(out);
    // Only a successful, non-empty result is read back. The limit of 2^30 bytes keeps the size
    // within int32_t for the cast below.
    if (status == 0 && writtenSize > 0 && writtenSize < (1u << 30)) {
      _t_ZQStmRec* back = CharVecZQStmOpen(written, static_cast<long>(writtenSize), true);
      if (back != nullptr) {
        _t_MetadataPool again;
        InitMDPool(&again);
        ReadAs(type, back, &again, static_cast<int32_t>(writtenSize));
        mdfuzz::Walk(&again);
        MDDestroyMetadata(&again);
        // The second stream was opened on the written buffer, so it is closed before that buffer
        // is freed.
        back->procs->fClose(back);
      }
    }
    std::free(written);
  }
  MDDestroyMetadata(&pool);
  stream->procs->fClose(stream);
  return 0;
}
