// BNSuites.h - the kernel suite directory: suite records, the suite tables and their look-ups.
//
// A suite is a table of entry points (slots) named by a four-character code
// and a version. The directory sXJSuites lists eighteen of them in the
// alphabetical order of the tables' names; plug-ins find a table by code and
// exact version and call its slots. A null slot means the operation is not
// provided here: test a slot before calling it.
//
// The tables are arrays of function pointers in writable data. Each table's
// own source file fills it before main() runs (choosing the fastest form of
// the kernels this processor can run); nothing changes a table afterwards, so
// every thread may read them without locks. The program itself calls kernels
// through the tables too, so a replaced slot would be honoured everywhere:
//
//   BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(src, dst, ...);
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

/// A slot of a suite table: the address of a kernel, or null.
typedef void (*BNProc)(void);

/// A record of the directory and of the suite descriptors. Separately built
/// plug-ins read it: code at offset 0, version at 4, slot count at 6, table at 8.
struct BNSuiteRecord {
  uint32_t code;       ///< four-character code, first character most significant
  int16_t version;     ///< version of the slot layout
  uint16_t slotCount;  ///< slots of the table, null slots included
  BNProc* table;       ///< first slot
};

enum { kBNSuiteCount = 18, kBNSuiteDescriptorCount = 19 };

/// The directory: eighteen records, no terminating record.
extern const BNSuiteRecord sXJSuites[kBNSuiteCount];

// The suite tables, with their slot counts.
extern BNProc BNBlend[387];
extern BNProc BNConvert[78];
extern BNProc BNCore[15];
extern BNProc BNCursor[2];
extern BNProc BNDisplay[66];
extern BNProc BNFile[41];
extern BNProc BNFilter[309];
extern BNProc BNHighLevel[15];
extern BNProc BNMemory[180];
extern BNProc BNPaint[147];
extern BNProc BNPath[45];
extern BNProc BNPressure[11];
extern BNProc BNPrint[5];
extern BNProc BNRasterizer[4];
extern BNProc BNResample[46];
extern BNProc BNSelect[123];
extern BNProc BNVideo[16];
extern BNProc BNVM[65];
/// Only reachable through the descriptors of CVQGestalt; every slot null.
extern BNProc BNStreams[17];

// Look-ups over the directory (what the host's bottleneck suite offers plug-ins).

/// The number of directory records: always 18.
int32_t BNSuiteCount(void);
/// The record at index (compared unsigned), or null past 17.
const BNSuiteRecord* BNSuiteRecordAtIndex(uint32_t index);
/// The first record with this code, or null.
const BNSuiteRecord* BNSuiteRecordForCode(uint32_t code);
/// The table of the record with this code whose stored version, sign-extended,
/// equals version exactly; null otherwise (there is no at-least match).
BNProc* BNSuiteTableForCode(uint32_t code, int32_t version);

}  // extern "C"

/// The four-character code 'abcd' as the integer whose most significant byte is 'a'.
constexpr uint32_t BNFourCC(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

/// The slot of a table as the kernel type Fn (null when the slot is empty).
template <typename Fn>
inline Fn BNSlot(BNProc const* table, int slot) {
  return reinterpret_cast<Fn>(table[slot]);
}

/// Stores a kernel into a slot; used by the tables' own source files.
template <typename Fn>
inline void BNSetSlot(BNProc* table, int slot, Fn fn) {
  table[slot] = reinterpret_cast<BNProc>(fn);
}
