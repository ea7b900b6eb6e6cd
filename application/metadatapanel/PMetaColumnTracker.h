//===- application/metadatapanel/PMetaColumnTracker.h - Dragging the label column ===//
//
// Tracks a press on the Metadata field list's label column: the label
// width follows the horizontal distance the mouse moved, up to the list's
// width minus 44; widths below 37 leave it as it is. Each applied width
// is saved in "MetadataPaneLabelWidth" and the rows are rebuilt.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PMETACOLUMNTRACKER_H
#define APPLICATION_METADATAPANEL_PMETACOLUMNTRACKER_H

#include "framework/views/CTracker.h"

namespace KelvraUI {

class PMetadataList;

class PMetaColumnTracker : public Tarvo::CTracker {
public:
  explicit PMetaColumnTracker(PMetadataList& list);

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;
  void TrackEnd(bool) override {}

  /// Applies the width for a drag of distance pixels from the press.
  void DragBy(long distance);

private:
  PMetadataList& fList;
  long fStartWidth = 0;
};

} // namespace KelvraUI

#endif
