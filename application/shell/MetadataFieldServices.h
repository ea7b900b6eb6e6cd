//===- application/shell/MetadataFieldServices.h - Field groups -----------===//
//
// Field groups as the preferences dialog edits
// them (application/metadatapanel/PMetadataPane.h implements it).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_METADATAFIELDSERVICES_H
#define APPLICATION_SHELL_METADATAFIELDSERVICES_H

#include "application/shell/PreferenceFieldGroups.h"

namespace KelvraUI {

class ApplicationServices;

/// The Metadata panel's field groups, as the preferences dialog edits
/// them.
class MetadataFieldServices {
public:
  virtual ~MetadataFieldServices() = default;

  /// The panel's field groups (the global list, built when empty), and
  /// their assignment back on OK, by position.
  virtual PreferenceFieldGroupList MetadataGroups() = 0;
  virtual void SetMetadataGroups(const PreferenceFieldGroupList& groups) = 0;
  /// Rebuilds the field list of the Metadata panel of every browser window
  /// of the services' application.
  virtual void RebuildMetadataPanels(const ApplicationServices& services) = 0;
};

} // namespace KelvraUI

#endif
