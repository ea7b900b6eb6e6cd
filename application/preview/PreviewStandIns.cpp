//===- application/preview/PreviewStandIns.cpp - What the presentation reaches
#include "application/preview/PreviewStandIns.h"

namespace KelvraUI {

namespace {
// Keeps the replaceable panel hooks together with the flag that gates resuming; suspending ignores
// the flag.
PreviewCalls gCalls;
bool gMayResume = true;
} // namespace

const PreviewCalls& GetPreviewCalls() { return gCalls; }

PreviewCalls SetPreviewCalls(const PreviewCalls& calls) {
  PreviewCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

void SuspendPreviewPanels() {
  if (gCalls.suspendPreviewPanels != nullptr)
    gCalls.suspendPreviewPanels();
}

void ResumePreviewPanels() {
  // Both conditions must hold at the moment of the call. Setting the flag later does not make up
  // for a skipped resume.
  if (gMayResume && gCalls.resumePreviewPanels != nullptr)
    gCalls.resumePreviewPanels();
}

bool PreviewPanelsMayResume() { return gMayResume; }
void SetPreviewPanelsMayResume(bool allowed) { gMayResume = allowed; }

} // namespace KelvraUI
