// BNCore.h - the kernels' core: host callbacks, the selector query, the noise and divide tables.
//
// BNCore holds the callbacks that kernels use to reach the host (idle time,
// progress, abort, errors, thread and processor queries) and CVQGestalt,
// which answers environment values, the addresses of shared tables and the
// suite descriptors. Here every callback returns at once: no kernel is ever
// aborted and no error is ever raised. InitBottlenecks fills the noise table
// and the divide table once at start-up, before any plug-in can ask for them;
// after that everything here is read-only.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

// BNCore slots, in slot order.
enum BNCoreSlot {
  kBNWaitFinished = 0,
  kBNMoveHands = 1,
  kBNFatalError = 2,
  kBNSetNoiseTable = 3,
  kBNAsyncIdle = 4,
  kBNVQGestalt = 5,
  kBNStartEvent = 6,
  kBNFinishEvent = 7,
  kBNMoveHandsAbort = 8,
  kBNMoveHandsError = 9,
  kBNThrowError = 10,
  kBNIsMainThread = 11,
  kBNGetPlatformColorTable = 12,
  kBNGetPhysicalProcessorCount = 13,
  kBNGetLogicalProcessorCount = 14,
};

void CWaitFinished(void);
void CMoveHands(void);
void CFatalError(void);
void CSetNoiseTable(uint8_t* table, int32_t length, int32_t wrap);
void CAsyncIdle(void);
/// Answers 1 and writes the answer into *result for a known class and
/// selector; answers 0 and leaves *result untouched otherwise. The cell is
/// pointer-wide because several selectors answer addresses.
int32_t CVQGestalt(uint32_t classCode, uint32_t selector, intptr_t* result);
void CStartEvent(void);
void CFinishEvent(void);
int16_t CMoveHandsAbort(void);
int16_t CMoveHandsError(void);
void CThrowError(int32_t error);
uint8_t CIsMainThread(void);
void* CGetPlatformColorTable(void);
int32_t CGetPhysicalProcessorCount(void);
int32_t CGetLogicalProcessorCount(void);

// Shared values. Before InitBottlenecks the noise pointers are null, the two
// lengths 0 and the divide table all 0.
enum { kBNNoiseTableLength = 16384, kBNNoiseTableWrap = 12281 };
extern uint8_t sNoiseTableData[kBNNoiseTableLength];
extern uint8_t* pNoiseData;
extern int32_t pNoiseLength;
extern int32_t pNoiseWrap;
extern uint8_t* pNoiseLimit;
/// [n][d]: 0 for n = 0; 255 for 1 <= n and d <= n; else (255n + d/2) / d.
extern uint8_t pDivTable[256][256];
/// Entry i is 16384 * sqrt(1 + (i/256)^2) rounded, i = 0..256, then one 0.
extern const uint16_t HypotTable[258];
// The blend suite's dodge and burn tables, defined with its kernels; the
// environment query answers their addresses.
/// 256 gains on a 32768 = 1.0 scale, for the dodge and burn kernels.
extern const uint16_t DBSlope[256];
/// v * (255 - v) / 255 rounded.
extern const uint8_t BurnMidtonesDeltas[256];
/// 255 * (D(v/255) - v/255) rounded, D the soft-light dodge function.
extern const uint8_t DodgeMidtonesDeltas[256];
/// A pointer cell that stays null; CVQGestalt answers its address.
extern void* gLocalBankPtr;

/// Fills the noise table (through CSetNoiseTable) and the divide table. Called
/// once at start-up; calling it again refills the same values.
void InitBottlenecks(void);

/// The first root in the open interval (0, 1) of the quadratic with Bernstein
/// coefficients a, b, c, as t * 2^30; 0xFFFFFFFF when there is none.
uint32_t FindFirstRoot(int32_t a, int32_t b, int32_t c);

}  // extern "C"
