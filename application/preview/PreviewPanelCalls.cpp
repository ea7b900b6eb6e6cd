//===- application/preview/PreviewPanelCalls.cpp - What the presentation reaches
#include "application/preview/PreviewPanelCalls.h"

#include "application/shell/PApplication.h"

namespace KelvraUI {

namespace {
// Holds one set of replaceable hooks and calls the suspend or resume hook if it is set.
PreviewCalls gCalls;
} // namespace

const PreviewCalls& GetPreviewCalls() { return gCalls; }

PreviewCalls SetPreviewCalls(const PreviewCalls& calls) {
  // Returned by value, so a caller can put the earlier hooks back later.
  PreviewCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

void SuspendPreviewPanels() {
  if (gCalls.suspendPreviewPanels != nullptr)
    gCalls.suspendPreviewPanels();
}

void ResumePreviewPanels() {
  // The shell's flag is asked first; while it is clear the hook is not called.
  if (PApplication::PreviewPanelsMayResume() && gCalls.resumePreviewPanels != nullptr)
    gCalls.resumePreviewPanels();
}

} // namespace KelvraUI
