//===- application/content/RatingTracker.cpp - Rating by dragging over stars ===//

#include "application/content/RatingTracker.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/RatingTasks.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI {

RatingTracker::RatingTracker(BrowserPane& pane, BrowserCell& cell, const Tarvo::CRectL& glyphs,
                             int32_t glyphWidth, bool centred)
    : Tarvo::CTracker(&pane, 0), fPane(pane), fCell(cell), fGlyphs(glyphs),
      fGlyphWidth(glyphWidth), fCentred(centred),
      fInitial(static_cast<int16_t>(cell.GetRating())), fCurrent(fInitial) {}

// The row is five glyphs and four 2-pixel gaps, hence 5 * w + 8. A centred row in an area 100 wide
// with w = 13 starts (100 - 73) / 2 = 13 pixels in; otherwise it starts 7 pixels in.
int32_t RatingTracker::GlyphRowStart(const Tarvo::CRectL& g, int32_t w, bool centred) {
  return centred ? g.left + (g.Width() - 5 * w - 8) / 2 : g.left + 7;
}

bool RatingTracker::RatingAt(const Tarvo::CRectL& g, int32_t w, bool centred,
                             const Tarvo::CPointL& p, int16_t& rating) {
  const int32_t x0 = GlyphRowStart(g, w, centred);
  const int32_t end = x0 + 5 * w + 8;
  if (p.y < g.top - 20 || p.y > g.bottom + 20 || p.x < x0 - 50 || p.x > end + 40)
    return false;
  if (p.x < x0) {
    rating = 0;
  } else if (p.x > end) {
    rating = 5;
  } else {
    rating = 0;
    // The last glyph whose left edge is at or before the point wins, so the gap after a glyph
    // counts for that glyph. With x0 = 7 and w = 13 the edges lie at 7, 22, 37, 52 and 67, and p.x
    // = 40 gives 3.
    for (int32_t i = 1; i <= 5; ++i)
      if (x0 + (i - 1) * (w + 2) <= p.x)
        rating = static_cast<int16_t>(i);
  }
  return true;
}

void RatingTracker::Show(int16_t rating) {
  fCell.SetTrackedRating(rating);
  const long index = BrowserPane::IndexOfCell(fPane.Cells(), &fCell);
  if (index >= 0)
    fPane.RedrawCell(index, false);
}

bool RatingTracker::Evaluate(const Tarvo::CPointL& point) {
  int16_t rating = 0;
  if (!RatingAt(fGlyphs, fGlyphWidth, fCentred, point, rating)) {
    fCurrent = fInitial;
    fOutside = true;
    Show(fInitial);
    return false;
  }
  if (rating != fCurrent) {
    fCurrent = rating;
    Show(rating);
  }
  return true;
}

bool RatingTracker::TrackBegin() {
  fInitial = fCurrent = static_cast<int16_t>(fCell.GetRating());
  fOutside = false;
  // Set before Evaluate, which calls Show only for a rating other than fCurrent. Without it a
  // press on the present rating would leave the cell with no tracked rating.
  fCell.SetTrackedRating(fCurrent);
  if (!Evaluate(StartClick().Where())) {
    Cancel();
    return false;
  }
  return true;
}

bool RatingTracker::TrackChange(bool moved, bool) {
  if (moved && !Evaluate(CurrentState().Where())) {
    Cancel();
    return false;
  }
  return true;
}

void RatingTracker::TrackEnd(bool cancelled) {
  // Cleared before the redraw, so that the cell shows its own rating again.
  fCell.ClearTrackedRating();
  const long index = BrowserPane::IndexOfCell(fPane.Cells(), &fCell);
  if (index >= 0)
    fPane.RedrawCell(index, false);
  fCancelled = cancelled || fOutside;
  // The comparison is with the dragged cell's rating alone, although the task rates the whole
  // selection.
  if (fCancelled || fCurrent == fInitial)
    return;
  const KelvraCore::NodeList nodes = fPane.GetSelectedNodes(true);
  if (!nodes.empty())
    GetUndoStack().Do(new SetRatingTask(fPane.GetHost().GetServices(), nodes, fCurrent, false));
}

} // namespace KelvraUI
