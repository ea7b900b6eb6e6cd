//===- application/preview/PreviewPanels.cpp - The panels around a presentation
#include "application/preview/PreviewPanels.h"

#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"

namespace KelvraUI {

// Forwards suspending and resuming to the application's panel services; suspending is
// unconditional, while resuming is dropped, not postponed, when the flag is clear.
void SuspendPreviewPanels() { Services().PreviewPanels().SuspendPreviewPanels(); }

void ResumePreviewPanels() {
  if (PApplication::PreviewPanelsMayResume())
    Services().PreviewPanels().ResumePreviewPanels();
}

} // namespace KelvraUI
