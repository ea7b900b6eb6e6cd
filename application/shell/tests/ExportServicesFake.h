//===- application/shell/tests/ExportServicesFake.h -----------------------===//
//
// A base for the tests' fakes of the ExportServices
// (application/shell/ExportServices.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_EXPORTSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_EXPORTSERVICESFAKE_H

#include "application/shell/ExportServices.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeExportServices : public ExportServices {
public:
  void LoadExportServices(ShellDocument*) override {}
  void DeleteExportProgressWindow() override {}
  bool ExportJobsRunning(const std::vector<ShellDocument*>&) override { return false; }
  void ExportQuitting() override {}
};

} // namespace KelvraUI

#endif
