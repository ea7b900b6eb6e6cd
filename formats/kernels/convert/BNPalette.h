// BNPalette.h - colour histograms, popular colours, exact and adaptive palettes, inverse colour
// tables and RGB to indexed conversion (the palette half of the conversion suite).
//
// Palette building runs in stages: CCreateHistogram gathers the colours of an
// RGB image into a sorted histogram that coarsens itself when it runs out of
// entries; CPopularColors and CDetermineColorsToPin choose colours that must
// stay in the palette; CExactPalette or CAdaptivePalette turn the histogram
// into at most 256 colours; CInvertColorTable builds an octree that finds the
// nearest palette colour quickly; the RGB to indexed kernels map pixels onto
// the palette by nearest colour, error diffusion or threshold matrices.
//
// The caller owns and sizes every record: histogram entries (a power-of-two
// capacity, at least 2, with the top sentinel in entry 0 and unused entries
// keyed -1), the popular list (16 entries at least), inverse-table cells and
// the error buffer of the diffusion. Only CAdaptivePalette allocates (its
// colour centres and box tree, freed before it returns).
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

/// A palette: colour i is (red[i], green[i], blue[i]); count colours are in
/// use; transparentIndex is -1 when no entry stands for transparency.
struct BNColorTable {
  uint8_t red[256];
  uint8_t green[256];
  uint8_t blue[256];
  int32_t count;
  int32_t transparentIndex;
};

/// One histogram entry: key (R << 16) | (G << 8) | B of the masked colour (the
/// pin kernel sets flag bits in its top byte), a word carried along and never
/// read, and the summed weight of the pixels of that colour.
struct BNHistogramEntry {
  int32_t key;
  uint32_t reserved;
  int64_t count;
};

/// A colour histogram. Entries 0..count-1 are sorted by key, descending
/// (signed comparison); entry 0 is the top sentinel, keyed at least
/// 0x00FFFFFF; entries count..capacity-1 hold key -1 and count 0. Each
/// channel keeps the bits (0xFF << shift) & 0xFF; the colour an entry stands
/// for is its key's bytes each plus half a bucket, ((1 << shift) >> 1).
struct BNColorHistogram {
  int32_t count;
  int32_t capacity;
  int32_t shift;
  BNHistogramEntry* entries;
};

/// An inverse colour table: an octree of 8-byte cells over the RGB cube. The
/// top-level cells are cubes of side 2^shift, numbered red outermost; a cell
/// is a leaf (up to eight palette indices, ascending, zero-padded), an
/// overflow cell (eight bytes 0xFF: search the whole palette) or a branch
/// (first 32-bit word -1, second the index of its first of eight children).
struct BNInverseTable {
  int32_t capacity;  ///< cells the caller allocated
  int32_t used;
  int32_t shift;
  uint8_t (*cells)[8];
};

enum BNConvertPaletteSlot {
  kBNConvert666 = 3,
  kBNCreateHistogram = 30,
  kBNExactPalette = 31,
  kBNAdaptivePalette = 32,
  kBNPopularColors = 33,
  kBNDetermineColorsToPin = 34,
  kBNInvertColorTable = 35,
  kBNRGBtoIndexedNoDither = 36,
  kBNRGBtoIndexedDither = 37,
  kBNRGBtoIndexedOrdered = 38,
  kBNRGBtoIndexedPattern = 39,
  kBNRGBtoIndexedWhite = 40,
};

/// Counts the pixels of three 8-bit planes (sharing colourRowBytes) into
/// target, each with the given weight. A mask byte below 128 skips a pixel.
/// With an alpha plane, the composite flag clear takes alpha >= 128 as the
/// pixel and below 128 as the matte colour; set, it takes 255 as the pixel, 0
/// as the matte and other values as the pixel composited over the matte. A
/// pixel that takes the matte is skipped when skipTransparent is set. With a
/// filter histogram, only colours present in it (at its own precision) count.
void CCreateHistogram(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                      const uint8_t* mask, int32_t rows, int32_t columns, int32_t colourRowBytes,
                      int32_t alphaRowBytes, int32_t maskRowBytes, int32_t weight, const BNColorHistogram* filter,
                      BNColorHistogram* target, uint8_t composite, uint8_t matteRed, uint8_t matteGreen,
                      uint8_t matteBlue, uint8_t skipTransparent);
/// Copies the (up to) sixteen entries with the largest counts into popular,
/// sorted by key, descending; answers their number. A count equal to the
/// sixteenth largest so far does not displace it.
int32_t CPopularColors(const BNColorHistogram* histogram, BNColorHistogram* popular);
/// Flags popular colours with more than 20 % of the weight, web-safe colours
/// with more than 1 % and others with more than 2 %, and appends them in that
/// order (up to maxPins, while the palette holds fewer than colourLimit
/// colours) to palette unless already among its colours.
void CDetermineColorsToPin(const BNColorHistogram* histogram, BNColorHistogram* popular, BNColorTable* palette,
                           int32_t maxPins, int32_t colourLimit);

/// The pinned colours, then every colour of an uncoarsened histogram ordered
/// by descending hue, saturation and value, the rest black. Leaves the count
/// -1 when the histogram was coarsened, holds more than 258 entries or has
/// more than 256 colours with the pins.
void CExactPalette(const BNColorHistogram* histogram, const BNColorTable* pinned, BNColorTable* palette);
/// The pinned colours, then up to colours - pins representative colours:
/// boxes split by population, their weighted means refined by weighted
/// k-means (weighted distance 3:6:2 when the flag is set), ordered by
/// descending hue, saturation and value, the rest black. A histogram with no
/// positive count gives the pins alone.
void CAdaptivePalette(const BNColorHistogram* histogram, const BNColorTable* pinned, BNColorTable* palette,
                      int32_t colours, uint8_t weightedDistance);

/// Builds the inverse table of palette into the caller's cells (table->capacity
/// of them): top-level cubes of side 32 when 512 cells fit, larger ones
/// otherwise; then cells listing too many candidates are split while cells
/// last. A table with no room for a single cell is left empty (used 0).
void CInvertColorTable(const BNColorTable* palette, BNInverseTable* table);

/// Maps every pixel to its nearest palette entry (through table when given).
/// Transparent pixels (see CCreateHistogram for the alpha rules) take the
/// palette's transparent index, or the matte colour when it has none.
void CRGBtoIndexedNoDither(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                           uint8_t* dst, int32_t rows, int32_t columns, int32_t colourRowBytes,
                           int32_t alphaRowBytes, int32_t dstRowBytes, const BNColorTable* palette,
                           const BNInverseTable* table, uint8_t composite, uint8_t matteRed, uint8_t matteGreen,
                           uint8_t matteBlue);
/// Error diffusion in serpentine pairs of rows (rows with bit 1 of the row
/// counter set run right to left). errors holds two halves of (columns + 2)
/// x 3 signed 16-bit values; zero it before an image's first band and keep
/// it and the row counter between bands. amount scales the carried error in
/// per cent; with exactMatch, pixels whose colour is in the palette keep it
/// and drop their carried error.
void CRGBtoIndexedDither(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                         uint8_t* dst, int32_t rows, int32_t columns, int32_t rowCounter, int32_t colourRowBytes,
                         int32_t alphaRowBytes, int32_t dstRowBytes, const BNColorTable* palette,
                         const BNInverseTable* table, int16_t* errors, uint8_t exactMatch, int32_t amount,
                         uint8_t composite, uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue);
/// Threshold dithering with the caller's matrix, tiled from absolute row and
/// column 0 (firstRow and firstColumn give the call's first pixel). With
/// uniformCube the palette is taken to be a cube of 2, 8, 27, 64, 125, 216 or
/// 256 entries with white first (other sizes leave dst untouched); otherwise
/// each colour becomes a mix of up to sixteen palette entries.
void CRGBtoIndexedOrdered(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                          uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn,
                          int32_t colourRowBytes, int32_t alphaRowBytes, int32_t dstRowBytes, uint8_t uniformCube,
                          const BNColorTable* palette, const BNInverseTable* table, uint8_t composite,
                          uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue, const uint8_t* matrix,
                          int32_t matrixHeight, int32_t matrixWidth, int32_t matrixRowBytes);
/// As CRGBtoIndexedOrdered with the 8 x 8 Bayer matrix (thresholds 0..252).
void CRGBtoIndexedPattern(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                          uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn,
                          int32_t colourRowBytes, int32_t alphaRowBytes, int32_t dstRowBytes, uint8_t uniformCube,
                          const BNColorTable* palette, const BNInverseTable* table, uint8_t composite,
                          uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue);
/// As CRGBtoIndexedOrdered with the core's noise table as a 128 x 128 matrix.
void CRGBtoIndexedWhite(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                        uint8_t* dst, int32_t rows, int32_t columns, int32_t firstRow, int32_t firstColumn,
                        int32_t colourRowBytes, int32_t alphaRowBytes, int32_t dstRowBytes, uint8_t uniformCube,
                        const BNColorTable* palette, const BNInverseTable* table, uint8_t composite,
                        uint8_t matteRed, uint8_t matteGreen, uint8_t matteBlue);
/// Ordered dither into the 6 x 6 x 6 cube through the display kernels; scratch
/// holds rows x columns x 4 bytes. Counts and phases are taken as 16-bit.
void CConvert666(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* dst, uint8_t* scratch,
                 int32_t rows, int32_t columns, int32_t rowPhase, int32_t columnPhase, int32_t colourRowBytes,
                 int32_t dstRowBytes);

}  // extern "C"

namespace BNKernels {

/// The nearest palette entry to (r, g, b) by squared RGB distance, the lower
/// index on ties, never the transparent index; through the inverse table when
/// one is given (overflow cells and empty tables search the whole palette).
/// An empty palette gives 0.
int32_t NearestColor(int32_t r, int32_t g, int32_t b, const BNColorTable* palette, const BNInverseTable* table);

}  // namespace BNKernels
