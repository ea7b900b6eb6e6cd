//===- application/shell/PreviewPanelServices.h - Preview panels ----------===//
//
// The Preview panels (application/preview/CinemaPreviewTab.h
// implements them): a core notice about a node shows its item anew in each,
// and a file about to change lets its media go; a presentation finds the
// bounds of the window it started from, and suspends and resumes the
// panels.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PREVIEWPANELSERVICES_H
#define APPLICATION_SHELL_PREVIEWPANELSERVICES_H

#include <boost/shared_ptr.hpp>

#include "application/shell/ShellDocument.h"
#include "core/nodes/Callback.h"

namespace Tarvo {
class CRectL;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

/// The browser windows' Preview panels.
class PreviewPanelServices {
public:
  virtual ~PreviewPanelServices() = default;

  /// Every open browser window's Preview panel shows the item of the
  /// notice's node anew.
  virtual void RefreshPreviewPanels(const KelvraCore::NoticeRef& notice) = 0;
  /// Every browser window's Preview panel lets go of the node's media (its
  /// file is about to change).
  virtual void ReleaseNodeMedia(const boost::shared_ptr<KelvraCore::KelvraNode>& node) = 0;
  /// The Preview panel of the browser document's window, when it shows,
  /// lets go of what it shows and shows the window's selection anew (its
  /// pictures made again after a purge).
  virtual void ShowSelectionAnew(ShellDocument* browserDocument) = 0;
  /// The global bounds of the browser document's window (the one a
  /// presentation starts from); false without one.
  virtual bool SourceWindowBounds(ShellDocument* browserDocument, Tarvo::CRectL& bounds) = 0;
  /// Every browser window's Preview panel stops presenting (while a
  /// full-screen window exists), and the front window's presents again.
  virtual void SuspendPreviewPanels() = 0;
  virtual void ResumePreviewPanels() = 0;
};

} // namespace KelvraUI

#endif
