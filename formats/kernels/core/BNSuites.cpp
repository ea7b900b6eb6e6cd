// BNSuites.cpp - the suite directory, its look-ups, and the tables whose kernels live elsewhere.
#include "formats/kernels/core/BNSuites.h"

// The blend, memory, conversion, resampling, path, rasteriser, select, paint
// and core tables and the file and display tables live beside their kernels.

const BNSuiteRecord sXJSuites[kBNSuiteCount] = {
    {BNFourCC("blnd"), 6, 387, BNBlend},     {BNFourCC("conv"), 12, 78, BNConvert},
    {BNFourCC("core"), 2, 15, BNCore},       {BNFourCC("curs"), 2, 2, BNCursor},
    {BNFourCC("disp"), 5, 66, BNDisplay},    {BNFourCC("file"), 5, 41, BNFile},
    {BNFourCC("filt"), 8, 309, BNFilter},    {BNFourCC("hilv"), 5, 15, BNHighLevel},
    {BNFourCC("memo"), 4, 180, BNMemory},    {BNFourCC("pntg"), 11, 147, BNPaint},
    {BNFourCC("path"), 13, 45, BNPath},      {BNFourCC("prss"), 4, 11, BNPressure},
    {BNFourCC("prnt"), 2, 5, BNPrint},       {BNFourCC("rast"), 3, 4, BNRasterizer},
    {BNFourCC("rsmp"), 4, 46, BNResample},   {BNFourCC("sele"), 6, 123, BNSelect},
    {BNFourCC("vide"), 1, 16, BNVideo},      {BNFourCC("vm  "), 9, 65, BNVM},
};

extern "C" {

int32_t BNSuiteCount(void) { return kBNSuiteCount; }

const BNSuiteRecord* BNSuiteRecordAtIndex(uint32_t index) {
  return index < kBNSuiteCount ? &sXJSuites[index] : nullptr;
}

const BNSuiteRecord* BNSuiteRecordForCode(uint32_t code) {
  for (const BNSuiteRecord& r : sXJSuites)
    if (r.code == code) return &r;
  return nullptr;
}

BNProc* BNSuiteTableForCode(uint32_t code, int32_t version) {
  for (const BNSuiteRecord& r : sXJSuites)
    if (r.code == code && int32_t(r.version) == version) return r.table;
  return nullptr;
}

}  // extern "C"
