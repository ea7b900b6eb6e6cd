//===- scripting/model/KelvraDomSearchSpecification.cpp - Search queries -===//

#include "scripting/model/KelvraDomSearchSpecification.h"

#include <list>

#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;
using Tarvo::CString;

namespace {

const NbCore::LivePropertyInfo kConditionMembers[] = {
    {"searchField", MemberID("scfl"), 0x10062, "String"},
    {"operand", MemberID("oprd"), 0x10062, "String"},
    {"operatorType", MemberID("optp"), 0x10062, "String"},
    {"secondaryOperand", MemberID("scop"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kSpecificationMembers[] = {
    {"conditionList", MemberID("cdls"), 0x10062, "Array"},
    {"conjunction", MemberID("conj"), 0x10062, "String"},
    {"maximumResults", MemberID("mxrs"), 0x10062, "Number"},
    {"rankField", MemberID("rkfl"), 0x10062, "String"},
    {"rankOrdering", MemberID("rkor"), 0x10062, "String"},
    {"scopeSpecifiers", MemberID("scsp"), 0x10062, "Array"},
    {"quickSearchItem", MemberID("qsit"), 0x10062, "String"},
    {"quickSearchValue", MemberID("qsiv"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kDetailsMembers[] = {
    {"searchSpecification", MemberID("spec"), 0x10062, "SearchSpecification"},
    {"searchTargetUri", MemberID("turi"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

CString SearchText(const Variant& value) {
  if (value.getType() == Variant::kString) {
    return ToCString(value.getString());
  }
  Variant text = value;
  text.doToString(10);
  return ToCString(text.getString());
}

std::vector<CString> Scopes(const Variant& value) {
  Array items;
  value.getArray(items);
  const std::list<CString> scopes = ArrayToStringList(items);
  return std::vector<CString>(scopes.begin(), scopes.end());
}

/// 0 "and", 1 "or"; false for other words.
bool ConjunctionOf(const CString& word, int32_t& code) {
  const std::string text = word.UTF8String();
  if (text == "and" || text == "or") {
    code = text == "or" ? 1 : 0;
    return true;
  }
  return false;
}

Variant Member(const Variant& object, const char* name) {
  Variant value;
  if (RiReravi::Engine* engine = GetScriptEngine()) {
    engine->getProperty(object, Variant(NbCore::String(name)), value, 0);
  }
  return value;
}

void AppendConditions(const Variant& value, std::vector<KelvraCore::SearchCondition>& list) {
  Array items;
  value.getArray(items);
  for (uint32_t i = 0; i < items.length(); ++i) {
    if (auto* condition = dynamic_cast<KelvraDomSearchCondition*>(items[i].getLiveObject())) {
      list.push_back(condition->GetCondition());
    }
  }
}

} // namespace

// SearchCondition ------------------------------------------------------------------------------

KelvraDomSearchCondition::KelvraDomSearchCondition() : ScriptClass("SearchCondition", kConditionMembers) {}

KelvraDomSearchCondition::KelvraDomSearchCondition(const KelvraCore::SearchCondition& condition)
    : ScriptClass("SearchCondition", kConditionMembers), fCondition(condition) {}

KelvraDomSearchCondition::~KelvraDomSearchCondition() = default;

int32_t KelvraDomSearchCondition::initialize(const Array& args, NbCore::Error*) {
  if (args.length() < 3) {
    return kScriptBadArguments;
  }
  fCondition.searchField = VariantToCString(args[0]);
  KelvraCore::SearchCondition::OperatorFromName(SearchText(args[1]), fCondition.operatorType);
  fCondition.operand = VariantToCString(args[2]);
  if (args.length() >= 4) {
    fCondition.secondaryOperand = VariantToCString(args[3]);
  }
  return 0;
}

int32_t KelvraDomSearchCondition::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("scfl"): result.setString(ToNbString(fCondition.searchField)); return 0;
  case MemberID("oprd"): result.setString(ToNbString(fCondition.operand)); return 0;
  case MemberID("scop"): result.setString(ToNbString(fCondition.secondaryOperand)); return 0;
  case MemberID("optp"): {
    const CString word = KelvraCore::SearchCondition::OperatorName(fCondition.operatorType);
    result.setString(ToNbString(word.UTF8String().empty() ? CString("exists") : word));
    return 0;
  }
  default: return kNotServed;
  }
}

int32_t KelvraDomSearchCondition::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("scfl"): fCondition.searchField = SearchText(value); return 0;
  case MemberID("oprd"): fCondition.operand = SearchText(value); return 0;
  case MemberID("scop"): fCondition.secondaryOperand = SearchText(value); return 0;
  case MemberID("optp"): KelvraCore::SearchCondition::OperatorFromName(SearchText(value), fCondition.operatorType); return 0;
  default: return kNotServed;
  }
}

// SearchSpecification --------------------------------------------------------------------------

KelvraDomSearchSpecification::KelvraDomSearchSpecification()
    : ScriptClass("SearchSpecification", kSpecificationMembers) {}

KelvraDomSearchSpecification::KelvraDomSearchSpecification(const KelvraCore::SearchSpecification& specification)
    : ScriptClass("SearchSpecification", kSpecificationMembers), fSpecification(specification) {}

KelvraDomSearchSpecification::~KelvraDomSearchSpecification() = default;

int32_t KelvraDomSearchSpecification::initialize(const Array& args, NbCore::Error* error) {
  if (args.length() < 6) {
    return setError(kScriptBadArguments, 0, error, false);
  }
  Array conditions;
  args[0].getArray(conditions);
  for (uint32_t i = 0; i < conditions.length(); ++i) {
    auto* condition = dynamic_cast<KelvraDomSearchCondition*>(conditions[i].getLiveObject());
    if (!condition) {
      uint32_t member = 0;
      int32_t kind = 0;
      getIDForName(NbCore::String("conditionList"), member, kind, 0);
      return setError(kScriptBadValue, member, error, false);
    }
    fSpecification.conditionList.push_back(condition->GetCondition());
  }
  ConjunctionOf(SearchText(args[1]), fSpecification.conjunction);
  fSpecification.maximumResults = args[2].getInteger();
  fSpecification.rankOrdering = SearchText(args[3]).UTF8String() == "descending";
  fSpecification.rankField = VariantToCString(args[4]);
  fSpecification.scopeSpecifiers = Scopes(args[5]);
  fSpecification.quickSearchItem = args.length() > 6 ? VariantToCString(args[6]) : CString();
  fSpecification.quickSearchValue = args.length() > 7 ? VariantToCString(args[7]) : CString();
  return setError(0, 0, error, false);
}

int32_t KelvraDomSearchSpecification::GetMember(uint32_t id, Variant& result) {
  const KelvraCore::SearchSpecification& s = fSpecification;
  switch (id) {
  case MemberID("cdls"): {
    Array items;
    for (const KelvraCore::SearchCondition& condition : s.conditionList) {
      Variant item;
      SetNewObject(item, new KelvraDomSearchCondition(condition));
      items.append(item);
    }
    result.setArray(items);
    return 0;
  }
  case MemberID("conj"): result.setString(NbCore::String(s.conjunction == 1 ? "or" : "and")); return 0;
  case MemberID("mxrs"): result.setInteger(s.maximumResults); return 0;
  case MemberID("rkfl"): result.setString(ToNbString(s.rankField)); return 0;
  case MemberID("rkor"): result.setString(NbCore::String(s.rankOrdering ? "descending" : "ascending")); return 0;
  case MemberID("scsp"): result = StringVectorToArray(s.scopeSpecifiers); return 0;
  case MemberID("qsit"): result.setString(ToNbString(s.quickSearchItem)); return 0;
  case MemberID("qsiv"): result.setString(ToNbString(s.quickSearchValue)); return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomSearchSpecification::PutMember(uint32_t id, const Variant& value) {
  KelvraCore::SearchSpecification& s = fSpecification;
  switch (id) {
  case MemberID("cdls"): AppendConditions(value, s.conditionList); return 0;
  case MemberID("conj"): ConjunctionOf(SearchText(value), s.conjunction); return 0;
  case MemberID("mxrs"): s.maximumResults = value.getInteger(); return 0;
  case MemberID("rkfl"): s.rankField = SearchText(value); return 0;
  case MemberID("rkor"): {
    const std::string word = SearchText(value).UTF8String();
    if (word == "ascending" || word == "descending") {
      s.rankOrdering = word == "descending";
    }
    return 0;
  }
  case MemberID("scsp"): s.scopeSpecifiers = Scopes(value); return 0;
  case MemberID("qsit"): s.quickSearchItem = SearchText(value); return 0;
  case MemberID("qsiv"): s.quickSearchValue = SearchText(value); return 0;
  default: return kNotServed;
  }
}

// SearchDetails --------------------------------------------------------------------------------

KelvraDomSearchDetails::KelvraDomSearchDetails() : ScriptClass("SearchDetails", kDetailsMembers) {}

KelvraDomSearchDetails::~KelvraDomSearchDetails() = default;

int32_t KelvraDomSearchDetails::initialize(const Array& args, NbCore::Error*) {
  if (args.length() < 2 || !args[0].isObject()) {
    return kScriptBadArguments;
  }
  const CString uri = SearchText(args[1]);
  auto* specification = dynamic_cast<KelvraDomSearchSpecification*>(args[0].getLiveObject());
  if (uri.UTF8String().empty() || !specification) {
    return kScriptBadArguments;
  }
  fSpecification.setLiveObject(specification, 0);
  fTargetUri = uri;
  return 0;
}

int32_t KelvraDomSearchDetails::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("spec"): result = fSpecification; return 0;
  case MemberID("turi"): result.setString(ToNbString(fTargetUri)); return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomSearchDetails::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("spec"):
    if (!dynamic_cast<KelvraDomSearchSpecification*>(value.getLiveObject())) {
      return kScriptBadValue;
    }
    fSpecification = value;
    return 0;
  case MemberID("turi"): fTargetUri = SearchText(value); return 0;
  default: return kNotServed;
  }
}

// Plain objects ---------------------------------------------------------------------------------

KelvraCore::SearchCondition VariantToSearchCondition(const Variant& value) {
  KelvraCore::SearchCondition condition;
  if (!GetScriptEngine()) {
    return condition;
  }
  condition.searchField = SearchText(Member(value, "searchField"));
  KelvraCore::SearchCondition::OperatorFromName(SearchText(Member(value, "operatorType")), condition.operatorType);
  condition.operand = SearchText(Member(value, "operand"));
  condition.secondaryOperand = SearchText(Member(value, "secondaryOperand"));
  return condition;
}

KelvraCore::SearchSpecification VariantToSearchSpecification(const Variant& value) {
  KelvraCore::SearchSpecification s;
  if (!GetScriptEngine()) {
    return s;
  }
  Array conditions;
  Member(value, "conditionList").getArray(conditions);
  for (uint32_t i = 0; i < conditions.length(); ++i) {
    s.conditionList.push_back(VariantToSearchCondition(conditions[i]));
  }
  ConjunctionOf(SearchText(Member(value, "conjunction")), s.conjunction);
  s.scopeSpecifiers = Scopes(Member(value, "scopeSpecifiers"));
  s.maximumResults = Member(value, "maximumResults").getInteger();
  s.rankOrdering = SearchText(Member(value, "rankOrdering")).UTF8String() == "descending";
  s.rankField = SearchText(Member(value, "rankField"));
  s.quickSearchItem = SearchText(Member(value, "quickSearchItem"));
  s.quickSearchValue = SearchText(Member(value, "quickSearchValue"));
  return s;
}

} // namespace KelvraScripting
