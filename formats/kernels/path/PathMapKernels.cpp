// PathMapKernels.cpp - path-map bounds and sizes, set-up, clears, patterns, masks, two-map
// operations, highlights and stamps.
#include "formats/kernels/path/BNPath.h"

#include "formats/kernels/path/PathMapBits.h"

#include <string.h>

using namespace BNPathBits;

namespace {

// The shift is done unsigned so that negative or overflowing coordinates wrap with defined
// behaviour; -3 becomes -96.
int32_t Shift5(int32_t x) { return int32_t(uint32_t(x) << 5); }

VRect PathMapKernelsTimes32(const VRect& r) { return {Shift5(r.top), Shift5(r.left), Shift5(r.bottom), Shift5(r.right)}; }

// The intersection of r with the map's absolute bounds.
VRect ClipToMap(const BNPathMap& map, const VRect& r) { return r & AbsoluteBounds(map); }

enum class WordOp { kXor, kOr, kBic };

// Leaves in *rect the area actually combined: the part common to both maps, widened to whole
// 32-column words, so 5..40 becomes 0..64. Pixels outside the requested rectangle but in the same
// words are combined too. This relies on both maps starting and ending on multiples of 32, as
// CPathMapBoundsRequiredRounding leaves them; otherwise the byte offsets are inexact or the
// widened words pass the row ends.
void CombineMaps(const BNPathMap* source, BNPathMap* destination, VRect* rect, WordOp op) {
  if (!source || !destination || !rect) return;
  VRect r = *rect & AbsoluteBounds(*source) & AbsoluteBounds(*destination);
  *rect = r;
  if (IsEmpty(r)) return;
  r.left &= ~31;
  // The sum is taken in 64 bits because adding 31 to a right edge near the 32-bit maximum would
  // overflow before the mask is applied.
  r.right = int32_t((int64_t(r.right) + 31) & ~int64_t(31));
  *rect = r;
  const int32_t rows = r.bottom - r.top, words = (r.right - r.left) >> 5;
  if (words <= 0) return;
  const VPoint s = MapTopLeft(*source), d = MapTopLeft(*destination);
  const uint8_t* src = Row(*source, r.top - s.v) + ((r.left - s.h) >> 3);
  uint8_t* dst = Row(*destination, r.top - d.v) + ((r.left - d.h) >> 3);
  const int32_t srcRowBytes = RowBytes(source->pixMap), dstRowBytes = RowBytes(destination->pixMap);
  for (int32_t y = 0; y < rows; ++y, src += srcRowBytes, dst += dstRowBytes) {
    for (int32_t i = 0; i < words; ++i) {
      uint32_t a, b;
      // memcpy lets the rows start at any address. Byte order does not matter, since all three
      // operations work on each bit alone.
      memcpy(&a, src + 4 * i, 4);
      memcpy(&b, dst + 4 * i, 4);
      b = op == WordOp::kXor ? b ^ a : op == WordOp::kOr ? b | a : b & ~a;
      memcpy(dst + 4 * i, &b, 4);
    }
  }
}

// Stamps an n x n pattern (n = 7 or 15) whose rows are `bytes` bytes, the
// first byte holding its pixels in bits 6..0.
void Blit(BNPathMap* map, const VPoint* centre, const uint8_t* data, const uint8_t* mask, int32_t n,
          int32_t bytes) {
  VPoint p;
  map->subPixelScaling.ScalePoint(*centre, p, kRoundNearest);
  const VPoint topLeft = MapTopLeft(*map);
  const int32_t half = n / 2;
  // Scaled points are in 1/32 pixel, hence the shift by 5. Subtracting half puts the pattern's
  // middle pixel (index 3 of 7, or 7 of 15) on the centre.
  const int32_t d = (p.v >> 5) - topLeft.v - half;
  const int32_t c = (p.h >> 5) - topLeft.h - half;
  const int32_t width = map->pixMap.bounds.right - map->pixMap.bounds.left;
  const int32_t height = map->pixMap.bounds.bottom - map->pixMap.bounds.top;
  if (c <= -n || c >= width) return;
  // Both forms round towards minus infinity, so a pattern hanging over the left edge still lines
  // up: c = -3 gives byte -1 and shift 5.
  const int32_t firstByte = c >> 3, shift = c & 7;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t y = d + i;
    if (y < 0 || y >= height) continue;
    // The row's pixels with pixel j at bit 31 - j.
    uint32_t dataBits = uint32_t(data[i * bytes] & 0x7F) << 25;
    uint32_t maskBits = uint32_t(mask[i * bytes] & 0x7F) << 25;
    // A two-byte row adds 8 pixels below the first 7, filling bits 31 to 17 with its 15 pixels.
    if (bytes == 2) {
      dataBits |= uint32_t(data[i * bytes + 1]) << 17;
      maskBits |= uint32_t(mask[i * bytes + 1]) << 17;
    }
    // Byte k of the window (from the most significant) is map byte firstByte + k.
    const uint64_t dataWindow = uint64_t(dataBits) << (32 - shift);
    const uint64_t maskWindow = uint64_t(maskBits) << (32 - shift);
    uint8_t* row = Row(*map, y);
    // At most 7 + 15 = 22 bits are in use, so four bytes hold every shifted row; bytes with
    // nothing to change are skipped.
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t byte = firstByte + k;
      const uint8_t dataByte = uint8_t(dataWindow >> (56 - 8 * k));
      const uint8_t maskByte = uint8_t(maskWindow >> (56 - 8 * k));
      // Only bytes that start before the map's width are written; the
      // columns left of the map are dropped.
      if (byte < 0 || 8 * byte >= width || (dataByte | maskByte) == 0) continue;
      // A mask bit clears the pixel before data is ORed in: mask alone erases, data alone still
      // sets, and where both are 0 the map is kept.
      row[byte] = uint8_t((row[byte] & ~maskByte) | dataByte);
    }
  }
}

}  // namespace

extern "C" {

// Adds the margins first and rounds afterwards, so rounding can only widen them. Rows get at least
// 8 on each side and end on multiples of 16: 10..100 becomes 0..112. Columns get 16 on each side,
// and the slot call then rounds them to words: 10..100 becomes -32..128.
void CRoundPathMapBounds(VRect* bounds) {
  bounds->left -= 16;
  bounds->right += 16;
  bounds->top = (bounds->top - 8) & ~15;
  bounds->bottom = (bounds->bottom + 23) & ~15;
  BNSlot<decltype(&CPathMapBoundsRequiredRounding)>(BNPath, kBNPathMapBoundsRequiredRounding)(bounds);
}

void CPathMapBoundsRequiredRounding(VRect* bounds) {
  bounds->left &= ~31;
  bounds->right = (bounds->right + 31) & ~31;
}

// Upper bound in bytes for a rectangle of this size after CRoundPathMapBounds, wherever it lies.
// The 46 is 8 + 23 of margin and rounding plus up to 15 lost at the top; the 94 is 32 of margin
// plus up to 31 at each side. A 100 x 100 size gives 144 rows of 6 words, 3456 bytes.
int32_t CMaxPathMapSize(const VPoint* size) { return ((size->v + 46) & ~15) * ((size->h + 94) >> 5) * 4; }

int32_t CPathMapSize(const VRect* bounds) { return (bounds->bottom - bounds->top) * ((bounds->right - bounds->left) >> 3); }

// Lowers the bottom until the rows fit the budget and never raises it: 64 columns take 8 bytes a
// row, so a budget of 100 keeps at most 12 rows. The width must be at least 8, as the row size is
// the divisor.
void CTrimPathMapBottom(VRect* bounds, int32_t budget) {
  const int32_t rows = budget / ((bounds->right - bounds->left) >> 3);
  const int32_t height = bounds->bottom - bounds->top;
  bounds->bottom = bounds->top + (rows < height ? rows : height);
}

void CSetUpPathMap(const VRect* bounds, const VRect* source, const VRect* destination, void* bits,
                   intptr_t clientValue, BNPathMap* map) {
  // The absolute position lives only in the origin; the pixmap bounds are made to start at (0, 0)
  // below. Code that needs absolute pixels has to add the two, as MapTopLeft does.
  map->originV = bounds->top;
  map->originH = bounds->left;
  map->clientValue = clientValue;
  map->pixelScaling = Scaling(*source, *destination);
  map->subPixelScaling = Scaling(PathMapKernelsTimes32(*source), PathMapKernelsTimes32(*destination));
  BNPixMap& pm = map->pixMap;
  memset(&pm, 0, sizeof pm);
  // The map borrows the caller's memory: the bits are neither copied nor cleared here, so old
  // contents stay until something such as CPathMapClearRect wipes them.
  pm.baseAddr = static_cast<uint8_t*>(bits);
  pm.bounds = (*bounds - VPoint{bounds->top, bounds->left}).ToRect();
  // Rows are padded to whole 32-bit words: 40 columns take 8 bytes.
  pm.rowBytes = int16_t(((pm.bounds.right + 31) >> 5) * 4);
  pm.hRes = pm.vRes = 0x00480000;  // 72.0 as 16.16 fixed point
  pm.pixelSize = 1;
  pm.cmpCount = 1;
  pm.cmpSize = 1;
}

intptr_t CTearDownPathMap(BNPathMap* map) { return map->clientValue; }

void CPathMapBounds(const BNPathMap* map, VRect* bounds) {
  if (bounds) *bounds = AbsoluteBounds(*map);
}

void CPathMapScaling(const BNPathMap* map, VRect* source, VRect* destination) {
  map->pixelScaling.Get(*source, *destination);
}

void CPathMapScaleRect(const BNPathMap* map, const VRect* rect, VRect* out) {
  VRect q = *rect;
  // Scaling in 1/32 pixel and then rounding the low edges down and the high edges up covers every
  // pixel touched in part: 33 gives 1 as a top but 2 as a bottom.
  map->subPixelScaling.ScaleRect(*rect, q, kRoundOutward);
  *out = VRect{q.top >> 5, q.left >> 5, int32_t((int64_t(q.bottom) + 31) >> 5),
               int32_t((int64_t(q.right) + 31) >> 5)};
}

// Clears whole bytes, so columns beside the rectangle may go too, and reports the cleared area
// back in absolute pixels. Local columns 5..18 clear bytes 0 to 2, reported as columns 0..24. An
// empty intersection yields a zero rectangle.
void CPathMapClearRect(BNPathMap* map, VRect* rect) {
  const VPoint origin{map->originV, map->originH};
  const Rect l = (ClipToMap(*map, *rect) - origin).ToRect();
  if (l.right <= l.left || l.bottom <= l.top) {
    *rect = VRect{0, 0, 0, 0};
    return;
  }
  const int32_t firstByte = l.left >> 3, endByte = (l.right + 7) >> 3;
  const int32_t rowBytes = RowBytes(map->pixMap);
  BNSlot<decltype(&RefBNSetRect)>(BNMemory, kBNSetRect)(
      map->pixMap.baseAddr + int64_t(l.top) * rowBytes + firstByte, l.bottom - l.top, endByte - firstByte,
      rowBytes, 0);
  *rect = VRect{l.top, firstByte * 8, l.bottom, endByte * 8} + origin;
}

void CPathMapApplyPattern(BNPathMap* map, const VRect* rect, const uint8_t* pattern) {
  const VRect a = ClipToMap(*map, *rect);
  if (IsEmpty(a)) return;
  const VPoint topLeft = MapTopLeft(*map);
  const int32_t x0 = a.left - topLeft.h, x1 = a.right - topLeft.h;
  // Local column x holds absolute column x + topLeft.h: rotate each pattern
  // byte so that its bits line up with the local bytes.
  const int32_t rotate = topLeft.h & 7;
  for (int32_t y = a.top; y < a.bottom; ++y) {
    // Indexing by absolute row, with the rotation doing the same for columns, keeps the pattern in
    // phase between maps with different origins. The mask also works for negative rows: -1 picks
    // pattern row 7.
    const uint8_t p = pattern[y & 7];
    // With rotate = 3, 0x80 becomes 0x04, since local column 5 is then absolute column 8. The
    // outer & 7 turns the shift of 8 at rotate 0 into 0, which leaves p unchanged.
    const uint8_t local = uint8_t((p << rotate) | (p >> ((8 - rotate) & 7)));
    uint8_t* row = Row(*map, y - topLeft.v);
    for (int32_t x = x0; x < x1;) {
      const int32_t byte = x >> 3, endInByte = (byte + 1) * 8 < x1 ? 8 : x1 - byte * 8;
      // For columns 3 to 5 of a byte this gives 0xE3, so the AND below can clear pixels only
      // inside the span; it never sets any.
      const uint8_t keep = uint8_t((0xFF00u >> (x & 7)) | (0xFFu >> endInByte));  // bits outside [x, end)
      row[byte] &= uint8_t(keep | local);
      x = byte * 8 + endInByte;
    }
  }
}

void CMaskPathMap(BNPathMap* map, const VRect* rect, const BNBitMap* mask, const BNPoint* at) {
  if (!map || !rect || !mask || !at) return;
  const VRect a = ClipToMap(*map, *rect);
  if (IsEmpty(a)) return;
  const VPoint topLeft = MapTopLeft(*map);
  const int32_t maskRowBytes = mask->rowBytes & 0x7FFF;
  // Mask column of absolute column x is x + dh, mask row of absolute row y is y + dv.
  const int32_t dv = at->v - rect->top - mask->bounds.top;
  // Offsets come from the unclipped rectangle, so clipping to the map does not slide the mask. The
  // mask's bounds serve only as an origin, so the mask must cover the whole clipped area.
  const int32_t dh = at->h - rect->left - mask->bounds.left;
  for (int32_t y = a.top; y < a.bottom; ++y) {
    uint8_t* row = Row(*map, y - topLeft.v);
    const uint8_t* maskRow = mask->baseAddr + int64_t(y + dv) * maskRowBytes;
    for (int32_t x = a.left; x < a.right;) {
      const int32_t local = x - topLeft.h;
      // Each step stops at the next map byte boundary, so it changes a single map byte even when
      // the mask bits straddle two bytes.
      const int32_t n = 8 - (local & 7) < a.right - x ? 8 - (local & 7) : a.right - x;
      // n mask bits from mask column x + dh, gathered MSB first.
      const int32_t m = x + dh;
      uint32_t bits = uint32_t(maskRow[m >> 3]) << 8;
      // The second mask byte is read only when the n bits reach into it, which avoids touching
      // memory past the end of the last row.
      if ((m & 7) + n > 8) bits |= maskRow[(m >> 3) + 1];
      bits = ((bits << (m & 7)) >> (16 - n)) & ((1u << n) - 1);  // the n bits, right-aligned
      const uint8_t span = uint8_t(((1u << n) - 1) << (8 - (local & 7) - n));
      const uint8_t placed = uint8_t(bits << (8 - (local & 7) - n));
      row[local >> 3] &= uint8_t(~span | placed);
      x += n;
    }
  }
}

void CXorPathMap(const BNPathMap* source, BNPathMap* destination, VRect* rect) {
  CombineMaps(source, destination, rect, WordOp::kXor);
}

void COrPathMap(const BNPathMap* source, BNPathMap* destination, VRect* rect) {
  CombineMaps(source, destination, rect, WordOp::kOr);
}

void CBicPathMap(const BNPathMap* source, BNPathMap* destination, VRect* rect) {
  CombineMaps(source, destination, rect, WordOp::kBic);
}

void CTogglePathMap(BNPathMap*, const VRect*, int32_t, int16_t) {
  // The display suite's toggle draws nothing in this system and takes no
  // arguments, so the map, rectangle, mode and flag are not handed over.
  BNSlot<decltype(&CToggleCopyBits)>(BNDisplay, kBNToggleCopyBits)();
}

void COldTogglePathMap(BNPathMap* map, const VRect* rect, int32_t mode) {
  BNSlot<decltype(&CTogglePathMap)>(BNPath, kBNTogglePathMap)(map, rect, mode, 0);
}

void CPixMapPathMap(const BNPathMap* map, const VRect* where, const BNPixMap* image, const Rect* area,
                    int16_t mode) {
  if (image->pixelSize != 32) return;
  // Mode 1 inverts the low 24 bits of a pixel; other modes flip just the top bit of each of those
  // three bytes, so 0x10 becomes 0x90. The high byte is kept. As this is an XOR, a second
  // identical call restores the image.
  const uint32_t flip = mode == 1 ? 0x00FFFFFFu : 0x00808080u;
  const VPoint topLeft = MapTopLeft(*map);
  const int32_t width = map->pixMap.bounds.right - map->pixMap.bounds.left;
  const int32_t height = map->pixMap.bounds.bottom - map->pixMap.bounds.top;
  // Local map pixel of image pixel (y, x) is (y + dv, x + dh).
  const int32_t dv = where->top - topLeft.v - area->top;
  const int32_t dh = where->left - topLeft.h - area->left;
  const int32_t pixelsPerRow = (image->rowBytes & 0x7FFF) / 4;
  // Image pixels whose map pixel lies outside the map have no bit: they are left alone.
  const int32_t y0 = area->top > -dv ? area->top : -dv;
  const int32_t y1 = area->bottom < height - dv ? area->bottom : height - dv;
  const int32_t x0 = area->left > -dh ? area->left : -dh;
  // The limits are the area cut to the map and moved into image coordinates; the image's own
  // bounds are not consulted, so the area must lie within them.
  const int32_t x1 = area->right < width - dh ? area->right : width - dh;
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* row = Row(*map, y + dv);
    uint8_t* pixels = image->baseAddr +
                      (int64_t(y - image->bounds.top) * pixelsPerRow + (x0 - image->bounds.left)) * 4;
    for (int32_t x = x0; x < x1; ++x, pixels += 4) {
      const int32_t local = x + dh;
      if ((local & 7) == 0 && x1 - x >= 8 && row[local >> 3] == 0) {
        // The loop step adds the eighth pixel and the last 4 bytes.
        x += 7;  // a whole byte of clear bits
        pixels += 28;
        continue;
      }
      if (!TestBit(row, local)) continue;
      uint32_t value;
      memcpy(&value, pixels, 4);
      value ^= flip;
      memcpy(pixels, &value, 4);
    }
  }
}

void COldPixMapPathMap(const BNPathMap* map, const VRect* where, const BNPixMap* image, const Rect* area) {
  // Mode 0 selects the flip of the top bits, not the full inversion.
  BNSlot<decltype(&CPixMapPathMap)>(BNPath, kBNPixMapPathMap)(map, where, image, area, 0);
}

void CPathMapBlit7By7(BNPathMap* map, const VPoint* centre, const uint8_t* data, const uint8_t* mask) {
  Blit(map, centre, data, mask, 7, 1);
}

void CPathMapBlit15By15(BNPathMap* map, const VPoint* centre, const uint8_t* data, const uint8_t* mask) {
  // Rows are two bytes here, so data and mask each supply 30 bytes; the 7 x 7 form reads 7. The
  // top bit of a row's first byte is ignored in both.
  Blit(map, centre, data, mask, 15, 2);
}

void CSetMoveBuffer(BNPathMap*) {}
void CRenderPathMap(BNPathMap*) {}
void CPlayQRMDisplayListToPathMap(BNPathMap*) {}

}  // extern "C"
