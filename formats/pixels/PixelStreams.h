//===- formats/pixels/PixelStreams.h - Forms of buffers outside memory -----===//
//
// The free functions of the pixel streams (the Pixels operations are in
// Pixels.h): a copy of a stored JPEG thumbnail with the default RGB
// profile put before its colour-managed marker, and the four memory
// procedures the format handlers hand to the JPEG 2000 library.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_PIXELSTREAMS_H
#define FORMATS_PIXELS_PIXELSTREAMS_H

#include <cstddef>
#include <cstdint>

#include "formats/pixels/Pixels.h"

namespace Tarvo {
class CContainer;
class CMemoryBlock;
} // namespace Tarvo

namespace Velmira {

/// Copies the JPEG image of length bytes at the input's read position into
/// block (sized to length, plus the inserted segment): an APP2 segment of
/// the default RGB profile goes right before the first colour-managed
/// marker whose flag is set, and later markers are dropped; bytes that do
/// not start with a start-of-image, and images that carry an ICC profile,
/// are copied unchanged. Walks segments up to the start of scan, never
/// decodes. Bytes of the block past the copied image are cleared. The input
/// is left big-endian. Raises "Corrupted stream" for a segment that copies
/// nothing, and the container's end-of-data error for an image shorter than
/// its segments claim.
void ToJPEGBlockWithProfile(Tarvo::CContainer* input, uint32_t length, Tarvo::CMemoryBlock& block);

/// The text of the error raised for a stream that copies nothing.
extern const char* const kCorruptedStreamError;

/// A memory handle record of the JPEG 2000 library, as the format handlers'
/// allocate procedure fills it: the memory's address is its fourth word.
struct JP2KMemoryRecord {
  void* block;
  std::size_t size;
  void* reserved;
  void* address;
};

// The four memory procedures of the JPEG 2000 library's table.
/// The handle's memory address; nothing is locked. Null for no handle.
void* JP2KLockMemory(void* handle);
/// Does nothing; answers 0.
int32_t JP2KUnlockMemory(void* handle);
/// Copies count bytes, correct for overlapping ranges; answers destination.
void* JP2KCopyMemory(void* destination, const void* source, std::size_t count);
/// Fills count bytes with the low byte of value; answers destination.
void* JP2KSetMemory(void* destination, int value, std::size_t count);

/// STAND-IN for the format handlers until they call Pixels::FromJPEGStream:
/// the JPEG image at the read position in its native layout (gray 1
/// channel, RGB 3, CMYK 4), full size. The last argument is not used.
PixelsPtr FromJPEGStream(Tarvo::CContainer* container, unsigned long size, void* metadata);

} // namespace Velmira

#endif
