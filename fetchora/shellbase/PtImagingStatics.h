// PtImagingStatics.h - process-wide constants, locks and resampling kernels of the metadata and imaging code.
#ifndef FETCHORA_SHELLBASE_PTIMAGINGSTATICS_H
#define FETCHORA_SHELLBASE_PTIMAGINGSTATICS_H

#include "fetchora/ptplatform/public/includes/PtMutex.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>

// True when the host stores the most significant byte first.
extern const bool sBigEndianHost;

// The twelve keyword separators: ; U+061B U+FE54 U+FF1B , U+055D U+060C
// U+3001 U+FE50 U+FE51 U+FF0C U+FF64, in that order.
extern const QString gKeywordSeparatorStr;
// One character of gKeywordSeparatorStr (a case-sensitive character class).
extern const QRegularExpression gKeywordSeparatorRegExp;

// The locale-specific plug-in folder is kLocale + locale token + kPluginsPath.
extern const QString kLocale;      // "./Locales/"
extern const QString kPluginsPath; // "/Plug-Ins/File Formats"

extern PtMutex gImagingLocks[3];
extern PtMutex g_bottleneckMutex;

// A resampling weight table: one row per sub-pixel phase k/32, one weight
// per tap in units of 1/16384; every row sums to 16384.
template <int Taps>
struct PtWeightTable {
  int16_t rows[32][Taps];
};

// A resampling kernel: its tap count and its table's first weight (32 rows
// of taps weights, row after row).
struct PtResampleKernel {
  int16_t taps;
  const int16_t* weights;
};

// Two-tap linear, then Keys' cubic (a = -0.75) on 4 taps and widened by
// 2^(1/4), 2^(1/2), 2^(3/4) and 2 on 6, 6, 8 and 8 taps (first tap at -1,
// -2, -2, -3, -3 relative to the sample left of the point).
extern const PtWeightTable<2> LinearWeights;
extern const PtWeightTable<4> Cubic1Weights;
extern const PtWeightTable<6> Cubic2Weights;
extern const PtWeightTable<6> Cubic3Weights;
extern const PtWeightTable<8> Cubic4Weights;
extern const PtWeightTable<8> Cubic5Weights;

extern const PtResampleKernel gLinearKernal;
extern const PtResampleKernel gCubic1Kernal;
extern const PtResampleKernel gCubic2Kernal;
extern const PtResampleKernel gCubic3Kernal;
extern const PtResampleKernel gCubic4Kernal;
extern const PtResampleKernel gCubic5Kernal;

#endif
