//===- application/dialogs/PreferenceLanguages.h - Language pop-up rows ----===//
//
// The rows of the preferences' language and keyboard pop-ups: the
// languages of the table whose dictionaries ship with the program (English
// always), each as its code and its name, the native name in the short
// form and "English (native)" in the long one (when the two differ),
// sorted by name with the interface language's collation. A working code
// selects its row: a code beginning with "en" is English (en_US), else the
// first row of that code regardless of ASCII case, else the first of its
// first two letters.
//
// The label shortcut texts: "6" to "9", prefixed by the command key
// ("Ctrl", the key that stands for it here) and " + " while labels need it.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PREFERENCELANGUAGES_H
#define APPLICATION_DIALOGS_PREFERENCELANGUAGES_H

#include <utility>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

using LanguageRows = std::vector<std::pair<Tarvo::CString, Tarvo::CString>>;

/// The languages whose dictionaries ship (SystemServices::LanguageShips),
/// American English always.
LanguageRows MakeLanguageList(bool longForm);
/// The row a working code selects; -1 for none.
long FindLanguageRow(const LanguageRows& rows, const Tarvo::CString& code);

/// The shortcut text of label index 0-3.
Tarvo::CString LabelShortcutText(int index, bool withCommandKey);
/// The command key's name in texts: "Ctrl", unless a dictionary gives
/// another.
Tarvo::CString CommandKeyName();
/// Alt (Option) held now.
bool IsAltKeyDown();

} // namespace KelvraUI

#endif
