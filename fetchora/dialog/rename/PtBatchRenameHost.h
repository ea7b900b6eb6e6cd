// PtBatchRenameHost.h - what the Advanced Rename rule list needs of the download dialog.
#ifndef FETCHORA_DIALOG_RENAME_PTBATCHRENAMEHOST_H
#define FETCHORA_DIALOG_RENAME_PTBATCHRENAMEHOST_H

#include <cstdint>

class PtPreviewMediaInfo;

// The download dialog registers itself while it lives (one at a time, GUI
// thread only): the rule list reads the preview item from it and tells it
// whether the Advanced Rename dialog was closed with OK.
class PtBatchRenameHost {
public:
  // The live download dialog, or null.
  static PtBatchRenameHost* current();
  static void setCurrent(PtBatchRenameHost* host);

  // The item the Advanced Rename dialog previews, with a reference the
  // caller gives back; null when there is none.
  virtual PtPreviewMediaInfo* batchRenamePreviewItem() = 0;
  virtual void setBatchRenameAccepted(bool accepted) = 0;
  // The Advanced Rename dialog names the item it previews.
  virtual void setBatchRenamePreviewId(uint32_t id) = 0;

protected:
  ~PtBatchRenameHost() = default;
};

#endif
