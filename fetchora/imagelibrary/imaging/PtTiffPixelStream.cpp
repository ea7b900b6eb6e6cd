// PtTiffPixelStream.cpp - TIFF pixel reader and writer over libtiff's client procedures.
//
// The library reads and writes through the support-layer stream it is given.
// Its warnings and errors go to handlers set per handle (TIFFOpenOptions),
// which drop them: loads run on several threads, and nothing process-wide
// is touched.
#include "fetchora/imagelibrary/imaging/PtPixelStream.h"

#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStream.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Turns TIFF files into streams of 8-bit pixel rows and pixel rows into TIFF files, with libtiff
// doing its input and output through a support-layer stream. The opener reads the tags, refuses
// layouts the converter can't handle and sizes one buffer; each TiffFill then decodes one strip or
// one row of tiles into it and converts the samples in place. The writer collects one row at a
// time, which TiffFlush stores when the next row begins and TiffClose stores for the last one. All
// of them share the TiffClient attached to the stream, which must be closed while the source
// stream is still open.
struct TiffClient {
  int32_t writing = 0;
  TIFF* tiff = nullptr;
  // Reading: one converted strip or row of tiles. Writing: one row.
  int64_t bufferSize = 0;
  int32_t rowCounter = 0;      // writing: the next scan line
  int64_t rowBytes = 0;        // width x samples x (2 above 8 bits)
  int64_t rawRowBytes = 0;     // a decoded row as the library gives it (packed for 1 bit)
  uint32_t strip = 0;          // the next strip, or row of tiles
  int64_t stripBytes = 0;
  uint32_t stripCount = 0;
  uint32_t rowsPerStrip = 0;   // or the tile height
  uint32_t height = 0;
  int32_t tiled = 0;
  int64_t tileSize = 0;
  int64_t tileRowBytes = 0;
  uint32_t tilesAcross = 0;
  // Holds one decoded tile with its padding before the part inside the image is copied out; stays
  // empty for striped files.
  std::vector<uint8_t> tileBuffer;
  int32_t invert = 0;          // writing: CMYK rows are stored inverted
  uint16_t samples = 0;
  // Set when the first extra sample is associated alpha; TiffFill then moves alpha to the front of
  // each RGB pixel instead of dropping it.
  uint8_t associatedAlpha = 0;
  uint16_t bits = 0;
  uint16_t photometric = 0;
  uint32_t width = 0;
  uint32_t mapCount = 0;
  // The three map columns point into libtiff's own memory and are valid only until the handle is
  // closed.
  const uint16_t* red = nullptr;
  const uint16_t* green = nullptr;
  const uint16_t* blue = nullptr;
  // Conversions run in place here, so it is sized for the larger of the decoded and the converted
  // rows.
  std::vector<uint8_t> buffer;
};

TiffClient* Client(_t_ZQStmRec* stm)
{
  return static_cast<TiffClient*>(stm->clientData);
}

//===-- The library's client procedures over a support-layer stream ---------------===//

_t_ZQStmRec* Source(thandle_t handle)
{
  return static_cast<_t_ZQStmRec*>(handle);
}

// The guard turns a raised exception into a plain result, as in the other procedures here, so that
// none unwinds through libtiff's C code.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
  _t_ZQStmRec* s = Source(handle);
  if (!(s->flags & kZQStmReadable) || size <= 0)
    return 0;
  return ZQGuard([&] { return static_cast<tmsize_t>(s->procs->fRead(buffer, 1, static_cast<size_t>(size), s)); },
                 [](int32_t, const char*) -> tmsize_t { return 0; });
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
  _t_ZQStmRec* s = Source(handle);
  if (size < 0)
    return -1;
  return ZQGuard(
      [&]() -> tmsize_t {
        const size_t n = s->procs->fWrite(buffer, 1, static_cast<size_t>(size), s);
        s->procs->fFlush(s);
        return static_cast<tmsize_t>(n);
      },
      [](int32_t, const char*) -> tmsize_t { return -1; });
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
  _t_ZQStmRec* s = Source(handle);
  // The stream takes its offset as a long, which has 32 bits on some platforms, so larger offsets
  // are refused instead of being cut.
  if (offset > static_cast<toff_t>(INT32_MAX))
    return 0;
  return ZQGuard(
      [&]() -> toff_t {
        if (s->procs->fSeek(s, static_cast<long>(offset), whence) == -1)
          return 0;
        const long at = s->procs->fTell(s);
        return at < 0 ? 0 : static_cast<toff_t>(at);
      },
      [](int32_t, const char*) -> toff_t { return 0; });
}

// Flushes but does not close: the source stream belongs to the caller and outlives the TIFF
// handle.
int CloseProc(thandle_t handle)
{
  _t_ZQStmRec* s = Source(handle);
  ZQGuard([&] { s->procs->fFlush(s); }, [](int32_t, const char*) {});
  return 0;
}

toff_t SizeProc(thandle_t handle)
{
  _t_ZQStmRec* s = Source(handle);
  return ZQGuard(
      [&]() -> toff_t {
        // The position is remembered and restored, so asking for the size does not move the
        // stream.
        const long at = s->procs->fTell(s);
        if (at < 0 || s->procs->fSeek(s, 0, 2) == -1)
          return 0;
        const long end = s->procs->fTell(s);
        s->procs->fSeek(s, at, 0);
        return end < 0 ? 0 : static_cast<toff_t>(end);
      },
      [](int32_t, const char*) -> toff_t { return 0; });
}

// A result of 0 tells libtiff that the file can't be mapped, so it uses the read and seek
// procedures.
int MapProc(thandle_t, void**, toff_t*)
{
  return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
  return 1; // handled: no process-wide handler sees it
}

// The options are needed only during the open call and are freed whether or not it succeeded. The
// memory cap holds for single allocations inside libtiff, matching the limit used for this
// reader's own buffers.
TIFF* Open(_t_ZQStmRec* stream, const char* mode)
{
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options)
    return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, &Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kPixMaxBufferBytes);
  TIFF* tiff = TIFFClientOpenExt("", mode, stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                 UnmapProc, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

//===-- Reading ---------------------------------------------------------------------===//

int TiffPixelStreamErrorFlag(_t_ZQStmRec* stm)
{
  stm->flags |= kZQStmError;
  return -1;
}

int TiffPixelStreamUnGetError(int, _t_ZQStmRec* stm)
{
  return TiffPixelStreamErrorFlag(stm);
}

long TiffPixelStreamAvailError(_t_ZQStmRec* stm)
{
  return TiffPixelStreamErrorFlag(stm);
}

char* TiffPixelStreamMapError(_t_ZQStmRec* stm, long, long)
{
  TiffPixelStreamErrorFlag(stm);
  return nullptr;
}

int TiffPixelStreamFlushNothing(_t_ZQStmRec*)
{
  return 0;
}

// Decodes the next strip, or row of tiles, into the buffer's first rows
// (rawRowBytes each); false on a failed read.
bool ReadChunk(TiffClient* t, uint32_t rows)
{
  uint8_t* buffer = t->buffer.data();
  if (!t->tiled) {
    // A strip that decodes short still counts as read; the bytes it did not reach keep the 255
    // that TiffFill put there.
    const tmsize_t got = TIFFReadEncodedStrip(t->tiff, t->strip, buffer, static_cast<tmsize_t>(t->bufferSize));
    return got > 0;
  }
  for (uint32_t across = 0; across < t->tilesAcross; ++across) {
    const int64_t column = int64_t(across) * t->tileRowBytes;
    // Clips the last tile to the row. With 1000-byte rows and 384-byte tile rows, the tiles start
    // at 0, 384 and 768, and the third gives 232 bytes.
    const int64_t bytes = std::min(t->tileRowBytes, t->rawRowBytes - column);
    if (bytes <= 0)
      break;
    // Tiles are numbered across, then down: with three across, the third row of tiles starts at
    // tile 6.
    const uint32_t tile = t->strip * t->tilesAcross + across;
    const tmsize_t got = TIFFReadEncodedTile(t->tiff, tile, t->tileBuffer.data(), static_cast<tmsize_t>(t->tileSize));
    if (got <= 0)
      return false;
    // Only rows inside the image are copied, which leaves out the padding below it in the last row
    // of tiles.
    for (uint32_t r = 0; r < rows; ++r)
      std::memcpy(buffer + int64_t(r) * t->rawRowBytes + column, t->tileBuffer.data() + int64_t(r) * t->tileRowBytes,
                  static_cast<size_t>(bytes));
  }
  return true;
}

// Produces one strip or row of tiles per call. The order of the steps matters: samples are first
// brought to 8 bits, then extra samples are dropped or alpha moved, then values are inverted or
// looked up, and the later steps count on one byte per sample.
int TiffFill(_t_ZQStmRec* stm)
{
  TiffClient* t = Client(stm);
  if (t->strip >= t->stripCount) {
    stm->cnt = -1;
    stm->flags |= kZQStmEOF;
    return -1;
  }
  uint8_t* b = t->buffer.data();
  std::memset(b, 255, t->buffer.size());
  const uint32_t first = t->strip * t->rowsPerStrip;
  // The last chunk may be short: a height of 100 in strips of 32 gives the fourth strip first = 96
  // and 4 rows.
  const uint32_t rows = std::min(t->rowsPerStrip, t->height - first);
  if (!ReadChunk(t, rows)) {
    stm->cnt = -1;
    return TiffPixelStreamErrorFlag(stm);
  }
  const int64_t w = t->width, s = t->samples;
  int64_t rowBytes = t->rowBytes;

  // Depth: the top byte of 16-bit samples; 1-bit rows spread from the end.
  if (t->bits == 16) {
    // Sample i is read at byte 2i and written at byte i, so going forward never overwrites a
    // sample still to be read. libtiff delivers 16-bit samples in the host's byte order, so the
    // shift finds the top byte on any machine: 0xABCD becomes 0xAB.
    const int64_t n = int64_t(rows) * rowBytes / 2;
    const auto* wide = reinterpret_cast<const uint16_t*>(b);
    for (int64_t i = 0; i < n; ++i) {
      uint16_t v;
      std::memcpy(&v, wide + i, 2);
      b[i] = static_cast<uint8_t>(v >> 8);
    }
    rowBytes /= 2;
  } else if (t->bits == 1) {
    // Ten pixels take 2 packed bytes but 10 spread ones, so the work runs from the last row and
    // last pixel back; going forward would overwrite bits not yet read. Pixel 9 is bit 0x40 of
    // packed byte 1.
    for (int64_t r = rows - 1; r >= 0; --r) {
      const uint8_t* packed = b + r * t->rawRowBytes;
      uint8_t* out = b + r * rowBytes;
      for (int64_t x = w - 1; x >= 0; --x)
        out[x] = (packed[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
  }

  const bool rgb = t->photometric == PHOTOMETRIC_RGB;
  const bool separated = t->photometric == PHOTOMETRIC_SEPARATED;
  const int64_t pixels = w * rows;
  int64_t produced = int64_t(rows) * rowBytes;
  // Layout.
  if (rgb && s >= 4 && !t->associatedAlpha) {
    // Keeps red, green and blue and drops the rest. Source and target can overlap, as with bytes 4
    // to 6 moving to 3 to 5 for the second RGBA pixel, hence memmove.
    for (int64_t i = 0; i < pixels; ++i)
      std::memmove(b + 3 * i, b + s * i, 3);
    produced = pixels * 3;
  } else if (separated && s > 4) {
    // Keeps the first four inks and drops any further samples.
    for (int64_t i = 0; i < pixels; ++i)
      std::memmove(b + 4 * i, b + s * i, 4);
    produced = pixels * 4;
  } else if (rgb && s > 4 && t->associatedAlpha) {
    for (int64_t i = 0; i < pixels; ++i) {
      // The pixel is collected in a local first, because its target range can overlap the samples
      // being read.
      const uint8_t p[4] = {b[s * i + 3], b[s * i], b[s * i + 1], b[s * i + 2]};
      std::memcpy(b + 4 * i, p, 4);
    }
    produced = pixels * 4;
  }
  // With exactly four samples the size stays the same, so each pixel is rotated in place from RGBA
  // to ARGB, the order the opener announced.
  if (rgb && s == 4 && t->associatedAlpha) {
    for (int64_t i = 0; i < pixels; ++i) {
      uint8_t* p = b + 4 * i;
      const uint8_t a = p[3];
      p[3] = p[2], p[2] = p[1], p[1] = p[0], p[0] = a;
    }
  }
  // In the file 0 means no ink, or white for this grey kind, while the stream's pixels use 255 for
  // both.
  if ((separated && s > 3) || t->photometric == PHOTOMETRIC_MINISWHITE) {
    for (int64_t i = 0; i < produced; ++i)
      b[i] = static_cast<uint8_t>(255 - b[i]);
  }
  if (t->photometric == PHOTOMETRIC_PALETTE) {
    // Each index byte grows to three, so the loop runs backwards: pixel i is written from byte 3i,
    // which never lies before an index still to be read. The opener made the buffer three times as
    // large for this.
    for (int64_t i = pixels - 1; i >= 0; --i) {
      // A 1-bit image's spread samples 0 and 255 index a two-entry map.
      uint32_t index = b[i];
      if (t->bits == 1)
        index = index ? 1 : 0;
      index = std::min(index, t->mapCount - 1);
      // Colour map entries have 16 bits; the high byte is kept.
      b[3 * i] = static_cast<uint8_t>(t->red[index] >> 8);
      b[3 * i + 1] = static_cast<uint8_t>(t->green[index] >> 8);
      b[3 * i + 2] = static_cast<uint8_t>(t->blue[index] >> 8);
    }
    produced = pixels * 3;
  }

  // Moves on only after a successful decode; a failed one returned earlier with the strip number
  // unchanged.
  ++t->strip;
  stm->base = b;
  stm->ptr = b + 1;
  // Fits 32 bits because the buffer is capped at 2^28 bytes. One is taken off for the byte
  // returned below.
  stm->cnt = static_cast<int32_t>(produced - 1);
  return static_cast<signed char>(b[0]);
}

int TiffClose(_t_ZQStmRec* stm);

int TiffFlush(int c, _t_ZQStmRec* stm);

// Readers and writers share this table, and TiffFlush uses the writing field to refuse output on a
// reader.
const ZQStmProcs tiffStmProcs = {
    TiffFill,  TiffFlush, PixelStreamRead, ZQStmFWrite,   TiffPixelStreamUnGetError, TiffPixelStreamFlushNothing, TiffClose,
    TiffPixelStreamAvailError, ZQStmErr, ZQStmErr,        ZQStmFSeekErr, ZQStmErrLong, TiffPixelStreamMapError,   nullptr,
};

// Writing: the row is full; store it and start the next one with c.
int TiffFlush(int c, _t_ZQStmRec* stm)
{
  TiffClient* t = Client(stm);
  if (!t->writing)
    return TiffPixelStreamErrorFlag(stm);
  uint8_t* row = t->buffer.data();
  // Inverting in place is fine because the next row overwrites the buffer.
  if (t->invert)
    for (int64_t i = 0; i < t->rowBytes; ++i)
      row[i] = static_cast<uint8_t>(255 - row[i]);
  if (TIFFWriteScanline(t->tiff, row, static_cast<uint32_t>(t->rowCounter), 0) != 1)
    return TiffPixelStreamErrorFlag(stm);
  ++t->rowCounter;
  row[0] = static_cast<uint8_t>(c);
  stm->ptr = row + 1;
  stm->cnt = static_cast<int32_t>(t->rowBytes - 1);
  // The mask keeps a byte of 255 from coming back as -1, the failure value.
  return c & 0xFF;
}

// A full row is stored only when the next byte arrives, so the last row is still waiting here.
// With 6-byte rows and 12 bytes written, byte 7 stores row 0 and the close stores row 1. A row
// that is only partly filled is not written.
int TiffClose(_t_ZQStmRec* stm)
{
  TiffClient* t = Client(stm);
  int result = 0;
  if (t) {
    if (t->writing && stm->cnt == 0 && stm->ptr == t->buffer.data() + t->rowBytes) {
      uint8_t* row = t->buffer.data();
      if (t->invert)
        for (int64_t i = 0; i < t->rowBytes; ++i)
          row[i] = static_cast<uint8_t>(255 - row[i]);
      if (TIFFWriteScanline(t->tiff, row, static_cast<uint32_t>(t->rowCounter), 0) != 1)
        result = -1;
    }
    // On a writer this is where libtiff writes its directory, through the source stream, so it
    // must come after the last scan line. The client has no destructor that would close the
    // handle.
    if (t->tiff)
      TIFFClose(t->tiff);
    delete t;
  }
  ZQStmDestroy(stm);
  return result;
}

_t_ZQStmRec* Fail(ImageInfoRec_t* info, int32_t status, TIFF* tiff)
{
  info->status = status;
  if (tiff)
    TIFFClose(tiff);
  return nullptr;
}

} // namespace

_t_ZQStmRec* OpenTIFFPixelRdStm(_t_ZQStmRec* stream, ImageInfoRec_t* info, int32_t)
{
  // Wipes the whole record, including the extensions and any quality that detection or the caller
  // had put there.
  std::memset(info, 0, sizeof *info);
  info->format = kPixFormatTIFF;
  // libtiff jumps around in the file, so a stream that can't seek is turned away before the open.
  if (!stream || !(stream->flags & kZQStmPositionable) || !sysZQZone)
    return nullptr;
  TIFF* tiff = Open(stream, "r");
  if (!tiff)
    return Fail(info, kPixStatusTiffOpen, nullptr);

  // TIFFGetField leaves a variable alone when the tag is absent, so these starting values stand in
  // for missing tags.
  uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG, extraCount = 0;
  uint16_t* extra = nullptr;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
  const bool associated = extraCount >= 1 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  info->bytesPerChannel = 1;

  const uint16_t* red = nullptr;
  const uint16_t* green = nullptr;
  const uint16_t* blue = nullptr;
  // The sample counts each model needs, so that a row never reads as more
  // than it holds.
  switch (photometric) {
  case PHOTOMETRIC_RGB:
    if (samples < 3)
      return Fail(info, kPixStatusUnsupported, tiff);
    // Channels and colour model describe the rows after TiffFill's conversion, not the samples in
    // the file: RGB with two unassociated extra samples is announced as three channels.
    info->colorModel = samples > 3 && associated ? kPixModelARGB : kPixModelRGB;
    info->channels = samples > 3 && associated ? 4 : 3;
    break;
  case PHOTOMETRIC_SEPARATED:
    if (samples < 4)
      return Fail(info, kPixStatusUnsupported, tiff);
    info->colorModel = kPixModelCMYK;
    info->channels = 4;
    break;
  case PHOTOMETRIC_MINISWHITE:
  case PHOTOMETRIC_MINISBLACK:
    info->colorModel = kPixModelGrey;
    if (samples <= 1) {
      info->channels = 1;
      samples = 1;
      if (bits == 0)
        bits = 1;
    } else {
      // A sample count of 0 marks grey with extra samples as unsupported; the common check below
      // refuses it.
      info->channels = 0;
      samples = 0;
    }
    break;
  case PHOTOMETRIC_PALETTE:
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue || samples > 1)
      return Fail(info, kPixStatusUnsupported, tiff);
    samples = 1;
    info->colorModel = kPixModelRGB;
    info->channels = 3;
    break;
  default:
    return Fail(info, kPixStatusPhotometric, tiff);
  }
  // One-bit samples are spread one per byte: only single-sample images have them.
  if (planar == PLANARCONFIG_SEPARATE || (bits != 1 && bits != 8 && bits != 16) || samples == 0 || width == 0 ||
      height == 0 || (bits == 1 && samples != 1))
    return Fail(info, kPixStatusUnsupported, tiff);

  auto* t = new (std::nothrow) TiffClient;
  if (!t)
    return Fail(info, kPixStatusUnsupported, tiff);
  t->tiff = tiff;
  t->width = width;
  t->height = height;
  t->samples = samples;
  t->bits = bits;
  t->photometric = photometric;
  t->associatedAlpha = associated ? 1 : 0;
  t->red = red, t->green = green, t->blue = blue;
  t->mapCount = bits == 16 ? 65536u : (1u << bits);
  // The converted row before any narrowing: a 1-bit sample takes a whole byte. Ten 1-bit pixels
  // give 10 here, while rawRowBytes is 2.
  t->rowBytes = int64_t(width) * samples * (bits > 8 ? 2 : 1);
  t->rawRowBytes = static_cast<int64_t>(TIFFScanlineSize64(tiff));
  uint32_t rowsPerStrip = 0;
  // A missing value or one larger than the image, such as libtiff's "everything in one strip",
  // becomes a single strip of the full height.
  if (!TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0 || rowsPerStrip > height)
    rowsPerStrip = height;
  t->rowsPerStrip = rowsPerStrip;
  // Rounds up: 100 rows in strips of 32 give (100 + 31) / 32 = 4.
  t->stripCount = static_cast<uint32_t>((int64_t(height) + rowsPerStrip - 1) / rowsPerStrip);
  // The in-place work in TiffFill needs decoded rows no longer than converted ones; a longer row
  // would run past its share of the buffer.
  bool fits = t->rawRowBytes > 0 && t->rawRowBytes <= t->rowBytes;
  if (fits && TIFFIsTiled(tiff)) {
    t->tiled = 1;
    t->tileSize = static_cast<int64_t>(TIFFTileSize64(tiff));
    t->tileRowBytes = static_cast<int64_t>(TIFFTileRowSize64(tiff));
    // The tile size must be a whole number of tile rows, as the tile height is derived from it by
    // division.
    fits = t->tileSize > 0 && t->tileRowBytes > 0 && t->tileSize <= kPixMaxBufferBytes &&
           t->tileSize % t->tileRowBytes == 0;
    if (fits) {
      const int64_t tileHeight = t->tileSize / t->tileRowBytes;
      fits = tileHeight > 0 && tileHeight <= INT32_MAX;
      t->rowsPerStrip = static_cast<uint32_t>(tileHeight);
      t->stripCount = static_cast<uint32_t>((int64_t(height) + tileHeight - 1) / tileHeight);
      t->tilesAcross = static_cast<uint32_t>((t->rawRowBytes + t->tileRowBytes - 1) / t->tileRowBytes);
      // Rows past the image's bottom in the last row of tiles are not kept.
      if (t->rowsPerStrip > height)
        t->rowsPerStrip = height, t->stripCount = 1;
    }
  } else if (fits && int64_t(TIFFNumberOfStrips(tiff)) < t->stripCount) {
    // The file has fewer strips than its height calls for, so later fills would ask for strips
    // that don't exist.
    fits = false;
  }
  // Both factors are capped before they are multiplied, so the product, even tripled for a
  // palette, stays far below the 64-bit limit.
  fits = fits && t->rowBytes <= kPixMaxBufferBytes && t->rowsPerStrip <= kPixMaxBufferBytes;
  if (fits) {
    const int64_t size = t->rowBytes * t->rowsPerStrip * (photometric == PHOTOMETRIC_PALETTE ? 3 : 1);
    fits = size > 0 && size <= kPixMaxBufferBytes;
    t->bufferSize = size;
    t->stripBytes = size;
  }
  _t_ZQStmRec* stm = nullptr;
  if (fits) {
    // The vectors throw when memory runs out; catching it here turns that into an ordinary failed
    // open.
    try {
      t->buffer.assign(static_cast<size_t>(t->bufferSize), 255);
      if (t->tiled)
        t->tileBuffer.assign(static_cast<size_t>(t->tileSize), 0);
      stm = ZQStmCreateInZone(&tiffStmProcs, sysZQZone, 0);
    } catch (const std::bad_alloc&) {
      stm = nullptr;
    }
  }
  if (!stm) {
    // Deleting the client does not close the handle, so Fail still has to.
    delete t;
    return Fail(info, kPixStatusUnsupported, tiff);
  }
  stm->clientData = t;
  stm->flags = kZQStmReadable;
  stm->base = stm->ptr = t->buffer.data();
  stm->cnt = 0;
  info->width = static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX));
  info->height = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
  return stm;
}

_t_ZQStmRec* OpenTIFFPixelWrStm(_t_ZQStmRec* stream, ImageInfoRec_t* info)
{
  if (!stream || !sysZQZone || info->width <= 0 || info->height <= 0 || info->channels == 0 ||
      (info->bytesPerChannel != 1 && info->bytesPerChannel != 2))
    return nullptr;
  const int64_t rowBytes = int64_t(info->width) * info->bytesPerChannel * info->channels;
  // The cap also keeps a row's length within the stream's 32-bit count.
  if (rowBytes > kPixMaxBufferBytes)
    return nullptr;
  TIFF* tiff = Open(stream, "w");
  if (!tiff)
    return nullptr;
  // CMYK is chosen by colour model, the others by channel count: three or more channels become
  // RGB, one or two become grey with 0 as black.
  const uint16_t photometric = info->colorModel == kPixModelCMYK ? PHOTOMETRIC_SEPARATED
                               : info->channels > 2             ? PHOTOMETRIC_RGB
                                                                : PHOTOMETRIC_MINISBLACK;
  // libtiff needs the layout tags before the first scan line, so they are set while opening and
  // not on the first write.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(info->width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(info->height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(info->bytesPerChannel * 8));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(info->channels));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  auto* t = new (std::nothrow) TiffClient;
  _t_ZQStmRec* stm = t ? ZQStmCreateInZone(&tiffStmProcs, sysZQZone, 0) : nullptr;
  if (stm) {
    try {
      t->buffer.assign(static_cast<size_t>(rowBytes), 0);
    } catch (const std::bad_alloc&) {
      // The client is not attached yet, so the bare record is destroyed here; the client and the
      // TIFF handle are freed below.
      ZQStmDestroy(stm);
      stm = nullptr;
    }
  }
  if (!stm) {
    delete t;
    TIFFClose(tiff);
    return nullptr;
  }
  t->writing = 1;
  t->tiff = tiff;
  t->rowBytes = rowBytes;
  t->bufferSize = rowBytes;
  t->invert = info->colorModel == kPixModelCMYK;
  stm->clientData = t;
  stm->flags = kZQStmWritable;
  stm->base = stm->ptr = t->buffer.data();
  // When writing, the count is the space left in the row. It starts at a full row, so TiffFlush is
  // first needed when the second row begins.
  stm->cnt = static_cast<int32_t>(rowBytes);
  return stm;
}
