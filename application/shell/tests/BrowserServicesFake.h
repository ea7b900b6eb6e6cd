//===- application/shell/tests/BrowserServicesFake.h ----------------------===//
//
// A base for the tests' fakes of the BrowserServices
// (application/shell/BrowserServices.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_BROWSERSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_BROWSERSERVICESFAKE_H

#include <boost/shared_ptr.hpp>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeBrowserServices : public BrowserServices {
public:
  ShellDocument* OpenBrowserDocument(const ApplicationServices&, BrowserTarget,
                                     const Tarvo::CString&) override {
    return nullptr;
  }
  void CloseBrowserDocument(ShellDocument*) override {}
  ShellDocument* CurrentBrowserDocument(const DocumentHost&) override { return nullptr; }
  boost::shared_ptr<KelvraCore::KelvraNode> FolderNodeOf(ShellDocument*) override { return {}; }
  bool RunsOperation(ShellDocument*) override { return false; }
  void SetJobStatusText(ShellDocument*, const Tarvo::CString&) override {}
  BrowserMenuState MenuState() override { return {}; }
  int32_t WindowGroupSize(ShellDocument*) override { return 0; }
  void RepaintBrowserWindows() override {}
  void RefreshGloamPresetMenus() override {}
  void RecentFoldersChanged(int32_t) override {}
  Tarvo::CTaskStack* MakeTaskStack(const DocumentHost&) override { return new Tarvo::CTaskStack(); }
  Tarvo::CMenuBar* MakeMainMenuBar(const ApplicationServices&) override { return nullptr; }
  void SetStatusText(const Tarvo::CString&) override {}
};

} // namespace KelvraUI

#endif
