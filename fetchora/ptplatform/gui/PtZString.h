//===- fetchora/ptplatform/gui/PtZString.h --------------------------------===//
//
// The download program's one door to its translated texts.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_PTZSTRING_H
#define FETCHORA_PTPLATFORM_GUI_PTZSTRING_H

#include <QString>

namespace vantic {
class Dictionary;
}

// Owns the process-wide dictionary of the current language and turns a
// localised-string literal ("$$$/Area/Key=Default") into the text to show.
// Lookups substitute nothing: callers fill "%1" and the like afterwards.
// Opening and closing happen on the main thread at start-up and exit;
// lookups may come from any thread in between.
class PtZString {
public:
  // Loads "QXFStrings.dct" of the current language; English loads nothing
  // unless forced. A missing file leaves every text at its default. False
  // only when loading raised an error.
  static bool openZStringDict(bool force);
  static void closeZStringDict();

  static QString getZString(const QString& literal);

  static QString getYesString();
  static QString getNoString();
  static QString getOKString();
  static QString getCancelString();
  static QString getStopString();
  static QString getDontShowAgainString();

  static vantic::Dictionary* smpDictionary;
};

#endif
