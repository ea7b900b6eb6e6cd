//===- application/content/PreviewNotices.h - Files about to change ---------===//
//
// Before a task writes to files or renames them, the Preview panels of the
// browser windows are told, so that they let go of media files they are
// playing. The Preview panels install the calls; without them the notices
// reach no one.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PREVIEWNOTICES_H
#define APPLICATION_CONTENT_PREVIEWNOTICES_H

#include "core/nodes/cache/KelvraNode.h"

namespace KelvraUI {

struct PreviewNoticeCalls {
  /// Every browser window's Preview panel lets go of the node's media.
  void (*releaseNode)(const KelvraCore::KelvraNodeRef& node) = nullptr;
  /// The front browser window's Preview panel presents again (after a drag
  /// out of the content pane).
  void (*resumePanels)() = nullptr;
};
/// Installs calls; answers the previous.
PreviewNoticeCalls SetPreviewNoticeCalls(const PreviewNoticeCalls& calls);

/// The node's file is about to change.
void NotifyPreviewPanelsOfNode(const KelvraCore::KelvraNodeRef& node);
/// The Preview panels present again.
void ResumePreviewPanelsAfterDrag();
/// The nodes' files are about to be written: each is notified.
void SendNodesToPreviewPanels(const KelvraCore::NodeList& nodes);

} // namespace KelvraUI

#endif
