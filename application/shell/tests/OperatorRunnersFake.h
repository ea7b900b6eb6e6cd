//===- application/shell/tests/OperatorRunnersFake.h ----------------------===//
//
// A base for the tests' fakes of the OperatorRunners
// (application/shell/SynchronizedWindows.h): every operation has a body
// that does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_OPERATORRUNNERSFAKE_H
#define APPLICATION_SHELL_TESTS_OPERATORRUNNERSFAKE_H

#include "application/shell/SynchronizedWindows.h"

namespace KelvraUI {

/// Starts nothing and answers false or null.
class FakeOperatorRunners : public OperatorRunners {
public:
  bool RunModal(const OperatorRef&, void*) override { return false; }
  bool RunInBackground(const OperatorRef&) override { return false; }
  void* MakeProgressDialog(const OperatorRef&, void*) override { return nullptr; }
  void WatchOperator(void*, const OperatorRef&) override {}
};

} // namespace KelvraUI

#endif
