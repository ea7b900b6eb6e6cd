// BlendForms.h - the SSE2 and AVX2 forms of the normal and separable blend kernels at 8 and 16 bits.
//
// Every form of a kernel gives the same samples as the plain one; the blend
// table holds the fastest form this processor runs, chosen once at load.
// Internal to the kernels library and its tests.
#pragma once

#include "formats/kernels/blend/BNBlendModes.h"

namespace BNKernels {

/// One kernel of a form and the slot it fills.
struct BlendFormEntry {
  int slot;
  BNProc fn;
};

struct BlendForms {
  const char* name;
  const BlendFormEntry* entries;
  int count;
};

extern const BlendForms kBlendSse2;
/// Only where the processor runs AVX2.
extern const BlendForms kBlendAvx2;

}  // namespace BNKernels
