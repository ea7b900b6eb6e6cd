//===- application/metadatapanel/MetadataChoices.cpp ----------------------===//
#include "application/metadatapanel/MetadataChoices.h"

#include <map>
#include <memory>
#include <string>

#include "application/browser/MenuElements.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Keeps the fixed vocabularies behind the pick-list fields and turns one of them into a pop-up
// menu. Each list is built once through Make, on first request, and stays unchanged for the run.
// GetChoiceList picks a list by namespace and property, FillChoiceMenu turns its entries into menu
// items, and GetChoicePopupMenu does that on a single menu shared by all fields.
constexpr const char kPlusVocabulary[] = "http://ns.useplus.org/ldf/vocab/";
// Ends in a slash because Make joins scheme and code with nothing between them.
constexpr const char kSourceTypeScheme[] = "http://cv.iptc.org/newscodes/digitalsourcetype/";
// First entry of every list except Marked; it is paired with the stored value "", so choosing it
// stands for no code.
constexpr const char kSelectValue[] = "$$$/Kelvra/Metadata/ComboItems/SelectValue=(Select Value)";

// One literal row of a vocabulary before Make converts it; label and code must not be null, while
// scheme may be.
struct Entry {
  const char* label;
  const char* scheme; // null: the code is the stored value itself
  const char* code;
};

// Keeps the order of the rows, which becomes the menu order. A null scheme adds nothing, so "True"
// is stored as "True", while "PR-NON" is stored behind the whole PLUS prefix.
MetadataChoiceList Make(std::initializer_list<Entry> entries) {
  MetadataChoiceList list;
  for (const Entry& e : entries)
    list.emplace_back(CString(e.label),
                      CString::FromUTF8(std::string(e.scheme ? e.scheme : "") + e.code));
  return list;
}

// Has no "(Select Value)" row: here "Unknown" is the entry that stores "", so an empty current
// value checks it.
const MetadataChoiceList& Marked() {
  static const MetadataChoiceList list =
      Make({{"$$$/Kelvra/Metadata/Marked/Copyrighted=Copyrighted", nullptr, "True"},
            {"$$$/Kelvra/Metadata/Marked/Public=Public Domain", nullptr, "False"},
            {"$$$/Kelvra/Metadata/Marked/Unknown=Unknown", nullptr, ""}});
  return list;
}

// Fourteen entries: the select row, unknown, 25 or over, the ten single ages 24 down to 15, and 14
// or under.
const MetadataChoiceList& MinorAge() {
  static const MetadataChoiceList list = [] {
    MetadataChoiceList l = Make({{kSelectValue, nullptr, ""},
                                 {"$$$/Kelvra/Metadata/ComboItems/MinorModelAgeDisclosure/"
                                  "AgeUnknown=Age Unknown",
                                  kPlusVocabulary, "AG-UNK"},
                                 {"$$$/Kelvra/Metadata/ComboItems/MinorModelAgeDisclosure/"
                                  "Age25OrOver=Age 25 Or Over",
                                  kPlusVocabulary, "AG-A25"}});
    // Only the number differs between these rows, so they are generated: age 24 gives a key ending
    // in "Age24=Age 24" and a code "AG-A24".
    for (int age = 24; age >= 15; --age) {
      const std::string n = std::to_string(age);
      const std::string key =
          "$$$/Kelvra/Metadata/ComboItems/MinorModelAgeDisclosure/Age" + n + "=Age " + n;
      l.emplace_back(CString::FromUTF8(key),
                     CString::FromUTF8(std::string(kPlusVocabulary) + "AG-A" + n));
    }
    // Stands outside the loop because its code is "AG-U14", not the "AG-A" form of the single
    // ages.
    l.emplace_back(CString("$$$/Kelvra/Metadata/ComboItems/MinorModelAgeDisclosure/"
                           "Age14OrUnder=Age 14 Or Under"),
                   CString::FromUTF8(std::string(kPlusVocabulary) + "AG-U14"));
    return l;
  }();
  return list;
}

const MetadataChoiceList& PropertyRelease() {
  static const MetadataChoiceList list = Make(
      {{kSelectValue, nullptr, ""},
       {"$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/None=None", kPlusVocabulary,
        "PR-NON"},
       {"$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/NotApplicable=Not Applicable",
        kPlusVocabulary, "PR-NAP"},
       {"$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/UnlimitedPropertyReleases="
        "Unlimited Property Releases",
        kPlusVocabulary, "PR-UPR"},
       {"$$$/Kelvra/Metadata/ComboItems/PropertyReleaseStatus/LimitedOrIncompletePropertyReleases="
        "Limited or Incomplete Property Releases",
        kPlusVocabulary, "PR-LPR"}});
  return list;
}

// Parallels PropertyRelease, but with "MR-" codes, so the two lists cannot share entries.
const MetadataChoiceList& ModelRelease() {
  static const MetadataChoiceList list = Make(
      {{kSelectValue, nullptr, ""},
       {"$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/None=None", kPlusVocabulary, "MR-NON"},
       {"$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/NotApplicable=Not Applicable",
        kPlusVocabulary, "MR-NAP"},
       {"$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/UnlimitedModelReleases="
        "Unlimited Model Releases",
        kPlusVocabulary, "MR-UMR"},
       {"$$$/Kelvra/Metadata/ComboItems/ModelReleaseStatus/LimitedOrIncompleteModelReleases="
        "Limited or Incomplete Model Releases",
        kPlusVocabulary, "MR-LMR"}});
  return list;
}

// Serves both licensor telephone properties; the codes are lower-case words and are stored behind
// the PLUS prefix too.
const MetadataChoiceList& TelephoneType() {
  static const MetadataChoiceList list =
      Make({{kSelectValue, nullptr, ""},
            {"$$$/Kelvra/Metadata/ComboItems/LicensorTelephoneType/work=work", kPlusVocabulary,
             "work"},
            {"$$$/Kelvra/Metadata/ComboItems/LicensorTelephoneType/cell=cell", kPlusVocabulary,
             "cell"},
            {"$$$/Kelvra/Metadata/ComboItems/LicensorTelephoneType/fax=fax", kPlusVocabulary,
             "fax"},
            {"$$$/Kelvra/Metadata/ComboItems/LicensorTelephoneType/home=home", kPlusVocabulary,
             "home"},
            {"$$$/Kelvra/Metadata/ComboItems/LicensorTelephoneType/pager=pager",
             kPlusVocabulary, "pager"}});
  return list;
}

const MetadataChoiceList& SourceType() {
  static const MetadataChoiceList list = Make(
      {{kSelectValue, nullptr, ""},
       {"$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/digitalCapture=Original digital "
        "capture of a real life scene",
        kSourceTypeScheme, "digitalCapture"},
       {"$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/negativeFilm=Digitised from a "
        "negative on film",
        kSourceTypeScheme, "negativeFilm"},
       {"$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/positiveFilm=Digitised from a "
        "positive on film",
        kSourceTypeScheme, "positiveFilm"},
       {"$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/print=Digitised from a print on "
        "non-transparent medium",
        kSourceTypeScheme, "print"},
       {"$$$/Kelvra/Metadata/ComboItems/DigitalSourceType/softwareImage=Created by software",
        kSourceTypeScheme, "softwareImage"}});
  return list;
}

// Converts a copy, so the key in the shared static list stays a key whatever the conversion does
// to its string.
CString Localized(const CString& key) {
  CString text = key;
  return text.ConvertZString();
}

} // namespace

// Compares the exact texts, case included. The answer refers to a static list, so it stays valid,
// also for an unlisted property, which gets the shared empty one.
const MetadataChoiceList& GetChoiceList(const CString& ns, const CString& property) {
  static const MetadataChoiceList none;
  const std::string uri = ns.UTF8String(), name = property.UTF8String();
  if (uri == kXMP_NS_XMP_Rights && name == "Marked")
    return Marked();
  if (uri == kXMP_NS_PLUS) {
    if (name == "MinorModelAgeDisclosure")
      return MinorAge();
    if (name == "PropertyReleaseStatus")
      return PropertyRelease();
    if (name == "ModelReleaseStatus")
      return ModelRelease();
    if (name == "LicensorTelephoneType1" || name == "LicensorTelephoneType2")
      return TelephoneType();
  }
  if (uri == kXMP_NS_IPTCExt && name == "DigitalSourceType")
    return SourceType();
  return none;
}

// The prefix keeps the id from being empty when the stored value is "": that entry gets "value:",
// and "True" gets "value:True".
Tarvo::CItemID ChoiceItemID(const CString& storedValue) {
  return Tarvo::CItemID(("value:" + storedValue.UTF8String()).c_str());
}

PComboboxContextMenu::PComboboxContextMenu()
    : Tarvo::CMenu(CString(), Tarvo::CMenuID("Kelvra/ContextMenu/Combobox"), Tarvo::CItemFlags(16)) {}

// When no entry equals current, for instance a value written by another program, no item is
// checked.
bool FillChoiceMenu(Tarvo::CMenu& menu, const CString& ns, const CString& property,
                    const CString& current) {
  // The shared menu still holds the items of the field it was last filled for.
  menu.DisposeAll();
  try {
    StContextualMenuFactory factory(&menu);
    bool checked = false;
    for (const MetadataChoice& entry : GetChoiceList(ns, property)) {
      // Only the first match is checked, even if two entries stored the same value.
      const bool isCurrent = !checked && entry.second == current;
      checked = checked || isCurrent;
      factory.AddCommand(Localized(entry.first), ChoiceItemID(entry.second), false, true,
                         Tarvo::CItemFlags(isCurrent ? 15 : 7));
    }
    return true;
  } catch (...) {
    // Drops the items added before the failure, so no partial vocabulary is offered.
    menu.DisposeAll();
    return false;
  }
}

// The static pointer owns the menu, so callers must not delete it, and each call replaces the
// items of the previous one. After a failed fill the menu comes back empty, not null.
PComboboxContextMenu* GetChoicePopupMenu(const CString& ns, const CString& property,
                                         const CString& current) {
  static std::unique_ptr<PComboboxContextMenu> menu;
  if (!menu)
    menu = std::make_unique<PComboboxContextMenu>();
  FillChoiceMenu(*menu, ns, property, current);
  return menu.get();
}

} // namespace KelvraUI
