//===- framework/windows/CDesktopPort.h - Desktop and wrapper ports --------===//
//
// Two small ports of the drawing family that only answer the platform
// port, its device, bounds and origin; every drawing operation is the
// system port's.
//
//   CDesktopPort  spans the whole desktop (every monitor), so drawing can
//                 cross windows and screens, as a drag's feedback does. It
//                 draws into its own image of the monitors' bounds (owned,
//                 freed with the port); its port coordinates start at
//                 (0, 0) at the leftmost, topmost monitor edge, which is its
//                 global origin. The desktop region in port coordinates is
//                 where it may show.
//   CWrapperPort  lets framework drawing go into a platform port (and
//                 device) that somebody else owns; neither is disposed here.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_WINDOWS_CDESKTOPPORT_H
#define FRAMEWORK_WINDOWS_CDESKTOPPORT_H

#include <cstdint>
#include <vector>

#include "framework/drawing/CWindowPort.h"

namespace Tarvo {

class CDesktopPort : public CScreenPort {
public:
  /// The monitors' bounds now; throws CSystemError -152 when no port can be
  /// made (the current port stays as it was).
  CDesktopPort();
  ~CDesktopPort() override;

  plat::CGrafPtr GetOSPort() const override { return fPort; }
  void GetPortBounds(CRectL& bounds) const override;
  void GetDrawBounds(CRectL& bounds) const override;
  CPointL GetOrigin() const override { return CSystemPort::GetOrigin(); }
  void SetOrigin(const CPointL& origin) override { CSystemPort::SetOrigin(origin); }
  void GetClipRegion(CRegion& region) const override { CSystemPort::GetClipRegion(region); }
  void SetClipRegion(const CRegion& region) override { CSystemPort::SetClipRegion(region); }
  void SetOriginAndClip(const CPointL& origin, const CRegion& clip) override {
    CSystemPort::SetOriginAndClip(origin, clip);
  }
  CPointL GetGlobalOrigin() const override { return {fBounds.left, fBounds.top}; }
  /// The desktop's region, in port coordinates.
  const CRegion& VisibleRegion() const { return fVisible; }

private:
  void Construct();

  plat::CGrafPtr fPort = nullptr;
  CRectL fBounds;
  CRegion fVisible;
  std::vector<uint8_t> fPixels;
};

class CWrapperPort : public CSystemPort {
public:
  /// Neither is owned; device may be null.
  CWrapperPort(plat::CGrafPtr port, plat::GDHandle device) : fPort(port), fDevice(device) {}

  plat::CGrafPtr GetOSPort() const override { return fPort; }
  void* GetOSDevice() const override { return fDevice; }
  /// (0, 0, width, height) of the platform port's bounds.
  void GetPortBounds(CRectL& bounds) const override;
  /// The platform port's bounds as they are.
  void GetDrawBounds(CRectL& bounds) const override;
  /// With a device: makes it current and answers the one before; else
  /// null, changing nothing.
  DeviceToken PrepareDevice() const override;
  void RestoreDevice(DeviceToken previous) const override;

private:
  plat::CGrafPtr fPort;
  plat::GDHandle fDevice;
};

} // namespace Tarvo

#endif
