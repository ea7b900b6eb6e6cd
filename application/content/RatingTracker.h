//===- application/content/RatingTracker.h - Rating by dragging over stars ===//
//
// A drag over a cell's five rating glyphs sets the rating of the pane's
// selection. While it runs the cell shows the rating under the pointer
// (and its clear glyph); the tracking zone reaches 20 pixels above and
// below the glyph area, 50 pixels left of the first glyph and 40 right of
// the last. Left of the first glyph is no rating, beyond the last five
// stars; leaving the zone cancels the drag and shows the rating it began
// with. Only a drag that ends on another rating makes an undoable rating
// task. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_RATINGTRACKER_H
#define APPLICATION_CONTENT_RATINGTRACKER_H

#include <cstdint>

#include "framework/runtime/CRect.h"
#include "framework/views/CTracker.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;

class RatingTracker : public Tarvo::CTracker {
public:
  /// glyphs is the cell's rating area; glyphWidth the filled glyph's width.
  RatingTracker(BrowserPane& pane, BrowserCell& cell, const Tarvo::CRectL& glyphs,
                int32_t glyphWidth, bool centred);

  /// Where the row of five glyphs (5 w + 8 wide) starts in the area.
  static int32_t GlyphRowStart(const Tarvo::CRectL& glyphs, int32_t glyphWidth, bool centred);
  /// The rating at a point; false outside the tracking zone.
  static bool RatingAt(const Tarvo::CRectL& glyphs, int32_t glyphWidth, bool centred,
                       const Tarvo::CPointL& point, int16_t& rating);

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

  /// The rating under the pointer (0 to 5), and the one the drag began with.
  int16_t GetRating() const { return fCurrent; }
  int16_t GetInitialRating() const { return fInitial; }
  /// Evaluates a point as a pointer move would; false when it cancelled.
  bool Evaluate(const Tarvo::CPointL& point);
  /// After the drag: it was cancelled (Escape, or the pointer left the zone).
  bool WasCancelled() const { return fCancelled; }

private:
  void Show(int16_t rating);

  BrowserPane& fPane;
  BrowserCell& fCell;
  Tarvo::CRectL fGlyphs;
  int32_t fGlyphWidth;
  bool fCentred;
  int16_t fInitial = 0;
  int16_t fCurrent = 0;
  bool fOutside = false;
  bool fCancelled = false;
};

} // namespace KelvraUI

#endif
