//===- platform/zib/PlatQRM.h - The image-block host's graphics manager ---===//
//
// The graphics manager the image-block host offers under these interfaces
// (procedure names "QRM" + method + "Proc"):
//
//   "QRMObjectInterface"          counted objects: AddRef, Release, Kind
//   "QRMDisplayListPortInterface" display-list ports on an image-block
//                                 positionable stream (6 procedures)
//   "QRMPortInterface"            drawing on a recording or raster port
//                                 (15 procedures)
//   "QRMRasterPortInterface"      a raster port's image and colour
//   "QRMImageInterface"           an image's bounds, row bytes and bytes
//   "QRMNewColorSpaceInterface", "QRMNewImageInterface",
//   "QRMNewRasterPortInterface", "QRMColorProfileInterface"
//                                 the object makers
//   "QRMUtilitiesInterface"       the default profile of a family
//
// A port either records: its drawing goes into a display list in the
// stream (options kRecord), from the stream's start, and the list always
// ends with an end record, so that it may be played while recording goes
// on; or plays a list back (options kPlayback) into a target port; or, on
// an image, draws: a raster port rasterises with cairo into the image.
//
// Drawing: a colour of family 0 grey (1 component), 1 RGB (3) or 2 CMYK
// (4), each 0..1; a path of lines and cubic curves, filled (non-zero or
// even-odd) or stroked; the clip narrowed by the path; a graphics-state
// stack; an RGB image (three bytes a pixel) placed in a rectangle; a line
// of text in a family of a font set (platform/zib/PlatTY.h; null for the
// system's fonts: a list keeps only the family's name, which its playback
// matches among the system's fonts). Fill, stroke and clip end the path;
// images and text leave it. The port's transform maps user space to the
// image's pixels; a list's own transform records apply on top of the
// transform of the port it is played into. When the transform turns the
// vertical axis, text and images stay upright: an image's first row lies
// along the rectangle's upper edge.
//
// CMYK colours are converted to the raster port's output profile from its
// CMYK default profile through the colour engine (plat::colour), and
// arithmetically when either profile is missing. Grey and RGB are taken as
// they are.
//
// Procedures answer 0 or an error code (QRMError); a raster port also
// keeps its first error (Error), and a playback that fails stops there.
// A port is used by one thread at a time; different ports may draw on
// different threads.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_ZIB_PLATQRM_H
#define PLATFORM_ZIB_PLATQRM_H

#include <cstdint>

#include "platform/colour/PlatColour.h"
#include "platform/zib/PlatZIB.h"

namespace plat::zib {

struct QRMObjectRec;
using QRMObject = QRMObjectRec*;
using QRMPort = QRMObjectRec*;
using QRMImage = QRMObjectRec*;
using QRMColorSpace = QRMObjectRec*;
using QRMColorProfile = QRMObjectRec*;
struct TYFontSetRec;
using TYFontSet = TYFontSetRec*;

enum QRMError : int32_t {
  kQRMNoError = 0,
  kQRMBadParameter = -50,
  kQRMOutOfMemory = -108,
  kQRMCancelled = -128,
  kQRMBadVersion = -8000,
  kQRMBadOptions = -8001,
  kQRMBadDisplayList = -8002,
  kQRMListCutShort = -8003,
  kQRMStreamError = -8004,
  kQRMWrongPort = -8005,
  kQRMDrawingFailed = -8006,
};

/// Kinds of objects (Kind procedure).
enum QRMKind : uint32_t {
  kQRMPortKind = 0x51505254,       // 'QPRT'
  kQRMImageKind = 0x51494D47,      // 'QIMG'
  kQRMColorSpaceKind = 0x51435350, // 'QCSP'
  kQRMProfileKind = 0x51505246,    // 'QPRF'
};

/// Display-list port options.
enum : uint32_t { kQRMPlayback = 0, kQRMRecord = 15 };

/// Port flag word bits: smooth shapes, smooth text, filtered images.
enum : uint32_t { kQRMSmoothShapes = 0x4, kQRMSmoothText = 0x10, kQRMSmoothImages = 0x1000000 };
/// Flags operations: read, or set to the value.
enum : int32_t { kQRMGetFlags = 0, kQRMSetFlags = 2 };

/// The version word QRMInitialize accepts (its upper half must match).
constexpr uint32_t kQRMVersion = 0x41444;

namespace qrmprocs {
// "QRMObjectInterface"
using AddRef = void (*)(QRMObject object);
using Release = void (*)(QRMObject object);
using Kind = uint32_t (*)(QRMObject object); // 0 for no object of ours
// "QRMDisplayListPortInterface"
using NewDisplayListPort = int32_t (*)(ZIBContainer stream, uint32_t options, QRMPort* port);
using DisplayListOptions = int32_t (*)(QRMPort port, uint32_t* options);
using DisplayListBytes = int32_t (*)(QRMPort port, uint64_t* bytes);
using PlayDisplayList = int32_t (*)(QRMPort port, QRMPort target, ZIBProgress progress, int32_t reserved);
using DisplayListStream = ZIBContainer (*)(QRMPort port); // no reference added
using DisplayListRecords = int32_t (*)(QRMPort port, uint32_t* records);
// "QRMPortInterface"
using SetColor = int32_t (*)(QRMPort port, int32_t family, const float* components);
using MoveTo = int32_t (*)(QRMPort port, float x, float y);
using LineTo = int32_t (*)(QRMPort port, float x, float y);
using CurveTo = int32_t (*)(QRMPort port, float x1, float y1, float x2, float y2, float x3, float y3);
using ClosePath = int32_t (*)(QRMPort port);
using Fill = int32_t (*)(QRMPort port, int32_t evenOdd);
using Stroke = int32_t (*)(QRMPort port, float width);
using Clip = int32_t (*)(QRMPort port, int32_t evenOdd);
using Save = int32_t (*)(QRMPort port);
using Restore = int32_t (*)(QRMPort port);
using DrawImage = int32_t (*)(QRMPort port, const uint8_t* rgb, int32_t width, int32_t height, int32_t rowBytes,
                              float x, float y, float w, float h);
using DrawText = int32_t (*)(QRMPort port, TYFontSet fonts, const char* family, float size, float x, float y,
                             const char* utf8);
using SetMatrix = int32_t (*)(QRMPort port, const float* matrix); // a, b, c, d, tx, ty
using PortError = int32_t (*)(QRMPort port);
using Flags = uint32_t (*)(QRMPort port, int32_t operation, uint32_t value);
// "QRMRasterPortInterface"
using RasterImage = QRMImage (*)(QRMPort port); // no reference added
using SetOutputProfile = int32_t (*)(QRMPort port, QRMColorProfile profile);
using SetPortDefaultProfile = int32_t (*)(QRMPort port, int32_t family, QRMColorProfile profile);
using GetPortDefaultProfile = QRMColorProfile (*)(QRMPort port, int32_t family); // no reference added
// "QRMImageInterface"
using ImageRowBytes = int32_t (*)(QRMImage image);
using ImageBaseAddress = uint8_t* (*)(QRMImage image);
using ImageBounds = int32_t (*)(QRMImage image, int32_t* bounds); // left, top, right, bottom
using ImageBitsPerPixel = int32_t (*)(QRMImage image);
// Makers
using NewColorSpace = int32_t (*)(int32_t family, uint32_t flags, QRMColorSpace* space);
using NewImage = int32_t (*)(QRMColorSpace space, const int32_t* bounds, int32_t bitsPerPixel,
                             QRMColorProfile profile, QRMImage* image);
using NewRasterPort = int32_t (*)(QRMImage image, QRMPort* port);
using NewColorProfile = int32_t (*)(int32_t intent, colour::YCX_Profile profile, int32_t blackPoint, bool flag,
                                    QRMColorProfile* made);
// "QRMUtilitiesInterface"
using SetDefaultProfile = int32_t (*)(int32_t family, QRMColorProfile profile);
} // namespace qrmprocs

/// The graphics manager's start: 0, or kQRMBadVersion. Its defaults are
/// cleared by the stop.
int32_t QRMInitialize(void* callback, uint32_t version, int32_t, int32_t);
void QRMTerminate();
/// The default profile of a family (0 grey, 1 RGB, 2 CMYK, 3 Lab) from a
/// colour-engine profile; null clears it.
int32_t QRMSetDefaultProfile(int32_t family, colour::YCX_Profile profile);

/// Live graphics-manager objects (leak checks).
size_t LiveQRMObjects();

} // namespace plat::zib

#endif
