// BNCore.cpp - the core callbacks, the selector query, start-up tables and the root finder.
#include "formats/kernels/core/BNCore.h"

#include <string.h>

#include <initializer_list>

// Holds shared tables, the default callbacks of the core suite and the slot arrays of several
// suites. InstallCoreTables puts the defaults into BNCore at load time; InitBottlenecks fills the
// noise and division tables when it is called. The callbacks reach one another through the slots
// and not by name, so replacing a slot also changes the callbacks built on it. CVQGestalt hands
// out settings and raw table addresses by four-character code, and FindFirstRoot is a separate
// integer bisection for quadratics.
alignas(16) uint8_t sNoiseTableData[kBNNoiseTableLength];
uint8_t* pNoiseData = nullptr;
int32_t pNoiseLength = 0;
int32_t pNoiseWrap = 0;
uint8_t* pNoiseLimit = nullptr;
uint8_t pDivTable[256][256];
void* gLocalBankPtr = nullptr;

// CVQGestalt hands this out under 'hpot' as a bare address with no length, so the element type and
// the order of the entries can't change without its callers.
const uint16_t HypotTable[258] = {
    16384, 16384, 16384, 16385, 16386, 16387, 16388, 16390, 16392, 16394, 16396, 16399,
    16402, 16405, 16408, 16412, 16416, 16420, 16424, 16429, 16434, 16439, 16444, 16450,
    16456, 16462, 16468, 16475, 16482, 16489, 16496, 16504, 16512, 16520, 16528, 16536,
    16545, 16554, 16564, 16573, 16583, 16593, 16603, 16614, 16624, 16635, 16646, 16658,
    16670, 16681, 16694, 16706, 16719, 16731, 16745, 16758, 16771, 16785, 16799, 16813,
    16828, 16843, 16858, 16873, 16888, 16904, 16920, 16936, 16952, 16969, 16985, 17002,
    17020, 17037, 17055, 17073, 17091, 17109, 17128, 17146, 17165, 17185, 17204, 17224,
    17243, 17264, 17284, 17304, 17325, 17346, 17367, 17388, 17410, 17432, 17454, 17476,
    17498, 17521, 17543, 17566, 17590, 17613, 17637, 17660, 17684, 17709, 17733, 17758,
    17782, 17807, 17832, 17858, 17883, 17909, 17935, 17961, 17988, 18014, 18041, 18068,
    18095, 18122, 18149, 18177, 18205, 18233, 18261, 18289, 18318, 18347, 18375, 18405,
    18434, 18463, 18493, 18523, 18552, 18583, 18613, 18643, 18674, 18705, 18736, 18767,
    18798, 18830, 18861, 18893, 18925, 18957, 18989, 19022, 19054, 19087, 19120, 19153,
    19186, 19220, 19253, 19287, 19321, 19355, 19389, 19423, 19458, 19492, 19527, 19562,
    19597, 19632, 19667, 19703, 19739, 19774, 19810, 19846, 19882, 19919, 19955, 19992,
    20029, 20066, 20103, 20140, 20177, 20214, 20252, 20290, 20327, 20365, 20403, 20442,
    20480, 20518, 20557, 20596, 20635, 20674, 20713, 20752, 20791, 20831, 20870, 20910,
    20950, 20990, 21030, 21070, 21110, 21151, 21191, 21232, 21273, 21314, 21355, 21396,
    21437, 21478, 21520, 21561, 21603, 21645, 21686, 21728, 21771, 21813, 21855, 21897,
    21940, 21983, 22025, 22068, 22111, 22154, 22197, 22240, 22284, 22327, 22371, 22414,
    22458, 22502, 22546, 22590, 22634, 22678, 22722, 22767, 22811, 22856, 22901, 22945,
    22990, 23035, 23080, 23125, 23170,
    0,
};

namespace {

using VoidProc = void (*)(void);
using BoolProc = uint8_t (*)(void);
using ErrorProc = int16_t (*)(void);
using ThrowProc = void (*)(int32_t);
using NoiseProc = void (*)(uint8_t*, int32_t, int32_t);

bool OnMainThread() { return BNSlot<BoolProc>(BNCore, kBNIsMainThread)() != 0; }
void Idle() { BNSlot<VoidProc>(BNCore, kBNAsyncIdle)(); }

}  // namespace

extern "C" {

void CWaitFinished(void) {
  if (OnMainThread()) Idle();
}

void CMoveHands(void) {
  if (OnMainThread()) {
    Idle();
    Idle();
  }
}

void CFatalError(void) {}

// Keeps the pointer without copying, so the table must stay alive while it is in use. The limit
// lies wrap bytes past the start.
void CSetNoiseTable(uint8_t* table, int32_t length, int32_t wrap) {
  pNoiseData = table;
  pNoiseLength = length;
  pNoiseWrap = wrap;
  pNoiseLimit = table + wrap;
}

void CAsyncIdle(void) {}

void CStartEvent(void) {}
void CFinishEvent(void) {}

// A nonzero answer from the error slot goes to the throw slot, which may leave by an exception. If
// that slot returns, as the default does, the caller gets the error code instead.
int16_t CMoveHandsAbort(void) {
  int16_t error = BNSlot<ErrorProc>(BNCore, kBNMoveHandsError)();
  if (error != 0) BNSlot<ThrowProc>(BNCore, kBNThrowError)(error);
  return error;
}

// Swallows what the idle callback throws and answers 0, so with this default CMoveHandsAbort
// doesn't reach the throw slot.
int16_t CMoveHandsError(void) {
  if (OnMainThread()) {
    try {
      Idle();
      Idle();
    } catch (...) {
    }
  }
  return 0;
}

void CThrowError(int32_t) {}
uint8_t CIsMainThread(void) { return 1; }
void* CGetPlatformColorTable(void) { return nullptr; }
int32_t CGetPhysicalProcessorCount(void) { return 1; }
int32_t CGetLogicalProcessorCount(void) { return 1; }

}  // extern "C"

namespace {

// The suite descriptors: the directory's records plus the stream suite,
// reachable only through CVQGestalt.
const BNSuiteRecord kDescriptors[kBNSuiteDescriptorCount] = {
    {BNFourCC("blnd"), 6, 387, BNBlend},     {BNFourCC("conv"), 12, 78, BNConvert},
    {BNFourCC("core"), 2, 15, BNCore},       {BNFourCC("curs"), 2, 2, BNCursor},
    {BNFourCC("disp"), 5, 66, BNDisplay},    {BNFourCC("file"), 5, 41, BNFile},
    {BNFourCC("filt"), 8, 309, BNFilter},    {BNFourCC("hilv"), 5, 15, BNHighLevel},
    {BNFourCC("memo"), 4, 180, BNMemory},    {BNFourCC("pntg"), 11, 147, BNPaint},
    {BNFourCC("path"), 13, 45, BNPath},      {BNFourCC("prss"), 4, 11, BNPressure},
    {BNFourCC("prnt"), 2, 5, BNPrint},       {BNFourCC("rast"), 3, 4, BNRasterizer},
    {BNFourCC("rsmp"), 4, 46, BNResample},   {BNFourCC("sele"), 6, 123, BNSelect},
    {BNFourCC("vide"), 1, 16, BNVideo},      {BNFourCC("vm  "), 9, 65, BNVM},
    {BNFourCC("strm"), 2, 17, BNStreams},
};

intptr_t Address(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Class 'HWKN': environment values and the addresses of shared tables.
bool EnvironmentValue(uint32_t selector, intptr_t* answer) {
  // True means that the selector is known, even where the answer is 0.
  switch (selector) {
    case BNFourCC("BPDF"): *answer = 0; return true;
    case BNFourCC("CBMS"): *answer = 0x400000; return true;
    case BNFourCC("ExMN"): *answer = 0; return true;
    case BNFourCC("FBPS"): *answer = 1024; return true;
    case BNFourCC("PPDF"): *answer = 0; return true;
    case BNFourCC("arch"): *answer = BNFourCC("m68k"); return true;
    case BNFourCC("bmid"): *answer = Address(BurnMidtonesDeltas); return true;
    case BNFourCC("dbsl"): *answer = Address(DBSlope); return true;
    case BNFourCC("dgff"): *answer = 1400; return true;
    case BNFourCC("div1"): *answer = Address(pDivTable); return true;
    case BNFourCC("dmid"): *answer = Address(DodgeMidtonesDeltas); return true;
    case BNFourCC("glut"): *answer = 0; return true;
    case BNFourCC("hpot"): *answer = Address(HypotTable); return true;
    case BNFourCC("kref"): *answer = 25; return true;
    case BNFourCC("mema"): *answer = 16; return true;
    case BNFourCC("mul1"): *answer = 0; return true;
    case BNFourCC("mul2"): *answer = 0; return true;
    // The noise answers are the values at the time of the call, so they go stale when another
    // table is set.
    case BNFourCC("nsed"): *answer = Address(pNoiseData); return true;
    case BNFourCC("nsel"): *answer = Address(pNoiseLimit); return true;
    case BNFourCC("nsep"): *answer = Address(pNoiseData); return true;
    case BNFourCC("nsew"): *answer = pNoiseWrap; return true;
    case BNFourCC("nsln"): *answer = pNoiseLength; return true;
    case BNFourCC("opdg"): *answer = 1700; return true;
    case BNFourCC("pidy"): *answer = 1; return true;
    case BNFourCC("prev"): *answer = 512; return true;
    case BNFourCC("vers"): *answer = 0x000C0000; return true;
    // This is the address of the variable itself, so a caller sees later changes of the pointer.
    case BNFourCC("vmLB"): *answer = Address(&gLocalBankPtr); return true;
    case BNFourCC("vmcp"): *answer = 1; return true;
    default: return false;
  }
}

}  // namespace

// Writes *result only on success; an unknown class or selector answers 0 and leaves it as it was.
extern "C" int32_t CVQGestalt(uint32_t classCode, uint32_t selector, intptr_t* result) {
  intptr_t answer = 0;
  if (classCode == BNFourCC("HWKN")) {
    if (!EnvironmentValue(selector, &answer)) return 0;
  } else if (classCode == BNFourCC("HWKS")) {
    const BNSuiteRecord* found = nullptr;
    for (const BNSuiteRecord& r : kDescriptors)
      if (r.code == selector) {
        found = &r;
        break;
      }
    if (!found) return 0;
    answer = Address(found);
  } else {
    return 0;
  }
  *result = answer;
  return 1;
}

extern "C" void InitBottlenecks(void) {
  // Park-Miller minimal standard generator in Schrage's form; each entry is
  // bits 8-15 of the next state.
  int32_t x = 1129900996;
  for (uint8_t& entry : sNoiseTableData) {
    // Schrage's split keeps each product within 32 bits. From the start value, x % 127773 is 4357
    // and x / 127773 is 8843, so the next state is 73228099 - 25078748 = 48149351 and the first
    // byte is 179.
    x = 16807 * (x % 127773) - 2836 * (x / 127773);
    if (x < 0) x += 2147483647;
    entry = static_cast<uint8_t>(x >> 8);
  }
  BNSlot<void (*)(uint8_t*, int32_t, int32_t)>(BNCore, kBNSetNoiseTable)(sNoiseTableData, kBNNoiseTableLength,
                                                                        kBNNoiseTableWrap);

  // Entry [n][d] is 255 * n / d rounded to nearest, and 255 where d <= n: [100][200] is (25500 +
  // 100) / 200 = 128. Row 0 is zero throughout, even at d = 0. The dividing loop starts at d = 2
  // or higher, so it never divides by zero.
  memset(pDivTable[0], 0, sizeof pDivTable[0]);
  for (int n = 1; n < 256; ++n) {
    for (int d = 0; d <= n; ++d) pDivTable[n][d] = 255;
    for (int d = n + 1; d < 256; ++d) pDivTable[n][d] = static_cast<uint8_t>((255 * n + d / 2) / d);
  }
}

// Finds where the quadratic with Bernstein coefficients a, b, c first crosses zero between 0 and
// 1, as a fraction of 2^30. No crossing gives 0xFFFFFFFF, which a 30-bit result can't equal. For
// 1, 0, -1 the first step goes right and the other 29 go left, which gives 2^29, a half.
extern "C" uint32_t FindFirstRoot(int32_t a, int32_t b, int32_t c) {
  const uint32_t kNone = 0xFFFFFFFFu;
  // Flipping all three signs keeps the roots and lets the loop assume a start that isn't negative.
  if (a < 0) {
    a = -a;
    b = -b;
    c = -c;
  }
  // A start at exactly zero isn't counted as a crossing. The signs are turned so that the end is
  // negative, and the curve must then rise first (b > 0) to come back through zero.
  if (a == 0) {
    if (c == 0) return kNone;
    if (c > 0) {
      b = -b;
      c = -c;
    }
    if (b <= 0) return kNone;
  } else if (c >= 0 && b >= 0) {
    return kNone;
  }
  // Bisection on the Bernstein coefficients in 32-bit arithmetic, wrapping
  // as the machine does on overflow.
  auto add = [](int32_t x, int32_t y) { return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)); };
  auto sub = [](int32_t x, int32_t y) { return static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)); };
  // A is the first coefficient, H the drop from the first to the second and L the drop from the
  // second to the third.
  int32_t A = a, H = sub(a, b), L = sub(b, c);
  uint32_t R = 0;
  for (int i = 0; i < 30; ++i) {
    int32_t M = add(L, H) >> 1;
    int32_t D = sub(H, A);
    // D is minus the middle coefficient. The left half is taken when its own middle or last
    // coefficient is negative. Each halving keeps the values at twice their true size, so only M
    // needs a shift.
    if (D > A || add(M, D) > A) {
      A = add(A, A);
      R = 2 * R;
      L = M;
    } else {
      A = sub(A, add(M, D));
      // Both remaining coefficients are positive here, so the rest of the curve can't cross zero.
      if (M < A && A > add(M, L)) return kNone;
      R = 2 * R + 1;
      H = M;
    }
  }
  return R;
}

// Static storage starts as null, so a slot that nothing sets stays null. The lengths must agree
// with the counts in kDescriptors, such as 309 for the filter suite.
BNProc BNCore[15];
BNProc BNHighLevel[15];
BNProc BNCursor[2];
BNProc BNFilter[309];
BNProc BNPressure[11];
BNProc BNPrint[5];
BNProc BNVideo[16];
BNProc BNVM[65];
BNProc BNStreams[17];

namespace {

// Placeholders take any arguments; the C calling convention lets the caller clean up.
int32_t HighLevelAnswerZero() { return 0; }
void HighLevelDoNothing() {}

// Priority 101 runs this before constructors without a priority, so ordinary static objects can
// already call through BNCore.
__attribute__((constructor(101))) void InstallCoreTables() {
  BNSetSlot(BNCore, kBNWaitFinished, &CWaitFinished);
  BNSetSlot(BNCore, kBNMoveHands, &CMoveHands);
  BNSetSlot(BNCore, kBNFatalError, &CFatalError);
  BNSetSlot(BNCore, kBNSetNoiseTable, &CSetNoiseTable);
  BNSetSlot(BNCore, kBNAsyncIdle, &CAsyncIdle);
  BNSetSlot(BNCore, kBNVQGestalt, &CVQGestalt);
  BNSetSlot(BNCore, kBNStartEvent, &CStartEvent);
  BNSetSlot(BNCore, kBNFinishEvent, &CFinishEvent);
  BNSetSlot(BNCore, kBNMoveHandsAbort, &CMoveHandsAbort);
  BNSetSlot(BNCore, kBNMoveHandsError, &CMoveHandsError);
  BNSetSlot(BNCore, kBNThrowError, &CThrowError);
  BNSetSlot(BNCore, kBNIsMainThread, &CIsMainThread);
  BNSetSlot(BNCore, kBNGetPlatformColorTable, &CGetPlatformColorTable);
  BNSetSlot(BNCore, kBNGetPhysicalProcessorCount, &CGetPhysicalProcessorCount);
  BNSetSlot(BNCore, kBNGetLogicalProcessorCount, &CGetLogicalProcessorCount);

  // Placeholders of the high-level suite; slots 6-8, 13 and 14 stay null.
  for (int slot : {0, 2, 3, 4, 5, 9, 10, 11}) BNSetSlot(BNHighLevel, slot, &HighLevelAnswerZero);
  for (int slot : {1, 12}) BNSetSlot(BNHighLevel, slot, &HighLevelDoNothing);
}

}  // namespace
