// Resize engine: resizing, flipping and interleaving planar pixel buffers.
//
// A resize runs as separable passes over planar buffers of 8 or 16 bits per
// channel: nearest-neighbour sampling when enlarging, box averaging for
// strong reductions and interpolation through a resampling kernel for mild
// ones, with four-sample borders around every work line.
#pragma once

#include <cstdint>
#include <vector>

#include "fetchora/imagelibrary/pixels/PtPixelBuffer.h"
#include "formats/kernels/core/BNGeometry.h"

struct PtResampleKernel;
typedef PtResampleKernel ResampleKernal;

enum ResizeMode : int32_t { kResizeGrow = 0, kResizeShrink = 1 };

// The resize table of one axis.
class TResizeTable {
public:
  virtual ~TResizeTable() = default;
  virtual bool Simple() const { return true; }
  virtual double Compute(double x) const { return x; }
  virtual double Expansion() const { return 1.0; }
  virtual void CalcParams1(int32_t first, int32_t second) {
    paramFlag = 1;
    paramCount1 = first;
    paramCount2 = second;
  }

  // A table for sourceCount samples into destCount samples over the areas
  // s0..s1 and d0..d1. Throws PtExMemory "out of memory" for 32768 or more
  // destination samples.
  static TResizeTable* Make(int32_t sourceCount, int32_t destCount, double s0, double s1, double d0, double d1,
                            int32_t interpolation);

  int32_t kind = 0; // 0 sampling, 1 linear, 2 cubic
  const ResampleKernal* kernel = nullptr;
  int32_t paramFlag = 0, paramCount1 = 0, paramCount2 = 0;
  int32_t sourceCount = 0, destCount = 0, intermediateCount = 0;
  int32_t sourceStart = 0, destStart = 0;
  std::vector<int32_t> positions;
  std::vector<uint8_t> fractions;
  std::vector<int32_t> runs;
  int32_t decimationStep = 1, decimationSourceCount = 0, decimationCount = 0;
  uint8_t decimateFirst = 0;
  uint8_t interpolate = 0;
};

TResizeTable* MakeResizeTableUsingInterpolation(int32_t sourceStart, int32_t sourceEnd, int32_t destStart,
                                                int32_t destEnd, int32_t interpolation);

// Takes g_bottleneckMutex, then VQResizeArray(source, destination, mode, -1).
// The destination is a planar buffer of the wanted size, channels and depth.
void ResamplePixelBuffer(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t mode);
// interpolation 0 sampling, 1 linear, else cubic; edge -1 repeats border
// samples, a value >= 0 fills the border with it.
void VQResizeArray(const PtPixelBuffer& source, PtPixelBuffer& destination, int32_t interpolation, int32_t edge);
void ResizeVertical(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& table, int32_t edge);
void ResizeHorizontal(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& table,
                      int32_t edge);
void ResizeSample(const PtPixelBuffer& source, PtPixelBuffer& destination, const TResizeTable& horizontal,
                  const TResizeTable& vertical);

// Destination becomes a new planar buffer holding the source mirrored and/or
// transposed; all three false shares the source.
void FlipArray(const PtPixelBuffer& source, PtPixelBuffer& destination, bool mirrorX, bool mirrorY, bool transpose);
// A 4-channel planar buffer into a 4-channel chunky one of the same size.
void Interleave4to4PixelBuffer(const PtPixelBuffer& source, PtPixelBuffer& destination);

// Round32 (nearest integer, halves away from zero) is the pixel kernels' own.
inline int32_t Pin32(int32_t low, int32_t value, int32_t high) {
  return value < low ? low : (value > high ? high : value);
}
