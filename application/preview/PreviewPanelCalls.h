//===- application/preview/PreviewPanelCalls.h - What the presentation reaches ===//
//
// What the full-screen presentation reaches of the rest of the program,
// each behind one hook; a null hook does nothing and answers false.
//
// The browser windows' entries, installed by InstallPreviewPanels
// (CinemaPreviewTab.h): the screen bounds of a browser document's window
// (the source of a presentation), and the Preview panels of every browser
// window: suspended while a full-screen window exists, the front window's
// resumed when it goes.
//
// The panels resume only while the shell's resume flag is set
// (PApplication::PreviewPanelsMayResume), which the launch of a review
// replacing another clears.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_PREVIEWPANELCALLS_H
#define APPLICATION_PREVIEW_PREVIEWPANELCALLS_H

#include "application/shell/ShellDocument.h"
#include "framework/drawing/CRect.h"

namespace KelvraUI {

struct PreviewCalls {
  /// The global bounds of the document's window; false without one.
  bool (*sourceWindowBounds)(ShellDocument* browserDocument, Tarvo::CRectL& bounds) = nullptr;
  void (*suspendPreviewPanels)() = nullptr;
  void (*resumePreviewPanels)() = nullptr;
};
const PreviewCalls& GetPreviewCalls();
/// Installs calls; answers the previous.
PreviewCalls SetPreviewCalls(const PreviewCalls& calls);

/// Every browser window's Preview panel stops presenting.
void SuspendPreviewPanels();
/// The front browser window's Preview panel presents again, while the
/// shell's resume flag is set.
void ResumePreviewPanels();

} // namespace KelvraUI

#endif
