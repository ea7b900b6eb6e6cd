//===- framework/controls/CCellBandSelector.h - Rubber-band selection -----===//
//
// CCellBandSelector tracks a rubber band over a cell sheet while the button
// is held and selects every cell the band touches (a band reaching into
// the gap before a cell touches that cell). A band started with Shift or
// Command adds to the selection the sheet had; otherwise it replaces it.
// Each change starts again from that base, so dragging back gives cells
// up. The band is kept in the sheet's normal coordinates and so stays on
// the same cells while the tracker scrolls.
//
// The sheet reports value 5 when the band begins, 6 whenever the selection
// changes under it, 7 when it ends and then 2 when the final selection
// differs from the one before the band. Made on the stack by the caller
// and run with Track.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CCELLBANDSELECTOR_H
#define FRAMEWORK_CONTROLS_CCELLBANDSELECTOR_H

#include "framework/controls/CCellSheet.h"
#include "framework/views/CTracker.h"

namespace Tarvo {

class CCellBandSelector : public CTracker {
public:
  CCellBandSelector(CCellSheet& sheet, uint32_t trackerOptions);

  CCellSheet& Sheet() const { return *fSheet; }
  /// The band in the sheet's normal coordinates; empty when not shown.
  const CRectL& Band() const { return fBand; }
  const CSelectionArray& InitialSelection() const { return fInitial; }
  const CSelectionArray& CurrentSelection() const { return fCurrent; }

  void DrawView(const CRegion& region) override;
  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

  virtual void DrawBand(const CRectL& rect, const CRegion& region);
  /// Adds the cells under band (normal coordinates) to selection.
  virtual void SelectArea(const CRectL& band, CSelectionArray& selection);
  virtual void RenderBand(const CRectL& rect, const CRegion& region);

private:
  CRectL ToLocal(const CRectL& r) const {
    CRectL l = r;
    fSheet->NormalToLocal(l);
    return l;
  }
  /// Paints area (local) now, clipped to the visible region of the start.
  void Repaint(const CRectL& area);

  CCellSheet* fSheet;
  CSelectionArray fInitial;
  CSelectionArray fBase;
  CSelectionArray fCurrent;
  CRectL fBand;
};

} // namespace Tarvo

#endif
