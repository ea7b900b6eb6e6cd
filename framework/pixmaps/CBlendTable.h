//===- framework/pixmaps/CBlendTable.h - Products of 8-bit fractions -------===//
//
// The blend table is a 64 KB multiplication table for 8-bit values: the
// byte at a x 256 + v is (a x v + 127) / 255, the product of two fractions
// of 255 rounded to nearest. One table serves the process; it lives from
// its first Get(true) until framework shutdown (a registered service).
// Built once on the main thread; read from any thread afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CBLENDTABLE_H
#define FRAMEWORK_PIXMAPS_CBLENDTABLE_H

#include <cstdint>

#include "framework/support/CBlock.h"

namespace Tarvo {

class CBlendTable {
public:
  CBlendTable();

  /// The process's table; null when none exists and create is false.
  static CBlendTable* Get(bool create);

  const uint8_t* Table() const { return static_cast<const uint8_t*>(fTable.Data()); }
  uint8_t At(unsigned a, unsigned v) const { return Table()[a * 256 + v]; }

private:
  CMemoryBlock fTable;
};

} // namespace Tarvo

#endif
