//===- framework/controls/CCellBandSelector.cpp - Rubber-band selection --===//
#include "framework/controls/CCellBandSelector.h"

#include <algorithm>

#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CSystemPort.h"

namespace Tarvo {

namespace {

constexpr uint32_t kCellBandSelectorModCommand = 1, kCellBandSelectorModShift = 8;

// An empty rectangle counts as nothing, so its corner can't stretch the result towards a place
// where there is nothing to repaint.
CRectL CellBandSelectorUnion(const CRectL& a, const CRectL& b) {
  if (a.IsEmpty())
    return b;
  if (b.IsEmpty())
    return a;
  return CRectL(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

bool Same(const CSelectionArray& a, const CSelectionArray& b) {
  if (a.Count() != b.Count())
    return false;
  for (unsigned long i = 0; i < a.Count(); ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

} // namespace

CCellBandSelector::CCellBandSelector(CCellSheet& sheet, uint32_t trackerOptions)
    : CTracker(&sheet, trackerOptions), fSheet(&sheet) {}

void CCellBandSelector::SelectArea(const CRectL& band, CSelectionArray& selection) {
  CRectL range;
  if (!fSheet->DrawRectToCellRange(ToLocal(band), range))
    return;
  for (int32_t row = range.top; row <= range.bottom; ++row)
    for (int32_t column = range.left; column <= range.right; ++column) {
      // The last row of the matrix may be only partly filled. Ten cells in four columns give three
      // rows, and slots 10 and 11 have no entry in selection.
      const long index = fSheet->CellToIndex(CPointL(column, row));
      if (index >= 0 && static_cast<unsigned long>(index) < selection.Count())
        selection[static_cast<unsigned long>(index)] = true;
    }
}

bool CCellBandSelector::TrackBegin() {
  fSheet->GetSelection(fInitial);
  if (StartClick().Modifiers().Flags() & (kCellBandSelectorModCommand | kCellBandSelectorModShift)) {
    fBase = fInitial;
  } else {
    fBase.Allocate(fInitial.Count(), false);
  }
  const CPointL s = StartClick().Where();
  // One pixel wide and high, because DrawRectToCellRange rejects an empty rectangle. A press
  // without a drag can thus still select the cell under it.
  fBand = CRectL(s.x, s.y, s.x + 1, s.y + 1);
  fSheet->LocalToNormal(fBand);
  fCurrent = fBase;
  SelectArea(fBand, fCurrent);
  // Goes out before SetSelection, so that the start of the band is reported ahead of the first
  // change it causes.
  fSheet->SelectionChanged(kValue_TrackBegin, true);
  fSheet->SetSelection(fCurrent, kValue_Tracking, true);
  return true;
}

void CCellBandSelector::Repaint(const CRectL& area) {
  CRegion paint(area & fScrollRegion.GetBounds());
  RgnSect(paint, fScrollRegion);
  if (paint.IsEmpty())
    return;
  if (CSystemPort* port = fSheet->GetPort())
    port->SetClipRegion(paint);
  fSheet->PaintView(paint);
  RestorePort();
}

bool CCellBandSelector::TrackChange(bool, bool) {
  const CPointL s = StartClick().Where(), c = CurrentState().Where();
  const CRectL local(std::min(s.x, c.x), std::min(s.y, c.y), std::max(s.x, c.x) + 1,
                     std::max(s.y, c.y) + 1);
  const CRectL old = ToLocal(fBand);
  fBand = local;
  fSheet->LocalToNormal(fBand);
  // fBand must hold the new band by now, since DrawView takes the band from that field. The area
  // includes the old place so that the old outline is painted over.
  if (local != old)
    Repaint(CellBandSelectorUnion(old, local));
  fCurrent = fBase;
  SelectArea(fBand, fCurrent);
  fSheet->SetSelection(fCurrent, kValue_Tracking, true);
  return true;
}

void CCellBandSelector::TrackEnd(bool) {
  const CRectL old = ToLocal(fBand);
  // Emptied before the repaint: DrawBand returns early for an empty rectangle, so the old place is
  // painted without a band.
  fBand = CRectL();
  Repaint(old);
  fSheet->SelectionChanged(kValue_TrackEnd, false);
  if (!Same(fCurrent, fInitial))
    fSheet->SelectionChanged(kValue_Changed, false);
}

void CCellBandSelector::DrawView(const CRegion& region) {
  const CRectL band = ToLocal(fBand);
  CSystemPort* port = fSheet->GetPort();
  CPointL origin;
  CRegion clip;
  // The sheet's drawing may leave another origin or clip in the port. Both are put back before
  // DrawBand so that the band is drawn in the state this call started with.
  if (port != nullptr)
    port->GetOriginAndClip(origin, clip);
  fSheet->DrawView(region);
  if (port != nullptr)
    port->SetOriginAndClip(origin, clip);
  DrawBand(band, region);
}

void CCellBandSelector::DrawBand(const CRectL& rect, const CRegion& region) {
  if (rect.IsEmpty())
    return;
  // Cuts a very large band down to a margin of 32 around the region. The edges made by the cut lie
  // outside the region's bounds and don't show as false outlines: bounds from 0 to 100 and a band
  // from -500 to 50 give -32 to 50.
  CRectL limit = region.GetBounds();
  limit = CRectL(limit.left - 32, limit.top - 32, limit.right + 32, limit.bottom + 32);
  const CRectL r = rect & limit;
  if (!r.IsEmpty())
    RenderBand(r, region);
}

void CCellBandSelector::RenderBand(const CRectL& rect, const CRegion& region) {
  fSheet->RenderBandSelection(rect, region);
}

} // namespace Tarvo
