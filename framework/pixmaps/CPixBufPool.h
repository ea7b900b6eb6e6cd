//===- framework/pixmaps/CPixBufPool.h - The process's pixel-buffer pool ---===//
//
// A pool of reusable pixel buffers: 32 lists of buffers, each buffer a
// memory pixmap with its pixel description. The process makes its pool on
// first request with (4, 4096) and deletes it with itself. Nothing takes
// buffers from it yet; DisposeAll deletes every buffer.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CPIXBUFPOOL_H
#define FRAMEWORK_PIXMAPS_CPIXBUFPOOL_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/pixmaps/CPixmap.h"

namespace Tarvo {

struct CPixBuffer {
  CPixels pixels;
  std::unique_ptr<CMemoryPixmap> pixmap;
};

class CPixBufPool {
public:
  static constexpr int kLists = 32;

  CPixBufPool(int32_t count, uint32_t size) : fCount(count), fSize(size) {}
  virtual ~CPixBufPool() { DisposeAll(); }
  CPixBufPool(const CPixBufPool&) = delete;
  CPixBufPool& operator=(const CPixBufPool&) = delete;

  void DisposeAll() {
    for (auto& list : fLists)
      list.clear();
  }

  int32_t Count() const { return fCount; }
  uint32_t Size() const { return fSize; }

private:
  std::vector<std::unique_ptr<CPixBuffer>> fLists[kLists];
  int32_t fCount;
  uint32_t fSize;
};

} // namespace Tarvo

#endif
