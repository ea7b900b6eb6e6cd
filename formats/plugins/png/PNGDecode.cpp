//===- formats/plugins/png/PNGDecode.cpp - PNG files into the host's tiles =//
//
// libpng reports errors by a long jump back into the read: nothing between
// the jump's target and libpng's calls has a destructor, and what the read
// must free lives in the caller's frame.
//
//===----------------------------------------------------------------------===//
#include "formats/plugins/png/PNGDecode.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "platform/budget/ReadBudget.h"

namespace kelvra_png {

namespace {

/// The image suite's layout codes ('gryl', 'rgbl').
constexpr uint32_t kLayoutGray = 0x6772796C, kLayoutRGB = 0x7267626C;
/// Rows handed to the host at a time: up to 32, in at most kBandBytes.
constexpr uint32_t kBandRows = 32;
constexpr uint64_t kBandBytes = uint64_t(8) << 20;
/// An interlaced image is read whole when it is small (its rows take at
/// most the budget's largest allocation) and kept whole by the host (at
/// most this many pixels; the host scales larger images down as they
/// arrive), or when the caller asks for it whole. Otherwise its passes are
/// reduced as they arrive to a grid of twice the requested size.
constexpr uint64_t kHostKeepsPixels = 9437184; // 3072 × 3072
constexpr uint64_t kGridSideFloor = 64;

/// What a file may make the read allocate: libpng keeps an ancillary
/// chunk (and a decompressed text or profile) to kChunkBytes, and stores at
/// most kChunkCount of them.
constexpr png_alloc_size_t kChunkBytes = png_alloc_size_t(8) << 20;
constexpr png_uint_32 kChunkCount = 1000;
/// Deflate packs at most 1032 bytes into one: a file cannot hold more
/// image data than this many times its size.
constexpr uint64_t kMaxInflateRatio = 1040;
/// The largest block libpng may take at once. Its own needs are a chunk
/// (to kChunkBytes), a row of 65535 pixels of 8 bytes and the inflate
/// state; a chunk that declares more than kChunkBytes is only a "benign"
/// error, a warning on reading, after which libpng would still allocate
/// the length the chunk declares (of a file of a few bytes, gigabytes).
constexpr png_alloc_size_t kMaxLibpngBlock = png_alloc_size_t(32) << 20;

/// The bytes from the read position to the end, or 0 when the stream
/// cannot tell.
uint64_t BytesLeft(FILE* file) {
  const long at = std::ftell(file);
  if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
    return 0;
  const long end = std::ftell(file);
  std::fseek(file, at, SEEK_SET);
  return end > at ? uint64_t(end - at) : 0;
}

/// libpng's errors end the read through its long jump; its warnings are
/// not the user's concern.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

/// libpng's allocations, refused above kMaxLibpngBlock: the read then
/// fails (or passes over the chunk) as when memory runs out.
png_voidp CappedMalloc(png_structp, png_alloc_size_t size) {
  return size <= kMaxLibpngBlock ? std::malloc(size) : nullptr;
}
void CappedFree(png_structp, png_voidp block) { std::free(block); }

/// Hands rows first to first + count of a band to the host: each colour
/// channel, then the alpha.
int32_t SendBand(const ImageProcs& procs, const png_byte* band, uint32_t rowBytes, uint32_t width,
                 uint32_t first, uint32_t count, int channels, bool alpha) {
  const int colours = alpha ? channels - 1 : channels;
  const int32_t l = 0, t = int32_t(first), r = int32_t(width), b = int32_t(first + count);
  for (int c = 0; c < colours; ++c)
    if (int32_t err = procs.channelTile(procs.tiles, l, t, r, b, band + c, c, int32_t(rowBytes), channels))
      return err;
  if (alpha)
    return procs.alphaTile(procs.tiles, l, t, r, b, band + colours, int32_t(rowBytes), channels);
  return 0;
}

/// What one read leaves to be freed, whichever way it ends.
struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep rows = nullptr;
  png_bytepp rowPointers = nullptr;
  // The reduced grid of an interlaced image: per cell, a sum of each
  // channel's samples and their count (freed by the caller's frame).
  uint32_t* sums = nullptr;
  uint32_t* counts = nullptr;
  uint32_t* columnOf = nullptr;
};

void EndRead(ReadState* s) {
  if (s->png)
    png_destroy_read_struct(&s->png, s->info ? &s->info : nullptr, nullptr);
  std::free(s->rowPointers);
  std::free(s->rows);
  std::free(s->sums);
  std::free(s->counts);
  std::free(s->columnOf);
}

/// The grid an interlaced image of width × height is reduced to for a
/// request of long side target (0: the whole image): twice the request,
/// within the budget's largest allocation of sums and counts.
plat::budget::Extent InterlaceGrid(uint32_t width, uint32_t height, uint32_t target, int channels) {
  const uint64_t longSide = std::max(width, height);
  uint64_t side = target ? std::max<uint64_t>(kGridSideFloor, uint64_t(target) * 2) : longSide;
  plat::budget::Extent grid = plat::budget::FitToRequest(width, height, uint32_t(std::min<uint64_t>(side, longSide)));
  const uint64_t cellBytes = uint64_t(channels + 1) * sizeof(uint32_t);
  const uint64_t most = plat::budget::kMaxAllocationBytes / cellBytes;
  if (grid.width * grid.height > most) {
    side = uint64_t(double(std::max(grid.width, grid.height)) *
                    std::sqrt(double(most) / double(grid.width * grid.height)));
    grid = plat::budget::FitToRequest(width, height, uint32_t(std::max<uint64_t>(side, 1)));
  }
  return grid;
}

/// Reads the passes of an interlaced image as they come (libpng hands the
/// pixels of each pass in rows of their own), summing each sample into the
/// cell of the grid it falls in; then hands the host full rows, each
/// pixel its cell's mean. Nothing of the full size is held but a band.
int32_t ReduceInterlaced(ReadState* s, const ImageProcs& procs, uint32_t width, uint32_t height,
                         int channels, bool alpha, uint32_t target) {
  const plat::budget::Extent grid = InterlaceGrid(width, height, target, channels);
  const uint64_t gw = grid.width, gh = grid.height, cells = gw * gh;
  s->sums = static_cast<uint32_t*>(std::calloc(size_t(cells * uint64_t(channels)), sizeof(uint32_t)));
  s->counts = static_cast<uint32_t*>(std::calloc(size_t(cells), sizeof(uint32_t)));
  s->columnOf = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * width));
  const size_t rowBytes = size_t(width) * size_t(channels);
  s->rows = static_cast<png_bytep>(std::malloc(rowBytes * kBandRows));
  if (!s->sums || !s->counts || !s->columnOf || !s->rows)
    return kReadFailed;
  for (uint32_t x = 0; x < width; ++x)
    s->columnOf[x] = uint32_t(uint64_t(x) * gw / width);
  for (int pass = 0; pass < 7; ++pass) {
    const uint32_t cols = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
    if (cols == 0 || rows == 0)
      continue;
    for (uint32_t r = 0; r < rows; ++r) {
      png_read_row(s->png, s->rows, nullptr);
      const uint32_t y = PNG_ROW_FROM_PASS_ROW(r, pass);
      const uint64_t rowCell = uint64_t(y) * gh / height * gw;
      for (uint32_t c = 0; c < cols; ++c) {
        const uint64_t cell = rowCell + s->columnOf[PNG_COL_FROM_PASS_COL(c, pass)];
        const png_byte* px = s->rows + size_t(c) * size_t(channels);
        uint32_t* sum = s->sums + cell * uint64_t(channels);
        for (int k = 0; k < channels; ++k)
          sum[k] += px[k];
        ++s->counts[cell];
      }
    }
  }
  // The means, in place of the sums.
  for (uint64_t cell = 0; cell < cells; ++cell) {
    const uint32_t n = std::max<uint32_t>(1, s->counts[cell]);
    for (int k = 0; k < channels; ++k)
      s->sums[cell * uint64_t(channels) + uint64_t(k)] = (s->sums[cell * uint64_t(channels) + uint64_t(k)] + n / 2) / n;
  }
  for (uint32_t y = 0; y < height; y += kBandRows) {
    const uint32_t count = height - y < kBandRows ? height - y : kBandRows;
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t* cellRow = s->sums + uint64_t(y + k) * gh / height * gw * uint64_t(channels);
      png_bytep out = s->rows + size_t(k) * rowBytes;
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t* mean = cellRow + uint64_t(s->columnOf[x]) * uint64_t(channels);
        for (int c = 0; c < channels; ++c)
          *out++ = png_byte(mean[c]);
      }
    }
    if (int32_t err = SendBand(procs, s->rows, uint32_t(rowBytes), width, y, count, channels, alpha))
      return err;
  }
  return 0;
}

/// Reads the file into the host's tiles; 0 or an error. The state lives
/// in the caller's frame so that a long jump out of libpng frees it.
int32_t DecodeInto(ReadState* s, FILE* file, const ImageProcs& procs, int16_t* imageMode, uint32_t target) {
  s->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning, nullptr,
                                    CappedMalloc, CappedFree);
  if (!s->png)
    return kReadFailed;
  s->info = png_create_info_struct(s->png);
  if (!s->info)
    return kReadFailed;
  const uint64_t fileBytes = BytesLeft(file);
  if (setjmp(png_jmpbuf(s->png)))
    return kReadFailed;
  png_set_user_limits(s->png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(s->png, kChunkBytes);
  png_set_chunk_cache_max(s->png, kChunkCount);
  png_init_io(s->png, file);
  png_read_info(s->png, s->info);
  const png_uint_32 width = png_get_image_width(s->png, s->info);
  const png_uint_32 height = png_get_image_height(s->png, s->info);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      uint64_t(width) * height > kMaxPixels)
    return kReadFailed;
  // The image data the file claims must fit in the file, before the host
  // makes room for it.
  if (fileBytes != 0 &&
      uint64_t(png_get_rowbytes(s->png, s->info)) * height > fileBytes * kMaxInflateRatio)
    return kReadFailed;
  png_set_expand(s->png);
  png_set_scale_16(s->png);
  const bool interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
  // Whole: an interlaced image small enough to hold, that the host keeps
  // whole or that is asked for whole.
  const uint64_t wholeBytes = uint64_t(width) * height * 4;
  const bool whole = !interlaced || (wholeBytes <= plat::budget::kMaxAllocationBytes &&
                                     (target == 0 || uint64_t(width) * height <= kHostKeepsPixels ||
                                      target >= std::max(width, height)));
  const int passes = whole ? png_set_interlace_handling(s->png) : 7;
  png_read_update_info(s->png, s->info);
  const int channels = png_get_channels(s->png, s->info);
  const size_t rowSize = png_get_rowbytes(s->png, s->info);
  if (channels < 1 || channels > 4 || png_get_bit_depth(s->png, s->info) != 8 || rowSize == 0 ||
      rowSize > 0x7FFFFFFF)
    return kReadFailed;
  const uint32_t rowBytes = uint32_t(rowSize);
  const bool grey = channels <= 2, alpha = channels == 2 || channels == 4;
  const uint32_t code = grey ? kLayoutGray : kLayoutRGB;
  if (int32_t err = procs.setLayout(procs.tiles, code, 0, int32_t(width), int32_t(height), 0, nullptr))
    return err;
  *imageMode = grey ? kModeGray : kModeRGB;
  png_charp profileName = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(s->png, s->info, &profileName, &compression, &profile, &profileLength) && profile &&
      profileLength > 0)
    procs.setProfile(procs.tiles, profile, profileLength);

  if (!whole) {
    if (int32_t err = ReduceInterlaced(s, procs, width, height, channels, alpha, target))
      return err;
  } else if (passes > 1) {
    const uint64_t bytes = uint64_t(rowBytes) * height;
    if (bytes > plat::budget::kMaxAllocationBytes)
      return kReadFailed;
    s->rows = static_cast<png_bytep>(std::malloc(size_t(bytes)));
    s->rowPointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!s->rows || !s->rowPointers)
      return kReadFailed;
    for (png_uint_32 y = 0; y < height; ++y)
      s->rowPointers[y] = s->rows + uint64_t(y) * rowBytes;
    png_read_image(s->png, s->rowPointers);
    for (uint32_t y = 0; y < height; y += kBandRows) {
      const uint32_t count = height - y < kBandRows ? height - y : kBandRows;
      if (int32_t err = SendBand(procs, s->rowPointers[y], rowBytes, width, y, count, channels, alpha))
        return err;
    }
  } else {
    const uint32_t bandRows = uint32_t(std::clamp<uint64_t>(kBandBytes / rowBytes, 1, kBandRows));
    s->rows = static_cast<png_bytep>(std::malloc(size_t(rowBytes) * bandRows));
    if (!s->rows)
      return kReadFailed;
    for (uint32_t y = 0; y < height; y += bandRows) {
      const uint32_t count = height - y < bandRows ? height - y : bandRows;
      for (uint32_t k = 0; k < count; ++k)
        png_read_row(s->png, s->rows + size_t(k) * rowBytes, nullptr);
      if (int32_t err = SendBand(procs, s->rows, rowBytes, width, y, count, channels, alpha))
        return err;
    }
  }
  png_read_end(s->png, nullptr);
  return 0;
}

} // namespace

int32_t DecodePNG(FILE* file, const ImageProcs& procs, int16_t* imageMode, uint32_t target) {
  if (!file)
    return kReadFailed;
  ReadState state;
  const int32_t result = DecodeInto(&state, file, procs, imageMode, target);
  EndRead(&state);
  return result;
}

bool HasPNGSignature(FILE* file) {
  png_byte head[8];
  return file && std::fread(head, 1, sizeof head, file) == sizeof head && png_sig_cmp(head, 0, sizeof head) == 0;
}

} // namespace kelvra_png
