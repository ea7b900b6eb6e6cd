//===- scripting/model/KelvraDomFilterDescription.cpp - "FilterDescription" ===//

#include "scripting/model/KelvraDomFilterDescription.h"

#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/model/InfosetNames.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;
using Tarvo::CString;

namespace {

// Lets scripts build, read and change filter descriptions, and converts lists of them to and from
// the core's records. An object keeps a core record but holds its infoset member apart, as a kind
// and a bare name, and puts the qualified text together again when it is read. Records enter
// through the constructor or initialize and leave through GetRecord or, for a script array,
// through ArrayToFilterDescriptions, which reads the properties by name.
const NbCore::LivePropertyInfo kFilterMembers[] = {
    {"name", MemberID("name"), 0x10062, "String"},
    {"displayName", MemberID("dspl"), 0x10062, "String"},
    {"xmpNamespace", MemberID("xmpn"), 0x10062, "String"},
    {"xmpProperty", MemberID("xmpp"), 0x10062, "String"},
    {"infosetMember", MemberID("info"), 0x10062, "String"},
    {"isExclusive", MemberID("isex"), 0x10062, "Boolean"},
    {"closedValueList", MemberID("clvl"), 0x10062, "Array"},
    {"filterType", MemberID("type"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

// The index is the filter type's number, so "rating" is 5, and 0 stands for no match. A new name
// also needs the bound 8 raised in GetFilterTypeFromName and GetFilterTypeName.
const char* const kFilterTypeNames[] = {"unknown", "date",       "string", "stringList", "label",
                                        "rating",  "dimensions", "number", "orientation"};

CString FilterText(const Variant& value) {
  if (value.getType() == Variant::kString) {
    return ToCString(value.getString());
  }
  Variant text = value;
  text.doToString(10);
  return ToCString(text.getString());
}

// Entries already in list stay, and the new ones go behind them in array order.
void AppendTexts(const Variant& value, std::vector<CString>& list) {
  Array items;
  value.getArray(items);
  for (uint32_t i = 0; i < items.length(); ++i) {
    list.push_back(FilterText(items[i]));
  }
}

// Reverses ParseQualifiedMemberName: kind 7 with "size" gives "core.thumbnail.size". Kind 0 gives
// the name as it is, because MakeQualifiedMemberName would return an empty string for it.
CString MemberText(int32_t kind, const CString& member) {
  return kind != 0 ? ToCString(MakeQualifiedMemberName(kind, member)) : member;
}

} // namespace

int32_t GetFilterTypeFromName(const CString& text) {
  for (int32_t type = 1; type <= 8; ++type) {
    if (text.CompareASCII(kFilterTypeNames[type], false) == 0) {
      return type;
    }
  }
  return 0;
}

const char* GetFilterTypeName(int32_t type) {
  return type >= 1 && type <= 8 ? kFilterTypeNames[type] : kFilterTypeNames[0];
}

KelvraDomFilterDescription::KelvraDomFilterDescription() : ScriptClass("FilterDescription", kFilterMembers) {}

KelvraDomFilterDescription::KelvraDomFilterDescription(const KelvraCore::FilterDescription& record)
    : ScriptClass("FilterDescription", kFilterMembers), fRecord(record) {
  ParseQualifiedMemberName(record.infosetMember, fInfosetKind, fInfosetMember);
}

KelvraDomFilterDescription::~KelvraDomFilterDescription() = default;

KelvraCore::FilterDescription KelvraDomFilterDescription::GetRecord() const {
  KelvraCore::FilterDescription record = fRecord;
  // The text in fRecord may be out of date, since initialize and PutMember write only the kind and
  // the name, so the returned copy gets it built anew.
  record.infosetMember = MemberText(fInfosetKind, fInfosetMember);
  return record;
}

int32_t KelvraDomFilterDescription::initialize(const Array& args, NbCore::Error*) {
  const uint32_t n = args.length();
  if (n < 5) {
    return kScriptBadArguments;
  }
  fRecord.name = FilterText(args[0]);
  fRecord.displayName = FilterText(args[1]);
  fRecord.filterType = GetFilterTypeFromName(FilterText(args[2]));
  // Reset first, because ParseQualifiedMemberName leaves the kind alone for a text such as
  // "core.thumbnail", and the XMP form below doesn't set it.
  fInfosetKind = 0;
  // The sixth argument tells two forms apart. A Boolean there means namespace, property, flag and
  // optional values; otherwise the fourth argument is the infoset member, the fifth the flag and
  // the sixth the optional values. Five arguments are thus the second form, and n must be tested
  // before args[5] is read.
  if (n > 5 && args[5].getType() == Variant::kBoolean) {
    fRecord.xmpNamespace = FilterText(args[3]);
    fRecord.xmpProperty = FilterText(args[4]);
    fRecord.isExclusive = args[5].getBool();
    if (n > 6) {
      AppendTexts(args[6], fRecord.closedValueList);
    }
  } else {
    ParseQualifiedMemberName(FilterText(args[3]), fInfosetKind, fInfosetMember);
    fRecord.isExclusive = args[4].getBool();
    if (n > 5) {
      AppendTexts(args[5], fRecord.closedValueList);
    }
  }
  // This fallback happens only here; a later write of "displayName" may leave it empty.
  if (fRecord.displayName.UTF8String().empty()) {
    fRecord.displayName = fRecord.name;
  }
  return 0;
}

int32_t KelvraDomFilterDescription::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("name"): result.setString(ToNbString(fRecord.name)); return 0;
  case MemberID("dspl"): result.setString(ToNbString(fRecord.displayName)); return 0;
  case MemberID("xmpn"): result.setString(ToNbString(fRecord.xmpNamespace)); return 0;
  case MemberID("xmpp"): result.setString(ToNbString(fRecord.xmpProperty)); return 0;
  case MemberID("info"): result.setString(ToNbString(MemberText(fInfosetKind, fInfosetMember))); return 0;
  case MemberID("isex"): result.setBool(fRecord.isExclusive); return 0;
  case MemberID("clvl"): result = StringVectorToArray(fRecord.closedValueList); return 0;
  case MemberID("type"): result.setString(NbCore::String(GetFilterTypeName(fRecord.filterType))); return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomFilterDescription::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("name"): fRecord.name = FilterText(value); return 0;
  case MemberID("dspl"): fRecord.displayName = FilterText(value); return 0;
  case MemberID("xmpn"): fRecord.xmpNamespace = FilterText(value); return 0;
  case MemberID("xmpp"): fRecord.xmpProperty = FilterText(value); return 0;
  // A "core." text that hasn't exactly three parts leaves the old kind and name in place.
  case MemberID("info"): ParseQualifiedMemberName(FilterText(value), fInfosetKind, fInfosetMember); return 0;
  case MemberID("isex"): fRecord.isExclusive = value.getBool(); return 0;
  case MemberID("clvl"): AppendTexts(value, fRecord.closedValueList); return 0;
  // A word that names no type stores 0, which reads back as "unknown".
  case MemberID("type"): fRecord.filterType = GetFilterTypeFromName(FilterText(value)); return 0;
  default: return kNotServed;
  }
}

Array& AppendFilterDescription(Array& array, const KelvraCore::FilterDescription& record) {
  Variant item;
  SetNewObject(item, new KelvraDomFilterDescription(record));
  array.append(item);
  return array;
}

Variant FilterDescriptionsToArray(const std::vector<KelvraCore::FilterDescription>& records) {
  Array items;
  for (const KelvraCore::FilterDescription& record : records)
    AppendFilterDescription(items, record);
  Variant result;
  result.setArray(items);
  return result;
}

std::vector<KelvraCore::FilterDescription> ArrayToFilterDescriptions(const Array& array) {
  std::vector<KelvraCore::FilterDescription> out;
  RiReravi::Engine* engine = GetScriptEngine();
  for (uint32_t i = 0; i < array.length(); ++i) {
    NbCore::LiveObject* object = array[i].getLiveObject();
    // Items of other classes are skipped, so the result can be shorter than the array.
    if (!dynamic_cast<KelvraDomFilterDescription*>(object)) {
      continue;
    }
    // With an engine the property is read through it; without one the object is asked for the
    // member's id and then for its value. A name that isn't found leaves value as constructed.
    auto read = [&](const char* name) {
      Variant value;
      if (engine) {
        engine->getProperty(array[i], Variant(NbCore::String(name)), value, 0);
      } else {
        uint32_t id = 0;
        int32_t kind = 0;
        if (object->getIDForName(NbCore::String(name), id, kind, 0) == 0) {
          object->get(id, value, nullptr);
        }
      }
      return value;
    };
    KelvraCore::FilterDescription record;
    record.name = FilterText(read("name"));
    record.displayName = FilterText(read("displayName"));
    record.xmpNamespace = FilterText(read("xmpNamespace"));
    record.xmpProperty = FilterText(read("xmpProperty"));
    int32_t kind = 0;
    CString member;
    ParseQualifiedMemberName(FilterText(read("infosetMember")), kind, member);
    record.infosetMember = MemberText(kind, member);
    record.isExclusive = read("isExclusive").getBool();
    record.filterType = GetFilterTypeFromName(FilterText(read("filterType")));
    // The record is new in each round, so appending gives just this object's values.
    AppendTexts(read("closedValueList"), record.closedValueList);
    out.push_back(record);
  }
  return out;
}

} // namespace KelvraScripting
