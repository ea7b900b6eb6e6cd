//===- framework/pixmaps/CPixmap.h - Planar raster images ------------------===//
//
// A pixmap is a rectangle of pixels placed in a coordinate space by its
// origin and stored as one or more planes. A pixmap with origin (x0, y0)
// and size w x h covers (x0, y0, x0 + w, y0 + h).
//
//   CPixmap         the interface: geometry, origin, pixel addressing and
//                   the tiling hooks of tiled pixmaps.
//   CBasicPixmap    one contiguous buffer: plane p starts p x row bytes x
//                   height bytes after Base(); row y of a plane starts y x
//                   row bytes after it; pixel x at bit x x pixel bits. A
//                   basic pixmap is one tile that covers everything.
//   CMemoryPixmap   a basic pixmap that owns its memory. With granularity
//                   0 the memory follows every size; with granularity g
//                   >= 1 it never shrinks and grows in multiples of g.
//   CDisplayPixmap  the memory behind an off-screen port: one plane, rows
//                   aligned to 4, memory only while attached to a port.
//
// Row bytes = the bytes of width x pixel bits raised to a multiple of the
// alignment. Byte counts are computed in 64 bits; a row that cannot be
// counted in 32 bits, like memory that cannot be had, throws the
// memory-full error before any buffer is half made. Resizing does not keep
// the old pixels and new memory is not cleared.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CPIXMAP_H
#define FRAMEWORK_PIXMAPS_CPIXMAP_H

#include <cstdint>

#include "framework/pixmaps/CPixels.h"
#include "framework/runtime/CRect.h"
#include "framework/support/CBlock.h"

namespace Tarvo {

class CImagePort;

class CPixmap {
public:
  virtual ~CPixmap() = default;

  CPointL Origin() const {
    CPointL p;
    GetOrigin(p);
    return p;
  }
  virtual void GetOrigin(CPointL& p) const = 0;
  virtual void SetOrigin(const CPointL& p) = 0;
  virtual void SetOriginXY(int32_t x, int32_t y) = 0;
  CRectL Bounds() const {
    CRectL r;
    GetBounds(r);
    return r;
  }
  virtual void GetBounds(CRectL& r) const = 0;
  virtual void SetBounds(const CRectL& r) {
    SetDimensions(r.right - r.left, r.bottom - r.top);
    SetOriginXY(r.left, r.top);
  }
  CPointL Size() const {
    CPointL p;
    GetSize(p);
    return p;
  }
  virtual void GetSize(CPointL& p) const = 0;
  virtual void SetSize(const CPointL& p) { SetDimensions(p.x, p.y); }
  virtual void SetEmpty() {
    SetDimensions(0, 0);
    SetOriginXY(0, 0);
  }
  /// Fills every plane with zero (8, 16, 32 and 64 bits; others unchanged).
  virtual void Clear();

  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual int32_t GetPlanes() const = 0;
  virtual int32_t GetPixBits() const = 0;
  virtual int32_t GetPixBytes() const = 0;
  virtual int64_t GetRowBits() const = 0;
  virtual int32_t GetRowBytes() const = 0;
  virtual int64_t GetPlaneBits() const = 0;
  virtual int64_t GetPlaneBytes() const = 0;
  virtual int32_t GetTileWidth() const = 0;
  virtual int32_t GetTileHeight() const = 0;
  /// Left (top) edge of a tile column (row), in pixmap coordinates.
  virtual int32_t XTileToPix(int32_t tile) const = 0;
  virtual int32_t YTileToPix(int32_t tile) const = 0;
  /// Tile column (row) that holds a pixmap coordinate.
  virtual int32_t XPixToTile(int32_t x) const = 0;
  virtual int32_t YPixToTile(int32_t y) const = 0;
  /// Offset of a pixmap coordinate inside its tile.
  virtual int32_t XPixToOffset(int32_t x) const = 0;
  virtual int32_t YPixToOffset(int32_t y) const = 0;
  /// Distance of a pixel (counted from the top-left corner) from the start
  /// of its plane.
  virtual int64_t GetOffsetBits(int32_t x, int32_t y) const = 0;
  virtual int64_t GetOffsetBytes(int32_t x, int32_t y) const = 0;
  virtual void SetDimensions(int32_t width, int32_t height) = 0;

protected:
  CPixmap() = default;
  CPixmap(const CPixmap&) = default;
  CPixmap& operator=(const CPixmap&) = default;
};

class CBasicPixmap : public CPixmap {
public:
  /// Origin (0, 0); throws the memory-full error when a row cannot be
  /// counted in 32 bits.
  CBasicPixmap(int32_t pixBits, int32_t width, int32_t height, int32_t planes, int32_t alignment);
  CBasicPixmap(const CBasicPixmap&) = default;

  void GetOrigin(CPointL& p) const override { p = CPointL(fOriginX, fOriginY); }
  void SetOrigin(const CPointL& p) override { SetOriginXY(p.x, p.y); }
  void SetOriginXY(int32_t x, int32_t y) override {
    fOriginX = x;
    fOriginY = y;
  }
  void GetBounds(CRectL& r) const override {
    r = CRectL(fOriginX, fOriginY, fOriginX + fWidth, fOriginY + fHeight);
  }
  void GetSize(CPointL& p) const override { p = CPointL(fWidth, fHeight); }

  int32_t GetWidth() const override { return fWidth; }
  int32_t GetHeight() const override { return fHeight; }
  int32_t GetPlanes() const override { return fPlanes; }
  int32_t GetPixBits() const override { return fPixBits; }
  int32_t GetPixBytes() const override { return fPixBits / 8; }
  int64_t GetRowBits() const override { return static_cast<int64_t>(fRowBytes) * 8; }
  int32_t GetRowBytes() const override { return fRowBytes; }
  int64_t GetPlaneBits() const override { return GetPlaneBytes() * 8; }
  /// Row bytes x height with two or more planes; 0 with one.
  int64_t GetPlaneBytes() const override {
    return fPlanes >= 2 ? static_cast<int64_t>(fRowBytes) * fHeight : 0;
  }
  int32_t GetTileWidth() const override { return fWidth; }
  int32_t GetTileHeight() const override { return fHeight; }
  int32_t XTileToPix(int32_t) const override { return fOriginX; }
  int32_t YTileToPix(int32_t) const override { return fOriginY; }
  int32_t XPixToTile(int32_t) const override { return 0; }
  int32_t YPixToTile(int32_t) const override { return 0; }
  int32_t XPixToOffset(int32_t x) const override { return x - fOriginX; }
  int32_t YPixToOffset(int32_t y) const override { return y - fOriginY; }
  int64_t GetOffsetBits(int32_t x, int32_t y) const override {
    return static_cast<int64_t>(x) * fPixBits + static_cast<int64_t>(y) * fRowBytes * 8;
  }
  int64_t GetOffsetBytes(int32_t x, int32_t y) const override {
    return static_cast<int64_t>(y) * fRowBytes + static_cast<int64_t>(x) * (fPixBits / 8);
  }
  void SetDimensions(int32_t width, int32_t height) override;

  int64_t Area() const { return static_cast<int64_t>(fWidth) * fHeight; }
  /// First byte of plane 0; null without memory.
  virtual uint8_t* Base() const = 0;
  /// Bytes of all planes: row bytes x height x planes.
  uint64_t PixelBytes() const;
  void Pixels(CPixels& pixels) const;
  /// x and y count from the top-left corner; a width or height <= 0 means
  /// to the edge; the plane range is clamped.
  void MakePixels(CPixels& pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                  int32_t firstPlane, int32_t planeCount) const;
  /// rect in pixmap coordinates, clipped to the bounds.
  void MakeSubPixels(CPixels& pixels, const CRectL& rect, int32_t firstPlane,
                     int32_t planeCount) const;

  static int32_t RowBytesFor(int32_t pixBits, int32_t width, int32_t alignment);

protected:
  int32_t fOriginX = 0;
  int32_t fOriginY = 0;
  int32_t fPixBits;
  int32_t fWidth;
  int32_t fHeight;
  int32_t fPlanes;
  int32_t fAlignment;
  int32_t fRowBytes;
};

class CMemoryPixmap : public CBasicPixmap {
public:
  CMemoryPixmap(int32_t pixBits, int32_t width, int32_t height, int32_t planes, int32_t alignment,
                uint32_t granularity = 0);
  /// Same geometry, its own copy of the bytes.
  CMemoryPixmap(const CMemoryPixmap& other);
  CMemoryPixmap& operator=(const CMemoryPixmap&) = delete;

  uint8_t* Base() const override;
  void SetDimensions(int32_t width, int32_t height) override;
  void SetEmpty() override;

  virtual void AllocatePixels(uint64_t bytes);
  virtual void FreePixels();

  /// Bytes the pixmap holds now.
  uint64_t HeldBytes() const { return fMemory.Size(); }
  uint32_t Granularity() const { return fGranularity; }

private:
  CMemoryBlock fMemory;
  uint32_t fGranularity;
};

class CDisplayPixmap : public CBasicPixmap {
public:
  /// Detached, without memory.
  CDisplayPixmap(int32_t pixBits, int32_t width, int32_t height);
  /// Releases the memory; the owner detaches the port first.
  ~CDisplayPixmap() override = default;
  CDisplayPixmap(const CDisplayPixmap&) = delete;
  CDisplayPixmap& operator=(const CDisplayPixmap&) = delete;

  uint8_t* Base() const override;
  void SetDimensions(int32_t width, int32_t height) override;
  /// Attaches to a port (allocating memory and telling the port) or, with
  /// null, detaches and releases the memory. Implemented with the image
  /// ports (framework/drawing/CImagePort.cpp).
  virtual void SetPort(CImagePort* port);
  CImagePort* Port() const { return fPort; }

private:
  CImagePort* fPort = nullptr;
  CMemoryBlock fMemory;
};

} // namespace Tarvo

#endif
