// JPEGEncoderColor.h - the encoder's colour conversion, down-sampling and padding to whole MCUs.
#pragma once

#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/source/JPEGAllocator.h"

#include <cstdint>

namespace DexJPEG::Impl {

enum class EncoderColorModel { Grey, RGB, CMYK, Native };

// The frame geometry a converter works to.
struct ConverterLayout {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t mcusPerRow = 0;
  uint32_t mcuRows = 0;
  uint8_t components = 0;
  uint8_t h[4] = {1, 1, 1, 1};  // sampling factors of the frame
  uint8_t v[4] = {1, 1, 1, 1};
  uint8_t maxH = 1;
  uint8_t maxV = 1;
};

// Where one band's samples go: per component, the first block of the band's
// first block row and the number of blocks across one block row. Block
// (bx, by) of component c starts at planes[c] + (by * blocksPerRow[c] + bx) * 64
// and holds 8 rows of 8 samples.
struct BandPlanes {
  int16_t* planes[4] = {};
  uint32_t blocksPerRow[4] = {};
};

// Turns bands of source rows into 8x8 blocks of level-shifted samples, one
// plane per JPEG component: colour conversion (RGB to YCbCr, CMYK to YCCK),
// chroma down-sampling by averaging, and extension of the image to whole MCUs
// by repeating its last row and column. Output samples are (value - 128) x 256.
// Does not own the source rows or the planes; ConvertBand only reads the
// converter, so several jobs may convert disjoint MCU columns at once.
class ColorConverter : public JPEGAllocator {
 public:
  // Makes the converter of `model`; throws std::bad_alloc.
  static ColorConverter* Create(EncoderColorModel model, const ConverterLayout& layout);

  ~ColorConverter() override;

  // Converts MCU columns [firstMCU, endMCU) of one band (endMCU 0: to the end
  // of the row). `band` holds the source planes at the band's first row;
  // `rows` is the number of image rows in the band (fewer than a full MCU
  // row only at the bottom of the image).
  virtual void ConvertBand(const DexJPEGImageContent& band, uint32_t rows, uint32_t firstMCU, uint32_t endMCU,
                           const BandPlanes& out) const;

  const ConverterLayout& Layout() const { return fLayout; }

 protected:
  explicit ColorConverter(const ConverterLayout& layout);

  // The down-sampling window of each component (largest factor / own factor).
  uint8_t fWindowH[4] = {1, 1, 1, 1};
  uint8_t fWindowV[4] = {1, 1, 1, 1};
  ConverterLayout fLayout;
};

// Sample of one pixel, used by the tests and the general path: the
// components of RGB (or inverted CMY) values r, g, b.
inline int32_t EncoderLuma(int32_t r, int32_t g, int32_t b) { return 77 * r + 150 * g + 29 * b - 32768; }
inline int32_t EncoderCb(int32_t r, int32_t g, int32_t b) { return -43 * r - 85 * g + 128 * b; }
inline int32_t EncoderCr(int32_t r, int32_t g, int32_t b) { return 128 * r - 107 * g - 21 * b; }

}  // namespace DexJPEG::Impl
