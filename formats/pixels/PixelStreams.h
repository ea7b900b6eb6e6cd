//===- formats/pixels/PixelStreams.h - Forms of buffers outside memory -----===//
//
// The free functions of the pixel streams (the Pixels operations are in
// Pixels.h): a copy of a stored JPEG thumbnail with the default RGB
// profile put before its colour-managed marker, the four memory
// procedures the format handlers hand to the JPEG 2000 library, and the
// hook through which the format layer lends the buffers its JPEG stream.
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

/// The payload of an APP2 segment that holds the default RGB profile:
/// "ICC_PROFILE", 0, sequence 1, count 1, the profile's bytes. Built once
/// for the process; the caller does not free it.
void MakeSRGBProfileData(void*& data, unsigned long& size);

/// The JPEG codec of the image buffers: the format layer's JPEG stream
/// (formats/handlers/FBJPEGStream.h), which lies above this layer and
/// installs these when the program starts. Until then nothing is decoded
/// (an empty answer) and nothing is written (false).
struct JPEGStreamProcs {
  /// Decodes the JPEG at the read position: size 0 the full image, 1 to
  /// 256 a thumbnail that may be decoded at a reduced scale; with
  /// readMetadata the colour-managed marker sets colorManaged; without
  /// decodePixels the buffer has its geometry only; fourChannels gives RGB
  /// and Lab a filler byte first. Empty, never a throw, on failure.
  PixelsPtr (*decompress)(Tarvo::CContainer* in, unsigned long size, bool readMetadata, bool decodePixels,
                          bool fourChannels) = nullptr;
  /// Writes the buffer as JPEG from position 0 of out; false on failure.
  bool (*compress)(const PixelsPtr& pixels, Tarvo::CContainer* out, int quality, bool embedProfile) = nullptr;
  /// decompress at full size (native colour mode, a filler byte before
  /// RGB) of an image to be drawn at longSide x shortSide: at half its size
  /// when its sides are even and the drawing is a quarter to a half of it
  /// on both sides, else at full size. Empty, never a throw, on failure.
  PixelsPtr (*decompressToDraw)(Tarvo::CContainer* in, uint32_t longSide, uint32_t shortSide) = nullptr;
};
/// Installs procs and answers the ones they replace.
JPEGStreamProcs SetJPEGStreamProcs(const JPEGStreamProcs& procs);

} // namespace Velmira

#endif
