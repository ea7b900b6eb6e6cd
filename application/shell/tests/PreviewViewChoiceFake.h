//===- application/shell/tests/PreviewViewChoiceFake.h --------------------===//
//
// A base for the tests' fakes of the PreviewViewChoice
// (application/shell/PreviewViewChoice.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_PREVIEWVIEWCHOICEFAKE_H
#define APPLICATION_SHELL_TESTS_PREVIEWVIEWCHOICEFAKE_H

#include "application/shell/PreviewViewChoice.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakePreviewViewChoice : public PreviewViewChoice {
public:
  bool PassesGraphicsCheck() override { return false; }
};

} // namespace KelvraUI

#endif
