//===- framework/pixmaps/CPixIterator.cpp - Walking pixmaps piece by piece -===//
#include "framework/pixmaps/CPixIterator.h"

#include <algorithm>
#include <new>

#include "framework/pixmaps/CVirtualHeap.h"
#include "framework/pixmaps/PixelKernels.h"
#include "framework/support/CException.h"

namespace Tarvo {
namespace {

// Memory that cannot be had is the framework's memory-full error.
template <class F> decltype(auto) MemFull(F f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    // Callers then have one error type to handle, whether an allocation here failed or a framework
    // call did.
    throw CSystemError(kMemFullErr);
  }
}

} // namespace

// Iterators -------------------------------------------------------------------

CPixIterator::CPixIterator(CPixmap& pixmap, const CRectL& request, int32_t firstPlane,
                           int32_t planeCount) {
  // Init must come first: SetupRequest clips against fPixmap and computes with the tile sizes that
  // Init reads.
  Init(pixmap, firstPlane, planeCount);
  SetupRequest(request);
}

CPixIterator::CPixIterator(CPixmap& pixmap, int32_t firstPlane, int32_t planeCount) {
  Init(pixmap, firstPlane, planeCount);
}

CPixIterator::CPixIterator(const CPixIterator& o)
    : fPixmap(o.fPixmap), fBasic(o.fBasic), fVirtual(o.fVirtual), fPlaneBytes(o.fPlaneBytes),
      fReqLeft(o.fReqLeft), fReqTop(o.fReqTop), fReqWidth(o.fReqWidth), fReqHeight(o.fReqHeight),
      fTileWidth(o.fTileWidth), fTileHeight(o.fTileHeight), fFirstColumn(o.fFirstColumn),
      fFirstRow(o.fFirstRow), fColumns(o.fColumns), fRows(o.fRows), fFirstXOffset(o.fFirstXOffset),
      fFirstWidth(o.fFirstWidth), fLastWidth(o.fLastWidth), fFirstYOffset(o.fFirstYOffset),
      fFirstHeight(o.fFirstHeight), fLastHeight(o.fLastHeight) {
  // The position, the piece and the checked-out blocks are not copied. The new iterator starts
  // with null blocks, so the two never check in the same checkout twice.
  fPixels.SetColumnBits(o.fPixels.columnBits);
  fPixels.SetRowBytes(o.fPixels.rowBytes);
  fFirstPlane = o.fFirstPlane;
  fPlaneCount = o.fPlaneCount;
  MemFull([&] {
    fBlocks.assign(fPlaneCount, nullptr);
    fPlaneBases.assign(fPlaneCount, nullptr);
  });
  fPixels.SetPlanes(fFirstPlane, fPlaneCount);
}

CPixIterator::~CPixIterator() {
  try {
    // Checking a block in may throw, and an exception must not leave a destructor.
    ReleaseBlocks(false, false);
  } catch (...) {
  }
}

void CPixIterator::Init(CPixmap& pixmap, int32_t firstPlane, int32_t planeCount) {
  fPixmap = &pixmap;
  fBasic = dynamic_cast<CBasicPixmap*>(&pixmap);
  fVirtual = dynamic_cast<CVirtualPixmap*>(&pixmap);
  fPlaneBytes = pixmap.GetPlaneBytes();
  fTileWidth = pixmap.GetTileWidth();
  fTileHeight = pixmap.GetTileHeight();
  fPixels.SetColumnBits(pixmap.GetPixBits());
  fPixels.SetRowBytes(pixmap.GetRowBytes());
  // Comes last because SetupPlanes reads fPixmap for the plane count and, through ReleaseBlocks,
  // fVirtual.
  SetupPlanes(firstPlane, planeCount);
}

void CPixIterator::SetupPlanes(int32_t firstPlane, int32_t planeCount) {
  // Must precede the change of fFirstPlane, since blocks are checked in under fFirstPlane + i.
  ReleaseBlocks(false, false);
  const int32_t planes = fPixmap != nullptr ? fPixmap->GetPlanes() : 0;
  if (planes <= 0) {
    fFirstPlane = 0;
    fPlaneCount = 0;
  } else {
    fFirstPlane = std::clamp(firstPlane, 0, planes - 1);
    // A negative planeCount means all planes from fFirstPlane on, and a larger one is cut to what
    // is there. With 4 planes and firstPlane 1, a planeCount of -1 or 9 gives 3, and 2 gives 2.
    fPlaneCount = planes - fFirstPlane;
    if (planeCount >= 0 && planeCount < fPlaneCount)
      fPlaneCount = planeCount;
  }
  MemFull([&] {
    fBlocks.assign(fPlaneCount, nullptr);
    fPlaneBases.assign(fPlaneCount, nullptr);
  });
  fPixels.SetPlanes(fFirstPlane, fPlaneCount);
}

void CPixIterator::SetupRequest(const CRectL& rect) {
  // Everything below describes the clipped request, so ReqBounds may be smaller than the rectangle
  // the caller passed.
  CRectL r = rect & fPixmap->Bounds();
  if (r.IsEmpty()) {
    // With no columns and no rows, Next_LRTB answers false at once.
    fReqLeft = fReqTop = fReqWidth = fReqHeight = 0;
    fFirstColumn = fFirstRow = fColumns = fRows = 0;
    fFirstXOffset = fFirstWidth = fLastWidth = 0;
    fFirstYOffset = fFirstHeight = fLastHeight = 0;
    return;
  }
  fReqLeft = r.left;
  fReqTop = r.top;
  fReqWidth = r.Width();
  fReqHeight = r.Height();
  fFirstColumn = fPixmap->XPixToTile(r.left);
  fFirstRow = fPixmap->YPixToTile(r.top);
  // right is exclusive, so the last tile is the one holding pixel right - 1. With tiles 128 wide
  // starting at 0, a request ending at 256 stops in tile 1, not in tile 2.
  fColumns = fPixmap->XPixToTile(r.right - 1) - fFirstColumn + 1;
  fRows = fPixmap->YPixToTile(r.bottom - 1) - fFirstRow + 1;
  fFirstXOffset = fPixmap->XPixToOffset(r.left);
  fFirstYOffset = fPixmap->YPixToOffset(r.top);
  // Example: tiles 128 wide from 0, request 100 to 300. It covers 3 columns and fFirstXOffset is
  // 100, so the first piece is 128 - 100 = 28 wide and the last 200 + 100 - 256 = 44; 28 + 128 +
  // 44 gives back 200. A single column is wholly "first" and has no last width.
  if (fColumns >= 2) {
    fFirstWidth = fTileWidth - fFirstXOffset;
    fLastWidth = fReqWidth + fFirstXOffset - fTileWidth * (fColumns - 1);
  } else {
    fFirstWidth = fReqWidth;
    fLastWidth = 0;
  }
  if (fRows >= 2) {
    fFirstHeight = fTileHeight - fFirstYOffset;
    fLastHeight = fReqHeight + fFirstYOffset - fTileHeight * (fRows - 1);
  } else {
    fFirstHeight = fReqHeight;
    fLastHeight = 0;
  }
}

void CPixIterator::SetRequest(const CRectL& r) {
  // The blocks belong to the old fFirstColumn and fFirstRow, so they go back before SetupRequest
  // overwrites these.
  ReleaseBlocks(false, false);
  // One step before the first piece: the next Next_LRTB lands on column 0, row 0.
  fColumn = -1;
  fRow = 0;
  ClearPiece();
  SetupRequest(r);
}

// True when both requests are cut into pieces at the same distances from their own top left
// corners, so that stepping both in parallel always gives pieces of equal size. The requests may
// lie at different places.
bool CPixIterator::AlignsWith(const CPixIterator& o) const {
  if (fColumns != o.fColumns || fRows != o.fRows || fFirstWidth != o.fFirstWidth ||
      fLastWidth != o.fLastWidth || fFirstHeight != o.fFirstHeight || fLastHeight != o.fLastHeight)
    return false;
  // Full-width tiles occur only between the first and the last column. With two columns the first
  // and last widths already fix the single cut, so the tile sizes may differ.
  if (fColumns >= 3 && fTileWidth != o.fTileWidth)
    return false;
  if (fRows >= 3 && fTileHeight != o.fTileHeight)
    return false;
  return true;
}

void CPixIterator::ClearPiece() {
  fPieceLeft = fPieceTop = fPieceWidth = fPieceHeight = 0;
  fPieceXOffset = fPieceYOffset = 0;
}

bool CPixIterator::SetPosition(int32_t column, int32_t row, bool touch) {
  // -1 and fColumns are allowed as resting places before and after the pieces; they hold no
  // blocks.
  column = std::clamp(column, -1, fColumns);
  row = std::clamp(row, -1, fRows);
  // Staying put keeps the blocks and the piece, so earlier pixel pointers remain usable; at most
  // the tiles are touched.
  if (column == fColumn && row == fRow) {
    const bool valid = ValidPosition();
    if (touch && valid)
      Touch();
    return valid;
  }
  // CheckIn names the tile by fColumn and fRow, so the old blocks must go back before these
  // change.
  ReleaseBlocks(false, false);
  fColumn = column;
  fRow = row;
  if (!ValidPosition()) {
    ClearPiece();
    return false;
  }
  if (column == 0) {
    fPieceLeft = fReqLeft;
    fPieceXOffset = fFirstXOffset;
    fPieceWidth = fFirstWidth;
  } else {
    // Continuing the example of 100 to 300, column 2 starts at 100 + 28 + 1 * 128 = 256 and is 44
    // wide. Later columns begin at a tile edge, hence offset 0.
    fPieceLeft = fReqLeft + fFirstWidth + (column - 1) * fTileWidth;
    fPieceXOffset = 0;
    fPieceWidth = column == fColumns - 1 ? fLastWidth : fTileWidth;
  }
  if (row == 0) {
    fPieceTop = fReqTop;
    fPieceYOffset = fFirstYOffset;
    fPieceHeight = fFirstHeight;
  } else if (row == fRows - 1) {
    fPieceTop = fReqTop + fFirstHeight + (fRows - 2) * fTileHeight;
    fPieceYOffset = 0;
    fPieceHeight = fLastHeight;
  } else {
    fPieceTop = fReqTop + fFirstHeight + (row - 1) * fTileHeight;
    fPieceYOffset = 0;
    fPieceHeight = fTileHeight;
  }
  try {
    AcquireBlocks(touch);
  } catch (...) {
    // Some planes may already be checked out when a later one fails. They are returned while
    // fColumn and fRow still name their tile; then the iterator goes back to its start.
    ReleaseBlocks(false, false);
    ClearPiece();
    fColumn = -1;
    fRow = 0;
    throw;
  }
  return true;
}

void CPixIterator::AcquireBlocks(bool touch) {
  if (fVirtual != nullptr) {
    for (int32_t i = 0; i < fPlaneCount; ++i) {
      // A block that is already held is not checked out again, which keeps each CheckOut paired
      // with one CheckIn.
      if (fBlocks[i] == nullptr)
        fVirtual->CheckOut(fFirstColumn + fColumn, fFirstRow + fRow, fFirstPlane + i, fBlocks[i],
                           touch);
      else if (touch)
        fVirtual->TouchTile(fFirstColumn + fColumn, fFirstRow + fRow, fFirstPlane + i);
      fPlaneBases[i] = fBlocks[i]->data;
    }
  } else if (fBasic != nullptr) {
    // A basic pixmap needs no checkout: its planes follow each other in one buffer, fPlaneBytes
    // apart. Without a buffer the bases stay null, and CalcPixels passes the nulls on.
    uint8_t* base = fBasic->Base();
    for (int32_t i = 0; i < fPlaneCount; ++i)
      fPlaneBases[i] = base == nullptr ? nullptr : base + fPlaneBytes * (fFirstPlane + i);
  }
}

bool CPixIterator::Next_LRTB(bool touch) {
  int32_t column = fColumn + 1, row = fRow;
  if (column >= fColumns) {
    column = 0;
    ++row;
  }
  if (row >= fRows) {
    // Parks behind the last column of the last row, which releases the blocks. Further calls
    // compute a row past the end again and keep answering false.
    SetPosition(fColumns, fRows - 1, false);
    return false;
  }
  return SetPosition(column, row, touch);
}

// x and y count from the piece's top left corner; a width or height of 0 or less means the rest of
// the piece. The result is the iterator's own fPixels, overwritten by the next call.
CPixels* CPixIterator::CalcPixels(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Pixels may be narrower than a byte. At 1 bit per pixel, x + fPieceXOffset = 13 gives byte 1
  // and bitOffset 5.
  const int64_t bit = static_cast<int64_t>(x + fPieceXOffset) * fPixels.columnBits;
  fPixels.bitOffset = static_cast<int32_t>(bit % 8);
  fPixels.left = fPieceLeft + x;
  fPixels.top = fPieceTop + y;
  fPixels.width = width > 0 ? width : fPieceWidth - x;
  fPixels.height = height > 0 ? height : fPieceHeight - y;
  const int64_t offset = static_cast<int64_t>(y + fPieceYOffset) * fPixels.rowBytes + bit / 8;
  for (int32_t i = 0; i < fPlaneCount; ++i)
    fPixels.planes[i] = fPlaneBases[i] == nullptr ? nullptr : fPlaneBases[i] + offset;
  return &fPixels;
}

void CPixIterator::Touch() {
  if (fVirtual == nullptr || !ValidPosition())
    return;
  for (int32_t i = 0; i < fPlaneCount; ++i)
    fVirtual->TouchTile(fFirstColumn + fColumn, fFirstRow + fRow, fFirstPlane + i);
}

void CPixIterator::Changed() {
  if (fVirtual == nullptr || !ValidPosition())
    return;
  for (int32_t i = 0; i < fPlaneCount; ++i)
    fVirtual->ChangedTile(fFirstColumn + fColumn, fFirstRow + fRow, fFirstPlane + i);
}

void CPixIterator::ReleaseBlocks(bool changed, bool touch) {
  // The bases point into the blocks, so they are dropped first and no pointer outlives its
  // checkout.
  std::fill(fPlaneBases.begin(), fPlaneBases.end(), nullptr);
  if (fVirtual == nullptr)
    return;
  // This loop does not null the entries itself; it counts on CheckIn to clear the pointer it is
  // given, because AcquireBlocks checks out only null entries.
  for (int32_t i = 0; i < static_cast<int32_t>(fBlocks.size()); ++i)
    if (fBlocks[i] != nullptr)
      fVirtual->CheckIn(fFirstColumn + fColumn, fFirstRow + fRow, fFirstPlane + i, fBlocks[i],
                        changed, touch);
}

// Keeps the request, so the same pieces can be walked again.
void CPixIterator::SetNULL() {
  ReleaseBlocks(false, false);
  ClearPiece();
  fColumn = -1;
  fRow = 0;
}

void CPixIterator::SetEmpty() {
  // Returns the blocks while the old first column and row are still set; SetupRequest zeroes them.
  SetNULL();
  SetupRequest(CRectL());
}

// Scanners --------------------------------------------------------------------

CPixScanner::CPixScanner(CPixmap& pixmap, const CRectL& rect, int32_t firstPlane,
                         int32_t planeCount) {
  // The result is dropped: a pixmap whose request is empty is simply not part of the scan.
  Append(pixmap, rect, firstPlane, planeCount);
}

CPixScanner::CPixScanner(CPixmap& a, CPixmap& b, const CRectL& ra, const CRectL& rb, int32_t firstA,
                         int32_t countA, int32_t firstB, int32_t countB) {
  Append(a, ra, firstA, countA);
  Append(b, rb, firstB, countB);
}

// fAll and fFollowerCopies own the iterators; fPresent, fSingles, fLeaders and fFollowers only
// point at them and are useless once the owners are cleared.
void CPixScanner::Dispose() {
  fPresent.clear();
  fSingles.clear();
  fLeaders.clear();
  fFollowers.clear();
  fFollowerCopies.clear();
  fAll.clear();
}

bool CPixScanner::Append(CPixmap& pixmap, const CRectL& rect, int32_t firstPlane,
                         int32_t planeCount) {
  return MemFull([&] { return DoAppend(pixmap, rect, firstPlane, planeCount); });
}

// Sorts the pixmap into one of three groups: singles fit in one piece, leaders share the cuts of
// the first leader, and followers share a second set of cuts. Answers false and adds nothing for
// an empty request, for a size unlike the first one's, or for a third set of cuts.
bool CPixScanner::DoAppend(CPixmap& pixmap, const CRectL& rect, int32_t firstPlane,
                           int32_t planeCount) {
  auto it = std::make_unique<CPixIterator>(pixmap, rect, firstPlane, planeCount);
  if (!it->NotEmpty())
    return false;
  if (!fAll.empty()) {
    const CRectL first = fAll.front()->ReqBounds(), mine = it->ReqBounds();
    if (first.Width() != mine.Width() || first.Height() != mine.Height())
      return false;
  }
  CPixIterator* raw = it.get();
  if (!raw->MultiplePass()) {
    fAll.push_back(std::move(it));
    fSingles.push_back(raw);
    fPresent.push_back(raw);
  } else if (fLeaders.empty() || raw->AlignsWith(*fLeaders.front())) {
    fAll.push_back(std::move(it));
    fLeaders.push_back(raw);
    fPresent.push_back(raw);
  } else if (!fFollowers.empty() && !raw->AlignsWith(*fFollowers.front())) {
    return false;
  } else {
    // The original keeps the whole request as a reference, while the copy is narrowed to one
    // leader piece after another. The callback therefore finds the copy in fPresent, at the place
    // of its Append.
    auto copy = std::make_unique<CPixIterator>(*raw);
    fAll.push_back(std::move(it));
    fFollowers.push_back(raw);
    fPresent.push_back(copy.get());
    fFollowerCopies.push_back(std::move(copy));
  }
  return true;
}

// Each single moves onto its only piece and stays there for the whole scan; just its CalcPixels
// window changes.
bool CPixScanner::PositionSingles() {
  for (CPixIterator* s : fSingles)
    if (!s->Next_LRTB(true))
      return false;
  return true;
}

void CPixScanner::ScanPieces(Callback callback, void* data) {
  if (fLeaders.empty()) {
    if (!PositionSingles())
      return;
    for (CPixIterator* s : fSingles)
      s->CalcPixels(0, 0, 0, 0);
    // The whole request is one piece, so there is nothing left for the callback's answer to stop.
    callback(*this, data);
    return;
  }
  if (!PositionSingles())
    return;
  for (;;) {
    // Leaders have the same cuts, so they step together and run out together.
    for (CPixIterator* l : fLeaders)
      if (!l->Next_LRTB(true))
        return;
    const CRectL piece = fLeaders.front()->PieceRect();
    const CRectL req = fLeaders.front()->ReqBounds();
    // Distance of this piece from the start of the request, valid for every pixmap. If the
    // leader's request starts at 100 and its piece at 128, dx is 28, and a single whose request
    // starts at 10 is read from its pixel 38.
    const int32_t dx = piece.left - req.left, dy = piece.top - req.top;
    const int32_t w = piece.Width(), h = piece.Height();
    if (fFollowers.empty()) {
      for (CPixIterator* s : fSingles)
        s->CalcPixels(dx, dy, w, h);
      for (CPixIterator* l : fLeaders)
        l->CalcPixels(0, 0, 0, 0);
      if (!callback(*this, data))
        return;
      continue;
    }
    // Each copy gets the part of its follower that lies under the leader's piece, in the
    // follower's own coordinates, and cuts it at its own tile edges.
    for (std::size_t i = 0; i < fFollowers.size(); ++i) {
      const CRectL freq = fFollowers[i]->ReqBounds();
      fFollowerCopies[i]->SetRequest(freq.left + dx, freq.top + dy, w, h);
    }
    for (;;) {
      bool all = true;
      for (auto& c : fFollowerCopies)
        if (!c->Next_LRTB(true)) {
          all = false;
          break;
        }
      if (!all)
        break;
      const CRectL cp = fFollowerCopies.front()->PieceRect();
      const CRectL cr = fFollowerCopies.front()->ReqBounds();
      // Distance of the sub-piece from the start of the leader's piece. Leaders are already on
      // that piece and need only ex and ey; singles still stand at the start of the request and
      // need dx + ex and dy + ey.
      const int32_t ex = cp.left - cr.left, ey = cp.top - cr.top;
      const int32_t w2 = cp.Width(), h2 = cp.Height();
      for (CPixIterator* s : fSingles)
        s->CalcPixels(dx + ex, dy + ey, w2, h2);
      for (CPixIterator* l : fLeaders)
        l->CalcPixels(ex, ey, w2, h2);
      for (auto& c : fFollowerCopies)
        c->CalcPixels(0, 0, 0, 0);
      if (!callback(*this, data))
        return;
    }
  }
}

void CPixScanner::Scan(Callback callback, void* data) {
  if (fAll.empty())
    return;
  // Next_LRTB goes on from the current position, so every iterator must stand before its first
  // piece for the scan to cover everything.
  for (auto& it : fAll)
    it->SetNULL();
  for (auto& c : fFollowerCopies)
    c->SetEmpty();
  auto reset = [this] {
    for (auto& it : fAll)
      it->SetNULL();
    for (auto& c : fFollowerCopies)
      c->SetEmpty();
  };
  // The callback may throw too; either way the tiles are checked in before the error goes on.
  try {
    ScanPieces(callback, data);
  } catch (...) {
    reset();
    throw;
  }
  reset();
}

// Windows ---------------------------------------------------------------------

CPixWindow::CPixWindow(CPixmap& pixmap, const CRectL& window, int32_t firstPlane,
                       int32_t planeCount, EEdgeFill edge, bool alwaysCopy)
    : fIterator(pixmap, firstPlane, planeCount),
      fCopy(pixmap.GetPixBits(), 0, 0, std::max(fIterator.PlaneCount(), 1), 4, 0),
      fEdgeValues(static_cast<std::size_t>(std::max(fIterator.PlaneCount(), 1)) * 8, 0),
      fFlags(alwaysCopy ? uint32_t{kAlwaysCopy} : 0u), fEdge(edge) {
  fPixels = fIterator.Pixels();
  SetWindow(window, false);
}

CPixWindow::~CPixWindow() {
  try {
    // Writes pending changes of the copy back to the pixmap. A failure here goes unreported.
    Flush();
  } catch (...) {
  }
}

void CPixWindow::SetWindow(const CRectL& r, bool force) {
  if (r.IsEmpty()) {
    SetEmpty();
    return;
  }
  // An unchanged window keeps its pixels and any pending changes. With force it is flushed and
  // read again.
  if (!force && (fFlags & kWindowSet) != 0 && r == fWindow)
    return;
  try {
    DoSetWindow(r);
  } catch (...) {
    SetEmpty();
    throw;
  }
}

// Gives the window either the pixmap's own memory or a private copy. Direct access needs the whole
// rectangle inside the pixmap and within one piece, as only then one base and row stride reach all
// of it.
void CPixWindow::DoSetWindow(const CRectL& r) {
  // Must come before anything else, since it writes the old fSourcePart back out of the old
  // contents of fCopy.
  Flush();
  fWindow = r;
  fFlags |= kWindowSet;
  fIterator.SetRequest(r);
  fSourcePart = fIterator.ReqBounds();
  const bool clipped = !(fSourcePart == r);
  if ((fFlags & kAlwaysCopy) == 0 && !clipped && !fIterator.MultiplePass()) {
    fFlags &= ~kCopyMode;
    fIterator.SetPosition(0, 0, true);
    fPixels = *fIterator.CalcPixels(0, 0, 0, 0);
    return;
  }
  fFlags |= kCopyMode;
  fCopy.SetBounds(r);
  fCopy.Pixels(fPixels);
  const int32_t planes = fIterator.PlaneCount();
  // The window lies wholly outside the pixmap, so there are no pixels to repeat and every edge
  // mode but kEdgeNone uses the edge values.
  if (fSourcePart.IsEmpty()) {
    if (fEdge != kEdgeNone)
      FillPlanes(fCopy, r, fEdgeValues.data(), 0, planes);
    return;
  }
  // Only the part inside the pixmap is copied. For a window from -10 to 50 on a pixmap starting at
  // 0 that is 0 to 50, and the 10 columns on the left are left to the edge code. Planes count from
  // 0 in the copy but from FirstPlane in the pixmap.
  CopyPixels(fCopy, *fIterator.Pixmap(), fSourcePart, fSourcePart, 0, planes,
             fIterator.FirstPlane(), planes);
  if (!clipped)
    return;
  // The edge kernels exist for these three depths; at others the pixels outside fSourcePart are
  // not filled.
  const int32_t bits = fCopy.GetPixBits();
  if (bits != 8 && bits != 16 && bits != 32)
    return;
  switch (fEdge) {
  case kEdgeFill:
    if (bits == 8)
      EdgeFill_8(fPixels, r, fSourcePart, fEdgeValues.data());
    else if (bits == 16)
      EdgeFill_16(fPixels, r, fSourcePart, reinterpret_cast<const uint16_t*>(fEdgeValues.data()));
    else
      EdgeFill_32(fPixels, r, fSourcePart, reinterpret_cast<const uint32_t*>(fEdgeValues.data()));
    break;
  case kEdgeRepeat:
  case kEdgeMirror:
    if (bits == 8)
      EdgeRepeat_8(fPixels, r, fSourcePart);
    else if (bits == 16)
      EdgeRepeat_16(fPixels, r, fSourcePart);
    else
      EdgeRepeat_32(fPixels, r, fSourcePart);
    break;
  default: break;
  }
}

void CPixWindow::Changed() {
  if ((fFlags & kWindowSet) == 0)
    return;
  // In copy mode the pixmap does not see the change until Flush; in direct mode its tiles are
  // marked at once.
  if ((fFlags & kCopyMode) != 0)
    fFlags |= kCopyChanged;
  else
    fIterator.Changed();
}

void CPixWindow::Flush() {
  if ((fFlags & kCopyChanged) == 0)
    return;
  // Cleared before copying, so a failed write-back is not tried again by the SetEmpty that follows
  // the error or by the destructor.
  fFlags &= ~kCopyChanged;
  if (fSourcePart.IsEmpty())
    return;
  const int32_t planes = fIterator.PlaneCount();
  // Only fSourcePart goes back; changes made to the edge pixels outside the pixmap are dropped.
  CopyPixels(*fIterator.Pixmap(), fCopy, fSourcePart, fSourcePart, fIterator.FirstPlane(), planes,
             0, planes);
}

void CPixWindow::SetEmpty() {
  // Needs fSourcePart and fCopy as they are, so it runs before both are cleared. kAlwaysCopy is
  // not among the flags cleared below and holds for later windows.
  Flush();
  fWindow = CRectL();
  fSourcePart = CRectL();
  fFlags &= ~(kWindowSet | kCopyMode | kCopyChanged);
  fPixels.SetEmpty();
  fIterator.SetEmpty();
  fCopy.SetDimensions(0, 0);
}

} // namespace Tarvo
