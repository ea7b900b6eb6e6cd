//===- application/shell/tests/PreviewItemActionsFake.h -------------------===//
//
// A base for the tests' fakes of the PreviewItemActions
// (application/shell/PreviewItemActions.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_PREVIEWITEMACTIONSFAKE_H
#define APPLICATION_SHELL_TESTS_PREVIEWITEMACTIONSFAKE_H

#include "application/shell/PreviewItemActions.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakePreviewItemActions : public PreviewItemActions {
public:
  void Rotate(const Node&, int32_t) override {}
  void Label(const Node&, int32_t) override {}
  void Rate(const Node&, int32_t) override {}
  void AdjustRating(const Node&, int32_t) override {}
  void ToggleRating(const Node&) override {}
  void OpenInRawConverter(const KelvraCore::NodeList&) override {}
  void Open(const KelvraCore::NodeList&) override {}
};

} // namespace KelvraUI

#endif
