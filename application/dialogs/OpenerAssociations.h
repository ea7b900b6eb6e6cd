//===- application/dialogs/OpenerAssociations.h - File-type associations ===//
//
// The program's own file-type associations: for each group of file-name
// extensions (jpg and jpeg together) a description and, optionally, the
// application the program opens such files with instead of the desktop's
// choice. The list ships as a default file in share/kelvra/, is copied and
// merged into the user's file in $XDG_DATA_HOME/kelvra/ (both named
// "Tovik Kelvra Opener Preferences.xml"), and is edited in the
// preferences.
//
// The file: UTF-8 XML, an "openers" element of version 2 or more holding
// one empty "item" element per association with the attributes
// "description", "extensions", "app_name" and "app_path" (the last two
// only when set). A file of an older version counts as empty; items read
// before a parse error stay. The reader takes no document type, so no
// entity is ever expanded.
//
// Saving writes a temporary file in the same folder and renames it over
// the old one, so a failed save keeps the old associations; an empty list
// removes the file.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_OPENERASSOCIATIONS_H
#define APPLICATION_DIALOGS_OPENERASSOCIATIONS_H

#include <string>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

struct OpenerAssociation {
  /// The description as shown (the stored one looked up as a string key).
  Tarvo::CString displayDescription;
  Tarvo::CString description;
  /// The extensions without dots, separated by single spaces.
  Tarvo::CString extensions;
  Tarvo::CString appPath;
  Tarvo::CString appName;
  /// Chosen in the panel and not yet committed; never stored.
  bool changed = false;
};
using OpenerAssociationList = std::vector<OpenerAssociation>;

/// The file's text for the list.
std::string OpenerAssociationsText(const OpenerAssociationList& list);
/// The associations of a file's text, appended to list; false when the
/// text had no "openers" of version 2 or more (list is then left as it
/// was).
bool ParseOpenerAssociations(const std::string& text, OpenerAssociationList& list);
/// The user's list after the one-time merge with the defaults.
OpenerAssociationList MergeOpenerAssociations(const OpenerAssociationList& user,
                                              const OpenerAssociationList& defaults);

/// The user's file and the default file.
std::string UserOpenerAssociationsPath();
std::string DefaultOpenerAssociationsPath();

/// The process-wide list.
OpenerAssociationList& OpenerAssociations();
/// Mode 0 the user file only, 1 the default file only, 2 the user file
/// merged once with the defaults (preference "TK1CDA1"); true when
/// associations were read.
bool LoadOpenerAssociations(int mode);
/// Writes the process-wide list to the user file (an empty list removes
/// it); true when written.
bool SaveOpenerAssociations();
/// The start-up application (stage 1, once per process): the list is
/// loaded (mode 2, else the defaults, saved) and every association's
/// application (at app_path, else the known one named app_name, else none,
/// which leaves the desktop's choice) is recorded for its extensions.
/// true when associations were applied.
bool ApplyOpenerAssociations(int stage);
/// The user file goes, the core forgets every association, and the
/// defaults are loaded and applied again.
void ResetOpenerAssociations();

} // namespace KelvraUI

#endif
