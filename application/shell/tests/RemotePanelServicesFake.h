//===- application/shell/tests/RemotePanelServicesFake.h ------------------===//
//
// A base for the tests' fakes of the RemotePanelServices
// (application/shell/RemotePanelServices.h): every operation has a body
// that does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_REMOTEPANELSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_REMOTEPANELSERVICESFAKE_H

#include <boost/shared_ptr.hpp>

#include "application/shell/RemotePanelServices.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeRemotePanelServices : public RemotePanelServices {
public:
  Tarvo::CTabPane* MakeWebTabPane(HTMLTabPanel&, Tarvo::CTabDock&) override { return nullptr; }
  void RegisterFavorites() override {}
  bool StartServer() override { return false; }
  void BroadcastPreferences() override {}
  void PauseAll() override {}
  void NotifyPurgeAll() override {}
  void ResumeAll() override {}
  void Terminate() override {}
  void NotifyQuit() override {}
  void StopLink() override {}
  void SelectItems(const boost::shared_ptr<KelvraCore::KelvraNode>&, const KelvraCore::NodeList&,
                   const Tarvo::CString&) override {}
};

} // namespace KelvraUI

#endif
