//===- platform/port/PlatPort.cpp - Off-screen drawing ports ---------------===//
#include "platform/port/PlatPort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace plat {

struct GrafPort {
  uint8_t* base = nullptr;
  int32_t rowBytes = 0;
  int16_t depth = 32;
  // Bounds in drawing coordinates, 32-bit so that sums do not wrap.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  Rgn clip;
  PenState pen;
  Pattern backPat;
  RGBColor fore;
  RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
  Point patOrigin;
  TextState text;
  Point global;
  PixPat penPix;
  PixPat backPix;
  bool hasPenPix = false;
  bool hasBackPix = false;
};

namespace {

CGrafPtr gCurrent = nullptr;

// Appends rows of spans to a region, merging equal neighbouring rows.
class RowBuilder {
public:
  explicit RowBuilder(Rgn& r) : fR(r) {
    fR.fBands.clear();
    fR.fXs.clear();
  }
  void AddRow(int32_t top, int32_t bottom, const int32_t* xs, std::size_t n) {
    if (n == 0 || top >= bottom)
      return;
    if (!fR.fBands.empty()) {
      Rgn::Band& last = fR.fBands.back();
      if (last.bottom == top && last.count == n &&
          std::equal(xs, xs + n, fR.fXs.begin() + last.first)) {
        last.bottom = bottom;
        return;
      }
    }
    fR.fBands.push_back(
        {top, bottom, static_cast<uint32_t>(fR.fXs.size()), static_cast<uint32_t>(n)});
    fR.fXs.insert(fR.fXs.end(), xs, xs + n);
  }
  void Finish() {
    if (fR.fBands.empty()) {
      fR.fLeft = fR.fTop = fR.fRight = fR.fBottom = 0;
      return;
    }
    fR.fTop = fR.fBands.front().top;
    fR.fBottom = fR.fBands.back().bottom;
    int32_t l = INT32_MAX, rr = INT32_MIN;
    for (const Rgn::Band& b : fR.fBands) {
      l = std::min(l, fR.fXs[b.first]);
      rr = std::max(rr, fR.fXs[b.first + b.count - 1]);
    }
    fR.fLeft = l;
    fR.fRight = rr;
  }

private:
  Rgn& fR;
};

// 32-bit pixels lie in memory as the bytes alpha, red, green, blue.
uint32_t Load32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void Store32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint32_t Rgb32(const RGBColor& c) {
  return 0xFF000000u | (static_cast<uint32_t>(c.red >> 8) << 16) |
         (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
}

uint8_t GreyIndexOf(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const uint32_t lum = (r * 30 + g * 59 + b * 11 + 50) / 100;
  return static_cast<uint8_t>(255 - lum);
}

uint32_t Rgb32OfIndex(uint8_t index) {
  const uint32_t l = 255u - index;
  return 0xFF000000u | (l << 16) | (l << 8) | l;
}

// The part of rgn inside the port's bounds and clip.
void RectRgn32(Rgn& out, int32_t l, int32_t t, int32_t r, int32_t b);

void DrawableArea(CGrafPtr port, RgnHandle rgn, Rgn& out) {
  Rgn bounds;
  if (port->base != nullptr)
    RectRgn32(bounds, port->left, port->top, port->right, port->bottom);
  SectRgn(rgn, &bounds, &out);
  SectRgn(&out, &port->clip, &out);
}

template <class Fn> void ForEachPixel(CGrafPtr port, RgnHandle rgn, Fn fn) {
  Rgn area;
  DrawableArea(port, rgn, area);
  ForEachRect(area, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x)
        fn(x, y);
  });
}

uint8_t* PixelAt(CGrafPtr port, int32_t x, int32_t y) {
  const int32_t px = x - port->left, py = y - port->top;
  return port->base + static_cast<std::ptrdiff_t>(py) * port->rowBytes +
         static_cast<std::ptrdiff_t>(px) * (port->depth / 8);
}

bool PatBit(CGrafPtr port, const Pattern& pat, int32_t x, int32_t y) {
  const int32_t px = x - port->left - port->patOrigin.h;
  const int32_t py = y - port->top - port->patOrigin.v;
  return ((pat.pat[static_cast<std::size_t>(py & 7)] >> (7 - (px & 7))) & 1) != 0;
}

// Fills with a pattern in a transfer mode.
void FillPattern(CGrafPtr port, RgnHandle rgn, const Pattern& pat, int16_t mode,
                 const PixPat* pix = nullptr) {
  if (pix != nullptr && pix->width > 0 && pix->height > 0) {
    ForEachPixel(port, rgn, [&](int32_t x, int32_t y) {
      const int32_t px = x - port->left - port->patOrigin.h;
      const int32_t py = y - port->top - port->patOrigin.v;
      const int32_t i = ((py % pix->height) + pix->height) % pix->height * pix->width +
                        ((px % pix->width) + pix->width) % pix->width;
      const uint32_t c = 0xFF000000u | pix->pixels[static_cast<std::size_t>(i)];
      uint8_t* p = PixelAt(port, x, y);
      if (port->depth == 32)
        Store32(p, c);
      else
        *p = GreyIndexOf(c);
    });
    return;
  }
  const uint32_t fore = Rgb32(port->fore), back = Rgb32(port->back);
  const bool inverted = mode >= notPatCopy && mode <= notPatBic;
  const int16_t base = inverted ? static_cast<int16_t>(mode - 4) : mode;
  ForEachPixel(port, rgn, [&](int32_t x, int32_t y) {
    const bool bit = PatBit(port, pat, x, y) != inverted;
    uint32_t out;
    uint8_t* p = PixelAt(port, x, y);
    const uint32_t cur = port->depth == 32 ? Load32(p) : *p;
    switch (base) {
    case patOr:
      if (!bit)
        return;
      out = port->depth == 32 ? fore : GreyIndexOf(fore);
      break;
    case patXor:
      if (!bit)
        return;
      out = port->depth == 32 ? (cur ^ 0x00FFFFFFu) : (cur ^ 0xFFu);
      break;
    case patBic:
      if (!bit)
        return;
      out = port->depth == 32 ? back : GreyIndexOf(back);
      break;
    default: {
      const uint32_t c = bit ? fore : back;
      out = port->depth == 32 ? c : GreyIndexOf(c);
      break;
    }
    }
    if (port->depth == 32)
      Store32(p, out);
    else
      *p = static_cast<uint8_t>(out);
  });
}

uint32_t ReadRgb(CGrafPtr port, int32_t x, int32_t y) {
  const uint8_t* p = PixelAt(port, x, y);
  return port->depth == 32 ? Load32(p) : Rgb32OfIndex(*p);
}

void WriteRgb(CGrafPtr port, int32_t x, int32_t y, uint32_t v) {
  uint8_t* p = PixelAt(port, x, y);
  if (port->depth == 32)
    Store32(p, v);
  else
    *p = GreyIndexOf(v);
}

void RectRgn32(Rgn& out, int32_t l, int32_t t, int32_t r, int32_t b) {
  RowBuilder builder(out);
  if (l < r && t < b) {
    const int32_t xs[2] = {l, r};
    builder.AddRow(t, b, xs, 2);
  }
  builder.Finish();
}

} // namespace

CGrafPtr CreateNewPort() {
  auto* port = new (std::nothrow) GrafPort;
  return port;
}

void DisposePort(CGrafPtr port) {
  if (gCurrent == port)
    gCurrent = nullptr;
  delete port;
}

void SetPortPixels(CGrafPtr port, uint8_t* base, int32_t rowBytes, int16_t depth,
                   const Rect& bounds) {
  port->base = base;
  port->rowBytes = base == nullptr ? 0 : rowBytes;
  port->depth = depth == 8 ? 8 : 32;
  if (base == nullptr) {
    port->left = port->top = port->right = port->bottom = 0;
  } else {
    port->left = bounds.left;
    port->top = bounds.top;
    port->right = bounds.right;
    port->bottom = bounds.bottom;
  }
  RectRgn32(port->clip, port->left, port->top, port->right, port->bottom);
}

uint8_t* GetPortBase(CGrafPtr port) { return port->base; }
int32_t GetPortRowBytes(CGrafPtr port) { return port->rowBytes; }
int16_t GetPortDepth(CGrafPtr port) { return port->depth; }

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
  bounds->left = static_cast<int16_t>(port->left);
  bounds->top = static_cast<int16_t>(port->top);
  bounds->right = static_cast<int16_t>(port->right);
  bounds->bottom = static_cast<int16_t>(port->bottom);
  return bounds;
}

void SetPortGlobalOrigin(CGrafPtr port, Point origin) { port->global = origin; }

void LocalToGlobal(CGrafPtr port, Point* pt) {
  pt->h = static_cast<int16_t>(pt->h - port->left + port->global.h);
  pt->v = static_cast<int16_t>(pt->v - port->top + port->global.v);
}

void GetPortVisibleRegion(CGrafPtr port, RgnHandle rgn) {
  if (port->base == nullptr)
    RectRgn32(*rgn, 0, 0, 0, 0);
  else
    RectRgn32(*rgn, port->left, port->top, port->right, port->bottom);
}

void SetPort(CGrafPtr port) { gCurrent = port; }
void GetPort(CGrafPtr* port) { *port = gCurrent; }

void SetOrigin(CGrafPtr port, int16_t h, int16_t v) {
  const int32_t w = port->right - port->left, ht = port->bottom - port->top;
  port->left = h;
  port->top = v;
  port->right = h + w;
  port->bottom = v + ht;
}

void GetClip(CGrafPtr port, RgnHandle rgn) { CopyRgn(&port->clip, rgn); }
void SetClip(CGrafPtr port, RgnHandle rgn) { CopyRgn(rgn, &port->clip); }

void PenNormal(CGrafPtr port) {
  port->pen.pnSize = {1, 1};
  port->pen.pnMode = patCopy;
  port->pen.pnPat.pat.fill(0xFF);
  port->hasPenPix = false;
}
void PenSize(CGrafPtr port, int16_t width, int16_t height) { port->pen.pnSize = {height, width}; }
void PenMode(CGrafPtr port, int16_t mode) {
  port->pen.pnMode = (mode >= patCopy && mode <= notPatBic) ? mode : static_cast<int16_t>(patCopy);
}
void PenPat(CGrafPtr port, const Pattern& pat) {
  port->pen.pnPat = pat;
  port->hasPenPix = false;
}
void BackPat(CGrafPtr port, const Pattern& pat) {
  port->backPat = pat;
  port->hasBackPix = false;
}
void PenPixPat(CGrafPtr port, PixPatHandle pat) {
  port->hasPenPix = pat != nullptr;
  if (pat != nullptr)
    port->penPix = *pat;
}
void BackPixPat(CGrafPtr port, PixPatHandle pat) {
  port->hasBackPix = pat != nullptr;
  if (pat != nullptr)
    port->backPix = *pat;
}
bool GetPortPenPixPat(CGrafPtr port, PixPatHandle pat) {
  if (port->hasPenPix && pat != nullptr)
    *pat = port->penPix;
  return port->hasPenPix;
}
bool GetPortBackPixPat(CGrafPtr port, PixPatHandle pat) {
  if (port->hasBackPix && pat != nullptr)
    *pat = port->backPix;
  return port->hasBackPix;
}

PixPatHandle NewPixPat(int16_t width, int16_t height) {
  auto* pat = new (std::nothrow) PixPat;
  if (pat != nullptr) {
    pat->width = std::max<int16_t>(width, 0);
    pat->height = std::max<int16_t>(height, 0);
    pat->pixels.assign(static_cast<std::size_t>(pat->width) * pat->height, 0);
  }
  return pat;
}
void CopyPixPat(PixPatHandle from, PixPatHandle to) { *to = *from; }
void DisposePixPat(PixPatHandle pat) { delete pat; }
void RGBForeColor(CGrafPtr port, const RGBColor& c) { port->fore = c; }
void RGBBackColor(CGrafPtr port, const RGBColor& c) { port->back = c; }
void GetForeColor(CGrafPtr port, RGBColor* c) { *c = port->fore; }
void GetBackColor(CGrafPtr port, RGBColor* c) { *c = port->back; }
void GetBackPat(CGrafPtr port, Pattern* pat) { *pat = port->backPat; }
void GetPenState(CGrafPtr port, PenState* state) { *state = port->pen; }
void SetPatternOrigin(CGrafPtr port, Point origin) { port->patOrigin = origin; }
Point GetPatternOrigin(CGrafPtr port) { return port->patOrigin; }

void MoveTo(CGrafPtr port, int16_t h, int16_t v) { port->pen.pnLoc = {v, h}; }

void LineTo(CGrafPtr port, int16_t h, int16_t v) {
  const int32_t x0 = port->pen.pnLoc.h, y0 = port->pen.pnLoc.v;
  port->pen.pnLoc = {v, h};
  const int32_t w = port->pen.pnSize.h, ph = port->pen.pnSize.v;
  if (w <= 0 || ph <= 0)
    return;
  // The points of the line, then per row the span the pen's rectangles
  // cover (consecutive points differ by at most one, so each row's cover is
  // one span).
  const int32_t dx = std::abs(h - x0), dy = -std::abs(v - y0);
  const int32_t sx = x0 < h ? 1 : -1, sy = y0 < v ? 1 : -1;
  const int32_t top = std::min(y0, static_cast<int32_t>(v));
  const int32_t rows = std::abs(v - y0) + ph;
  std::vector<int32_t> minX(static_cast<std::size_t>(rows), INT32_MAX);
  std::vector<int32_t> maxX(static_cast<std::size_t>(rows), INT32_MIN);
  int32_t x = x0, y = y0, err = dx + dy;
  for (;;) {
    for (int32_t r = y - top; r < y - top + ph; ++r) {
      minX[static_cast<std::size_t>(r)] = std::min(minX[static_cast<std::size_t>(r)], x);
      maxX[static_cast<std::size_t>(r)] = std::max(maxX[static_cast<std::size_t>(r)], x + w);
    }
    if (x == h && y == v)
      break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  Rgn shape;
  RowBuilder b(shape);
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t xs[2] = {minX[static_cast<std::size_t>(r)], maxX[static_cast<std::size_t>(r)]};
    b.AddRow(top + r, top + r + 1, xs, 2);
  }
  b.Finish();
  FillPattern(port, &shape, port->pen.pnPat, port->pen.pnMode,
              port->hasPenPix ? &port->penPix : nullptr);
}

void ShapeRect(RgnHandle out, const Rect& r) { RectRgn32(*out, r.left, r.top, r.right, r.bottom); }

namespace {
// Inset of row j (0-based) of an oval ow x oh from each side.
int32_t OvalInset(int32_t j, int32_t ow, int32_t oh) {
  const double half = oh / 2.0;
  const double dy = (j + 0.5) - half;
  const double t = 1.0 - (dy / half) * (dy / half);
  const double hw = ow / 2.0 * std::sqrt(std::max(t, 0.0));
  return static_cast<int32_t>(std::lround(ow / 2.0 - hw));
}
} // namespace

void ShapeRoundRect(RgnHandle out, const Rect& r, int16_t ovalWidth, int16_t ovalHeight) {
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  RowBuilder b(*out);
  if (w > 0 && h > 0) {
    const int32_t ow = std::clamp<int32_t>(ovalWidth, 0, w);
    const int32_t oh = std::clamp<int32_t>(ovalHeight, 0, h);
    const int32_t corner = (ow > 0 && oh > 0) ? oh / 2 : 0;
    for (int32_t j = 0; j < h; ++j) {
      int32_t inset = 0;
      if (j < corner)
        inset = OvalInset(j, ow, oh);
      else if (j >= h - corner)
        inset = OvalInset(oh - (h - j), ow, oh);
      const int32_t xs[2] = {r.left + inset, r.right - inset};
      if (xs[0] < xs[1])
        b.AddRow(r.top + j, r.top + j + 1, xs, 2);
    }
  }
  b.Finish();
}

void ShapeOval(RgnHandle out, const Rect& r) {
  ShapeRoundRect(out, r, static_cast<int16_t>(r.right - r.left),
                 static_cast<int16_t>(r.bottom - r.top));
}

void PaintRgn(CGrafPtr port, RgnHandle rgn) {
  FillPattern(port, rgn, port->pen.pnPat, port->pen.pnMode,
              port->hasPenPix ? &port->penPix : nullptr);
}

void FrameShape(CGrafPtr port, RgnHandle outer, RgnHandle inner) {
  if (port->pen.pnSize.h <= 0 || port->pen.pnSize.v <= 0)
    return;
  Rgn band;
  DiffRgn(outer, inner, &band);
  FillPattern(port, &band, port->pen.pnPat, port->pen.pnMode,
              port->hasPenPix ? &port->penPix : nullptr);
}

void FrameRgn(CGrafPtr port, RgnHandle rgn) {
  Rgn inner;
  CopyRgn(rgn, &inner);
  InsetRgn(&inner, port->pen.pnSize.h, port->pen.pnSize.v);
  FrameShape(port, rgn, &inner);
}

void EraseRgn(CGrafPtr port, RgnHandle rgn) {
  FillPattern(port, rgn, port->backPat, patCopy, port->hasBackPix ? &port->backPix : nullptr);
}

void InvertRgn(CGrafPtr port, RgnHandle rgn) {
  Pattern solid;
  solid.pat.fill(0xFF);
  FillPattern(port, rgn, solid, patXor);
}

void CopyBits(CGrafPtr src, CGrafPtr dst, const Rect& srcRect, const Rect& dstRect) {
  CopyDeepMask(src, nullptr, dst, srcRect, srcRect, dstRect);
}

void CopyDeepMask(CGrafPtr src, CGrafPtr mask, CGrafPtr dst, const Rect& srcRect,
                  const Rect& maskRect, const Rect& dstRect) {
  const int32_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const int32_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  const int32_t mw = maskRect.right - maskRect.left, mh = maskRect.bottom - maskRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src->base == nullptr)
    return;
  if (mask != nullptr && (mw <= 0 || mh <= 0 || mask->base == nullptr))
    return;
  // Read the source first so that a port may copy onto itself.
  std::vector<uint32_t> pixels(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh), 0);
  std::vector<uint8_t> cover(pixels.size(), 255);
  std::vector<uint8_t> have(pixels.size(), 0);
  for (int32_t y = 0; y < dh; ++y)
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t sx = srcRect.left + static_cast<int32_t>(static_cast<int64_t>(x) * sw / dw);
      const int32_t sy = srcRect.top + static_cast<int32_t>(static_cast<int64_t>(y) * sh / dh);
      if (sx < src->left || sx >= src->right || sy < src->top || sy >= src->bottom)
        continue;
      const std::size_t i =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x);
      pixels[i] = ReadRgb(src, sx, sy);
      have[i] = 1;
      if (mask != nullptr) {
        const int32_t mx = maskRect.left + static_cast<int32_t>(static_cast<int64_t>(x) * mw / dw);
        const int32_t my = maskRect.top + static_cast<int32_t>(static_cast<int64_t>(y) * mh / dh);
        if (mx < mask->left || mx >= mask->right || my < mask->top || my >= mask->bottom)
          cover[i] = 0;
        else
          cover[i] = mask->depth == 8 ? *PixelAt(mask, mx, my) : GreyIndexOf(ReadRgb(mask, mx, my));
      }
    }
  Rgn area;
  RectRgn32(area, dstRect.left, dstRect.top, dstRect.right, dstRect.bottom);
  ForEachPixel(dst, &area, [&](int32_t x, int32_t y) {
    const std::size_t i = static_cast<std::size_t>(y - dstRect.top) * static_cast<std::size_t>(dw) +
                          static_cast<std::size_t>(x - dstRect.left);
    if (have[i] == 0 || cover[i] == 0)
      return;
    uint32_t v = pixels[i];
    if (cover[i] != 255) {
      const uint32_t d = ReadRgb(dst, x, y), a = cover[i];
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (v >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
      }
      v = out;
    }
    WriteRgb(dst, x, y, v);
  });
}

void ScrollRect(CGrafPtr port, const Rect& r, int16_t dh, int16_t dv, RgnHandle update) {
  Rgn area, rect;
  RectRgn32(rect, r.left, r.top, r.right, r.bottom);
  DrawableArea(port, &rect, area);
  Rgn moved;
  CopyRgn(&area, &moved);
  OffsetRgn(&moved, dh, dv);
  SectRgn(&moved, &area, &moved);
  // Copy the moved part, reading before writing.
  std::vector<uint32_t> values;
  ForEachRect(moved, [&](int32_t l, int32_t t, int32_t rr, int32_t b) {
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < rr; ++x)
        values.push_back(ReadRgb(port, x - dh, y - dv));
  });
  std::size_t i = 0;
  ForEachRect(moved, [&](int32_t l, int32_t t, int32_t rr, int32_t b) {
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < rr; ++x)
        WriteRgb(port, x, y, values[i++]);
  });
  if (update != nullptr)
    DiffRgn(&area, &moved, update);
}

void TextFont(CGrafPtr port, int16_t family) { port->text.font = family; }
void TextSize(CGrafPtr port, int16_t size) { port->text.size = size; }
void TextFace(CGrafPtr port, int16_t face) { port->text.face = face; }
void TextMode(CGrafPtr port, int16_t mode) { port->text.mode = mode; }
TextState GetTextState(CGrafPtr port) { return port->text; }

void PaintCoverage(CGrafPtr port, int32_t left, int32_t top, int32_t width, int32_t height,
                   const uint8_t* coverage, int32_t stride) {
  if (width <= 0 || height <= 0)
    return;
  Rgn box;
  RectRgn32(box, left, top, left + width, top + height);
  const uint32_t fore = Rgb32(port->fore), back = Rgb32(port->back);
  const bool opaque = port->text.mode == 0;
  ForEachPixel(port, &box, [&](int32_t x, int32_t y) {
    const uint32_t a = coverage[static_cast<std::ptrdiff_t>(y - top) * stride + (x - left)];
    if (a == 0 && !opaque)
      return;
    const uint32_t d = opaque ? back : ReadRgb(port, x, y);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t s = (fore >> shift) & 0xFF, t = (d >> shift) & 0xFF;
      out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
    }
    WriteRgb(port, x, y, out);
  });
}

void PaintImage(CGrafPtr port, int32_t left, int32_t top, int32_t width, int32_t height,
                const uint32_t* pixels, int32_t stride) {
  if (width <= 0 || height <= 0)
    return;
  Rgn box;
  RectRgn32(box, left, top, left + width, top + height);
  ForEachPixel(port, &box, [&](int32_t x, int32_t y) {
    const uint32_t s = pixels[static_cast<std::ptrdiff_t>(y - top) * stride + (x - left)];
    const uint32_t a = s >> 24;
    if (a == 0)
      return;
    const uint32_t d = ReadRgb(port, x, y);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
      out |= std::min<uint32_t>(sc + (dc * (255 - a) + 127) / 255, 255) << shift;
    }
    WriteRgb(port, x, y, out);
  });
}

namespace {
GDHandle gDevice = nullptr;
} // namespace

GDHandle NewGDevice(int16_t type, int16_t pixelSize) {
  auto* device = new (std::nothrow) GDevice;
  if (device != nullptr) {
    device->type = type;
    device->pixelSize = pixelSize;
  }
  return device;
}

void DisposeGDevice(GDHandle device) {
  if (gDevice == device)
    gDevice = nullptr;
  delete device;
}

void SetGDevice(GDHandle device) { gDevice = device; }
GDHandle GetGDevice() { return gDevice; }

uint32_t GetPixelColor(CGrafPtr port, int16_t h, int16_t v) {
  if (port->base == nullptr || h < port->left || h >= port->right || v < port->top ||
      v >= port->bottom)
    return 0;
  return ReadRgb(port, h, v) & 0x00FFFFFFu;
}

} // namespace plat
