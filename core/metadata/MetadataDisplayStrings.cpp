//===- core/metadata/MetadataDisplayStrings.cpp - Display text of metadata ===//
//
// The dispatch, its rule tables and the generic rules (dates, lists,
// language texts, contact fields). The coded and numeric rules live in the
// camera, rights and file rule files.
//
//===----------------------------------------------------------------------===//
#include "core/metadata/MetadataDisplayStrings.h"

#include <algorithm>
#include <cstring>

#include "core/metadata/CameraValues.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/DisplayRules.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"

namespace KelvraCore {
namespace display {

// Text helpers ---------------------------------------------------------------------

Tarvo::CString Localize(const char* key) {
  Tarvo::CString text(key);
  return text.ConvertZString();
}

Tarvo::CString FillTemplate(const char* key, const Tarvo::CString& p0) {
  Tarvo::CString text = Localize(key);
  // The text is localised first and filled afterwards, so the localised template decides where the
  // value stands.
  text.ReplaceHatParam(0, p0);
  return text;
}

Tarvo::CString FillTemplate(const char* key, const Tarvo::CString& p0, const Tarvo::CString& p1) {
  Tarvo::CString text = Localize(key);
  text.ReplaceHatParam(0, p0);
  text.ReplaceHatParam(1, p1);
  return text;
}

namespace {

// Bytes outside A-Z, including the bytes of multi-byte UTF-8 characters, pass unchanged. 'A' (65)
// becomes 97, 'a'.
inline unsigned char FoldASCII(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// strcmp, or with A-Z folded.
int CompareNames(const char* a, const char* b, bool caseSensitive) {
  // Compared as unsigned bytes, as strcmp does, so bytes from 0x80 up sort after ASCII whether or
  // not char is signed. Sorting and searching the tables both rely on this one order.
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    const unsigned char cx = caseSensitive ? *x : FoldASCII(*x);
    const unsigned char cy = caseSensitive ? *y : FoldASCII(*y);
    // The terminator takes part in the comparison: "Key" against "Keywords" meets 0 against 'w'
    // and gives -1. Past this test both bytes are equal, so one check for 0 ends both names.
    if (cx != cy)
      return cx < cy ? -1 : 1;
    if (cx == 0)
      return 0;
  }
}

} // namespace

bool EqualASCII(std::string_view a, std::string_view b, bool caseSensitive) {
  // Folding never changes a length, so different sizes can never match, and the loop below may
  // index both texts with one counter.
  if (a.size() != b.size())
    return false;
  if (caseSensitive)
    return a == b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldASCII(static_cast<unsigned char>(a[i])) != FoldASCII(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Generic rules ----------------------------------------------------------------------

Tarvo::CString TextRule(const RuleInput& in, const void*) {
  try {
    return in.metadata->GetProperty(in.ns, in.property);
  } catch (const XMP_Error&) {
    // A path the library will not read (for instance "a[") holds nothing.
    return Tarvo::CString();
  }
}

Tarvo::CString ListValue(const boost::shared_ptr<Metadata>& metadata, const char* ns,
                         const char* property, const Tarvo::CString& separator) {
  return GetArrayDisplayString(metadata, ns, property, separator);
}

namespace {

// The list separators of the namespace table, one per group of list
// properties, made and localised once.
enum SeparatorGroup : int {
  // The enumerators index both kGroups and the separator array, and kSeparatorGroupCount must stay
  // last because it sizes both.
  kKeywordsSeparator, // tessaline "Keywords"
  kIPTCCoreSeparator, // Iptc4xmpCore "Scene", "SubjectCode"
  kIPTCExtSeparator,  // the Iptc4xmpExt lists
  kPLUSSeparator,     // the plus lists
  kAuthorsSeparator,  // xmp "Authors"
  kSeparatorGroupCount,
};

const Tarvo::CString& LocalizedSeparator(int group) {
  // A function-local static is initialised once, even when several threads arrive together. The
  // separators therefore keep the localisation in force at the first call.
  static const Tarvo::CString* const separators = [] {
    static Tarvo::CString made[kSeparatorGroupCount];
    for (int i = 0; i < kSeparatorGroupCount; ++i) {
      // "Authors" has a key of its own, one letter apart from the key the other groups share; both
      // carry ";" after the equals sign.
      made[i] = Tarvo::CString(i == kAuthorsSeparator ? "$$$/Kelvra/Metadata/KeywordSeparator=;"
                                                      : "$$$/Kelvra/Metadata/KeywordSeperator=;");
      made[i].ConvertZString();
    }
    return made;
  }();
  return separators[group];
}

// A rule's arg is a const void*, so a group number travels as the address of its entry here.
// Static storage keeps these addresses valid as long as the tables. Each entry must equal its own
// index: &kGroups[3] reads back as 3, kPLUSSeparator.
const int kGroups[kSeparatorGroupCount] = {kKeywordsSeparator, kIPTCCoreSeparator,
                                           kIPTCExtSeparator, kPLUSSeparator, kAuthorsSeparator};

// arg: a pointer into kGroups, or null for the default separator.
Tarvo::CString ListRule(const RuleInput& in, const void* arg) {
  if (arg == nullptr)
    return ListValue(in.metadata, in.ns, in.property, Tarvo::CString());
  return ListValue(in.metadata, in.ns, in.property,
                   LocalizedSeparator(*static_cast<const int*>(arg)));
}

// Only the address is used, as a mark that DateRule compares with arg; the value is never read.
const int kCreateDateFallback = 1;

// arg: &kCreateDateFallback for exif "DateTimeDigitized".
Tarvo::CString DateRule(const RuleInput& in, const void* arg) {
  Tarvo::CString result;
  try {
    const SXMPMeta& packet = in.metadata->GetXMP();
    XMP_DateTime date;
    bool found = packet.GetProperty_Date(in.ns, in.property, &date, nullptr);
    // CreateDate stands in only when the property is absent. If it is present but not a readable
    // date, the call above throws and the stored text is shown instead.
    if (!found && arg == &kCreateDateFallback)
      found = packet.GetProperty_Date(kNS_XMP, "CreateDate", &date, nullptr);
    if (found) {
      // When both options are set, kDisplayXMPDates wins over kDisplayDateOnly; with neither, the
      // date is shown with its time.
      const DateTimeStyle style = (in.options & kDisplayXMPDates)   ? XMPText
                                  : (in.options & kDisplayDateOnly) ? DateOnly
                                                                    : DateAndTime;
      result = FormatDateTime(date, style);
    }
  } catch (...) {
    // Not a date the library can read or write: shown as stored below.
  }
  // Reached with an empty result when no date was found, when the library threw, or when the
  // formatter gave nothing. The fallback reads in.property, not CreateDate, so an absent property
  // still ends as "".
  if (result.IsEmpty())
    result = TextRule(in);
  return result;
}

Tarvo::CString LanguageTextRule(const RuleInput& in, const void*) {
  std::string value;
  // With no generic language and "x-default" as the specific one, the library picks the
  // default-language item, or another item of the array when there is none.
  if (in.metadata->GetXMP().GetLocalizedText(in.ns, in.property, "", "x-default", nullptr, &value,
                                             nullptr))
    return Tarvo::CString::FromUTF8(value);
  return Tarvo::CString();
}

Tarvo::CString ContactFieldRule(const RuleInput& in, const void*) {
  std::string value;
  // The contact fields live inside the CreatorContactInfo struct, so in.property names a field of
  // it and in.ns is not used. A top-level lookup of "CiAdrCity" would miss the value.
  if (in.metadata->GetXMP().GetStructField(kNS_IPTCCore, "CreatorContactInfo", kNS_IPTCCore,
                                           in.property, &value, nullptr))
    return Tarvo::CString::FromUTF8(value);
  return Tarvo::CString();
}

Tarvo::CString HistoryRule(const RuleInput& in, const void*) {
  Tarvo::CString text = TextRule(in);
  if (text.NotEmpty()) {
    const unsigned long from[] = {'\t'};
    const unsigned long to[] = {' '};
    // Tabs become spaces before the trim, so that tabs at the ends go as well: a tab, "Opened", a
    // tab and "saved" end as "Opened saved".
    text.ReplaceCharacters(from, to, 1);
    text.TrimBlanks(true, true);
  }
  return text;
}

} // namespace

// The order of the entries is free, since SortedTables sorts each table afterwards. A name may
// appear only once per table: the sort is not stable, so which of two equal names a search finds
// would not be fixed.
void AddGenericRules(RuleTables& t) {
  const void* const keywords = &kGroups[kKeywordsSeparator];
  const void* const iptcCore = &kGroups[kIPTCCoreSeparator];
  const void* const iptcExt = &kGroups[kIPTCExtSeparator];
  const void* const plus = &kGroups[kPLUSSeparator];
  const void* const authors = &kGroups[kAuthorsSeparator];

  for (const char* name : {"CreateDate", "ModifyDate", "MetadataDate"})
    t.properties[kRulesXMP].push_back({name, DateRule, nullptr});
  t.properties[kRulesXMP].push_back({"Authors", ListRule, authors});

  auto& tessaline = t.properties[kRulesTessaline];
  tessaline.push_back({"DateCreated", DateRule, nullptr});
  tessaline.push_back({"Keywords", ListRule, keywords});
  // Not the same as leaving it out: a tessaline property without an entry goes to the list rule at
  // the end of Dispatch.
  tessaline.push_back({"Category", TextRule, nullptr});
  tessaline.push_back({"SupplementalCategories", ListRule, nullptr});
  tessaline.push_back({"History", HistoryRule, nullptr});

  t.properties[kRulesTIFF].push_back({"DateTime", DateRule, nullptr});
  t.properties[kRulesTIFF].push_back({"Copyright", ListRule, nullptr});

  auto& exif = t.properties[kRulesEXIF];
  exif.push_back({"DateTimeOriginal", DateRule, nullptr});
  // The one entry with the fallback mark: a packet with only xmp CreateDate shows that date for
  // DateTimeDigitized.
  exif.push_back({"DateTimeDigitized", DateRule, &kCreateDateFallback});
  exif.push_back({"GPSTimeStamp", DateRule, nullptr});
  exif.push_back({"GPSDateStamp", DateRule, nullptr});
  exif.push_back({"ISOSpeedRatings", ListRule, nullptr});
  exif.push_back({"UserComment", LanguageTextRule, nullptr});

  t.properties[kRulesXMPDM].push_back({"releaseDate", DateRule, nullptr});
  t.properties[kRulesXMPDM].push_back({"shotDate", DateRule, nullptr});

  t.properties[kRulesXMPRights].push_back({"UsageTerms", LanguageTextRule, nullptr});

  for (const char* name : {"CiAdrCity", "CiAdrCtry", "CiAdrPcode", "CiAdrRegion", "CiEmailWork",
                           "CiTelWork", "CiUrlWork", "CiAdrExtadr"})
    t.properties[kRulesIPTCCore].push_back({name, ContactFieldRule, nullptr});
  t.properties[kRulesIPTCCore].push_back({"Scene", ListRule, iptcCore});
  t.properties[kRulesIPTCCore].push_back({"SubjectCode", ListRule, iptcCore});

  // Unlisted properties of this namespace and of plus are shown by TextRule, which gives "" for an
  // array, so a list property needs its entry here to show anything.
  for (const char* name :
       {"OrganisationInImageCode", "OrganisationInImageName", "ModelAge", "PersonInImage"})
    t.properties[kRulesIPTCExt].push_back({name, ListRule, iptcExt});
  t.properties[kRulesIPTCExt].push_back({"Event", LanguageTextRule, nullptr});

  t.properties[kRulesPLUS].push_back({"ModelReleaseID", ListRule, plus});
  t.properties[kRulesPLUS].push_back({"PropertyReleaseID", ListRule, plus});
}

namespace {

// The dispatch -------------------------------------------------------------------------

const char* const kRuleNamespaceURIs[kRuleNamespaceCount] = {
    kNS_XMP,       kNS_Tessaline, kNS_TIFF,    kNS_EXIF, kNS_XMPDM,
    kNS_XMPRights, kNS_IPTCCore,  kNS_IPTCExt, kNS_PLUS, kNS_RawSettings,
};

// Iptc4xmpExt and plus names match without regard to ASCII case. Sorting and searching must both
// take their answer from here, or the binary search would run over a table in another order.
inline bool CaseSensitiveNames(int ns) { return ns != kRulesIPTCExt && ns != kRulesPLUS; }

struct SortedTables {
  RuleTables tables;
  SortedTables() {
    // All four contributors have to finish before the sorts; an entry added later would break the
    // order the binary search needs.
    AddGenericRules(tables);
    AddCameraRules(tables);
    AddRightsRules(tables);
    AddFileRules(tables);
    for (int ns = 0; ns < kRuleNamespaceCount; ++ns) {
      const bool cs = CaseSensitiveNames(ns);
      std::sort(
          tables.properties[ns].begin(), tables.properties[ns].end(),
          [cs](const Rule& a, const Rule& b) { return CompareNames(a.name, b.name, cs) < 0; });
    }
    // Plain strcmp order matches the case-sensitive search Dispatch makes in this table.
    std::sort(tables.keys.begin(), tables.keys.end(),
              [](const Rule& a, const Rule& b) { return std::strcmp(a.name, b.name) < 0; });
  }
};

} // namespace

const RuleTables& GetRuleTables() {
  // Built at the first call, by one thread while others wait, and handed out as const, so later
  // lookups need no lock.
  static const SortedTables sorted;
  return sorted.tables;
}

const char* GetRuleNamespaceURI(int ns) {
  // The index is a kRules number, so kRuleNamespaceURIs must keep the order of those constants. An
  // index out of range, such as the -1 of FindNamespace, gives null.
  return ns >= 0 && ns < kRuleNamespaceCount ? kRuleNamespaceURIs[ns] : nullptr;
}

namespace {

const Rule* MetadataDisplayStringsFind(const std::vector<Rule>& rules, const char* name, bool caseSensitive) {
  auto it = std::lower_bound(rules.begin(), rules.end(), name,
                             [caseSensitive](const Rule& r, const char* n) {
                               return CompareNames(r.name, n, caseSensitive) < 0;
                             });
  // lower_bound gives the first name not less than the one sought, which may be a different name:
  // a search for "Label" among "Keywords" and "Rating" stops at "Rating". Without the second
  // comparison that rule would run.
  if (it != rules.end() && CompareNames(it->name, name, caseSensitive) == 0)
    return &*it;
  return nullptr;
}

int FindNamespace(const char* ns) {
  for (int i = 0; i < kRuleNamespaceCount; ++i) {
    if (std::strcmp(ns, kRuleNamespaceURIs[i]) == 0)
      return i;
  }
  return -1;
}

Tarvo::CString Dispatch(const RuleInput& in) {
  if (in.property == nullptr)
    return Tarvo::CString();
  const RuleTables& tables = GetRuleTables();
  if (in.ns == nullptr || *in.ns == '\0') {
    // An absent or empty namespace means the property is a field key. This branch comes before the
    // metadata test, so the key rules can run with an empty metadata pointer. An unknown key gives
    // "".
    const Rule* rule = MetadataDisplayStringsFind(tables.keys, in.property, true);
    return rule ? rule->run(in, rule->arg) : Tarvo::CString();
  }
  const int ns = FindNamespace(in.ns);
  if (!in.metadata) {
    // Only the node's own rating, label and orientation answer without
    // metadata.
    const bool fromNode = (ns == kRulesXMP && (std::strcmp(in.property, "Rating") == 0 ||
                                               std::strcmp(in.property, "Label") == 0)) ||
                          (ns == kRulesTIFF && std::strcmp(in.property, "Orientation") == 0);
    // The three that pass go on with in.metadata still empty, so their rules must not count on it.
    if (!fromNode)
      return Tarvo::CString();
  }
  if (ns >= 0) {
    // An entry for the exact property comes before the default of its namespace.
    if (const Rule* rule = MetadataDisplayStringsFind(tables.properties[ns], in.property, CaseSensitiveNames(ns)))
      return rule->run(in, rule->arg);
    // These three namespaces default to plain text, so an array without an entry shows as ""
    // rather than joined.
    if (ns == kRulesRawSettings || ns == kRulesIPTCExt || ns == kRulesPLUS)
      return TextRule(in);
  }
  // The default for the other namespaces, including one FindNamespace does not know (-1): the
  // value goes through the list display with an empty separator.
  return ListRule(in, nullptr);
}

} // namespace
} // namespace display

Tarvo::CString GetMetadataDisplayString(const boost::shared_ptr<KelvraNode>& node,
                                        const boost::shared_ptr<Metadata>& metadata, const char* ns,
                                        const char* property, uint32_t options) {
  const display::RuleInput in{node, metadata, ns, property, options};
  Tarvo::CString result = display::Dispatch(in);
  // The conversion covers every rule's result, so a rule that returns a key text still ends as
  // localised text.
  return result.ConvertZString();
}

Tarvo::CString GetMetadataDisplayStringForKey(const boost::shared_ptr<KelvraNode>& node,
                                              const boost::shared_ptr<Metadata>& metadata,
                                              const char* key) {
  // Copies, so that the pointers the rules see cannot change under them.
  const boost::shared_ptr<KelvraNode> nodeCopy = node;
  const boost::shared_ptr<Metadata> metadataCopy = metadata;
  // The null namespace is what sends Dispatch to the key table. With options 0, a date rule that
  // tests them gives date and time.
  return GetMetadataDisplayString(nodeCopy, metadataCopy, nullptr, key, 0);
}

} // namespace KelvraCore
