//===- application/shell/tests/KeywordEditServicesFake.h ------------------===//
//
// A base for the tests' fakes of the KeywordEditServices
// (application/shell/KeywordEditServices.h): every operation has a body
// that does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_KEYWORDEDITSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_KEYWORDEDITSERVICESFAKE_H

#include <vector>

#include "application/shell/KeywordEditServices.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeKeywordEditServices : public KeywordEditServices {
public:
  void AddKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                  const Tarvo::CString&, bool) override {}
  void RemoveKeyword(const Node&, const Tarvo::CString&, const Tarvo::CString&, bool,
                     const std::vector<Tarvo::CString>&, bool) override {}
  void SetProperty(const Node&, const Tarvo::CString&, const Tarvo::CString&,
                   const Tarvo::CString&) override {}
  void ScheduleCommit(BrowserWindow*) override {}
  bool HasPendingEdits() override { return false; }
  int WriteCheck(BrowserWindow*) override { return kNoWriteCheck; }
};

} // namespace KelvraUI

#endif
