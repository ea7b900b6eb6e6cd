//===- scripting/model/KelvraDomSortCriterion.cpp - "SortCriterion" ------===//

#include "scripting/model/KelvraDomSortCriterion.h"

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

const NbCore::LivePropertyInfo kSortCriterionMembers[] = {
    {"displayName", MemberID("dnam"), 0x10062, "String"},
    {"infosetMember", MemberID("ismb"), 0x10062, "String"},
    {"name", MemberID("name"), 0x10062, "String"},
    {"type", MemberID("type"), 0x10062, "String"},
    {"xmpNamespace", MemberID("xmpn"), 0x10062, "String"},
    {"xmpUri", MemberID("xmpu"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

CString SortText(const Variant& value) {
  if (value.getType() == Variant::kString) {
    return ToCString(value.getString());
  }
  Variant text = value;
  text.doToString(10);
  return ToCString(text.getString());
}

NbCore::String MemberText(const KelvraUI::SortCriterion& c) {
  return c.infosetKind != 0 ? MakeQualifiedMemberName(c.infosetKind, c.scriptProperty) : ToNbString(c.scriptProperty);
}

} // namespace

KelvraDomSortCriterion::KelvraDomSortCriterion() : ScriptClass("SortCriterion", kSortCriterionMembers) {}

KelvraDomSortCriterion::KelvraDomSortCriterion(const KelvraUI::SortCriterion& criterion)
    : ScriptClass("SortCriterion", kSortCriterionMembers), fCriterion(criterion) {}

KelvraDomSortCriterion::~KelvraDomSortCriterion() = default;

int32_t KelvraDomSortCriterion::initialize(const Array& args, NbCore::Error*) {
  const uint32_t n = args.length();
  if (n < 3) {
    return kScriptBadArguments;
  }
  fCriterion.key = SortText(args[0]);
  fCriterion.valueType = SortText(args[1]);
  fCriterion.infosetKind = 0;
  if (n <= 4) {
    ParseQualifiedMemberName(SortText(args[2]), fCriterion.infosetKind, fCriterion.scriptProperty);
    if (n == 4) {
      fCriterion.displayName = SortText(args[3]);
    }
  } else {
    fCriterion.xmpNamespace = SortText(args[2]);
    fCriterion.xmpProperty = SortText(args[3]);
    fCriterion.displayName = SortText(args[4]);
  }
  if (fCriterion.displayName.UTF8String().empty()) {
    fCriterion.displayName = fCriterion.key;
  }
  return 0;
}

int32_t KelvraDomSortCriterion::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("dnam"): result.setString(ToNbString(fCriterion.displayName)); return 0;
  case MemberID("ismb"): result.setString(MemberText(fCriterion)); return 0;
  case MemberID("name"): result.setString(ToNbString(fCriterion.key)); return 0;
  case MemberID("type"): result.setString(ToNbString(fCriterion.valueType)); return 0;
  case MemberID("xmpn"): result.setString(ToNbString(fCriterion.xmpNamespace)); return 0;
  case MemberID("xmpu"): result.setString(ToNbString(fCriterion.xmpProperty)); return 0;
  default: return kNotServed;
  }
}

int32_t KelvraDomSortCriterion::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("dnam"): fCriterion.displayName = SortText(value); return 0;
  case MemberID("ismb"): ParseQualifiedMemberName(SortText(value), fCriterion.infosetKind, fCriterion.scriptProperty); return 0;
  case MemberID("name"): fCriterion.key = SortText(value); return 0;
  case MemberID("type"): fCriterion.valueType = SortText(value); return 0;
  case MemberID("xmpn"): fCriterion.xmpNamespace = SortText(value); return 0;
  case MemberID("xmpu"): fCriterion.xmpProperty = SortText(value); return 0;
  default: return kNotServed;
  }
}

Variant SortCriteriaToArray(const std::vector<KelvraUI::SortCriterion>& criteria) {
  Array items;
  for (const KelvraUI::SortCriterion& criterion : criteria) {
    Variant item;
    SetNewObject(item, new KelvraDomSortCriterion(criterion));
    items.append(item);
  }
  Variant result;
  result.setArray(items);
  return result;
}

std::vector<KelvraUI::SortCriterion> ArrayToSortCriteria(const Array& array) {
  std::vector<KelvraUI::SortCriterion> out;
  RiReravi::Engine* engine = GetScriptEngine();
  for (uint32_t i = 0; i < array.length(); ++i) {
    if (!dynamic_cast<KelvraDomSortCriterion*>(array[i].getLiveObject())) {
      continue;
    }
    auto read = [&](const char* name) {
      Variant value;
      if (engine) {
        engine->getProperty(array[i], Variant(NbCore::String(name)), value, 0);
      } else {
        uint32_t id = 0;
        int32_t kind = 0;
        NbCore::LiveObject* object = array[i].getLiveObject();
        if (object->getIDForName(NbCore::String(name), id, kind, 0) == 0) {
          object->get(id, value, nullptr);
        }
      }
      return SortText(value);
    };
    KelvraUI::SortCriterion record;
    record.displayName = read("displayName");
    ParseQualifiedMemberName(read("infosetMember"), record.infosetKind, record.scriptProperty);
    record.key = read("name");
    record.valueType = read("type");
    record.xmpNamespace = read("xmpNamespace");
    record.xmpProperty = read("xmpUri");
    out.push_back(record);
  }
  return out;
}

} // namespace KelvraScripting
