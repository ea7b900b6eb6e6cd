//===- application/metadatapanel/PMetaColumnTracker.cpp -------------------===//
#include "application/metadatapanel/PMetaColumnTracker.h"

#include <algorithm>

#include "application/metadatapanel/PMetadataList.h"

namespace KelvraUI {

PMetaColumnTracker::PMetaColumnTracker(PMetadataList& list)
    : Tarvo::CTracker(&list, Tarvo::kTracker_XAutoScroll | Tarvo::kTracker_YAutoScroll),
      fList(list), fStartWidth(list.GetLabelWidth()) {}

bool PMetaColumnTracker::TrackBegin() {
  // Read again at each press, so that the TrackChange calls of one drag all measure from the same
  // width instead of adding distance to distance.
  fStartWidth = fList.GetLabelWidth();
  return true;
}

bool PMetaColumnTracker::TrackChange(bool, bool) {
  DragBy(fCurrent.Where().x - fStart.Where().x);
  return true;
}

void PMetaColumnTracker::DragBy(long distance) {
  Tarvo::CRectL bounds;
  fList.GetBounds(bounds);
  // A start width of 100 in a list 300 wide, dragged by 200, gives min(300, 256) = 256. Dragged by
  // -70 it gives 30, which is under the minimum, so the last applied width stays.
  const long width = std::min<long>(fStartWidth + distance, bounds.Width() - 44);
  fList.CloseEditField();
  if (width == fList.GetLabelWidth() || width < PMetadataList::kMinimumLabelWidth)
    return;
  fList.SetLabelWidth(width);
  fList.RebuildRows();
}

} // namespace KelvraUI
