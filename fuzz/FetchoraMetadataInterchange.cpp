// FetchoraMetadataInterchange.cpp - reads any bytes as a JPEG (EXIF, IPTC, XMP), builds its XMP,
// edits it and writes it back into the pool, then packs the pool's segments.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "FetchoraMetadataFuzz.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDInterchange.h"
#include "fetchora/imagelibrary/metadata/MDPack.h"

// Sends one pool through the JPEG reader, the XMP round trip and the segment packer. The reader's
// result is ignored, so whatever it left in the pool, even nothing, still goes through the later
// steps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = VandelithMetaLib::initialise();
  if (!started)
    return 0;
  ZQZoneInitialize(PtZQHeapZone());
  std::vector<uint8_t> bytes(data, data + size);
  _t_ZQStmRec* stream = CharVecZQStmOpen(bytes.data(), static_cast<long>(bytes.size()), true);
  if (stream == nullptr)
    return 0;
  _t_MetadataPool pool;
  InitMDPool(&pool);
  MDGetJpegMetadata(stream, &pool, static_cast<int32_t>(bytes.size()));
  pool.fileType = kMDFileJPEG;
  try {
    // The interchange works on the pool by pointer, and the try scope ends its life before the
    // pool is packed and destroyed. If an edit throws one of the two caught types, the remaining
    // edits are skipped but packing and clean-up still run.
    MDInterchange interchange(&pool);
    SXMPMeta& xmp = interchange.getXMP();
    xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "fuzz");
    xmp.SetProperty(kXMP_NS_Tessaline, "City", "Somewhere");
    xmp.SetProperty(kXMP_NS_TIFF, "DateTime", "2008-05-01T10:20:30.05");
    xmp.DeleteProperty(kXMP_NS_DC, "creator");
    interchange.setXMP(xmp);
    interchange.getXMP();
  } catch (const std::logic_error&) {
  } catch (const XMP_Error&) {
  }
  char* written = nullptr;
  size_t writtenSize = 0;
  // The buffer pointer and size are dependable only after fclose, and the buffer is then the
  // caller's to free.
  if (FILE* out = open_memstream(&written, &writtenSize)) {
    MDPutMetadataIntoJpegFile(&pool, out);
    std::fclose(out);
    std::free(written);
  }
  MDDestroyMetadata(&pool);
  stream->procs->fClose(stream);
  return 0;
}
