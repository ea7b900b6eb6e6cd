//===- application/content/StackScrubberTracker.h - Scrubbing a stack -----===//
//
// While the pointer drags over a stack top's scrubber, the tracker keeps
// the scrub position (0 to 100 percent of the scrubber's width) and the
// stack's members (the top, then its hidden members); the cell's picture
// shows the member at that position. The end of a scrub saves the
// folder's dirinfo document. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_STACKSCRUBBERTRACKER_H
#define APPLICATION_CONTENT_STACKSCRUBBERTRACKER_H

#include <cstdint>
#include <vector>

#include "framework/views/CTracker.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;

class StackScrubberTracker : public Tarvo::CTracker {
public:
  StackScrubberTracker(BrowserPane& pane, BrowserCell& cell, uint32_t start);
  /// 0 left of the scrubber, 100 past its width, else the share of the
  /// width; a width of 0 keeps the previous position.
  static uint32_t PositionAt(int32_t x, const Tarvo::CRectL& scrubber, int32_t width,
                             uint32_t previous);
  uint32_t GetPosition() const { return fPosition; }
  const std::vector<BrowserCell*>& GetMembers() const { return fMembers; }

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool cancelled) override;

private:
  BrowserPane& fPane;
  BrowserCell& fCell;
  uint32_t fPosition;
  std::vector<BrowserCell*> fMembers;
};

} // namespace KelvraUI

#endif
