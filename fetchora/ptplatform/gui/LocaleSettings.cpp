//===- fetchora/ptplatform/gui/LocaleSettings.cpp -------------------------===//
//
// Normalises language tokens to the program's languages.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/LocaleSettings.h"

#include <QStringList>

// Maps a language token to a normalised token and an id through an ordered table, and keeps both
// in static members that are set together. The setter takes the first matching row and falls back
// to English when none matches. The members have no lock, so they must be set before other threads
// read them.
QString LocaleSettings::mCurrentLocaleToken;
int LocaleSettings::mCurrentLocale = 1;

namespace {

struct LocaleRow {
  const char* normalised;
  int id;
  const char* exact;  // comma-separated tokens that match exactly
  const char* prefix; // a prefix that matches too, or null
};

// Tried in this order.
const LocaleRow kLocales[] = {
    {"ja_jp", 2, "ja_jp,ja", nullptr},     {"de_de", 4, "de_de,de", nullptr},
    {"fr_fr", 3, "fr_fr", "fr"},           {"en_us", 1, "en_us", "en"},
    {"es_es", 5, "es_es", "es"},           {"it_it", 6, "it_it,it", nullptr},
    {"sv_se", 7, "sv_se,sv", nullptr},     {"nl_nl", 8, "nl_nl,nl,nl_be", nullptr},
    {"ko_kr", 12, "ko_kr,ko", nullptr},    {"zh_cn", 13, "zh_cn", nullptr},
    {"zh_tw", 14, "zh_tw,zh_hk", nullptr}, {"pt_br", 15, "pt_br,pt", nullptr},
    {"fi_fi", 10, "fi_fi,fi", nullptr},    {"no_no", 11, "no_no,no,nb,nb_no", nullptr},
    {"da_dk", 9, "da_dk,da", nullptr},     {"en_us", 1, "ar_ae,ar", nullptr},
    {"en_us", 1, "he_il,he", nullptr},     {"cs_cz", 18, "cs_cz,cs", nullptr},
    {"en_us", 1, "el_gr,el", nullptr},     {"hu_hu", 21, "hu_hu,hu", nullptr},
    {"pl_pl", 20, "pl_pl,pl", nullptr},    {"ru_ru", 22, "ru_ru,ru", nullptr},
    {"tr_tr", 23, "tr_tr,tr", nullptr},    {"ro_ro", 24, "ro_ro,ro", nullptr},
    {"uk_ua", 25, "uk_ua,uk", nullptr},
};

bool Matches(const LocaleRow& row, const QString& token) {
  if (row.prefix && token.startsWith(QLatin1String(row.prefix)))
    return true;
  // The list is split so that whole tokens are compared: "nl_be" gives Dutch, while "de_at" stands
  // in no list and has no prefix row, so it ends as English.
  return QString::fromLatin1(row.exact).split(QLatin1Char(',')).contains(token);
}

} // namespace

void LocaleSettings::setCurrentLocaleFromToken(const QString& token) {
  for (const LocaleRow& row : kLocales) {
    if (Matches(row, token)) {
      mCurrentLocaleToken = QLatin1String(row.normalised);
      mCurrentLocale = row.id;
      return;
    }
  }
  mCurrentLocaleToken = QStringLiteral("en_us");
  mCurrentLocale = 1;
}

void LocaleSettings::setCurrentLocaleFromToken() {
  // Passes a copy, because the callee assigns to the very string its parameter would otherwise
  // refer to. Each normalised token matches a row with its own id, so a second run changes
  // nothing.
  setCurrentLocaleFromToken(QString(mCurrentLocaleToken));
}
