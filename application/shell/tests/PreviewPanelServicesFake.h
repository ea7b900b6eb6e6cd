//===- application/shell/tests/PreviewPanelServicesFake.h -----------------===//
//
// A base for the tests' fakes of the PreviewPanelServices
// (application/shell/PreviewPanelServices.h): every operation has a body
// that does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_PREVIEWPANELSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_PREVIEWPANELSERVICESFAKE_H

#include <boost/shared_ptr.hpp>

#include "application/shell/PreviewPanelServices.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakePreviewPanelServices : public PreviewPanelServices {
public:
  void RefreshPreviewPanels(const KelvraCore::NoticeRef&) override {}
  void ReleaseNodeMedia(const boost::shared_ptr<KelvraCore::KelvraNode>&) override {}
  void ShowSelectionAnew(ShellDocument*) override {}
  bool SourceWindowBounds(ShellDocument*, Tarvo::CRectL&) override { return false; }
  void SuspendPreviewPanels() override {}
  void ResumePreviewPanels() override {}
};

} // namespace KelvraUI

#endif
