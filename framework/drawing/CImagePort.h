//===- framework/drawing/CImagePort.h - Off-screen ports (stand-in) --------===//
//
// STAND-IN until the drawing port exists (the image-port work replaces this
// file with the real off-screen port over a display pixmap): the least a
// display pixmap asks of its port. A port is told which display pixmap it
// draws into (null when the pixmap leaves it) and remembers it.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CIMAGEPORT_H
#define FRAMEWORK_DRAWING_CIMAGEPORT_H

namespace Tarvo {

class CDisplayPixmap;

class CImagePort {
public:
  CImagePort() = default;
  virtual ~CImagePort() = default;
  CImagePort(const CImagePort&) = delete;
  CImagePort& operator=(const CImagePort&) = delete;

  virtual void SetPixmap(CDisplayPixmap* pixmap) { fPixmap = pixmap; }
  CDisplayPixmap* Pixmap() const { return fPixmap; }

private:
  CDisplayPixmap* fPixmap = nullptr;
};

} // namespace Tarvo

#endif
