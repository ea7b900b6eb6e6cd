//===- scripting/model/Infoset.cpp - The script class "Infoset" ----------===//

#include "scripting/model/Infoset.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "application/shell/PPreferences.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/support/CMutex.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/model/CacheData.h"
#include "scripting/model/InfosetMemberDescription.h"
#include "scripting/model/InfosetNames.h"
#include "scripting/model/ScriptExtension.h"
#include "scripting/model/XMP.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;
using Tarvo::CString;

namespace {

constexpr uint32_t kMember = 0x10062;

const NbCore::LivePropertyInfo kInfosetMembers[] = {
    {"cacheData", MemberID("cdat"), 0x10062, "Object"},
    {"description", MemberID("idsc"), 0x10062, "Array"},
    {"extension", MemberID("iext"), 0x10061, "String"},
    {"infosetName", MemberID("inam"), 0x10062, "String"},
    {"addChild", MemberID("addc"), 0x10065, "undefined,path:String,model:Object,containerHint:String"},
    {"initializeMembersToDefaultValues", MemberID("im2d"), 0x10065, "undefined"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kImmediateRows[] = {
    {"name", MemberID("name"), kMember, "String"},
    {"size", MemberID("size"), kMember, "Number"},
    {"creationDate", MemberID("crdt"), kMember, "Number"},
    {"modificationDate", MemberID("mddt"), kMember, "Number"},
    {"isHidden", MemberID("ishd"), kMember, "Boolean"},
    {"isLink", MemberID("ilnk"), kMember, "Boolean"},
    {"isPackage", MemberID("ipkg"), kMember, "Boolean"},
    {"isDeleted", MemberID("idlt"), kMember, "Boolean"},
    {"isApplication", MemberID("iapp"), kMember, "Boolean"},
    {"isContainer", MemberID("icnt"), kMember, "Boolean"},
    {"isAssortment", MemberID("iass"), kMember, "Boolean"},
    {"sortIndex", MemberID("sidx"), kMember, "String"},
    {"fileUrl", MemberID("furl"), kMember, "String"},
    {"displayPath", MemberID("dpth"), kMember, "String"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kItemRows[] = {
    {"canCreateNewContainer", MemberID("ccnc"), kMember, "Boolean"},
    {"canCreateNewLink", MemberID("ccnl"), kMember, "Boolean"},
    {"canDelete", MemberID("cdel"), kMember, "Boolean"},
    {"canDuplicate", MemberID("cdup"), kMember, "Boolean"},
    {"canBeDragSource", MemberID("cbds"), kMember, "Boolean"},
    {"canBeDropTarget", MemberID("cbdt"), kMember, "Boolean"},
    {"canExpunge", MemberID("cexp"), kMember, "Boolean"},
    {"canGetFileUrl", MemberID("cgrl"), kMember, "Boolean"},
    {"canSearch", MemberID("csrc"), kMember, "Boolean"},
    {"canEject", MemberID("ceje"), kMember, "Boolean"},
    {"canSetName", MemberID("csnm"), kMember, "Boolean"},
    {"canOpen", MemberID("cbop"), kMember, "Boolean"},
    {"canLock", MemberID("clok"), kMember, "Boolean"},
    {"isExternalEditInProgress", MemberID("ieei"), kMember, "Boolean"},
    {"isLinkToContainer", MemberID("il2c"), kMember, "Boolean"},
    {"isLockedByUser", MemberID("ilbu"), kMember, "Boolean"},
    {"isPhysicalFile", MemberID("ipfl"), kMember, "Boolean"},
    {"isNeverWritable", MemberID("inwr"), kMember, "Boolean"},
    {"noWritePermission", MemberID("nwrt"), kMember, "Boolean"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kItemContentRows[] = {
    {"fileFormat", MemberID("ffmt"), kMember, "String"},
    {"mimeType", MemberID("mtyp"), kMember, "String"},
    {"pageCount", MemberID("pcnt"), kMember, "String"},
    {"tooltip", MemberID("ttip"), kMember, "String"},
    {"dynamicMediaType", MemberID("dmtp"), kMember, "String"},
    {"hasSubContainers", MemberID("hscs"), kMember, "Boolean"},
    {"canDoGloam", MemberID("cdcr"), kMember, "Boolean"},
    {"canRotate", MemberID("crot"), kMember, "Boolean"},
    {"canGetThumbnail", MemberID("cgth"), kMember, "Boolean"},
    {"canGetPreview", MemberID("cgpr"), kMember, "Boolean"},
    {"canGetQuickPreview", MemberID("cgqp"), kMember, "Boolean"},
    {"canGetFullSize", MemberID("cgfs"), kMember, "Boolean"},
    {"canGetXmp", MemberID("cgxm"), kMember, "Boolean"},
    {"canSetXmp", MemberID("csxm"), kMember, "Boolean"},
    {"canLabelOrRate", MemberID("clor"), kMember, "Boolean"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kIconRows[] = {
    {"icon", MemberID("icon"), kMember, "Object"},
    {"bitmap", MemberID("bmap"), kMember, "BitmapData"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kBadgesRows[] = {
    {"badges", MemberID("badg"), kMember, "Array"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kChildrenRows[] = {
    {"children", MemberID("kids"), kMember, "Array"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kThumbnailRows[] = {
    {"thumbnail", MemberID("tmbs"), kMember, "BitmapData"},
    {"hasHighQualityThumbnail", MemberID("hhqt"), kMember, "Boolean"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kPreviewRows[] = {
    {"preview", MemberID("prev"), kMember, "BitmapData"},
    {"hasHighQualityPreview", MemberID("hhqp"), kMember, "Boolean"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kFullsizeRows[] = {
    {"fullsize", MemberID("flsz"), kMember, "BitmapData"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kMetadataRows[] = {
    {"metadata", MemberID("meta"), kMember, "Metadata"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kLinkTargetRows[] = {
    {"linkTarget", MemberID("ltrg"), kMember, "String"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kGloamRows[] = {
    {"rawSupportType", MemberID("crst"), kMember, "Number"},
    {nullptr, 0, 0, nullptr},
};
const NbCore::LivePropertyInfo kQuickMetadataRows[] = {
    {"width", MemberID("wdth"), kMember, "Number"},
    {"height", MemberID("hght"), kMember, "Number"},
    {"rotation", MemberID("rota"), kMember, "Number"},
    {"rating", MemberID("ratg"), kMember, "Number"},
    {"label", MemberID("labl"), kMember, "Number"},
    {"hasCrop", MemberID("hcrp"), kMember, "Boolean"},
    {"hasRawSettings", MemberID("hrws"), kMember, "Boolean"},
    {"colorMode", MemberID("cmod"), kMember, "Number"},
    {"xResolution", MemberID("xres"), kMember, "Number"},
    {"yResolution", MemberID("yres"), kMember, "Number"},
    {"colorProfile", MemberID("cprf"), kMember, "String"},
    {"bitDepth", MemberID("bdpt"), kMember, "String"},
    {"bestCreationDate", MemberID("bcdt"), kMember, "Number"},
    {nullptr, 0, 0, nullptr},
};

/// The rows each standard kind adds to the base table, by kind.
const NbCore::LivePropertyInfo* const kKindRows[14] = {
    nullptr,       kImmediateRows, kItemRows,     kItemContentRows, kIconRows,       kBadgesRows,
    kChildrenRows, kThumbnailRows, kPreviewRows,  kFullsizeRows,    kMetadataRows,   kLinkTargetRows,
    kGloamRows,    kQuickMetadataRows,
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

/// Holds the element lock of an element's infoset for a scope.
class ValueLock {
public:
  explicit ValueLock(const KelvraCore::Infoset& infoset) {
    if (const auto* e = dynamic_cast<const KelvraCore::ElementInfoset*>(&infoset)) {
      fLock = e->GetElementLock();
    }
    if (fLock) {
      fLock->Enter();
    }
  }
  ~ValueLock() {
    if (fLock) {
      fLock->Leave();
    }
  }
  ValueLock(const ValueLock&) = delete;
  ValueLock& operator=(const ValueLock&) = delete;

private:
  Tarvo::CMutex* fLock = nullptr;
};

bool ThreadsHalted() {
  KelvraCore::KelvraController* controller = KelvraCore::GetKelvraController();
  return controller && controller->AreThreadsHalted();
}

} // namespace

Infoset::Infoset() : Infoset(nullptr, nullptr, nullptr) {}

Infoset::Infoset(const boost::shared_ptr<KelvraCore::Infoset>& infoset,
                 const boost::shared_ptr<KelvraCore::CacheElement>& element,
                 const boost::shared_ptr<KelvraCore::KelvraNode>& node)
    : ScriptClass("Infoset", kInfosetMembers), fInfoset(infoset), fNode(node), fElement(element) {
  if (!fInfoset) {
    fInfoset = KelvraCore::Infoset::CreateCustom(CString(), CString(), KelvraCore::MemberTypeTableRef());
    return;
  }
  const uint32_t kind = fInfoset->GetKind();
  if (kind == KelvraCore::kCustomInfoset) {
    if (const InfosetMemberIds* ids = FindInfosetMemberIds(fInfoset->GetInfosetName())) {
      for (const auto& [id, name] : *ids) {
        fProperties->registerProperty(fRowNames.Keep(name.UTF8String()), static_cast<uint32_t>(id), kMember,
                                      nullptr);
        if (!HasValue(name)) {
          SetValue(name, CString());
        }
      }
    }
  } else if (kind <= static_cast<uint32_t>(kInfosetKindLast)) {
    fProperties->registerProperties(kKindRows[kind]);
  }
  CacheRecordRef record(new KelvraCore::InfosetStatus(
      fInfoset->GetCookie(), static_cast<KelvraCore::InfosetStatusValue>(fInfoset->GetStatus()), 0));
  auto* data = new CacheData(record);
  data->SetOwner(this);
  SetNewObject(fCacheData, data);
}

Infoset::~Infoset() {
  if (auto* data = dynamic_cast<CacheData*>(fCacheData.getLiveObject())) {
    if (data->GetOwner() == this) {
      data->SetOwner(nullptr);
    }
  }
}

bool Infoset::HasValue(const CString& name) const {
  ValueLock hold(*fInfoset);
  return fInfoset->GetMemberValues().count(name) != 0;
}

void Infoset::SetValue(const CString& name, const KelvraCore::InfosetValue& value) {
  ValueLock hold(*fInfoset);
  fInfoset->SetMemberValue(name, value);
}

int32_t Infoset::initialize(const Array& args, NbCore::Error*) {
  if (args.length() == 0) {
    return kScriptBadArguments;
  }
  const NbCore::String name = args[0].toString();
  if (!IsValidInfosetName(name)) {
    return kScriptBadArguments;
  }
  fInfoset->SetInfosetName(ToCString(name));
  if (args.length() >= 2) {
    Array items;
    args[1].getArray(items);
    KelvraCore::MemberTypeTableRef types = fInfoset->GetMemberTypes();
    if (!types) {
      types.reset(new KelvraCore::MemberTypeTable);
      fInfoset->SetMemberTypes(types);
    }
    for (uint32_t i = 0; i < items.length(); ++i) {
      if (auto* description = dynamic_cast<InfosetMemberDescription*>(items[i].getLiveObject())) {
        types->emplace(ToCString(description->GetName()), ToCString(description->GetType()));
      }
    }
  }
  return 0;
}

void Infoset::RegisterMembersLazily() {
  {
    ValueLock hold(*fInfoset);
    if (!fInfoset->GetMemberValues().empty()) {
      return;
    }
  }
  const InfosetMemberIds* ids = FindInfosetMemberIds(InfosetRegistryKey(*fInfoset));
  if (!ids) {
    return;
  }
  for (const auto& [registryId, name] : *ids) {
    const NbCore::String text = ToNbString(name);
    uint32_t id = 0;
    int32_t kind = 0;
    const char* row = fRowNames.Keep(name.UTF8String());
    if (getIDForName(text, id, kind, 0x10000) == 0) {
      const uint32_t flags = kind == 1 ? 0x10061u : kind == 2 ? 0x10062u : kind == 5 ? 0x10065u : uint32_t(kind);
      fProperties->registerProperty(row, id, flags, nullptr);
    } else {
      fProperties->registerProperty(row, static_cast<uint32_t>(registryId), kMember, nullptr);
    }
    if (!HasValue(name)) {
      SetValue(name, CString());
    }
  }
}

void Infoset::LoadForRead(const CString& name) {
  const int32_t kind = static_cast<int32_t>(fInfoset->GetKind());
  if (kind == KelvraCore::kMetadataInfoset) {
    fNode->WaitForInfoset(KelvraCore::kItemContentInfoset);
  }
  int32_t level = KelvraCore::kLevelUnlimited;
  if (kind == KelvraCore::kThumbnailInfoset || kind == KelvraCore::kPreviewInfoset) {
    KelvraUI::PPreferences* prefs = KelvraUI::GetPreferences();
    level = prefs && prefs->GetThumbnailQuality().UTF8String() == "proof" ? KelvraCore::kLevelUnlimited
                                                                            : KelvraCore::kLevelLowEvenIfLowQuality;
  }
  if (ThreadsHalted()) {
    fNode->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), fInfoset->GetExtensionName(), fInfoset->GetInfosetName(), KelvraCore::kPriorityHigh, static_cast<KelvraCore::InfosetRequestLevel>(level), 0, 0, 0);
  } else {
    fNode->WaitForInfoset(kind, fInfoset->GetExtensionName(), fInfoset->GetInfosetName(), level);
  }
  const std::string member = name.UTF8String();
  if (member == "canGetXmp" || member == "canSetXmp" || member == "canLabelOrRate") {
    const Variant read = InfosetValueToVariant(fInfoset->GetPropertyValue(name));
    if (!(read.getType() == Variant::kBoolean && read.getBool())) {
      fNode->WaitForInfoset(KelvraCore::kMetadataInfoset);
    }
  }
  if (kind == KelvraCore::kQuickMetadataInfoset && fNode->TestCapability(1024, KelvraCore::CallbackRef()) != 0) {
    int32_t width = 0, height = 0;
    fNode->GetDimensions(&width, &height, KelvraCore::CallbackRef());
    if (width == 0 || height == 0) {
      fNode->WaitForInfoset(KelvraCore::kThumbnailInfoset);
    }
  }
  if (kind == KelvraCore::kPreviewInfoset || kind == KelvraCore::kFullsizeInfoset) {
    fNode->WaitForInfoset(KelvraCore::kMetadataInfoset);
  }
}

int32_t Infoset::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("cdat"):
    if (auto* data = dynamic_cast<CacheData*>(fCacheData.getLiveObject())) {
      if (data->GetRecord()) {
        data->GetRecord()->cookie = fInfoset->GetCookie();
        data->GetRecord()->status = static_cast<KelvraCore::InfosetStatusValue>(fInfoset->GetStatus());
      }
    }
    result = fCacheData;
    return 0;
  case MemberID("idsc"): {
    Array items;
    if (const KelvraCore::MemberTypeTableRef& types = fInfoset->GetMemberTypes()) {
      for (const auto& [name, type] : *types) {
        auto* description = new InfosetMemberDescription;
        Variant text;
        text.setString(ToNbString(name));
        description->put(MemberID("name"), text, nullptr);
        text.setString(ToNbString(type));
        description->put(MemberID("type"), text, nullptr);
        Variant item;
        SetNewObject(item, description);
        items.append(item);
      }
    }
    result.setArray(items);
    return 0;
  }
  case MemberID("iext"): result.setString(ToNbString(fInfoset->GetExtensionName())); return 0;
  case MemberID("inam"): {
    const uint32_t kind = fInfoset->GetKind();
    result.setString(kind != 0 ? GetInfosetKindName(static_cast<int32_t>(kind)) : ToNbString(fInfoset->GetInfosetName()));
    return 0;
  }
  default: break;
  }
  const KelvraCore::MemberTypeTableRef types = fInfoset->GetMemberTypes();
  if (!types) {
    return 0;
  }
  NbCore::String text;
  if (getNameForID(id, text, 0x10000) != 0) {
    return kNotServed;
  }
  const CString name = ToCString(text);
  KelvraCore::InfosetValue value = fInfoset->GetPropertyValue(name);
  const auto type = types->find(name);
  if (type == types->end()) {
    return 1;
  }
  if (fNode && GetSynchronousMode()) {
    LoadForRead(name);
    if (fInfoset->GetKind() == KelvraCore::kChildrenInfoset && name.UTF8String() == "children") {
      KelvraCore::NodeList children;
      if (auto* listing = dynamic_cast<KelvraCore::ChildrenInfoset*>(fInfoset.get())) {
        listing->GetChildren(children);
      }
      value = children;
    } else {
      value = fInfoset->GetPropertyValue(name);
    }
  }
  const std::string t = Lower(type->second.UTF8String());
  if (t == "date" || t == "sizeinbytes") {
    const int64_t* n = boost::get<int64_t>(&value);
    result = Int64ToPair(n ? *n : 0);
  } else if (t == "metadata") {
    const auto* metadata = boost::get<boost::shared_ptr<KelvraCore::Metadata>>(&value);
    if (!metadata) {
      return kScriptFailed;
    }
    if (*metadata && fNode) {
      SetNewObject(result, new XMP(*metadata, fNode));
    }
  } else if (value.which() != KelvraCore::kValueBool || StartsWith(t, "bool")) {
    result = InfosetValueToVariant(value);
  } else if (t == "string") {
    result.setString(NbCore::String());
    if (HasValue(name)) {
      SetValue(name, CString());
    }
  } else if (t == "number") {
    result.setInteger(0);
    if (HasValue(name)) {
      SetValue(name, int64_t(0));
    }
  } else if (StartsWith(t, "array of")) {
    result.setArray(Array());
  }
  return 0;
}

void Infoset::PutCacheData(const Variant& value) {
  auto* data = dynamic_cast<CacheData*>(value.getLiveObject());
  if (!data || !data->GetRecord()) {
    return;
  }
  data->SetOwner(this);
  const KelvraCore::InfosetStatus& record = *data->GetRecord();
  if (fNode) {
    fNode->SetInfosetStatus(*fInfoset, record.status, record.cookie);
  } else if (fElement) {
    fElement->SetInfosetStatus(static_cast<int32_t>(fInfoset->GetKind()), fInfoset->GetExtensionName(),
                               fInfoset->GetInfosetName(), record);
  }
  fCacheData = value;
}

int32_t Infoset::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("idsc"): {
    if (fInfoset->GetKind() != KelvraCore::kCustomInfoset) {
      return 0; // the standard kinds' members are fixed
    }
    Array items;
    value.getArray(items);
    KelvraCore::MemberTypeTableRef types = fInfoset->GetMemberTypes();
    if (!types) {
      types.reset(new KelvraCore::MemberTypeTable);
      fInfoset->SetMemberTypes(types);
    }
    for (uint32_t i = 0; i < items.length(); ++i) {
      auto* description = dynamic_cast<InfosetMemberDescription*>(items[i].getLiveObject());
      if (!description) {
        continue;
      }
      uint32_t member = 0;
      createIDForName(description->GetName(), member);
      const CString name = ToCString(description->GetName());
      types->emplace(name, ToCString(description->GetType()));
      if (!HasValue(name)) {
        SetValue(name, CString());
      }
    }
    return 0;
  }
  case MemberID("inam"): {
    const NbCore::String name = ToNbString(VariantToCString(value));
    if (IsValidInfosetName(name)) {
      fInfoset->SetInfosetName(ToCString(name));
    }
    return 0;
  }
  case MemberID("cdat"): PutCacheData(value); return 0;
  default: break;
  }
  NbCore::String text;
  if (getNameForID(id, text, 0x10000) != 0) {
    return kNotServed;
  }
  RegisterMembersLazily();
  const CString name = ToCString(text);
  if (!HasValue(name)) {
    return kNotServed;
  }
  CString type;
  if (const KelvraCore::MemberTypeTableRef& types = fInfoset->GetMemberTypes()) {
    const auto found = types->find(name);
    if (found != types->end()) {
      type = found->second;
    }
  }
  const KelvraCore::InfosetValue converted = ConvertToInfosetValue(value, type);
  SetValue(name, converted);
  if (fNode) {
    fNode->SetInfosetProperty(*fInfoset, name, converted);
  } else if (fElement) {
    fElement->SetPropertyValue(static_cast<int32_t>(fInfoset->GetKind()), fInfoset->GetExtensionName(),
                               fInfoset->GetInfosetName(), name, converted);
  }
  return 0;
}

int32_t Infoset::CallMember(uint32_t id, const Array& args, Variant&) {
  switch (id) {
  case MemberID("addc"): {
    if (fInfoset->GetKind() != KelvraCore::kChildrenInfoset || !fElement || args.length() == 0) {
      return kScriptNoSuchMethod;
    }
    const CString path = VariantToCString(args[0]);
    // The child's model: a script ExtensionModel's core model, else none.
    boost::shared_ptr<KelvraCore::ExtensionModel> model;
    if (args.length() > 1) {
      if (auto* script = dynamic_cast<ExtensionModel*>(args[1].getLiveObject())) {
        model = script->GetCoreModel();
      }
    }
    const int32_t hint = args.length() < 3 ? 0 : VariantToCString(args[2]).UTF8String() == "container" ? 1 : 2;
    fElement->AddChild(path, model, hint, 0);
    return 0;
  }
  case MemberID("im2d"): {
    RegisterMembersLazily();
    const KelvraCore::MemberTypeTableRef types = fInfoset->GetMemberTypes();
    if (!types) {
      return 0;
    }
    ValueLock hold(*fInfoset);
    for (const auto& [name, typeWord] : *types) {
      const auto& values = fInfoset->GetMemberValues();
      const auto entry = values.find(name);
      if (entry == values.end()) {
        continue;
      }
      const std::string t = Lower(typeWord.UTF8String());
      if (StartsWith(t, "bool")) {
        fInfoset->SetMemberValue(name, false);
      } else if (t == "string") {
        fInfoset->SetMemberValue(name, CString());
      } else if (t == "number" || t == "sizeinbytes") {
        fInfoset->SetMemberValue(name, int64_t(0));
      } else if (t == "array of string" && entry->second.which() == KelvraCore::kValueStringList) {
        fInfoset->SetMemberValue(name, std::list<CString>());
      }
    }
    return 0;
  }
  default: return kNotServed;
  }
}

} // namespace KelvraScripting
