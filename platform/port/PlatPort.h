//===- platform/port/PlatPort.h - Off-screen drawing ports -----------------===//
//
// A drawing port over caller-owned pixel memory: 32-bit pixels as native
// words 0xAARRGGBB (direct colour; the layout QImage's Format_ARGB32 and
// Format_RGB32 read, so an image can wrap a port's memory without a copy)
// or 8-bit indices into a grey ramp (0 white, 255 black). 32-bit memory is
// aligned to 4 bytes, with rows a multiple of 4 bytes apart.
// The port keeps the drawing state (pen size, mode and pattern, colours,
// background pattern, pattern origin), an origin and a clip region, and
// paints shapes as regions, so every pixel is exact and the same on every
// machine; shapes are not antialiased (text coverage and images blend in
// through PaintCoverage and PaintImage). Coordinates are 16-bit drawing
// coordinates; the top-left pixel of the memory has the coordinate of the
// port's origin.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_PORT_PLATPORT_H
#define PLATFORM_PORT_PLATPORT_H

#include <array>
#include <cstdint>
#include <vector>

#include "platform/geom/PlatGeom.h"
#include "platform/rgn/PlatRgn.h"

namespace plat {

struct RGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

/// 8 rows of 8 bits, most significant bit leftmost.
struct Pattern {
  std::array<uint8_t, 8> pat{};
  friend bool operator==(const Pattern&, const Pattern&) = default;
};

// Pattern transfer modes.
enum : int16_t {
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  notPatCopy = 12,
  notPatOr = 13,
  notPatXor = 14,
  notPatBic = 15
};

struct PenState {
  Point pnLoc;
  Point pnSize; // v = height, h = width
  int16_t pnMode = patCopy;
  Pattern pnPat;
};

/// A colour pattern: width x height pixels 0x00RRGGBB, tiled from the
/// pattern origin.
struct PixPat {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint32_t> pixels;
};
using PixPatHandle = PixPat*;
/// Null when out of memory.
PixPatHandle NewPixPat(int16_t width, int16_t height);
void CopyPixPat(PixPatHandle from, PixPatHandle to);
void DisposePixPat(PixPatHandle pat);

struct GrafPort;
using CGrafPtr = GrafPort*;

/// A vacant port: no memory, empty bounds and clip. Null when out of memory
/// (QDError then reports the memory-full error).
CGrafPtr CreateNewPort();
void DisposePort(CGrafPtr port);

/// Points the port at memory: depth 32 or 8, bounds in drawing coordinates
/// (their top-left is the origin). A null base makes the port vacant. The
/// clip becomes the bounds.
void SetPortPixels(CGrafPtr port, uint8_t* base, int32_t rowBytes, int16_t depth,
                   const Rect& bounds);
uint8_t* GetPortBase(CGrafPtr port);
int32_t GetPortRowBytes(CGrafPtr port);
int16_t GetPortDepth(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

/// Global (screen) position of the port's top-left pixel, kept for the
/// window layer; (0, 0) until set.
void SetPortGlobalOrigin(CGrafPtr port, Point origin);
/// Converts a point from the port's drawing coordinates to global ones.
void LocalToGlobal(CGrafPtr port, Point* pt);
/// The part of the port that may show: its bounds, in drawing coordinates.
void GetPortVisibleRegion(CGrafPtr port, RgnHandle rgn);

// Current port (main thread only).
void SetPort(CGrafPtr port);
void GetPort(CGrafPtr* port);

/// Moves the bounds so that their top-left is (h, v); the clip keeps its
/// coordinates.
void SetOrigin(CGrafPtr port, int16_t h, int16_t v);
void GetClip(CGrafPtr port, RgnHandle rgn);
void SetClip(CGrafPtr port, RgnHandle rgn);

// Drawing state.
void PenNormal(CGrafPtr port);
void PenSize(CGrafPtr port, int16_t width, int16_t height);
void PenMode(CGrafPtr port, int16_t mode);
void PenPat(CGrafPtr port, const Pattern& pat);
void BackPat(CGrafPtr port, const Pattern& pat);
/// Colour patterns in place of the pen or background pattern (copied; a
/// one-bit pattern set later replaces them).
void PenPixPat(CGrafPtr port, PixPatHandle pat);
void BackPixPat(CGrafPtr port, PixPatHandle pat);
/// Copies the port's colour pattern into pat; false when the port has none.
bool GetPortPenPixPat(CGrafPtr port, PixPatHandle pat);
bool GetPortBackPixPat(CGrafPtr port, PixPatHandle pat);
void RGBForeColor(CGrafPtr port, const RGBColor& c);
void RGBBackColor(CGrafPtr port, const RGBColor& c);
void GetForeColor(CGrafPtr port, RGBColor* c);
void GetBackColor(CGrafPtr port, RGBColor* c);
void GetBackPat(CGrafPtr port, Pattern* pat);
void GetPenState(CGrafPtr port, PenState* state);
void SetPatternOrigin(CGrafPtr port, Point origin);
Point GetPatternOrigin(CGrafPtr port);

// Lines: the pen's rectangle hangs right and below each point of the line.
void MoveTo(CGrafPtr port, int16_t h, int16_t v);
void LineTo(CGrafPtr port, int16_t h, int16_t v);

// Shapes, as regions: Paint fills with the pen pattern and mode, Frame
// strokes inside the shape with the pen's size, Erase fills with the
// background pattern in copy mode, Invert inverts every pixel.
void ShapeRect(RgnHandle out, const Rect& r);
void ShapeOval(RgnHandle out, const Rect& r);
void ShapeRoundRect(RgnHandle out, const Rect& r, int16_t ovalWidth, int16_t ovalHeight);
void PaintRgn(CGrafPtr port, RgnHandle rgn);
void FrameRgn(CGrafPtr port, RgnHandle rgn);
void EraseRgn(CGrafPtr port, RgnHandle rgn);
void InvertRgn(CGrafPtr port, RgnHandle rgn);
/// The frame of a shape drawn by the pen: the shape less the shape the
/// pen's size further in (for rectangles, ovals and round rectangles the
/// caller passes the inner shape).
void FrameShape(CGrafPtr port, RgnHandle outer, RgnHandle inner);

/// Copies src's srcRect into dst's dstRect (nearest pixel when the sizes
/// differ), clipped to dst's clip.
void CopyBits(CGrafPtr src, CGrafPtr dst, const Rect& srcRect, const Rect& dstRect);
/// As CopyBits, each pixel blended over the destination by the coverage of
/// the 8-bit grey mask (black covers, white leaves the destination).
void CopyDeepMask(CGrafPtr src, CGrafPtr mask, CGrafPtr dst, const Rect& srcRect,
                  const Rect& maskRect, const Rect& dstRect);
/// Moves the pixels of r, clipped, by (dh, dv); the exposed part of r goes
/// into update.
void ScrollRect(CGrafPtr port, const Rect& r, int16_t dh, int16_t dv, RgnHandle update);

// Text state: family number, size in pixels, style bits, mode (0 copy,
// 1 or). Drawn by the text module (PlatFont.h).
struct TextState {
  int16_t font = 0;
  int16_t size = 12;
  int16_t face = 0;
  int16_t mode = 1;
};
void TextFont(CGrafPtr port, int16_t family);
void TextSize(CGrafPtr port, int16_t size);
void TextFace(CGrafPtr port, int16_t face);
void TextMode(CGrafPtr port, int16_t mode);
TextState GetTextState(CGrafPtr port);
/// Paints the foreground colour through a coverage mask (0 none, 255 full)
/// whose top-left lies at (left, top), within the port's clip; in copy text
/// mode the rest of the mask's box takes the background colour first.
void PaintCoverage(CGrafPtr port, int32_t left, int32_t top, int32_t width, int32_t height,
                   const uint8_t* coverage, int32_t stride);

/// Blends premultiplied 0xAARRGGBB pixels (row by row, stride in pixels)
/// whose top-left lies at (left, top) over the port, within its clip.
void PaintImage(CGrafPtr port, int32_t left, int32_t top, int32_t width, int32_t height,
                const uint32_t* pixels, int32_t stride);

// Graphics devices: what kind of pixels a port's memory holds, with the
// colour table of indexed devices.
struct GDevice {
  int16_t type = 0; // 0 colour table, 2 direct
  int16_t pixelSize = 0;
  std::vector<RGBColor> table;
};
using GDHandle = GDevice*;
/// Null when out of memory.
GDHandle NewGDevice(int16_t type, int16_t pixelSize);
void DisposeGDevice(GDHandle device);
void SetGDevice(GDHandle device);
GDHandle GetGDevice();

/// The pixel at (h, v) in drawing coordinates: 0x00RRGGBB for 32-bit ports,
/// the ramp's grey as 0x00LLLLLL for 8-bit ones; 0 outside the bounds.
uint32_t GetPixelColor(CGrafPtr port, int16_t h, int16_t v);

} // namespace plat

#endif
