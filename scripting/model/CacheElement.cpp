//===- scripting/model/CacheElement.cpp - The script class "CacheElement" ===//

#include "scripting/model/CacheElement.h"

#include "core/extensions/ExtensionHandler.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/model/Infoset.h"
#include "scripting/model/InfosetNames.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;

namespace {

const NbCore::LivePropertyInfo kCacheElementMembers[] = {
    {"path", MemberID("path"), 0x10061, "String"},
    {"doAuthentication", MemberID("ckid"), 0x10065, "undefined"},
    {nullptr, 0, 0, nullptr},
};

} // namespace

CacheElement::CacheElement() : ScriptClass("CacheElement", kCacheElementMembers) {}

CacheElement::CacheElement(const boost::shared_ptr<KelvraCore::CacheElement>& element,
                           const boost::shared_ptr<KelvraCore::KelvraNode>& node)
    : ScriptClass("CacheElement", kCacheElementMembers), fElement(element), fNode(node) {
  if (!fElement) {
    return;
  }
  const KelvraCore::ExtensionHandlerRef handler = fElement->GetHandler();
  if (!handler) {
    return;
  }
  for (const KelvraCore::InfosetRef& description : handler->GetPrototypes()) {
    if (!description || description->GetKind() != KelvraCore::kCustomInfoset) {
      continue;
    }
    const Tarvo::CString& name = description->GetInfosetName();
    const InfosetMemberIds* ids = FindInfosetMemberIds(name);
    if (!ids) {
      continue;
    }
    for (const auto& [id, member] : *ids) {
      if (member.CompareASCII(name, true) == 0) {
        fProperties->registerProperty(fRowNames.Keep(name.UTF8String()), static_cast<uint32_t>(id), 0x10062,
                                      nullptr);
        break;
      }
    }
  }
}

CacheElement::~CacheElement() {
  for (auto& [id, infoset] : fInfosets) {
    infoset->release();
  }
}

int32_t CacheElement::GetMember(uint32_t id, Variant& result) {
  if (!fElement) {
    return kScriptFailed;
  }
  const auto found = fInfosets.find(id);
  if (found != fInfosets.end()) {
    result.setLiveObject(found->second);
    return 0;
  }
  if (id == MemberID("path")) {
    result.setString(ToNbString(fElement->GetPath()));
    return 0;
  }
  NbCore::String name;
  if (getNameForID(id, name, 0x10000) != 0) {
    return kNotServed;
  }
  const Tarvo::CString member = ToCString(name);
  const int32_t kind = GetInfosetKindFromName(member);
  boost::shared_ptr<KelvraCore::Infoset> infoset = fElement->GetInfoset(kind, fElement->GetHandlerName(), member);
  if (!infoset) {
    return kNotServed;
  }
  auto* made = new Infoset(infoset, fElement, fNode);
  fInfosets.emplace(id, made);
  result.setLiveObject(made);
  return 0;
}

int32_t CacheElement::PutMember(uint32_t, const Variant&) {
  return fElement ? kNotServed : kScriptFailed;
}

int32_t CacheElement::CallMember(uint32_t id, const Array&, Variant&) {
  if (!fElement) {
    return kScriptFailed;
  }
  if (id != MemberID("ckid")) {
    return kNotServed;
  }
  fElement->RequestAuthentication();
  return 0;
}

} // namespace KelvraScripting
