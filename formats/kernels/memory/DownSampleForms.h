// DownSampleForms.h - the SSE2 and AVX2 forms of the two-to-one and N-to-one 8-bit down-sampling.
//
// Each gives the same bytes as its plain kernel; the memory table holds the
// fastest form this processor runs. Internal to the kernels library and its tests.
#pragma once

#include "formats/kernels/memory/BNMemory.h"

namespace BNKernels {

void Sse2DownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                     int32_t columnPhase);
/// Only where the processor runs AVX2.
void Avx2DownSample8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t rowPhase,
                     int32_t columnPhase);

void Sse2DownSampleNTo1(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n);
/// Only where the processor runs AVX2.
void Avx2DownSampleNTo1(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, int32_t n);

} // namespace BNKernels
