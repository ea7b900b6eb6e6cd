// BNPathTable.cpp - the path suite table. Its line, path-map, fill and stroke
// kernels are not part of this library yet, so every slot is still null.
#include "formats/kernels/core/BNSuites.h"

BNProc BNPath[45];
