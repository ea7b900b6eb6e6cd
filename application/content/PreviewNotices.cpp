//===- application/content/PreviewNotices.cpp - The Preview panels told -----===//
#include "application/content/PreviewNotices.h"

#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"

namespace KelvraUI {

void NotifyPreviewPanelsOfNode(const KelvraCore::KelvraNodeRef& node) {
  if (node)
    Services().PreviewPanels().ReleaseNodeMedia(node);
}

void SendNodesToPreviewPanels(const KelvraCore::NodeList& nodes) {
  const KelvraCore::NodeList copy = nodes;
  for (const KelvraCore::KelvraNodeRef& node : copy)
    NotifyPreviewPanelsOfNode(node);
}

void SuspendPreviewPanels() { Services().PreviewPanels().SuspendPreviewPanels(); }

void ResumePreviewPanels() {
  if (PApplication::PreviewPanelsMayResume())
    Services().PreviewPanels().ResumePreviewPanels();
}

} // namespace KelvraUI
