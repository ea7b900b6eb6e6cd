//===- application/shell/ApplicationTexts.h - The program's own texts -----===//
//
// The program's version and build texts, the texts and switches the
// dictionaries set for the whole interface, XML escaping and the online
// help's preference. Main thread only; the texts are made on first use.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONTEXTS_H
#define APPLICATION_SHELL_APPLICATIONTEXTS_H

#include "framework/text/CString.h"

namespace KelvraUI {

/// "Loading...", localised once.
const Tarvo::CString& GetLoadingText();
/// Whether tab and workspace names show in upper case (the dictionary's
/// switch; anything but "0" is true).
bool UseUpperCaseTabAndWorkspaceNames();
/// "4.0.5.11"; the long form adds the build number in parentheses.
Tarvo::CString GetVersionString(bool shortForm);
/// The build's date, an internal word and the build number, joined by dots.
Tarvo::CString GetBuildIdentifier();
/// Every "&", then ">", "<", "'" and "\"" as its entity.
Tarvo::CString EscapeXMLEntities(const Tarvo::CString& text);
/// The online help's setting key (domain "com.tovik.TovikOnlineHelp",
/// this host), read afresh; true when it is a string.
bool GetOnlineHelpPreference(const Tarvo::CString& key, Tarvo::CString& value);

} // namespace KelvraUI

#endif
