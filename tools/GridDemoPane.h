//===- tools/GridDemoPane.h - A scroll pane of thumbnail cells, for a look --===//
//
// A scroll pane that shows a grid of cells, each a 160 x 120 pixmap with a
// name below it, the way a content pane shows thumbnails. The pixmaps come
// from a pool of 16 generated pictures (planar RGB, like the cache's
// thumbnails). The grid demo and the grid scroll benchmark share it; it is
// not part of the framework. The pane uses 32-bit view coordinates, since
// thousands of cells make it far taller than 32,767 pixels.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_GRIDDEMOPANE_H
#define TOOLS_GRIDDEMOPANE_H

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/controls/CScrollPane.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/windows/CWindow.h"

namespace griddemo {

constexpr int32_t kCellWidth = 168;
constexpr int32_t kCellHeight = 148;
constexpr int32_t kThumbWidth = 160;
constexpr int32_t kThumbHeight = 120;
constexpr int kPool = 16;

/// Picture n of the pool: a hue per picture, shaded left to right and top
/// to bottom, with a darker diagonal band.
inline std::unique_ptr<Tarvo::CMemoryPixmap> Picture(int n) {
  auto pixmap = std::make_unique<Tarvo::CMemoryPixmap>(8, kThumbWidth, kThumbHeight, 3, 1);
  static const uint8_t kHues[kPool][3] = {
      {200, 60, 50},   {220, 140, 40},  {230, 200, 60},  {120, 190, 70},
      {50, 160, 90},   {40, 170, 170},  {60, 130, 210},  {70, 80, 200},
      {130, 70, 190},  {190, 70, 160},  {150, 110, 80},  {100, 100, 110},
      {210, 120, 120}, {120, 170, 210}, {160, 200, 120}, {230, 170, 110}};
  const uint8_t* hue = kHues[n % kPool];
  for (int plane = 0; plane < 3; ++plane) {
    uint8_t* base = pixmap->Base() + static_cast<std::ptrdiff_t>(plane) * pixmap->GetPlaneBytes();
    for (int y = 0; y < kThumbHeight; ++y) {
      uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * pixmap->GetRowBytes();
      for (int x = 0; x < kThumbWidth; ++x) {
        int v = hue[plane] * (200 + x / 4 + y / 4) / 260;
        if (((x + y) / 12) % 5 == 0)
          v = v * 3 / 5;
        row[x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
    }
  }
  return pixmap;
}

/// The name of cell i.
inline Tarvo::CString CellName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
  return Tarvo::CString(name);
}

class GridDemoPane : public Tarvo::CScrollPane {
public:
  /// count cells in as many columns as the frame's width takes.
  GridDemoPane(Tarvo::CView& parent, const Tarvo::CRectL& frame, int count, Tarvo::CObjID id)
      : CScrollPane(parent, frame, Tarvo::kView_BigCoordinates,
                    Tarvo::kBind_YScrollable | Tarvo::kBind_Sizeable, frame.Width(),
                    Rows(count, frame.Width()) * kCellHeight, id),
        fCount(count), fColumns(Columns(frame.Width())) {
    for (int i = 0; i < kPool; ++i)
      fPool.push_back(Picture(i));
  }

  static int32_t Columns(int32_t width) { return std::max<int32_t>(1, width / kCellWidth); }
  static int32_t Rows(int count, int32_t width) {
    return (count + Columns(width) - 1) / Columns(width);
  }

  void Draw(const Tarvo::CRegion& region) override {
    CScrollPane::Draw(region);
    Tarvo::CSystemPort& port = *GetPort();
    const Tarvo::CRectL area = region.GetBounds();
    const Tarvo::CRectL b = Bounds();
    const int32_t left = b.left + (b.Width() - fColumns * kCellWidth) / 2;
    const int32_t firstRow = std::max<int32_t>(0, (area.top - b.top) / kCellHeight);
    const int32_t lastRow = (area.bottom - 1 - b.top) / kCellHeight;
    const Tarvo::CFont& font = *Tarvo::CDrawTools::Get(true)->GetFont(Tarvo::kFont_UI);
    for (int32_t row = firstRow; row <= lastRow; ++row)
      for (int32_t col = 0; col < fColumns; ++col) {
        const int i = row * fColumns + col;
        if (i >= fCount)
          return;
        const int32_t x = left + col * kCellWidth, y = b.top + row * kCellHeight;
        if (x >= area.right || x + kCellWidth <= area.left)
          continue;
        port.DrawPixmap(*fPool[static_cast<size_t>(i % kPool)],
                        Tarvo::CRectL(0, 0, kThumbWidth, kThumbHeight),
                        Tarvo::CRectL(x + 4, y + 4, x + 4 + kThumbWidth, y + 4 + kThumbHeight));
        port.DrawString(CellName(i), Tarvo::CRectL(x, y + 127, x + kCellWidth, y + 145), font,
                        Tarvo::kAlign_Center, Tarvo::kAlign_Top, 0);
      }
  }

private:
  int fCount;
  int32_t fColumns;
  std::vector<std::unique_ptr<Tarvo::CMemoryPixmap>> fPool;
};

} // namespace griddemo

#endif
