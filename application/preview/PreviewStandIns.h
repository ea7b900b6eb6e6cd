//===- application/preview/PreviewStandIns.h - What the presentation reaches --===//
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
// STAND-IN entry, naming its owner; it goes when the owner lands and
// installs its own:
//
//   application shell the flag that allows the Preview panels to be
//                     resumed (kept here, initially set): the launch of a
//                     replacement presentation clears it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_PREVIEWSTANDINS_H
#define APPLICATION_PREVIEW_PREVIEWSTANDINS_H

#include "framework/drawing/CRect.h"

namespace KelvraUI {

struct PreviewCalls {
  /// The global bounds of the document's window; false without one.
  bool (*sourceWindowBounds)(void* browserDocument, Tarvo::CRectL& bounds) = nullptr;
  void (*suspendPreviewPanels)() = nullptr;
  void (*resumePreviewPanels)() = nullptr;
};
const PreviewCalls& GetPreviewCalls();
/// Installs calls; answers the previous.
PreviewCalls SetPreviewCalls(const PreviewCalls& calls);

/// Every browser window's Preview panel stops presenting.
void SuspendPreviewPanels();
/// The front browser window's Preview panel presents again, while the
/// resume flag is set.
void ResumePreviewPanels();
bool PreviewPanelsMayResume();
void SetPreviewPanelsMayResume(bool allowed);

} // namespace KelvraUI

#endif
