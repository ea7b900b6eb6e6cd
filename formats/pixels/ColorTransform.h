//===- formats/pixels/ColorTransform.h - Colour and monitor transforms -----===//
//
// ColorTransform is one transform of the colour engine between two
// profiles, with the conversions of gray, planar and chunky samples into
// four-byte pixels (colour in bytes 1 to 3; byte 0 is not written).
// MonitorTransform holds the transforms from the working spaces to one
// monitor; MonitorTransformMgr the process's monitors with their
// transforms, looked up by the screen rectangle an image is drawn in.
//
// The manager has a lock of its own and hands out shared pointers: a
// drawing thread keeps its transform alive while the main thread rebuilds
// the lists. A ColorTransform does not change once made and converts on
// any thread.
//
// The monitors are the framework desktop's (made on first use), read on
// the main thread where the lists are built: at start-up and on a change
// of the colour settings; the desktop's own UpdateMonitors follows a
// change of displays.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_COLORTRANSFORM_H
#define FORMATS_PIXELS_COLORTRANSFORM_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <vector>

#include "formats/pixels/ColorProfile.h"
#include "framework/runtime/CRect.h"

namespace Velmira {

class Pixels;

// Packing specifications (all zero for a colour space other than 'GRAY',
// 'RGB ', 'Lab ', 'XYZ ' and 'CMYK').
/// Pixels of n samples side by side; for 'RGB ' and 'Lab ' with n = 4 the
/// first sample of each pixel is not colour.
void MakeChunkySpec(plat::colour::YCX_PackingSpec& spec, uint32_t space, uint8_t* first, uint32_t rowBytes,
                    uint32_t bitsPerSample, uint32_t samplesPerPixel, int32_t flag);
/// Planes one after another, rowsPerPlane × rowBytes apart; with four
/// planes of 'RGB ' or 'Lab ' the first plane is not colour.
void MakePlanarSpec(plat::colour::YCX_PackingSpec& spec, uint32_t space, uint8_t* first, uint32_t rowsPerPlane,
                    uint32_t rowBytes, uint32_t bitsPerSample, uint32_t planes, int32_t flag);

class ColorTransform {
public:
  using RenderIntent = int32_t;
  using CMSType = int32_t;
  using CMMType = int32_t;

  /// Intent and options from the colour state. Raises YCXException.
  ColorTransform(const ColorProfile& source, const ColorProfile& destination, bool optimize);
  ColorTransform(const ColorProfile& source, const ColorProfile& destination, RenderIntent intent,
                 bool blackPointCompensation, CMSType cms, CMMType cmm, bool optimize);
  ~ColorTransform();
  ColorTransform(const ColorTransform&) = delete;
  ColorTransform& operator=(const ColorTransform&) = delete;

  // Conversions into four-byte pixels; each answers the engine's code, 0
  // without a transform.
  int32_t GrayToChunky4(const uint8_t* source, uint8_t* destination, uint32_t rowsPerPlane, uint32_t sourceRowBytes,
                        uint32_t width, uint32_t height, uint32_t destinationRowBytes, uint32_t sourceSpace,
                        uint32_t bitsPerSample) const;
  int32_t Planar3ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t rowsPerPlane,
                           uint32_t sourceRowBytes, uint32_t width, uint32_t height, uint32_t destinationRowBytes,
                           uint32_t sourceSpace, uint32_t bitsPerSample) const;
  int32_t Planar4ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t rowsPerPlane,
                           uint32_t sourceRowBytes, uint32_t width, uint32_t height, uint32_t destinationRowBytes,
                           uint32_t sourceSpace, uint32_t bitsPerSample) const;
  int32_t Chunky3ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t sourceRowBytes, uint32_t width,
                           uint32_t height, uint32_t destinationRowBytes, uint32_t sourceSpace,
                           uint32_t bitsPerSample) const;
  int32_t Chunky4ToChunky4(const uint8_t* source, uint8_t* destination, uint32_t sourceRowBytes, uint32_t width,
                           uint32_t height, uint32_t destinationRowBytes, uint32_t sourceSpace,
                           uint32_t bitsPerSample) const;

  plat::colour::YCX_Transform Handle() const { return fTransform; }
  uint32_t SourceSpace() const { return fSourceSpace; }
  uint32_t DestinationSpace() const { return fDestinationSpace; }
  bool SourceFlag() const { return fSourceFlag; }

private:
  void Make(const ColorProfile& source, const ColorProfile& destination, RenderIntent intent,
            const plat::colour::YCX_Options& options, bool optimize);
  int32_t Apply(const plat::colour::YCX_PackingSpec& source, uint8_t* destination, uint32_t width, uint32_t height,
                uint32_t destinationRowBytes) const;

  plat::colour::YCX_Transform fTransform = nullptr;
  uint32_t fSourceSpace = 0;
  uint32_t fDestinationSpace = 0;
  bool fSourceFlag = false;
};

using ColorTransformPtr = boost::shared_ptr<ColorTransform>;

class MonitorTransform {
public:
  explicit MonitorTransform(const ColorProfile& monitorProfile);
  /// Rebuilds the four transforms; on failure turns colour compensation
  /// off for the process and raises YCXException('gen ').
  void UpdateTransform();
  /// Gray, RGB and CMYK buffers are converted for drawing.
  static bool NeedToTransformPixels(const Pixels& buffer);
  /// Converts the part of buffer inside sourceRect into four-byte pixels at
  /// destination. A rectangle outside the buffer converts nothing.
  void TransformThumbImage(const Pixels& buffer, uint8_t* destination, const Tarvo::CRectL& sourceRect,
                           uint32_t destinationRowBytes) const;

  ColorTransformPtr fDefaultRGBTransform;
  ColorTransformPtr fWorkingRGBTransform;
  ColorTransformPtr fWorkingGrayTransform;
  ColorTransformPtr fWorkingCMYKTransform;
  ColorProfile fMonitorProfile;
};

using MonitorTransformPtr = boost::shared_ptr<MonitorTransform>;

class MonitorTransformMgr {
public:
  /// Makes the manager on first use; a failure reaches the caller and
  /// leaves no manager.
  static boost::shared_ptr<MonitorTransformMgr> Instance();
  static bool IsInstanced();
  /// Drops the process's manager (holders keep theirs).
  static void Release();
  ~MonitorTransformMgr();

  MonitorTransformPtr GetMonitorTransform(const Tarvo::CRectL& rect);
  ColorTransformPtr GetXYZtoMonitorTransform(const Tarvo::CRectL& rect);
  void UpdateMonitorProfiles();
  void PurgeTransforms(bool resetXYZProfile);
  void CreateMonitorTransforms();
  void ForceDefaultRGBProfile(bool force);

private:
  MonitorTransformMgr();

  template <typename T>
  struct Entry {
    Tarvo::CRectL bounds;
    T transform;
  };
  std::mutex fLock;
  std::vector<Entry<MonitorTransformPtr>> fMonitors;
  std::vector<Entry<ColorTransformPtr>> fXYZ;
  Entry<MonitorTransformPtr> fLastMonitorHit;
  Entry<ColorTransformPtr> fLastXYZHit;
  bool fForceDefaultRGB = false;
  ColorProfile fXYZProfile;
};

/// True when the colour engine can be reached and colour compensation has
/// not been switched off.
bool CanColorCompensate();

} // namespace Velmira

#endif
