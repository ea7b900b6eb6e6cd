//===- formats/handlers/RawCameraPicture.h - A raw's own JPEG, found -------===//
//
// The picture a camera puts in its raw file beside the sensor data, found
// without the raw library: the JPEG of a CIFF heap (a CRW: its JpgFromRaw
// record, else its ThumbnailImage record, in any sub-heap), of a
// TIFF-based raw (DNG, CR2, NEF, ARW, ORF...: the JPEG any of its
// directories points at, through JPEGInterchangeFormat and its length or a
// single strip of compression 6 or 7, following the directory chain and
// SubIFDs), or of a RAF's header. The raw converter shows it where the raw
// library hands over no picture or cannot decode the sensor data (a file
// cut short, a layout it does not know).
//
// Only JPEGs that lie whole in the file and are baseline or progressive
// count (a DNG's or CR2's lossless sensor data is JPEG too); of several,
// the one of most bytes. Every offset, length and count read is checked
// against the bytes there are; walks are bounded in depth and number.
//
// Thread-safe: no state.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_RAWCAMERAPICTURE_H
#define FORMATS_HANDLERS_RAWCAMERAPICTURE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Velmira::raw_picture {

/// Where a JPEG lies in a file.
struct Span {
  uint64_t offset = 0;
  uint64_t length = 0;
  bool Empty() const { return length == 0; }
};

/// Reads LENGTH bytes at OFFSET into OUT; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, std::size_t length, uint8_t* out)>;

/// The largest decodable camera JPEG of a file of SIZE bytes; empty when
/// it holds none (or is no CIFF, TIFF or RAF file).
Span FindCameraJPEG(uint64_t size, const ReadAt& read);
/// The same for the bytes of DATA.
Span FindCameraJPEG(const uint8_t* data, std::size_t size);

/// The bytes of the camera JPEG of the file at PATH; empty when there is
/// none or the file cannot be read.
std::string ReadCameraJPEG(const std::string& path);

} // namespace Velmira::raw_picture

#endif
