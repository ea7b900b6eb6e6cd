//===- application/preview/PreviewPanels.h - The panels around a presentation ===//
//
// While a full-screen presentation exists, every browser window's Preview
// panel is suspended; when it goes, the front window's panel presents
// again, but only while the shell's resume flag is set
// (PApplication::PreviewPanelsMayResume), which the launch of a review
// replacing another clears. Both go to the application's Preview panel
// services (ApplicationServices.h).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_PREVIEWPANELS_H
#define APPLICATION_PREVIEW_PREVIEWPANELS_H

namespace KelvraUI {

/// Every browser window's Preview panel stops presenting.
void SuspendPreviewPanels();
/// The front browser window's Preview panel presents again, while the
/// shell's resume flag is set.
void ResumePreviewPanels();

} // namespace KelvraUI

#endif
