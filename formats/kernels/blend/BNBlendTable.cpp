// BNBlendTable.cpp - the blend suite table, filled at load. Only the matte
// kernels are part of this library so far; the other slots stay null.
#include "formats/kernels/blend/BNBlend.h"

BNProc BNBlend[387];
