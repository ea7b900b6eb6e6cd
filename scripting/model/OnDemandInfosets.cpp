//===- scripting/model/OnDemandInfosets.cpp - A node's infosets by name --===//

#include "scripting/model/OnDemandInfosets.h"

#include <vector>

#include "core/extensions/ExtensionHandler.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/model/Infoset.h"

namespace KelvraScripting {

using NbCore::Variant;

namespace {

// The order is fixed by the arithmetic below: index + kFirstStandardId is the member id and index
// + 1 is the kind passed to GetInfoset. Moving a name would make it answer with another kind's
// infoset.
const char* const kRowNames[13] = {"immediate", "item",     "itemContent", "icon",       "badges",
                                   "children",  "thumbnail", "preview",    "fullsize",   "metadata",
                                   "linkTarget", "gloam",   "quickMetadata"};

// Runs on across instances, so the same script-defined name gets a different id in each
// OnDemandInfosets object.
uint32_t sNextOnDemandInfosetId = 0x43494953; // 'CIIS'

} // namespace

OnDemandInfosets::OnDemandInfosets(const boost::shared_ptr<KelvraCore::KelvraNode>& node)
    : ScriptClass("OnDemandInfosets", nullptr), fNode(node) {
  // Done before the node check, so the thirteen standard names are registered even on an object
  // made without a node.
  for (uint32_t row = 0; row < 13; ++row) {
    fProperties->registerProperty(kRowNames[row], kFirstStandardId + row, 0x10061, "Infoset");
  }
  if (!fNode) {
    return;
  }
  if (boost::shared_ptr<KelvraCore::CacheElement> element = fNode->GetCacheElement()) {
    for (const KelvraCore::InfosetRef& infoset : element->GetCustomInfosets()) {
      fProperties->registerProperty(fRowNames.Keep(infoset->GetInfosetName().UTF8String()), sNextOnDemandInfosetId++,
                                    0x10062, nullptr);
    }
  }
}

OnDemandInfosets::~OnDemandInfosets() {
  // Each filled slot holds the one reference its creation gave; kinds that were not read are still
  // null.
  for (Infoset* infoset : fStandard) {
    if (infoset) {
      infoset->release();
    }
  }
  for (auto& [id, infoset] : fCustom) {
    infoset->release();
  }
}

int32_t OnDemandInfosets::GetMember(uint32_t id, Variant& result) {
  if (id >= kFirstStandardId && id < kFirstStandardId + 13) {
    // For example, kFirstStandardId + 6 is "thumbnail": kind 7, kept in slot 6.
    const int32_t kind = static_cast<int32_t>(id - kFirstStandardId + 1);
    Infoset*& slot = fStandard[kind - 1];
    // Only this object's reference is dropped here; the next block then makes a new Infoset within
    // the same read.
    if (slot && slot->GetCacheElement() && slot->GetCacheElement()->IsSuspended()) {
      slot->release();
      slot = nullptr;
    }
    if (!slot) {
      boost::shared_ptr<KelvraCore::Infoset> infoset = fNode->GetInfoset(kind);
      // The slot stays null on failure, so a later read of the member asks the node again.
      if (!infoset) {
        return kScriptFailed;
      }
      slot = new Infoset(infoset, fNode->GetCacheElement(), fNode);
    }
    result.setLiveObject(slot);
    return 0;
  }
  auto found = fCustom.find(id);
  if (found == fCustom.end()) {
    // A custom infoset is found by name: the id is turned back into its registered name and looked
    // up as kind 0 under the extension handler's name, or an empty one without a handler. A failed
    // lookup is not kept, so the next read repeats it.
    NbCore::String name;
    if (getNameForID(id, name, 0x10000) == 0) {
      const KelvraCore::ExtensionHandlerRef handler = fNode->GetExtensionHandler();
      const Tarvo::CString ns = handler ? handler->GetName() : Tarvo::CString();
      if (boost::shared_ptr<KelvraCore::Infoset> infoset = fNode->GetInfoset(0, ns, ToCString(name))) {
        found = fCustom.emplace(id, new Infoset(infoset, fNode->GetCacheElement(), fNode)).first;
      }
    }
  }
  if (found == fCustom.end()) {
    return kNotServed;
  }
  result.setLiveObject(found->second);
  return 0;
}

} // namespace KelvraScripting
