// PtPixelStream.cpp - format detection, the JPEG reader and writer, and the plug-in adapter reader.
#include "fetchora/imagelibrary/imaging/PtPixelStream.h"

#include "fetchora/dct/ZQDCT.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// Recognises image files by extension and leading bytes, then opens streams whose bytes are pixel
// rows. GetImageFileFormat stores its finding in the information record, and the two dispatchers
// choose a JPEG or TIFF opener by that record. JPEG rows come from and go to the DCT codec;
// plug-in formats are opened by path, and an adapter then serves the plug-in's finished image
// through the same stream interface. Detection has to run first, because the dispatchers and the
// plug-in opener use the format or extension it left in the record. The caller reads with
// PixelStreamRead and ends with ClosePixelStream, which frees what the opener attached.
const double qfactorTable[13] = {3.0, 2.4, 1.5, 1.3, 1.0, 0.76, 0.65, 0.5, 0.4, 0.25, 0.15, 0.075, 0.025};

// Walks the falling table and stops at the first entry not above qfactor. For example 1.2 fails
// against 3.0, 2.4, 1.5 and 1.3, then passes 1.0 at position 4, so the index is 5. Anything from
// 3.0 up gives 1, and a value below 0.025 gives 0.
int32_t JPEGQualityIndexForQFactor(float qfactor)
{
  const double q = static_cast<double>(qfactor);
  for (int i = 0; i < 13; ++i)
    if (q >= qfactorTable[i])
      return i + 1;
  return 0;
}

// An index of 0, which a record holds when no quality was found, still encodes, at 0.65.
float JPEGQFactorForQuality(int32_t quality)
{
  return static_cast<float>(quality >= 1 && quality <= 13 ? qfactorTable[quality - 1] : qfactorTable[6]);
}

//===-- Detection ------------------------------------------------------------------===//

uint32_t GetImageFileFormat(_t_ZQStmRec* stream, const char* extension, ImageInfoRec_t* info)
{
  uint8_t head[8] = {};
  size_t got = 0;
  if (stream) {
    got = ZQGuard(
        [&]() -> size_t {
          // The head is read from the start whatever the stream's position was, and the second
          // seek rewinds so that the opener sees the file from its first byte. A failed seek or a
          // raised exception counts as zero bytes read.
          if (stream->procs->fSeek(stream, 0, 0) == -1)
            return 0;
          const size_t n = stream->procs->fRead(head, 1, sizeof head, stream);
          stream->procs->fSeek(stream, 0, 0);
          return n;
        },
        [](int32_t, const char*) -> size_t { return 0; });
  }
  uint32_t format = 0;
  // A file shorter than 8 bytes gets format 0, even when a plug-in handles its extension, and the
  // record's extension fields then stay as they were.
  if (got >= sizeof head) {
    // The copies below stop one byte short of each field, so this clearing is what supplies the
    // final NUL. "heic" is kept as "hei" in the short field and whole in the long one.
    std::memset(info->extension, 0, sizeof info->extension);
    std::memset(info->longExtension, 0, sizeof info->longExtension);
    const std::string ext = extension ? extension : "";
    const int32_t type = MDUtilGetFileTypeFromFilename(("." + ext).c_str());
    // The plug-in test comes before the content tests, so for a plug-in extension the name decides
    // and the bytes are not looked at. The four excluded types skip it and go on to the content
    // tests.
    if (type != kMDFileJPEG && type != kMDFileTIFF && type != kMDFileVQD && type != kMDFileVUV &&
        VQASupportsExtension(ext.c_str())) {
      format = kPixFormatVQA;
      std::strncpy(info->extension, ext.c_str(), sizeof info->extension - 1);
      std::strncpy(info->longExtension, ext.c_str(), sizeof info->longExtension - 1);
    } else if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF && (head[3] & 0xC0) == 0xC0) {
      format = kPixFormatJPEG;
    } else if (std::memcmp(head, "II\x2A\x00", 4) == 0 || std::memcmp(head, "MM\x00\x2A", 4) == 0) {
      format = kPixFormatTIFF;
    }
  }
  info->format = format;
  return format;
}

//===-- Dispatch ---------------------------------------------------------------------===//

_t_ZQStmRec* OpenPixelRdStm(_t_ZQStmRec* stream, ImageInfoRec_t* info, int32_t reduction)
{
  info->layered = 0;
  if (info->format == kPixFormatJPEG)
    return OpenJPEGPixelRdStm(stream, info, reduction);
  if (info->format == kPixFormatTIFF)
    return OpenTIFFPixelRdStm(stream, info, reduction);
  return nullptr;
}

_t_ZQStmRec* OpenPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info)
{
  if (info->format == kPixFormatJPEG)
    return OpenJPEGPixelWrStm(stream, info);
  if (info->format == kPixFormatVQA)
    return OpenVQAPixelWrStm(stream, info);
  if (info->format == kPixFormatTIFF)
    return OpenTIFFPixelWrStm(stream, info);
  return nullptr;
}

// Copies what the buffer holds and calls the fill procedure when it is empty. A fill hands over
// its first byte as the return value and leaves the rest in the buffer, so that byte has to be
// stored separately or each refill would lose one.
size_t PixelStreamRead(void* buffer, size_t size, size_t count, _t_ZQStmRec* stm)
{
  if (size == 0 || count == 0 || !stm)
    return 0;
  // Keeps size * count from wrapping round to a small total.
  if (count > SIZE_MAX / size)
    count = SIZE_MAX / size;
  auto* dst = static_cast<uint8_t*>(buffer);
  const size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    if (stm->cnt > 0) {
      const size_t n = std::min(static_cast<size_t>(stm->cnt), total - done);
      std::memcpy(dst + done, stm->ptr, n);
      stm->ptr += n;
      stm->cnt -= static_cast<int32_t>(n);
      done += n;
    } else {
      if (stm->flags & kZQStmError)
        break;
      const int c = stm->procs->filBuf(stm);
      // The fill's byte is consumed only when the stream has a buffer now.
      if (stm->cnt < 0 || (stm->flags & kZQStmError))
        break;
      dst[done++] = static_cast<uint8_t>(c);
    }
  }
  // A trailing part of an item is copied and consumed but not counted: 10 bytes left with a size
  // of 3 return 3.
  return done / size;
}

// A null stream counts as closed, so callers may pass on an opener's result unchecked.
int ClosePixelStream(_t_ZQStmRec* stream)
{
  if (!stream)
    return 0;
  return ZQGuard([&] { return stream->procs->fClose(stream); }, [](int32_t, const char*) { return -1; });
}

//===-- JPEG -------------------------------------------------------------------------===//

_t_ZQStmRec* OpenJPEGPixelRdStm(_t_ZQStmRec* stream, ImageInfoRec_t* info, int32_t reduction, bool blueFirst)
{
  (void)reduction; // the decoder always gives full-size rows
  info->status = kPixStatusOK;
  if (!stream || !sysZQZone) {
    info->status = kPixStatusUnsupported;
    return nullptr;
  }
  DCTDecodeParams params{};
  params.ColorTransform = 1;
  params.BlueFirst = blueFirst ? 1 : 0;
  DCTDecodeResults results{};
  _t_ZQStmRec* decoder = ZQGuard([&] { return ZQDCTDOpen(stream, &params, &results, nullptr, nullptr); },
                                 [](int32_t, const char*) -> _t_ZQStmRec* { return nullptr; });
  if (decoder) {
    // The caller owns the marker list and caption the results hand out.
    DCTRawMarker* markers = results.comOpt.Markers;
    while (markers) {
      // The link is read before the node is freed, as it lives inside the node.
      DCTRawMarker* next = markers->next;
      sysZQZone->procs->free(sysZQZone, markers);
      markers = next;
    }
    if (results.comOpt.Caption)
      sysZQZone->procs->free(sysZQZone, results.comOpt.Caption);
  }
  // For these two encodings the scans are run to the end before any row is asked for. The loop
  // stops at the first non-zero result, and the error flag then tells a normal end from a failure.
  if (decoder && (results.comOpt.Encoding == 1 || results.comOpt.Encoding == 2)) {
    const bool ok = ZQGuard(
        [&] {
          while (ZQDCTDScan(decoder) == 0) {
          }
          return !(decoder->flags & kZQStmError);
        },
        [](int32_t, const char*) { return false; });
    if (!ok) {
      ClosePixelStream(decoder);
      decoder = nullptr;
    }
  }
  if (!decoder) {
    info->status = kPixStatusUnsupported;
    return nullptr;
  }
  const DCTCommonOptions& o = results.comOpt;
  info->width = o.Columns;
  info->height = o.Rows;
  info->channels = o.Colors;
  info->bytesPerChannel = 1;
  // A two-component image matches none of these and keeps the colour model already in the record.
  if (o.Colors == 1)
    info->colorModel = kPixModelGrey;
  else if (o.Colors == 3)
    info->colorModel = kPixModelRGB;
  else if (o.Colors == 4)
    info->colorModel = kPixModelCMYK;
  // An index of 0 leaves the record's earlier quality in place.
  if (const int32_t q = JPEGQualityIndexForQFactor(o.QFactor))
    info->quality = q;
  return decoder;
}

_t_ZQStmRec* OpenJPEGPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info)
{
  // The codec takes width and height as 16-bit values, so anything above 65535 is refused here
  // instead of being cut by the casts below.
  if (!stream || !sysZQZone || info->width <= 0 || info->height <= 0 || info->width > 65535 ||
      info->height > 65535 || info->channels < 1 || info->channels > 4)
    return nullptr;
  // The encoder reads its parameters while it opens (the frame headers are
  // written then), so they may live on this frame.
  DCTEncodeParams params{};
  params.comOpt.QFactor = JPEGQFactorForQuality(info->quality);
  params.comOpt.Columns = static_cast<uint16_t>(info->width);
  params.comOpt.Rows = static_cast<uint16_t>(info->height);
  params.comOpt.Colors = info->channels;
  params.comOpt.ColorTransform = info->colorModel == kPixModelCMYK ? 2 : 1;
  params.comOpt.Encoding = 0;
  // Equal sampling factors store every component at full resolution, with no chroma subsampling.
  for (int i = 0; i < 4; ++i)
    params.comOpt.HSamples[i] = params.comOpt.VSamples[i] = 1;
  params.NoRestart = 1;
  return ZQGuard([&] { return ZQDCTEOpen(stream, &params, nullptr, nullptr); },
                 [](int32_t, const char*) -> _t_ZQStmRec* { return nullptr; });
}

//===-- The plug-in adapter --------------------------------------------------------------===//

void getVQADImageData(VQADImage* image, const uint8_t** data)
{
  if (auto proc = VQPluginSupport::proc<VQADGetVQADImageDataProc>("VQPlugin_VQADGetVQADImageData"))
    proc(image, data);
}

void releaseVQADImage(VQADImage* image)
{
  if (auto proc = VQPluginSupport::proc<VQADReleaseVQADImageProc>("VQPlugin_VQADReleaseVQADImage"))
    proc(image);
}

// Leaves both outputs untouched when the entry is missing; the opener starts them at 0, which its
// size check then refuses.
void getVQADImageSize(VQADImage* image, int32_t* width, int32_t* height)
{
  if (auto proc = VQPluginSupport::proc<VQADGetVQADImageSizeProc>("VQPlugin_VQADGetVQADImageSize"))
    proc(image, width, height);
}

int32_t getVQADImageBytesPerPixel(VQADImage* image)
{
  auto proc = VQPluginSupport::proc<VQADGetVQADImageIntProc>("VQPlugin_VQADGetVQADImageBytesPerPixel");
  return proc ? proc(image) : 0;
}

int32_t getVQADImageChannels(VQADImage* image)
{
  auto proc = VQPluginSupport::proc<VQADGetVQADImageIntProc>("VQPlugin_VQADGetVQADImageChannels");
  return proc ? proc(image) : 0;
}

int32_t getVQADImageRowBytes(VQADImage* image)
{
  auto proc = VQPluginSupport::proc<VQADGetVQADImageIntProc>("VQPlugin_VQADGetVQADImageRowBytes");
  return proc ? proc(image) : 0;
}

namespace {

constexpr int32_t kAdapterBufferSize = 4096;

// State of one open plug-in image. It owns the image from the moment the opener stores it until
// AdapterClose releases it.
struct AdapterClient {
  VQADImage* image = nullptr;
  int32_t bufferSize = kAdapterBufferSize;
  int64_t position = 0;     // in the unpadded pixel rows
  int64_t total = 0;        // rowBytes x height
  int64_t rowBytes = 0;     // the library's row length
  int64_t pixelRowBytes = 0; // what the stream yields per row
  uint8_t buffer[kAdapterBufferSize];
};

AdapterClient* Adapter(_t_ZQStmRec* stm)
{
  return static_cast<AdapterClient*>(stm->clientData);
}

// The image rows without their padding, 4096 bytes at a time.
int AdapterFill(_t_ZQStmRec* stm)
{
  AdapterClient* a = Adapter(stm);
  // The data pointer is asked for again on each fill and not kept in the client.
  const uint8_t* data = nullptr;
  getVQADImageData(a->image, &data);
  if (!data) {
    stm->cnt = -1;
    stm->flags |= kZQStmError;
    return -1;
  }
  int32_t copied = 0;
  while (copied < a->bufferSize && a->position < a->total) {
    // Turns the unpadded position into a place in the padded image. With 300 pixel bytes in rows
    // of 304, position 650 is row 2, column 50, read from offset 2 * 304 + 50 = 658, and at most
    // 250 bytes are taken before the next row. The divisor is never 0, because the opener requires
    // a positive width and channel count.
    const int64_t row = a->position / a->pixelRowBytes, column = a->position % a->pixelRowBytes;
    const int64_t n = std::min<int64_t>(a->pixelRowBytes - column, a->bufferSize - copied);
    std::memcpy(a->buffer + copied, data + row * a->rowBytes + column, static_cast<size_t>(n));
    copied += static_cast<int32_t>(n);
    a->position += n;
  }
  stm->base = a->buffer;
  // Nothing was copied, so the position has reached the total; the negative count is what
  // PixelStreamRead takes as the end.
  if (copied == 0) {
    stm->cnt = -1;
    stm->flags |= kZQStmEOF;
    return -1;
  }
  // The first byte goes out as the return value, so the buffer is offered from its second byte on.
  stm->ptr = a->buffer + 1;
  stm->cnt = copied - 1;
  return static_cast<signed char>(a->buffer[0]);
}

// Runs through the stream's fClose. The client is fetched before the stream record is destroyed,
// since the record holds the only pointer to it.
int AdapterClose(_t_ZQStmRec* stm)
{
  AdapterClient* a = Adapter(stm);
  if (a) {
    if (a->image)
      releaseVQADImage(a->image);
    delete a;
  }
  ZQStmDestroy(stm);
  return 0;
}

// Shared by the operations this stream refuses. The flag stays set, so PixelStreamRead still hands
// out bytes already buffered but asks for no further fill.
int ErrorFlag(_t_ZQStmRec* stm)
{
  stm->flags |= kZQStmError;
  return -1;
}

int UnGetError(int, _t_ZQStmRec* stm)
{
  return ErrorFlag(stm);
}

long AvailError(_t_ZQStmRec* stm)
{
  return ErrorFlag(stm);
}

char* MapError(_t_ZQStmRec* stm, long, long)
{
  ErrorFlag(stm);
  return nullptr;
}

int FlushNothing(_t_ZQStmRec*)
{
  return 0;
}

// The entries are positional and must keep the order of ZQStmProcs. Bulk reads use
// PixelStreamRead, which comes back to AdapterFill through the same table.
const ZQStmProcs stmProcs = {
    AdapterFill, ZQStmFlsBufErr, PixelStreamRead, ZQStmFReadWriteErr, UnGetError, FlushNothing, AdapterClose,
    AvailError,  ZQStmErr,       ZQStmErr,        ZQStmFSeekErr,      ZQStmErrLong, MapError,   nullptr,
};

} // namespace

_t_ZQStmRec* OpenVQAPixelRdStm(const char* path, const char16_t* path16, _t_ZQStmRec*, ImageInfoRec_t* info,
                               int32_t)
{
  info->status = kPixStatusOK;
  if (!VQPluginSupport::entry("VQPlugin_VQADFindReader")) {
    info->status = kPixStatusNoPlugin;
    return nullptr;
  }
  // The long form comes first because the short one holds just three characters, which would not
  // match a reader registered for "heic".
  const char* extension = info->longExtension[0] ? info->longExtension : info->extension;
  VQADReader* reader = VQPluginSupport::findReader(QString::fromUtf8(extension));
  if (!reader) {
    info->status = kPixStatusNoPlugin;
    return nullptr;
  }
  auto read = VQPluginSupport::proc<VQADFFReadProc>("VQPlugin_VQADFFRead");
  if (!read) {
    info->status = kPixStatusNoPlugin;
    return nullptr;
  }
  VQADImage* image = nullptr;
  // The read can report failure and still have set an image, which then has to be released here.
  if (read(reader, path, path16, &image) != 1 || !image) {
    info->status = kPixStatusUnsupported;
    if (image)
      releaseVQADImage(image);
    return nullptr;
  }
  int32_t width = 0, height = 0;
  getVQADImageSize(image, &width, &height);
  const int32_t channels = getVQADImageChannels(image);
  const int32_t bytesPerPixel = getVQADImageBytesPerPixel(image);
  const int64_t rowBytes = getVQADImageRowBytes(image);
  // The record keeps 16-bit sizes: larger images would read as misaligned
  // rows. Only 8-bit grey, RGB and RGB with a fourth byte are read, and rows
  // must hold their pixels.
  const bool fits = width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
                    (channels == 1 || channels == 3 || channels == 4) && bytesPerPixel == channels &&
                    rowBytes >= int64_t(width) * bytesPerPixel && rowBytes * height <= (int64_t(1) << 34);
  // The stream is made only for an image that passed the checks, so a refused layout and a failed
  // allocation share the clean-up below.
  _t_ZQStmRec* stm = fits && sysZQZone ? ZQStmCreateInZone(&stmProcs, sysZQZone, 0) : nullptr;
  auto* client = stm ? new (std::nothrow) AdapterClient : nullptr;
  if (!client) {
    info->status = kPixStatusUnsupported;
    releaseVQADImage(image);
    // The client is not attached yet, so the bare record is destroyed directly and not closed
    // through AdapterClose.
    if (stm)
      ZQStmDestroy(stm);
    return nullptr;
  }
  client->image = image;
  client->rowBytes = rowBytes;
  client->pixelRowBytes = int64_t(width) * bytesPerPixel;
  client->total = client->pixelRowBytes * height;
  stm->clientData = client;
  stm->flags = kZQStmReadable;
  stm->base = stm->ptr = client->buffer;
  // With a count of 0 the first read goes straight to AdapterFill.
  stm->cnt = 0;
  info->width = static_cast<uint16_t>(width);
  info->height = static_cast<uint16_t>(height);
  info->channels = static_cast<uint8_t>(channels);
  info->bytesPerChannel = static_cast<uint8_t>(bytesPerPixel / channels);
  info->colorModel = channels == 1 ? kPixModelGrey : kPixModelRGB;
  return stm;
}

_t_ZQStmRec* OpenVQAPixelWrStm(_t_ZQStmRec*, ImageInfoRec_t*)
{
  return nullptr;
}

// VQASupportsExtension lives with the plug-in support library (VQPluginSupport.cpp).
