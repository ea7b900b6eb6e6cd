//===- application/shell/tests/ScriptServicesFake.h -----------------------===//
//
// A base for the tests' fakes of the ScriptServices
// (application/shell/ScriptServices.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_SCRIPTSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_SCRIPTSERVICESFAKE_H

#include <map>

#include <boost/shared_ptr.hpp>

#include "application/shell/ScriptServices.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeScriptServices : public ScriptServices {
public:
  NbCore::LiveObject* MakeNavbar(BrowserDocument&, int32_t) override { return nullptr; }
  void StartScripting(unsigned long) override {}
  void StopScripting() override {}
  Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url) override { return url; }
  bool SendScriptAppEvent(const char*) override { return false; }
  bool ExecuteScript(const Tarvo::CString&, Tarvo::CString*) override { return false; }
  bool SendPaneDocumentEvent(BrowserWindow*, const char*, const char*, const char*) override {
    return false;
  }
  bool SendPaneThumbnailEvent(BrowserWindow*, const boost::shared_ptr<KelvraCore::KelvraNode>&,
                              const char*, std::map<Tarvo::CString, Tarvo::CString>&) override {
    return false;
  }
  bool ScriptUICommand(const Tarvo::CCommandMessage&) override { return false; }
  bool InstallStartupScript(const Tarvo::CString&) override { return false; }
  bool ScriptUIValue(const Tarvo::CValueMessage&) override { return false; }
};

} // namespace KelvraUI

#endif
