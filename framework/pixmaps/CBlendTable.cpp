//===- framework/pixmaps/CBlendTable.cpp - Products of 8-bit fractions -----===//
#include "framework/pixmaps/CBlendTable.h"

#include "framework/runtime/CService.h"

namespace Tarvo {

CBlendTable::CBlendTable() : fTable(65536) {
  uint8_t* t = static_cast<uint8_t*>(fTable.Data());
  // Rows 255 .. 128 directly; row 255 - a is v minus row a, which is the
  // same rounding for rows 0 .. 127.
  for (unsigned a = 255; a >= 128; --a)
    for (unsigned v = 0; v < 256; ++v) {
      const unsigned p = (a * v + 127) / 255;
      t[a * 256 + v] = static_cast<uint8_t>(p);
      t[(255 - a) * 256 + v] = static_cast<uint8_t>(v - p);
    }
}

CBlendTable* CBlendTable::Get(bool create) {
  static CServiceT<CBlendTable> holder;
  return holder.Get(create);
}

} // namespace Tarvo
