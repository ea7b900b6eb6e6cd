//===- fetchora/ptplatform/gui/LocaleSettings.h ---------------------------===//
//
// The interface language as a normalised token and a numeric id.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_LOCALESETTINGS_H
#define FETCHORA_PTPLATFORM_GUI_LOCALESETTINGS_H

#include <QString>

// The language is set once at start-up, before the dictionary opens, and read
// everywhere afterwards. Ids: 1 English, 2 Japanese, 3 French, 4 German,
// 5 Spanish, 6 Italian, 7 Swedish, 8 Dutch, 9 Danish, 10 Finnish,
// 11 Norwegian, 12 Korean, 13 simplified Chinese, 14 traditional Chinese,
// 15 Brazilian Portuguese, 18 Czech, 20 Polish, 21 Hungarian, 22 Russian,
// 23 Turkish, 24 Romanian, 25 Ukrainian. Every other token is English.
class LocaleSettings {
public:
  // Replaces the token by its normalised form ("en_gb" becomes "en_us")
  // and sets the id. The token is compared as given, in lower case.
  static void setCurrentLocaleFromToken(const QString& token);
  // Normalises the token already stored.
  static void setCurrentLocaleFromToken();
  static void setCurrentKeyboardLocaleID() {}

  static QString mCurrentLocaleToken;
  static int mCurrentLocale;
};

#endif
