//===- framework/pixmaps/CVirtualHeap.h - Tiled heap (stand-in) -----------===//
//
// STAND-IN: the tiled heap that keeps very large pixmaps as tiles exists
// here only as far as the allocation families need it: the service that
// may or may not exist, and MemoryNeeded, which the families call after a
// failed allocation. No tiles are kept yet, so MemoryNeeded has nothing to
// release; it only records how much it was asked to release. The pixmap
// work replaces this file.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CVIRTUALHEAP_H
#define FRAMEWORK_PIXMAPS_CVIRTUALHEAP_H

namespace Tarvo {

class CVirtualHeap {
public:
  /// The heap service; made and registered when create is set.
  static CVirtualHeap* Get(bool create);

  /// Bytes to release for a failed request of size bytes: the size plus a
  /// margin of 4096 bytes up to 65535, 65536 bytes above 1048591, else
  /// size / 16.
  static unsigned long ReleaseAmount(unsigned long size);

  /// Makes room for a failed allocation of size bytes.
  void MemoryNeeded(unsigned long size);

  /// Total bytes asked for through MemoryNeeded.
  unsigned long ReleaseRequested() const { return fReleaseRequested; }

private:
  unsigned long fReleaseRequested = 0;
};

} // namespace Tarvo

#endif
