//===- application/shell/UILanguage.cpp - Language, plurals and collation -===//
#include "application/shell/UILanguage.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "application/shell/PPreferences.h"
#include "framework/files/CVolEntry.h"
#include "framework/text/NumberConversion.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"
#include "platform/sys/FourCC.h"
#include "platform/text/PlatCollate.h"

namespace KelvraUI {

using plat::text::Collator;
using Tarvo::CString;

namespace {

// The language table: codes in table order, sharing one locale and name.
struct LanguageRow {
  // Each blank-separated code is matched whole by FindLanguage, so listing "fr fr_FR" does not
  // cover fr_XX. A regional code that should resolve needs its own entry here.
  const char* codes; // blank-separated
  // The locale handed out by GetUILocale. It need not belong to the row's own language: Basque
  // uses es_ES, and rows such as Thai use en_US.
  const char* locale;
  const char* name;
};

// Searched from the top, and the first row with a matching code wins, so the order matters when a
// code is listed twice. Chinese is split over several rows because its codes map to different
// locales: zh_HK gives zh_TW, while plain zh gives en_US.
constexpr LanguageRow kLanguages[] = {
    {"af af_AF", "en_US", "Afrikaans"},
    {"sq sq_SQ", "en_US", "Albanian"},
    {"ar ar_SA ar_IQ ar_EG ar_LY ar_DZ ar_MA ar_TN ar_OM ar_YE ar_SY ar_JO ar_LB ar_KW ar_AE ar_BH ar_QA",
     "ar_AE", "Arabic"},
    {"eu eu_ES eu_FR", "es_ES", "Basque"},
    {"bg bg_BG", "en_US", "Bulgarian"},
    {"be be_BY", "en_US", "Belarusian"},
    {"ca ca_ES", "es_ES", "Catalan"},
    {"zh", "en_US", "Chinese"},
    {"zh_TW", "zh_TW", "Chinese"},
    {"zh_CN", "zh_CN", "Chinese"},
    {"zh_HK zh_SG zh_MO", "zh_TW", "Chinese"},
    {"hr hr_HR", "en_US", "Croatian"},
    {"cs cs_CZ", "cs_CZ", "Czech"},
    {"da da_DK", "da_DK", "Danish"},
    {"nl nl_BE nl_NL", "nl_NL", "Dutch"},
    {"en en_US en_GB en_AU en_CA en_NZ en_IE en_ZA en_JM en_CB en_BZ en_TT en_ZW en_PH", "en_US",
     "English"},
    {"et et_EE", "en_US", "Estonian"},
    {"fo fo_FO", "en_US", "Faeroese"},
    {"fa fa_FA", "ar_AE", "Farsi"},
    {"fi fi_FI", "fi_FI", "Finnish"},
    {"fr fr_FR fr_BE fr_CA fr_CH fr_LU fr_MC", "fr_FR", "French"},
    {"gd gd_GB", "en_US", "Gaelic"},
    {"de de_DE de_CH de_AT de_LU de_LI", "de_DE", "German"},
    {"gl gl_ES", "es_ES", "Galician"},
    {"el el_GR", "el_GR", "Greek"},
    {"he he_IL", "he_IL", "Hebrew"},
    {"hi hi_IN", "en_US", "Hindi"},
    {"hu hu_HU", "hu_HU", "Hungarian"},
    {"is is_IS", "en_US", "Icelandic"},
    {"in in_ID", "en_US", "Indonesian"},
    {"it it_IT it_CH", "it_IT", "Italian"},
    {"ja ja_JP", "ja_JP", "Japanese"},
    {"ko ko_KR", "ko_KR", "Korean"},
    {"lv lv_LV", "en_US", "Latvian"},
    {"lt lt_LT", "en_US", "Lithuanian"},
    {"mk mk_MK", "en_US", "Macedonian"},
    {"ms ms_MY", "en_US", "Malaysian"},
    {"mt mt_MT", "en_US", "Maltese"},
    {"nb no no_NO nb_NO nn_NO", "nb_NO", "Norwegian"},
    {"pl pl_PL", "pl_PL", "Polish "},
    {"pt pt_BR pt_PT", "pt_BR", "Portuguese"},
    {"rm rm_CH", "en_US", "Rhaeto-Romanic "},
    {"ro ro_RO ro_MO", "ro_RO", "Romanian"},
    {"ru ru_RU ru_MO", "ru_RU", "Russian"},
    {"sr", "en_US", "Serbian"},
    {"sr", "en_US", "Serbian (Cyrl)"},
    {"sr_CS", "en_US", "Serbian"},
    {"sp sp_CS", "en_US", "Serbian (Latn)"},
    {"sk sk_SK", "en_US", "Slovak"},
    {"sl sl_SI", "en_US", "Slovenian"},
    {"sb sb_DE", "en_US", "Sorbian"},
    {"es es_AR es_BO es_CL es_CO es_CR es_DO es_EC es_SV es_GT es_HN es_MX es_NI es_PA es_PY es_PE "
     "es_PR es_ES es_ES es_UY es_VE",
     "es_ES", "Spanish"},
    {"st st_LS", "en_US", "Sotho"},
    {"sv sv_FI sv_SE", "sv_SE", "Swedish"},
    {"th th_TH", "en_US", "Thai"},
    {"ts ts_ZA", "en_US", "Tsonga"},
    {"tn tn_BW", "en_US", "Tswana"},
    {"tr tr_TR", "tr_TR", "Turkish"},
    {"uk uk_UA", "uk_UA", "Ukrainian"},
    {"ur ur_UR", "en_US", "Urdu"},
    {"vi vi_VN", "en_US", "Vietnamese"},
    {"xh xh_ZA", "en_US", "Xhosa"},
    {"ji ji_JL", "en_US", "Yiddish"},
    {"zu zu_ZA", "en_US", "Zulu"},
};

// Changes only the letters A to Z. The bytes of multi-byte UTF-8 characters are outside that range
// and pass through untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only the text is lowered, so the prefix must be given in lower case. An upper-case letter in it
// could never match.
bool StartsWithNoCase(const CString& text, const char* prefix) {
  return Lower(text.UTF8String()).rfind(prefix, 0) == 0;
}

// The first row holding code (ASCII case ignored); null for none.
const LanguageRow* FindLanguage(const std::string& code) {
  // The wanted code is lowered once and each table code as it is read, so "PT_pt" finds the row of
  // pt_PT, whose locale is pt_BR.
  const std::string wanted = Lower(code);
  for (const LanguageRow& row : kLanguages) {
    std::istringstream codes(row.codes);
    std::string one;
    while (codes >> one)
      if (Lower(one) == wanted)
        return &row;
  }
  return nullptr;
}

// Everything worked out from the language, kept until ForgetUILanguage. The collators and the
// locale depend on the language, so they must be dropped together with it.
struct LanguageState {
  // Indexed by kind: 0 is the language read from the "Language" preference, 1 the one read from
  // "Keyboard".
  std::array<bool, 2> resolved{};
  std::array<CString, 2> language;
  // A separate flag from resolved, because the default-language file is also read on its own by
  // GetSuiteLanguageCode, whatever the preferences say.
  bool defaultRead = false;
  CString defaultLanguage;
  bool localeResolved = false;
  CString locale, name;
  std::array<std::unique_ptr<Collator>, 2> collators;   // case-insensitive, case-sensitive
  std::unique_ptr<Collator> containsCollator, prefixCollator;
  // Set at the first attempt, successful or not, so a null collator with its flag set means that
  // creation failed and is not repeated.
  bool containsTried = false, prefixTried = false;
};

// Built on first use, so callers do not depend on the order in which static objects of different
// files are constructed.
LanguageState& State() {
  static LanguageState state;
  return state;
}

// The default-language file's code: trimmed, its first five characters,
// none when four or fewer.
CString ReadDefaultLanguageFile() {
  std::ifstream in(DefaultLanguageFilePath(), std::ios::binary);
  if (!in)
    return CString();
  std::stringstream all;
  all << in.rdbuf();
  CString text = CString::FromUTF8(all.str());
  std::string bytes = text.UTF8String();
  const char* blanks = " \t\r\n\f\v";
  const std::size_t b = bytes.find_first_not_of(blanks);
  // A file of blanks only must leave here: substr throws when its start is npos.
  if (b == std::string::npos)
    return CString();
  bytes = bytes.substr(b, bytes.find_last_not_of(blanks) - b + 1);
  text = CString::FromUTF8(bytes);
  // "fr_FR.UTF-8" is cut to "fr_FR", and a bare "fr" is then refused below as too short. The
  // result is therefore either empty or exactly five characters long.
  if (text.Count() > 5)
    text = CString(text, 0, 5);
  if (text.Count() <= 4)
    return CString();
  return text;
}

// True for regular files only, so a folder with the wanted name does not count. stat follows
// symbolic links, so a link to a regular file does.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty localisation means the top of the resources folder, where files that belong to no
// language are looked up.
std::string ResourcePath(const std::string& localisation, const std::string& name) {
  const std::string& resources = plat::app::MainBundle().resources;
  return localisation.empty() ? resources + "/" + name : resources + "/" + localisation + "/" + name;
}

// A plain folder or file name; keeps a preference's text inside the
// resources folder.
bool IsPlainLeaf(const std::string& s) {
  // A NUL is refused because FileExists passes the path as a C string, which would end there and
  // test a different file from the one named.
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
         s.find('\0') == std::string::npos;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int FrameworkCompare(const CString& a, const CString& b, bool caseSensitive) {
  return Sign(a.Compare(b, caseSensitive, true, true));
}

// Secondary strength ignores case and tertiary tells it apart. For Japanese both requests give
// Identical, so caseSensitive makes no difference there.
Collator::Strength StrengthFor(bool caseSensitive) {
  if (StartsWithNoCase(GetUILanguage(0), "ja"))
    return Collator::Strength::Identical;
  return caseSensitive ? Collator::Strength::Tertiary : Collator::Strength::Secondary;
}

// A search collator of the language, made once.
Collator* SearchCollator(std::unique_ptr<Collator>& slot, bool& tried) {
  if (!tried) {
    // Marked before creation, so a language without a collator costs one attempt and the callers
    // then use the framework's own search.
    tried = true;
    Collator::Settings settings;
    settings.frenchSecondary = StartsWithNoCase(GetUILanguage(0), "fr");
    slot = Collator::Create(GetUILanguage(0).UTF8String(), settings);
  }
  return slot.get();
}

// The first match of pattern in text: its index, -1 none, -2 failure.
long CollateFind(Collator& c, const CString& pattern, const CString& text, bool caseSensitive) {
  // One search collator serves both case modes, so the strength left by the previous search has to
  // be replaced before every find.
  c.SetStrength(StrengthFor(caseSensitive));
  Tarvo::CArray<unsigned short> p, t;
  pattern.GetUTF16(p);
  text.GetUTF16(t);
  return c.Find(reinterpret_cast<const uint16_t*>(p.Base()), p.Count(),
                reinterpret_cast<const uint16_t*>(t.Base()), t.Count());
}

} // namespace

// Language --------------------------------------------------------------------------------------

std::string DefaultLanguageFilePath() {
  plat::fs::Ref folder;
  std::string base = "/usr/local/share";
  // FindFolder reports success as 0. On any other result the path stays under /usr/local/share.
  if (plat::fs::FindFolder(plat::fs::kLocalDomain, plat::FourCC("asup"), false, folder) == 0)
    base = folder.path;
  return base + "/Tovik/ZS5/TovikDefaultLanguage.txt";
}

// Resolves the language once per kind and caches it. The order is the preference, then the
// default-language file (for kind 1, the language of kind 0), then the system's current locale,
// then "en". Any kind other than 1 counts as 0.
CString GetUILanguage(int kind) {
  kind = kind == 1 ? 1 : 0;
  LanguageState& s = State();
  if (s.resolved[kind])
    return s.language[kind];
  CString result;
  bool fromPreferences = false;
  bool haveKey = false;
  if (PPreferences* prefs = GetPreferences()) {
    CString stored;
    if (prefs->GetString(CString(kind == 0 ? "Language" : "Keyboard"), stored)) {
      // Finding the key is enough, even when its value is empty or "auto". Such a value skips the
      // default-language file, goes straight to the system locale, and leaves the preference as
      // the user set it.
      haveKey = true;
      fromPreferences = true;
      if (stored.NotEmpty() && Lower(stored.UTF8String()) != "auto")
        result = stored;
    }
  }
  if (!haveKey)
    result = kind == 1 ? GetUILanguage(0) : ReadDefaultLanguageFile();
  if (result.IsEmpty())
    result = CString::FromUTF8(plat::text::CurrentLocaleIdentifier());
  if (!fromPreferences)
    if (PPreferences* prefs = GetPreferences()) {
      if (result.IsEmpty())
        prefs->RemoveValue(CString("Language"), false);
      else
        prefs->SetString(CString("Language"), result);
      prefs->Synchronize();
    }
  // Applied after the preferences are written, so this last resort is used for the session but not
  // stored.
  if (result.IsEmpty())
    result = CString("en");
  s.language[kind] = result;
  // Set last, once the value is in place. The call for kind 0 made from kind 1 has its own flag
  // and goes no deeper.
  s.resolved[kind] = true;
  return result;
}

CString GetUILanguageCode() { return GetUILanguage(0); }

// Reads the default-language file alone and ignores the preferences, so it can differ from
// GetUILanguageCode. Without a usable code in the file the answer is en_US.
CString GetSuiteLanguageCode() {
  LanguageState& s = State();
  if (!s.defaultRead) {
    s.defaultLanguage = ReadDefaultLanguageFile();
    if (s.defaultLanguage.IsEmpty())
      s.defaultLanguage = CString("en_US");
    s.defaultRead = true;
  }
  return s.defaultLanguage;
}

// Looks in the full language folder, then the two-letter one, then the top of the resources. For
// fr_CA and a.txt that is fr_CA/a.txt, fr/a.txt, a.txt.
bool FindLocalizedResource(const CString& name, Tarvo::CFile& out, int kind) {
  const std::string leaf = name.UTF8String();
  if (!IsPlainLeaf(leaf))
    return false;
  const std::string language = GetUILanguage(kind).UTF8String();
  std::string found;
  // The language can be free text from the preferences. If it is no plain folder name, both
  // language folders are skipped and only the top-level file is tried.
  if (IsPlainLeaf(language)) {
    if (FileExists(ResourcePath(language, leaf)))
      found = ResourcePath(language, leaf);
    else if (language.size() >= 2 && IsPlainLeaf(language.substr(0, 2)) &&
             FileExists(ResourcePath(language.substr(0, 2), leaf)))
      found = ResourcePath(language.substr(0, 2), leaf);
  }
  if (found.empty() && FileExists(ResourcePath("", leaf)))
    found = ResourcePath("", leaf);
  if (found.empty())
    return false;
  // An exception while opening the file becomes false, so callers have one kind of failure to
  // handle.
  try {
    out = Tarvo::CFile(CString::FromUTF8(found));
    return true;
  } catch (...) {
    return false;
  }
}

bool IsLanguageAvailable(const CString& code, bool checkTable) {
  const std::string c = code.UTF8String();
  if (c.empty())
    return false;
  // Accepted without looking for a strings.txt, so en_US counts as available even when it has no
  // folder.
  if (Lower(c) == "en_us")
    return true;
  if (checkTable && FindLanguage(c) == nullptr)
    return false;
  if (IsPlainLeaf(c) && FileExists(ResourcePath(c, "strings.txt")))
    return true;
  // A two-letter code has already been tried as it stands. With checkTable off the match must be
  // exact: de_CH is then not satisfied by a de folder.
  if (!checkTable || code.Count() < 3)
    return false;
  const std::string two = CString(code, 0, 2).UTF8String();
  return IsPlainLeaf(two) && FileExists(ResourcePath(two, "strings.txt"));
}

bool IsChineseUI() { return StartsWithNoCase(GetUILanguage(0), "zh"); }

bool IsAsianUI() {
  const CString l = GetUILanguage(0);
  return StartsWithNoCase(l, "zh") || StartsWithNoCase(l, "ja") || StartsWithNoCase(l, "ko");
}

namespace {
// Sets locale and name together from one row, so the two agree. A language absent from the table
// gives en_US and English.
void ResolveLocale() {
  LanguageState& s = State();
  if (s.localeResolved)
    return;
  const LanguageRow* row = FindLanguage(GetUILanguage(0).UTF8String());
  s.locale = CString(row ? row->locale : "en_US");
  s.name = CString(row ? row->name : "English");
  s.localeResolved = true;
}
} // namespace

CString GetUILocale() {
  ResolveLocale();
  return State().locale;
}

CString GetUILanguageName() {
  ResolveLocale();
  return State().name;
}

// The next call of each getter resolves afresh. This also destroys the collators, so a pointer
// obtained from GetCollator must not be kept across this call.
void ForgetUILanguage() { State() = LanguageState(); }

// Plural forms ----------------------------------------------------------------------------------

CString FormatCountString(const CString& text, unsigned long paramIndex, long count) {
  CString result = text;
  const std::string bytes = text.UTF8String();
  if (text.IsZString() && bytes.compare(0, 4, "$$$/") == 0) {
    const std::string keyPart = bytes.substr(0, bytes.find('='));
    const std::string suffix = "/plural";
    if (keyPart.size() >= suffix.size() &&
        keyPart.compare(keyPart.size() - suffix.size(), suffix.size(), suffix) == 0) {
      // The last digit and the last two digits decide the form. The teens are set apart because 12
      // does not behave like 22.
      const long n = count, f = n % 10, h = n % 100;
      const bool teens = h >= 10 && h <= 19;
      const CString language = GetUILanguage(0);
      char form = 0;
      // Only one extra form here: 22 takes plural2, while 5 and 12 keep the text as given.
      if (StartsWithNoCase(language, "pl") || StartsWithNoCase(language, "sl")) {
        if ((f == 2 || f == 3 || f == 4) && !teens)
          form = '2';
      } else if (StartsWithNoCase(language, "lt")) {
        // 21 keeps the given text, 22 takes plural2, and 11, 12 and 30 take plural3.
        if (!(f == 1 && h != 11))
          form = f >= 2 && !teens ? '2' : '3';
      } else if (StartsWithNoCase(language, "ru") || StartsWithNoCase(language, "hr") ||
                 StartsWithNoCase(language, "cs") || StartsWithNoCase(language, "sk") ||
                 StartsWithNoCase(language, "uk")) {
        // 21 keeps the given text, 22 takes plural2, and 5, 11 and 12 take plural3.
        if (!(f == 1 && h != 11))
          form = (f == 2 || f == 3 || f == 4) && !teens ? '2' : '3';
      }
      if (form != 0) {
        CString other = CString::FromUTF8(keyPart + form + "=<none>");
        other.ConvertZString();
        if (other != CString("<none>"))
          result = other;
      }
    }
  }
  // Conversion comes before the parameter is replaced, because the placeholder has to be filled in
  // the localised text, not in the key string.
  result.ConvertZString();
  result.ReplaceHatParam(paramIndex, CString::FromUTF8(std::to_string(count)));
  return result;
}

// Collation -------------------------------------------------------------------------------------

const Collator* GetCollator(bool caseSensitive) {
  std::unique_ptr<Collator>& slot = State().collators[caseSensitive ? 1 : 0];
  if (!slot) {
    const CString language = GetUILanguage(0);
    Collator::Settings settings;
    settings.numeric = true;
    settings.frenchSecondary = StartsWithNoCase(language, "fr");
    settings.strength = StrengthFor(caseSensitive);
    slot = Collator::Create(language.UTF8String(), settings);
  }
  return slot.get();
}

int CollateCompareUTF16(const CString& a, const CString& b, bool caseSensitive) {
  // An empty text sorts before any other and two empty ones are equal, settled without needing a
  // collator.
  if (a.IsEmpty() || b.IsEmpty())
    return a.IsEmpty() ? (b.IsEmpty() ? 0 : -1) : 1;
  const Collator* c = GetCollator(caseSensitive);
  if (c == nullptr)
    return FrameworkCompare(a, b, caseSensitive);
  Tarvo::CArray<unsigned short> ua, ub;
  a.GetUTF16(ua);
  b.GetUTF16(ub);
  return c->Compare(reinterpret_cast<const uint16_t*>(ua.Base()), ua.Count(),
                    reinterpret_cast<const uint16_t*>(ub.Base()), ub.Count());
}

// Gives the same order as CollateCompareUTF16 but avoids its allocations for short texts. It hands
// over to that function, which never calls back, whenever the stack buffers do not suffice.
int CollateCompare(const CString& a, const CString& b, bool caseSensitive) {
  if (a.IsEmpty() || b.IsEmpty())
    return a.IsEmpty() ? (b.IsEmpty() ? 0 : -1) : 1;
  const Collator* c = GetCollator(caseSensitive);
  if (c == nullptr)
    return FrameworkCompare(a, b, caseSensitive);
  // Texts of up to 256 units are compared without allocating.
  constexpr long kUnits = 256;
  unsigned short ua[kUnits], ub[kUnits];
  if (a.Count() > static_cast<unsigned long>(kUnits) || b.Count() > static_cast<unsigned long>(kUnits))
    return CollateCompareUTF16(a, b, caseSensitive);
  const long na = a.GetUTF16(ua, kUnits), nb = b.GetUTF16(ub, kUnits);
  // A count outside the buffer means the units cannot be used, so the text is converted again into
  // arrays that grow.
  if (na < 0 || nb < 0 || na > kUnits || nb > kUnits)
    return CollateCompareUTF16(a, b, caseSensitive);
  return c->Compare(reinterpret_cast<const uint16_t*>(ua), static_cast<std::size_t>(na),
                    reinterpret_cast<const uint16_t*>(ub), static_cast<std::size_t>(nb));
}

int CollateCompareUnits(const uint16_t* unitsA, unsigned long countA, const uint16_t* unitsB,
                        unsigned long countB, bool caseSensitive) {
  // With either count zero, neither pointer is read.
  if (countA == 0 || countB == 0)
    return countA == 0 ? (countB == 0 ? 0 : -1) : 1;
  const Collator* c = GetCollator(caseSensitive);
  if (c == nullptr) {
    CString a, b;
    a.AssignUTF16(reinterpret_cast<const unsigned short*>(unitsA), countA);
    b.AssignUTF16(reinterpret_cast<const unsigned short*>(unitsB), countB);
    return FrameworkCompare(a, b, caseSensitive);
  }
  return c->Compare(unitsA, countA, unitsB, countB);
}

// Makes a sort key with the case-sensitive collator. On false, key is left unchanged; this also
// happens when there is no collator, so callers need another way to compare such texts.
bool MakeCollationKey(const CString& text, std::string& key, unsigned long maxLength) {
  const Collator* c = GetCollator(true);
  if (c == nullptr || text.Count() > maxLength)
    return false;
  // The units go in a buffer on the stack, which GetUTF16 wants a unit a
  // byte of: a text of at most 256 units takes at most 768 bytes (three a
  // unit), so a longer one is refused as it was.
  constexpr long kRoom = 768;
  unsigned short units[kRoom];
  const long count = text.GetUTF16(units, kRoom);
  if (count < 0 || count > 256 || static_cast<unsigned long>(count) > maxLength)
    return false;
  std::string made;
  if (!c->SortKey(reinterpret_cast<const uint16_t*>(units), static_cast<std::size_t>(count), made))
    return false;
  // Both limits apply to the finished key as well as to the text, since a key can be longer than
  // the text it came from.
  if (made.size() > 255 || made.size() > maxLength)
    return false;
  key = std::move(made);
  return true;
}

bool CollateContains(const CString& needle, const CString& haystack, bool caseSensitive) {
  if (needle.IsEmpty() || haystack.IsEmpty())
    return false;
  LanguageState& s = State();
  Collator* c = SearchCollator(s.containsCollator, s.containsTried);
  if (c == nullptr)
    return haystack.Contains(needle, caseSensitive);
  // Both -1 (no match) and -2 (failure) count as not contained. The framework's search is used
  // only when there is no collator.
  return CollateFind(*c, needle, haystack, caseSensitive) >= 0;
}

bool CollateStartsWith(const CString& prefix, const CString& text, bool caseSensitive) {
  if (prefix.IsEmpty() || text.IsEmpty())
    return false;
  LanguageState& s = State();
  Collator* c = SearchCollator(s.prefixCollator, s.prefixTried);
  if (c == nullptr)
    return text.StartsWith(prefix, caseSensitive);
  // The first match must lie at index 0. With prefix "an", "Anna" gives 0 when case is ignored,
  // while "Joan" gives 2 and is refused.
  return CollateFind(*c, prefix, text, caseSensitive) == 0;
}

} // namespace KelvraUI
