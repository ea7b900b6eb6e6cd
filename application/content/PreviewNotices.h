//===- application/content/PreviewNotices.h - The Preview panels told -------===//
//
// What the tasks, the content pane and the presentations tell the Preview
// panels of the browser windows, through the Preview panel services their
// caller holds (ApplicationServices.h). Before a task writes to files or
// renames them, the panels let go of media files they are playing. While a
// full-screen presentation exists they are suspended; when it goes, or
// after a drag out of the content pane, the front window's panel presents
// again, but only while the shell's resume flag is set
// (PApplication::PreviewPanelsMayResume), which the launch of a review
// replacing another clears.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PREVIEWNOTICES_H
#define APPLICATION_CONTENT_PREVIEWNOTICES_H

#include "core/cache/KelvraNode.h"

namespace KelvraUI {

class PreviewPanelServices;

/// The node's file is about to change.
void NotifyPreviewPanelsOfNode(PreviewPanelServices& panels, const KelvraCore::KelvraNodeRef& node);
/// The nodes' files are about to be written: each is notified.
void SendNodesToPreviewPanels(PreviewPanelServices& panels, const KelvraCore::NodeList& nodes);
/// Every browser window's Preview panel stops presenting.
void SuspendPreviewPanels(PreviewPanelServices& panels);
/// The front browser window's Preview panel presents again, while the
/// shell's resume flag is set.
void ResumePreviewPanels(PreviewPanelServices& panels);

} // namespace KelvraUI

#endif
