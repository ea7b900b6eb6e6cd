//===- application/content/PreviewNotices.cpp - Files about to change -------===//
#include "application/content/PreviewNotices.h"

namespace KelvraUI {

namespace {
PreviewNoticeCalls gCalls;
} // namespace

PreviewNoticeCalls SetPreviewNoticeCalls(const PreviewNoticeCalls& calls) {
  const PreviewNoticeCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

void NotifyPreviewPanelsOfNode(const KelvraCore::KelvraNodeRef& node) {
  if (node && gCalls.releaseNode != nullptr)
    gCalls.releaseNode(node);
}

void ResumePreviewPanelsAfterDrag() {
  if (gCalls.resumePanels != nullptr)
    gCalls.resumePanels();
}

void SendNodesToPreviewPanels(const KelvraCore::NodeList& nodes) {
  const KelvraCore::NodeList copy = nodes;
  for (const KelvraCore::KelvraNodeRef& node : copy)
    NotifyPreviewPanelsOfNode(node);
}

} // namespace KelvraUI
