// JPEGColor.h - up-sampling by replication and conversion into the caller's colour space.
#pragma once

#include "formats/jpeg/DexJPEG.h"

#include <cstdint>

namespace DexJPEG::Impl {

// Tables built once per process by DexJPEGLibInit.
struct ColorTables {
  uint8_t rangeStorage[768];   // index -256..511: 0 below 0, 255 above 255
  int32_t crToR[2681];         // index -1344..1336: 91881 * i
  int32_t cbToB[2681];         // 116130 * i
  int32_t crToG[2681];         // 46802 * i
  int32_t cbToG[2681];         // 22554 * i
  int32_t encoder[10][256];    // RGB to YCbCr products for the encoder

  const uint8_t* Range() const { return rangeStorage + 256; }
  static constexpr int kChromaOffset = 1344;
};

// Builds the tables once; safe to call from several threads.
void BuildColorTables();
const ColorTables& Tables();

// Which output stage asks: the streaming chunk stage, the per-MCU stage of
// the whole-image roads, or the one-pixel-per-block stage. Grey output of a
// three-component frame exists only for the chunk stage.
enum class OutputDriver { Chunk, MCU, Reduced };

// Converts `count` pixels of one row. src[c] holds the samples of component
// c at full resolution (inverse-DCT scale); dst[i] points at the first pixel's
// byte of output channel i.
using RowConverter = void (*)(const int16_t* const src[4], uint32_t count, uint8_t* const dst[4],
                              int32_t pixelStride, uint8_t fill);

// The converter for a frame of `components` into `space`, or null when that
// combination writes nothing.
RowConverter SelectConverter(int components, DexJPEGColorSpace space, bool noColorTransform,
                             OutputDriver driver);

// For three components whose chroma rows have half the luma's horizontal
// resolution: a converter that reads them as they are (src[1][x / 2]), or
// null where SelectConverter's has no such form. Same results.
RowConverter SelectHalfChromaConverter(DexJPEGColorSpace space);

// Writes count * factor samples, each source sample repeated `factor` times.
// Works backwards, so `destination` may start where `source` starts.
void ExpandRow(int16_t* destination, const int16_t* source, uint32_t count, int factor);

}  // namespace DexJPEG::Impl
