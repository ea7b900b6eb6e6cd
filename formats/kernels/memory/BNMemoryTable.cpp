// BNMemoryTable.cpp - the memory suite table, filled at load with the fastest forms.
#include "formats/kernels/memory/BNMemory.h"

#include "formats/kernels/memory/DownSampleForms.h"
#include "formats/kernels/memory/MemoryForms.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

// Holds the table through which the memory kernels are called, and fills it once while the program
// loads. An early constructor probes the processor, then stores one function pointer per slot:
// most slots get a fixed form, and a few get the AVX2 or SSE2 form depending on the probe. Being a
// plain global, the table starts out all zero, so a slot the constructor does not name stays zero.
// The stream threshold is kept beside it: worked out from the cache size on first use, unless a
// caller has set a value.
BNProc BNMemory[180];

namespace BNKernels {

// Entries are matched to the fields of MemoryForms by position, so this order has to follow the
// struct's declaration. Swapping two entries of the same signature would still compile and would
// silently exchange the kernels. InstallMemoryTable chooses between the AVX2 and SSE2 sets and
// does not read this one.
const MemoryForms kMemoryPlain = {
    "plain",
    &RefBNMoveRect,
    &RefBNSetRect,
    &RefBNInvertBytes,
    &RefBNInvertRect,
    &RefBNStepSetRect,
    &RefBNStepMoveRect,
    &RefBNInterleave3to4,
    &RefBNInterleave4to4,
    &RefBNDeInterleave4to3,
    &RefBNDeInterleave4to4,
};

// The explicit init matters because InstallMemoryTable calls this from a very early constructor,
// when the compiler runtime may not have filled in its processor data yet. Without it the query
// could answer no on a processor that does have AVX2. Repeating the init is harmless.
bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

// Tests the AVX-512 foundation set alone; a form that needs a further AVX-512 extension would need
// its own test. InstallMemoryTable pairs this with CpuHasAvx2.
bool CpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
}

namespace {

// The kernel's own account first: the C library's can count a processor's
// every cache group as one cache (eight times the size on some servers).
int64_t LastLevelCacheBytes() {
  // The file holds text such as "32768K". The number is read as KiB, and the scan counts as
  // successful once that one number is converted. On a machine without a level-three entry the
  // open fails and the sysconf fallback takes over.
  if (FILE* f = fopen("/sys/devices/system/cpu/cpu0/cache/index3/size", "r")) {
    long kib = 0;
    const bool read = fscanf(f, "%ldK", &kib) == 1;
    fclose(f);
    // A shift by 10 turns KiB into bytes: 32768 becomes 33554432. Widening to 64 bits comes first,
    // and a zero or negative size falls through to sysconf instead of being returned.
    if (read && kib > 0)
      return int64_t(kib) << 10;
  }
  // sysconf gives 0 or -1 for a cache it does not know, so both results are tested for being above
  // zero. Level three wins, then level two. A return of 0 means the size is unknown, which
  // StreamBytes absorbs with its lower bound.
  const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
  const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
  return l3 > 0 ? l3 : l2 > 0 ? l2 : 0;
}

// A negative value marks "not set", which leaves 0 usable as a real setting. The initialiser is a
// constant, so the variable is valid even for code that runs in early constructors.
std::atomic<int64_t> gStreamBytes{-1}; // the default until set

} // namespace

// A value stored by SetStreamBytes takes precedence and is looked up on each call, so a change
// takes effect at once. Relaxed order is enough because the number stands alone and announces no
// other data to the reading thread.
int64_t StreamBytes() {
  const int64_t set = gStreamBytes.load(std::memory_order_relaxed);
  if (set >= 0)
    return set;
  // Computed on the first call that finds no setting, then kept; the language makes this
  // initialisation run once even if several threads arrive together. The 4 MiB floor covers small
  // and unknown caches: a reported 1 MiB or 0 gives 4 MiB, while 32 MiB stays 32 MiB.
  static const int64_t byCache = std::max<int64_t>(int64_t(4) << 20, LastLevelCacheBytes());
  return byCache;
}

// Any value from 0 up replaces the default with no range check or lower bound, so the 4 MiB floor
// does not apply to it. Passing a negative value brings back the cache-based default.
void SetStreamBytes(int64_t bytes) { gStreamBytes.store(bytes, std::memory_order_relaxed); }

} // namespace BNKernels

namespace {

using namespace BNKernels;

// Priority 101 is the lowest number open to programs, and lower numbers run first. The table is
// therefore filled before ordinary static initialisers in the same linked image, which may then
// call through it. For the same reason the form sets read here have to be constant-initialised,
// since a set built by an ordinary initialiser would still be zero.
__attribute__((constructor(101))) void InstallMemoryTable() {
  // From here through the gradients a slot gets one fixed form whatever the processor, except
  // kBNDownSample8 and kBNDownSampleNTo1. The pattern tiling in BitKernels.cpp fetches this block
  // move from the table, so changing the entry changes that code as well.
  BNSetSlot(BNMemory, kBNBlockMove, &RefBNBlockMove);
  BNSetSlot(BNMemory, kBNSetBytes, &RefBNSetBytes);
  BNSetSlot(BNMemory, kBNSetLongs, &RefBNSetLongs);
  BNSetSlot(BNMemory, kBNInvertDeepRect, &RefBNInvertDeepRect);
  BNSetSlot(BNMemory, kBNSetShorts, &RefBNSetShorts);
  BNSetSlot(BNMemory, kBNSetRectDeep, &RefBNSetRectDeep);
  BNSetSlot(BNMemory, kBNStepMoveRectDeep, &RefBNStepMoveRectDeep);
  BNSetSlot(BNMemory, kBNStepSetRectDeep, &RefBNStepSetRectDeep);
  BNSetSlot(BNMemory, kBNSetXYZs, &RefBNSetXYZs);
  BNSetSlot(BNMemory, kBNOrLongs, &RefBNOrLongs);
  BNSetSlot(BNMemory, kBNSetRectFloat, &RefBNSetRectFloat);
  BNSetSlot(BNMemory, kBNStepMoveRectFloat, &RefBNStepMoveRectFloat);
  BNSetSlot(BNMemory, kBNStepSetRectFloat, &RefBNStepSetRectFloat);
  BNSetSlot(BNMemory, kBNSetFloats, &RefBNSetFloats);
  BNSetSlot(BNMemory, kBNInvertRectFloat, &RefBNInvertRectFloat);
  BNSetSlot(BNMemory, kBNSet32Bit, &RefBNSet32Bit);
  BNSetSlot(BNMemory, kBNSetRect32Bit, &RefBNSetRect32Bit);

  BNSetSlot(BNMemory, kBNInterleave3to4Deep, &RefBNInterleave3to4Deep);
  BNSetSlot(BNMemory, kBNDeInterleave4to3Deep, &RefBNDeInterleave4to3Deep);
  BNSetSlot(BNMemory, kBNInterleave4to4Deep, &RefBNInterleave4to4Deep);
  BNSetSlot(BNMemory, kBNDeInterleave4to4Deep, &RefBNDeInterleave4to4Deep);
  BNSetSlot(BNMemory, kBNInterleave3to4Float, &RefBNInterleave3to4Float);
  BNSetSlot(BNMemory, kBNDeInterleave4to3Float, &RefBNDeInterleave4to3Float);
  BNSetSlot(BNMemory, kBNDeInterleave4to4Float, &RefBNDeInterleave4to4Float);
  BNSetSlot(BNMemory, kBNSwab16, &RefBNSwab16);
  BNSetSlot(BNMemory, kBNSwab24, &RefBNSwab24);
  BNSetSlot(BNMemory, kBNSwab32, &RefBNSwab32);
  BNSetSlot(BNMemory, kBNSwab64, &RefBNSwab64);
  BNSetSlot(BNMemory, kBNSetOpaqueSwabARGB32, &RefBNSetOpaqueSwabARGB32);
  BNSetSlot(BNMemory, kBNSetOpaqueSwabARGB32Rect, &RefBNSetOpaqueSwabARGB32Rect);
  BNSetSlot(BNMemory, kBNSetOpaqueARGB32Rect, &RefBNSetOpaqueARGB32Rect);
  BNSetSlot(BNMemory, kBNGammaCorrectionRGBA, &RefBNGammaCorrectionRGBA);

  BNSetSlot(BNMemory, kBNMapBytes, &RefBNMapBytes);
  BNSetSlot(BNMemory, kBNMapRect, &RefBNMapRect);
  BNSetSlot(BNMemory, kBNMapRect8bit, &RefBNMapRect8bit);
  BNSetSlot(BNMemory, kBNMapRect16bit, &RefBNMapRect16bit);
  BNSetSlot(BNMemory, kBNMapRect16Thru8x16, &RefBNMapRect16Thru8x16);
  BNSetSlot(BNMemory, kBNMapRectLimited32bit, &RefBNMapRectLimited32bit);

  BNSetSlot(BNMemory, kBNTestBytes, &RefBNTestBytes);
  BNSetSlot(BNMemory, kBNTestRect, &RefBNTestRect);
  BNSetSlot(BNMemory, kBNTestRectDeep, &RefBNTestRectDeep);
  BNSetSlot(BNMemory, kBNTestRectFloat, &RefBNTestRectFloat);
  BNSetSlot(BNMemory, kBNConstBytes, &RefBNConstBytes);
  BNSetSlot(BNMemory, kBNConstRect, &RefBNConstRect);
  BNSetSlot(BNMemory, kBNConstRect16, &RefBNConstRect16);
  BNSetSlot(BNMemory, kBNConstRectFloat, &RefBNConstRectFloat);
  BNSetSlot(BNMemory, kBNEqualRects, &RefBNEqualRects);
  BNSetSlot(BNMemory, kBNTotalBytes, &RefBNTotalBytes);
  BNSetSlot(BNMemory, kBNTotalBytes2, &RefBNTotalBytes2);
  BNSetSlot(BNMemory, kBNTotalMapped, &RefBNTotalMapped);
  BNSetSlot(BNMemory, kBNTotalBits, &RefBNTotalBits);
  BNSetSlot(BNMemory, kBNTotalDeep, &RefBNTotalDeep);
  BNSetSlot(BNMemory, kBNTotalFloat, &RefBNTotalFloat);
  BNSetSlot(BNMemory, kBNTotalNonZero, &RefBNTotalNonZero);
  BNSetSlot(BNMemory, kBNTotalNonZeroDeep, &RefBNTotalNonZeroDeep);
  BNSetSlot(BNMemory, kBNTotalNonZeroFloat, &RefBNTotalNonZeroFloat);
  BNSetSlot(BNMemory, kBNTotalMasked, &RefBNTotalMasked);
  BNSetSlot(BNMemory, kBNTotalMaskedDeep, &RefBNTotalMaskedDeep);
  BNSetSlot(BNMemory, kBNTotalMaskedFloat, &RefBNTotalMaskedFloat);
  BNSetSlot(BNMemory, kBNFindBounds, &RefBNFindBounds);
  BNSetSlot(BNMemory, kBNFindBounds2, &RefBNFindBounds2);
  BNSetSlot(BNMemory, kBNFindBounds2Deep, &RefBNFindBounds2Deep);
  BNSetSlot(BNMemory, kBNFindBounds2Float, &RefBNFindBounds2Float);

  BNSetSlot(BNMemory, kBNShrinkToFiftyPercent2, &RefBNShrinkToFiftyPercent2);
  BNSetSlot(BNMemory, kBNShrinkToFiftyPercent2Deep, &RefBNShrinkToFiftyPercent2Deep);
  BNSetSlot(BNMemory, kBNShrinkToFiftyPercent2Float, &RefBNShrinkToFiftyPercent2Float);

  // RefBNExtendBitPattern reaches this kernel through its slot, so a replacement must cope with
  // source and destination bits that share a byte.
  BNSetSlot(BNMemory, kBNMoveBitRect, &RefBNMoveBitRect);
  BNSetSlot(BNMemory, kBNClearBitRect, &RefBNClearBitRect);
  BNSetSlot(BNMemory, kBNInvertBitRect, &RefBNInvertBitRect);
  BNSetSlot(BNMemory, kBNTransposeBitRect, &RefBNTransposeBitRect);
  BNSetSlot(BNMemory, kBNMove1to8Rect, &RefBNMove1to8Rect);
  BNSetSlot(BNMemory, kBNMove1to16Rect, &RefBNMove1to16Rect);
  BNSetSlot(BNMemory, kBNMove1to32Rect, &RefBNMove1to32Rect);
  BNSetSlot(BNMemory, kBNInvert1to8Rect, &RefBNInvert1to8Rect);
  BNSetSlot(BNMemory, kBNMove8to1Rect, &RefBNMove8to1Rect);
  BNSetSlot(BNMemory, kBNMove16to1Rect, &RefBNMove16to1Rect);
  BNSetSlot(BNMemory, kBNFlipBitsH, &RefBNFlipBitsH);
  BNSetSlot(BNMemory, kBNFlipBitsV, &RefBNFlipBitsV);
  BNSetSlot(BNMemory, kBNClearBit, &RefBNClearBit);
  BNSetSlot(BNMemory, kBNFindFirstOneBit, &RefBNFindFirstOneBit);
  BNSetSlot(BNMemory, kBNFindFirstZeroBit, &RefBNFindFirstZeroBit);
  BNSetSlot(BNMemory, kBNExtendPattern, &RefBNExtendPattern);
  BNSetSlot(BNMemory, kBNExtendPatternDeep, &RefBNExtendPatternDeep);
  BNSetSlot(BNMemory, kBNExtendPatternFloat, &RefBNExtendPatternFloat);
  BNSetSlot(BNMemory, kBNExtendBitPattern, &RefBNExtendBitPattern);

  // The AVX2 form is compiled with AVX2 instructions throughout and would fault on a processor
  // without them, hence the test at installation rather than in each call. SSE2 needs no test
  // because it belongs to the x86-64 baseline.
  BNSetSlot(BNMemory, kBNDownSample8, CpuHasAvx2() ? &Avx2DownSample8 : &Sse2DownSample8);
  BNSetSlot(BNMemory, kBNDownSample16, &RefBNDownSample16);
  BNSetSlot(BNMemory, kBNDownSample32, &RefBNDownSample32);
  BNSetSlot(BNMemory, kBNDownSample8to16, &RefBNDownSample8to16);
  BNSetSlot(BNMemory, kBNDownSample8to32, &RefBNDownSample8to32);
  BNSetSlot(BNMemory, kBNDownSample16to8, &RefBNDownSample16to8);
  BNSetSlot(BNMemory, kBNDownSample8Masked, &RefBNDownSample8Masked);
  BNSetSlot(BNMemory, kBNDownSample16to8Masked, &RefBNDownSample16to8Masked);

  // Chosen by the same test as kBNDownSample8, so the two slots end up with the same instruction
  // set.
  BNSetSlot(BNMemory, kBNDownSampleNTo1, CpuHasAvx2() ? &Avx2DownSampleNTo1 : &Sse2DownSampleNTo1);
  BNSetSlot(BNMemory, kBNDownSampleNTo16, &RefBNDownSampleNTo16);
  BNSetSlot(BNMemory, kBNDownSampleNTo32, &RefBNDownSampleNTo32);
  BNSetSlot(BNMemory, kBNDownSampleNTo1WithMask, &RefBNDownSampleNTo1WithMask);
  BNSetSlot(BNMemory, kBNDownSampleNTo16WithMask, &RefBNDownSampleNTo16WithMask);
  BNSetSlot(BNMemory, kBNDownSampleNTo32WithMask, &RefBNDownSampleNTo32WithMask);
  BNSetSlot(BNMemory, kBNDownSample1to8, &RefBNDownSample1to8);
  BNSetSlot(BNMemory, kBNDownSample1to16, &RefBNDownSample1to16);
  BNSetSlot(BNMemory, kBNDownSample1to32, &RefBNDownSample1to32);

  BNSetSlot(BNMemory, kBNARGBDownSample4To1, &RefBNARGBDownSample4To1);
  BNSetSlot(BNMemory, kBNARGBDownSample4To16, &RefBNARGBDownSample4To16);
  BNSetSlot(BNMemory, kBNARGBDownSample4To32, &RefBNARGBDownSample4To32);
  BNSetSlot(BNMemory, kBNACMYKDownSample4To1, &RefBNACMYKDownSample4To1);
  BNSetSlot(BNMemory, kBNACMYKDownSample4To16, &RefBNACMYKDownSample4To16);
  BNSetSlot(BNMemory, kBNACMYKDownSample4To32, &RefBNACMYKDownSample4To32);

  BNSetSlot(BNMemory, kBNFractSampleBytes, &RefBNFractSampleBytes);
  BNSetSlot(BNMemory, kBNFractSampleLongs, &RefBNFractSampleLongs);
  BNSetSlot(BNMemory, kBNFractSample16, &RefBNFractSample16);
  BNSetSlot(BNMemory, kBNFractSample32, &RefBNFractSample32);
  BNSetSlot(BNMemory, kBNFractSampleXYZs, &RefBNFractSampleXYZs);
  BNSetSlot(BNMemory, kBNFractSample16to8, &RefBNFractSample16to8);
  BNSetSlot(BNMemory, kBNFractSample32to8, &RefBNFractSample32to8);
  BNSetSlot(BNMemory, kBNFractSample32to16, &RefBNFractSample32to16);
  BNSetSlot(BNMemory, kBNFractSampleBits, &RefBNFractSampleBits);
  BNSetSlot(BNMemory, kBNFractSample1to8, &RefBNFractSample1to8);
  BNSetSlot(BNMemory, kBNFractSampleBitsXYZ, &RefBNFractSampleBitsXYZ);
  BNSetSlot(BNMemory, kBNFractFindMaskBits, &RefBNFractFindMaskBits);
  BNSetSlot(BNMemory, kBNFractInterleave3, &RefBNFractInterleave3);
  BNSetSlot(BNMemory, kBNFractInterleave4, &RefBNFractInterleave4);

  BNSetSlot(BNMemory, kBNLinearGradient, &RefBNLinearGradient);
  BNSetSlot(BNMemory, kBNRadialGradient, &RefBNRadialGradient);
  BNSetSlot(BNMemory, kBNReflectedGradient, &RefBNReflectedGradient);
  BNSetSlot(BNMemory, kBNAngleGradient, &RefBNAngleGradient);
  BNSetSlot(BNMemory, kBNDiamondGradient, &RefBNDiamondGradient);
  BNSetSlot(BNMemory, kBNLinearGradientDeep, &RefBNLinearGradientDeep);
  BNSetSlot(BNMemory, kBNRadialGradientDeep, &RefBNRadialGradientDeep);
  BNSetSlot(BNMemory, kBNReflectedGradientDeep, &RefBNReflectedGradientDeep);
  BNSetSlot(BNMemory, kBNAngleGradientDeep, &RefBNAngleGradientDeep);
  BNSetSlot(BNMemory, kBNDiamondGradientDeep, &RefBNDiamondGradientDeep);
  BNSetSlot(BNMemory, kBNLinearGradientFloat, &RefBNLinearGradientFloat);
  BNSetSlot(BNMemory, kBNRadialGradientFloat, &RefBNRadialGradientFloat);
  BNSetSlot(BNMemory, kBNReflectedGradientFloat, &RefBNReflectedGradientFloat);
  BNSetSlot(BNMemory, kBNAngleGradientFloat, &RefBNAngleGradientFloat);
  BNSetSlot(BNMemory, kBNDiamondGradientFloat, &RefBNDiamondGradientFloat);

  // Kernels with vector forms: the fastest this processor runs.
  const MemoryForms& f = CpuHasAvx2() ? kMemoryAvx2 : kMemorySse2;
  // The pointers are copied out of the chosen set, so later calls go straight to the kernel with
  // no further processor test. RefBNMoveBitRect and RefBNInvertBitRect use the kBNMoveRect and
  // kBNInvertRect slots for their whole bytes and so gain the vector forms too.
  BNSetSlot(BNMemory, kBNMoveRect, f.moveRect);
  BNSetSlot(BNMemory, kBNSetRect, f.setRect);
  BNSetSlot(BNMemory, kBNInvertBytes, f.invertBytes);
  BNSetSlot(BNMemory, kBNInvertRect, f.invertRect);
  BNSetSlot(BNMemory, kBNStepSetRect, f.stepSetRect);
  BNSetSlot(BNMemory, kBNStepMoveRect, f.stepMoveRect);
  BNSetSlot(BNMemory, kBNInterleave3to4, f.interleave3to4);
  // The four-plane interleave streams its output a cache line at a
  // store where the processor has such stores.
  BNSetSlot(BNMemory, kBNInterleave4to4,
            CpuHasAvx2() && CpuHasAvx512() ? kMemoryAvx2Lines.interleave4to4 : f.interleave4to4);
  // The de-interleaves come from f even where AVX-512 is present; kMemoryAvx2Lines supplies the
  // four-plane interleave alone.
  BNSetSlot(BNMemory, kBNDeInterleave4to3, f.deInterleave4to3);
  BNSetSlot(BNMemory, kBNDeInterleave4to4, f.deInterleave4to4);
}

} // namespace
