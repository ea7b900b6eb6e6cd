//===- framework/pixmaps/PixelKernels.cpp - Copy, fill, invert, dim, display ===//
#include "framework/pixmaps/PixelKernels.h"

#include <algorithm>
#include <cstring>

#include "framework/pixmaps/CBlendTable.h"
#include "framework/pixmaps/CPixIterator.h"

namespace Tarvo {
namespace {

// Implements the pixel operations at two levels. The kernel templates work on a CPixels
// descriptor, plane by plane and row by row, for one sample size; thin _8, _16 and _32 functions
// give them callable names. The whole-pixmap operations pick a sample size from the pixel bits,
// pack what a piece needs into a small job, and let a CPixScanner call a piece function that runs
// the kernel and then marks the destination iterator as changed. The display preparation functions
// skip the scanner: ForEachRow describes the rectangles and hands matching row pointers to a
// lambda that converts one row.
template <class T> T* RowOf(const CPixels& p, int32_t plane, int32_t row) {
  // The row is widened before multiplying: 40000 rows of 60000 bytes give 2400000000, which does
  // not fit in 32 bits.
  return reinterpret_cast<T*>(p.planes[plane] + static_cast<int64_t>(row) * p.rowBytes);
}

template <class T> void CopyPix(CPixels& dst, const CPixels& src) {
  // A negative width would turn into a huge byte count in the cast to size_t below. A height or
  // plane count of zero or less needs no such test, since its loop does not run.
  if (dst.width <= 0)
    return;
  const std::size_t bytes = static_cast<std::size_t>(dst.width) * sizeof(T);
  for (int32_t i = 0; i < dst.planeCount; ++i)
    for (int32_t r = 0; r < dst.height; ++r)
      std::memmove(RowOf<T>(dst, i, r), RowOf<T>(src, i, r), bytes);
}

// The complement is computed as an int or wider and cast back to T, which keeps only the sample's
// own bits: for 8 bits, 0x0F becomes 0xF0.
template <class T> void InvertPix(CPixels& p) {
  for (int32_t i = 0; i < p.planeCount; ++i)
    for (int32_t r = 0; r < p.height; ++r) {
      T* row = RowOf<T>(p, i, r);
      for (int32_t x = 0; x < p.width; ++x)
        row[x] = static_cast<T>(~row[x]);
    }
}

// The value index counts planes from the descriptor's first plane, not the pixmap's, so values
// needs at least planeCount entries.
template <class T> void FillPix(CPixels& p, const T* values) {
  for (int32_t i = 0; i < p.planeCount; ++i)
    for (int32_t r = 0; r < p.height; ++r)
      std::fill_n(RowOf<T>(p, i, r), p.width, values[i]);
}

// The pixel of plane i at pixmap coordinates (x, y) of a descriptor.
template <class T> T& PixelKernelsAt(const CPixels& p, int32_t i, int32_t x, int32_t y) {
  // Subtracting the descriptor's origin turns pixmap coordinates into row and column: with top 100
  // and left 20, the pixel at x 25, y 103 is element 5 of row 3.
  return RowOf<T>(p, i, y - p.top)[x - p.left];
}

template <class T>
void EdgeFill(CPixels& p, const CRectL& outer, const CRectL& inner, const T* values) {
  // The frame is split into bands that do not overlap. With outer 0 to 10 and inner 2 to 8 in both
  // directions, rows 0 and 1 are filled whole, rows 2 to 7 only in columns 0, 1, 8 and 9, and rows
  // 8 and 9 whole. Right and bottom are exclusive.
  for (int32_t i = 0; i < p.planeCount; ++i) {
    for (int32_t y = outer.top; y < inner.top; ++y)
      for (int32_t x = outer.left; x < outer.right; ++x)
        PixelKernelsAt<T>(p, i, x, y) = values[i];
    for (int32_t y = inner.top; y < inner.bottom; ++y) {
      for (int32_t x = outer.left; x < inner.left; ++x)
        PixelKernelsAt<T>(p, i, x, y) = values[i];
      for (int32_t x = inner.right; x < outer.right; ++x)
        PixelKernelsAt<T>(p, i, x, y) = values[i];
    }
    for (int32_t y = inner.bottom; y < outer.bottom; ++y)
      for (int32_t x = outer.left; x < outer.right; ++x)
        PixelKernelsAt<T>(p, i, x, y) = values[i];
  }
}

template <class T> void EdgeRepeat(CPixels& p, const CRectL& outer, const CRectL& inner) {
  // Without an inner pixel there is nothing to repeat, and the reads at bottom - 1 and right - 1
  // would fall outside inner.
  if (inner.IsEmpty())
    return;
  // The vertical step must come first. The horizontal step reads the inner columns of rows above
  // and below inner, which hold the repeated pixels only once the vertical step has written them.
  for (int32_t i = 0; i < p.planeCount; ++i) {
    // Above and below, column by column over the inner columns.
    for (int32_t x = inner.left; x < inner.right; ++x) {
      const T top = PixelKernelsAt<T>(p, i, x, inner.top), bottom = PixelKernelsAt<T>(p, i, x, inner.bottom - 1);
      for (int32_t y = outer.top; y < inner.top; ++y)
        PixelKernelsAt<T>(p, i, x, y) = top;
      for (int32_t y = inner.bottom; y < outer.bottom; ++y)
        PixelKernelsAt<T>(p, i, x, y) = bottom;
    }
    // Left and right, row by row over all rows: corners take the nearest
    // inner corner pixel.
    for (int32_t y = outer.top; y < outer.bottom; ++y) {
      // The pointer is shifted by the descriptor's left edge so that it can be indexed with pixmap
      // x coordinates.
      T* row = RowOf<T>(p, i, y - p.top) - p.left;
      // std::fill takes its value by reference. That is sound here because the range stops just
      // before inner.left, so the pixel being read is not overwritten; the next fill likewise
      // starts just after its own.
      std::fill(row + outer.left, row + inner.left, row[inner.left]);
      std::fill(row + inner.right, row + outer.right, row[inner.right - 1]);
    }
  }
}

// Whole-pixmap walking.

struct CopyJob {
  // Operates on the destination first and the source second, the order in which CopyPixels gives
  // the pixmaps to the scanner.
  void (*kernel)(CPixels&, const CPixels&);
};

bool CopyPiece(const CPixScanner& s, void* data) {
  auto* job = static_cast<CopyJob*>(data);
  job->kernel(s.Pixels(0), s.Pixels(1));
  // Only the destination is marked; the source is just read.
  s.Iterator(0).Changed();
  return true;
}

struct FillJob {
  int32_t bits;
  // Borrowed from the caller of FillPlanes and untyped; bits decides how wide its entries are.
  const void* values;
};

bool FillPiece(const CPixScanner& s, void* data) {
  auto* job = static_cast<FillJob*>(data);
  CPixels& p = s.Pixels(0);
  switch (job->bits) {
  case 8: FillPix(p, static_cast<const uint8_t*>(job->values)); break;
  case 16: FillPix(p, static_cast<const uint16_t*>(job->values)); break;
  // Stands for 32 bits alone, because FillPlanes turns away other depths before scanning.
  // InvertPiece relies on the same check in InvertPixels.
  default: FillPix(p, static_cast<const uint32_t*>(job->values)); break;
  }
  s.Iterator(0).Changed();
  return true;
}

bool InvertPiece(const CPixScanner& s, void* data) {
  const int32_t bits = *static_cast<int32_t*>(data);
  CPixels& p = s.Pixels(0);
  if (bits == 8)
    InvertPix<uint8_t>(p);
  else if (bits == 16)
    InvertPix<uint16_t>(p);
  else
    InvertPix<uint32_t>(p);
  s.Iterator(0).Changed();
  return true;
}

} // namespace

void CopyPix_8(CPixels& dst, const CPixels& src) { CopyPix<uint8_t>(dst, src); }
void CopyPix_16(CPixels& dst, const CPixels& src) { CopyPix<uint16_t>(dst, src); }
void CopyPix_32(CPixels& dst, const CPixels& src) { CopyPix<uint32_t>(dst, src); }
void InvertPix_8(CPixels& p) { InvertPix<uint8_t>(p); }
void InvertPix_16(CPixels& p) { InvertPix<uint16_t>(p); }
void InvertPix_32(CPixels& p) { InvertPix<uint32_t>(p); }

void DimPix_8(CPixels& p, const uint8_t* table, uint32_t level) {
  // Each level owns 256 consecutive entries: at level 2 the part starts at entry 512, so a byte of
  // 10 becomes table[522].
  const uint8_t* t = table + static_cast<std::size_t>(level) * 256;
  for (int32_t i = 0; i < p.planeCount; ++i)
    for (int32_t r = 0; r < p.height; ++r) {
      uint8_t* row = RowOf<uint8_t>(p, i, r);
      for (int32_t x = 0; x < p.width; ++x)
        row[x] = t[row[x]];
    }
}

void EdgeFill_8(CPixels& p, const CRectL& o, const CRectL& in, const uint8_t* v) {
  EdgeFill(p, o, in, v);
}
void EdgeFill_16(CPixels& p, const CRectL& o, const CRectL& in, const uint16_t* v) {
  EdgeFill(p, o, in, v);
}
void EdgeFill_32(CPixels& p, const CRectL& o, const CRectL& in, const uint32_t* v) {
  EdgeFill(p, o, in, v);
}
void EdgeRepeat_8(CPixels& p, const CRectL& o, const CRectL& in) { EdgeRepeat<uint8_t>(p, o, in); }
void EdgeRepeat_16(CPixels& p, const CRectL& o, const CRectL& in) {
  EdgeRepeat<uint16_t>(p, o, in);
}
void EdgeRepeat_32(CPixels& p, const CRectL& o, const CRectL& in) {
  EdgeRepeat<uint32_t>(p, o, in);
}
void EdgeMirror_8(CPixels& p, const CRectL& o, const CRectL& in) { EdgeRepeat<uint8_t>(p, o, in); }
void EdgeMirror_16(CPixels& p, const CRectL& o, const CRectL& in) {
  EdgeRepeat<uint16_t>(p, o, in);
}
void EdgeMirror_32(CPixels& p, const CRectL& o, const CRectL& in) {
  EdgeRepeat<uint32_t>(p, o, in);
}

void CopyPixels(CPixmap& dst, const CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                int32_t dstFirst, int32_t dstCount, int32_t srcFirst, int32_t srcCount) {
  CopyJob job{};
  switch (dst.GetPixBits()) {
  case 8: job.kernel = CopyPix_8; break;
  case 16: job.kernel = CopyPix_16; break;
  case 32: job.kernel = CopyPix_32; break;
  // Other depths leave before a scanner is built, so the job's kernel is set whenever a piece is
  // copied.
  default: return;
  }
  // The scanner takes non-const pixmaps, hence the cast; the copy kernels read the source through
  // a const descriptor.
  CPixScanner scanner(dst, const_cast<CPixmap&>(src), dstRect, srcRect, dstFirst, dstCount,
                      srcFirst, srcCount);
  // CopyPiece uses descriptors 0 and 1 without checking, so the scan runs only with two iterators
  // of which the first walks dst.
  if (scanner.Count() != 2 || scanner.Iterator(0).Pixmap() != &dst)
    return;
  // A destination range wider than the source's copies only the planes
  // both have.
  if (scanner.Iterator(0).PlaneCount() > scanner.Iterator(1).PlaneCount())
    return;
  scanner.Scan(CopyPiece, &job);
}

void FillPlanes(CPixmap& pixmap, const CRectL& rect, const void* values, int32_t first,
                int32_t count) {
  FillJob job{pixmap.GetPixBits(), values};
  if (job.bits != 8 && job.bits != 16 && job.bits != 32)
    return;
  CPixScanner scanner(pixmap, rect, first, count);
  scanner.Scan(FillPiece, &job);
}

void InvertPixels(CPixmap& pixmap, const CRectL& rect, int32_t first, int32_t count) {
  int32_t bits = pixmap.GetPixBits();
  if (bits != 8 && bits != 16 && bits != 32)
    return;
  CPixScanner scanner(pixmap, rect, first, count);
  scanner.Scan(InvertPiece, &bits);
}

// Display preparation ---------------------------------------------------------

namespace {

struct Prepared {
  // The descriptor b is set up only when there is a second destination.
  CPixels src, a, b;
};

/// Calls f(source rows, width, first row, second row) for each row of the
/// rectangles.
template <class F>
void ForEachRow(const CMemoryPixmap& src, const CRectL& srcRect, CDisplayPixmap& first,
                CDisplayPixmap* second, const CRectL& dstRect, F f) {
  Prepared p;
  src.MakeSubPixels(p.src, srcRect, 0, -1);
  first.MakeSubPixels(p.a, dstRect, 0, -1);
  if (second != nullptr)
    second->MakeSubPixels(p.b, dstRect, 0, -1);
  // The first destination sets both the row count and the width given to f, so the source and
  // second rectangles must be at least as large.
  for (int32_t r = 0; r < p.a.height; ++r) {
    // Planes the source lacks stay null and planes past the fourth are ignored. The lambdas index
    // s without testing it, so the source must have the planes they use: four for RGB with alpha.
    const uint8_t* s[4] = {};
    for (int32_t i = 0; i < p.src.planeCount && i < 4; ++i)
      s[i] = RowOf<uint8_t>(p.src, i, r);
    uint8_t* a = RowOf<uint8_t>(p.a, 0, r);
    // Null when there is no second destination; lambdas for a single destination leave that
    // parameter unnamed.
    uint8_t* b = second != nullptr ? RowOf<uint8_t>(p.b, 0, r) : nullptr;
    f(s, p.a.width, a, b);
  }
}

uint32_t Word(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  // Each part must be at most 255 or it would spill into its neighbour: 255, 1, 2, 3 gives
  // 0xFF010203. Unsigned operands keep the shift of alpha into the top bit well defined.
  return alpha << 24 | red << 16 | green << 8 | blue;
}

} // namespace

void PrepareDisplayGray(const CMemoryPixmap& src, CDisplayPixmap& gray, const CRectL& srcRect,
                        const CRectL& dstRect) {
  // The scale is reversed: a gray of 255 becomes index 0, and 200 becomes 55.
  ForEachRow(src, srcRect, gray, nullptr, dstRect,
             [](const uint8_t* const* s, int32_t n, uint8_t* a, uint8_t*) {
               for (int32_t x = 0; x < n; ++x)
                 a[x] = static_cast<uint8_t>(255 - s[0][x]);
             });
}

void PrepareDisplayGrayAlpha(const CMemoryPixmap& src, CDisplayPixmap& rgb, CDisplayPixmap& mask,
                             const CRectL& srcRect, const CRectL& dstRect) {
  ForEachRow(src, srcRect, rgb, &mask, dstRect,
             [](const uint8_t* const* s, int32_t n, uint8_t* a, uint8_t* b) {
               // The row arrives as bytes but holds one 32-bit word per pixel, so n counts pixels
               // here, not bytes.
               auto* px = reinterpret_cast<uint32_t*>(a);
               for (int32_t x = 0; x < n; ++x)
                 px[x] = Word(255, s[0][x], s[0][x], s[0][x]);
               // The mask takes one byte per pixel, so alpha is copied unchanged, without the
               // reversal used for gray.
               std::memcpy(b, s[1], static_cast<std::size_t>(n));
             });
}

void PrepareDisplayRGB(const CMemoryPixmap& src, CDisplayPixmap& rgb, const CRectL& srcRect,
                       const CRectL& dstRect) {
  ForEachRow(src, srcRect, rgb, nullptr, dstRect,
             [](const uint8_t* const* s, int32_t n, uint8_t* a, uint8_t*) {
               auto* px = reinterpret_cast<uint32_t*>(a);
               for (int32_t x = 0; x < n; ++x)
                 px[x] = Word(255, s[0][x], s[1][x], s[2][x]);
             });
}

void PrepareDisplayRGBAlpha(const CMemoryPixmap& src, CDisplayPixmap& rgb, CDisplayPixmap& mask,
                            const CRectL& srcRect, const CRectL& dstRect) {
  ForEachRow(src, srcRect, rgb, &mask, dstRect,
             [](const uint8_t* const* s, int32_t n, uint8_t* a, uint8_t* b) {
               auto* px = reinterpret_cast<uint32_t*>(a);
               for (int32_t x = 0; x < n; ++x)
                 px[x] = Word(255, s[0][x], s[1][x], s[2][x]);
               // Colours stay unmultiplied in this form, as alpha travels separately in the mask.
               std::memcpy(b, s[3], static_cast<std::size_t>(n));
             });
}

void PrepareDisplayRGBAlpha(const CMemoryPixmap& src, CDisplayPixmap& rgb, const CRectL& srcRect,
                            const CRectL& dstRect) {
  // Fetched once and captured by the lambda rather than looked up for each row.
  const CBlendTable* blend = CBlendTable::Get(true);
  ForEachRow(src, srcRect, rgb, nullptr, dstRect,
             [blend](const uint8_t* const* s, int32_t n, uint8_t* a, uint8_t*) {
               auto* px = reinterpret_cast<uint32_t*>(a);
               for (int32_t x = 0; x < n; ++x) {
                 const uint8_t alpha = s[3][x];
                 // Alpha itself is stored as it is; only the three colours go through the table.
                 px[x] = Word(alpha, blend->At(alpha, s[0][x]), blend->At(alpha, s[1][x]),
                              blend->At(alpha, s[2][x]));
               }
             });
}

} // namespace Tarvo
