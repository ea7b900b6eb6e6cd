//===- framework/windows/CDesktopPort.cpp - Desktop and wrapper ports ------===//
#include "framework/windows/CDesktopPort.h"

#include <algorithm>
#include <new>

#include "framework/support/CException.h"
#include "framework/windows/CDesktop.h"

namespace Tarvo {

namespace {
/// No memory for a port structure.
constexpr int32_t kNoPortErr = -152;
} // namespace

CDesktopPort::CDesktopPort() {
  CDesktop* desktop = CDesktop::Get(true);
  desktop->UpdateMonitors();
  desktop->GetMonitorsBounds(fBounds);
  Construct();
}

void CDesktopPort::Construct() {
  CDesktop::Get(true)->GetDeskRegion(fVisible);
  fVisible.Offset(-fBounds.left, -fBounds.top);
  plat::CGrafPtr previous = nullptr;
  plat::GetPort(&previous);
  fPort = plat::CreateNewPort();
  const int64_t width = fBounds.Width(), height = fBounds.Height();
  try {
    if (fPort == nullptr)
      throw std::bad_alloc();
    fPixels.assign(static_cast<size_t>(std::max<int64_t>(1, width * height)) * 4, 0);
  } catch (const std::bad_alloc&) {
    if (fPort != nullptr)
      plat::DisposePort(fPort);
    fPort = nullptr;
    plat::SetPort(previous);
    throw CSystemError(kNoPortErr);
  }
  plat::SetPort(fPort);
  plat::SetPortPixels(fPort, fPixels.data(), static_cast<int32_t>(width * 4), 32,
                      CRectL(0, 0, fBounds.Width(), fBounds.Height()).ToOS());
  plat::SetPortGlobalOrigin(fPort, CPointL(fBounds.left, fBounds.top).ToOS());
  plat::SetOrigin(fPort, 0, 0);
  CRegion clip(0, 0, fBounds.Width(), fBounds.Height());
  plat::SetClip(fPort, clip.OSRgn());
  plat::SetPort(previous);
}

CDesktopPort::~CDesktopPort() {
  if (fPort != nullptr)
    plat::DisposePort(fPort);
}

void CDesktopPort::GetPortBounds(CRectL& bounds) const {
  bounds = CRectL(0, 0, fBounds.Width(), fBounds.Height());
}

void CDesktopPort::GetDrawBounds(CRectL& bounds) const {
  GetPortBounds(bounds);
  const CPointL o = GetOrigin();
  bounds.Offset(o.x, o.y);
}

// Wrapper ports --------------------------------------------------------------------------

void CWrapperPort::GetPortBounds(CRectL& bounds) const {
  plat::Rect r;
  plat::GetPortBounds(fPort, &r);
  bounds = CRectL(0, 0, r.right - r.left, r.bottom - r.top);
}

void CWrapperPort::GetDrawBounds(CRectL& bounds) const {
  plat::Rect r;
  plat::GetPortBounds(fPort, &r);
  bounds = CRectL(r);
}

DeviceToken CWrapperPort::PrepareDevice() const {
  if (fDevice == nullptr)
    return nullptr;
  plat::GDHandle previous = plat::GetGDevice();
  plat::SetGDevice(fDevice);
  return previous;
}

void CWrapperPort::RestoreDevice(DeviceToken previous) const {
  if (previous != nullptr)
    plat::SetGDevice(static_cast<plat::GDHandle>(previous));
}

} // namespace Tarvo
