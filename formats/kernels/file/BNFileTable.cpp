// BNFileTable.cpp - the file codec suite table: all 41 slots filled at load.
#include "formats/kernels/file/BNFile.h"

// Holds the dispatch table for the file codec routines and fills it before main starts. Each entry
// pairs a kBN index with one routine, and the pointer is stored without its signature, so a caller
// must name the matching function type again when it fetches a slot. The table is also used from
// inside: the floating-point differencing routines reach the byte differencing ones through it, so
// changing those slots changes them too.
BNProc BNFile[41];

namespace {

// Priority 101 is the lowest that GCC and Clang leave to user code, so the table is filled before
// constructors with a higher number or none, which may then call through it. The array length is a
// plain 41, so a new index needs a larger array as well as a new line here.
__attribute__((constructor(101))) void InstallFileTable() {
  BNSetSlot(BNFile, kBNFileBufferSize, &CFileBufferSize);
  BNSetSlot(BNFile, kBNCountRLE, &RefBNCountRLE);
  BNSetSlot(BNFile, kBNEncodeRLE, &RefBNEncodeRLE);
  BNSetSlot(BNFile, kBNDecodeRLE, &RefBNDecodeRLE);
  BNSetSlot(BNFile, kBNIsPICTGray, &RefBNIsPICTGray);
  BNSetSlot(BNFile, kBNIsPICTBitmap, &RefBNIsPICTBitmap);
  BNSetSlot(BNFile, kBNPICTHasAlpha, &RefBNPICTHasAlpha);
  BNSetSlot(BNFile, kBNMove4to8Row, &RefBNMove4to8Row);
  BNSetSlot(BNFile, kBNMove2to8Row, &RefBNMove2to8Row);
  BNSetSlot(BNFile, kBNPackWords, &RefBNPackWords);
  BNSetSlot(BNFile, kBNUnpackWords, &RefBNUnpackWords);
  BNSetSlot(BNFile, kBNSplit16Row, &RefBNSplit16Row);
  BNSetSlot(BNFile, kBNMerge16Row, &RefBNMerge16Row);
  BNSetSlot(BNFile, kBNMove8to4Row, &RefBNMove8to4Row);
  BNSetSlot(BNFile, kBNMove8to2Row, &RefBNMove8to2Row);
  BNSetSlot(BNFile, kBNParseTIFF, &CParseTIFF);
  BNSetSlot(BNFile, kBNDecodeTIFF, &CDecodeTIFF);
  BNSetSlot(BNFile, kBNDecodePackBits, &RefBNDecodePackBits);
  BNSetSlot(BNFile, kBNDecodeCCITT, &CDecodeCCITT);
  BNSetSlot(BNFile, kBNEncodeLZW, &CEncodeLZW);
  BNSetSlot(BNFile, kBNDecodeLZW, &CDecodeLZW);
  BNSetSlot(BNFile, kBNEncodeDelta, &RefBNEncodeDelta);
  BNSetSlot(BNFile, kBNDecodeDelta, &RefBNDecodeDelta);
  BNSetSlot(BNFile, kBNStepMove4to8, &RefBNStepMove4to8);
  BNSetSlot(BNFile, kBNStepMove2to8, &RefBNStepMove2to8);
  BNSetSlot(BNFile, kBNStepMove1to8, &RefBNStepMove1to8);
  BNSetSlot(BNFile, kBNAddBitPlane, &RefBNAddBitPlane);
  BNSetSlot(BNFile, kBNToggleSigns, &RefBNToggleSigns);
  BNSetSlot(BNFile, kBNCountConstRLE, &CCountConstRLE);
  BNSetSlot(BNFile, kBNEncodeConstRLE, &CEncodeConstRLE);
  BNSetSlot(BNFile, kBNFindPICTMask, &CFindPICTMask);
  BNSetSlot(BNFile, kBNEncodeDelta16, &RefBNEncodeDelta16);
  BNSetSlot(BNFile, kBNDecodeDelta16, &RefBNDecodeDelta16);
  BNSetSlot(BNFile, kBNStepCompDoubleToFloat, &RefBNStepCompDoubleToFloat);
  BNSetSlot(BNFile, kBNStepCompHalfToFloat, &RefBNStepCompHalfToFloat);
  BNSetSlot(BNFile, kBNStepMove12to16, &RefBNStepMove12to16);
  BNSetSlot(BNFile, kBNStepCompFloatToHalf, &RefBNStepCompFloatToHalf);
  BNSetSlot(BNFile, kBNStepCompFloatToFP24, &RefBNStepCompFloatToFP24);
  BNSetSlot(BNFile, kBNStepCompFP24ToFloat, &RefBNStepCompFP24ToFloat);
  BNSetSlot(BNFile, kBNEncodeFPDelta, &RefBNEncodeFPDelta);
  BNSetSlot(BNFile, kBNDecodeFPDelta, &RefBNDecodeFPDelta);
}

}  // namespace
