//===- platform/pict/PlatPict.h - Reading and writing PICT 2 pictures -----===//
//
// Linux has no QuickDraw to draw pictures. This module reads the version 2
// pictures that preview resources, picture files and movie posters hold
// and draws their images into a canvas of 32-bit pixels; it also writes
// the two forms a movie poster travels in.
//
// Drawn: DirectBitsRect and PackBitsRect with their region forms (the mask
// region clips), the unpacked BitsRect and BitsRgn, at 1, 2, 4 and 8 bits
// with a colour table, 16 and 32 bits direct, every pack type; and the
// compressed-image opcode (0x8200), whose image the caller's decoder turns
// into pixels (JPEG). Every other opcode is skipped by its length; an
// opcode whose length cannot be known, and version 1 pictures, end the
// drawing with what was drawn so far. Images are placed from their source
// rectangle into their destination rectangle, the picture frame mapped
// onto the whole canvas, nearest pixel.
//
// Canvas pixels are four bytes, filler, red, green, blue in that memory
// order (QuickDraw's 32-bit pixels); drawing sets the filler to 255.
//
// Every count, length and offset is checked against the bytes that remain
// before it is used. A row is unpacked at a time, so memory stays bounded
// by one source row whatever the picture claims. Thread-safe: no state.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_PICT_PLATPICT_H
#define PLATFORM_PICT_PLATPICT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::pict {

struct Rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

/// The picture frame (bytes 2 to 9 of a picture); false when the bytes
/// are too short to hold one.
bool GetPictureFrame(const void* picture, std::size_t size, Rect& frame);

/// Where DrawPicture draws: width × height pixels of four bytes, rows
/// rowBytes apart.
struct Canvas {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  std::size_t rowBytes = 0;
};

/// An image a decoder made: width × height pixels, four bytes each
/// (filler, red, green, blue), rows packed.
struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

/// Decodes the data of a compressed image of the given codec type ('jpeg');
/// false when it cannot.
using ImageDecoder = std::function<bool(uint32_t codec, const uint8_t* data, std::size_t size, DecodedImage& out)>;

enum : int32_t {
  kPictNoErr = 0,
  kPictNotAPicture = -1, // too short, or a frame without area
  kPictUnsupported = -2, // version 1, or no version opcode
};

/// Draws the picture onto the canvas (its frame mapped onto the canvas).
/// The canvas is not erased first. decoder may be empty: compressed images
/// are then skipped.
int32_t DrawPicture(const void* picture, std::size_t size, const Canvas& canvas, const ImageDecoder& decoder);

/// A version 2 picture holding one DirectBitsRect of the pixels (filler,
/// red, green, blue), packed by component; sides of 1 to 16384.
std::string MakeDirectBitsPicture(const uint8_t* pixels, int32_t width, int32_t height, std::size_t rowBytes);

/// A version 2 picture holding one compressed image (codec 'jpeg') of the
/// given size with the codec's data.
std::string MakeCompressedPicture(const std::string& jpeg, int32_t width, int32_t height);

/// PackBits: unpacks into exactly out.size() bytes of units of unitSize
/// (1 or 2) bytes; answers the packed bytes used, or 0 when the input ends
/// first or a run passes the end.
std::size_t UnpackBits(const uint8_t* packed, std::size_t size, std::vector<uint8_t>& out, int unitSize);
/// PackBits of 1-byte units.
std::string PackBits(const uint8_t* bytes, std::size_t count);

} // namespace plat::pict

#endif
