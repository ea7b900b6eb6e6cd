//===- framework/drawing/CWindowPort.h - Screen and window ports -----------===//
//
// CScreenPort: a port whose pixels lie on the screen, so it converts between
// its coordinates and global ones. CWindowPort: a screen port that belongs
// to a window, whose platform port (the window's backing image) supplies
// bounds, global origin and visible region; it scrolls through the window
// and sets the window's theme background and text colour.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CWINDOWPORT_H
#define FRAMEWORK_DRAWING_CWINDOWPORT_H

#include "framework/drawing/CSystemPort.h"

namespace Tarvo {

class CScreenPort : public CSystemPort {
public:
  virtual CPointL GetGlobalOrigin() const = 0;
  virtual void GetGlobalBounds(CRectL& bounds) const;
  virtual CPointL PortToGlobalOffset() const { return GetGlobalOrigin(); }
  virtual CPointL DrawToGlobalOffset() const { return GetGlobalOrigin() - GetOrigin(); }

  void GlobalToDraw(CPointL& point) const { point -= DrawToGlobalOffset(); }
  void GlobalToDraw(CRegion& region) const;
  void PortToGlobal(CRectL& rect) const;
  void GlobalToPort(CRegion& region) const;
};

class CWindowPort : public CScreenPort {
public:
  virtual void* GetOSWindow() const = 0;
  void GetPortBounds(CRectL& bounds) const override;
  void GetDrawBounds(CRectL& bounds) const override;
  CPointL GetGlobalOrigin() const override;
  /// In port coordinates.
  virtual void GetVisibleRegion(CRegion& region) const;
  void Scroll(const CRectL& r, int32_t dx, int32_t dy, CRegion& update) override;
  virtual void SetWindowBackground(int16_t themeBrush);
  virtual void SetWindowTextColor(bool active);
};

} // namespace Tarvo

#endif
