//===- application/shell/RemotePanelServices.h - The remote-panel server --===//
//
// The remote-panel server (application/webpanels/RequestManager.h
// implements it): its favourites node, start, notices and stop, and the
// web panels' panes.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_REMOTEPANELSERVICES_H
#define APPLICATION_SHELL_REMOTEPANELSERVICES_H

#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace Tarvo {
class CTabDock;
class CTabPane;
} // namespace Tarvo

namespace KelvraUI {

class HTMLTabPanel;

/// The remote-panel server. Without one there is no server.
class RemotePanelServices {
public:
  virtual ~RemotePanelServices() = default;

  /// The favourites node, after the core has started.
  virtual void RegisterFavorites() = 0;
  /// Starts the server's link (RunStart); false: there is no server.
  virtual bool StartServer() = 0;
  /// The colour label names may have changed.
  virtual void BroadcastPreferences() = 0;
  /// Around a purge of the whole thumbnail cache: PauseAll before it,
  /// NotifyPurgeAll after it, ResumeAll instead when it failed.
  virtual void PauseAll() = 0;
  virtual void NotifyPurgeAll() = 0;
  virtual void ResumeAll() = 0;
  /// The steps of the exit, in this order.
  virtual void Terminate() = 0;
  virtual void NotifyQuit() = 0;
  virtual void StopLink() = 0;
  /// A browser window hands its folder and selection back to the program
  /// whose messaging id is hostId.
  virtual void SelectItems(const boost::shared_ptr<KelvraCore::KelvraNode>& folder,
                           const KelvraCore::NodeList& selection, const Tarvo::CString& hostId) = 0;
  /// A web panel's pane in the dock, its web view ready; null when none
  /// can be made (the panel's pane is then an empty tab pane).
  virtual Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel& panel, Tarvo::CTabDock& dock) = 0;
};

} // namespace KelvraUI

#endif
