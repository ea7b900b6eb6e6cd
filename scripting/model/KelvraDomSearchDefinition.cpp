//===- scripting/model/KelvraDomSearchDefinition.cpp - What can be searched ===//

#include "scripting/model/KelvraDomSearchDefinition.h"

#include <vector>

#include "core/query/SearchSpecification.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;
using Tarvo::CString;

namespace {

constexpr uint32_t kDefinitionRW = 0x10062;

#define KELVRA_PAIR_TABLE(name)                                                                                       \
  const NbCore::LivePropertyInfo name[] = {                                                                           \
      {"valueName", MemberID("vnam"), kDefinitionRW, "String"},                                                                 \
      {"displayName", MemberID("dnam"), kDefinitionRW, "String"},                                                               \
      {nullptr, 0, 0, nullptr},                                                                                       \
  };
KELVRA_PAIR_TABLE(kOperandMembers)
KELVRA_PAIR_TABLE(kRankMembers)
KELVRA_PAIR_TABLE(kScopeMembers)
KELVRA_PAIR_TABLE(kQuickSearchItemMembers)
#undef KELVRA_PAIR_TABLE

const NbCore::LivePropertyInfo kCriteriaMembers[] = {
    {"operands", MemberID("ops "), kDefinitionRW, "Array"},
    {"operandType", MemberID("optp"), kDefinitionRW, "String"},
    {"operatorTypesToDisable", MemberID("otda"), kDefinitionRW, "Array"},
    {"searchField", MemberID("scfl"), kDefinitionRW, "String"},
    {"searchFieldDisplay", MemberID("scfd"), kDefinitionRW, "String"},
    {"searchFieldSort", MemberID("srt "), kDefinitionRW, "Boolean"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kDefinitionMembers[] = {
    {"criteriaList", MemberID("ctls"), kDefinitionRW, "Array"},
    {"defaultResultsLimit", MemberID("dfrl"), kDefinitionRW, "Number"},
    {"ranks", MemberID("rnks"), kDefinitionRW, "Array"},
    {"scopeSpecifiers", MemberID("scps"), kDefinitionRW, "Array"},
    {"quickSearchMenuItems", MemberID("qsmi"), kDefinitionRW, "Array"},
    {nullptr, 0, 0, nullptr},
};

const char* const kOperandTypes[] = {"string", "integer", "float", "signedInteger", "bytes", "date", "boolean"};

Array DefinitionItems(const Variant& value) {
  Array items;
  value.getArray(items);
  return items;
}

/// Appends the pairs of the T instances of value's array.
template <class T>
void AppendPairs(const Variant& value, std::vector<CString>& names, std::vector<CString>& displays) {
  const Array items = DefinitionItems(value);
  for (uint32_t i = 0; i < items.length(); ++i) {
    if (const auto* pair = dynamic_cast<const T*>(items[i].getLiveObject())) {
      names.push_back(pair->GetValueName());
      displays.push_back(pair->GetDisplayName());
    }
  }
}

/// A new array of one new T per pair.
template <class T>
Variant PairsArray(const std::vector<CString>& names, const std::vector<CString>& displays) {
  Array items;
  for (std::size_t i = 0; i < names.size() && i < displays.size(); ++i) {
    auto* pair = new T(names[i], displays[i]);
    AppendLiveObject(items, pair);
    pair->release();
  }
  Variant out;
  out.setArray(items);
  return out;
}

void SetOperandType(const Variant& value, int32_t& code) {
  const std::string word = ScriptValueText(value).UTF8String();
  for (int32_t i = 0; i < 7; ++i) {
    if (word == kOperandTypes[i]) {
      code = i;
      return;
    }
  }
}

} // namespace

// Pairs ---------------------------------------------------------------------------------------

KelvraDomSearchPair::KelvraDomSearchPair(const char* className, const NbCore::LivePropertyInfo* table,
                                         const CString& value, const CString& display)
    : ScriptClass(className, table), fValue(value), fDisplay(display) {}

int32_t KelvraDomSearchPair::initialize(const Array& arguments, NbCore::Error*) {
  if (arguments.length() < 2) {
    return kScriptBadArguments;
  }
  fValue = VariantToCString(arguments[0]);
  fDisplay = VariantToCString(arguments[1]);
  return 0;
}

int32_t KelvraDomSearchPair::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("vnam"): result.setString(ToNbString(fValue)); return 0;
  case MemberID("dnam"): result.setString(ToNbString(fDisplay)); return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomSearchPair::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("vnam"): fValue = ScriptValueText(value); return 0;
  case MemberID("dnam"): fDisplay = ScriptValueText(value); return 0;
  default: return kNotServed;
  }
}

KelvraDomSearchOperand::KelvraDomSearchOperand(const CString& value, const CString& display)
    : KelvraDomSearchPair("Operand", kOperandMembers, value, display) {}
KelvraDomSearchRank::KelvraDomSearchRank(const CString& value, const CString& display)
    : KelvraDomSearchPair("Rank", kRankMembers, value, display) {}
KelvraDomSearchScope::KelvraDomSearchScope(const CString& value, const CString& display)
    : KelvraDomSearchPair("Scope", kScopeMembers, value, display) {}
KelvraDomSearchQuickSearchItem::KelvraDomSearchQuickSearchItem(const CString& value, const CString& display)
    : KelvraDomSearchPair("QuickSearchItem", kQuickSearchItemMembers, value, display) {}

// Criteria ------------------------------------------------------------------------------------

KelvraDomSearchCriteria::KelvraDomSearchCriteria() : ScriptClass("SearchCriteria", kCriteriaMembers) {}

KelvraDomSearchCriteria::KelvraDomSearchCriteria(const KelvraCore::SearchCriteria& criteria)
    : ScriptClass("SearchCriteria", kCriteriaMembers), fCriteria(criteria) {}

int32_t KelvraDomSearchCriteria::initialize(const Array& arguments, NbCore::Error*) {
  const uint32_t count = arguments.length();
  if (count < 2) {
    return kScriptBadArguments;
  }
  fCriteria.searchField = ScriptValueText(arguments[0]);
  SetOperandType(arguments[1], fCriteria.operandType);
  if (count >= 3) {
    fCriteria.searchFieldDisplay = ScriptValueText(arguments[2]);
  }
  if (count >= 4) {
    AppendPairs<KelvraDomSearchOperand>(arguments[3], fCriteria.operandValues, fCriteria.operandDisplayTexts);
  }
  return 0;
}

int32_t KelvraDomSearchCriteria::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("ops "):
    result = PairsArray<KelvraDomSearchOperand>(fCriteria.operandValues, fCriteria.operandDisplayTexts);
    return 0;
  case MemberID("optp"): {
    const int32_t code = fCriteria.operandType;
    result.setString(NbCore::String(code >= 0 && code < 7 ? kOperandTypes[code] : kOperandTypes[0]));
    return 0;
  }
  case MemberID("otda"): {
    Array words;
    for (int32_t code : fCriteria.operatorTypesToDisable) {
      AppendString(words, ToNbString(KelvraCore::SearchCondition::OperatorName(code)));
    }
    result.setArray(words);
    return 0;
  }
  case MemberID("scfl"): result.setString(ToNbString(fCriteria.searchField)); return 0;
  case MemberID("scfd"): result.setString(ToNbString(fCriteria.searchFieldDisplay)); return 0;
  case MemberID("srt "): result.setBool(fCriteria.searchFieldSort); return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomSearchCriteria::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("ops "):
    AppendPairs<KelvraDomSearchOperand>(value, fCriteria.operandValues, fCriteria.operandDisplayTexts);
    return 0;
  case MemberID("optp"): SetOperandType(value, fCriteria.operandType); return 0;
  case MemberID("otda"): {
    const Array items = DefinitionItems(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      int32_t code = 0;
      if (KelvraCore::SearchCondition::OperatorFromName(ScriptValueText(items[i]), code)) {
        fCriteria.operatorTypesToDisable.push_back(code);
      }
    }
    return 0;
  }
  case MemberID("scfl"): fCriteria.searchField = ScriptValueText(value); return 0;
  case MemberID("scfd"): fCriteria.searchFieldDisplay = ScriptValueText(value); return 0;
  case MemberID("srt "): fCriteria.searchFieldSort = value.getBool(); return 0;
  default: return kNotServed;
  }
}

// Definition ----------------------------------------------------------------------------------

KelvraDomSearchDefinition::KelvraDomSearchDefinition() : ScriptClass("SearchDefinition", kDefinitionMembers) {}

int32_t KelvraDomSearchDefinition::initialize(const Array& arguments, NbCore::Error*) {
  if (arguments.length() < 4) {
    return kScriptBadArguments;
  }
  PutMember(MemberID("ctls"), arguments[0]);
  fDefinition.defaultResultsLimit = arguments[1].getInteger();
  AppendPairs<KelvraDomSearchRank>(arguments[2], fDefinition.rankNames, fDefinition.rankDisplayTexts);
  AppendPairs<KelvraDomSearchScope>(arguments[3], fDefinition.scopeNames, fDefinition.scopeDisplayTexts);
  return 0;
}

int32_t KelvraDomSearchDefinition::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("ctls"): {
    Array items;
    for (const KelvraCore::SearchCriteria& criteria : fDefinition.criteriaList) {
      auto* made = new KelvraDomSearchCriteria(criteria);
      AppendLiveObject(items, made);
      made->release();
    }
    result.setArray(items);
    return 0;
  }
  case MemberID("dfrl"): result.setInteger(fDefinition.defaultResultsLimit); return 0;
  case MemberID("rnks"):
    result = PairsArray<KelvraDomSearchRank>(fDefinition.rankNames, fDefinition.rankDisplayTexts);
    return 0;
  case MemberID("scps"):
    result = PairsArray<KelvraDomSearchScope>(fDefinition.scopeNames, fDefinition.scopeDisplayTexts);
    return 0;
  case MemberID("qsmi"):
    result = PairsArray<KelvraDomSearchQuickSearchItem>(fDefinition.quickSearchItemNames,
                                                        fDefinition.quickSearchItemDisplayTexts);
    return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomSearchDefinition::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("ctls"): {
    const Array items = DefinitionItems(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      if (const auto* criteria = dynamic_cast<const KelvraDomSearchCriteria*>(items[i].getLiveObject())) {
        fDefinition.criteriaList.push_back(criteria->GetCriteria());
      }
    }
    return 0;
  }
  case MemberID("dfrl"): fDefinition.defaultResultsLimit = value.getInteger(); return 0;
  case MemberID("rnks"):
    AppendPairs<KelvraDomSearchRank>(value, fDefinition.rankNames, fDefinition.rankDisplayTexts);
    return 0;
  case MemberID("scps"):
    AppendPairs<KelvraDomSearchScope>(value, fDefinition.scopeNames, fDefinition.scopeDisplayTexts);
    return 0;
  case MemberID("qsmi"):
    AppendPairs<KelvraDomSearchQuickSearchItem>(value, fDefinition.quickSearchItemNames,
                                                fDefinition.quickSearchItemDisplayTexts);
    return 0;
  default: return kNotServed;
  }
}

} // namespace KelvraScripting
