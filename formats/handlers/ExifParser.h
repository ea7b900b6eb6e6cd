//===- formats/handlers/ExifParser.h - EXIF and TIFF structure walker -----===//
//
// ParseExifData walks the TIFF structure of EXIF data, of a TIFF-based file
// or of a JPEG's EXIF segment, and collects only what the format layer
// needs: image size, orientation, the EXIF colour space and
// interoperability index, an embedded thumbnail (a JPEG at the thumbnail
// offset, an uncompressed RGB strip, or the image editor's thumbnail
// resource) and a preview held at the strip offset. It stops as soon as
// everything asked for is known.
//
// Offsets are relative to the TIFF header (base). Every count, size and
// offset taken from the data is checked against the bytes that remain, in
// 64 bits, before it is used; each IFD is walked at most once per parse and
// nesting is bounded, so chains that loop (A → B → A, sub-IFDs pointing
// back) end the walk with what was found. Nothing here throws to its
// caller.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_EXIFPARSER_H
#define FORMATS_HANDLERS_EXIFPARSER_H

#include <cstdint>
#include <set>
#include <utility>

#include "formats/pixels/Pixels.h"
#include "framework/text/CString.h"

class ZFileSpec;

namespace KelvraCommon {
class TReadStream;
} // namespace KelvraCommon

namespace Velmira {

/// A TIFF field type code.
using EXIFTagType = int32_t;

/// Bytes of one value of a type: 0 for types outside 1 … 13.
unsigned long EXIFTypeSize(EXIFTagType type);

class ParseExifData {
public:
  /// Nesting of IFDs (next-IFD chains and sub-IFDs) followed at most.
  static constexpr int kMaxDepth = 128;
  /// IFDs walked at most in one parse.
  static constexpr int kMaxIFDs = 1024;

  ParseExifData(bool wantThumbnail, bool wantPreview);
  ParseExifData(const ParseExifData&) = delete;
  ParseExifData& operator=(const ParseExifData&) = delete;
  ~ParseExifData();

  /// Parses the TIFF structure at the stream's position.
  void ParseExifStream(KelvraCommon::TReadStream* stream, bool allowUncompressed);
  /// One IFD at the stream's position and what it points to.
  void ReadTIFFTagBlock(KelvraCommon::TReadStream* stream, bool allowUncompressed);
  void ReadEXIFIFDTagBlock(KelvraCommon::TReadStream* stream);
  void ReadInteropIFDTagBlock(KelvraCommon::TReadStream* stream);
  /// Reads one 12-byte entry; answers the position of its value (inline or
  /// at base + offset) and its size in bytes (count × type size).
  int64_t GetNextTag(KelvraCommon::TReadStream* stream, unsigned short* tag, EXIFTagType* type,
                     unsigned long* byteSize);
  int32_t GetInteroperabilityTag() const { return interopIndex; }
  /// length bytes at position, the last replaced by 0, as text; the
  /// stream's position is kept. Throws the end-of-data error for text
  /// beyond the data.
  void ExifTagFromAsciiStream(KelvraCommon::TReadStream* stream, long length, long long position,
                              Tarvo::CString& out);

  // Thumbnails; each answers empty when nothing usable is there.
  /// The JPEG at offset (absolute), full size; the position is kept.
  PixelsPtr UncompressThumbnail(KelvraCommon::TReadStream* stream, long long offset);
  /// Searches length bytes of image-editor resources for the thumbnail.
  PixelsPtr ReadVQResourceForThumbnail(KelvraCommon::TReadStream* stream, long length);
  /// An RGB strip of width × height at offset (absolute), refused when it
  /// is larger than stripBytes or than the data left; the position is kept.
  PixelsPtr ReadUncompressedThumbnail(KelvraCommon::TReadStream* stream, long width, long height, long long offset,
                                      uint64_t stripBytes);

  bool wantThumbnail;
  bool wantPreview;
  bool wantSize = false;
  bool wantOrientation = false;
  bool wantColorSpace = false;
  bool wantInterop = false;
  int64_t base = 0;
  int32_t width = 0;
  int32_t height = 0;
  /// width and height when they first were both known (the image's own
  /// size; a later reduced-resolution IFD changes only width and height).
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int16_t orientation = 0; // of the first IFD that has one
  int16_t colorSpace = 0;
  int32_t interopIndex = 0;
  PixelsPtr thumbnail;
  PixelsPtr preview;

private:
  bool AllFound() const {
    return !wantThumbnail && !wantPreview && !wantSize && !wantOrientation && !wantColorSpace && !wantInterop;
  }
  /// False when the IFD of that kind at position was walked already or the
  /// walk's budget is spent.
  bool Enter(int kind, uint64_t position);

  std::set<std::pair<int, uint64_t>> fVisited;
  int fDepth = 0;
  bool fOrientationFound = false;
};

/// The thumbnail of a JPEG file's EXIF or image-editor segment, the size of
/// its first frame and, with the thumbnail, its EXIF orientation.
PixelsPtr ExtractEXIFThumbnailFromJPEGFile(const ZFileSpec& file, std::pair<unsigned int, unsigned int>& size,
                                           short& orientation);
/// The embedded thumbnail of a TIFF-based file, its size and orientation.
PixelsPtr ExtractEXIFThumbnailFromTIFFFile(const ZFileSpec& file, std::pair<unsigned int, unsigned int>& size,
                                           short& orientation, bool allowUncompressed);
/// The preview at the strip offset of a TIFF-based raw file.
PixelsPtr ExtractEXIFPreviewFromTIFFFile(const ZFileSpec& file);

} // namespace Velmira

#endif
