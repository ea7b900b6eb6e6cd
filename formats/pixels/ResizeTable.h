//===- formats/pixels/ResizeTable.h - Resampling tables and kernels --------===//
//
// A TResizeTable says, for one axis, how the resize reads the source: box
// averages of groups of source samples into an intermediate count
// (decimation), a weighted resampling of that with a cubic or linear
// kernel, or both. ResampleKernal holds the weights: 128 phases of 16-bit
// weights with 14 fraction bits (16384 is 1.0); a row of T taps applies to
// the samples start − (T/2 − 1) … start + T/2.
//
// Kernel types: 0 nearest sample (no kernel), 1 linear, 2 bicubic, 3 wide
// bicubic, 4 bicubic sharper. A kernel of another type fails with the
// integer −1 (thrown as int).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_RESIZETABLE_H
#define FORMATS_PIXELS_RESIZETABLE_H

#include <cstdint>
#include <memory>

namespace Velmira {

class ResampleKernal {
public:
  explicit ResampleKernal(int32_t type);
  ResampleKernal(const ResampleKernal&) = delete;
  ResampleKernal& operator=(const ResampleKernal&) = delete;
  ~ResampleKernal() = default;

  /// The default weights of the kernel's type (scale 1).
  void CalculateDefaultKernal();
  /// Cubic weights for down-sampling at scale s with parameter a, trimmed
  /// to the taps that carry weight. Needs capacity 20.
  void ScaleCubicKernal(double s, double a);
  /// A pass's own copy of the weights: taps × 128 weights and 16 zero
  /// bytes after them (computing the default weights when there are none).
  void Install(int16_t& taps, std::unique_ptr<int16_t[]>& weights);
  /// Makes the weight array of the type's capacity when there is none.
  void EnsureCapacity();

  int16_t fTaps = 0;
  std::unique_ptr<int16_t[]> fWeights;
  int16_t fCapacity = 0;
  int32_t fType;
  double fScale = -10.0;
  double fWidth = 1.0;
  double fA0 = -0.75;
  double fA1 = -0.75;
};

class TResizeTable {
public:
  TResizeTable() = default;
  TResizeTable(const TResizeTable&) = delete;
  TResizeTable& operator=(const TResizeTable&) = delete;
  virtual ~TResizeTable();

  /// Fills the table for integer ranges [sourceStart, sourceEnd) →
  /// [destStart, destEnd) with the real source range [e, f] mapped onto
  /// [g, h]. Throws (an allocation failure, or −1 for a bad kernel type).
  void IResizeTableUsingInterpolation(long sourceStart, long sourceEnd, long destStart, long destEnd, double e,
                                      double f, double g, double h, short interpolation);

  bool Decimates() const { return fDecimateFirst; }
  bool Resamples() const { return fResample; }

  int32_t fKernelType = 0;
  std::unique_ptr<ResampleKernal> fKernel;
  struct Stage {
    int32_t step = 1;
    int32_t inputCount = 0;
    int32_t outputCount = 0;
  };
  Stage fResampleStage;
  int32_t fSourceCount = 0;
  int32_t fDestCount = 0;
  int32_t fIntermediateCount = 0;
  int32_t fSourceStart = 0;
  int32_t fDestStart = 0;
  std::unique_ptr<int32_t[]> fStart; // one per destination sample (per box when only decimating)
  std::unique_ptr<uint8_t[]> fPhase; // one per destination sample
  std::unique_ptr<int32_t[]> fCount; // one per box
  Stage fDecimateStage;
  bool fDecimateFirst = false;
  bool fResample = false;
};

} // namespace Velmira

#endif
