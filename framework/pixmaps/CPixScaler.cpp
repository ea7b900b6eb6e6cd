//===- framework/pixmaps/CPixScaler.cpp - Incremental pixel scaling --------===//
#include "framework/pixmaps/CPixScaler.h"

#include <algorithm>
#include <new>

#include "framework/pixmaps/CPixIterator.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

namespace Tarvo {

// Scaler ----------------------------------------------------------------------

void CPixScaler::DoSetEmpty() {
  // Back to the state of a new scaler: no bounds, no hint tables, copy mode both ways. The process
  // part goes last and drops the grid with its cell counts.
  fDstBounds = fSrcBounds = CRectL();
  fXHints.BaseFree();
  fYHints.BaseFree();
  fXFactor = fYFactor = 1.0f;
  fXMode = fYMode = kModeCopy;
  CPixProcess::DoSetEmpty();
}

void CPixScaler::SetBounds(const CRectL& dst, const CRectL& src) {
  // Equal bounds keep the hint tables, which depend on nothing else.
  if (dst == fDstBounds && src == fSrcBounds)
    return;
  if (dst.IsEmpty() || src.IsEmpty()) {
    DoSetEmpty();
    return;
  }
  // The bounds are stored before the tables are built. If building throws, everything is emptied
  // before the error goes on; otherwise the comparison above would take half-built tables for
  // finished ones at the next call.
  try {
    fDstBounds = dst;
    fSrcBounds = src;
    // Each direction gets its mode from the lengths alone, so a picture may shrink across and grow
    // down. 100 to 25 pixels shrinks, 25 to 100 grows, and 100 to 100 copies even when the
    // positions differ. Only shrinking sets a factor; the other modes leave it at 1.
    auto axis = [](int32_t d, int32_t s, int32_t origin, FScaleHints& hints, float& factor,
                   EMode& mode) {
      factor = 1.0f;
      if (d < s) {
        mode = kModeShrink;
        factor = FCalcAveScaleHints(hints, d, s, origin);
      } else if (d > s) {
        mode = kModeGrow;
        FCalcIntScaleHints(hints, d, s, origin);
      } else {
        mode = kModeCopy;
        hints.BaseFree();
      }
    };
    axis(dst.Width(), src.Width(), src.left, fXHints, fXFactor, fXMode);
    axis(dst.Height(), src.Height(), src.top, fYHints, fYFactor, fYMode);
  } catch (...) {
    DoSetEmpty();
    throw;
  }
}

void CPixScaler::SourceRect(const CRectL& dst, CRectL& src) const {
  // Expects a non-empty dst inside the destination bounds, because its edges index the hint tables
  // unchecked. A copied direction has no table and is only shifted: with bounds starting at 10 and
  // 100, columns 12..20 come from 102..110.
  if (fXMode == kModeCopy) {
    src.left = dst.left + (fSrcBounds.left - fDstBounds.left);
    src.right = dst.right + (fSrcBounds.left - fDstBounds.left);
  } else {
    src.left = fXHints[static_cast<unsigned long>(dst.left - fDstBounds.left)].firstIndex;
    // Right edges are exclusive but lastIndex is inclusive: hence the hint of pixel right - 1, and
    // one added to its last source index.
    src.right = fXHints[static_cast<unsigned long>(dst.right - 1 - fDstBounds.left)].lastIndex + 1;
  }
  if (fYMode == kModeCopy) {
    src.top = dst.top + (fSrcBounds.top - fDstBounds.top);
    src.bottom = dst.bottom + (fSrcBounds.top - fDstBounds.top);
  } else {
    src.top = fYHints[static_cast<unsigned long>(dst.top - fDstBounds.top)].firstIndex;
    src.bottom = fYHints[static_cast<unsigned long>(dst.bottom - 1 - fDstBounds.top)].lastIndex + 1;
  }
}

void CPixScaler::Scale(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                       const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst,
                       int32_t srcPlanes) {
  // Any other sample type leaves the destination as it is, without an error.
  switch (fSample) {
  case kPixSample_U8:
    Scale_U8(dst, src, dstRect, srcRect, dstFirst, dstPlanes, srcFirst, srcPlanes);
    break;
  case kPixSample_U16:
    Scale_U16(dst, src, dstRect, srcRect, dstFirst, dstPlanes, srcFirst, srcPlanes);
    break;
  case kPixSample_F32:
    Scale_F32(dst, src, dstRect, srcRect, dstFirst, dstPlanes, srcFirst, srcPlanes);
    break;
  default: break;
  }
}

namespace {

// Picks the nine kernels of a sample type at compile time. The first letter is the vertical mode
// and the second the horizontal one: C copies, G grows, S shrinks.
template <class T> struct Kernels;
#define TARVO_KERNELS(T, S)                                                                        \
  template <> struct Kernels<T> {                                                                  \
    static constexpr auto CC = Scale_YCopy_XCopy##S;                                               \
    static constexpr auto CG = Scale_YCopy_XGrow##S;                                               \
    static constexpr auto CS = Scale_YCopy_XShrink##S;                                             \
    static constexpr auto GC = Scale_YGrow_XCopy##S;                                               \
    static constexpr auto GG = Scale_YGrow_XGrow##S;                                               \
    static constexpr auto GS = Scale_YGrow_XShrink##S;                                             \
    static constexpr auto SC = Scale_YShrink_XCopy##S;                                             \
    static constexpr auto SG = Scale_YShrink_XGrow##S;                                             \
    static constexpr auto SS = Scale_YShrink_XShrink##S;                                           \
  };
TARVO_KERNELS(uint8_t, _8)
TARVO_KERNELS(uint16_t, _16)
TARVO_KERNELS(float, _F32)
#undef TARVO_KERNELS

} // namespace

template <class T>
void CPixScaler::ScaleT(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                        const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                        int32_t srcFirst, int32_t srcPlanes) {
  // The windows give the kernels one contiguous block on each side, whatever tiles the rectangles
  // cross.
  CPixWindow d(dst, dstRect, dstFirst, dstPlanes, kEdgeFill, false);
  // The cast only satisfies the window's constructor: this window is never marked changed, so
  // nothing is written back to the source.
  CPixWindow s(const_cast<CPixmap&>(src), srcRect, srcFirst, srcPlanes, kEdgeFill, false);
  const int32_t w = d.fPixels.width;
  if (w <= 0 || d.fPixels.height <= 0)
    return;
  // W doubles of accumulator, then two rows of W samples.
  CMemoryBlock buffer(static_cast<unsigned long>(w) * (sizeof(double) + 2 * sizeof(T)));
  // The doubles come first because they need the strictest alignment; the rows behind them are
  // then aligned for T as well. 256 columns of uint16_t take 2048 + 512 + 512 = 3072 bytes.
  auto* acc = static_cast<double*>(buffer.Data());
  T* row1 = reinterpret_cast<T*>(acc + w);
  T* row2 = row1 + w;
  // The tables cover the whole destination, so the pointers are moved until entry 0 belongs to the
  // first column or row of dstRect. In copy mode there is no table, and the kernels chosen then
  // take no hints for that direction.
  const FScaleHint* xh =
      fXHints.Count() != 0 ? fXHints.Base() + (dstRect.left - fDstBounds.left) : nullptr;
  const FScaleHint* yh =
      fYHints.Count() != 0 ? fYHints.Base() + (dstRect.top - fDstBounds.top) : nullptr;
  CPixels& dp = d.fPixels;
  const CPixels& sp = s.fPixels;
  using K = Kernels<T>;
  // The kernels' row tables are memory too: memory-full when they fail.
  try {
    // Three times the vertical mode plus the horizontal one gives each pair its own case;
    // shrinking both ways is the default.
    switch (fYMode * 3 + fXMode) {
    case kModeCopy * 3 + kModeCopy: K::CC(dp, sp); break;
    case kModeCopy * 3 + kModeGrow: K::CG(dp, sp, xh); break;
    case kModeCopy * 3 + kModeShrink: K::CS(dp, sp, xh, fXFactor); break;
    case kModeGrow * 3 + kModeCopy: K::GC(dp, sp, yh); break;
    case kModeGrow * 3 + kModeGrow: K::GG(dp, sp, row1, row2, xh, yh); break;
    case kModeGrow * 3 + kModeShrink: K::GS(dp, sp, row1, row2, xh, yh, fXFactor); break;
    case kModeShrink * 3 + kModeCopy: K::SC(dp, sp, acc, yh, fYFactor); break;
    case kModeShrink * 3 + kModeGrow: K::SG(dp, sp, row1, acc, xh, yh, fYFactor); break;
    default: K::SS(dp, sp, row1, acc, xh, yh, fXFactor, fYFactor); break;
    }
  } catch (const std::bad_alloc&) {
    throw CSystemError(kMemFullErr);
  }
  // Reached only when the kernel has finished, so after an exception a private copy of the
  // destination is not marked for writing back.
  d.Changed();
}

void CPixScaler::Scale_U8(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                          const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                          int32_t srcFirst, int32_t srcPlanes) {
  ScaleT<uint8_t>(dst, src, dstRect, srcRect, dstFirst, dstPlanes, srcFirst, srcPlanes);
}
void CPixScaler::Scale_U16(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                           const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                           int32_t srcFirst, int32_t srcPlanes) {
  ScaleT<uint16_t>(dst, src, dstRect, srcRect, dstFirst, dstPlanes, srcFirst, srcPlanes);
}
void CPixScaler::Scale_F32(CPixmap& dst, const CPixmap& src, const CRectL& dstRect,
                           const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                           int32_t srcFirst, int32_t srcPlanes) {
  ScaleT<float>(dst, src, dstRect, srcRect, dstFirst, dstPlanes, srcFirst, srcPlanes);
}

// Pixmap scaler ---------------------------------------------------------------

namespace {

int32_t StepsFor(int32_t src, int32_t dst) {
  // Gives the first power of two not below the ratio, up to the cap: 1000 to 300 pixels is 3.33,
  // so 1, 2, 4 ends at 4. Steps grow with the reduction so that one step reads about a cell's
  // length of source pixels or less, until the cap is reached. dst must not be 0.
  const double ratio = static_cast<double>(src) / dst;
  int32_t steps = 1;
  while (steps < ratio && steps < CPixmapScaler::kCellSize)
    steps *= 2;
  return steps;
}

bool PixScalerInside(const CRectL& r, const CRectL& bounds) {
  return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right &&
         r.bottom <= bounds.bottom;
}

} // namespace

CPixmapScaler::CPixmapScaler(CPixmap& dst, CPixmap& src, const CRectL& dstRect,
                             const CRectL& srcRect, EPixSample sample, int32_t dstFirst,
                             int32_t dstPlanes, int32_t srcFirst, int32_t srcPlanes)
    : CPixScaler(sample), fDst(&dst), fSrc(&src), fDstFirst(dstFirst), fDstPlanes(dstPlanes),
      fSrcFirst(srcFirst), fSrcPlanes(srcPlanes) {
  // The pixmaps must already be set, as SetBounds checks the rectangles against them. Rectangles
  // that do not fit leave the scaler empty instead of raising an error.
  SetBounds(dstRect, srcRect);
}

void CPixmapScaler::DoSetEmpty() {
  // The base SetBounds also lands here when building its tables fails, so step counts and cell
  // total never outlive the tables they were worked out with.
  fXSteps = fYSteps = 0;
  SetCellTotal(0);
  CPixScaler::DoSetEmpty();
}

void CPixmapScaler::SetBounds(const CRectL& dst, const CRectL& src) {
  if (fDst == nullptr || fSrc == nullptr || !PixScalerInside(dst, fDst->Bounds()) ||
      !PixScalerInside(src, fSrc->Bounds()) || dst.IsEmpty() || src.IsEmpty()) {
    DoSetEmpty();
    return;
  }
  // Returns before SetGrid would zero the cell counts, so repeating the same bounds does not
  // restart a job.
  if (dst == DstBounds() && src == SrcBounds())
    return;
  // Has to come first: the modes it sets decide the step counts below.
  CPixScaler::SetBounds(dst, src);
  // Grid lines start at dst's own corner, so the first column and row are full cells unless dst is
  // smaller, and only the last ones can be cut short.
  SetGrid(dst, kCellSize, kCellSize);
  fXSteps = XMode() == kModeShrink ? StepsFor(src.Width(), dst.Width()) : 1;
  fYSteps = YMode() == kModeShrink ? StepsFor(src.Height(), dst.Height()) : 1;
  // Each cell is worked through as a small grid of parts: 4 steps across and 2 down make a total
  // of 8.
  SetCellTotal(static_cast<uint32_t>(fXSteps * fYSteps));
}

void CPixmapScaler::ClearPixmaps() {
  // With null pixmaps SetBounds can only empty the scaler, until SetPixmaps supplies new ones.
  fDst = fSrc = nullptr;
  fDstFirst = 0;
  fDstPlanes = -1;
  fSrcFirst = 0;
  fSrcPlanes = -1;
  DoSetEmpty();
}

void CPixmapScaler::SetPixmaps(CPixmap& dst, CPixmap& src, int32_t dstFirst, int32_t dstPlanes,
                               int32_t srcFirst, int32_t srcPlanes) {
  SetPixmaps(dst, src, dst.Bounds(), src.Bounds(), dstFirst, dstPlanes, srcFirst, srcPlanes);
}

void CPixmapScaler::SetPixmaps(CPixmap& dst, CPixmap& src, const CRectL& dstRect,
                               const CRectL& srcRect, int32_t dstFirst, int32_t dstPlanes,
                               int32_t srcFirst, int32_t srcPlanes) {
  // Only the addresses are kept, so both pixmaps must outlive their use here.
  fDst = &dst;
  fSrc = &src;
  fDstFirst = dstFirst;
  fDstPlanes = dstPlanes;
  fSrcFirst = srcFirst;
  fSrcPlanes = srcPlanes;
  SetBounds(dstRect, srcRect);
}

bool CPixmapScaler::ComputeCell(int32_t column, int32_t row, uint32_t& steps, bool,
                                Progress progress, void* data) {
  // The number of steps done is also the index of the next part, counted left to right and then
  // down. With 4 parts across and 2 down, k = 6 is column 6 % 4 = 2, row 6 / 4 = 1.
  const uint32_t k = GetState(column, row);
  if (k >= GetCellTotal())
    return true;
  const int32_t h = fXSteps, v = fYSteps;
  const int32_t pw = kCellSize / h, ph = kCellSize / v;
  const CRectL cell = CellRect(column, row);
  const int32_t left = cell.left + static_cast<int32_t>(k % h) * pw;
  const int32_t top = cell.top + static_cast<int32_t>(k / h) * ph;
  // In a cell cut short by the edge some parts are narrower or fall wholly outside. An empty part
  // scales nothing but still counts as a step, so every cell has the same total.
  const CRectL part = CRectL(left, top, left + pw, top + ph) & cell & DstBounds();
  if (!part.IsEmpty()) {
    CRectL src;
    SourceRect(part, src);
    Scale(*fDst, *fSrc, part, src, fDstFirst, fDstPlanes, fSrcFirst, fSrcPlanes);
  }
  // Advanced only after Scale returns: a step that throws stays to be done.
  SetState(column, row, k + 1);
  ++steps;
  return DoProgress(1, progress, data);
}

uint32_t CPixmapScaler::FinishCell(int32_t column, int32_t row) {
  const uint32_t total = GetCellTotal();
  // A cell already begun goes on step by step, so its finished parts are not scaled again. An
  // untouched cell with several steps is scaled below in a single call, which saves setting up
  // windows and buffer for each part.
  if (total <= 1 || GetState(column, row) != 0)
    return CPixProcess::FinishCell(column, row);
  const CRectL part = CellRect(column, row) & DstBounds();
  if (!part.IsEmpty()) {
    CRectL src;
    SourceRect(part, src);
    Scale(*fDst, *fSrc, part, src, fDstFirst, fDstPlanes, fSrcFirst, fSrcPlanes);
  }
  // The cell counts as complete, and the full total is returned as if each step had run, so sums
  // over a range agree with the totals.
  SetState(column, row, total);
  return total;
}

void ScalePixels(CPixmap& dst, const CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                 EPixSample sample, int32_t dstFirst, int32_t dstPlanes, int32_t srcFirst,
                 int32_t srcPlanes) {
  // The cast is needed because the scaler keeps plain pointers; the source is only read.
  CPixmapScaler scaler(dst, const_cast<CPixmap&>(src), dstRect, srcRect, sample, dstFirst,
                       dstPlanes, srcFirst, srcPlanes);
  // Rectangles outside their pixmaps leave no columns or rows, so nothing is scaled and no error
  // is raised.
  scaler.FinishRange(0, 0, scaler.Columns(), scaler.Rows());
}

} // namespace Tarvo
