//===- platform/port/PlatPort.cpp - Off-screen drawing ports ---------------===//
#include "platform/port/PlatPort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace plat {

// Draws shapes, patterns, images and text coverage into pixel memory supplied by the caller,
// either 32-bit colour or 8-bit grey indexes. A shape first becomes a region of bands with x
// pairs; ForEachArea then cuts it to the port's bounds and clip and hands out rectangles, which
// the fills, copies and blends write without further checks. The port holds the state these steps
// share, but does not own the pixels, so the memory at base must outlive its use. SetPortPixels
// comes before drawing, and before SetClip, because it resets the clip.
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

// Only SetPort, GetPort and DisposePort touch this. Drawing calls take their port as an argument
// and do not look here.
CGrafPtr gCurrent = nullptr;

// Appends rows of spans to a region, merging equal neighbouring rows.
class RowBuilder {
public:
  // The region is emptied at once, so it must not also be a source of the rows being added. Its
  // bounds are stale until Finish runs.
  explicit RowBuilder(Rgn& r) : fR(r) {
    fR.fBands.clear();
    fR.fXs.clear();
  }
  // Rows must arrive from top to bottom without overlap, and xs must hold ascending start and end
  // pairs. An empty row is dropped and leaves a gap.
  void AddRow(int32_t top, int32_t bottom, const int32_t* xs, std::size_t n) {
    if (n == 0 || top >= bottom)
      return;
    if (!fR.fBands.empty()) {
      // A row that touches the last band and has the same spans only extends it: rows 3 to 4 and 4
      // to 5 with {10, 20} become one band 3 to 5. This keeps a plain rectangle at one band, which
      // PortIsRect looks for.
      Rgn::Band& last = fR.fBands.back();
      if (last.bottom == top && last.count == n &&
          std::equal(xs, xs + n, fR.fXs.begin() + last.first)) {
        last.bottom = bottom;
        return;
      }
    }
    // A band refers to its spans by index, because the shared x array may move in memory as it
    // grows.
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
      // Positions ascend within a band, so its first and last are its extremes.
      l = std::min(l, fR.fXs[b.first]);
      rr = std::max(rr, fR.fXs[b.first + b.count - 1]);
    }
    fR.fLeft = l;
    fR.fRight = rr;
  }

private:
  Rgn& fR;
};

// Keeps the high byte of each 16-bit component: 0xFFFF gives 0xFF and 0x80FF gives 0x80.
uint32_t Rgb32(const RGBColor& c) {
  return 0xFF000000u | (static_cast<uint32_t>(c.red >> 8) << 16) |
         (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8);
}

// Index 0 is white and 255 is black. The weights add up to 100, and 50 rounds: pure red gives (255
// * 30 + 50) / 100 = 77, so index 178.
uint8_t GreyIndexOf(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const uint32_t lum = (r * 30 + g * 59 + b * 11 + 50) / 100;
  return static_cast<uint8_t>(255 - lum);
}

// Undoes GreyIndexOf exactly for greys, so reading an 8-bit pixel and writing it back does not
// change it.
uint32_t Rgb32OfIndex(uint8_t index) {
  const uint32_t l = 255u - index;
  return 0xFF000000u | (l << 16) | (l << 8) | l;
}

/// s over d with coverage a (0 leaves d, 255 gives s), per colour channel;
/// the result is opaque.
uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    // Adding 127 rounds to nearest: 255 over 0 at coverage 128 gives 128. The quotient cannot pass
    // 255, so a channel does not spill into the next, and coverage 0 or 255 returns d's or s's
    // colour exactly.
    out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

void RectRgn32(Rgn& out, int32_t l, int32_t t, int32_t r, int32_t b);

bool PortIsRect(const Rgn& r) { return r.fBands.size() == 1 && r.fBands[0].count == 2; }

/// The part of rgn inside the port's bounds, its clip and (when given) the
/// rectangle limit, as rectangles: fn(left, top, right, bottom) in drawing
/// coordinates. A rectangle within a rectangular clip takes no region work.
struct Limit {
  // The defaults limit nothing; ForEachArea narrows them to the port's bounds.
  int32_t left = INT32_MIN, top = INT32_MIN, right = INT32_MAX, bottom = INT32_MAX;
};
template <class Fn> void ForEachArea(CGrafPtr port, const Rgn& rgn, Fn fn, Limit limit = {}) {
  if (port->base == nullptr || rgn.fBands.empty() || port->clip.fBands.empty())
    return;
  limit.left = std::max(limit.left, port->left);
  limit.top = std::max(limit.top, port->top);
  limit.right = std::min(limit.right, port->right);
  limit.bottom = std::min(limit.bottom, port->bottom);
  if (limit.left >= limit.right || limit.top >= limit.bottom)
    return;
  // One band with one span is fully described by the region's bounds, so comparing edges is
  // enough. Regions must have been finished for those bounds to hold.
  if (PortIsRect(rgn) && PortIsRect(port->clip)) {
    const int32_t l = std::max({limit.left, rgn.fLeft, port->clip.fLeft});
    const int32_t t = std::max({limit.top, rgn.fTop, port->clip.fTop});
    const int32_t r = std::min({limit.right, rgn.fRight, port->clip.fRight});
    const int32_t b = std::min({limit.bottom, rgn.fBottom, port->clip.fBottom});
    if (l < r && t < b)
      fn(l, t, r, b);
    return;
  }
  Rgn box, area;
  RectRgn32(box, limit.left, limit.top, limit.right, limit.bottom);
  SectRgn(const_cast<Rgn*>(&rgn), &box, &area);
  // The same region is input and output here, so SectRgn has to allow that.
  SectRgn(&area, &port->clip, &area);
  ForEachRect(area, fn);
}

/// The part of rgn inside the port's bounds and clip.
void DrawableArea(CGrafPtr port, RgnHandle rgn, Rgn& out) {
  // Makes the same cut as ForEachArea but keeps it as a region, since ScrollRect has to choose its
  // own copying order and subtract what moved. Without pixels the bounds stay empty, and so does
  // the result.
  Rgn bounds;
  if (port->base != nullptr)
    RectRgn32(bounds, port->left, port->top, port->right, port->bottom);
  SectRgn(rgn, &bounds, &out);
  SectRgn(&out, &port->clip, &out);
}

uint8_t* PixelAt(CGrafPtr port, int32_t x, int32_t y) {
  // Turns drawing coordinates into offsets from the top-left pixel: with left = -10, x = -8 is
  // column 2, byte 8 at 32 bits. There is no range check, so callers pass only points inside the
  // bounds. The row offset is computed at pointer width so that a large image does not overflow 32
  // bits.
  const int32_t px = x - port->left, py = y - port->top;
  return port->base + static_cast<std::ptrdiff_t>(py) * port->rowBytes +
         static_cast<std::ptrdiff_t>(px) * (port->depth / 8);
}

/// The 32-bit pixel at (x, y), drawing coordinates.
uint32_t* Word(CGrafPtr port, int32_t x, int32_t y) {
  return reinterpret_cast<uint32_t*>(PixelAt(port, x, y));
}

uint32_t ReadRgb(CGrafPtr port, int32_t x, int32_t y) {
  const uint8_t* p = PixelAt(port, x, y);
  return port->depth == 32 ? *reinterpret_cast<const uint32_t*>(p) : Rgb32OfIndex(*p);
}

// On an 8-bit port the colour is reduced to its grey index, so ReadRgb afterwards gives a grey,
// not the colour written.
void WriteRgb(CGrafPtr port, int32_t x, int32_t y, uint32_t v) {
  uint8_t* p = PixelAt(port, x, y);
  if (port->depth == 32)
    *reinterpret_cast<uint32_t*>(p) = v;
  else
    *p = GreyIndexOf(v);
}

/// The pattern's row byte for row y, rotated so that bit 7 belongs to the
/// first pixel of an 8-pixel group starting at column x.
uint8_t PatRow(CGrafPtr port, const Pattern& pat, int32_t x, int32_t y) {
  // The pattern is anchored to the port's corner plus its pattern origin, not to the shape, so
  // separate fills join without a seam. Taking left and top away also keeps it fixed to the pixels
  // when SetOrigin renumbers them.
  const int32_t px = x - port->left - port->patOrigin.h;
  const int32_t py = y - port->top - port->patOrigin.v;
  // Masking with 7 also wraps negative rows properly: -1 gives row 7.
  const uint32_t bits = pat.pat[static_cast<std::size_t>(py & 7)];
  const int s = px & 7;
  // With s = 3, 10000000 becomes 00000100: the set pixel of the next repeat is five columns
  // further on.
  return static_cast<uint8_t>(((bits << s) | (bits >> (8 - s))) & 0xFF);
}

// Fills with a pattern in a transfer mode.
void FillPattern(CGrafPtr port, RgnHandle rgn, const Pattern& pat, int16_t mode,
                 const PixPat* pix = nullptr) {
  const bool deep = port->depth == 32;
  // A pixel pattern with an area replaces everything else: pat, mode and the port's colours are
  // ignored. One with a zero side falls through to the 8 × 8 pattern.
  if (pix != nullptr && pix->width > 0 && pix->height > 0) {
    const int32_t pw = pix->width, ph = pix->height;
    ForEachArea(port, *rgn, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
      for (int32_t y = t; y < b; ++y) {
        const int32_t py = y - port->top - port->patOrigin.v;
        const uint32_t* prow =
            pix->pixels.data() +
            static_cast<std::size_t>(((py % ph) + ph) % ph) * static_cast<std::size_t>(pw);
        // The second remainder brings negative offsets into range: -1 in a pattern 5 wide gives
        // column 4. Widths need not be powers of two, so a mask would not do. From here i steps
        // and wraps without a division per pixel.
        int32_t i = ((l - port->left - port->patOrigin.h) % pw + pw) % pw;
        if (deep) {
          uint32_t* p = Word(port, l, y);
          for (int32_t x = l; x < r; ++x, ++p) {
            *p = 0xFF000000u | prow[i];
            if (++i == pw)
              i = 0;
          }
        } else {
          uint8_t* p = PixelAt(port, l, y);
          for (int32_t x = l; x < r; ++x, ++p) {
            *p = GreyIndexOf(prow[i]);
            if (++i == pw)
              i = 0;
          }
        }
      }
    });
    return;
  }
  const uint32_t fore = Rgb32(port->fore), back = Rgb32(port->back);
  // Each inverted mode lies four above its plain partner, so the switch handles only the plain
  // ones and the pattern bits are flipped instead.
  const bool inverted = mode >= notPatCopy && mode <= notPatBic;
  const int16_t base = inverted ? static_cast<int16_t>(mode - 4) : mode;
  // What a set and a clear bit leave, as stored values (the 8-bit form
  // keeps its index in the low byte); xor flips the colour bits.
  const uint32_t foreV = deep ? fore : GreyIndexOf(fore);
  const uint32_t backV = deep ? back : GreyIndexOf(back);
  // The deep mask leaves the top byte alone, so xor keeps pixels opaque. On an 8-bit port it turns
  // index i into 255 - i.
  const uint32_t flip = deep ? 0x00FFFFFFu : 0xFFu;
  ForEachArea(port, *rgn, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t y = t; y < b; ++y) {
      // Rotated for column l, so pixel i of the rectangle uses phase i & 7 wherever the rectangle
      // starts.
      uint8_t bits = PatRow(port, pat, l, y);
      if (inverted)
        bits = static_cast<uint8_t>(~bits);
      // The value of each of the 8 phases, or none (the pixel stays).
      uint32_t value[8] = {};
      bool keep[8] = {};
      for (int k = 0; k < 8; ++k) {
        const bool bit = (bits >> (7 - k)) & 1;
        switch (base) {
        case patOr:
          keep[k] = !bit;
          value[k] = foreV;
          break;
        case patXor: keep[k] = !bit; break;
        case patBic:
          keep[k] = !bit;
          value[k] = backV;
          break;
        // patCopy and unknown modes end up here, where both set and clear bits paint.
        default: value[k] = bit ? foreV : backV; break;
        }
      }
      const int32_t n = r - l;
      // Xor depends on the pixel already there, so it cannot use the precomputed values.
      if (base == patXor) {
        if (deep) {
          uint32_t* p = Word(port, l, y);
          for (int32_t i = 0; i < n; ++i)
            if (!keep[i & 7])
              p[i] ^= flip;
        } else {
          uint8_t* p = PixelAt(port, l, y);
          for (int32_t i = 0; i < n; ++i)
            if (!keep[i & 7])
              p[i] = static_cast<uint8_t>(p[i] ^ flip);
        }
        continue;
      }
      // When all eight bits agree, phase 0 stands for the whole row. It is then filled in one go,
      // or skipped if its pixels stay, as with patOr and no bits set.
      const bool uniform = bits == 0xFF || bits == 0x00;
      if (uniform && keep[0])
        continue;
      if (deep) {
        uint32_t* p = Word(port, l, y);
        if (uniform)
          std::fill_n(p, n, value[0]);
        else
          for (int32_t i = 0; i < n; ++i)
            if (!keep[i & 7])
              p[i] = value[i & 7];
      } else {
        uint8_t* p = PixelAt(port, l, y);
        if (uniform)
          std::memset(p, static_cast<int>(value[0]), static_cast<std::size_t>(n));
        else
          for (int32_t i = 0; i < n; ++i)
            if (!keep[i & 7])
              p[i] = static_cast<uint8_t>(value[i & 7]);
      }
    }
  });
}

// Edges without an area still go through Finish, which leaves an empty region with zero bounds
// rather than the old contents.
void RectRgn32(Rgn& out, int32_t l, int32_t t, int32_t r, int32_t b) {
  RowBuilder builder(out);
  if (l < r && t < b) {
    const int32_t xs[2] = {l, r};
    builder.AddRow(t, b, xs, 2);
  }
  builder.Finish();
}

} // namespace

// Gives null when memory runs out. A new port has no pixels, so drawing does nothing until
// SetPortPixels.
CGrafPtr CreateNewPort() {
  auto* port = new (std::nothrow) GrafPort;
  return port;
}

// The current port is forgotten first so that GetPort cannot return a dangling pointer. The pixels
// are the caller's and are not freed.
void DisposePort(CGrafPtr port) {
  if (gCurrent == port)
    gCurrent = nullptr;
  delete port;
}

// Any depth but 8 is taken as 32. The clip becomes the new bounds, so an earlier SetClip is lost,
// while pen, colours and patterns stay. A null base gives empty bounds, which turns drawing off.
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

// The global origin is the position of the port's top-left corner: with left = 10 and global.h =
// 100, h = 15 becomes 105.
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

// Renumbers the pixels without moving them or changing the size. The clip keeps its coordinates
// and so covers other pixels: with bounds and clip 0 to 100, an origin of 20 leaves 20 to 100
// drawable.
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
  // FillPattern prefers a pixel pattern, so each call that sets a plain pattern must switch it off
  // or the plain one would not show.
  port->hasPenPix = false;
}
// A Point holds the vertical part first, hence height before width.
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
// The port takes its own copy and the caller still owns pat. Null goes back to the plain pattern.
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
// The answer tells whether a pixel pattern is set. pat is written only in that case and may be
// null to ask the question alone.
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

// Negative sides become 0, giving an empty pattern that FillPattern passes over. The pixels start
// black. The result is null when memory runs out, and DisposePixPat frees it.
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
  // The pen moves even when its size is zero and nothing is drawn.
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
  // The pen hangs below and to the right of each point: from y = 10 to 13 with a pen 2 high, rows
  // 10 to 14 are covered, five in all.
  const int32_t rows = std::abs(v - y0) + ph;
  std::vector<int32_t> minX(static_cast<std::size_t>(rows), INT32_MAX);
  std::vector<int32_t> maxX(static_cast<std::size_t>(rows), INT32_MIN);
  int32_t x = x0, y = y0, err = dx + dy;
  for (;;) {
    for (int32_t r = y - top; r < y - top + ph; ++r) {
      minX[static_cast<std::size_t>(r)] = std::min(minX[static_cast<std::size_t>(r)], x);
      maxX[static_cast<std::size_t>(r)] = std::max(maxX[static_cast<std::size_t>(r)], x + w);
    }
    // Tested after the point is covered, so the end point is included and a line of no length
    // still leaves one pen rectangle.
    if (x == h && y == v)
      break;
    // Both tests use the error from before either step, which allows a diagonal move. From (0, 0)
    // to (3, 1) the points are (0, 0), (1, 0), (2, 1) and (3, 1).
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
  // The whole line becomes one region before it is filled. Filling at each point would paint
  // overlapping pen rectangles more than once, and xor would cancel itself there.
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
  // Measured at the middle of the row. For row 0 of an 8 × 8 oval dy is -3.5, the half width about
  // 1.94, and the inset rounds to 2.
  const double dy = (j + 0.5) - half;
  const double t = 1.0 - (dy / half) * (dy / half);
  const double hw = ow / 2.0 * std::sqrt(std::max(t, 0.0));
  return static_cast<int32_t>(std::lround(ow / 2.0 - hw));
}
} // namespace

// Ovals are limited to the rectangle's sides, and a zero oval side gives square corners. Only the
// top and bottom oh / 2 rows are inset.
void ShapeRoundRect(RgnHandle out, const Rect& r, int16_t ovalWidth, int16_t ovalHeight) {
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  RowBuilder b(*out);
  if (w > 0 && h > 0) {
    const int32_t ow = std::clamp<int32_t>(ovalWidth, 0, w);
    const int32_t oh = std::clamp<int32_t>(ovalHeight, 0, h);
    const int32_t corner = (ow > 0 && oh > 0) ? oh / 2 : 0;
    for (int32_t j = 0; j < h; ++j) {
      int32_t inset = 0;
      // Bottom rows are counted from the oval's end: with h = 20 and oh = 8, row 19 uses oval row
      // 7, the mirror of row 0.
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
  // Paints only what lies between the two shapes, so the inside keeps its pixels and no pixel is
  // painted twice, which matters for xor.
  DiffRgn(outer, inner, &band);
  FillPattern(port, &band, port->pen.pnPat, port->pen.pnMode,
              port->hasPenPix ? &port->penPix : nullptr);
}

void FrameRgn(CGrafPtr port, RgnHandle rgn) {
  Rgn inner;
  CopyRgn(rgn, &inner);
  // Insetting a copy by the pen size keeps the frame inside the shape and leaves the caller's
  // region alone.
  InsetRgn(&inner, port->pen.pnSize.h, port->pen.pnSize.v);
  FrameShape(port, rgn, &inner);
}

// Uses patCopy whatever the pen mode is.
void EraseRgn(CGrafPtr port, RgnHandle rgn) {
  FillPattern(port, rgn, port->backPat, patCopy, port->hasBackPix ? &port->backPix : nullptr);
}

// Xor with a solid pattern flips every drawable pixel, so a second call with the same region,
// bounds and clip restores them. Pen and colours play no part.
void InvertRgn(CGrafPtr port, RgnHandle rgn) {
  Pattern solid;
  solid.pat.fill(0xFF);
  FillPattern(port, rgn, solid, patXor);
}

// The second srcRect fills the mask rectangle's place and has no effect, since there is no mask.
void CopyBits(CGrafPtr src, CGrafPtr dst, const Rect& srcRect, const Rect& dstRect) {
  CopyDeepMask(src, nullptr, dst, srcRect, srcRect, dstRect);
}

namespace {

/// No source pixel (coordinates may be negative).
constexpr int32_t kNone = INT32_MIN;

/// Maps destination offsets 0 .. n - 1 along one axis to source
/// coordinates (the nearest pixel when the sizes differ); kNone where the
/// source has no pixel.
void MapAxis(int32_t n, int32_t first, int32_t size, int32_t lo, int32_t hi,
             std::vector<int32_t>& out) {
  out.resize(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // Eight source pixels over four offsets give 0, 2, 4, 6; equal sizes give a plain shift. The
    // product is 64-bit because two 16-bit extents multiplied can overflow 32 bits.
    const int32_t s = first + static_cast<int32_t>(static_cast<int64_t>(i) * size / n);
    out[static_cast<std::size_t>(i)] = (s < lo || s >= hi) ? kNone : s;
  }
}

/// The offsets whose source exists: the map only grows, so they are one
/// range [first, last).
std::pair<int32_t, int32_t> MappedRange(const std::vector<int32_t>& map) {
  // {kNone, kNone, 5, 6} gives {2, 4}. If no offset has a source, both ends meet at the map's size
  // and the range is empty.
  int32_t first = 0, last = static_cast<int32_t>(map.size());
  while (first < last && map[static_cast<std::size_t>(first)] == kNone)
    ++first;
  while (last > first && map[static_cast<std::size_t>(last - 1)] == kNone)
    --last;
  return {first, last};
}

/// A port over a copy of the pixels of r within port, so that a port may
/// copy onto itself: what it reads is what was there before.
CGrafPtr Detach(CGrafPtr port, const Rect& r, std::vector<uint8_t>& held, GrafPort& copy) {
  const int32_t l = std::max<int32_t>(r.left, port->left), t = std::max<int32_t>(r.top, port->top);
  const int32_t rr = std::min<int32_t>(r.right, port->right);
  const int32_t b = std::min<int32_t>(r.bottom, port->bottom);
  // Null tells the caller that no source pixel exists, so there is nothing to copy.
  if (l >= rr || t >= b)
    return nullptr;
  const std::size_t bpp = static_cast<std::size_t>(port->depth / 8);
  const std::size_t rowBytes = static_cast<std::size_t>(rr - l) * bpp;
  held.resize(rowBytes * static_cast<std::size_t>(b - t));
  for (int32_t y = t; y < b; ++y)
    std::memcpy(&held[static_cast<std::size_t>(y - t) * rowBytes], PixelAt(port, l, y), rowBytes);
  // The copy keeps the original drawing coordinates, so the caller's rectangles still apply. It
  // points into held, which must live as long as the copy is used.
  copy.base = held.data();
  copy.rowBytes = static_cast<int32_t>(rowBytes);
  copy.depth = port->depth;
  copy.left = l;
  copy.top = t;
  copy.right = rr;
  copy.bottom = b;
  return &copy;
}

} // namespace

void CopyDeepMask(CGrafPtr src, CGrafPtr mask, CGrafPtr dst, const Rect& srcRect,
                  const Rect& maskRect, const Rect& dstRect) {
  const int32_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const int32_t dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  const int32_t mw = maskRect.right - maskRect.left, mh = maskRect.bottom - maskRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src->base == nullptr || dst->base == nullptr)
    return;
  if (mask != nullptr && (mw <= 0 || mh <= 0 || mask->base == nullptr))
    return;
  std::vector<uint8_t> heldSrc, heldMask;
  GrafPort srcCopy, maskCopy;
  // From here src names the detached copy, so writes to dst cannot change what is read later. The
  // mask gets the same treatment below.
  if (src == dst && (src = Detach(src, srcRect, heldSrc, srcCopy)) == nullptr)
    return;
  if (mask != nullptr && mask == dst &&
      (mask = Detach(mask, maskRect, heldMask, maskCopy)) == nullptr)
    return;
  std::vector<int32_t> xs, ys, mxs, mys;
  MapAxis(dw, srcRect.left, sw, src->left, src->right, xs);
  MapAxis(dh, srcRect.top, sh, src->top, src->bottom, ys);
  if (mask != nullptr) {
    MapAxis(dw, maskRect.left, mw, mask->left, mask->right, mxs);
    MapAxis(dh, maskRect.top, mh, mask->top, mask->bottom, mys);
  }
  // Destination pixels without a source pixel stay as they are.
  const auto [x0, x1] = MappedRange(xs);
  const auto [y0, y1] = MappedRange(ys);
  // Inside this limit each column and row has a source pixel, so the drawing step reads xs and ys
  // without testing for kNone. The mask maps get no such limit and are tested per pixel.
  const Limit limit{dstRect.left + x0, dstRect.top + y0, dstRect.left + x1, dstRect.top + y1};
  // With equal sizes the source columns are consecutive, so whole spans can be copied as they are.
  const bool plain =
      sw == dw && sh == dh && mask == nullptr && src->depth == 32 && dst->depth == 32;
  Rgn box;
  RectRgn32(box, dstRect.left, dstRect.top, dstRect.right, dstRect.bottom);
  std::vector<uint32_t> line;
  std::vector<uint8_t> cover;
  ForEachArea(
      dst, box,
      [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        const std::size_t n = static_cast<std::size_t>(r - l);
        const int32_t* sx = &xs[static_cast<std::size_t>(l - dstRect.left)];
        line.resize(n);
        cover.resize(n);
        for (int32_t y = t; y < b; ++y) {
          const int32_t sy = ys[static_cast<std::size_t>(y - dstRect.top)];
          if (plain) {
            std::memcpy(Word(dst, l, y), Word(src, sx[0], sy), n * 4);
            continue;
          }
          if (src->depth == 32)
            for (std::size_t i = 0; i < n; ++i)
              line[i] = *Word(src, sx[i], sy);
          else
            for (std::size_t i = 0; i < n; ++i)
              line[i] = Rgb32OfIndex(*PixelAt(src, sx[i], sy));
          if (mask != nullptr) {
            const int32_t my = mys[static_cast<std::size_t>(y - dstRect.top)];
            const int32_t* mx = &mxs[static_cast<std::size_t>(l - dstRect.left)];
            // An 8-bit mask value is the coverage itself. A deep mask goes through its grey index,
            // so black copies fully and white not at all. Outside the mask coverage is 0.
            for (std::size_t i = 0; i < n; ++i)
              cover[i] = my == kNone || mx[i] == kNone ? 0
                         : mask->depth == 8            ? *PixelAt(mask, mx[i], my)
                                                       : GreyIndexOf(ReadRgb(mask, mx[i], my));
          } else {
            std::fill(cover.begin(), cover.end(), 255);
          }
          if (dst->depth == 32) {
            uint32_t* d = Word(dst, l, y);
            for (std::size_t i = 0; i < n; ++i) {
              const uint32_t a = cover[i];
              if (a == 255)
                d[i] = line[i];
              else if (a != 0)
                d[i] = Mix(line[i], d[i], a);
            }
          } else {
            for (std::size_t i = 0; i < n; ++i) {
              const uint32_t a = cover[i];
              const int32_t x = l + static_cast<int32_t>(i);
              if (a == 255)
                WriteRgb(dst, x, y, line[i]);
              else if (a != 0)
                WriteRgb(dst, x, y, Mix(line[i], ReadRgb(dst, x, y), a));
            }
          }
        }
      },
      limit);
}

void ScrollRect(CGrafPtr port, const Rect& r, int16_t dh, int16_t dv, RgnHandle update) {
  Rgn area, rect;
  RectRgn32(rect, r.left, r.top, r.right, r.bottom);
  DrawableArea(port, &rect, area);
  Rgn moved;
  CopyRgn(&area, &moved);
  OffsetRgn(&moved, dh, dv);
  // Keeps the destinations whose source is also in the drawable area, so nothing is pulled in from
  // outside it.
  SectRgn(&moved, &area, &moved);
  // Each row is read before it is written over: rows from the bottom up
  // when the pixels move down, and a row's spans from the right when they
  // move right (memmove takes care of the overlap within a span).
  const std::size_t bpp = static_cast<std::size_t>(port->depth / 8);
  const auto copyRow = [&](const Rgn::Band& band, int32_t y) {
    const uint32_t spans = band.count / 2;
    for (uint32_t k = 0; k < spans; ++k) {
      // With three spans and a move to the right, k = 0 picks the third pair, at first + 4.
      const uint32_t j = band.first + 2 * (dh > 0 ? spans - 1 - k : k);
      const int32_t x0 = moved.fXs[j], x1 = moved.fXs[j + 1];
      std::memmove(PixelAt(port, x0, y), PixelAt(port, x0 - dh, y - dv),
                   static_cast<std::size_t>(x1 - x0) * bpp);
    }
  };
  if (dv > 0) {
    for (auto band = moved.fBands.rbegin(); band != moved.fBands.rend(); ++band)
      for (int32_t y = band->bottom - 1; y >= band->top; --y)
        copyRow(*band, y);
  } else {
    // A purely horizontal scroll also comes here; the row order does not matter then, only the
    // span order in copyRow.
    for (const Rgn::Band& band : moved.fBands)
      for (int32_t y = band.top; y < band.bottom; ++y)
        copyRow(band, y);
  }
  // What no moved pixel landed on still shows its old contents and is reported for redrawing: a
  // 100 wide area moved right by 10 reports its first 10 columns. update may be null.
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
  // Text mode 0 also paints the background colour where coverage is 0 and blends edges against it.
  // Other modes blend with the pixels already there.
  const bool opaque = port->text.mode == 0;
  ForEachArea(port, box, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t y = t; y < b; ++y) {
      // The area may have been clipped, so reading starts at the matching place in the coverage,
      // not at its corner. stride counts bytes here, but whole pixels in PaintImage.
      const uint8_t* c = coverage + static_cast<std::ptrdiff_t>(y - top) * stride + (l - left);
      if (port->depth == 32) {
        uint32_t* p = Word(port, l, y);
        for (int32_t i = 0; i < r - l; ++i) {
          const uint32_t a = c[i];
          if (a == 0) {
            if (opaque)
              p[i] = back;
          } else if (a == 255) {
            p[i] = fore;
          } else {
            p[i] = Mix(fore, opaque ? back : p[i], a);
          }
        }
      } else {
        for (int32_t x = l; x < r; ++x) {
          const uint32_t a = c[x - l];
          // Mix is exact at coverage 0 and 255, so this path needs no separate cases for them.
          if (a != 0 || opaque)
            WriteRgb(port, x, y, Mix(fore, opaque ? back : ReadRgb(port, x, y), a));
        }
      }
    }
  });
}

void PaintImage(CGrafPtr port, int32_t left, int32_t top, int32_t width, int32_t height,
                const uint32_t* pixels, int32_t stride) {
  if (width <= 0 || height <= 0)
    return;
  Rgn box;
  RectRgn32(box, left, top, left + width, top + height);
  // The source colours must already be multiplied by their alpha, as they are added unscaled.
  // 0x80808080 over white gives 128 + 127 = 255 per channel, and over black 128.
  const auto over = [](uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
      // The cap keeps a channel larger than its alpha from carrying into the next one.
      out |= std::min<uint32_t>(sc + (dc * (255 - a) + 127) / 255, 255) << shift;
    }
    return out;
  };
  ForEachArea(port, box, [&](int32_t l, int32_t t, int32_t r, int32_t b) {
    for (int32_t y = t; y < b; ++y) {
      const uint32_t* s = pixels + static_cast<std::ptrdiff_t>(y - top) * stride + (l - left);
      if (port->depth == 32) {
        uint32_t* p = Word(port, l, y);
        for (int32_t i = 0; i < r - l; ++i) {
          const uint32_t a = s[i] >> 24;
          if (a == 255)
            p[i] = s[i];
          else if (a != 0)
            p[i] = over(s[i], p[i]);
        }
      } else {
        for (int32_t x = l; x < r; ++x)
          if ((s[x - l] >> 24) != 0)
            WriteRgb(port, x, y, over(s[x - l], ReadRgb(port, x, y)));
      }
    }
  });
}

namespace {
// Kept for SetGDevice and GetGDevice only; drawing does not consult it.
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

// Clears the current device if it is this one, so that GetGDevice does not return freed memory.
void DisposeGDevice(GDHandle device) {
  if (gDevice == device)
    gDevice = nullptr;
  delete device;
}

void SetGDevice(GDHandle device) { gDevice = device; }
GDHandle GetGDevice() { return gDevice; }

// Ignores the clip. A point outside the bounds gives 0, the same value as a black pixel, and an
// 8-bit port answers with a grey.
uint32_t GetPixelColor(CGrafPtr port, int16_t h, int16_t v) {
  if (port->base == nullptr || h < port->left || h >= port->right || v < port->top ||
      v >= port->bottom)
    return 0;
  return ReadRgb(port, h, v) & 0x00FFFFFFu;
}

} // namespace plat
