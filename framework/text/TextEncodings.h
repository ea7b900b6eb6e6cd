//===- framework/text/TextEncodings.h - Scripts, languages, separators ----===//
//
// What the framework asks about the user's language and the system's text
// settings: the system's and the application's text encodings, which
// legacy script a character or a string belongs to, the language code of
// the user interface, the smallest legible font size, the interface font
// and the decimal separator. Nothing here fails: every lookup has a
// default ("en_US", ".", the application script).
//
// Script codes are the legacy script numbers: 0 Roman, 1 Japanese,
// 2 Traditional Chinese, 3 Korean, 4 Arabic, 5 Hebrew, 6 Greek,
// 7 Cyrillic, ... 25 Simplified Chinese. The application script is the
// base of the application's encoding (see platform/text/PlatEncoding.h).
//
// The language code and the decimal separator are computed once per run,
// on first use (first asked for on the main thread).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TEXT_TEXTENCODINGS_H
#define FRAMEWORK_TEXT_TEXTENCODINGS_H

namespace Tarvo {

class CString;

/// The system's text encoding (UTF-8 on Linux).
unsigned long GetSystemEncoding();
/// The legacy encoding of the user's language.
unsigned long GetApplicationTextEncoding();
/// The base of the application's encoding, kept after the first call.
short GetApplicationScript();

/// The script of a code point (ranges not listed in the script table give
/// the application script; the shared CJK ranges give the application
/// script when it is a CJK one, else Japanese).
short CharToEncoding(unsigned long codePoint);
/// The script for a whole string: Roman characters are ignored; Korean,
/// Japanese, Traditional Chinese, Simplified Chinese, Arabic, Hebrew win
/// in that order; any other script gives the application script; else 0.
short BestStringEncoding(const CString& s);

/// The user interface's language code ("en_US", "ja_JP" ...): the
/// translation of "$$$/Tarvo/Language" when a dictionary has one, else
/// by application script. Kept after the first call.
CString GetDefaultLanguageCode();
/// The running process's language code; GetDefaultLanguageCode while no
/// process object exists. This and the one-argument AdjustMinFontSize ask
/// the process, and are defined with it (framework/files/CProcessFiles.cpp).
CString GetProcessLanguageCode();
/// With the process language "ja..." or "zh_CN...", sizes up to 10 become
/// 11; with any other "zh...", sizes up to 11 become 12.
long AdjustMinFontSize(long size);
/// The same rule for a given language code.
long AdjustMinFontSize(long size, const CString& languageCode);
CString DefaultUIFontName();
/// The user's decimal separator, kept after the first call.
unsigned long GetDecimalChar();

} // namespace Tarvo

#endif
