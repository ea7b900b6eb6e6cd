//===- core/metadata/RightsDisplayRules.cpp - Display rules of rights codes ===//
//
// The coded values of news and rights metadata as localised words: the
// urgency, the copyright status, the IPTC digital source type and the
// three PLUS licensing codes. Controlled-vocabulary values are whole URIs
// (the standard's vocabulary base followed by the code); a bare code is
// not recognised.
//
//===----------------------------------------------------------------------===//
#include "core/metadata/DisplayRules.h"
#include "core/metadata/Metadata.h"

namespace KelvraCore {
namespace display {
namespace {

// The vocabulary bases that IPTC and PLUS publish.
constexpr std::string_view kDigitalSourceTypeBase =
    "http://cv.iptc.org/newscodes/digitalsourcetype/";
// Ends in a slash, so a code such as MR-NON follows it directly. The three PLUS vocabularies below
// share it, and each tells its own codes apart by their table of words.
constexpr std::string_view kPLUSVocabularyBase = "http://ns.useplus.org/ldf/vocab/";

// The fallback of the four vocabularies that have a URI base. An absent value and an unrecognised
// one therefore look the same to the user.
const char kSelectValue[] = "$$$/Kelvra/Metadata/ComboItems/SelectValue=(Select Value)";

// Pairs a code, written without its base, with the localised-string key that stands for it. The
// part of the key after "=" is the default wording.
struct RightsDisplayRulesCodeWord {
  const char* code;
  const char* key;
};

// The data that turns the one shared rule function into a rule for a particular property. The rule
// tables hold plain pointers to these objects, so they must live as long as the tables; here they
// are namespace-scope constants. The initialisers below are positional, so the order of the fields
// must not change without them.
struct RightsDisplayRulesVocabulary {
  std::string_view base; // before each code; empty for plain codes
  const RightsDisplayRulesCodeWord* words;
  std::size_t count;
  // One flag governs both the base and the code; they cannot be compared differently.
  bool caseSensitive;
  const char* fallback; // a key, or null for the stored text
  const char* emptyKey; // the key for an empty or absent value, or null for the fallback
};

// Gets the stored text through TextRule, checks that it begins with the vocabulary's base, and
// looks up the rest in the word list from front to back. The result is the key string as it
// stands; it is not converted to words here.
Tarvo::CString RightsDisplayRulesVocabularyRule(const RuleInput& in, const void* arg) {
  // The cast is unchecked: whoever registers this rule must pass the address of a
  // RightsDisplayRulesVocabulary, as AddRightsRules does.
  const RightsDisplayRulesVocabulary& v = *static_cast<const RightsDisplayRulesVocabulary*>(arg);
  const Tarvo::CString value = TextRule(in);
  // Tested before the lookup so that absence can have its own word. Without an emptyKey, an empty
  // value matches no code and ends at the fallback, as an absent "Marked" does with "Unknown".
  if (value.IsEmpty() && v.emptyKey)
    return Tarvo::CString(v.emptyKey);
  const std::string_view bytes = Bytes(value);
  // The size test also ensures that the substr below does not start past the end of the text. An
  // empty base passes for every value, which leaves the whole text as the code.
  if (bytes.size() >= v.base.size() &&
      EqualASCII(bytes.substr(0, v.base.size()), v.base, v.caseSensitive)) {
    // The PLUS base followed by "MR-NAP" leaves "MR-NAP", which finds "Not Applicable". A bare
    // "MR-NAP" is shorter than the base, skips the lookup and gets "(Select Value)".
    const std::string_view code = bytes.substr(v.base.size());
    for (std::size_t i = 0; i < v.count; ++i) {
      if (EqualASCII(code, v.words[i].code, v.caseSensitive))
        return Tarvo::CString(v.words[i].key);
    }
  }
  // Reached by a wrong base and by an unknown code alike.
  return v.fallback ? Tarvo::CString(v.fallback) : value;
}

// Just three levels have words. A stored "3" matches none of them, and since kUrgency has no
// fallback, it is shown as "3".
const RightsDisplayRulesCodeWord kUrgencyWords[] = {
    {"1", "$$$/Kelvra/Metadata/Urgency/High=High"},
    {"5", "$$$/Kelvra/Metadata/Urgency/Normal=Normal"},
    {"8", "$$$/Kelvra/Metadata/Urgency/Low=Low"},
};
// The single vocabulary with a null fallback, and the single one with an emptyKey: unknown numbers
// stay visible, while an absent urgency reads "None".
const RightsDisplayRulesVocabulary kUrgency = {{},   kUrgencyWords, std::size(kUrgencyWords),
                             true, nullptr,       "$$$/Kelvra/Metadata/Urgency/None=None"};

const RightsDisplayRulesCodeWord kMarkedWords[] = {
    {"True", "$$$/Kelvra/Metadata/Marked/Copyrighted=Copyrighted"},
    {"False", "$$$/Kelvra/Metadata/Marked/Public=Public Domain"},
};
const RightsDisplayRulesVocabulary kMarked = {{},
                            kMarkedWords,
                            std::size(kMarkedWords),
                            false,
                            "$$$/Kelvra/Metadata/Marked/Unknown=Unknown",
                            nullptr};

// The spelling of a code matters here but its capitals do not, because the vocabulary compares
// without regard to case.
const RightsDisplayRulesCodeWord kDigitalSourceTypeWords[] = {
    {"digitalCapture", "$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/digitalCapture="
                       "Original digital capture of a real life scene"},
    {"negativeFilm", "$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/negativeFilm="
                     "Digitised from a negative on film"},
    {"positiveFilm", "$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/positiveFilm="
                     "Digitised from a positive on film"},
    {"print", "$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/print="
              "Digitised from a print on non-transparent medium"},
    {"softwareImage",
     "$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/softwareImage=Created by software"},
};
const RightsDisplayRulesVocabulary kDigitalSourceType = {kDigitalSourceTypeBase,
                                       kDigitalSourceTypeWords,
                                       std::size(kDigitalSourceTypeWords),
                                       false,
                                       kSelectValue,
                                       nullptr};

// Each age from 15 to 24 has its own code, while AG-U14 and AG-A25 are the open ends. The codes
// are distinct, so the order of the rows does not affect the result.
const RightsDisplayRulesCodeWord kMinorModelAgeWords[] = {
    {"AG-UNK", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/AgeUnknown=Age Unknown"},
    {"AG-A25", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age25OrOver=Age 25 Or Over"},
    {"AG-A24", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age24=Age 24"},
    {"AG-A23", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age23=Age 23"},
    {"AG-A22", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age22=Age 22"},
    {"AG-A21", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age21=Age 21"},
    {"AG-A20", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age20=Age 20"},
    {"AG-A19", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age19=Age 19"},
    {"AG-A18", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age18=Age 18"},
    {"AG-A17", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age17=Age 17"},
    {"AG-A16", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age16=Age 16"},
    {"AG-A15", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age15=Age 15"},
    {"AG-U14", "$$$/Kelvra/Metadata/MinorModelAgeDisclosure/Age14OrUnder=Age 14 Or Under"},
};
// Case-sensitive, unlike the two release vocabularies on the same base. A value ending in
// "ag-a18", or one whose base differs in case, gets "(Select Value)".
const RightsDisplayRulesVocabulary kMinorModelAge = {kPLUSVocabularyBase,
                                   kMinorModelAgeWords,
                                   std::size(kMinorModelAgeWords),
                                   true,
                                   kSelectValue,
                                   nullptr};

// "None" is a stored code of its own, PR-NON; a property that is absent gets "(Select Value)"
// instead.
const RightsDisplayRulesCodeWord kPropertyReleaseWords[] = {
    {"PR-NON", "$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/None=None"},
    {"PR-NAP", "$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/NotApplicable=Not Applicable"},
    {"PR-UPR", "$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/UnlimitedPropertyReleases="
               "Unlimited Property Releases"},
    {"PR-LPR", "$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/"
               "LimitedOrIncompletePropertyReleases=Limited or Incomplete Property Releases"},
};
// The count comes from std::size, so a row added to the word list is found without another change.
const RightsDisplayRulesVocabulary kPropertyRelease = {kPLUSVocabularyBase,
                                     kPropertyReleaseWords,
                                     std::size(kPropertyReleaseWords),
                                     false,
                                     kSelectValue,
                                     nullptr};

const RightsDisplayRulesCodeWord kModelReleaseWords[] = {
    {"MR-NON", "$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/None=None"},
    {"MR-NAP", "$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/NotApplicable=Not Applicable"},
    {"MR-UMR", "$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/UnlimitedModelReleases="
               "Unlimited Model Releases"},
    {"MR-LMR", "$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/"
               "LimitedOrIncompleteModelReleases=Limited or Incomplete Model Releases"},
};
// Each vocabulary takes its own word list, so a PR- code stored in the model release property is
// not recognised.
const RightsDisplayRulesVocabulary kModelRelease = {kPLUSVocabularyBase,
                                  kModelReleaseWords,
                                  std::size(kModelReleaseWords),
                                  false,
                                  kSelectValue,
                                  nullptr};

} // namespace

// Appends one rule per property to the list of its namespace group, each carrying the address of
// its vocabulary as the argument. Nothing checks for existing entries, so a second call on the
// same tables would add every rule again.
void AddRightsRules(RuleTables& t) {
  t.properties[kRulesTessaline].push_back({"Urgency", RightsDisplayRulesVocabularyRule, &kUrgency});
  t.properties[kRulesXMPRights].push_back({"Marked", RightsDisplayRulesVocabularyRule, &kMarked});
  t.properties[kRulesIPTCExt].push_back({"DigitalSourceType", RightsDisplayRulesVocabularyRule, &kDigitalSourceType});
  // The three PLUS rules go into one list and are told apart by property name.
  t.properties[kRulesPLUS].push_back({"MinorModelAgeDisclosure", RightsDisplayRulesVocabularyRule, &kMinorModelAge});
  t.properties[kRulesPLUS].push_back({"PropertyReleaseStatus", RightsDisplayRulesVocabularyRule, &kPropertyRelease});
  t.properties[kRulesPLUS].push_back({"ModelReleaseStatus", RightsDisplayRulesVocabularyRule, &kModelRelease});
}

} // namespace display
} // namespace KelvraCore
