//===- application/shell/tests/MetadataFieldServicesFake.h ----------------===//
//
// A base for the tests' fakes of the MetadataFieldServices
// (application/shell/MetadataFieldServices.h): every operation has a body
// that does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_METADATAFIELDSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_METADATAFIELDSERVICESFAKE_H

#include "application/shell/MetadataFieldServices.h"
#include "application/shell/PreferenceFieldGroups.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeMetadataFieldServices : public MetadataFieldServices {
public:
  PreferenceFieldGroupList MetadataGroups() override { return {}; }
  void SetMetadataGroups(const PreferenceFieldGroupList&) override {}
  void RebuildMetadataPanels(const ApplicationServices&) override {}
};

} // namespace KelvraUI

#endif
