//===- application/shell/tests/DialogServicesFake.h -----------------------===//
//
// A base for the tests' fakes of the DialogServices
// (application/shell/DialogServices.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_DIALOGSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_DIALOGSERVICESFAKE_H

#include "application/shell/DialogServices.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeDialogServices : public DialogServices {
public:
  void LoadFileAssociations() override {}
  void CoreStarted() override {}
  void CoreStopped() override {}
};

} // namespace KelvraUI

#endif
