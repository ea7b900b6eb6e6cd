// BNConvertTable.cpp - the conversion suite table, filled at load.
#include "formats/kernels/core/BNSuites.h"

BNProc BNConvert[78];
