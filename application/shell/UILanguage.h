//===- application/shell/UILanguage.h - Language, plurals and collation ---===//
//
// The user interface's language for its texts (kind 0) and for its keyboard
// shortcuts (kind 1), resolved once per run: the "Language" (or "Keyboard")
// preference unless it is empty or "auto"; else, for texts, the installer's
// default-language file; else the user's locale (LC_ALL, LC_MESSAGES,
// LANG); else "en". A result that did not come from the preference is
// written back under "Language".
//
// The default-language file is "Tovik/ZS5/TovikDefaultLanguage.txt" in the
// local Application Support folder (the first $XDG_DATA_DIRS entry): UTF-8
// whose first five characters, blanks trimmed at both ends, are a language
// code; four characters or fewer count as none.
//
// Dictionaries live in the resources folder under "<language>/". Counted
// messages are localised-string keys whose key part ends in "/plural"; the
// languages that need them take a second and third form from the keys
// ending in "/plural2" and "/plural3".
//
// Comparisons use collators of the language with numeric ordering
// ("file9" before "file10") and fall back on the framework's comparison
// when no collator can be made.
//
// Main thread only: the results and collators are made on first use
// without locks.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_UILANGUAGE_H
#define APPLICATION_SHELL_UILANGUAGE_H

#include <cstdint>
#include <string>

#include "framework/text/CString.h"

namespace plat::text {
class Collator;
} // namespace plat::text

namespace Tarvo {
class CFile;
} // namespace Tarvo

namespace KelvraUI {

// Language
/// kind 0 texts, 1 shortcuts.
Tarvo::CString GetUILanguage(int kind);
Tarvo::CString GetUILanguageCode();
/// The installer's default language; "en_US" when unknown.
Tarvo::CString GetSuiteLanguageCode();
/// The path of the default-language file.
std::string DefaultLanguageFilePath();
/// Finds name for the language of kind, then its first two letters, then
/// unlocalised.
bool FindLocalizedResource(const Tarvo::CString& name, Tarvo::CFile& out, int kind);
bool IsLanguageAvailable(const Tarvo::CString& code, bool checkTable);
bool IsChineseUI();
bool IsAsianUI();
/// The locale of the language's texts; "en_US" for a language not known.
Tarvo::CString GetUILocale();
/// "English" for a language not known.
Tarvo::CString GetUILanguageName();
/// Forgets every result and collator so that the next call resolves again
/// (tests).
void ForgetUILanguage();

// Plural forms
/// Localises a counted message and puts count in for ^paramIndex.
Tarvo::CString FormatCountString(const Tarvo::CString& text, unsigned long paramIndex, long count);

// Collation
const plat::text::Collator* GetCollator(bool caseSensitive);
/// -1, 0 or 1; an empty text sorts first.
int CollateCompare(const Tarvo::CString& a, const Tarvo::CString& b, bool caseSensitive);
int CollateCompareUTF16(const Tarvo::CString& a, const Tarvo::CString& b, bool caseSensitive);
int CollateCompareUnits(const uint16_t* unitsA, unsigned long countA, const uint16_t* unitsB,
                        unsigned long countB, bool caseSensitive);
/// The case-sensitive sort key's bytes; false when there is no collator or
/// the text or key is longer than maxLength (or 256 units, or 255 bytes).
bool MakeCollationKey(const Tarvo::CString& text, std::string& key, unsigned long maxLength);
bool CollateContains(const Tarvo::CString& needle, const Tarvo::CString& haystack, bool caseSensitive);
bool CollateStartsWith(const Tarvo::CString& prefix, const Tarvo::CString& text, bool caseSensitive);

} // namespace KelvraUI

#endif
