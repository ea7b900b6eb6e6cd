//===- application/content/PreviewNotices.cpp - The Preview panels told -----===//
#include "application/content/PreviewNotices.h"

#include "application/shell/PApplication.h"
#include "application/shell/PreviewPanelServices.h"

namespace KelvraUI {

// Passes notices from tasks and panes on to the Preview panel services, skipping null nodes.
void NotifyPreviewPanelsOfNode(PreviewPanelServices& panels,
                               const KelvraCore::KelvraNodeRef& node) {
  if (node)
    panels.ReleaseNodeMedia(node);
}

void SendNodesToPreviewPanels(PreviewPanelServices& panels, const KelvraCore::NodeList& nodes) {
  // The loop walks its own copy, so a change to the caller's list while panels release their media
  // cannot upset it.
  const KelvraCore::NodeList copy = nodes;
  for (const KelvraCore::KelvraNodeRef& node : copy)
    NotifyPreviewPanelsOfNode(panels, node);
}

void SuspendPreviewPanels(PreviewPanelServices& panels) { panels.SuspendPreviewPanels(); }

void ResumePreviewPanels(PreviewPanelServices& panels) {
  // The flag is read at the time of the call; when it is clear, nothing is remembered for later.
  if (PApplication::PreviewPanelsMayResume())
    panels.ResumePreviewPanels();
}

} // namespace KelvraUI
