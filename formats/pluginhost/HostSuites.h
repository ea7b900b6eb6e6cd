//===- formats/pluginhost/HostSuites.h - The host's suites ----------------===//
//
// The suites the host publishes besides the runtime's: the image suite
// through which a file-format plug-in delivers its image into a
// ThumbPixels tile buffer, the bottleneck suite with the kernel directory,
// the purge-control, abort and adapter-host suites, the string suites, the
// parser-support suite, the Gloam support suite whose procedure draws XYZ
// samples into the platform's current port (main thread), and the small
// suites whose procedures only answer a fixed value so that plug-ins
// written for an image editor start here.
//
// Tables are arrays of procedure addresses, slot by slot; a plug-in casts
// a slot to the procedure type it expects. Slots that answer a constant
// ignore their arguments.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINHOST_HOSTSUITES_H
#define FORMATS_PLUGINHOST_HOSTSUITES_H

#include <cstdint>
#include <vector>

#include "formats/pluginhost/QZHostErrors.h"

namespace Tarvo {
template <class T> struct CRectT;
} // namespace Tarvo

namespace Velmira {

using HostProc = void (*)();

enum : int32_t {
  kHostBadLayout = QZ_FOURCC('b', 'a', 'd', 'l'),
  kHostLayoutError = QZ_FOURCC('l', 'e', 'r', 'r'),
  kHostCode = QZ_FOURCC('K', 'v', 'r', 'a'),
};

/// The image suite's slots that work.
namespace ImageSuiteSlot {
enum : int {
  kFormatTest = 1,
  kChannelKindTest = 2,
  kNewImage = 3,
  kDisposeImage = 8,
  kResolution = 14,
  kSetLayout = 20,
  kChannelTile8 = 51,
  kAlphaTile = 53,
  kChannelTile16 = 69,
  kMetadataKindTest = 71,
  kSetMetadata = 77,
  kSetProfile = 78,
  kChannelTileFloat = 79,
  kSetMatte = 81,
  kCount = 82
};
} // namespace ImageSuiteSlot

using ImageSetLayoutProc = int32_t (*)(void* image, uint32_t code, int32_t, int32_t width,
                                       int32_t height, int32_t, void** result);
using ImageChannelTileProc = int32_t (*)(void* image, int32_t left, int32_t top, int32_t right,
                                         int32_t bottom, const void* data, int32_t channel,
                                         int32_t rowStep, int32_t columnStep);
using ImageAlphaTileProc = int32_t (*)(void* image, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, const void* data, int32_t rowStep,
                                       int32_t columnStep);

/// Table addresses, for tests and for plug-ins linked into the program.
const HostProc* ImageSuiteTable();
const HostProc* BottleneckSuiteTable();
const HostProc* PurgeControlSuiteTable();
const HostProc* AbortSuiteTable();
const HostProc* GloamSuiteTable();
const HostProc* StringSuiteTable();
const HostProc* ParserSupportSuiteTable();

/// The providers in start-up order (the express-view and file-format
/// suites belong to the format layer and are not among them).
std::vector<SSuiteProvider*> HostProviders();
extern SSuiteProvider sVQAdapterHostSuite;

/// The main thread (the one that started the host).
void SetHostMainThread();
bool IsHostMainThread();

/// Fits width × height inside 1024 × 1024 when either is above 1024.
void FitSize(int32_t& width, int32_t& height);
/// The centred rectangle of this one's proportions inside other.
Tarvo::CRectT<int32_t> FitInside(const Tarvo::CRectT<int32_t>& self,
                                 const Tarvo::CRectT<int32_t>& other);

} // namespace Velmira

#endif
