//===- application/metadatapanel/TemplateStateFile.h - Open template groups ===//
//
// The template dialog's field list remembers between dialogs which of its
// groups were open, in "Tovik Kelvra Metadata Template Preferences.xml" of
// the application-support folder. The file holds one empty `set` element
// per group of the list's group copy, in group order, with the group's
// stored label (the localisation key with its text, escaped) and its
// disclosure ("yes" or "no"):
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
//   <metadatatemplate version="1">
//
//   	<set label="..." disclosure="yes" >
//   	</set>
//   </metadatatemplate>
//
// Reading looks only at `set` elements whose `label` attribute is followed
// at once by `disclosure`; the first group with that label exactly opens
// for "yes" in any case and closes for anything else. A file that cannot
// be read or parsed leaves the groups as they were when the parse stopped.
// The file is replaced only once its new content is completely written.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_TEMPLATESTATEFILE_H
#define APPLICATION_METADATAPANEL_TEMPLATESTATEFILE_H

#include <string>

#include "application/metadatapanel/MetadataFields.h"

namespace KelvraUI {

inline constexpr char kTemplateStateFileName[] = "Tovik Kelvra Metadata Template Preferences.xml";

/// The document for the groups, without a final line end.
Tarvo::CString TemplateStateFileText(const MetadataGroupList& groups);
/// Applies the document's disclosures to the groups; false when it does
/// not parse (what was applied before the error stays).
bool ApplyTemplateStateFile(const std::string& utf8, MetadataGroupList& groups);

/// The file's path in the application-support folder; "" without one.
std::string TemplateStateFilePath();
/// Writes the file for the groups; nothing for an empty list. False when
/// it could not be written (the previous file stays).
bool WriteTemplateStateFile(const MetadataGroupList& groups);
/// Reads the file into the groups; nothing happens without one.
void ReadTemplateStateFile(MetadataGroupList& groups);

} // namespace KelvraUI

#endif
