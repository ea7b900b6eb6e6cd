//===- framework/runtime/CPixBufPool.h - The process's pixel-buffer pool --===//
//
// STAND-IN until the pixmap code exists (it replaces this with the real
// pool): the pool the process makes on first use, with its two sizes.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPIXBUFPOOL_H
#define FRAMEWORK_RUNTIME_CPIXBUFPOOL_H

namespace Tarvo {

class CPixBufPool {
public:
  CPixBufPool(long count, unsigned long size) : fCount(count), fSize(size) {}
  virtual ~CPixBufPool() = default;
  CPixBufPool(const CPixBufPool&) = delete;
  CPixBufPool& operator=(const CPixBufPool&) = delete;

  long Count() const { return fCount; }
  unsigned long Size() const { return fSize; }

private:
  long fCount;
  unsigned long fSize;
};

} // namespace Tarvo

#endif
