//===- framework/pixmaps/CVirtualHeap.cpp - Tiled heap (stand-in) ---------===//
#include "framework/pixmaps/CVirtualHeap.h"

#include "framework/runtime/CService.h"

namespace Tarvo {

CVirtualHeap* CVirtualHeap::Get(bool create) {
  static CServiceT<CVirtualHeap> holder;
  return holder.Get(create);
}

unsigned long CVirtualHeap::ReleaseAmount(unsigned long size) {
  unsigned long margin;
  if (size <= 65535)
    margin = 4096;
  else if (size > 1048591)
    margin = 65536;
  else
    margin = size / 16;
  return size > ~0UL - margin ? ~0UL : size + margin;
}

void CVirtualHeap::MemoryNeeded(unsigned long size) {
  unsigned long amount = ReleaseAmount(size);
  fReleaseRequested = amount > ~0UL - fReleaseRequested ? ~0UL : fReleaseRequested + amount;
}

} // namespace Tarvo
