//===- framework/drawing/CImagePort.h - Off-screen ports and images --------===//
//
// An image port is a drawing port whose platform port draws into the
// memory of a display pixmap. It is vacant (no memory, empty bounds) or
// attached (bounds and clip equal to the pixmap's bounds); a size change
// always passes through vacant, so the platform port never points at
// released memory. CImage owns its display pixmap. Gray and RGB ports share
// one device per depth; an indexed port makes its own. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CIMAGEPORT_H
#define FRAMEWORK_DRAWING_CIMAGEPORT_H

#include <cstdint>

#include "framework/drawing/CSystemPort.h"
#include "framework/pixmaps/CPixmap.h"

namespace Tarvo {

enum EImageFormat : int32_t { kRGBImage = 0, kIndexedImage = 1, kGrayImage = 2 };

class CImagePort : public CSystemPort {
public:
  /// Throws the platform's no-port error when no platform port can be made.
  CImagePort(EImageFormat format, int32_t depth);
  ~CImagePort() override;

  plat::CGrafPtr GetOSPort() const override { return fOSPort; }
  void* GetOSDevice() const override { return fDevice; }
  void GetPortBounds(CRectL& bounds) const override;
  void GetDrawBounds(CRectL& bounds) const override { GetBounds(bounds); }
  DeviceToken PrepareDevice() const override;
  void RestoreDevice(DeviceToken token) const override;
  void SetOrigin(const CPointL& origin) override;
  void SetOriginAndClip(const CPointL& origin, const CRegion& clip) override;

  virtual void SetPixmap(CDisplayPixmap* pixmap);
  virtual void GetBounds(CRectL& bounds) const;
  virtual void SetBounds(const CRectL& bounds);
  virtual void PreparePort();
  virtual void VacatePort();
  virtual void AttachPixmap();
  virtual void DetachPixmap();

  CDisplayPixmap* AttachedPixmap() const { return fPixmap; }
  EImageFormat Format() const { return fFormat; }
  int32_t Depth() const { return fDepth; }
  /// The device's colour table (empty for direct devices and ports without
  /// a device).
  const std::vector<plat::RGBColor>* ColorTable() const;

  /// Use count of the shared device of a format and depth (0 when none).
  static uint32_t SharedDeviceUses(EImageFormat format, int32_t depth);

private:
  void Dispose();

  CDisplayPixmap* fPixmap = nullptr;
  EImageFormat fFormat;
  int32_t fDepth;
  plat::CGrafPtr fOSPort = nullptr;
  plat::GDHandle fDevice = nullptr;
  bool fOwnDevice = false;
};

class CImage : public CImagePort {
public:
  CImage(EImageFormat format, int32_t depth, int32_t width, int32_t height);
  ~CImage() override;

  CDisplayPixmap& Pixmap() { return fPixmap; }
  const CDisplayPixmap& Pixmap() const { return fPixmap; }

private:
  CDisplayPixmap fPixmap;
};

} // namespace Tarvo

#endif
