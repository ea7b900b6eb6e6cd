//===- application/dialogs/PreferenceLanguages.cpp ------------------------===//
#include "application/dialogs/PreferenceLanguages.h"

#include <algorithm>

#include "application/dialogs/ConflictPrompts.h"
#include "application/shell/SystemServices.h"
#include "application/shell/UILanguage.h"
#include "platform/loop/PlatEvent.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Turns a fixed table of text keys into pop-up rows and finds the row that belongs to a language
// code. MakeLanguageList resolves the keys through Localised at each call and sorts the result, so
// a row's index says nothing about its place in the table. FindLanguageRow searches just the rows
// it is given, and its index holds only for that vector. The short texts for the label shortcuts
// are put together here too, with CommandKeyName supplying the command key's word. No state is
// kept between calls.
struct LanguageKeys {
  // A key for Localised, not the code itself; it has to be resolved before it is compared or
  // stored.
  const char* code;
  // Resolved for the long form only; the short form does not ask for it.
  const char* english;
  // Letters outside ASCII are written as ^+ and four hex digits, as in Fran^+00E7ais, so the table
  // stays plain ASCII.
  const char* native;
};

// The code, English name and native name keys of every language, in the
// table's order.
const LanguageKeys kLanguages[] = {
    {"$$$/private/Kelvra/LanguageCode/Bulgarian=bg", "$$$/Kelvra/LanguageName/Bulgarian=Bulgarian", "$$$/private/NativeLanguageName/Bulgarian=^+0411^+044A^+043B^+0433^+0430^+0440^+0441^+043A^+0438"},
    {"$$$/private/Kelvra/LanguageCode/Basque=eu", "$$$/Kelvra/LanguageName/Basque=Basque", "$$$/private/NativeLanguageName/Basque=Euskara"},
    {"$$$/private/Kelvra/LanguageCode/Catalan=ca", "$$$/Kelvra/LanguageName/Catalan=Catalan", "$$$/private/NativeLanguageName/Catalan=Catal^+00E0"},
    {"$$$/private/Kelvra/LanguageCode/Croatian=hr", "$$$/Kelvra/LanguageName/Croatian=Croatian", "$$$/private/NativeLanguageName/Croatian=Hrvatski"},
    {"$$$/private/Kelvra/LanguageCode/ChinesTrad=zh_TW", "$$$/Kelvra/LanguageName/ChineseTras=Chinese, Traditional", "$$$/private/NativeLanguageName/ChineseTras=^+7E41^+9AD4^+4E2D^+6587"},
    {"$$$/private/Kelvra/LanguageCode/ChineSimp=zh_CN", "$$$/Kelvra/LanguageName/ChineseSimp=Chinese, Simplified", "$$$/private/NativeLanguageName/ChineseSimp=^+7B80^+4F53^+4E2D^+6587"},
    {"$$$/private/Kelvra/LanguageCode/Czech=cs", "$$$/Kelvra/LanguageName/Czech=Czech", "$$$/private/NativeLanguageName/Czech=^+010C^+0065^+0161^+0074^+0069^+006E^+0061"},
    {"$$$/private/Kelvra/LanguageCode/Danish=da", "$$$/Kelvra/LanguageName/Danish=Danish", "$$$/private/NativeLanguageName/Danish=Dansk"},
    {"$$$/private/Kelvra/LanguageCode/Dutch=nl", "$$$/Kelvra/LanguageName/Dutch=Dutch", "$$$/private/NativeLanguageName/Dutch=Nederlands"},
    {"$$$/private/Kelvra/LanguageCode/English=en_US", "$$$/Kelvra/LanguageName/English=English", "$$$/private/NativeLanguageName/English=English"},
    {"$$$/private/Kelvra/LanguageCode/EnglishCE=en_CE", "$$$/Kelvra/LanguageName/EnglishCE=English, CE", "$$$/private/NativeLanguageName/EnglishCE=English, CE"},
    {"$$$/private/Kelvra/LanguageCode/EnglishME=en_ME", "$$$/Kelvra/LanguageName/EnglishME=English, ME", "$$$/private/NativeLanguageName/EnglishME=English, ME"},
    {"$$$/private/Kelvra/LanguageCode/EnglishInt=en_int", "$$$/Kelvra/LanguageName/EnglishInt=English, International", "$$$/private/NativeLanguageName/EnglishInt=English, International"},
    {"$$$/private/Kelvra/LanguageCode/Estonian=et_EE", "$$$/Kelvra/LanguageName/Estonian=Estonian", "$$$/private/NativeLanguageName/Estonian=Eesti"},
    {"$$$/private/Kelvra/LanguageCode/Finnish=fi", "$$$/Kelvra/LanguageName/Finnish=Finnish", "$$$/private/NativeLanguageName/Finnish=Suomi"},
    {"$$$/private/Kelvra/LanguageCode/French=fr", "$$$/Kelvra/LanguageName/French=French", "$$$/private/NativeLanguageName/French=Fran^+00E7ais"},
    {"$$$/private/Kelvra/LanguageCode/Galician=gl", "$$$/Kelvra/LanguageName/Galician=Galician", "$$$/private/NativeLanguageName/Galician=Galego"},
    {"$$$/private/Kelvra/LanguageCode/German=de", "$$$/Kelvra/LanguageName/German=German", "$$$/private/NativeLanguageName/German=Deutsch"},
    {"$$$/private/Kelvra/LanguageCode/Greek=el", "$$$/Kelvra/LanguageName/Greek=Greek", "$$$/private/NativeLanguageName/Greek=^+0395^+03BB^+03BB^+03B7^+03BD^+03B9^+03BA^+03AC"},
    {"$$$/private/Kelvra/LanguageCode/Hungarian=hu", "$$$/Kelvra/LanguageName/Hungarian=Hungarian", "$$$/private/NativeLanguageName/Hungarian=Magyar"},
    {"$$$/private/Kelvra/LanguageCode/Italian=it", "$$$/Kelvra/LanguageName/Italian=Italian", "$$$/private/NativeLanguageName/Italian=Italiano"},
    {"$$$/private/Kelvra/LanguageCode/Japanese=ja", "$$$/Kelvra/LanguageName/Japanese=Japanese", "$$$/private/NativeLanguageName/Japanese=^+65E5^+672C^+8A9E"},
    {"$$$/private/Kelvra/LanguageCode/Klingon=tlh", "$$$/private/Kelvra/LanguageName/Klingon=Klingon", "$$$/private/NativeLanguageName/Klingon=tlhIngan Hol"},
    {"$$$/private/Kelvra/LanguageCode/Korean=ko", "$$$/Kelvra/LanguageName/Korean=Korean", "$$$/private/NativeLanguageName/Korean=^+D55C^+AD6D^+C5B4"},
    {"$$$/private/Kelvra/LanguageCode/Latvian=lv", "$$$/private/Kelvra/LanguageName/Latvian=Latvian", "$$$/private/NativeLanguageName/Latvian=Latvie^+0161u"},
    {"$$$/private/Kelvra/LanguageCode/Lithuanian=lt", "$$$/private/Kelvra/LanguageName/Lithuanian=Lithuanian", "$$$/private/NativeLanguageName/Lithuanian=Lietuvi^+0173"},
    {"$$$/private/Kelvra/LanguageCode/Norwegian=nb", "$$$/Kelvra/LanguageName/Norwegian=Norwegian", "$$$/private/NativeLanguageName/Norwegian=Norsk Bokm^+00E5l"},
    {"$$$/private/Kelvra/LanguageCode/NorwegianBokmal=nb_NO", "$$$/Kelvra/LanguageName/NorwegianBokmal=Norwegian, Bokmal", "$$$/private/NativeLanguageName/NorwegianBokmal=Bokm^+00E5l"},
    {"$$$/private/Kelvra/LanguageCode/NorwegianNynorsk=nn_NO", "$$$/Kelvra/LanguageName/NorwegianNynorsk=Norwegian, Nynorsk", "$$$/private/NativeLanguageName/NorwegianNynorsk=Nynorsk"},
    {"$$$/private/Kelvra/LanguageCode/Polish=pl", "$$$/Kelvra/LanguageName/Polish=Polish", "$$$/private/NativeLanguageName/Polish=Polski"},
    {"$$$/private/Kelvra/LanguageCode/Portuguese=pt", "$$$/Kelvra/LanguageName/Portuguese=Portuguese", "$$$/private/NativeLanguageName/Portuguese=Portugu^+00EAs"},
    {"$$$/private/Kelvra/LanguageCode/PortugueseBR=pt_BR", "$$$/Kelvra/LanguageName/PortugueseBrazilian=Portuguese, Brazilian", "$$$/private/NativeLanguageName/PortugueseBrazilian=Portugu^+00EAs do Brasil"},
    {"$$$/private/Kelvra/LanguageCode/Romanian=ro", "$$$/Kelvra/LanguageName/Romanian=Romanian", "$$$/private/NativeLanguageName/Romanian=Rom^+00E2n^+0103"},
    {"$$$/private/Kelvra/LanguageCode/Russian=ru", "$$$/Kelvra/LanguageName/Russian=Russian", "$$$/private/NativeLanguageName/Russian=^+0420^+0443^+0441^+0441^+043A^+0438^+0439"},
    {"$$$/private/Kelvra/LanguageCode/Slovak=sk", "$$$/Kelvra/LanguageName/Slovak=Slovak", "$$$/private/NativeLanguageName/Slovak=Sloven^+010Dina"},
    {"$$$/private/Kelvra/LanguageCode/Spanish=es", "$$$/Kelvra/LanguageName/Spanish=Spanish", "$$$/private/NativeLanguageName/Spanish=Espa^+00F1ol"},
    {"$$$/private/Kelvra/LanguageCode/Swedish=sv", "$$$/Kelvra/LanguageName/Swedish=Swedish", "$$$/private/NativeLanguageName/Swedish=Svenska"},
    {"$$$/private/Kelvra/LanguageCode/Turkish=tr", "$$$/Kelvra/LanguageName/Turkish=Turkish", "$$$/private/NativeLanguageName/Turkish=T^+00FC^+0072^+006B^+00E7e"},
    {"$$$/private/Kelvra/LanguageCode/Thai=th", "$$$/Kelvra/LanguageName/Thai=Thai", "$$$/private/NativeLanguageName/Thai=^+0E20^+0E32^+0E29^+0E32^+0E44^+0E17^+0E22"},
    {"$$$/private/Kelvra/LanguageCode/Ukrainian=uk", "$$$/Kelvra/LanguageName/Ukrainian=Ukrainian", "$$$/private/NativeLanguageName/Ukrainian=^+0423^+043A^+0440^+0430^+0457^+0301^+043D^+0441^+044C^+043A^+0430"},
    {"$$$/private/Kelvra/LanguageCode/Vietnamese=vi", "$$$/Kelvra/LanguageName/Vietnamese=Vietnamese", "$$$/private/NativeLanguageName/Vietnamese=Vi^+1EC7t"},};

// Looks at the first two bytes only and minds their case: en and en_int pass, EN_US and a
// one-letter code do not.
bool StartsWithEn(const CString& code) {
  const std::string c = code.UTF8String();
  return c.size() >= 2 && c[0] == 'e' && c[1] == 'n';
}

} // namespace

// Walks the table once, drops the languages that do not ship, names the rest and sorts them. The
// first of each pair is the resolved code, which FindLanguageRow compares, and the second is the
// text to show.
LanguageRows MakeLanguageList(bool longForm) {
  LanguageRows rows;
  for (const LanguageKeys& keys : kLanguages) {
    const CString code = Localised(keys.code);
    // The false makes the comparison ignore ASCII case, so en_US matches here and is kept without
    // asking LanguageShips. en_CE, en_ME and en_int do not match and must ship like the other
    // languages.
    if (code.CompareASCII("en_us", false) != 0 && !HostingSystem().LanguageShips(code))
      continue;
    const CString native = Localised(keys.native);
    // The short form keeps this native name; the long form below replaces it.
    CString name = native;
    if (longForm) {
      const CString english = Localised(keys.english);
      // For English both names read the same by default, and the pattern would give English
      // (English).
      if (english == native) {
        name = english;
      } else {
        // The pattern is itself a localised text, so a dictionary can change its order or
        // brackets. By default German and Deutsch become German (Deutsch).
        name = Localised("$$$/Kelvra/Dialogs/LanguageNamePattern=^0 (^1)");
        name.ReplaceHatParam(0, english);
        name.ReplaceHatParam(1, native);
      }
    }
    rows.emplace_back(code, name);
  }
  // Sorting on the shown name puts German under D in the short form (Deutsch) and under G in the
  // long one. The sort is stable, so rows whose names collate as equal stay in table order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return CollateCompare(a.second, b.second, false) < 0; });
  return rows;
}

// Makes two passes: the whole code first, then its first two letters against whole row codes. The
// result counts from zero while pop-up stations count from one, so SelectLanguage adds one.
long FindLanguageRow(const LanguageRows& rows, const CString& code) {
  // en_CE or en_int is looked up as en_US even where rows has a row of its own for it.
  const CString wanted = StartsWithEn(code) ? CString("en_US") : code;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first.CompareASCII(wanted.UTF8String().c_str(), false) == 0)
      return static_cast<long>(i);
  // de_DE has no row of its own in the table and lands on de here. zh_HK ends with -1, since
  // neither zh_TW nor zh_CN equals zh. Codes of one letter or none skip this pass.
  if (wanted.Count() > 1) {
    const CString two(wanted, 0, 2);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].first.CompareASCII(two.UTF8String().c_str(), false) == 0)
        return static_cast<long>(i);
  }
  // Callers must test for this before they use the result as an index.
  return -1;
}

// Joins up to three parts: for index 1 the default result is 7, or Ctrl + 7 with the command key.
CString LabelShortcutText(int index, bool withCommandKey) {
  const char* const keys[] = {"$$$/private/Kelvra/PreferencesDialog/label/six=6",
                              "$$$/private/Kelvra/PreferencesDialog/labe2/seven=7",
                              "$$$/private/Kelvra/PreferencesDialog/labe3/eight=8",
                              "$$$/private/Kelvra/PreferencesDialog/labe4/nine=9"};
  // An index outside 0-3 is pulled to the nearest end instead of reading past the array: -1 gives
  // 6 and 12 gives 9.
  const CString digit = Localised(keys[std::clamp(index, 0, 3)]);
  if (!withCommandKey)
    return digit;
  CString text = CommandKeyName();
  // The spaces on both sides of the plus belong to the text after the equals sign; without them
  // the result would be Ctrl+7.
  text.Append(Localised("$$$/Kelvra/PreferencesDialog/label/Plus= + "));
  text.Append(digit);
  return text;
}

// Serves both the label shortcuts and the title of the Loupe check, so the two name the key alike.
CString CommandKeyName() {
  // The command key's symbol: here the key that stands for it, Ctrl.
  const CString text = Localised("$$$/Kelvra/PreferencesDialog/label/MacCmd=^#");
  // The three bytes are that symbol in UTF-8. The symbol and an empty text both give Ctrl; another
  // text from a dictionary is returned as it is.
  return text.UTF8String() == "\xE2\x8C\x98" || text.IsEmpty() ? CString("Ctrl") : text;
}

// Samples the keyboard at the moment of the call, so SetUpPopups sees the key as it is while the
// pop-ups are being filled.
bool IsAltKeyDown() { return (plat::GetCurrentKeyModifiers() & plat::optionKey) != 0; }

} // namespace KelvraUI
