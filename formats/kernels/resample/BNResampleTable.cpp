// BNResampleTable.cpp - the resampling suite table, filled at load with the fastest forms.
#include "formats/kernels/core/BNSuites.h"

BNProc BNResample[46];
