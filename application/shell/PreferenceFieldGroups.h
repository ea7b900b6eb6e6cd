//===- application/shell/PreferenceFieldGroups.h - Field groups to edit --===//
//
// What the preferences dialog edits of the metadata panel's field groups:
// for each group its title, its category key and its state, and for each
// field record its label, row number and visible flag, in the panel's
// order. The metadata panel hands the groups over and takes them back by
// position (MetadataFieldServices, ApplicationServices.h), so the dialogs
// do not depend on it.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PREFERENCEFIELDGROUPS_H
#define APPLICATION_SHELL_PREFERENCEFIELDGROUPS_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

struct PreferenceField {
  /// A localised-string key; may be empty.
  Tarvo::CString label;
  int32_t row = 0;
  bool visible = false;
};

struct PreferenceFieldGroup {
  /// A localised-string key.
  Tarvo::CString name;
  /// The group's plain name ("fileRoot"), remembered when disclosed.
  Tarvo::CString category;
  /// 0 no field visible, 1 some, 2 all.
  int32_t state = 0;
  std::vector<PreferenceField> fields;
};

using PreferenceFieldGroupList = std::vector<PreferenceFieldGroup>;

/// 0 without fields, else 2 all visible, 1 some, 0 none.
inline int32_t FieldGroupState(const PreferenceFieldGroup& group) {
  bool all = true, any = false;
  for (const PreferenceField& field : group.fields) {
    all = all && field.visible;
    any = any || field.visible;
  }
  return group.fields.empty() ? 0 : all ? 2 : any ? 1 : 0;
}

} // namespace KelvraUI

#endif
