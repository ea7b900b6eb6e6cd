//===- framework/drawing/CImagePort.cpp - Off-screen ports and images ------===//
#include "framework/drawing/CImagePort.h"

#include "framework/support/CException.h"

namespace Tarvo {

namespace {

// Makes drawing ports that paint into a pixmap's memory. The constructor picks a device, either
// its own for the indexed format or a counted one from gShared, and makes a platform port with no
// pixels. CDisplayPixmap::SetPort then allocates the pixel memory and hands the pixmap to
// SetPixmap, which points the platform port at it. A change of pixmap or bounds runs detach,
// change, attach in that order. Dispose undoes the constructor's work and also serves its failure
// path. A device in gShared lives as long as its use count is above 0.
struct SharedDevice {
  plat::GDHandle device = nullptr;
  uint32_t uses = 0;
};

// Gray depths 1, 2, 4, 8, then RGB depths 16 and 32.
SharedDevice gShared[6];

// Null means no shared device, as for indexed ports or RGB at depth 24. The constructor and
// Dispose both find the entry here, so a port must keep its format and depth.
SharedDevice* SharedFor(EImageFormat format, int32_t depth) {
  if (format == kGrayImage) {
    switch (depth) {
    case 1: return &gShared[0];
    case 2: return &gShared[1];
    case 4: return &gShared[2];
    case 8: return &gShared[3];
    default: return nullptr;
    }
  }
  if (format == kRGBImage) {
    if (depth == 16)
      return &gShared[4];
    if (depth == 32)
      return &gShared[5];
  }
  return nullptr;
}

plat::GDHandle MakeDevice(EImageFormat format, int32_t depth) {
  const bool direct = format == kRGBImage;
  const int16_t pixelSize = direct ? (depth <= 16 ? 16 : 32) : static_cast<int16_t>(depth);
  plat::GDHandle device = plat::NewGDevice(direct ? 2 : 0, pixelSize);
  if (device == nullptr)
    RSThrow(plat::kQDMemFullErr);
  if (!direct) {
    const uint32_t entries = 1u << depth;
    device->table.resize(entries);
    if (format == kGrayImage) {
      const uint32_t n = entries - 1;
      for (uint32_t i = 0; i < entries; ++i) {
        // Rounds 255 * i / n to the nearest level; the factor 257 then widens 8 bits to 16, so 255
        // becomes 65535. Entry 0 is white and the last black: at depth 2, n is 3, l runs 0, 85,
        // 170, 255 and v runs 65535, 43690, 21845, 0.
        const uint32_t l = (n / 2 + 255 * i) / n;
        const auto v = static_cast<uint16_t>((255 - l) * 257);
        device->table[i] = {v, v, v};
      }
    }
  }
  return device;
}

} // namespace

CImagePort::CImagePort(EImageFormat format, int32_t depth) : fFormat(format), fDepth(depth) {
  try {
    if (format == kIndexedImage) {
      if (depth >= 1 && depth <= 8) {
        fDevice = MakeDevice(format, depth);
        fOwnDevice = true;
      }
    } else if (SharedDevice* shared = SharedFor(format, depth)) {
      if (shared->uses == 0)
        shared->device = MakeDevice(format, depth);
      // Counted after MakeDevice succeeds: if it throws, the count stays 0 and fDevice null, so
      // Dispose leaves the entry alone.
      ++shared->uses;
      fDevice = shared->device;
    }
    fOSPort = plat::CreateNewPort();
    if (fOSPort == nullptr)
      RSThrow(plat::kQDNoPortErr);
    VacatePort();
  } catch (...) {
    Dispose();
    throw;
  }
}

CImagePort::~CImagePort() {
  if (fPixmap != nullptr)
    VacatePort();
  Dispose();
}

void CImagePort::Dispose() {
  if (fOSPort != nullptr) {
    plat::DisposePort(fOSPort);
    fOSPort = nullptr;
  }
  if (fDevice == nullptr)
    return;
  if (fOwnDevice) {
    plat::DisposeGDevice(fDevice);
  } else if (SharedDevice* shared = SharedFor(fFormat, fDepth)) {
    // The last user disposes of the device; the next port of this format and depth makes a new
    // one.
    if (shared->uses <= 1) {
      shared->uses = 0;
      plat::DisposeGDevice(shared->device);
      shared->device = nullptr;
    } else {
      --shared->uses;
    }
  }
  fDevice = nullptr;
}

uint32_t CImagePort::SharedDeviceUses(EImageFormat format, int32_t depth) {
  SharedDevice* shared = SharedFor(format, depth);
  return shared != nullptr ? shared->uses : 0;
}

const std::vector<plat::RGBColor>* CImagePort::ColorTable() const {
  return fDevice != nullptr ? &fDevice->table : nullptr;
}

DeviceToken CImagePort::PrepareDevice() const {
  plat::GDHandle previous = plat::GetGDevice();
  if (fDevice != nullptr)
    plat::SetGDevice(fDevice);
  return previous;
}

void CImagePort::RestoreDevice(DeviceToken token) const {
  plat::SetGDevice(static_cast<plat::GDHandle>(token));
}

void CImagePort::GetBounds(CRectL& bounds) const {
  if (fPixmap == nullptr)
    bounds = CRectL();
  else
    fPixmap->GetBounds(bounds);
}

void CImagePort::GetPortBounds(CRectL& bounds) const {
  GetBounds(bounds);
  // Moves the rectangle to a zero origin: bounds 10, 20, 110, 70 become 0, 0, 100, 50.
  if (fPixmap != nullptr)
    bounds = CRectL(0, 0, bounds.Width(), bounds.Height());
}

void CImagePort::SetBounds(const CRectL& bounds) {
  if (fPixmap == nullptr)
    return;
  DetachPixmap();
  fPixmap->SetBounds(bounds);
  AttachPixmap();
}

void CImagePort::SetOrigin(const CPointL& origin) {
  CSystemPort::SetOrigin(origin);
  if (fPixmap != nullptr)
    fPixmap->SetOrigin(origin);
}

void CImagePort::SetOriginAndClip(const CPointL& origin, const CRegion& clip) {
  CSystemPort::SetOriginAndClip(origin, clip);
  if (fPixmap != nullptr)
    fPixmap->SetOrigin(origin);
}

// A display pixmap attaches to its port here, beside the port it tells.
void CDisplayPixmap::SetPort(CImagePort* port) {
  if (port == fPort)
    return;
  if (fPort != nullptr) {
    CImagePort* old = fPort;
    fPort = nullptr;
    // Must come before BaseFree, or the old port would still point at the freed memory.
    old->SetPixmap(nullptr);
    fMemory.BaseFree();
  }
  if (port == nullptr)
    return;
  if (PixelBytes() != 0)
    fMemory.BaseAlloc(PixelBytes(), false);
  // Set after the allocation, so a throw from BaseAlloc leaves the pixmap without a port.
  fPort = port;
  port->SetPixmap(this);
}

void CImagePort::SetPixmap(CDisplayPixmap* pixmap) {
  DetachPixmap();
  fPixmap = pixmap;
  AttachPixmap();
}

void CImagePort::AttachPixmap() {
  if (fPixmap != nullptr)
    PreparePort();
}

// Leaves fPixmap set, so SetBounds can attach the same pixmap again.
void CImagePort::DetachPixmap() {
  if (fPixmap != nullptr)
    VacatePort();
}

void CImagePort::PreparePort() {
  if (fPixmap == nullptr || fOSPort == nullptr)
    return;
  CRectL bounds;
  fPixmap->GetBounds(bounds);
  // The port paints 8- and 32-bit pixels; a pixmap of another depth leaves
  // it vacant, so nothing is drawn rather than drawn past the pixmap.
  const int32_t bits = fPixmap->GetPixBits();
  const int16_t depth = bits == 8 ? 8 : 32;
  if (fPixmap->Base() == nullptr || bounds.IsEmpty() || (bits != 8 && bits != 32))
    plat::SetPortPixels(fOSPort, nullptr, 0, depth, plat::Rect{});
  else
    plat::SetPortPixels(fOSPort, fPixmap->Base(), fPixmap->GetRowBytes(), depth, bounds.ToOS());
}

void CImagePort::VacatePort() {
  if (fOSPort != nullptr)
    plat::SetPortPixels(fOSPort, nullptr, 0, static_cast<int16_t>(fDepth == 8 ? 8 : 32),
                        plat::Rect{});
}

// Images ----------------------------------------------------------------------

CImage::CImage(EImageFormat format, int32_t depth, int32_t width, int32_t height)
    : CImagePort(format, depth), fPixmap(depth, width, height) {
  fPixmap.SetPort(this);
}

// Members are destroyed before the base class, so the pixmap has to leave the port here, while
// both still exist.
CImage::~CImage() { fPixmap.SetPort(nullptr); }

} // namespace Tarvo
