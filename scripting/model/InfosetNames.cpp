//===- scripting/model/InfosetNames.cpp - Infoset kind names and member ids ===//

#include "scripting/model/InfosetNames.h"

#include <string>
#include <vector>

#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"
#include "scripting/host/ScriptConversions.h"

namespace KelvraScripting {

// Translates between infoset kinds, their names and qualified member names, and gives out member
// ids. A kind is the index into this table, so the order of the names matters and kInfosetKindLast
// must stay the last index. Registration derives a key from an infoset, then gives ids to the key
// and to the names in its member-type table; a lookup finds a key only after that.
const char* const kInfosetKindNames[14] = {
    "invalid",  "immediate", "item",     "itemContent", "icon",       "badges", "children",
    "thumbnail", "preview",  "fullsize", "metadata",    "linkTarget", "gloam",  "quickMetadata",
};

namespace {

// Only counts up: a key that is removed and registered again gets new ids, so an id held from
// before doesn't come to mean another member.
int32_t sNextInfosetMemberId = 130000;

} // namespace

int32_t GetInfosetKindFromName(const Tarvo::CString& text) {
  const std::string name = text.UTF8String();
  for (int32_t kind = 1; kind <= kInfosetKindLast; ++kind) {
    if (name == kInfosetKindNames[kind]) {
      return kind;
    }
  }
  return 0;
}

int32_t GetInfosetKindFromNamespace(const Tarvo::CString& ns, const Tarvo::CString& name) {
  return ns.UTF8String() == "core" ? GetInfosetKindFromName(name) : 0;
}

NbCore::String GetInfosetKindName(int32_t kind) {
  if (kind < 1 || kind > kInfosetKindLast) {
    return NbCore::String();
  }
  return NbCore::String(kInfosetKindNames[kind]);
}

NbCore::String MakeQualifiedMemberName(int32_t kind, const Tarvo::CString& member) {
  if (kind < 1 || kind > kInfosetKindLast) {
    return NbCore::String();
  }
  return ToNbString("core." + std::string(kInfosetKindNames[kind]) + "." + member.UTF8String());
}

void ParseQualifiedMemberName(const Tarvo::CString& text, int32_t& kind, Tarvo::CString& member) {
  const std::string whole = text.UTF8String();
  if (whole.rfind("core.", 0) != 0) {
    kind = 0;
    member = text;
    return;
  }
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type dot = whole.find('.', start);
    parts.push_back(whole.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) {
      break;
    }
    start = dot + 1;
  }
  // "core.thumbnail.size" gives kind 7 and "size"; "core.nosuch.size" gives kind 0 and still just
  // "size". "core.thumbnail" has two parts, so whatever the caller had in both outputs stays.
  if (parts.size() == 3) {
    kind = GetInfosetKindFromNamespace(Tarvo::CString::FromUTF8(parts[0]), Tarvo::CString::FromUTF8(parts[1]));
    member = Tarvo::CString::FromUTF8(parts[2]);
  }
}

InfosetMemberRegistry& GetInfosetMemberRegistry() {
  static InfosetMemberRegistry registry;
  return registry;
}

Tarvo::CString InfosetRegistryKey(const KelvraCore::Infoset& infoset) {
  const uint32_t kind = infoset.GetKind();
  if (kind != 0 && kind <= static_cast<uint32_t>(kInfosetKindLast)) {
    return Tarvo::CString(kInfosetKindNames[kind]);
  }
  return infoset.GetInfosetName();
}

void RegisterInfosetMembers(const boost::shared_ptr<KelvraCore::Infoset>& infoset) {
  if (!infoset) {
    return;
  }
  const Tarvo::CString key = InfosetRegistryKey(*infoset);
  InfosetMemberRegistry& registry = GetInfosetMemberRegistry();
  // Names that enter the type table after this first registration get no ids until the key is
  // removed and registered again.
  if (registry.count(key)) {
    return;
  }
  InfosetMemberIds ids;
  // The key must take its id before the members: the map is ordered by id, which makes the key the
  // first entry. The first infoset registered in a run gets 130000 for its key and 130001 onwards
  // for its members.
  ids[sNextInfosetMemberId++] = key;
  if (const KelvraCore::MemberTypeTableRef& types = infoset->GetMemberTypes()) {
    for (const auto& [name, type] : *types) {
      ids[sNextInfosetMemberId++] = name;
    }
  }
  registry.emplace(key, std::move(ids));
}

void UnregisterInfosetMembers(const boost::shared_ptr<KelvraCore::Infoset>& infoset) {
  if (infoset) {
    GetInfosetMemberRegistry().erase(InfosetRegistryKey(*infoset));
  }
}

// The pointer leads into the registry: std::map keeps it valid while other keys come and go, but
// unregistering this key ends it.
const InfosetMemberIds* FindInfosetMemberIds(const Tarvo::CString& key) {
  const InfosetMemberRegistry& registry = GetInfosetMemberRegistry();
  const auto found = registry.find(key);
  return found == registry.end() ? nullptr : &found->second;
}

void RegisterStandardInfosetMembers() {
  for (uint32_t kind = 1; kind <= static_cast<uint32_t>(kInfosetKindLast); ++kind) {
    if (KelvraCore::InfosetRef description = KelvraCore::GetInfosetDescription(kind)) {
      RegisterInfosetMembers(description);
    } else {
      // A temporary infoset over the kind's type table is enough here, since registration keeps
      // only the key and the names.
      RegisterInfosetMembers(KelvraCore::Infoset::Create(kind, KelvraCore::GetMemberTypeTable(kind)));
    }
  }
}

} // namespace KelvraScripting
