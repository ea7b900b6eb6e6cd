// MemoryForms.h - the plain, SSE2 and AVX2 forms of the memory kernels that have vector forms.
//
// Every form of a kernel gives the same bytes as the plain one; the memory
// table holds the fastest form this processor runs, chosen once at load.
// Internal to the kernels library and its tests.
#pragma once

#include "formats/kernels/memory/BNMemory.h"

#include <stdint.h>

namespace BNKernels {

struct MemoryForms {
  const char* name;
  decltype(&RefBNMoveRect) moveRect;
  decltype(&RefBNSetRect) setRect;
  decltype(&RefBNInvertBytes) invertBytes;
  decltype(&RefBNInvertRect) invertRect;
  decltype(&RefBNStepSetRect) stepSetRect;
  decltype(&RefBNStepMoveRect) stepMoveRect;
  decltype(&RefBNInterleave3to4) interleave3to4;
  decltype(&RefBNInterleave4to4) interleave4to4;
  decltype(&RefBNDeInterleave4to3) deInterleave4to3;
  decltype(&RefBNDeInterleave4to4) deInterleave4to4;
};

extern const MemoryForms kMemoryPlain;
extern const MemoryForms kMemorySse2;
extern const MemoryForms kMemoryAvx2;
/// The AVX2 forms compiled for AVX-512 processors: the four-plane
/// interleave streams whole cache lines.
extern const MemoryForms kMemoryAvx2Lines;

/// True when the processor and the operating system run AVX2 code.
bool CpuHasAvx2();
/// True when they run AVX-512 (foundation) code.
bool CpuHasAvx512();

/// The output size from which the interleaves store around the caches: the
/// last-level cache's size, at least 4 MiB. Tests lower it to reach those
/// stores on small rows.
int64_t StreamBytes();
void SetStreamBytes(int64_t bytes);

}  // namespace BNKernels
